// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Signal measures of the layer check and the copy verdict. The guard thresholds of the recipe
// and the stored quality reports are calibrated on these exact numbers: windows, hops, floors,
// clamps and tie-breaks are part of each definition and must not drift.
//
// Every measure is a pure function: it keeps no state, allocates nothing that outlives the call
// and may run on any thread, several at once. A buffer flagged clear counts as silent; NaN and
// infinite samples count as 0; a rate that is not a finite number in 0..10 MHz counts as 0, and
// every measure that needs a rate then returns its neutral value.
namespace kvo::rek::mess
{
/** Bins kept of the 4096-point spectrum. */
inline constexpr int spektrumBins = 2048;
/** Bands of baender. */
inline constexpr int anzahlBaender = 10;

/** One detected click. */
struct Knack
{
    std::int32_t index = 0;        // first sample of the click's block
    float ueberUmgebungDb = 0.0f;  // strength over the surrounding blocks, dB
    float unterSpitzeDb = 0.0f;    // high-passed block peak against the buffer's peak, dB
};

/** Where the processor has AVX the period search uses it; false keeps it on plain doubles (for
    tests: both give the same bits). */
void avxErlauben (bool ja) noexcept;

/** The samples whose largest channel magnitude is above 1 % of the peak (strictly). False, with
    first = last = 0, for an empty or silent (peak below 1e-7) buffer. */
bool aktiverBereich (const juce::AudioBuffer<float>& puffer, int& erster, int& letzter);

/** (last - first) / max(rate, 1) of the active range, seconds; 0 without one. */
double aktiveDauer (const juce::AudioBuffer<float>& puffer, double rate);

/** First sample of the first 1 ms window (at least 8 samples) whose largest magnitude reaches
    the threshold (clamped to -80..-1 dB) under the peak; -1 when none. */
int einsatzIndex (const juce::AudioBuffer<float>& puffer, double rate, double schwelleDb);

/** Spectral flatness 0..1 over 200 Hz..8 kHz of the active range; 1.0 (like noise) when the
    range holds fewer than 4096 samples. */
double spektralWerte (const juce::AudioBuffer<float>& puffer, double rate);

/** Summed (not averaged) squared magnitudes of bins 0..2047 over Hann frames of 4096 samples at a
    hop of 2048; 2048 zeros and no frame for a buffer under 4096 samples. */
std::vector<double> leistungsSpektrum (const juce::AudioBuffer<float>& puffer, int& rahmenZahl);

/** Ten band levels (dB, floor -120) between 40 Hz and 20 kHz from a spectrum of rahmenZahl frames. */
std::vector<double> baender (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** leistungsSpektrum followed by baender. */
std::vector<double> baenderVon (const juce::AudioBuffer<float>& puffer, double rate);

/** Mean absolute difference of the two vectors after each lost its mean, dB; 0 for vectors of
    unequal length, empty ones, or values that give no finite result. */
double formAbstand (const std::vector<double>& a, const std::vector<double>& b);

/** p90 - p10 of the 20 ms window levels within 50 dB of the loudest, dB; 0 when too short. */
double kontrast (const juce::AudioBuffer<float>& puffer, double rate);

/** Strongest normalised autocorrelation over the periods of 50 Hz..1 kHz, 0..1. */
double klarheit (const juce::AudioBuffer<float>& puffer, double rate);

/** The levels of the 51 sixth-octave bands from 40 Hz up to 16 kHz that resonanz compares;
    empty without a spectrum or a rate. */
std::vector<double> sechstelOktaven (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** How far the strongest sixth-octave band stands out over its neighbours' median, dB. */
double resonanz (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** Distance of the strongest partial from the harmonic grid of the root, cents. A root of 1 Hz
    or less (or not a number) is estimated from the sound; 0 when nothing is measurable. */
double centDaneben (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz,
                    const std::vector<double>& spektrum, int rahmenZahl);

/** Clicks: 1 ms blocks whose high-passed share stands out by staerkeDb over the median of the 50
    surrounding blocks; clicks within 50 ms merge into the first. */
std::vector<Knack> knackser (const juce::AudioBuffer<float>& puffer, double rate, double staerkeDb,
                             double bodenDb);

/** Rise time in ms from the first 1 ms level within 40 dB of the loudest to the first within
    3 dB; -1 when not measurable. */
double anstieg (const juce::AudioBuffer<float>& puffer, double rate);

/** RMS share of the energy above twice the root, 0..1; -1 when not measurable. */
double obenAnteil (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz);

/** Length in ms of a dip on the way to the main peak (10 ms windows); 0 when there is none. */
double senke (const juce::AudioBuffer<float>& puffer, double rate, double tiefeDb, double fensterUnterSpitzeDb);

/** Attack peak (first 40 ms) over the body RMS (100..400 ms), dB; 0 when not measurable. */
double anschlagUeberhang (const juce::AudioBuffer<float>& puffer, double rate);
} // namespace kvo::rek::mess
