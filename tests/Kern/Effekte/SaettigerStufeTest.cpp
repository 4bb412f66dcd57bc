// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/SaettigerStufe.h"
#include "Klirr.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using kvo::SaettigerStufe;
// Sample rate of every run here except the latency comparison, which tries three. The frame counts
// below rest on it: 48 frames are 1 ms, and 200 Hz has a period of exactly 240 frames.
constexpr double rate = 48000.0;

// The factor index counts from 0, so index 2 means three doublings, or 8x. Only that index asks
// for JUCE's maximum filter quality. The last constructor argument requests a whole-sample
// latency, so the rounding only removes float error.
int juceLatenz (int faktorIndex, int block)
{
    juce::dsp::Oversampling<float> os (2, (size_t) faktorIndex + 1,
                                       juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, faktorIndex == 2, true);
    os.initProcessing ((size_t) block);
    return (int) std::lround (os.getLatencyInSamples());
}

// Runs the stage over the input in blocks of `block` frames.
juce::AudioBuffer<float> durch (SaettigerStufe& s, const juce::AudioBuffer<float>& ein, int block = 512)
{
    // The stage keeps its state between calls, so a second call on the same stage carries on where
    // the first one stopped. The sleep test relies on this.
    return testhilfe::durchEinheit (s, ein, block);
}

// Output equals the input delayed by d frames, bit for bit (silence before).
bool istVerzoegert (const juce::AudioBuffer<float>& ein, const juce::AudioBuffer<float>& aus, int d)
{
    for (int k = 0; k < ein.getNumChannels(); ++k)
        for (int i = 0; i < ein.getNumSamples(); ++i)
        {
            // The first d frames must be positive zero, and from then on frame i must hold input
            // frame i - d.
            const float erwartet = i >= d ? ein.getSample (k, i - d) : 0.0f;
            // Comparing bytes is stricter than ==: a result of -0.0 where +0.0 is expected counts
            // as a difference.
            if (std::memcmp (&erwartet, aus.getReadPointer (k, i), sizeof (float)) != 0)
                return false;
        }
    return true;
}

// The weights add up to 1, so the peak never exceeds `pegel`. The three tones only repeat together
// after 0.1 s (4800 frames), so a lag search over 200 frames has one clear best match. A lone 730
// Hz sine would match again about every 66 frames.
juce::AudioBuffer<float> mehrton (int frames, float pegel)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const float v = pegel * static_cast<float> (0.5 * std::sin (2 * juce::MathConstants<double>::pi * 110.0 * t)
                                                    + 0.3 * std::sin (2 * juce::MathConstants<double>::pi * 370.0 * t)
                                                    + 0.2 * std::sin (2 * juce::MathConstants<double>::pi * 730.0 * t));
        b.setSample (0, i, v);
        // The right channel is the left one inverted, so the two channels are never identical.
        b.setSample (1, i, -v);
    }
    return b;
}

TEST (SaettigerStufe, LatenzWieJuceOversamplingAchtfach)
{
    for (int block : { 64, 512, 4096 })
        for (double r : { 44100.0, 48000.0, 96000.0 })
        {
            SaettigerStufe s;
            s.bereite (r, block, 2);
            // No factor is set on the stage, yet the 8x latency is expected: the stage reports the
            // latency of its slowest path, whichever factor is in use.
            EXPECT_EQ (s.getLatenz(), juceLatenz (2, std::max (16, block))) << r << " Hz, block " << block;
        }
}

