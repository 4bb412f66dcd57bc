// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/KopieRollen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
/** Tasks that play the sound as it is, without grains. Unknown tasks count as such. */
bool ohneKorn (int aufgabe) noexcept { return aufgabe == 1 || aufgabe == 4 || aufgabe < 0 || aufgabe >= anzahlAufgaben; }

/** Picks one of the copies that pass the test (1 draw); nullptr and no draw when none passes. */
template <typename Test>
KopieRezept* waehleKopie (std::uint32_t& zustand, std::vector<KopieRezept>& kopien, Test&& test) noexcept
{
    // Counting first lets the draw be skipped when nothing passes and sets the range of the index.
    // The test runs over the copies a second time below, so it must answer the same both times.
    const int zahl = static_cast<int> (std::count_if (kopien.begin(), kopien.end(), test));
    if (zahl == 0)
        return nullptr;
    const int nr = waehleIndex (zustand, zahl);
    int gezaehlt = 0;
    // The counter moves only on copies that pass, because the test comes first in the condition.
    // With passing copies at positions 1, 3 and 4 and nr 1, the copy at position 3 is returned.
    for (auto& k : kopien)
        if (test (k) && gezaehlt++ == nr)
            return &k;
    return nullptr;
}

// Translates a frequency role into the role kind that setzeFrequenzRolle expects; the two
// numberings differ, since index 1 gives RollenArt::mitte, which is 2. The bass and
// hoeheZumGrundton kinds are not in the table, so they have to be passed to setzeFrequenzRolle
// directly.
int artFuerRolle (int rolle) noexcept
{
    constexpr int arten[] { RollenArt::koerper, RollenArt::mitte, RollenArt::hoehe, RollenArt::luft, RollenArt::voll };
    return arten[std::clamp (rolle, 0, anzahlFrequenzRollen - 1)];
}
} // namespace

void verteileZeitRollen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan) noexcept
{
    auto& kopien = plan.kopien;
    // Resets every time role, because the later steps look for copies that are still normal.
    // Anchors become body here and so are out of reach for the tail and the final body step.
    for (auto& k : kopien)
        k.zeitRolle = k.aufgabe == aufgabe::anker ? zeitRolle::koerper : zeitRolle::normal;

    // Copies with these three tasks are never the attack, even if that leaves the layer without
    // one.
    const auto kannAnschlag = [] (const KopieRezept& k) {
        return k.aufgabe != aufgabe::anker && k.aufgabe != aufgabe::rueckDelay && k.aufgabe != aufgabe::glitch;
    };
    // A plain copy carries a crisp attack better than a grain cloud does.
    const bool ohneKornDa = std::any_of (kopien.begin(), kopien.end(), [&] (const KopieRezept& k) {
        return kannAnschlag (k) && ohneKorn (k.aufgabe);
    });
    // While an eligible copy without grains exists, only such copies take part; otherwise all
    // eligible ones do. Either way the pick costs one draw.
    auto* anschlag = waehleKopie (zustand, kopien, [&] (const KopieRezept& k) {
        return kannAnschlag (k) && (! ohneKornDa || ohneKorn (k.aufgabe));
    });
    if (anschlag != nullptr)
    {
        // The two lengths are drawn only after a successful pick. Moving these draws would shift
        // every later value taken from the same generator.
        anschlag->zeitRolle = zeitRolle::anschlag;
        anschlag->anschlagMs = zwischen (zustand, werte.anschlagMsMin, werte.anschlagMsMax);
        anschlag->anschlagBlendeMs = zwischen (zustand, werte.anschlagBlMin, werte.anschlagBlMax);
    }

    // Must follow the attack step: the attack copy is no longer normal by now, so one copy cannot
    // be both. Tasks barred from the attack, such as rueckDelay and glitch, may still become the
    // tail.
    auto* fahne = waehleKopie (zustand, kopien, [] (const KopieRezept& k) {
        return k.zeitRolle == zeitRolle::normal && k.aufgabe != aufgabe::anker;
    });
    if (fahne != nullptr)
    {
        fahne->zeitRolle = zeitRolle::fahne;
        fahne->fahneSchnittMs = zwischen (zustand, werte.fahneSchnittMin, werte.fahneSchnittMax);
        fahne->fahneEinMs = zwischen (zustand, werte.fahneEinMin, werte.fahneEinMax);
    }

    // Only the first copy left normal becomes body and the others stay normal. With four copies
    // and no anchor, the tail at 0 and the attack at 2, copy 1 turns into body and copy 3 stays
    // normal.
    for (auto& k : kopien)
        if (k.zeitRolle == zeitRolle::normal)
        {
            k.zeitRolle = zeitRolle::koerper;
            break;
        }
}

