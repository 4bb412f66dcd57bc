// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/ParameterAbbildung.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Seitenwert.h"

#include <cmath>

namespace kvo::web
{
// Translates between the page's control values and the processor's parameters, and keeps an undo
// history of parameter snapshots. param finds the table row, converts the value, opens a gesture
// and sets the parameter, then notes what the page shows; pageWert goes the other way. Gestures
// opened by param and welleGrenze stay open until gestenAltern finds them idle, and
// einstellungenMerken records a step only when none is open, so both have to be called repeatedly.
// einstellungUndoRedo writes a snapshot back and makes it the new baseline.
const std::vector<ParameterZeile>& parameterTabelle()
{
    // The numbers are faktor, nachkomma, unten, oben and raster. So fx.sat shows 0.42 as 42,
    // fx.col with its negative factor shows -0.3 as 30, and fx.dlt, whose raster is 25, shows step
    // 3 as 75.
    static const std::vector<ParameterZeile> tabelle {
        { "fx.sat", "fx", "sat", pid::fxSaettigung, 100, 0, 0, 100, 0 },
        { "fx.col", "fx", "col", pid::fxChroma, -100, 0, 0, 100, 0 },
        { "fx.dlw", "fx", "dlw", pid::fxDelay, 100, 0, 0, 100, 0 },
        { "fx.dlt", "fx", "dlt", pid::fxDelayZeit, 1, 0, 0, 100, 25 },
        { "fx.rev", "fx", "rev", pid::fxHall, 100, 0, 0, 100, 0 },
        { "fx.cho", "fx", "cho", pid::fxChorus, 100, 0, 0, 100, 0 },
        { "fx.pp", "fx", "pp", pid::fxDelayPingPong, 1, 0, 0, 1, 0 },
        { "mix.a", "mix", "a", pid::mixAttack, 1, 0, 0, 5000, 0 },
        { "mix.d", "mix", "d", pid::mixDecay, 1, 0, 0, 5000, 0 },
        { "mix.s", "mix", "s", pid::mixSustain, 1, 2, 0, 1, 0 },
        { "mix.r", "mix", "r", pid::mixRelease, 1, 0, 0, 5000, 0 },
        { "mix.hp", "mix", "hp", pid::mixHochpass, 1, 0, 0, 20000, 0 },
        { "mix.lp", "mix", "lp", pid::mixTiefpass, 1, 0, 0, 20000, 0 },
        { "mix.hpq", "mix", "hpq", pid::mixHochpassQ, 1, 2, 0.707, 6, 0 },
        { "mix.lpq", "mix", "lpq", pid::mixTiefpassQ, 1, 2, 0.707, 6, 0 },
        { "mix.thr", "mix", "thr", pid::mixKompSchwelle, 1, 1, -60, 0, 0 },
        { "mix.ratio", "mix", "ratio", pid::mixKomp, 1, 1, 1, 20, 0 },
        { "mix.b1f", "mix", "b1f", pid::mixGlockeHz[0], 1, 0, 20, 20000, 0 },
        { "mix.b1g", "mix", "b1g", pid::mixGlockeDb[0], 1, 1, -18, 18, 0 },
        { "mix.b1q", "mix", "b1q", pid::mixGlockeQ[0], 1, 2, 0.3, 8, 0 },
        { "mix.b2f", "mix", "b2f", pid::mixGlockeHz[1], 1, 0, 20, 20000, 0 },
        { "mix.b2g", "mix", "b2g", pid::mixGlockeDb[1], 1, 1, -18, 18, 0 },
        { "mix.b2q", "mix", "b2q", pid::mixGlockeQ[1], 1, 2, 0.3, 8, 0 },
        { "strange", "", "strange", pid::tvnStrange, 1, 0, 0, 100, 0 },
        { "glide", "", "glide", pid::tvnGlide, 100, 0, 0, 100, 0 },
        { "chaos", "", "chaos", pid::tvnChaos, 100, 0, 0, 100, 0 },
        { "vibrato", "", "vibrato", pid::smpVibrato, 100, 0, 0, 100, 0 },
        { "mpFade", "", "mpFade", pid::smpMpBlende, 1, 1, 3, 10, 0 },
        { "tempo", "", "tempo", pid::tvnTempo, 1, 1, 40, 240, 0 },
        { "oct", "", "oct", pid::smpOktave, 1, 0, -3, 3, 0 },
    };
    return tabelle;
}

const ParameterZeile* zeileFuer (const juce::String& seitenId)
{
    for (const auto& z : parameterTabelle())
        if (seitenId == z.seitenId)
            return &z;
    return nullptr;
}

namespace
{
juce::RangedAudioParameter* ranged (juce::AudioProcessorValueTreeState& baum, const juce::String& id)
{
    return baum.getParameter (id);
}

bool istHochpass (const ParameterZeile& z) { return juce::String (z.seitenId) == "mix.hp"; }

bool rueckwaerts (juce::AudioProcessorValueTreeState& baum)
{
    return echterWert (baum, pid::smpReverse).value_or (0.0) >= 0.5;
}

// Parameter id and page name of each switch. schalter accepts only ids found here.
const char* const schalterPaare[6][2] { { pid::smpReverse, "reverse" }, { pid::smpLoop, "loop" },
                                        { pid::smpMultiPunkt, "multiPoint" }, { pid::smpMulti, "multilevel" },
                                        { pid::smpLayer, "layer" }, { pid::tvnSync, "sync" } };
} // namespace

std::optional<double> echterWert (juce::AudioProcessorValueTreeState& baum, const char* parameterId)
{
    auto* p = ranged (baum, parameterId);
    if (p == nullptr)
        return std::nullopt;
    // From the normalised 0..1 to the parameter's own range; an unknown id has given nullopt
    // before this.
    return (double) p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue()));
}

