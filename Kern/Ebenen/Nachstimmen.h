// Pulls a finished layer back onto its root note when it has drifted by a few cents.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Dehner.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace kvo::rek
{
struct NachstimmVorgabe
{
    double grundHz = 261.6255653005986;   // played root note
    float minCent = 2.0f;                 // below this the layer stays bit-identical
    float maxCent = 50.0f;                // above min(maxCent, 50) it is not drift
    float maxStreuung = 15.0f;            // largest spread of a trustworthy measurement, cents
    float minKlarAnteil = 0.5f;           // smallest share of clear frames among the loud ones
    std::vector<std::int32_t> erlaubt { 0 };   // allowed intervals above the root, cents
    bool vocoder = false;                 // shift with the stretcher instead of resampling
    std::int32_t minKlar = 5;             // fewest clear frames for a measurement
};

struct Abschnitt
{
    std::int32_t start = 0;
    double hz = 0.0;          // 0: no pitch
    float klarheit = 0.0f;    // 0..1
    float pegelDb = -200.0f;
    bool klar = false;
};

struct DriftMessung
{
    bool gemessen = false;
    double abweichungCent = 0.0;   // median deviation
    std::int32_t klarAnzahl = 0;
    std::int32_t abschnittAnzahl = 0;   // loud frames
    double streuungCent = 0.0;
    bool sicher = false;
};

// Frame-wise pitch analysis (YIN over an FFT autocorrelation). One instance per call or per
// thread: its work buffers are its own and must not be shared.
class Tonhoehenmesser
{
public:
    static constexpr int hoechsteFaeden = 4;

    Tonhoehenmesser();
    ~Tonhoehenmesser();
    Tonhoehenmesser (const Tonhoehenmesser&) = delete;
    Tonhoehenmesser& operator= (const Tonhoehenmesser&) = delete;

    // Sizes frame, hop, lag range and transform; does nothing when the rate is unchanged.
    void bereite (double rate);

    // The frames of the buffer's channel average. Loud frames are analysed on up to `faeden`
    // threads (at most four); the result does not depend on how many.
    std::vector<Abschnitt> abschnitte (const juce::AudioBuffer<float>& klang, double rate, int faeden = hoechsteFaeden);

    int fenster() const noexcept { return w; }
    int schritt() const noexcept { return hop; }
    int kleinsterVersatz() const noexcept { return tauMin; }
    int groessterVersatz() const noexcept { return lMax; }
    int transformGroesse() const noexcept { return groesse; }

private:
    struct Erkenner;
    Erkenner& erkenner (int index);

    double fuerRate = 0.0;
    int w = 0, hop = 1, tauMin = 2, lMax = 0, groesse = 0, ordnung = 0;
    std::vector<float> mono;
    std::vector<std::unique_ptr<Erkenner>> erkennerListe;   // [0] the caller's, then one per worker
};

// `faeden` caps the analysis threads (at most four); the result is the same for any value.
DriftMessung messeDrift (Tonhoehenmesser& m, const juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v,
                         int faeden = Tonhoehenmesser::hoechsteFaeden);
void korrigiereDrift (juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v, const DriftMessung& d);
// Transposes in place keeping the length: a 32-tap windowed-sinc resampler, or the stretcher.
void verschiebeCent (juce::AudioBuffer<float>& klang, double rate, double cent, bool vocoder);
void verschiebeCent (juce::AudioBuffer<float>& klang, double rate, double cent, bool vocoder, Dehner::Motor motor);
// Measure, then correct; returns the measurement. Safe to run on several threads at once.
DriftMessung nachstimmen (juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v,
                          int faeden = Tonhoehenmesser::hoechsteFaeden);
} // namespace kvo::rek
