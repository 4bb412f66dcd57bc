// The engine tree "Rekursion" on the processor: where the dive stands, the creature seed, the pool
// references, the history and the recipes; and the pool zones it brings back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PresetVerwaltung.h"
#include "processor/KlangSperre.h"

#include "content/BaumWerte.h"
#include "content/PresetDatei.h"
#include "content/Rezepte.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace
{
// Turns the running engine into a tree for a save, applies such a tree on a restore, and fills two
// pool zones from the user-level index. rekursionBauen and rekursionLaden use the same keys, so a
// change to one side needs the other. rekursionLaden consumes the layers waiting in
// favoritenWartend, spurenWartend and chaosWartend, so those must be filled first. It does not
// load pool audio but raises poolNeuLaden; poolEbenenLaden later resolves poolVerweise and writes
// back what it loaded, which the next rekursionBauen then stores.
const juce::Identifier idRekursion ("Rekursion"), idRezepte ("Rezepte"), idEbene ("ebene"), idSaat ("saat"),
    idModus ("modus"), idVorschlag ("vorschlag"), idStrange ("strange"), idKobbelSaat ("kobbelSaat"),
    idVerlauf ("Verlauf"), idGedruckt ("gedruckt"), idSpurenModus ("spurenModus"), idChaosFest ("chaosFest");

// Upper limit handed over when the creature seed is read from a tree; 0 is the lower limit and the
// default, and rekursionBauen leaves a seed of 0 out.
constexpr int hoechsteKobbelSaat = 99999;

// Keys of pool reference n: (0, "Von") gives "chaos0Von", (1, "Nr") gives "chaos1Nr". Writer and
// reader both go through here, so the names cannot drift apart.
juce::Identifier chaosId (int n, const char* teil) { return juce::Identifier ("chaos" + juce::String (n) + teil); }

} // namespace

// Tracks are appended and archive entries inserted at the front. The archive is walked from the
// highest level down, so levels 3, 2, 1 end up as 1, 2, 3, followed by the tracks.
juce::ValueTree PresetVerwaltung::rezepteBauen() const
{
    juce::ValueTree rezepte (idRezepte);
    // Levels the tracks have already written, so that the archive loop does not write them a
    // second time.
    std::set<int> vonSpuren;
    // A level without an archive entry counts as unmarked; find keeps the lookup from inserting
    // one.
    const auto markiert = [this] (int ebene)
    {
        const auto it = tauchgang.rezeptSpeicher.find (ebene);
        return it != tauchgang.rezeptSpeicher.end() && it->second.markiert;
    };

    // The dive keeps no plan per track beside the track's own level: its layer's plan is it.
    for (int t = 0; t < 5; ++t)
    {
        const auto& spur = tauchgang.spuren[(std::size_t) t];
        if (! spur.aktiv || spur.level.ebene == nullptr)
            continue;
        const auto& plan = spur.level.ebene->plan;
        // Tracks are stored as 1 to 5; archive entries below get 0, meaning no track.
        rezepte.appendChild (kvo::preset::rezeptAusPlan (plan, t + 1, markiert (plan.ebene)), nullptr);
        vonSpuren.insert (plan.ebene);
    }

    int besucht = 0;
    for (auto it = tauchgang.rezeptSpeicher.rbegin(); it != tauchgang.rezeptSpeicher.rend(); ++it)
    {
        // Takes the nine highest levels and, beyond those, marked ones only. With levels 1 to 12
        // the loop takes 12 down to 4, and 3, 2, 1 only when marked. The count also rises for an
        // entry a track already wrote, so such a level still uses up one of the nine.
        const bool genommen = besucht++ < 9 || it->second.markiert;
        if (! genommen || vonSpuren.count (it->first) > 0)
            continue;
        rezepte.addChild (kvo::preset::rezeptAusPlan (it->second.plan, 0, it->second.markiert), 0, nullptr);
    }

    // Nothing of the dive's own yet (a project just restored or loaded): the recipes it came
    // with, as they were, so that saving again gives the same tree.
    if (std::none_of (rezepte.begin(), rezepte.end(), kvo::preset::rezeptGueltig))
    {
        // Starts from a new tree, so entries that failed rezeptGueltig are not carried along.
        rezepte = juce::ValueTree (idRezepte);
        kvo::preset::rezepteMerken (rezepte, rezepteGemerkt);
        return rezepte;
    }
    kvo::preset::rezepteAuffuellen (rezepte, rezepteGemerkt);
    return rezepte;
}