void machFahne (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept
{
    // Only the time role is set here; verteileFrequenzRollen reads it later to choose between air
    // and middle, so this has to run before it. Ping-pong and the echo filter keep their earlier
    // settings.
    kopie.zeitRolle = zeitRolle::fahne;
    kopie.laengenArt = 2;
    kopie.fahneSchnittMs = zwischen (zustand, werte.fahneSchnittMin, werte.fahneSchnittMax);
    kopie.delayAn = true;
    kopie.fahneEinMs = zwischen (zustand, werte.fahneEinMin, werte.fahneEinMax);
    kopie.delayFb = zwischen (zustand, werte.fahneFbMin, werte.fahneFbMax);
    kopie.delayMix = zwischen (zustand, werte.fahneMixMin, werte.fahneMixMax);
}

void verteileFrequenzRollen (const MotorWerte& werte, std::uint32_t& zustand, EbenenPlan& plan, float grundHz)
{
    auto& kopien = plan.kopien;
    const std::size_t n = kopien.size();
    // Here -1 means not assigned yet. Each of the next passes fills only open entries, so an
    // anchor's role wins over one from its time role. Separate loops also fix the draw order by
    // group: anchors, then attack, then tail.
    std::vector<int> rolle (n, -1);

    for (std::size_t i = 0; i < n; ++i)
        if (kopien[i].aufgabe == aufgabe::anker)
            rolle[i] = chance (zustand, werte.ankerKoerperP) ? frequenzRolle::koerper : frequenzRolle::mitte;
    for (std::size_t i = 0; i < n; ++i)
        if (kopien[i].zeitRolle == zeitRolle::anschlag && rolle[i] < 0)
            rolle[i] = chance (zustand, werte.anschlagHoeheP) ? frequenzRolle::hoehe : frequenzRolle::mitte;
    for (std::size_t i = 0; i < n; ++i)
        if (kopien[i].zeitRolle == zeitRolle::fahne && rolle[i] < 0)
            rolle[i] = chance (zustand, werte.fahneLuftP) ? frequenzRolle::luft : frequenzRolle::mitte;

    // Reached when no anchor drew the body role, or when there is no anchor.
    if (std::find (rolle.begin(), rolle.end(), frequenzRolle::koerper) == rolle.end())
    {
        // The attack copy stays out of the low end; among the rest the lowest-pitched copy is the
        // likeliest body.
        std::vector<std::size_t> kandidaten;
        for (std::size_t i = 0; i < n; ++i)
            if (rolle[i] < 0 && kopien[i].zeitRolle != zeitRolle::anschlag)
                kandidaten.push_back (i);
        // If every other copy already has a role, anchors and tails come back as candidates and
        // the chosen one loses the role drawn above. With attack copies alone the list stays empty
        // and the layer gets no body.
        if (kandidaten.empty())
            for (std::size_t i = 0; i < n; ++i)
                if (kopien[i].zeitRolle != zeitRolle::anschlag)
                    kandidaten.push_back (i);

        if (! kandidaten.empty())
        {
            // The stable sort keeps copies of equal octave in plan order, so the same state gives
            // the same body with any standard library.
            std::stable_sort (kandidaten.begin(), kandidaten.end(), [&] (std::size_t a, std::size_t b) {
                return kopien[a].zutatOktave < kopien[b].zutatOktave;
            });
            // Half of the range takes the lowest copy outright; the other half draws among all
            // candidates, the lowest included. With four candidates and even draws the lowest is
            // taken with 0.5 + 0.5 / 4 = 0.625.
            const bool tiefste = ziehe (zustand) < 0.5f;
            const std::size_t nr = tiefste ? 0 : static_cast<std::size_t> (waehleIndex (zustand, static_cast<int> (kandidaten.size())));
            rolle[kandidaten[nr]] = frequenzRolle::koerper;
        }
    }

    for (std::size_t i = 0; i < n; ++i)
        if (rolle[i] < 0)
            rolle[i] = ziehe (zustand) < 0.5f ? frequenzRolle::mitte : frequenzRolle::hoehe;

    // Bands wait until all roles are settled, since the body step may still replace one. The
    // plan's trennTief and trennHoch must be set before this.
    for (std::size_t i = 0; i < n; ++i)
        setzeFrequenzRolle (werte, zustand, plan, kopien[i], artFuerRolle (rolle[i]), grundHz);

    plan.merkeRollen();
}

void setzeFrequenzRolle (const MotorWerte& werte, std::uint32_t& zustand, const EbenenPlan& plan,
                         KopieRezept& kopie, int art, float grundHz) noexcept
{
    const float tief = plan.trennTief;
    const float hoch = plan.trennHoch;
    const bool anker = kopie.aufgabe == aufgabe::anker;

    // Only the body and bass kinds set a shelf gain below, so clearing it keeps a copy that
    // changes its role from carrying an old boost along.
    kopie.rolleShelfDb = 0.0f;
    kopie.rolleShelfHz = tief;

    float hp = 0.0f;
    float tp = 0.0f;
    switch (art)
    {
        case RollenArt::bass:
            kopie.frequenzRolle = frequenzRolle::koerper;
            hp = 30.0f + 15.0f * ziehe (zustand);
            tp = zwischen (zustand, werte.bassTpMin, werte.bassTpMax);
            kopie.rolleShelfDb = 2.0f + 2.0f * ziehe (zustand);
            break;
        case RollenArt::mitte:
            kopie.frequenzRolle = frequenzRolle::mitte;
            // With trennTief at 200 the lower edge lies between 170 and 230; for an anchor it
            // drops to between 144.5 and 195.5.
            hp = zwischen (zustand, 0.85f, 1.15f) * tief;
            if (anker)
                hp *= 0.85f;
            tp = zwischen (zustand, 1.0f, 1.6f) * hoch;
            break;
        case RollenArt::hoehe:
            kopie.frequenzRolle = frequenzRolle::hoehe;
            hp = zwischen (zustand, 0.5f, 0.9f) * hoch;
            tp = 15000.0f + 3000.0f * ziehe (zustand);
            break;
        case RollenArt::luft:
            kopie.frequenzRolle = frequenzRolle::luft;
            hp = zwischen (zustand, 0.8f, 1.3f) * hoch;
            tp = 18000.0f;
            break;
        case RollenArt::hoeheZumGrundton:
        {
            kopie.frequenzRolle = frequenzRolle::hoehe;
            // zutatOktave counts in twelfths of an octave: 12 doubles the factor, -12 halves it.
            // With a root of 100 and a value of 12 the lower edge falls between 120 and 170, just
            // below the shifted root.
            const float oktave = std::exp2 (static_cast<float> (kopie.zutatOktave) / 12.0f);
            hp = zwischen (zustand, 0.6f, 0.85f) * oktave * grundtonImTeilbereich (grundHz);
            tp = 14000.0f + 3000.0f * ziehe (zustand);
            break;
        }
        case RollenArt::voll:
            kopie.frequenzRolle = frequenzRolle::voll;
            hp = 70.0f + 40.0f * ziehe (zustand);
            tp = 11000.0f + 4000.0f * ziehe (zustand);
            break;
        case RollenArt::koerper:
        default:
            kopie.frequenzRolle = frequenzRolle::koerper;
            hp = 35.0f + 20.0f * ziehe (zustand);
            // The anchor's body reaches further up than a body carried by another task.
            tp = anker ? hoch * (2.0f + ziehe (zustand)) : hoch * zwischen (zustand, 1.2f, 2.0f);
            kopie.rolleShelfDb = zwischen (zustand, 0.67f * werte.koerperShelfDb, 1.33f * werte.koerperShelfDb);
            break;
    }

    hp = std::clamp (hp, 20.0f, 19000.0f);
    kopie.rolleHpHz = hp;

    if (kopie.lfoAn)
    {
        // The sweep starts above the band and sweeps no deeper than the room the band leaves it.
        kopie.lfoFc = std::max (std::max (werte.lfoUeberRolle, 1.0f) * hp, kopie.lfoFcWurf);
        // The room in octaves between band edge and sweep start: an edge of 200 and a start of 800
        // leave 2. A drawn depth of 3 then becomes 2.5 at lfoTiefeZwang 0.5, 2 at 1, and stays 3
        // at 0.
        const float raum = std::log2 (std::max (kopie.lfoFc / std::max (hp, 20.0f), 1.0f));
        kopie.lfoTiefe = kopie.lfoTiefeWurf
                         + (std::min (raum, kopie.lfoTiefeWurf) - kopie.lfoTiefeWurf) * std::clamp (werte.lfoTiefeZwang, 0.0f, 1.0f);
    }

    // An upper edge closer than a factor of 1.2 to the lower one is moved up: 1000 and 1100 give
    // 1200. Otherwise the drawn edge is kept, up to 20000.
    const float mindestTp = 1.2f * hp;
    kopie.rolleTpHz = mindestTp > tp ? mindestTp : std::min (tp, 20000.0f);

    const int rolle = kopie.frequenzRolle;
    // Body, bass and voll copies get 0 here because they are meant to carry low end; the bass kind
    // counts as koerper.
    kopie.bassWaechterHz = (rolle == frequenzRolle::mitte || rolle == frequenzRolle::hoehe || rolle == frequenzRolle::luft)
                               ? werte.bassWaechter * tief
                               : 0.0f;
}
} // namespace kvo::rek