double pageWert (const ParameterZeile& zeile, juce::AudioProcessorValueTreeState& baum)
{
    const auto wert = echterWert (baum, zeile.parameterId);
    return wert ? seitenWertVon (zeile, *wert) : 0.0;
}

double seitenWertVon (const ParameterZeile& zeile, double x)
{
    // With a raster the parameter holds a step number: 2 is shown as 50 for a raster of 25. Factor
    // and limits play no part here.
    if (zeile.raster > 0.0)
        return std::round (x) * zeile.raster;
    // Parameter values below 0.5 appear as 20 on the page; param turns 20 back into 0.
    if (istHochpass (zeile) && x < 0.5)
        return 20.0;
    // Limited after scaling, in page units: for fx.col 0.1 becomes -10 and is shown as 0.
    return rundeAuf (juce::jlimit (zeile.unten, zeile.oben, x * zeile.faktor), zeile.nachkomma);
}

double welleSeitenwert (juce::AudioProcessorValueTreeState& baum, bool istStart)
{
    const double start = echterWert (baum, pid::smpStart).value_or (0.0);
    const double ende = echterWert (baum, pid::smpEnde).value_or (1.0);
    double w = istStart ? start : ende;
    // Played backwards, the page's range is mirrored and its ends change places: start 0.2 and end
    // 0.7 appear as 0.3 and 0.8.
    if (rueckwaerts (baum))
        w = 1.0 - (istStart ? ende : start);
    return rundeAuf (w, 4);
}

juce::var platzWerte (juce::AudioProcessorValueTreeState& baum, const char* const* liste, double multiplikator)
{
    juce::Array<juce::var> werte;
    // Five places are read without a check, so liste must hold at least five ids.
    for (int i = 0; i < 5; ++i)
        werte.add (rundeGanzGerade (echterWert (baum, liste[i]).value_or (0.0) * multiplikator));
    return werte;
}

juce::String schalterNameVonParameter (const juce::String& parameterId)
{
    for (const auto& paar : schalterPaare)
        if (parameterId == paar[0])
            return paar[1];
    return {};
}

ParameterAbbildung::ParameterAbbildung (TesselAudioProcessor& p, std::map<juce::String, double>& werte, Seite s,
                                        Uhr u)
    : prozessor (p), seitenWerte (werte), seite (std::move (s)), uhr (u ? std::move (u) : Uhr (&juce::Time::getMillisecondCounterHiRes))
{
    // Finds the position of pid::tvnSaat, which gleich and einstellungUndoRedo leave out: a change
    // of it alone makes no undo step, and undo does not set it back.
    const auto& alle = prozessor.getParameters();
    for (int i = 0; i < alle.size(); ++i)
        if (auto* mitId = dynamic_cast<juce::AudioProcessorParameterWithID*> (alle[i]);
            mitId != nullptr && mitId->paramID == pid::tvnSaat)
            saatIndex = i;
}

