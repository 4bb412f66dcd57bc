// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/Gene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Kern/Rezept/KopieSchritte.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Stereo width per lage index, 0 being the narrowest. koerperInDieMitte compares positions through
// these numbers, not through the indices.
constexpr std::array<float, anzahlLagen> lagenBreite { 0.0f, 0.65f, 0.65f, 0.15f, 0.3f, 0.3f, 0.9f, 0.9f };

float breiteVon (int lage) noexcept
{
    return lagenBreite[static_cast<std::size_t> (std::clamp (lage, 0, anzahlLagen - 1))];
}

float genGewicht (const MotorWerte& w, int gen) noexcept
{
    const float g = w.gen[gen].gewicht;
    return g > 0.0f ? g : 0.0f; // NaN counts as no weight
}

/** Picks a gene by the weights, or -1 when none can be taken. Draws 1 when the sum is above 0. */
int ziehGen (std::uint32_t& z, const std::array<float, anzahlGene>& gewichte) noexcept
{
    float summe = 0.0f;
    for (const float g : gewichte)
        summe += g;
    if (! (summe > 0.0f))
        return -1;
    return waehleGewichtet (z, gewichte);
}

// A count outside the array's range is limited here, so loops over the genes stay within it.
int genZahl (const GenWahl& wahl) noexcept
{
    return std::clamp (wahl.geneZahl, 0, hoechsteGeneZahl);
}

/** The anchor of a layer: its first anker copy, else its first copy. */
KopieRezept& ankerVon (EbenenPlan& plan) noexcept
{
    for (auto& k : plan.kopien)
        if (k.aufgabe == 0)
            return k;
    // Needs a non-empty plan, which the callers check. The reference points into the vector and
    // holds only while no copy is added or removed.
    return plan.kopien.front();
}

// Returns the indices of the matching copies in list order, so one draw with waehleIndex can pick
// evenly among them.
template <typename Bedingung>
std::vector<std::size_t> kopienMit (const EbenenPlan& plan, Bedingung b)
{
    std::vector<std::size_t> liste;
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
        if (b (plan.kopien[i]))
            liste.push_back (i);
    return liste;
}
} // namespace