TEST (SaettigerStufe, OhneMischungNurVerzoegert)
{
    // Mix 0, drive 0 or off: the block comes out delayed by the latency and otherwise unchanged,
    // for every curve and factor.
    struct Fall
    {
        bool an;
        float antrieb, mischung;
    };
    // Each row switches off one thing only and leaves the other two at values that would be
    // audible, so each of the three conditions has to lead to the plain delay by itself.
    const Fall faelle[] = { { true, 0.8f, 0.0f }, { true, 0.0f, 1.0f }, { false, 0.8f, 1.0f } };
    const auto ein = testhilfe::rauschen (31, 4000, 0.9f);
    for (const auto& f : faelle)
        for (int kurve = 0; kurve < 3; ++kurve)
            for (int faktor = 1; faktor <= 3; ++faktor)
            {
                // A fresh stage for each combination keeps filter state and fades of one case out
                // of the next, which a bit-exact comparison would not forgive.
                SaettigerStufe s;
                s.bereite (rate, 512, 2);
                s.einstellungen.an = f.an;
                s.einstellungen.kurve = kurve;
                s.einstellungen.antrieb = f.antrieb;
                s.einstellungen.mischung = f.mischung;
                s.einstellungen.ueberabtastung = faktor;
                // Blocks of 333 frames are shorter than the prepared 512, so the delay also has to
                // hold across block borders that don't match the prepared size.
                const auto aus = durch (s, ein, 333);
                // The expected value uses index 2 for all three factors, so changing the factor
                // must not change the reported latency.
                EXPECT_EQ (s.getLatenz(), juceLatenz (2, 512));
                EXPECT_TRUE (istVerzoegert (ein, aus, s.getLatenz()))
                    << "curve " << kurve << " factor " << faktor << " on " << f.an << " drive " << f.antrieb
                    << " mix " << f.mischung;
            }
}

TEST (SaettigerStufe, NassePfadeHabenDieGemeinsameLatenz)
{
    // A tube at (almost) no drive is linear: the wet path of every factor must line up with the
    // reported latency.
    const auto ein = mehrton (24000, 0.05f);
    for (int faktor = 1; faktor <= 3; ++faktor)
    {
        SaettigerStufe s;
        s.bereite (rate, 512, 2);
        s.einstellungen.an = true;
        s.einstellungen.kurve = SaettigerStufe::roehre;
        // Not exactly 0, because at drive 0 the stage only delays its input and the wet path would
        // not be measured at all.
        s.einstellungen.antrieb = 0.001f;
        s.einstellungen.vorspannung = 0.0f;
        s.einstellungen.ueberabtastung = faktor;
        const auto aus = durch (s, ein);

        // Best lag by normalised correlation (the curve's make-up scales the wet signal).
        int besteVerzoegerung = -1;
        // Larger than any possible remainder, which lies between 0 and 2, so lag 0 is always taken
        // as the first candidate.
        double besterRest = 1e30;
        for (int d = 0; d < 200; ++d)
        {
            double kreuz = 0.0, ea = 0.0, ee = 0.0;
            // Only the second half is compared, after the start-up has passed. It also keeps i - d
            // at 11801 or more, so the input is never read before its start.
            for (int i = 12000; i < 24000; ++i)
            {
                const double a = aus.getSample (0, i), x = ein.getSample (0, i - d);
                kreuz += a * x;
                ea += a * a;
                ee += x * x;
            }
            // Dividing by both energies cancels a constant gain: at twice the level, `kreuz`
            // doubles, `ea` grows fourfold and the root doubles too. A perfect match gives 0, an
            // inverted one 2.
            const double rest = 1.0 - kreuz / std::sqrt (ea * ee);
            if (rest < besterRest)
            {
                besterRest = rest;
                besteVerzoegerung = d;
            }
        }
        EXPECT_EQ (besteVerzoegerung, s.getLatenz()) << "factor " << faktor;
        // The best lag alone could still belong to a distorted signal. This limit demands a
        // correlation above 0.9999.
        EXPECT_LT (besterRest, 1e-4) << "factor " << faktor;
    }
}

// Fields not named here keep their defaults. Callers assign the whole struct first and adjust
// single fields afterwards; in the other order the assignment would overwrite the adjustments.
SaettigerStufe::Einstellungen kurvenEinstellung (int kurve, float antrieb)
{
    SaettigerStufe::Einstellungen e;
    e.an = true;
    e.kurve = kurve;
    e.antrieb = antrieb;
    return e;
}