ParameterAbbildung::~ParameterAbbildung()
{
    // Each gesture begun must also be ended towards the host, including those that gestenAltern
    // has not reached yet.
    for (const auto& [id, zeit] : gesten)
        if (auto* p = parameterMit (id))
            p->endChangeGesture();
}

juce::RangedAudioParameter* ParameterAbbildung::parameterMit (const juce::String& id) const
{
    return prozessor.parameter().getParameter (id);
}

void ParameterAbbildung::setzeEcht (juce::RangedAudioParameter& p, double wert)
{
    const auto& bereich = p.getNormalisableRange();
    // Limited, then snapped to the range's own steps, then normalised. No gesture is opened here;
    // that is up to the caller.
    const float echt = bereich.snapToLegalValue (juce::jlimit (bereich.start, bereich.end, (float) wert));
    p.setValueNotifyingHost (p.convertTo0to1 (echt));
}

void ParameterAbbildung::setzeInGeste (juce::RangedAudioParameter& p, float normal)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normal);
    p.endChangeGesture();
}

void ParameterAbbildung::param (const juce::String& id, double wert)
{
    // The two bounds are not in the table, since which parameter they mean depends on the
    // direction.
    if (id == "welle.start" || id == "welle.ende")
    {
        welleGrenze (id == "welle.start", wert);
        return;
    }
    const auto* zeile = zeileFuer (id);
    if (zeile == nullptr)
        return;
    auto* p = parameterMit (zeile->parameterId);
    if (p == nullptr)
        return;
    const bool istStrange = juce::String (zeile->parameterId) == pid::tvnStrange;
    // While a listening session runs the parameter stays untouched; the value noted for the page
    // is dropped and a hint is given instead.
    if (istStrange && seite.hoerLaeuft && seite.hoerLaeuft())
    {
        seitenWerte.erase (zeile->seitenId);
        if (seite.vergiss)
            seite.vergiss (zeile->kurz);
        if (seite.hinweis)
            seite.hinweis ("STRANGE is fixed by the listening session round.");
        return;
    }
    // A NaN fails the comparisons in jlimit and would pass through it to the parameter.
    if (! std::isfinite (wert))
        return;

    // The inverse of seitenWertVon: for fx.dlt 60 / 25 = 2.4 becomes step 2, for fx.col 30 / -100
    // becomes -0.3.
    double ziel = zeile->raster > 0.0 ? std::round (wert / zeile->raster) : wert / zeile->faktor;
    // The page shows 0 as 20, so 20 has to come back as 0; the half allows for a value slightly
    // above it.
    if (istHochpass (*zeile) && wert <= 20.5)
        ziel = 0.0;
    // Opened before the value is set, so the host sees a whole drag as one change. It is left open
    // for the next value.
    gesteOeffnen (zeile->parameterId);
    setzeEcht (*p, ziel);
    if (istStrange && seite.umgebungGeaendert)
        seite.umgebungGeaendert();

    // What the page shows stays as it is: no echo of the page's own change.
    const double neu = pageWert (*zeile, prozessor.parameter());
    // neu is what the parameter would now show. For fx.dlt 60 it is 50, which differs, so the
    // page's own 60 is noted; 42.3 for fx.sat rounds to the same 42 as neu, so 42 is noted.
    const double gezeigt = std::abs (neu - rundeAuf (wert, zeile->nachkomma)) >= 1e-6 ? wert : neu;
    // Tests the first character: rows with an empty group are noted through seite.merke under
    // their short name.
    if (*zeile->gruppe != 0)
        seitenWerte[zeile->seitenId] = gezeigt;
    else if (seite.merke)
        seite.merke (zeile->kurz, gezeigt);
}

