// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <mutex>
#include <vector>

// Signal measures of the layer check and the copy verdict. The guard thresholds of the recipe
// and the stored quality reports are calibrated on these exact numbers: windows, hops, floors,
// clamps and tie-breaks are part of each definition and must not drift.
//
// Every measure is a pure function: it keeps no state, allocates nothing that outlives the call
// and may run on any thread, several at once. Each takes a buffer or a shared reading of one
// (Klangsicht); both give the same numbers. A buffer flagged clear counts as silent; NaN and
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

/** One reading of a buffer that several measures share. The measures see the samples as it
    gives them: a buffer flagged clear as zeros, NaN and infinite samples as 0. The buffer is
    read for finiteness once, and what several measures need of it (the peak, the active range,
    the mean of the channels) is computed once, on first use, by whichever thread asks first;
    several threads may measure one reading at once. The buffer must outlive the reading and
    stay unchanged. */
class Klangsicht
{
public:
    explicit Klangsicht (const juce::AudioBuffer<float>& puffer);
    Klangsicht (const Klangsicht&) = delete;
    Klangsicht& operator= (const Klangsicht&) = delete;

    /** The buffer for readers outside these measures: the caller's own, or a copy with its
        non-finite samples set to 0 when it had any (a clear flag is kept). */
    const juce::AudioBuffer<float>& endlich() const noexcept { return *endlichePuffer; }

    int kanaele() const noexcept { return kanalZahl; }
    int proben() const noexcept { return probenZahl; }
    const float* kanal (int k) const noexcept { return zeiger[k]; }

    /** Per sample the channels' sum over their count, summed in double; the one channel itself;
        zeros without channels. */
    const float* mono() const;

    /** The largest magnitude of any sample; 0 for an empty buffer. */
    float spitze() const;

    /** The samples whose largest channel magnitude is above 1 % of the peak (strictly). False,
        with first = last = 0, for an empty or silent (peak below 1e-7) buffer. */
    bool aktiverBereich (int& erster, int& letzter) const;

private:
    juce::AudioBuffer<float> repariert;     // with non-finite samples set to 0, when there were any
    juce::AudioBuffer<float> stille;        // a buffer flagged clear, as zeros
    const juce::AudioBuffer<float>* endlichePuffer;
    const float* const* zeiger = nullptr;
    int kanalZahl = 0;
    int probenZahl = 0;

    mutable std::once_flag monoGemacht, spitzeGemacht, bereichGemacht;
    mutable std::vector<float> monoSpur;
    mutable const float* monoZeiger = nullptr;
    mutable float spitzeWert = 0.0f;
    mutable bool bereichDa = false;
    mutable int bereichVon = 0, bereichBis = 0;
};

/** Where the processor has AVX the period search uses it; false keeps it on plain doubles (for
    tests: both give the same bits). */
void avxErlauben (bool ja) noexcept;

/** The samples whose largest channel magnitude is above 1 % of the peak (strictly). False, with
    first = last = 0, for an empty or silent (peak below 1e-7) buffer. */
bool aktiverBereich (const juce::AudioBuffer<float>& puffer, int& erster, int& letzter);

/** (last - first) / max(rate, 1) of the active range, seconds; 0 without one. */
double aktiveDauer (const juce::AudioBuffer<float>& puffer, double rate);
double aktiveDauer (const Klangsicht& sicht, double rate);

/** First sample of the first 1 ms window (at least 8 samples) whose largest magnitude reaches
    the threshold (clamped to -80..-1 dB) under the peak; -1 when none. */
int einsatzIndex (const juce::AudioBuffer<float>& puffer, double rate, double schwelleDb);
int einsatzIndex (const Klangsicht& sicht, double rate, double schwelleDb);

/** Spectral flatness 0..1 over 200 Hz..8 kHz of the active range; 1.0 (like noise) when the
    range holds fewer than 4096 samples. */
double spektralWerte (const juce::AudioBuffer<float>& puffer, double rate);
double spektralWerte (const Klangsicht& sicht, double rate);

/** Summed (not averaged) squared magnitudes of bins 0..2047 over Hann frames of 4096 samples at a
    hop of 2048; 2048 zeros and no frame for a buffer under 4096 samples. */
std::vector<double> leistungsSpektrum (const juce::AudioBuffer<float>& puffer, int& rahmenZahl);
std::vector<double> leistungsSpektrum (const Klangsicht& sicht, int& rahmenZahl);

/** Ten band levels (dB, floor -120) between 40 Hz and 20 kHz from a spectrum of rahmenZahl frames. */
std::vector<double> baender (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** leistungsSpektrum followed by baender. */
std::vector<double> baenderVon (const juce::AudioBuffer<float>& puffer, double rate);

/** Mean absolute difference of the two vectors after each lost its mean, dB; 0 for vectors of
    unequal length, empty ones, or values that give no finite result. */
double formAbstand (const std::vector<double>& a, const std::vector<double>& b);

/** p90 - p10 of the 20 ms window levels within 50 dB of the loudest, dB; 0 when too short. */
double kontrast (const juce::AudioBuffer<float>& puffer, double rate);
double kontrast (const Klangsicht& sicht, double rate);

/** Strongest normalised autocorrelation over the periods of 50 Hz..1 kHz, 0..1. */
double klarheit (const juce::AudioBuffer<float>& puffer, double rate);
double klarheit (const Klangsicht& sicht, double rate);

/** The levels of the 51 sixth-octave bands from 40 Hz up to 16 kHz that resonanz compares;
    empty without a spectrum or a rate. */
std::vector<double> sechstelOktaven (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** How far the strongest sixth-octave band stands out over its neighbours' median, dB. */
double resonanz (const std::vector<double>& spektrum, int rahmenZahl, double rate);

/** Distance of the strongest partial from the harmonic grid of the root, cents. A root of 1 Hz
    or less (or not a number) is estimated from the sound; 0 when nothing is measurable. */
double centDaneben (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz,
                    const std::vector<double>& spektrum, int rahmenZahl);
double centDaneben (const Klangsicht& sicht, double rate, double grundtonHz, const std::vector<double>& spektrum,
                    int rahmenZahl);

/** Clicks: 1 ms blocks whose high-passed share stands out by staerkeDb over the median of the 50
    surrounding blocks; clicks within 50 ms merge into the first. */
std::vector<Knack> knackser (const juce::AudioBuffer<float>& puffer, double rate, double staerkeDb,
                             double bodenDb);
std::vector<Knack> knackser (const Klangsicht& sicht, double rate, double staerkeDb, double bodenDb);

/** Rise time in ms from the first 1 ms level within 40 dB of the loudest to the first within
    3 dB; -1 when not measurable. */
double anstieg (const juce::AudioBuffer<float>& puffer, double rate);
double anstieg (const Klangsicht& sicht, double rate);

/** RMS share of the energy above twice the root, 0..1; -1 when not measurable. */
double obenAnteil (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz);
double obenAnteil (const Klangsicht& sicht, double rate, double grundtonHz);

/** Length in ms of a dip on the way to the main peak (10 ms windows); 0 when there is none. */
double senke (const juce::AudioBuffer<float>& puffer, double rate, double tiefeDb, double fensterUnterSpitzeDb);
double senke (const Klangsicht& sicht, double rate, double tiefeDb, double fensterUnterSpitzeDb);

/** Attack peak (first 40 ms) over the body RMS (100..400 ms), dB; 0 when not measurable. */
double anschlagUeberhang (const juce::AudioBuffer<float>& puffer, double rate);
} // namespace kvo::rek::mess
