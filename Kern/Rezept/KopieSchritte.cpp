// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/KopieSchritte.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Fewest open steps in a gate pattern, step 0 included.
constexpr int mindestOffen = 4;
}

void waehleFaerbung (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, float spielraum) noexcept
{
    // Both draws are taken before either is tested, so the draw count stays the same whatever they
    // decide. The second hit adds to the first: both give three blocks, either one alone gives
    // two.
    const float wurfZwei = ziehe (zustand);
    const float wurfDrei = ziehe (zustand);
    int bausteine = 1;
    if (trifft (spielraum * werte.ankerNZwei + werte.ankerNEins, wurfZwei))
        bausteine = 2;
    if (trifft (spielraum * werte.ankerNDrei, wurfDrei))
        ++bausteine;

    kopie.faerbStaerke = spielraum * werte.ankerStaerkeTief + werte.ankerStaerke;

    std::array<float, anzahlAutomationsZiele> gewichte { werte.gewFilter, werte.gewWow, werte.gewSaett,
                                                         werte.gewOktave, werte.gewHuelle, werte.gewDelay };
    // Negative weights and NaN become 0 and cannot distort the sum.
    for (auto& w : gewichte)
        w = w > 0.0f ? w : 0.0f;

    for (int i = 0; i < bausteine; ++i)
    {
        float summe = 0.0f;
        for (const float w : gewichte)
            summe += w;
        // Ends the loop without a draw once no weight is left; with two positive weights and three
        // blocks wanted, only two are set.
        if (! (summe > 0.0f))
            break;
        const int block = waehleGewichtet (zustand, gewichte);
        if (block < 0)
            break;
        // Flags are only switched on here, so blocks set earlier on this copy remain.
        kopie.faerbung[static_cast<std::size_t> (block)] = true;
        gewichte[static_cast<std::size_t> (block)] = 0.0f; // each block at most once
    }
}

void setzeKurzSchnitt (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie) noexcept
{
    kopie.laengenArt = 0;
    kopie.kurzSchnitt = zwischen (zustand, werte.kurzSchnittMin, werte.kurzSchnittMax);
    kopie.kurzAusblendeMs = zwischen (zustand, werte.kurzAusblendeMin, werte.kurzAusblendeMax);
}

void setzeDelay (std::uint32_t& zustand, KopieRezept& kopie, float fbMin, float fbMax, float mixMin,
                 float mixMax, bool pingPong, bool echoFilter) noexcept
{
    kopie.delayAn = true;
    kopie.delayFb = zwischen (zustand, fbMin, fbMax);
    kopie.pingPong = pingPong;
    kopie.delayMix = zwischen (zustand, mixMin, mixMax);
    // Without the echo filter its fields keep their values and the third draw is not taken. With
    // it the frequency is 1500 plus up to 2000.
    if (echoFilter)
    {
        kopie.echoFilter = 0;
        kopie.echoFilterHz = 1500.0f + 2000.0f * ziehe (zustand);
    }
}

void wuerfleSchalter (std::uint32_t& zustand, KopieRezept& kopie, float lfoChance, float panChance,
                      float tremChance) noexcept
{
    kopie.lfoAn = chance (zustand, lfoChance);
    kopie.panAn = chance (zustand, panChance);
    kopie.tremAn = chance (zustand, tremChance);
}

void baueGateMuster (const MotorWerte& werte, std::uint32_t& zustand, KopieRezept& kopie, double bpm) noexcept
{
    const float summe = std::max ((werte.gateP8T + werte.gateP16) + werte.gateP32, 0.000001f);
    // Picks the step by weight. With gateP16 1, gateP8T 1 and gateP32 2, ziel is spread over 0 to
    // 4: below 1 gives a quarter of a beat, below 2 a third, the rest an eighth. At a tempo of 120
    // these are 0.125, 0.167 and 0.0625 seconds.
    const float ziel = summe * ziehe (zustand);

    const double viertel = 60.0 / planTempo (bpm);
    double schritt = viertel * 0.125;
    if (werte.gateP16 > ziel)
        schritt = viertel * 0.25;
    else if (werte.gateP16 + werte.gateP8T > ziel)
        schritt = viertel / 3.0;
    kopie.gateRasterS = static_cast<float> (schritt);
    kopie.gateSchritte = anzahlGateSchritte;

    const float offen = zwischen (zustand, werte.gateAnMin, werte.gateAnMax);
    auto& muster = kopie.gateMuster;
    // Step 0 takes its draw too although it is overwritten next, which keeps this loop at one draw
    // per step.
    for (auto& stufe : muster)
        stufe = trifft (offen, ziehe (zustand)) ? 1.0f : 0.0f;
    muster[0] = 1.0f; // the pattern starts on the note

    // Accents replace the level of open steps only, and closed steps cost no draw. Step 0 keeps
    // full level.
    for (std::size_t i = 1; i < muster.size(); ++i)
        if (muster[i] > 0.0f && chance (zustand, werte.gateAkzentP))
            muster[i] = zwischen (zustand, werte.gateAkzentMin, werte.gateAkzentMax);

    const auto offenZahl = std::count_if (muster.begin(), muster.end(), [] (float s) { return s > 0.0f; });
    if (offenZahl < mindestOffen)
    {
        // Shuffles the steps 1 to 15 with the planner's own draws, so the result depends on
        // zustand alone.
        std::array<int, anzahlGateSchritte - 1> folge {};
        std::iota (folge.begin(), folge.end(), 1);
        for (int i = static_cast<int> (folge.size()) - 1; i >= 1; --i)
            std::swap (folge[static_cast<std::size_t> (i)],
                       folge[static_cast<std::size_t> (waehleIndex (zustand, i + 1))]);
        // Three different steps from 1 to 15 plus step 0 make four, even if some were open
        // already; an accent on one of them is replaced by full level.
        for (std::size_t i = 0; i < mindestOffen - 1; ++i)
            muster[static_cast<std::size_t> (folge[i])] = 1.0f;
    }

    kopie.gateAn = true;
}
} // namespace kvo::rek