void ParameterAbbildung::welleGrenze (bool istStart, double wert)
{
    if (! std::isfinite (wert))
        return;
    const bool rueck = rueckwaerts (prozessor.parameter());
    // Forwards, start means smpStart; backwards the roles swap. A page start of 0.3 in reverse
    // thus sets smpEnde to 0.7.
    const char* ziel = (istStart != rueck) ? pid::smpStart : pid::smpEnde;
    auto* p = parameterMit (ziel);
    if (p == nullptr)
        return;
    gesteOeffnen (ziel);
    setzeEcht (*p, juce::jlimit (0.0, 1.0, rueck ? 1.0 - wert : wert));
    const double neu = welleSeitenwert (prozessor.parameter(), istStart);
    if (seite.merke)
        seite.merke (istStart ? "welleStart" : "welleEnde", std::abs (neu - rundeAuf (wert, 4)) <= 1e-6 ? neu : wert);
}

void ParameterAbbildung::schalter (const juce::String& parameterId, bool an)
{
    const auto name = schalterNameVonParameter (parameterId);
    auto* p = parameterMit (parameterId);
    if (p == nullptr || name.isEmpty())
        return;
    // A switch is a single action, so its gesture opens and closes here and never enters gesten.
    setzeInGeste (*p, p->convertTo0to1 (an ? 1.0f : 0.0f));
    if (seite.merke)
        seite.merke (name, an);
    // Changing direction mirrors and swaps both bounds, so the values noted for them no longer
    // fit.
    if (name == "reverse" && seite.vergiss)
    {
        seite.vergiss ("welleStart");
        seite.vergiss ("welleEnde");
    }
}

void ParameterAbbildung::platzParameter (const char* const* liste, const juce::var& ereignis,
                                         const juce::String& feldname, double skala)
{
    const int platz = ereignis.getProperty ("platz", 0);
    const juce::Identifier feld (feldname);
    auto* objekt = ereignis.getDynamicObject();
    // Places count from 1. A missing "platz" reads as 0 and is refused here, and an event without
    // the field changes nothing.
    if (platz < 1 || platz > 5 || objekt == nullptr || ! objekt->hasProperty (feld))
        return;
    const double wert = (double) objekt->getProperty (feld) * skala;
    auto* p = parameterMit (liste[platz - 1]);
    if (p == nullptr || ! std::isfinite (wert))
        return;
    // Not setzeInGeste, which takes a normalised value and does not snap; wert is still in the
    // parameter's own range.
    p->beginChangeGesture();
    setzeEcht (*p, wert);
    p->endChangeGesture();
    if (seite.merke)
    {
        // All three lists are noted again whichever one changed; the factor 100 gives the blend
        // values in page units.
        seite.merke ("blend", platzWerte (prozessor.parameter(), pid::smpBlend, 100.0));
        seite.merke ("offset", platzWerte (prozessor.parameter(), pid::smpOffset, 1.0));
        seite.merke ("slotWuerfel", platzWerte (prozessor.parameter(), pid::smpSlotWuerfel, 1.0));
    }
}

void ParameterAbbildung::lautstaerke (double db)
{
    // Limited to -60..0 dB; a value that is not finite leaves the volume as it was.
    if (std::isfinite (db))
        prozessor.audioseite().lautstaerkeDbSetzen ((float) juce::jlimit (-60.0, 0.0, db));
}

void ParameterAbbildung::gain (double db)
{
    // The processor's own setter with its range comes with the sound hand-over; until then the
    // chain reads this value as it stands (a non-finite one would silence it).
    if (std::isfinite (db))
        prozessor.audioseite().ausgabeGainDbSetzen ((float) db);
}

void ParameterAbbildung::gesteOeffnen (const juce::String& parameterId)
{
    auto* p = parameterMit (parameterId);
    if (p == nullptr)
        return;
    // Only the first value of a movement begins the gesture, as begin and end must pair up. The
    // lookup has to precede the assignment below, which inserts the id; every call renews the
    // time.
    if (gesten.find (parameterId) == gesten.end())
        p->beginChangeGesture();
    gesten[parameterId] = jetzt();
}

void ParameterAbbildung::gestenAltern()
{
    const double t = jetzt();
    for (auto it = gesten.begin(); it != gesten.end();)
    {
        // Counts from the last value, not the first, so a long drag stays one gesture as long as
        // values keep coming.
        if (t - it->second > gestenAblaufMs)
        {
            if (auto* p = parameterMit (it->first))
                p->endChangeGesture();
            // erase returns the next entry; advancing the erased iterator would be invalid.
            it = gesten.erase (it);
        }
        else
            ++it;
    }
}