// Symmetric: the order of the two genes does not matter.
bool geneSchliessenSichAus (int a, int b) noexcept
{
    const auto paar = [a, b] (int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    return paar (Gen::hell, Gen::dunkel) || paar (Gen::hell, Gen::tief) || paar (Gen::hell, Gen::vintage)
           || paar (Gen::metall, Gen::vintage) || paar (Gen::breit, Gen::vintage) || paar (Gen::rhythmus, Gen::swell);
}

bool hatGen (const GenWahl& wahl, int gen) noexcept
{
    const int n = genZahl (wahl);
    for (int i = 0; i < n; ++i)
        if (wahl.gene[static_cast<std::size_t> (i)] == gen)
            return true;
    return false;
}

// Picks two or three compatible genes, then may swap one. The base pick is seeded by the seed
// alone, so levels share it; a swap belongs to its own level and does not build on that of the
// level before.
GenWahl waehleGene (const MotorWerte& w, std::uint32_t saat, int ebene) noexcept
{
    GenWahl wahl;
    std::uint32_t z = genStrom (saat);
    const int ziel = chance (z, w.genDreiP) ? 3 : 2;

    while (wahl.geneZahl < ziel)
    {
        std::array<float, anzahlGene> gewichte {};
        for (int g = 0; g < anzahlGene; ++g)
        {
            bool gesperrt = false;
            for (int i = 0; i < wahl.geneZahl; ++i)
            {
                const int da = wahl.gene[static_cast<std::size_t> (i)];
                // A gene is barred when it is already chosen or excluded by one already chosen, so
                // the set stays free of duplicates and conflicts.
                gesperrt = gesperrt || da == g || geneSchliessenSichAus (da, g);
            }
            gewichte[static_cast<std::size_t> (g)] = gesperrt ? 0.0f : genGewicht (w, g);
        }
        const int neu = ziehGen (z, gewichte);
        // With no candidate left the layer settles for fewer genes than aimed for, possibly none.
        if (neu < 0)
            break;
        wahl.gene[static_cast<std::size_t> (wahl.geneZahl++)] = neu;
    }

    // The first level keeps the base pick, and an empty one has nothing to swap.
    if (ebene < 2 || wahl.geneZahl == 0)
        return wahl;
    const float p = w.strangeWurfFaktor() * w.strangeMutationP;
    if (p < 0.0f)
        return wahl;
    const float q = std::min (p, 1.0f);
    if (! (q > 0.0005f))
        return wahl;

    // A second stream that includes the level, so that each level decides anew about its swap.
    std::uint32_t m = mutationsStrom (saat, ebene);
    if (! chance (m, q))
        return wahl;
    const int stelle = waehleIndex (m, wahl.geneZahl);
    std::array<float, anzahlGene> gewichte {};
    for (int g = 0; g < anzahlGene; ++g)
    {
        bool gesperrt = false;
        for (int i = 0; i < wahl.geneZahl; ++i)
        {
            const int da = wahl.gene[static_cast<std::size_t> (i)];
            // The swapped gene never comes back; exclusions count only against the others.
            gesperrt = gesperrt || da == g || (i != stelle && geneSchliessenSichAus (da, g));
        }
        gewichte[static_cast<std::size_t> (g)] = gesperrt ? 0.0f : genGewicht (w, g);
    }
    // If no replacement is possible the old gene stays, so geneZahl never changes here.
    const int neu = ziehGen (m, gewichte);
    if (neu >= 0)
        wahl.gene[static_cast<std::size_t> (stelle)] = neu;
    return wahl;
}

// Applies the genes in a fixed order, drawing from the main stream. The chances scale with genA
// and the stretch and octave extremes with extrem, so the effect grows with the level. Several
// draws depend on the state of the copies.
void wendeGeneAn (const MotorWerte& w, std::uint32_t& z, EbenenPlan& plan) noexcept
{
    const auto& gene = plan.genWahl;
    const float g = plan.genA;
    const float x = plan.extrem;
    auto& kopien = plan.kopien;

    if (hatGen (gene, Gen::tief))
        for (auto& k : kopien)
            if (k.zutatOktave == 0 && chance (z, g * w.tiefOktP))
                k.zutatOktave = -12;

    // One roll for the whole layer: if it hits, every copy with time role 1 becomes a role 0 copy
    // with length kind 1 and no attack.
    if (hatGen (gene, Gen::swell) && chance (z, g))
        for (auto& k : kopien)
            if (k.zeitRolle == 1)
            {
                k.zeitRolle = 0;
                k.laengenArt = 1;
                k.anschlagMs = 0.0f;
            }

    if (hatGen (gene, Gen::rhythmus) && chance (z, g * w.rhythGateP))
    {
        // A copy that already has a gate or holds time role 1 is not eligible, so an existing
        // pattern is not overwritten.
        const auto frei = kopienMit (plan, [] (const KopieRezept& k) { return ! k.gateAn && k.zeitRolle != 1; });
        if (! frei.empty())
        {
            auto& k = kopien[frei[static_cast<std::size_t> (waehleIndex (z, static_cast<int> (frei.size())))]];
            baueGateMuster (w, z, k, plan.bpm);
        }
    }

    // hell counts up, dunkel and tief count down; both together give -2, which the next line
    // reduces to -1.
    const int wertung = (hatGen (gene, Gen::hell) ? 1 : 0) - (hatGen (gene, Gen::dunkel) ? 1 : 0)
                        - (hatGen (gene, Gen::tief) ? 1 : 0);
    const int richtung = wertung > 0 ? 1 : (wertung < 0 ? -1 : 0);
    if (richtung != 0)
        for (auto& k : kopien)
        {
            // Octaves pointing against the direction may be mirrored: with hell, -12 can become
            // 12. Those of 0 stay.
            const bool dagegen = richtung < 0 ? k.zutatOktave > 0 : k.zutatOktave < 0;
            if (dagegen && chance (z, g * w.genRichtP))
                k.zutatOktave = -k.zutatOktave;
        }

    // Common factor for the bass guard frequencies. With hell at genA 0.5 and bassZielHell 0.6 it
    // is 1.3, which turns 100 Hz into 130 Hz.
    float h = hatGen (gene, Gen::hell) ? 1.0f + g * w.bassZielHell : 1.0f;
    if (hatGen (gene, Gen::tief))
        h += g * w.bassZielTief;
    if (hatGen (gene, Gen::dunkel))
        h += g * w.bassZielDunkel;
    h = std::clamp (h, 0.2f, 2.5f);
    // Values of 1 Hz or less are left alone, so the factor does not lift them to the 20 Hz
    // minimum.
    for (auto& k : kopien)
        if (k.bassWaechterHz > 1.0f)
            k.bassWaechterHz = std::clamp (k.bassWaechterHz * h, 20.0f, 2000.0f);

    for (auto& k : kopien)
        if (k.strecken)
        {
            const float s = k.streckFaktor;
            // Pushes the stretch further from 1 on its own side. With extrem 0.5, a factor of 2
            // and streckMehr 1 gives 2.5, while 0.8 and streckKuerzer 0.4 gives 0.64.
            const float neu = s > 1.0f ? (x * w.streckMehr + 1.0f) * (s - 1.0f) + 1.0f : (1.0f - x * w.streckKuerzer) * s;
            k.streckFaktor = w.streckMin > neu ? w.streckMin : std::min (w.streckMax, neu);
        }

    // At most one copy jumps two octaves, replacing its octave ingredient. Copies on the body band
    // or with time role 1 are spared.
    if (chance (z, x * w.okt24P) && ! kopien.empty())
    {
        const auto frei = kopienMit (plan, [] (const KopieRezept& k) { return k.frequenzRolle != 0 && k.zeitRolle != 1; });
        if (! frei.empty())
        {
            auto& k = kopien[frei[static_cast<std::size_t> (waehleIndex (z, static_cast<int> (frei.size())))]];
            // The direction is drawn only when the genes do not give one.
            const int d = richtung != 0 ? richtung : (ziehe (z) < 0.5f ? 1 : -1);
            k.zutatOktave = 24 * d;
        }
    }

    // The colour strength follows the sixth depth curve: the wave a sixth ahead of EAR CANDY's.
    const float tiefe = extremX (w, std::max (plan.ebene, 1), 5);
    // Copies with a strength above 0 get a new value that replaces the old one; uncoloured copies
    // stay so.
    for (auto& k : kopien)
        if (k.faerbStaerke > 0.0f)
            k.faerbStaerke = tiefe * w.ankerStaerkeTief + w.ankerStaerke;
}

// Reshapes the anchor and pushes the other copies back. The strength scales the level changes
// only: switches and stretch apply in full as soon as it exceeds the threshold.
void machVintage (const MotorWerte& w, std::uint32_t& z, EbenenPlan& plan, float staerke) noexcept
{
    const float a = std::clamp (staerke, 0.0f, 1.0f);
    if (! (a > 0.0001f) || plan.kopien.empty())
        return;

    auto& anker = ankerVon (plan);
    anker.faerbung[1] = true;  // Wow
    anker.faerbung[2] = true;  // Saettigung
    anker.faerbung[0] = false; // Filterfahrt
    anker.strecken = true;
    anker.rueckwaerts = false;
    anker.streckFaktor = zwischen (z, w.vintStreckMin, w.vintStreckMax);
    anker.fxAn[0] = anker.fxAn[1] = anker.fxAn[2] = false;
    anker.zerhacken = false;
    anker.glitchZahl = 0;
    anker.lfoAn = false;
    anker.pegelDb += a * w.vintAnkerDb;

    // The first behalten companions in list order keep their level. With four copies and a value
    // of 1, one companion stays and the other two are lowered.
    const int behalten = rezeptAnzahl (w.vintBegleitZahl, 0, static_cast<int> (plan.kopien.size()) - 1);
    int gesehen = 0;
    for (auto& k : plan.kopien)
    {
        // Comparing addresses identifies the anchor itself, even if several copies have the anchor
        // task.
        if (&k == &anker)
            continue;
        k.fxAn[0] = k.fxAn[1] = false;
        if (gesehen++ >= behalten)
            k.pegelDb -= a * w.vintBegleitDb;
    }
}

// Takes no draws; planeEbene has already rolled for it. It runs after machVintage, so its stretch
// replaces the vintage one and fxAn[1] is switched on again.
void machPedal (const MotorWerte& w, EbenenPlan& plan) noexcept
{
    if (plan.kopien.empty())
        return;

    auto& anker = ankerVon (plan);
    anker.strecken = true;
    anker.rueckwaerts = false;
    anker.streckFaktor = std::max (w.pedStreck, 1.0f);
    // Can lower tpHz but not raise it, and the recipe's limit counts as at least 500.
    anker.tpHz = std::min (anker.tpHz, std::max (w.pedTpHz, 500.0f));
    anker.pegelDb += w.pedAnkerDb;
    anker.fxAn[1] = true;
    anker.ensStimmen = 3;
    anker.ensMs = w.pedEnsMs;
    anker.ensTiefeMs = w.pedEnsTiefeMs;
    anker.ensHz = w.pedEnsHz;
    anker.ensMix = w.pedEnsMix;
    anker.fxAn[3] = true;
    anker.fxAn[4] = true; // the cross-envelope keeps the settings the copy has
    anker.pumpRasterS = std::max (w.pedPumpRasterS, 0.1f);
    anker.pumpTiefe = std::clamp (w.pedPumpTiefe, 0.0f, 1.0f);
    anker.zerhacken = false;
    anker.glitchZahl = 0;
    anker.fxAn[0] = false;

    for (auto& k : plan.kopien)
        if (&k != &anker)
            k.pegelDb -= w.pedBegleitDb;
}

// Gives the body copy the narrowest position in the layer by trading places, so the set of
// positions stays the same.
void koerperInDieMitte (const MotorWerte& w, EbenenPlan& plan) noexcept
{
    if (! ueberHalb (w.lageKoerperMitte) || plan.kopien.size() < 2)
        return;

    const auto& kopien = plan.kopien;
    const auto zuerstMit = [&kopien] (int rolle) {
        for (std::size_t i = 0; i < kopien.size(); ++i)
            if (kopien[i].frequenzRolle == rolle)
                return static_cast<int> (i);
        return -1;
    };
    // Role 0 is preferred, then role 4; with neither, the loudest copy serves as the body.
    int koerper = zuerstMit (0);
    if (koerper < 0)
        koerper = zuerstMit (4);
    if (koerper < 0)
        koerper = static_cast<int> (plan.lautesteKopie());

    auto& kk = plan.kopien[static_cast<std::size_t> (koerper)];
    // Starting from the body, a copy must be strictly narrower to replace it, so equal widths
    // cause no trade.
    std::size_t mitte = static_cast<std::size_t> (koerper);
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
        if (breiteVon (plan.kopien[i].lage) < breiteVon (plan.kopien[mitte].lage))
            mitte = i;

    auto& km = plan.kopien[mitte];
    // A body at lage 1 (0.65) and a copy at lage 3 (0.15) exchange the two values.
    if (&km != &kk && breiteVon (km.lage) < breiteVon (kk.lage))
        std::swap (km.lage, kk.lage);
}
} // namespace kvo::rek
