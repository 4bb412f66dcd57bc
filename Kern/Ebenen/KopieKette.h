// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>

#include "Kern/Ebenen/Rechenkontext.h"
#include "Kern/Rezept/EbenenPlan.h"
#include "Kern/Rezept/MotorWerte.h"

namespace kvo::rek
{
/** Turns one planned copy into sound: the source runs through the stations of the copy chain and
    aus becomes two channels of exactly one layer length (lround (6 s * rate)). A source under 64
    samples gives silence. Every random decision comes from the copy's own generator (seed,
    level, index), so the same inputs give the same buffer on every thread. Callable at once for
    different copies; returns early (aus silent) when the context says to stop. */
void kopieKette (const Rechenkontext& kontext, const juce::AudioBuffer<float>& quelle, const KopieRezept& rezept,
                 const MotorWerte& werte, std::uint32_t saat, std::int32_t ebene, std::int32_t index,
                 std::int32_t note, juce::AudioBuffer<float>& aus, const GenWahl& gene, float genA,
                 const juce::AudioBuffer<float>* partner);

namespace wz
{
    /** The one conversion every recipe value that becomes a count, index or length passes: an
        already rounded or truncated value held to lo..hi, NaN becoming 0 (then held). */
    int geprueft (double wert, int lo, int hi) noexcept;

    /** Start state of a copy's generator. */
    std::uint32_t kopieZustand (std::uint32_t saat, std::int32_t ebene, std::int32_t index) noexcept;
    /** Seed of the chop stage's rearrangement. */
    std::uint32_t anordnungsSaat (std::uint32_t saat, std::int32_t ebene, std::int32_t index) noexcept;
    /** Seed of the granular stage (with the layer seed). */
    std::uint32_t granularSaat (std::int32_t ebene, std::int32_t index) noexcept;

    /** How a stretch by faktor is split: no pass below 0.1 % change (and for NaN), otherwise the
        factor held to 0.1..8 in equal passes of at most 1.9. */
    struct StreckPlan
    {
        int durchgaenge = 0;
        float faktor = 1.0f;    // per pass
    };
    StreckPlan streckPlan (float streckFaktor) noexcept;

    /** Time stretch of the work buffer by streckFaktor in the passes of streckPlan. */
    void strecke (juce::AudioBuffer<float>& puffer, float streckFaktor, double rate);

    /** The mini loop of the oktave_schleife task: 32 or 64 root periods from a drawn start,
        repeated with a drawn decay over laenge samples; replaces the buffer. Draws 3 (double),
        also when the buffer is shorter than the loop (then it starts at 0, zeros past the end). */
    void miniSchleife (juce::AudioBuffer<float>& puffer, const MotorWerte& werte, std::int32_t note, double rate,
                       int laenge, int stotterBlende, std::uint32_t& zustand);

    /** What the chop stage is handed. */
    struct ZerhackWerte
    {
        double scheibeMs = 0.0;
        double wegChance = 0.0;
        double stotterChance = 0.0;
        int wdhMin = 0;
        int wdhMax = 0;
        int luecken = 0;
        float blendeSchnittMs = 0.0f;
        float blendeStotterMs = 0.0f;
        double rate = 48000.0;
        std::uint32_t anordnungsSaat = 0;   // 0: no rearrangement chance is active
        float umstellP = 0.0f;
        float rueckP = 0.0f;
        float sprungP = 0.0f;
        float rolle = 1.0f;
        float rolleMinMs = 0.0f;
    };
    /** The chop parameters of a copy. Draws 2 (double). A raster below 1 counts as 1. */
    ZerhackWerte zerhackWerte (const KopieRezept& rezept, const MotorWerte& werte, std::uint32_t saat,
                               std::int32_t ebene, std::int32_t index, int laenge, double rate,
                               std::uint32_t& zustand) noexcept;

    /** The short cut of laengenArt kurz: keeps lround (length * kurzSchnitt) samples (16 at least,
        the whole at most) and fades their end out over kurzAusblendeMs. */
    void kurzSchnitt (juce::AudioBuffer<float>& puffer, float schnitt, float ausblendeMs, double rate);

    /** Two-pole high-pass on channels 0 and 1 at min (hz, 0.45 * rate). */
    void bassWaechter (juce::AudioBuffer<float>& puffer, float hz, double rate) noexcept;

    /** The filters the role filter station calls; tests may count or replace them. */
    struct RollenFilter
    {
        std::function<void (juce::AudioBuffer<float>&, float hpHz, float tpHz, double rate)> bandGrenze;
        std::function<void (juce::AudioBuffer<float>&, float hz, float db, double rate)> tiefRegal;
        std::function<void (double rate, juce::AudioBuffer<float>&, const KopieRezept&, const MotorWerte&)> kopieFilter;

        /** The ones the chain uses. */
        static const RollenFilter& kette();
    };

    /** Role filter with loss guard, low shelf, copy filter (unless it ran before the octave step)
        and attack fade with optional level compensation. */
    void rollenStation (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                        double rate, const RollenFilter& filter = RollenFilter::kette());
} // namespace wz
} // namespace kvo::rek