TEST (SaettigerStufe, KurvenSaettigen)
{
    // Full drive on a loud sine gives strong harmonics; almost no drive on a quiet one stays
    // clean. Both keep a sane level through the make-up gain.
    struct Fall
    {
        float antrieb, pegel;
        bool verzerrt;
    };
    const Fall faelle[] = { { 1.0f, 0.5f, true }, { 0.02f, 0.05f, false } };
    for (int kurve = 0; kurve < 3; ++kurve)
        for (const auto& f : faelle)
        {
            SaettigerStufe s;
            s.bereite (rate, 512, 2);
            s.einstellungen = kurvenEinstellung (kurve, f.antrieb);
            const auto aus = durch (s, testhilfe::sinus (200.0, rate, 24000, f.pegel));
            // 12000 frames hold exactly 50 periods of 200 Hz, as the harmonic measurement needs
            // whole periods. The first 12000 frames are left out as settling time.
            const double klirr = testhilfe::klirrAnteil (aus, 200.0, rate, 12000, 12000);
            if (f.verzerrt)
                EXPECT_GT (klirr, 0.05) << "curve " << kurve;
            else
                EXPECT_LT (klirr, 0.01) << "curve " << kurve;
            // The limits scale with the input: a sine of 0.5 has to peak between 0.15 and 2.0, one
            // of 0.05 between 0.015 and 0.2.
            const float spitze = testhilfe::spitze (aus, 0, 12000);
            EXPECT_GT (spitze, 0.3f * f.pegel) << "curve " << kurve;
            EXPECT_LT (spitze, 4.0f * f.pegel) << "curve " << kurve;
        }
}

TEST (SaettigerStufe, TrennungTonUndAusgang)
{
    struct Fall
    {
        const char* name;
        double f;
        float trennung, ton, ausgangDb;
        bool verzerrt;
        double pegelDb;   // output over input, with a tolerance of 1.5 dB; NaN: not checked
    };
    // NaN marks rows without a level check. It has to be tested with isnan, since NaN compares
    // unequal even to itself.
    const double frei = std::numeric_limits<double>::quiet_NaN();
    // The 50 Hz tone lies well below the 400 Hz split, so it bypasses the curve and its level
    // shows the output gain alone. The last row asks for 40 dB and expects 12, the upper limit of
    // that gain.
    const Fall faelle[] = {
        { "low band bypasses the curve", 50.0, 400.0f, 20000.0f, 0.0f, false, 0.0 },
        { "without split it saturates", 50.0, 0.0f, 20000.0f, 0.0f, true, frei },
        { "tone low-pass", 8000.0, 0.0f, 1000.0f, 0.0f, true, frei },
        { "output gain", 50.0, 400.0f, 20000.0f, 6.0f, false, 6.0 },
        { "output gain clamped", 50.0, 400.0f, 20000.0f, 40.0f, false, 12.0 },
    };
    for (const auto& f : faelle)
        for (int kurve : { (int) SaettigerStufe::roehre, (int) SaettigerStufe::band })
        {
            SaettigerStufe s;
            s.bereite (rate, 512, 2);
            s.einstellungen = kurvenEinstellung (kurve, 1.0f);
            s.einstellungen.vorspannung = 0.0f;
            s.einstellungen.tiefTrennung = f.trennung;
            s.einstellungen.ton = f.ton;
            s.einstellungen.ausgangDb = f.ausgangDb;
            const auto ein = testhilfe::sinus (f.f, rate, 48000, 0.5f);
            const auto aus = durch (s, ein);
            // Both test tones fit in whole periods: 24000 frames are 25 periods of 50 Hz and 4000
            // periods of 8 kHz.
            const double klirr = testhilfe::klirrAnteil (aus, f.f, rate, 24000, 24000);
            if (f.verzerrt)
                EXPECT_GT (klirr, 0.03) << f.name << ", curve " << kurve;
            else
                EXPECT_LT (klirr, 0.02) << f.name << ", curve " << kurve;
            if (! std::isnan (f.pegelDb))
            {
                EXPECT_NEAR (testhilfe::pegelDb (ein, aus, 24000), f.pegelDb, 1.5) << f.name << ", curve " << kurve;
            }
        }

    // The tone filter takes the top off: an 8 kHz sine comes out weaker than without it.
    auto pegel = [&] (float ton)
    {
        SaettigerStufe s;
        s.bereite (rate, 512, 2);
        s.einstellungen = kurvenEinstellung (SaettigerStufe::roehre, 0.2f);
        s.einstellungen.ton = ton;
        const auto ein = testhilfe::sinus (8000.0, rate, 24000, 0.1f);
        return testhilfe::pegelDb (ein, durch (s, ein), 12000);
    };
    // Comparing two runs with the same drive cancels the curve's own gain, which leaves the effect
    // of the tone filter. 12 dB less is about a quarter of the amplitude.
    EXPECT_LT (pegel (1000.0f), pegel (20000.0f) - 12.0);
}