// A missing file, unreadable XML or a file without a recipe element leaves the kept recipes as
// they are.
void PresetVerwaltung::rezepteAusDateiMerken (const juce::File& datei)
{
    if (! datei.existsAsFile())
        return;
    const auto xml = kvo::preset::presetXmlLesen (datei);
    if (xml == nullptr)
        return;
    // The recipes may be the root itself or sit below one of its children; the first hit wins. The
    // pointer leads into xml, which must live until fromXml has read it.
    const juce::XmlElement* element = xml->hasTagName ("Rezepte") ? xml.get() : nullptr;
    for (const auto* kind : xml->getChildIterator())
        if (element == nullptr)
            element = kvo::preset::rezepteElementFinden (*kind);
    if (element == nullptr)
        return;

    kvo::preset::rezepteMerken (rezepteGemerkt, juce::ValueTree::fromXml (*element));
}

juce::ValueTree PresetVerwaltung::rekursionBauen() const
{
    juce::ValueTree rekursion (idRekursion);
    const auto& liste = tauchgang.levelListe;
    if (! liste.empty())
    {
        // The clamp keeps a stale index inside the list; with an empty list the position
        // properties are left out altogether.
        const auto& l = liste[(std::size_t) std::clamp<int> (tauchgang.aktuellerIndex, 0, (int) liste.size() - 1)];
        // Written as decimal text: an unsigned seed such as 3000000000 would not fit a signed
        // 32-bit property.
        rekursion.setProperty (idSaat, juce::String ((juce::uint64) l.saat), nullptr);
        rekursion.setProperty (idEbene, l.nr, nullptr);
        rekursion.setProperty (idVorschlag, l.vorschlag, nullptr);
        rekursion.setProperty (idModus, l.modus, nullptr);
        rekursion.setProperty (idStrange, l.strange, nullptr);
    }
    rekursion.setProperty (idSpurenModus, spurenModus, nullptr);
    // Loaded once into saat, so the test and the stored value agree even if another thread sets
    // the seed in between.
    if (const int saat = kobbel.load (std::memory_order_acquire); saat > 0)
        rekursion.setProperty (idKobbelSaat, saat, nullptr);
    for (int n = 0; n < 2; ++n)
    {
        const auto& v = poolVerweise[(std::size_t) n];
        // Key 0 marks an empty reference. Nothing is written for it, and rekursionLaden takes the
        // missing "Pruef" as no reference.
        if (v.schluessel == 0)
            continue;
        rekursion.setProperty (chaosId (n, "Von"), v.text, nullptr);
        rekursion.setProperty (chaosId (n, "Nr"), v.ebene, nullptr);
        rekursion.setProperty (chaosId (n, "Pruef"), juce::String ((juce::uint64) v.schluessel), nullptr);
    }
    // The pool levels above are all there were: a restore draws no others.
    rekursion.setProperty (idChaosFest, true, nullptr);
    rekursion.appendChild (tauchgang.speichereVerlauf(), nullptr);
    rekursion.appendChild (rezepteBauen(), nullptr);
    return rekursion;
}

