// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/NeueEffekte.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Kern/Rezept/Gene.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
using namespace effekt;

// Spreads five effects over the copies of a layer plan. verteileNeueEffekte works out the limits,
// rolls a chance for each effect, picks a copy from effektKandidaten and lets setzeNeuenEffekt
// roll the settings. The counters belong to verteileNeueEffekte and are shared by reference
// through EffektVerteilung, so what setzeNeuenEffekt counts decides when the loop stops and which
// copies stay eligible. All draws advance one generator state, so moving, adding or skipping a
// draw changes every later result.
constexpr std::array<float, 3> echoSchlaege { 0.5f, 0.75f, 1.0f };
constexpr std::array<float, 3> ensembleRaten { 0.5f, 0.83f, 0.33f };
// Multiples of the root: at 100 Hz the lower end is 100 or 200 Hz and the upper end 600 to 1600
// Hz, before the cap wahFMax.
constexpr std::array<float, 2> filterUnten { 1.0f, 2.0f };
constexpr std::array<float, 4> filterOben { 6.0f, 8.0f, 12.0f, 16.0f };
constexpr std::array<float, 3> filterJeSchlag { 4.0f, 2.0f, 1.0f };

// std::array does not check its index here, so this relies on indexAusWurf staying within 0 to N -
// 1.
template <std::size_t N>
float ausTabelle (const std::array<float, N>& t, float wurf) noexcept
{
    return t[static_cast<std::size_t> (indexAusWurf (wurf, static_cast<int> (N)))];
}

/** Nearest whole number, halves away from zero; 0 for a value without one in the int range. */
int naechsteGanzzahl (float v) noexcept
{
    const float r = std::round (v);
    // Written as a negated range test so that NaN, which fails each comparison, also gives 0. The
    // upper bound is exclusive because 2^31 is exact as a float but one too large for an int, and
    // such a cast would be undefined.
    if (! (r >= -2147483648.0f && r < 2147483648.0f))
        return 0;
    return static_cast<int> (r);
}

// Linear blend: t = 0 gives flach, t = 1 gives tief. t is not clamped, so values outside 0..1 run
// past both ends.
float zwischenTiefe (float flach, float tief, float t) noexcept
{
    return flach + (tief - flach) * t;
}

// Lowest level at which the effect may appear. The base level is scaled by the mode and then
// divided by a power of the STRANGE ratio, so more STRANGE opens effects earlier.
float schwelle (const MotorWerte& w, int effekt, int modus) noexcept
{
    float t = w.fx.abEbene[effekt];
    // A mode number outside the table leaves the base level unscaled.
    if (modus >= 0 && modus < anzahlRezeptModi)
        t *= std::max (w.modusSchaerfen (w.md[modus].fx[effekt]), 0.05f);
    // With strange at twice its neutral value q is 2; at strangeHubFx = 1 a threshold of 20 then
    // drops to 10. The floor of 1 under the neutral value prevents a division by zero.
    const float q = std::clamp (w.strange / std::max (w.strangeNeutral, 1.0f), 0.2f, 3.0f);
    // The floor matters for small q: 0.2 to the power 3 is 0.008, so 0.05 limits the rise of the
    // threshold to a factor of 20.
    t /= std::max (std::pow (q, std::clamp (w.strangeHubFx, 0.0f, 3.0f)), 0.05f);
    return std::max (t, 1.0f);
}

// Weight on the chance of an effect when the gene paired with it is present; 1 leaves the chance
// as it is. KREUZEN has no paired gene.
float genFaktor (const MotorWerte& w, const EbenenPlan& plan, int effekt) noexcept
{
    const float g = plan.genA;
    // Here the setting is added on top of 1, while the other genes blend from 1 towards their
    // setting. With g = 0.5 and a setting of 2 this gives 2, the others 1.5.
    if (effekt == earCandy && hatGen (plan.genWahl, Gen::hell))
        return 1.0f + g * w.genFxHell;
    if (effekt == filter && hatGen (plan.genWahl, Gen::metall))
        return 1.0f + (w.genFxMetall - 1.0f) * g;
    if (effekt == pumpen && hatGen (plan.genWahl, Gen::rhythmus))
        return 1.0f + (w.genFxRhythmus - 1.0f) * g;
    if (effekt == ensemble && hatGen (plan.genWahl, Gen::breit))
        return 1.0f + (w.genFxBreit - 1.0f) * g;
    return 1.0f;
}
} // namespace

std::vector<int> effektKandidaten (int kopienZahl, const EbenenPlan& plan, const std::vector<int>& zaehler,
                                   int grenze)
{
    std::vector<int> liste;
    const int n = std::min (kopienZahl, static_cast<int> (plan.kopien.size()));
    for (int i = 0; i < n; ++i)
    {
        const auto ui = static_cast<std::size_t> (i);
        // A copy without a counter counts as having no effects yet.
        const int gezaehlt = ui < zaehler.size() ? zaehler[ui] : 0;
        if (plan.kopien[ui].zeitRolle != 1 && gezaehlt < grenze)
            liste.push_back (i);
    }
    return liste;
}