Schnappschuss ParameterAbbildung::schnappschuss() const
{
    Schnappschuss s;
    const auto& alle = prozessor.getParameters();
    s.reserve ((std::size_t) alle.size());
    // Normalised values in the processor's parameter order; comparing and writing back rely on the
    // same index meaning the same parameter.
    for (auto* p : alle)
        s.push_back (p->getValue());
    return s;
}

bool ParameterAbbildung::gleich (const Schnappschuss& a, const Schnappschuss& b) const
{
    if (a.size() != b.size())
        return false;
    // Differences up to 1e-6 count as equal, so rounding in the conversions makes no undo step.
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((int) i != saatIndex && std::abs (a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}

// Meant to be called again and again. letzter is the last recorded state, wartend a changed one
// that has yet to settle, and wartetSeit the time since when it has stood still.
void ParameterAbbildung::einstellungenMerken (int generation)
{
    auto s = schnappschuss();
    if (generationGesehen != generation)
    {
        // A preset, the init sound or a host state starts a new history.
        generationGesehen = generation;
        undoStapel.clear();
        redoStapel.clear();
        letzter = std::move (s);
        wartetSeit.reset();
        return;
    }
    // On the first call, or when the number of parameters differs, there is nothing to compare
    // with: this state becomes the baseline without an undo step.
    if (! letzter || letzter->size() != s.size())
    {
        letzter = std::move (s);
        return;
    }
    if (gleich (s, *letzter))
    {
        // The values are back at the recorded state, so there is nothing to record.
        wartetSeit.reset();
        return;
    }
    if (wartetSeit && gleich (s, wartend))
    {
        // Recorded only when no gesture is open and the values have rested for ruheMs. A move from
        // 0.2 over 0.3 to 0.4 thus becomes one step.
        if (gesten.empty() && jetzt() - *wartetSeit >= ruheMs)
        {
            // The stack gets the state before the change, which is where undo leads. Past
            // verlaufTiefe the oldest goes, and a new change makes the redo steps void.
            undoStapel.push_back (std::move (*letzter));
            if (undoStapel.size() > verlaufTiefe)
                undoStapel.erase (undoStapel.begin());
            redoStapel.clear();
            letzter = std::move (s);
            wartetSeit.reset();
        }
        return;
    }
    // Still moving: the wait starts anew from this state.
    wartetSeit = jetzt();
    wartend = std::move (s);
}

void ParameterAbbildung::einstellungUndoRedo (bool undo)
{
    auto s = schnappschuss();
    if (undo && letzter && ! gleich (s, *letzter))
    {
        // A change still settling becomes the step that is undone.
        undoStapel.push_back (std::move (*letzter));
        if (undoStapel.size() > verlaufTiefe)
            undoStapel.erase (undoStapel.begin());
        redoStapel.clear();
        letzter = s;
    }
    // Undo and redo are the same exchange with the stacks swapped: the target is taken from one
    // and the present state put on the other.
    auto& von = undo ? undoStapel : redoStapel;
    auto& nach = undo ? redoStapel : undoStapel;
    if (von.empty())
        return;
    const auto ziel = std::move (von.back());
    von.pop_back();
    nach.push_back (std::move (s));

    const auto& alle = prozessor.getParameters();
    for (int i = 0; i < alle.size() && (std::size_t) i < ziel.size(); ++i)
    {
        auto* p = alle[i];
        // Parameters already at their target are skipped, so the host hears only of real changes;
        // each of the others gets a gesture of its own.
        if (i == saatIndex || std::abs (p->getValue() - ziel[(std::size_t) i]) <= 1e-6f)
            continue;
        p->beginChangeGesture();
        p->setValueNotifyingHost (ziel[(std::size_t) i]);
        p->endChangeGesture();
    }
    // Read back from the parameters, so that the next einstellungenMerken sees no difference and
    // does not record the undo itself as a change.
    letzter = schnappschuss();
    wartetSeit.reset();
    if (seite.bereit)
        seite.bereit();
}
} // namespace kvo::web
