// The dive history the preset and project state stores: numbers only, never sounds. The tree
// comes from outside (host state, preset files), so its reader takes any tree: unknown values
// fall back to defaults, out-of-range ones are clamped, unusable nodes are skipped.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "content/BaumWerte.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvn
{
namespace
{
// Far beyond any dive; keeps nr + k of a hostile tree from overflowing.
constexpr int hoechsteNr = 1 << 20;

const juce::Identifier idVerlauf ("Verlauf"), idE ("E"), idFavorit ("Favorit"), idP ("P");
const juce::Identifier idAktuell ("aktuell"), idRichtung ("richtung"), idBeste ("beste"), idTiefe ("tiefe"),
    idEiGeholt ("eiGeholt"), idGedruckt ("gedruckt"), idKlangBpm ("klangBpm"), idNachrechenbar ("nachrechenbar"),
    idNr ("nr"), idSaat ("saat"), idVorschlag ("vorschlag"), idModus ("modus"), idStrange ("strange"),
    idWurzel ("wurzel"), idBpm ("bpm"), idPin ("pin"), idAnzeige ("anzeige");

// Seeds are written as unsigned decimal text, because a 32-bit signed property would turn
// 4294967295 into -1.
juce::String saatText (std::uint32_t saat) { return juce::String (static_cast<juce::uint64> (saat)); }

using kvo::baum::ganz;
using kvo::baum::wahr;
using kvo::baum::zahl;

std::uint32_t saatVon (const juce::ValueTree& v, std::uint32_t vorgabe) { return kvo::baum::saatVon (v, idSaat, vorgabe); }

constexpr int maxInt = std::numeric_limits<int>::max();
} // namespace

// Writes the numbers from which ladeVerlauf can rebuild the dive; no node holds audio, so sounds
// have to reach the loader as separate arguments.
juce::ValueTree Tauchgang::speichereVerlauf() const
{
    const auto& null = levelListe.front();
    // The history counts as recomputable while level 0 has no print and each later level sits at
    // the index equal to its nr, shares level 0's source and carries no print or foreign sound.
    // Levels 0, 1, 3 fail at index 2, and the loop stops there.
    bool nachrechenbar = null.gedruckt == nullptr;
    for (std::size_t i = 1; i < levelListe.size() && nachrechenbar; ++i)
    {
        const auto& l = levelListe[i];
        nachrechenbar = l.nr == static_cast<int> (i) && l.quelle == null.quelle && l.gedruckt == nullptr
                        && ! l.fremdKlang && (l.gedrucktQuelle == nullptr || l.vomKlang);
    }

    const auto& c = aktuell();
    juce::ValueTree v (idVerlauf);
    v.setProperty (idAktuell, c.nr, nullptr);
    v.setProperty (idRichtung, 1, nullptr);
    v.setProperty (idBeste, beste, nullptr);
    v.setProperty (idTiefe, tiefe, nullptr);
    // Written only when set; the loader reads a missing property as false.
    if (eiGeholt)
        v.setProperty (idEiGeholt, true, nullptr);
    v.setProperty (idGedruckt, c.gedruckt != nullptr, nullptr);
    v.setProperty (idKlangBpm, c.aktuellesBpm(), nullptr);
    v.setProperty (idNachrechenbar, nachrechenbar, nullptr);

    // Starts at 1 because level 0 gets no node: on loading, the dive's own level 0 stays in place
    // as the root of the chain.
    for (std::size_t i = 1; i < levelListe.size(); ++i)
    {
        const auto& l = levelListe[i];
        juce::ValueTree e (idE);
        e.setProperty (idNr, l.nr, nullptr);
        e.setProperty (idSaat, saatText (l.saat), nullptr);
        e.setProperty (idVorschlag, l.vorschlag, nullptr);
        e.setProperty (idModus, l.modus, nullptr);
        e.setProperty (idStrange, l.strange, nullptr);
        e.setProperty (idRichtung, l.richtung, nullptr);
        e.setProperty (idWurzel, l.wurzel, nullptr);
        e.setProperty (idBpm, l.bpm, nullptr);
        v.appendChild (e, nullptr);
    }
    for (const auto& f : favoriten)
    {
        juce::ValueTree e (idFavorit);
        e.setProperty (idNr, f.nr, nullptr);
        e.setProperty (idVorschlag, f.vorschlag, nullptr);
        e.setProperty (idSaat, saatText (f.saat), nullptr);
        e.setProperty (idModus, f.modus, nullptr);
        e.setProperty (idStrange, f.strange, nullptr);
        e.setProperty (idRichtung, f.richtung, nullptr);
        // Favourites store the tempo from aktuellesBpm(), while the E nodes store the plain bpm
        // and leave the tempo of a printed current level to klangBpm.
        e.setProperty (idBpm, f.aktuellesBpm(), nullptr);
        e.setProperty (idPin, f.pin, nullptr);
        if (f.anzeige > 0)
            e.setProperty (idAnzeige, f.anzeige, nullptr);
        v.appendChild (e, nullptr);
    }
    return v;
}

// Replaces the whole dive state. The order matters: old work and tracks go first, then the current
// level and its neighbours are rebuilt around level 0, then favourites are matched with their
// sounds, and new work is ordered last. The nr, saat and vorschlag arguments describe the level
// that klang belongs to.
void Tauchgang::ladeVerlauf (const juce::ValueTree& verlaufEingang, Klang klang, double klangRate, int nr,
                             std::uint32_t saat, int vorschlag, const std::vector<LevelEintrag>& favoritKlaenge)
{
    // A tree of another type is no history.
    const juce::ValueTree verlauf = verlaufEingang.hasType (idVerlauf) ? verlaufEingang : juce::ValueTree();
    const bool gueltig = verlauf.isValid();
    // An empty sound is treated like none, so neither branch below builds a level from it and the
    // dive stays at level 0.
    if (klang != nullptr && klang->getNumSamples() == 0)
        klang = nullptr;
    nr = std::clamp (nr, 0, hoechsteNr);
    vorschlag = std::max (vorschlag, 0);

    pruefeRate();
    verwirfLaufende();
    stoppeNachrechnung();
    bestellung = {};

    // Key, hold and listening state refer to the levels being replaced, so a press begun before
    // the load must not act on the new ones.
    offeneDruecke = 0;
    tasteGedrueckt = false;
    haltenAktiv = false;
    sofortGetippt = false;
    halteSchritte = 0;
    nachlauf = false;
    tiefenLauf = false;
    bestellungWartet = false;
    hoer = HoerStand {};
    hoerVorher = HoerStand {};
    druckSicherungen.clear();
    // Favourites, tracks and their lists, beste, tiefe, the recipe memory and the egg go with the
    // tracks; level 0 comes back alone under a new id with its source and sound.
    leereSpuren();

    if (gueltig)
    {
        // With the egg taken, tiefe comes back even when no deeper level is restored. Without it,
        // tiefe is read further down, and only if a sound for nr > 0 was passed.
        eiGeholt = wahr (verlauf, idEiGeholt, false);
        if (eiGeholt)
            tiefe = ganz (verlauf, idTiefe, 0, 0, hoechsteNr);
    }

    // The environment supplies fallbacks for what an E node lacks; without a callback the defaults
    // of Umgebung serve.
    Umgebung u;
    if (umgebung)
        u = umgebung();
    const bool nachrechenbar = gueltig && wahr (verlauf, idNachrechenbar, false);
    const bool gedruckt = gueltig && wahr (verlauf, idGedruckt, false);
    // NaN fails the comparison with zero, but infinity passes it and needs the isfinite test.
    // Either one, like zero or a negative rate, falls back to the dive's rate.
    const double klangRateOderDive = klangRate > 0.0 && std::isfinite (klangRate) ? klangRate : rate;

    // At level 0 the passed sound is used only if the tree says it was a print; otherwise level 0
    // keeps the sound it has.
    if (klang != nullptr && nr == 0 && gedruckt)
    {
        setzeKlang (levelListe.front(), klang, klangRateOderDive);
    }
    else if (klang != nullptr && nr > 0)
    {
        // Taken before levels are appended; the rebuilt levels all share this one source.
        const auto quelle0 = levelListe.front().quelle;
        Level l;
        l.id = ++levelZaehler;
        l.nr = nr;
        l.saat = saat;
        l.vorschlag = vorschlag;
        l.modus = u.modus;
        l.strange = u.strange;
        l.wurzel = u.wurzel;
        l.bpm = u.bpm;
        l.motorWerte = u.motorWerte;
        l.quelle = quelle0;
        l.klang = klang;
        l.rate = klangRateOderDive;

        std::vector<Level> frueher, spaeter;
        for (const auto& e : verlauf)
        {
            if (! e.hasType (idE))
                continue;
            // The range reaches one past each valid end on purpose: a number that is too large is
            // clamped to hoechsteNr + 1 and then rejected below, instead of posing as the valid
            // level hoechsteNr.
            const int eNr = ganz (e, idNr, 0, -1, hoechsteNr + 1);
            if (eNr == nr)
            {
                // The node refines the current level, while its seed and vorschlag stay those of
                // the arguments. If several nodes carry this nr, the last readable values win.
                l.modus = ganz (e, idModus, l.modus, 0, 5);
                l.strange = ganz (e, idStrange, l.strange, 0, 100);
                l.richtung = wahr (e, idRichtung, false);
                l.wurzel = ganz (e, idWurzel, l.wurzel, 0, 127);
                l.bpm = zahl (e, idBpm, l.bpm, 0.0, 1000.0);
            }
            else if (nachrechenbar && eNr > 0 && eNr <= hoechsteNr)
            {
                // Neighbours are rebuilt as numbers without a sound. The tree holds no recipe, so
                // they take the environment's current motorWerte.
                Level k;
                k.id = ++levelZaehler;
                k.nr = eNr;
                k.rate = rate;
                k.saat = saatVon (e, 0);
                k.vorschlag = ganz (e, idVorschlag, 0, 0, maxInt);
                k.modus = ganz (e, idModus, k.modus, 0, 5);
                k.strange = ganz (e, idStrange, k.strange, 0, 100);
                k.richtung = wahr (e, idRichtung, false);
                k.wurzel = ganz (e, idWurzel, k.wurzel, 0, 127);
                k.bpm = zahl (e, idBpm, k.bpm, 0.0, 1000.0);
                k.quelle = quelle0;
                k.motorWerte = u.motorWerte;
                (eNr < nr ? frueher : spaeter).push_back (std::move (k));
            }
        }
        // A printed sound may run at another tempo than its level, so klangBpm overrides the bpm
        // of the E node.
        if (gedruckt)
            l.bpm = zahl (verlauf, idKlangBpm, l.bpm, 0.0, 1000.0);

        const auto nachNr = [] (const Level& a, const Level& b) { return a.nr < b.nr; };
        std::stable_sort (frueher.begin(), frueher.end(), nachNr);
        std::stable_sort (spaeter.begin(), spaeter.end(), nachNr);
        // The earlier levels must be exactly 1 to nr - 1. For nr = 4 the numbers 1, 2, 3 pass; 1,
        // 2, 2 has the right size but fails at index 2, where 3 is expected.
        bool vollstaendig = nachrechenbar && static_cast<int> (frueher.size()) == nr - 1;
        for (std::size_t i = 0; i < frueher.size() && vollstaendig; ++i)
            vollstaendig = frueher[i].nr == static_cast<int> (i) + 1;
        // With a gap the chain cannot be regrown, so only the current level stays, marked as
        // foreign sound. That mark also makes the next speichereVerlauf write nachrechenbar as
        // false.
        if (! vollstaendig)
        {
            frueher.clear();
            spaeter.clear();
            l.fremdKlang = true;
        }
        // Later levels are kept up to the first gap or duplicate: for nr = 4, the numbers 5, 6, 8
        // leave 5 and 6.
        std::size_t weiter = 0;
        while (weiter < spaeter.size() && spaeter[weiter].nr == nr + 1 + static_cast<int> (weiter))
            ++weiter;
        spaeter.resize (weiter);

        for (auto& k : frueher)
            levelListe.push_back (std::move (k));
        levelListe.push_back (std::move (l));
        // Has to be set between the two loops, while the current level is still the last one. It
        // is the list index, not nr: an incomplete history with nr = 4 gives 1.
        aktuellerIndex = static_cast<std::int32_t> (levelListe.size()) - 1;
        for (auto& k : spaeter)
            levelListe.push_back (std::move (k));

        // The stored value is raised to cover the restored levels, so beste never lies below a
        // level that is in the list.
        beste = std::max ({ gueltig ? ganz (verlauf, idBeste, 0, 0, hoechsteNr) : 0, nr,
                            levelListe.back().nr });
        tiefe = gueltig ? ganz (verlauf, idTiefe, 0, 0, hoechsteNr) : 0;

        if (rateGesetzt)
        {
            passeRateAn (vollstaendig);
        }
        else
        {
            // Without a set rate the adjustment cannot run yet; whether the chain was complete is
            // kept for later.
            verlaufWartet = true;
            verlaufFlag = vollstaendig;
        }
    }

    // Marks sounds already handed out, so two favourites with equal numbers receive two different
    // entries.
    std::vector<bool> genommen (favoritKlaenge.size(), false);
    // Finds the first free, non-empty sound with the same nr and seed, and optionally the same
    // vorschlag. An unusable rate in the entry leaves the favourite at the dive's rate.
    const auto nimm = [&] (Level& f, bool mitVorschlag) {
        for (std::size_t i = 0; i < favoritKlaenge.size(); ++i)
        {
            const auto& e = favoritKlaenge[i];
            if (genommen[i] || e.klang == nullptr || e.klang->getNumSamples() == 0 || e.level.nr != f.nr
                || e.level.saat != f.saat || (mitVorschlag && e.level.vorschlag != f.vorschlag))
                continue;
            f.klang = e.klang;
            if (e.level.rate > 0.0 && std::isfinite (e.level.rate))
                f.rate = e.level.rate;
            genommen[i] = true;
            return true;
        }
        return false;
    };

    if (gueltig)
    {
        for (const auto& e : verlauf)
        {
            if (static_cast<int> (favoriten.size()) >= maxFavoriten)
                break;
            if (! e.hasType (idFavorit))
                continue;
            Level f;
            f.id = ++levelZaehler;
            f.nr = ganz (e, idNr, 0, 0, hoechsteNr);
            f.vorschlag = ganz (e, idVorschlag, 0, 0, maxInt);
            f.saat = saatVon (e, 0);
            f.rate = rate;
            f.fremdKlang = true;
            f.bpm = 0.0;
            f.modus = ganz (e, idModus, f.modus, 0, 5);
            f.strange = ganz (e, idStrange, f.strange, 0, 100);
            f.bpm = zahl (e, idBpm, f.bpm, 0.0, 1000.0);
            f.anzeige = ganz (e, idAnzeige, f.anzeige, 0, maxInt);
            f.richtung = wahr (e, idRichtung, false);
            f.pin = wahr (e, idPin, false);

            // The exact match comes first; the second try accepts a sound whose vorschlag differs.
            const bool hatKlang = nimm (f, true) || nimm (f, false);

            // A chain is only worth reading when it can be the favourite's full one.
            if (e.getNumChildren() == f.nr && f.nr > 0)
            {
                for (const auto& p : e)
                {
                    // Stopping at a foreign child leaves the path too short, so the length check
                    // below rejects the whole chain.
                    if (! p.hasType (idP))
                        break;
                    PfadSchritt s;
                    s.nr = ganz (p, idNr, 0, 0, hoechsteNr);
                    s.saat = static_cast<std::int32_t> (saatVon (p, 0));
                    s.vorschlag = ganz (p, idVorschlag, 0, 0, maxInt);
                    s.modus = ganz (p, idModus, 0, 0, 5);
                    s.strange = ganz (p, idStrange, 0, 0, 100);
                    s.richtung = wahr (p, idRichtung, false);
                    s.wurzel = ganz (p, idWurzel, 0, 0, 127);
                    s.bpm = zahl (p, idBpm, 0.0, 0.0, 1000.0);
                    f.pfad.push_back (s);
                }
            }
            // A usable chain has nr steps and ends at nr: a favourite of level 3 needs three
            // steps, the last numbered 3. It is stored with level 0's pruefwert(), which ties it
            // to the source it starts from.
            const bool kette = f.nr > 0 && static_cast<int> (f.pfad.size()) == f.nr && f.pfad.back().nr == f.nr;
            if (kette)
                f.quellPruefwert = levelListe.front().pruefwert();
            else
                f.pfad.clear();

            // A favourite with neither sound nor chain could be neither played nor regrown, so it
            // is dropped.
            if (hatKlang || kette)
                favoriten.push_back (std::move (f));
        }
    }

    // Sounds that no node claimed still become favourites, described by the level passed with
    // them. This also covers a call without a valid tree.
    for (std::size_t i = 0; i < favoritKlaenge.size(); ++i)
    {
        if (static_cast<int> (favoriten.size()) >= maxFavoriten)
            break;
        const auto& e = favoritKlaenge[i];
        if (genommen[i] || e.klang == nullptr || e.klang->getNumSamples() == 0)
            continue;
        // The copy gets a new id and sheds layer and variants, since only its sound is carried
        // over.
        Level f = e.level;
        f.id = ++levelZaehler;
        if (! (f.rate > 0.0 && std::isfinite (f.rate)))
            f.rate = rate;
        f.klang = e.klang;
        f.ebene = nullptr;
        f.varianten.clear();
        f.fremdKlang = true;
        f.bpm = 0.0;
        favoriten.push_back (std::move (f));
    }

    bestelle();
    if (meldeKlang)
        meldeKlang();
}

void Tauchgang::setzeVerlaufZurueck()
{
    // The invalid tree, null sound and nr 0 skip every restoring branch, which leaves the cleared
    // dive with level 0 alone.
    ladeVerlauf ({}, nullptr, 0.0, 0, 0, 0, {});
}
} // namespace tvn