void setzeNeuenEffekt (EffektVerteilung& lauf, int effekt, int kopie) noexcept
{
    // Leaves before any draw or count, so a rejected call changes neither the plan nor the random
    // sequence.
    if (effekt < 0 || effekt >= anzahlEffekte || kopie < 0 || kopie >= static_cast<int> (lauf.plan.kopien.size()))
        return;

    const MotorWerte& w = lauf.werte;
    auto& z = lauf.zustand;
    auto& k = lauf.plan.kopien[static_cast<std::size_t> (kopie)];
    k.fxAn[static_cast<std::size_t> (effekt)] = true;
    ++lauf.ebenenZahl;
    if (static_cast<std::size_t> (kopie) < lauf.zaehler.size())
        ++lauf.zaehler[static_cast<std::size_t> (kopie)];

    const float x = lauf.extrem;
    // Two measures of depth steer the settings: x is the extreme value of the plan, kurve is
    // worked out per effect from the level.
    const float kurve = extremX (w, std::max (lauf.plan.ebene, 1), effekt);

    switch (effekt)
    {
        case earCandy:
            // At 120 bpm a beat is 500 ms, so the echo time is 250, 375 or 500 ms.
            k.ecZeitMs = ausTabelle (echoSchlaege, ziehe (z)) * lauf.schlagMs;
            k.ecMix = zwischen (z, w.ecMixFlach, w.ecMixTief) * (0.9f + 0.2f * kurve);
            k.ecFb = zwischenTiefe (w.ecFbFlach, w.ecFbTief, kurve);
            k.ecShimmer = zwischenTiefe (w.ecShimFlach, w.ecShimTief, kurve);
            k.ecHalo = zwischenTiefe (w.ecHaloFlach, w.ecHaloTief, kurve);
            k.ecSparkle = zwischenTiefe (w.ecSparkFlach, w.ecSparkTief, x);
            k.ecPlus24 = chance (z, w.ecPlus24P * x);
            k.ecStack = chance (z, w.ecStackP * x);
            // The clamp comes last because the scaling above can lift the mix by a tenth when
            // kurve is 1.
            k.ecMix = std::clamp (k.ecMix, 0.1f, 0.9f);
            k.ecFb = std::clamp (k.ecFb, 0.1f, 0.8f);
            break;

        case ensemble:
            k.ensStimmen = ziehe (z) < 0.5f ? 2 : 3;
            k.ensMs = zwischen (z, w.ensMsMin, w.ensMsMax);
            k.ensTiefeMs = zwischenTiefe (w.ensTiefeFlach, w.ensTiefeTief, x) * (0.8f + 0.3f * ziehe (z));
            k.ensHz = ausTabelle (ensembleRaten, ziehe (z));
            k.ensMix = zwischenTiefe (w.ensMixFlach, w.ensMixTief, kurve);
            break;

        case filter:
            k.wahBandpass = chance (z, w.wahBandpassP);
            k.wahLfo = chance (z, w.wahLfoP);
            k.wahVon = ausTabelle (filterUnten, ziehe (z)) * lauf.grundHz;
            k.wahBis = std::min (ausTabelle (filterOben, ziehe (z)) * lauf.grundHz, w.wahFMax);
            // wahBandpass must be drawn before this line, since the extra resonance is added only
            // without it.
            k.wahQ = zwischen (z, w.wahQMin, w.wahQMax) + (k.wahBandpass ? 0.0f : w.wahQTiefPlus);
            k.wahMix = zwischenTiefe (w.wahMixFlach, w.wahMixTief, kurve);
            k.wahTau = zwischen (z, w.wahTauMin, w.wahTauMax);
            // 1000 / schlagMs is beats per second: a 500 ms beat gives 2, and the table turns that
            // into 8, 4 or 2.
            k.wahRate = (1000.0f / lauf.schlagMs) * ausTabelle (filterJeSchlag, ziehe (z));
            break;

        case pumpen:
            k.pumpRasterS = lauf.schlagMs / 1000.0f * (ziehe (z) < 0.5f ? 1.0f : 0.5f);
            k.pumpTiefe = zwischenTiefe (w.pumpTiefeFlach, w.pumpTiefeTief, kurve);
            k.pumpTau = zwischen (z, w.pumpTauMin, w.pumpTauMax);
            break;

        case kreuzen:
        default:
            k.kreuzMix = zwischenTiefe (w.kreuzMixFlach, w.kreuzMixTief, kurve);
            k.kreuzLifter = naechsteGanzzahl (zwischen (z, w.kreuzLifterMin, w.kreuzLifterMax));
            // With no second slot to cross with, the parents are the source and no slot is drawn,
            // which is why the draw count differs.
            if (lauf.platzZahl <= 1)
            {
                k.kreuzAusEltern = true;
                k.kreuzPlatz = -1;
            }
            else
            {
                k.kreuzAusEltern = false;
                int s = waehleIndex (z, lauf.platzZahl);
                // Avoids crossing a copy with its own slot by moving to the next, wrapping at the
                // end: slot 3 of 4 becomes 0.
                if (s == k.quellePlatz)
                    s = (s + 1) % lauf.platzZahl;
                k.kreuzPlatz = s;
                // One bit per slot read. Slots from 31 up share the top bit, because a shift by 32
                // or more would be undefined.
                k.herkunft |= 1u << std::min (s, 31);
            }
            break;
    }
}