TEST (SaettigerStufe, BandKurveBleibtEndlich)
{
    const int frames = 9600;
    std::vector<std::pair<std::string, juce::AudioBuffer<float>>> faelle;
    // This noise reaches far beyond the bound of 16 checked below, so the case can't pass if the
    // input merely comes through delayed.
    faelle.emplace_back ("+-100", testhilfe::rauschen (5, frames, 100.0f));
    faelle.emplace_back ("non-finite", testhilfe::mitNichtEndlichen (testhilfe::sinus (300.0, rate, frames, 0.9f)));
    // Alternating signs at 1 to 7 times the smallest positive float, so every sample is a denormal
    // and none is zero.
    auto denormal = testhilfe::stille (frames);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < frames; ++i)
            denormal.setSample (k, i, (i % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + i % 7));
    faelle.emplace_back ("denormals", denormal);
    auto quadrat = testhilfe::stille (frames);
    // The sign flips every 60 frames, which makes a 400 Hz square wave that jumps by 2 from one
    // sample to the next.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < frames; ++i)
            quadrat.setSample (k, i, (i / 60) % 2 ? 1.0f : -1.0f);
    faelle.emplace_back ("full-scale square", quadrat);
    // Only channel 0 is filled with NaN. Channel 1 stays silent, so a bad channel next to a good
    // one is covered as well.
    auto nurNaN = testhilfe::stille (frames);
    for (int i = 0; i < frames; ++i)
        nurNaN.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
    faelle.emplace_back ("all NaN", nurNaN);

    for (int faktor = 1; faktor <= 3; ++faktor)
        for (const auto& [name, ein] : faelle)
        {
            SaettigerStufe s;
            s.bereite (rate, 512, 2);
            s.einstellungen = kurvenEinstellung (SaettigerStufe::band, 1.0f);
            s.einstellungen.vorspannung = 1.0f;
            s.einstellungen.ueberabtastung = faktor;
            const auto aus = durch (s, ein);
            EXPECT_TRUE (testhilfe::alleEndlich (aus)) << name << " factor " << faktor;
            // Once the wet path has faded in, the curve bounds the level.
            EXPECT_LT (testhilfe::spitze (aus, -1, 4800), 16.0f) << name << " factor " << faktor;
        }
}

TEST (SaettigerStufe, NichtEndlicheEingabeWirdGezaehlt)
{
    SaettigerStufe s;
    s.bereite (rate, 512, 2);
    s.einstellungen = kurvenEinstellung (SaettigerStufe::roehre, 0.5f);
    const auto ein = testhilfe::mitNichtEndlichen (testhilfe::sinus (300.0, rate, 512, 0.5f));
    const auto aus = durch (s, ein);
    // The counter goes up per sample and channel, not per frame or block.
    EXPECT_EQ (s.getErsetzteNichtEndliche(), 6);   // three per channel
    EXPECT_TRUE (testhilfe::alleEndlich (aus));
}

