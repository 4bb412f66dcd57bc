// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Huellen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace wz = kvo::rek::wz;

namespace
{
// Checks the envelope stages by the gain they apply to each sample. The helpers build a constant
// buffer or one with a marked onset, a stage changes a copy in place, and gains divides the result
// by the untouched buffer so that pruefePunkte can compare single samples. Reversal is compared by
// sample values instead, because it moves samples as well as scaling them. The last test covers
// inputs that must come back bit-identical.
juce::AudioBuffer<float> konstant (int n, float wert, int kanaele = 2)
{
    juce::AudioBuffer<float> b (kanaele, n);
    for (int k = 0; k < kanaele; ++k)
        juce::FloatVectorOperations::fill (b.getWritePointer (k), wert, n);
    return b;
}

// Silence, a faint lead-in just under 40 dB below the body, then the body at 0.5 from `einsatz`.
juce::AudioBuffer<float> mitEinsatz (int n, int einsatz)
{
    auto b = konstant (n, 0.0f);
    for (int k = 0; k < 2; ++k)
    {
        // 0.0049 / 0.5 is 0.0098, about -40.2 dB, so a search at 40 dB below the peak must pass
        // over the lead-in. It is not zero, so gains can still measure what happens before the
        // onset.
        juce::FloatVectorOperations::fill (b.getWritePointer (k, einsatz / 2), 0.0049f, einsatz - einsatz / 2);
        juce::FloatVectorOperations::fill (b.getWritePointer (k, einsatz), 0.5f, n - einsatz);
    }
    return b;
}

// Gain each sample got, against the untouched buffer; both channels must agree.
std::vector<double> gains (const juce::AudioBuffer<float>& vorher, const juce::AudioBuffer<float>& nachher)
{
    std::vector<double> g;
    for (int i = 0; i < vorher.getNumSamples(); ++i)
    {
        const float v = vorher.getSample (0, i);
        // A silent input sample has no measurable gain and is reported as 0.0, which looks the
        // same as a muted one. Expected points therefore belong on samples that are not zero.
        g.push_back (v == 0.0f ? 0.0 : static_cast<double> (nachher.getSample (0, i)) / v);
        EXPECT_EQ (nachher.getSample (0, i), nachher.getSample (1, i)) << i;
    }
    return g;
}

// The gain expected at one sample of the processed buffer.
struct Punkt
{
    int index;
    double gain;
};

// The index is not checked against the size of g, so it must lie inside the tested buffer.
void pruefePunkte (const std::vector<double>& g, std::initializer_list<Punkt> punkte, const char* was)
{
    for (const auto& p : punkte)
        EXPECT_NEAR (g[static_cast<std::size_t> (p.index)], p.gain, 1e-6) << was << " sample " << p.index;
}
} // namespace

// Sample i gets (i - start) / laenge when fading in, and 1 minus that when fading out; outside the
// ramp nothing changes. Start -10 and length 100 give sample 0 a gain of 10 / 100 = 0.10. Fading
// out from 990, the buffer ends at sample 999 with 1 - 9 / 100 = 0.91.
TEST (Huellen, RampeUeberUndVorDemPuffer)
{
    struct Fall
    {
        const char* was;
        int start, laenge;
        bool ein;
        std::initializer_list<Punkt> punkte;
    };
    const Fall faelle[] = {
        { "beginnt vor dem Puffer", -10, 100, true, { { 0, 0.10 }, { 1, 0.11 }, { 89, 0.99 }, { 90, 1.0 } } },
        { "Laenge 0", 0, 0, true, { { 0, 1.0 }, { 999, 1.0 } } },
        { "Einblenden schweigt das erste Sample", 100, 10, true, { { 99, 1.0 }, { 100, 0.0 }, { 109, 0.9 }, { 110, 1.0 } } },
        { "Ausblenden der Laenge 1", 5, 1, false, { { 4, 1.0 }, { 5, 1.0 }, { 6, 1.0 } } },
        { "Ausblenden haelt 1/Laenge am Ende", 990, 100, false, { { 989, 1.0 }, { 990, 1.0 }, { 999, 0.91 } } },
        { "ganz hinter dem Puffer", 1000, 10, true, { { 999, 1.0 } } },
        { "ganz vor dem Puffer", -200, 100, true, { { 0, 1.0 } } },
    };
    for (const auto& f : faelle)
    {
        const auto vorher = konstant (1000, 0.5f);
        auto b = vorher;
        wz::rampe (b, f.start, f.laenge, f.ein);
        pruefePunkte (gains (vorher, b), f.punkte, f.was);
    }
}

TEST (Huellen, UmkehrenBlendetHoechstensDieHaelfte)
{
    juce::AudioBuffer<float> b (2, 10);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 2; ++k)
            b.setSample (k, i, static_cast<float> (i + 1));
    wz::umkehren (b, 100);
    const float erwartet[] = { 0.0f, 1.8f, 3.2f, 4.2f, 4.8f, 5.0f, 3.2f, 1.8f, 0.8f, 0.2f };
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR (b.getSample (k, i), erwartet[i], 1e-6f) << i;
}