void verteileNeueEffekte (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan, double tempo,
                          float grundHz, int platzZahl)
{
    if (plan.kopien.empty())
        return;

    const int L = std::max (plan.ebene, 1);
    const float ebeneF = static_cast<float> (L);

    // The largest count among the stages already reached wins, so their order is free and a later
    // stage cannot lower the limit.
    int ebenenGrenze = 0;
    const std::array<std::array<float, 2>, 4> stufen { { { w.fxMaxEbene1, w.fxMaxEbene1Ab },
                                                          { w.fxMaxEbene2, w.fxMaxEbene2Ab },
                                                          { w.fxMaxEbene3, w.fxMaxEbene3Ab },
                                                          { w.fxMaxEbene4, w.fxMaxEbene4Ab } } };
    // Clamping each count first equals clamping their maximum: the clamp is monotone.
    for (const auto& st : stufen)
        if (st[1] <= ebeneF)
            ebenenGrenze = std::max (ebenenGrenze, rezeptAnzahl (st[0], 0, anzahlEffekte));
    int kopieGrenze = rezeptAnzahl (w.fxMaxSchicht1, 0, anzahlEffekte);
    if (w.fxMaxSchicht2Ab <= ebeneF)
        kopieGrenze = std::max (kopieGrenze, rezeptAnzahl (w.fxMaxSchicht2, 0, anzahlEffekte));
    if (ebenenGrenze < 1 || kopieGrenze < 1)
        return;

    const double takt = planTempo (tempo);
    std::vector<int> zaehler (plan.kopien.size(), 0);
    int ebenenZahl = 0;
    EffektVerteilung lauf { w, zustand, plan, zaehler, ebenenZahl, static_cast<float> (60000.0 / takt),
                            plan.extrem, grundtonImTeilbereich (grundHz), platzZahl };

    // Logarithmic depth: level 1 gives 0, level 10 gives 0.5, level 100 and above give 1.
    const float tiefe = std::clamp (std::log (ebeneF) / std::log (100.0f), 0.0f, 1.0f);
    const int durchgaenge = w.fxZweiterWurfAbX <= plan.extrem ? 2 : 1;
    for (int durchgang = 0; durchgang < durchgaenge; ++durchgang)
    {
        const float faktor = durchgang == 0 ? 1.0f : 0.5f;
        for (int e = 0; e < anzahlEffekte; ++e)
        {
            // Checked before the chance roll, so a full layer draws nothing more.
            if (ebenenZahl >= ebenenGrenze)
                return;

            const float p = schwelle (w, e, plan.modusNr) > ebeneF
                                ? 0.0f
                                : std::clamp ((tiefe * w.fxChanceTief + w.fxChanceFlach) * w.fx.chance[e], 0.0f, 1.0f);
            const float h = std::max (genFaktor (w, plan, e), 0.0f) * p * faktor;
            // The test for h comes first so that an impossible effect, or a NaN chance, uses no
            // draw.
            if (! (h > 0.0f) || ! chance (zustand, h))
                continue;

            // At most one copy per layer carries KREUZEN. The chance has already been drawn here,
            // so a rejection still moves the generator on.
            if (e == kreuzen
                && std::any_of (plan.kopien.begin(), plan.kopien.end(), [] (const KopieRezept& k) { return k.fxAn[kreuzen]; }))
                continue;

            auto kandidaten = effektKandidaten (static_cast<int> (plan.kopien.size()), plan, zaehler, kopieGrenze);
            // Drops copies that already have this effect, as happens in the second pass; placing
            // it again would overwrite its settings and count it twice.
            std::erase_if (kandidaten, [&] (int i) { return plan.kopien[static_cast<std::size_t> (i)].fxAn[static_cast<std::size_t> (e)]; });
            if (kandidaten.empty())
                continue;

            const int wahl = kandidaten[static_cast<std::size_t> (waehleIndex (zustand, static_cast<int> (kandidaten.size())))];
            setzeNeuenEffekt (lauf, e, wahl);
        }
    }
}
} // namespace kvo::rek