TEST (SaettigerStufe, GrosserBlockWirdZerlegt)
{
    // A 2048-frame block into a stage prepared for 512 gives exactly what four 512-frame blocks
    // give, on the curve path, the wow path, the idle path and while asleep.
    struct Fall
    {
        const char* name;
        SaettigerStufe::Einstellungen e;
        bool stille;
    };
    // With drive 0 but the tape amount up, the stage can't fall back to the plain delay, so this
    // case splits blocks on the wow path without the curve.
    auto wow = SaettigerStufe::Einstellungen {};
    wow.an = true;
    wow.antrieb = 0.0f;
    wow.bandMenge = 1.0f;
    wow.hiss = 0.5f;
    auto alles = kurvenEinstellung (SaettigerStufe::band, 0.7f);
    alles.bandMenge = 0.6f;
    alles.crackle = 1.0f;
    alles.tiefTrennung = 150.0f;
    alles.ton = 8000.0f;
    const Fall faelle[] = { { "tape", alles, false },
                            { "tube", kurvenEinstellung (SaettigerStufe::roehre, 0.9f), false },
                            { "wow only", wow, false },
                            { "idle", SaettigerStufe::Einstellungen {}, false },
                            { "asleep", kurvenEinstellung (SaettigerStufe::trafo, 0.5f), true } };
    for (const auto& f : faelle)
    {
        // 20480 frames are 10 blocks of 2048 or 40 of 512, so both runs end on a whole block.
        const auto ein = f.stille ? testhilfe::stille (2048 * 10) : testhilfe::rauschen (2, 2048 * 10, 0.7f);
        SaettigerStufe gross, klein;
        gross.bereite (rate, 512, 2);
        klein.bereite (rate, 512, 2);
        gross.einstellungen = klein.einstellungen = f.e;
        const auto a = durch (gross, ein, 2048);
        const auto b = durch (klein, ein, 512);
        EXPECT_TRUE (testhilfe::bitgleich (a, b)) << f.name;
        EXPECT_TRUE (testhilfe::alleEndlich (a)) << f.name;
        // Two silent outputs would match even if neither stage slept, so the sleeping state is
        // checked separately.
        if (f.stille)
        {
            EXPECT_TRUE (gross.schlaeft());
        }
    }
}

TEST (SaettigerStufe, FaktorWechselBlendetUeberStille)
{
    const int frames = 48000;
    const auto ein = testhilfe::sinus (300.0, rate, frames, 0.4f);
    // Blocks start at multiples of 512, so the block from 24064 to 24575 is the first to ask for
    // the new factor.
    const int wechsel = 24000 + 100;   // asked for by the block that contains this frame
    auto lauf = [&] (int vorher, int nachher)
    {
        SaettigerStufe s;
        s.bereite (rate, 512, 2);
        s.einstellungen = kurvenEinstellung (SaettigerStufe::roehre, 0.4f);
        auto aus = ein;
        for (int start = 0; start < frames; start += 512)
        {
            const int m = std::min (512, frames - start);
            s.einstellungen.ueberabtastung = start + m > wechsel ? nachher : vorher;
            juce::AudioBuffer<float> stueck (aus.getArrayOfWritePointers(), 2, start, m);
            s.verarbeite (stueck);
        }
        // The index counts from 0 while the setting counts from 1: a setting of 1 has to end as
        // index 0.
        EXPECT_EQ (s.getFaktorIndex(), nachher - 1);
        return aus;
    };
    const auto aus = lauf (3, 1);
    const auto nur8 = lauf (3, 3);
    const auto nur2 = lauf (1, 1);
    const float normal = testhilfe::spitze (nur8, 0, 12000, 12000);

    // Until the switch both runs get the same settings and input and agree bit for bit, so the
    // first unequal sample marks the start of the fade.
    int beginn = -1;
    for (int i = 0; i < frames && beginn < 0; ++i)
        if (aus.getSample (0, i) != nur8.getSample (0, i))
            beginn = i;
    ASSERT_GE (beginn, 0);
    EXPECT_GE (beginn, 24000 - 512);
    EXPECT_LE (beginn, wechsel);

    // Fade to silence (some short stretch is quiet), then the 2x path alone: about 4 ms later the
    // output is what a stage running at 2x all along gives.
    bool still = false;
    // A zero crossing can't pass for silence: even centred on one, 8 frames of a 300 Hz sine reach
    // about 14 % of its peak, well above the 5 % limit.
    for (int w = beginn; w < beginn + 300 && ! still; ++w)
        still = testhilfe::spitze (aus, 0, w, 8) < 0.05f * normal;
    EXPECT_TRUE (still) << "never faded to silence";
    float abweichung = 0.0f;
    // 240 frames are 5 ms. From there to the end the output has to stay within 1 % of the peak of
    // the run that was at 2x throughout.
    for (int i = beginn + 240; i < frames; ++i)
        abweichung = std::max (abweichung, std::abs (aus.getSample (0, i) - nur2.getSample (0, i)));
    EXPECT_LT (abweichung, 0.01f * normal) << "transition longer than about 5 ms";
}