// At 1000 Hz one sample is one millisecond.
TEST (Huellen, AnschlagUndFahneSchneidenAmEinsatz)
{
    const double rate = 1000.0;
    const int einsatz = 100;
    struct Fall
    {
        const char* was;
        std::function<void (juce::AudioBuffer<float>&)> stufe;
        std::initializer_list<Punkt> punkte;
    };
    // With the onset at 100, keeping 50 ms cuts at 150 and the fade fills the last 10 samples:
    // sample 145 gets (5 / 10) squared = 0.25. The tail stage starts at 120, and its sine-squared
    // fade reaches 0.5 at 125. The swell spans 48 samples from the onset and is at full gain on
    // the last, 147. The quadratic fade counts from sample 0 instead: (60 / 200) squared = 0.09.
    const Fall faelle[] = {
        { "Anschlag 0 ms schneidet am Einsatz", [&] (auto& b) { wz::behalteAnschlag (b, 0.0, 0.0, rate); },
          { { 60, 1.0 }, { 99, 1.0 }, { 100, 0.0 }, { 500, 0.0 } } },
        { "Anschlag 50 ms, 10 ms quadratisch aus", [&] (auto& b) { wz::behalteAnschlag (b, 50.0, 10.0, rate); },
          { { 139, 1.0 }, { 140, 1.0 }, { 145, 0.25 }, { 149, 0.01 }, { 150, 0.0 }, { 999, 0.0 } } },
        { "Fahne ohne Blende schweigt auch am Schnitt", [&] (auto& b) { wz::behalteFahne (b, 20.0, 0.0, rate); },
          { { 60, 0.0 }, { 119, 0.0 }, { 120, 0.0 }, { 121, 1.0 } } },
        { "Fahne mit Sinus-Quadrat ein", [&] (auto& b) { wz::behalteFahne (b, 20.0, 10.0, rate); },
          { { 119, 0.0 }, { 120, 0.0 }, { 125, 0.5 }, { 129, std::pow (std::sin (9.0 * M_PI / 20.0), 2.0) }, { 130, 1.0 } } },
        { "Schwelle ab dem Einsatz", [&] (auto& b) { wz::schwelle (b, 0.048, rate); },
          { { 99, 1.0 }, { 100, 0.0 }, { 147, 1.0 }, { 148, 1.0 } } },
        { "Quadrat ab dem ersten Sample", [&] (auto& b) { wz::quadratEinblende (b, 0.2, rate); },
          { { 60, 0.09 }, { 100, 0.25 }, { 199, 0.990025 }, { 200, 1.0 } } },
    };
    for (const auto& f : faelle)
    {
        const auto vorher = mitEinsatz (1000, einsatz);
        auto b = vorher;
        f.stufe (b);
        pruefePunkte (gains (vorher, b), f.punkte, f.was);
    }
}

// At 48 kHz, 0.0003 s is 14.4 samples, under the minimum of 16, so the stage must do nothing;
// 0.001 s is 48 samples and is applied.
TEST (Huellen, SchwelleBrauchtSechzehnSamples)
{
    struct Fall
    {
        double zeitS;
        int geschwollen;
    };
    const Fall faelle[] = { { 0.001, 48 }, { 0.0003, 0 }, { 0.01, 480 } };
    for (const auto& f : faelle)
    {
        const auto vorher = mitEinsatz (4800, 1000);
        auto b = vorher;
        wz::schwelle (b, f.zeitS, 48000.0);
        const auto g = gains (vorher, b);
        int geaendert = 0;
        // Counting starts at the onset because gains reports 0 for the silence before it, which
        // would count as changed.
        for (int i = 1000; i < 4800; ++i)
            geaendert += g[static_cast<std::size_t> (i)] < 1.0 - 1e-7 ? 1 : 0;
        // The swell's last sample reaches full gain, so one fewer than its length changes.
        EXPECT_EQ (geaendert, std::max (f.geschwollen - 1, 0)) << f.zeitS;
        if (f.geschwollen > 0)
        {
            EXPECT_EQ (g[1000], 0.0);
        }
    }
}

// Each stage has a lower limit for level or length, below which it must return the buffer bit for
// bit. A constant 5e-8 counts as silence here.
TEST (Huellen, StilleUndKurzePufferBleibenUnberuehrt)
{
    using Stufe = std::function<void (juce::AudioBuffer<float>&)>;
    // The cut would fall 10 samples after the onset, inside a 15-sample buffer, so an unchanged
    // buffer shows that the stage really skipped it.
    const Stufe anschlag = [] (auto& b) { wz::behalteAnschlag (b, 10.0, 5.0, 1000.0); };
    const Stufe fahne = [] (auto& b) { wz::behalteFahne (b, 10.0, 5.0, 1000.0); };
    struct Fall
    {
        const char* was;
        Stufe stufe;
        juce::AudioBuffer<float> puffer;
    };
    const Fall faelle[] = {
        { "Anschlag: still", anschlag, konstant (1000, 5e-8f) },
        { "Anschlag: 15 Samples", anschlag, konstant (15, 0.5f) },
        { "Anschlag: leer", anschlag, {} },
        { "Fahne: still", fahne, konstant (1000, 5e-8f) },
        { "Fahne: 15 Samples", fahne, konstant (15, 0.5f) },
        { "Schwelle: 31 Samples", [] (auto& b) { wz::schwelle (b, 0.05, 1000.0); }, konstant (31, 0.5f) },
        { "Schwelle: 15 Samples lang", [] (auto& b) { wz::schwelle (b, 0.015, 1000.0); }, konstant (1000, 0.5f) },
        { "Quadrat: ein Sample lang", [] (auto& b) { wz::quadratEinblende (b, 0.001, 1000.0); }, konstant (1000, 0.5f) },
    };
    for (const auto& f : faelle)
    {
        auto b = f.puffer;
        f.stufe (b);
        // The size is compared first so that the sample loop cannot read past a buffer that
        // changed length. For the empty buffer this is the only comparison made.
        ASSERT_EQ (b.getNumSamples(), f.puffer.getNumSamples()) << f.was;
        for (int k = 0; k < b.getNumChannels(); ++k)
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_EQ (b.getSample (k, i), f.puffer.getSample (k, i)) << f.was << " sample " << i;
    }
}