// An invalid tree still runs through every step: the creature seed becomes 0, the pool references
// are emptied, and the waiting layers go to the dive all the same.
void PresetVerwaltung::rekursionLaden (const juce::ValueTree& rekursion)
{
    const bool gueltig = rekursion.isValid();
    kobbel.exchange (gueltig ? kvo::baum::ganz (rekursion, idKobbelSaat, 0, 0, hoechsteKobbelSaat) : 0,
                         std::memory_order_acq_rel);

    // The mode the sound was made in: its tracks and zones come back only in it. Older trees
    // do not say; the running mode stays.
    if (gueltig && rekursion.hasProperty (idSpurenModus))
    {
        spurenModus = kvo::baum::wahr (rekursion, idSpurenModus, spurenModus);
        if (! tauchgang.hoerModus)
            tauchgang.spurenModus = spurenModus;
    }

    an.quelleBauen();

    // The layers go over to the dive: favoritenWartend and spurenWartend are cleared once they have.
    std::vector<tvn::Tauchgang::LevelEintrag> favoriten;
    for (auto& f : favoritenWartend)
    {
        // A layer without audio would give the dive a favourite with no sound, so it is passed
        // over.
        if (kvo::preset::frames (f.audio) < 1)
            continue;
        tvn::Tauchgang::LevelEintrag e;
        e.level.nr = f.level;
        e.level.saat = f.seed;
        e.level.vorschlag = f.proposal;
        e.level.rate = f.rate;
        e.klang = std::move (f.audio);
        favoriten.push_back (std::move (e));
    }

    const auto verlauf = rekursion.getChildWithName (idVerlauf);
    const bool gedruckt = kvo::baum::wahr (verlauf, idGedruckt, false);

    tvn::Klang klang;
    double rate = an.rateFuerNachricht();
    int nr = 0, vorschlag = 0;
    std::uint32_t saat = 0;
    const auto presetEbene = an.presetEbene();
    // A preset layer at level 0 counts as a dive level only when the history says it was printed.
    // Otherwise the dive gets a null sound with number, seed and proposal 0.
    const bool gewaehlt = presetEbene != nullptr && kvo::preset::frames (presetEbene->audio) > 0
                          && (presetEbene->level >= 1 || gedruckt);
    if (gewaehlt)
    {
        // The layer's own buffer, so the snapshot can tell the level is still the preset's.
        klang = presetEbene->audio;
        rate = presetEbene->rate;
        nr = presetEbene->level;
        saat = presetEbene->seed;
        vorschlag = presetEbene->proposal;
    }
    {
        // The braces limit the hold on new-sound announcements to this one call.
        const KlangSperre sperre (an.neuerKlangSperren);
        tauchgang.ladeVerlauf (verlauf, klang, rate, nr, saat, vorschlag, favoriten);
    }
    // Must follow ladeVerlauf, which settles the list and the index. schnappschussBauen compares
    // this id with the current level to tell whether the preset's own sound still plays; -1 stands
    // for no such level.
    an.presetEbeneNummerSetzen (gewaehlt && ! tauchgang.levelListe.empty()
                                    ? tauchgang.levelListe[(std::size_t) std::clamp<int> (tauchgang.aktuellerIndex, 0,
                                                                                          (int) tauchgang.levelListe.size() - 1)]
                                          .id
                                    : -1);
    if (! favoriten.empty())
        favoritenWartend.clear();

    // Outside track mode the waiting tracks stay where they are, and the snapshot falls back on
    // them, so a save still carries them.
    if (! spurenWartend.empty() && tauchgang.spurenModus)
    {
        std::vector<tvn::Tauchgang::SpurKlang> liste;
        for (auto& s : spurenWartend)
            liste.push_back ({ s.track, s.level, (int) s.seed, s.proposal, s.rate, std::move (s.audio) });
        {
            const KlangSperre sperre (an.neuerKlangSperren);
            tauchgang.ladeSpuren (liste);
        }
        spurenWartend.clear();
        tauchgang.geladen = true;
    }

    // The history the earlier levels of slots 6 and 7 came from is not saved: they come back alone.
    an.chaosAusZustandSetzen (chaosWartend);
    chaosWartend.clear();

    // Emptied before reading, so a tree with one reference or none does not keep those of the
    // previous project.
    poolVerweise = {};
    poolFest = gueltig && kvo::baum::wahr (rekursion, idChaosFest, false);
    for (int n = 0; n < 2; ++n)
    {
        if (! rekursion.hasProperty (chaosId (n, "Pruef")))
            continue;
        auto& v = poolVerweise[(std::size_t) n];
        v.text = rekursion.getProperty (chaosId (n, "Von")).toString();
        v.ebene = kvo::baum::ganz (rekursion, chaosId (n, "Nr"), 0, INT_MIN, INT_MAX);
        v.schluessel = kvo::baum::saatVon (rekursion, chaosId (n, "Pruef"), 0);
    }
    // Only a request, set after the references and poolFest are in place; poolNeuLadenNehmen takes
    // it once.
    poolNeuLaden.store (true, std::memory_order_release);
    an.updateAnstossen();
}

const std::vector<kvo::preset::NutzerEbene>& PresetVerwaltung::nutzerEbenenIndex()
{
    return ebenenIndex.holen (kvo::preset::presetOrdner());
}