TEST (SaettigerStufe, SchlaeftNachStilleUndWachtAuf)
{
    SaettigerStufe s;
    s.bereite (rate, 512, 2);
    s.einstellungen = kurvenEinstellung (SaettigerStufe::band, 0.5f);
    // The output is not needed; the run only puts signal into the stage, so that the sleep seen
    // later comes from the silence.
    durch (s, testhilfe::sinus (200.0, rate, 4800, 0.5f));
    EXPECT_FALSE (s.schlaeft());
    durch (s, testhilfe::stille (48000));
    EXPECT_TRUE (s.schlaeft());
    const auto aus = durch (s, testhilfe::sinus (200.0, rate, 9600, 0.5f));
    EXPECT_FALSE (s.schlaeft());
    // Being awake is not enough: the second half of the tone also has to come out at an audible
    // level.
    EXPECT_GT (testhilfe::rms (aus, 0, 4800), 0.05f);
}

TEST (SaettigerStufe, GleichVorbereiteteStufenGebenGleichesAus)
{
    auto e = kurvenEinstellung (SaettigerStufe::band, 0.6f);
    e.bandMenge = 1.0f;
    e.hiss = 1.0f;
    e.crackle = 1.0f;
    const auto ein = testhilfe::sinus (220.0, rate, 24000, 0.3f);
    // Hiss and crackle have to start from the same state after each preparation. A random source
    // shared between the stages would make the second one differ.
    SaettigerStufe a, b;
    a.bereite (rate, 256, 2);
    b.bereite (rate, 256, 2);
    a.einstellungen = b.einstellungen = e;
    const auto aa = durch (a, ein, 256);
    const auto bb = durch (b, ein, 256);
    EXPECT_TRUE (testhilfe::bitgleich (aa, bb));
    // Wow, flutter and noise really act: without them the output differs.
    SaettigerStufe c;
    c.bereite (rate, 256, 2);
    c.einstellungen = kurvenEinstellung (SaettigerStufe::band, 0.6f);
    EXPECT_FALSE (testhilfe::bitgleich (aa, durch (c, ein, 256)));
}

TEST (SaettigerStufe, Monopuffer)
{
    SaettigerStufe s;
    s.bereite (rate, 512, 1);
    s.einstellungen = kurvenEinstellung (SaettigerStufe::trafo, 0.7f);
    // The last argument asks for a single channel, matching the stage prepared for one.
    const auto ein = testhilfe::sinus (200.0, rate, 4096, 0.5f, 1);
    const auto aus = durch (s, ein);
    EXPECT_TRUE (testhilfe::alleEndlich (aus));
    EXPECT_GT (testhilfe::rms (aus, 0, 2048), 0.05f);

    // A stereo stage fed one channel processes that channel only.
    SaettigerStufe stereo;
    stereo.bereite (rate, 512, 2);
    stereo.einstellungen = kurvenEinstellung (SaettigerStufe::band, 0.7f);
    EXPECT_TRUE (testhilfe::alleEndlich (durch (stereo, ein)));
}

TEST (SaettigerStufe, EchtzeitSicher)
{
    SaettigerStufe s;
    s.bereite (rate, 512, 2);
    // Buffer and settings are created before the guarded block, because building the buffer
    // allocates memory.
    auto puffer = testhilfe::rauschen (44, 512, 0.5f);
    auto e = kurvenEinstellung (SaettigerStufe::band, 0.8f);
    e.bandMenge = 1.0f;
    e.hiss = 0.5f;
    e.crackle = 0.5f;
    e.tiefTrennung = 100.0f;
    e.ton = 5000.0f;
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 60; ++i)
        {
            // Curves 0, 1 and 2 get 20 blocks each. The factor moves on every 7 blocks and the
            // drive drops to 0 every 11, so the changes meet in many combinations, for example a
            // new factor at block 21, just after the curve changed at 20.
            e.kurve = i / 20;
            e.ueberabtastung = 1 + (i / 7) % 3;
            e.antrieb = i % 11 == 0 ? 0.0f : 0.8f;
            s.einstellungen = e;
            s.verarbeite (puffer);
            // The buffer is processed in place and serves as the next input. Halving it each time
            // leads the loop from loud noise towards quiet levels.
            puffer.applyGain (0.5f);
        }
        s.leere (true);
        s.leere (false);
    });
    EXPECT_TRUE (testhilfe::alleEndlich (puffer));
}
} // namespace
