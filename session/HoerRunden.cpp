// The rounds of the listening session: applying round objects, picking runs, resuming counts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HoerEinstellungen.h"

#include "content/DatenOrdner.h"
#include "session/HoerWoerter.h"
#include "session/SitzungsLeser.h"

#include <cmath>
#include <limits>

namespace
{
// A round object may come from a file: every number is read without overflow, a text that is
// not a number gives 0 as the framework reads it, then the clamp applies.
int ganzzahl (const juce::DynamicObject* objekt, const char* schluessel, int standard, int von, int bis)
{
    // A missing key gives the default as it stands, without the clamp, so a caller's default has
    // to lie inside its own range.
    if (objekt == nullptr || ! objekt->hasProperty (schluessel))
        return standard;
    const auto& v = objekt->getProperty (schluessel);
    double d = 0.0;
    if (v.isString())
        d = v.toString().getDoubleValue();
    else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        d = static_cast<double> (v);
    // Text can read as infinite or NaN: an infinity goes to the nearer bound, NaN to 0. The
    // fraction is cut before the clamp, so "12.9" gives 12, and -3 for oneShots gives 1. Both
    // bounds are ints, so the cast cannot overflow.
    if (! std::isfinite (d))
        d = d > 0.0 ? (double) bis : (d < 0.0 ? (double) von : 0.0);
    return static_cast<int> (juce::jlimit ((double) von, (double) bis, std::trunc (d)));
}

bool schalter (const juce::DynamicObject* objekt, const char* schluessel)
{
    return objekt != nullptr && objekt->hasProperty (schluessel) && static_cast<bool> (objekt->getProperty (schluessel));
}

const juce::StringArray& alleSchluessel()
{
    static const juce::StringArray liste = [] {
        juce::StringArray l;
        for (int m = 0; m < anzahlHoerModi; ++m)
            for (int k = 0; k < anzahlHoerKategorien; ++k)
                l.add (durchlaufSchluessel (m, k));
        return l;
    }();
    return liste;
}

// Upper bound for fields without a limit of their own. A double holds it exactly, which ganzzahl
// needs for its clamp.
constexpr int offen = std::numeric_limits<int>::max();
} // namespace

void HoerEinstellungen::rundeAnwenden (const juce::var& rundenObjekt)
{
    // Resets just the HoerRunde part: counts and the current run stay. It also empties
    // durchlaeufe, to which the loop below appends.
    static_cast<HoerRunde&> (*this) = HoerRunde {};
    const auto* o = rundenObjekt.getDynamicObject();

    runde = ganzzahl (o, "runde", 1, 1, offen);
    kriterium = o != nullptr && o->hasProperty ("kriterium")
                    ? o->getProperty ("kriterium").toString().trim().toLowerCase()
                    : juce::String ("klang");
    ziel = ganzzahl (o, "jeDurchlauf", 12, 1, 100);
    strange = ganzzahl (o, "strange", 50, 0, 100);
    oneShots = ganzzahl (o, "oneShots", 1, 1, 4);
    startEbene = ganzzahl (o, "startEbene", 0, 0, offen);
    tiefeBis = ganzzahl (o, "tiefeBis", 0, 0, offen);
    anspielen = schalter (o, "anspielen");
    decke = schalter (o, "decke");
    // The default depends on runde, so runde must be read first: round 1 gives 0, round 2 gives
    // 15.
    wiederholenAlle = ganzzahl (o, "wiederholenAlle", runde >= 2 ? 15 : 0, 0, 100);

    if (o == nullptr)
        return;
    if (const auto* liste = o->getProperty ("durchlaeufe").getArray())
        for (const auto& eintrag : *liste)
        {
            // TEXTURE and MOVEMENT name the same run. An entry that matches no key is dropped; if
            // none matches, the list stays empty and means all runs.
            const auto text = eintrag.toString().trim().toUpperCase().replace ("TEXTURE|", "MOVEMENT|");
            for (int m = 0; m < anzahlHoerModi; ++m)
                for (int k = 0; k < anzahlHoerKategorien; ++k)
                    if (durchlaufSchluessel (m, k) == text)
                        durchlaeufe.push_back ({ m, k });
        }
}

bool HoerEinstellungen::naechsteRunde()
{
    if (! ausstehendeRunde.isObject())
        return false;
    // Copied first, since the next line overwrites the member with the round nested under
    // "danach". Without one it turns void, and the following call returns false.
    const auto alt = ausstehendeRunde;
    ausstehendeRunde = alt["danach"];
    rundeAnwenden (alt);
    durchlaufGesetzt = false;
    // Counts are read for the current runde, so this has to follow rundeAnwenden.
    fortsetzen();
    return true;
}

bool HoerEinstellungen::rundeFertig() const
{
    // An empty list, although it stands for all runs, never counts as finished.
    if (durchlaeufe.empty())
        return false;
    for (const auto& d : durchlaeufe)
    {
        const auto it = zaehler.find (durchlaufSchluessel (d.modus, d.kategorie));
        if ((it == zaehler.end() ? 0 : it->second) < ziel)
            return false;
    }
    return true;
}

// Takes the candidate with the lowest count, the earlier one on a tie. With counts 3, 1, 1 and the
// second one current, the third is chosen.
void HoerEinstellungen::durchlaufWaehlen()
{
    std::vector<HoerDurchlauf> kandidaten = durchlaeufe;
    if (kandidaten.empty())
        for (int m = 0; m < anzahlHoerModi; ++m)
            for (int k = 0; k < anzahlHoerKategorien; ++k)
                kandidaten.push_back ({ m, k });

    const HoerDurchlauf jetzig { modus, kategorie };
    auto wahl = kandidaten.front();
    double wahlZahl = std::numeric_limits<double>::infinity();
    for (const auto& k : kandidaten)
    {
        // Leaves the current run unless it is the sole candidate. naechsteRunde clears
        // durchlaufGesetzt, so a new round may begin with the same run.
        if (durchlaufGesetzt && k == jetzig && kandidaten.size() >= 2)
            continue;
        const int zahl = zaehler[durchlaufSchluessel (k.modus, k.kategorie)];
        if (zahl < wahlZahl)
        {
            wahl = k;
            wahlZahl = zahl;
        }
    }
    modus = wahl.modus;
    kategorie = wahl.kategorie;
    nr = 0;
    durchlaufGesetzt = true;
}

void HoerEinstellungen::fortsetzen()
{
    // Asks for all 24 keys, not just those of the round, and replaces the earlier counts instead
    // of adding to them.
    auto zaehlung = sitzungenZaehlen (kvo::preset::hoerSessionOrdner(), runde, alleSchluessel());
    zaehler = std::move (zaehlung.zaehler);
    gesamt = zaehlung.gesamt;
    fortsetzFehler = std::move (zaehlung.fehler);
}