int PresetVerwaltung::poolZiehen (std::uint64_t& zustand, int anzahl) noexcept
{
    // Linear congruential step modulo 2^48. The 64-bit product may wrap, which leaves the lower 48
    // bits correct. The upper 32 of the 48 bits then give u from 0 to just below 1.
    zustand = (zustand * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
    const double u = (double) (zustand >> 16) / 4294967296.0;
    // With anzahl 6, u = 0.5 gives index 3 and the capped maximum gives 5.9999994, so 5. The clamp
    // returns 0 for an empty list, which the caller must not use as an index.
    const int index = (int) std::floor ((double) anzahl * std::min (u, 0.9999999));
    return std::clamp (index, 0, std::max (0, anzahl - 1));
}

void PresetVerwaltung::poolEbenenLaden()
{
    // The old pool sounds go before the new ones load.
    an.poolZonenLeeren();
    std::array<PoolZone, 2> poolZonen {};
    // A copy, because entries are moved out and erased below while the index itself must stay
    // whole.
    auto kandidaten = nutzerEbenenIndex();

    // Loads the level into the first free zone. False means the audio did not load or both zones
    // are taken; the zones are then unchanged. The audio is read before a zone is looked for, so
    // the draw loop asks voll() first.
    const auto annehmen = [&poolZonen] (const kvo::preset::NutzerEbene& e)
    {
        tvn::Klang audio;
        double rate = e.rate;
        juce::String meldung;
        if (! e.audioLaden (audio, rate, meldung))
            return false;
        for (auto& z : poolZonen)
            if (z.klang == nullptr)
            {
                z = { std::move (audio), rate, e.level, e.preset, e.schluessel() };
                return true;
            }
        return false;
    };
    const auto voll = [&poolZonen] { return poolZonen[0].klang != nullptr && poolZonen[1].klang != nullptr; };

    bool alleDa = true;
    for (const auto& v : poolVerweise)
    {
        if (v.schluessel == 0)
            continue;
        const auto it = std::find_if (kandidaten.begin(), kandidaten.end(),
                                      [&v] (const kvo::preset::NutzerEbene& e) { return e.checksum == v.schluessel; });
        // annehmen stands before alleDa, so the second reference is still loaded when the first is
        // lost. With no references at all alleDa stays true, and a fixed tree then draws nothing.
        alleDa = it != kandidaten.end() && annehmen (*it) && alleDa;
    }
    // A tree that fixed its pool levels plays them and no others; one that lost a level draws.
    if (poolFest && alleDa)
        kandidaten.clear();

    const auto eigenes = juce::File (presetDateiPfad).getFileNameWithoutExtension();
    if (presetDateiPfad.isNotEmpty() && eigenes.isNotEmpty())
    {
        const auto fremd = std::count_if (kandidaten.begin(), kandidaten.end(),
                                          [&eigenes] (const kvo::preset::NutzerEbene& e) { return e.preset != eigenes; });
        // The preset's own levels drop out only if at least two foreign ones remain to fill both
        // zones. With one foreign and three own levels all four stay.
        if (fremd > 1)
            kandidaten.erase (std::remove_if (kandidaten.begin(), kandidaten.end(),
                                              [&eigenes] (const kvo::preset::NutzerEbene& e) { return e.preset == eigenes; }),
                              kandidaten.end());
    }

    if (kandidaten.size() > 1)
    {
        // All draws first: the generator moves the same way however many of them are used.
        std::vector<kvo::preset::NutzerEbene> gezogen;
        // Draws without repeats, as each pick leaves the list. Up to six for two zones leave
        // spares for levels that fail to load.
        while (gezogen.size() < 6 && ! kandidaten.empty())
        {
            const auto i = (std::size_t) poolZiehen (poolZufall, (int) kandidaten.size());
            gezogen.push_back (std::move (kandidaten[i]));
            kandidaten.erase (kandidaten.begin() + (std::ptrdiff_t) i);
        }
        for (const auto& e : gezogen)
        {
            if (voll())
                break;
            // A saved reference loaded above is still among the candidates, so the same level
            // could otherwise fill both zones.
            if (std::any_of (poolZonen.begin(), poolZonen.end(),
                             [&e] (const PoolZone& z) { return z.klang != nullptr && z.schluessel == e.schluessel(); }))
                continue;
            annehmen (e);
        }
    }

    for (std::size_t n = 0; n < 2; ++n)
    {
        const auto& z = poolZonen[n];
        // Records what the zones really hold, so the next save names the drawn levels. Done before
        // the hand-over, which takes the zones by non-const reference and may change them.
        poolVerweise[n] = { z.text, z.ebene, (std::uint32_t) z.schluessel };
    }
    an.poolZonenSetzen (poolZonen);
}
