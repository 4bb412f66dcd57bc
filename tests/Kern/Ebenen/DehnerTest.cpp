// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Dehner.h"
#include "Kern/Ebenen/Frequenz.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvo::rek::Dehner;
using ebenentest::cent;
using ebenentest::nulldurchgangHz;

constexpr double rate = 48000.0;

// Streams the whole input through the instance in calls of `block` samples (the last one shorter).
juce::AudioBuffer<float> strom (Dehner& d, const juce::AudioBuffer<float>& ein, int block)
{
    juce::AudioBuffer<float> aus (ein.getNumChannels(), ein.getNumSamples());
    // Room for two channels: the input must not have more. The pointers are moved on by p for each
    // call, and the instance carries its state from one call to the next. Equal input and output
    // counts keep the tempo, so only the pitch changes.
    const float* e[2] {};
    float* a[2] {};
    for (int p = 0; p < ein.getNumSamples(); p += block)
    {
        const int n = std::min (block, ein.getNumSamples() - p);
        for (int c = 0; c < ein.getNumChannels(); ++c)
        {
            e[c] = ein.getReadPointer (c) + p;
            a[c] = aus.getWritePointer (c) + p;
        }
        d.verarbeite (e, n, a, n);
    }
    return aus;
}

TEST (Dehner, OktaveHochTrifftAchthundertachtzigHertz)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 96000);
    for (const auto einsatz : { Dehner::Einsatz::tonhoehe, Dehner::Einsatz::schieber })
    {
        Dehner d;
        d.konfiguriere (rate, 2, 5760, 1440, einsatz);
        d.setTransponierFaktor (2.0);
        juce::AudioBuffer<float> aus (2, 96000);
        // istStrom tells the two ways of use apart. A stream takes the input in pieces and answers
        // with a delay, while the other kind gets the whole buffer in one call.
        if (d.istStrom())
            aus = strom (d, sinus, 512);
        else
            d.verarbeite (sinus.getArrayOfReadPointers(), 96000, aus.getArrayOfWritePointers(), 96000);
        // The measurement covers samples 24000 to 72000, clear of the start and of the end. One
        // cent at 880 Hz is about 0.5 Hz.
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (cent (nulldurchgangHz (aus, rate, c, 24000, 48000), 880.0), 0.0, 1.0)
                << "einsatz " << static_cast<int> (einsatz) << " kanal " << c;
    }
}

TEST (Dehner, GanzerPufferBleibtAmOrt)
{
    // A click in the middle of a shifted whole buffer stays where it was.
    const auto klick = testhilfe::impuls (48000, 24000, 1.0f, 1);
    Dehner d;
    d.konfiguriere (rate, 1, 5760, 1440, Dehner::Einsatz::tonhoehe);
    // 30 cents are a factor of about 1.0175: small enough for the click to stay a recognisable
    // peak, yet not the untransposed case.
    d.setTransponierFaktor (std::exp2 (30.0 / 1200.0));
    juce::AudioBuffer<float> aus (1, 48000);
    d.verarbeite (klick.getArrayOfReadPointers(), 48000, aus.getArrayOfWritePointers(), 48000);
    int spitze = 0;
    for (int i = 0; i < 48000; ++i)
        if (std::abs (aus.getSample (0, i)) > std::abs (aus.getSample (0, spitze)))
            spitze = i;
    // The allowance of 48 samples is 1 ms. A delay left in the output would move the peak much
    // further.
    EXPECT_NEAR (spitze, 24000, 48);
}

TEST (Dehner, StromGibtJeAufrufSovielWieHinein)
{
    // Every call size gives the same stream: no gaps, no lag, the pitch of a fifth up.
    const auto sinus = testhilfe::sinus (440.0, rate, 48000);
    Dehner bezug;
    bezug.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber);
    bezug.setTransponierFaktor (1.5);
    const auto erwartet = strom (bezug, sinus, 512);
    EXPECT_NEAR (cent (nulldurchgangHz (erwartet, rate, 0, 12000, 36000), 660.0), 0.0, 1.0);
    // The reference ran in calls of 512. Single samples, a divisor of 512, and 16384, where the
    // last call is left with 15232 samples, must all give the same bits, so the call size can't
    // leak into the sound.
    for (const int n : { 1, 64, 16384 })
    {
        Dehner d;
        d.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber);
        d.setTransponierFaktor (1.5);
        const auto aus = strom (d, sinus, n);
        EXPECT_EQ (d.unterlaeufe(), 0) << n;
        EXPECT_TRUE (testhilfe::bitgleich (aus, erwartet)) << n;
    }
}

TEST (Dehner, KleinsteLatenzReichtFuerJedeTransposition)
{
    // Asked for no latency at all, the instance reports what the library needs, and never gaps.
    const auto rauschen = testhilfe::rauschen (5, 48000);
    for (const double faktor : { 0.5, 0.75, 1.0, 2.0, 4.0, 16.0 })
        for (const int n : { 1, 333, 16384 })
        {
            Dehner d;
            d.konfiguriere (rate, 2, 0, 0, Dehner::Einsatz::schieber);
            // konfiguriere was given 0 for both lengths, so a sum above 0 shows that the instance
            // raised the latency by itself and reports the raised value.
            EXPECT_GT (d.eingangsLatenz() + d.ausgangsLatenz(), 0);
            d.setTransponierFaktor (faktor);
            // The sound is dropped here. What matters is the underrun count afterwards, over
            // factors from an octave down up to 16, the largest one the class accepts.
            strom (d, rauschen, n);
            EXPECT_EQ (d.unterlaeufe(), 0) << faktor << " in blocks of " << n;
        }
}

TEST (Dehner, ImpulsKommtNachDerGemeldetenLatenz)
{
    constexpr int position = 1000;
    const auto impuls = testhilfe::impuls (20000, position, 1.0f, 1);
    Dehner d;
    d.konfiguriere (rate, 1, 4800, 1920, Dehner::Einsatz::schieber);
    const int latenz = d.eingangsLatenz() + d.ausgangsLatenz();
    // The first length given to konfiguriere is a lower limit for the reported sum, not its exact
    // value. The checks below therefore use the reported latency and not 4800.
    EXPECT_GE (latenz, 4800);
    const auto aus = strom (d, impuls, 100);
    int spitze = 0;
    for (int i = 0; i < aus.getNumSamples(); ++i)
        if (std::abs (aus.getSample (0, i)) > std::abs (aus.getSample (0, spitze)))
            spitze = i;
    // Exact to the sample, because callers line the output up by the reported latency. No
    // transposition is set, so the impulse keeps its shape and nearly its full height.
    EXPECT_EQ (spitze, position + latenz);
    EXPECT_GT (aus.getSample (0, spitze), 0.9f);
    // Nothing before the latency has passed.
    EXPECT_EQ (testhilfe::spitze (aus, 0, 0, latenz), 0.0f);
}

TEST (Dehner, LeereGibtDenFrischenZustand)
{
    const auto rauschen = testhilfe::rauschen (7, 24000);
    for (const auto einsatz : { Dehner::Einsatz::schieber, Dehner::Einsatz::tempo })
    {
        Dehner frisch;
        frisch.konfiguriere (rate, 2, 4800, 1920, einsatz);
        frisch.setTransponierFaktor (1.25);
        const auto erwartet = strom (frisch, rauschen, 512);

        Dehner d;
        d.konfiguriere (rate, 2, 4800, 1920, einsatz);
        // The used instance is driven away from the fresh one in every respect: another factor,
        // another signal and calls of 333, whose last one is only 20 samples long. Anything that
        // leere left behind would show in the comparison by bits.
        d.setTransponierFaktor (0.5);
        strom (d, testhilfe::sinus (300.0, rate, 20000), 333);
        d.setTransponierFaktor (1.25);
        d.leere();
        EXPECT_TRUE (testhilfe::bitgleich (strom (d, rauschen, 512), erwartet)) << static_cast<int> (einsatz);
    }
}

TEST (Dehner, LeereImStromVergisstUndHaeltDieLatenz)
{
    // A tone burst from 6000 to 10800, with silence before and after. The leading silence lets
    // remains of the earlier noise show up, and the edges give the alignment below something to
    // hold on to.
    auto stoss = testhilfe::sinus (440.0, rate, 30000, 0.5f, 2);
    for (int c = 0; c < 2; ++c)
    {
        stoss.clear (c, 0, 6000);
        stoss.clear (c, 10800, 30000 - 10800);
    }
    for (const double faktor : { 1.0, 2.0, 0.75 })
    {
        Dehner frisch;
        frisch.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber);
        frisch.setTransponierFaktor (faktor);
        const auto erwartet = strom (frisch, stoss, 512);

        Dehner d;
        d.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber);
        d.setTransponierFaktor (faktor);
        strom (d, testhilfe::rauschen (3, 40000, 0.8f), 512);
        d.leereImStrom();
        // The resampler ran at this transposition before: the stream after it allocates nothing.
        juce::AudioBuffer<float> aus (2, stoss.getNumSamples());
        // strom creates its output buffer itself and would allocate inside the guarded block. The
        // loop is therefore written out here, with a buffer made beforehand and pointer arrays on
        // the stack.
        VORNA_ERWARTE_ECHTZEITSICHER ({
            for (int p = 0; p < stoss.getNumSamples(); p += 512)
            {
                const int n = std::min (512, stoss.getNumSamples() - p);
                const float* e[2];
                float* a[2];
                for (int c = 0; c < 2; ++c)
                {
                    e[c] = stoss.getReadPointer (c) + p;
                    a[c] = aus.getWritePointer (c) + p;
                }
                d.verarbeite (e, n, a, n);
            }
        });
        // Nothing of the noise: the burst reaches the output only after the latency.
        EXPECT_EQ (testhilfe::spitze (aus, -1, 0, 6000), 0.0f) << faktor;
        // The burst where a fresh instance puts it, up to a fraction of the library's hop.
        int lag = 0;
        double bestes = -1.0;
        // The offset is found by cross-correlation: for each shift l the two outputs are
        // multiplied and summed, and the largest sum wins. A steady 440 Hz tone would match again
        // about 109 samples on, but the burst's edges favour the true place. The range 8000 to
        // 20000 leaves room for shifts of 256 on both sides.
        for (int l = -256; l <= 256; ++l)
        {
            double k = 0.0;
            for (int i = 8000; i < 20000; ++i)
                k += aus.getSample (0, i) * erwartet.getSample (0, i + l);
            if (k > bestes)
            {
                bestes = k;
                lag = l;
            }
        }
        EXPECT_LE (std::abs (lag), 48) << faktor;
        // A matching offset says nothing about loudness, so the level over the same stretch is
        // compared as well.
        EXPECT_NEAR (testhilfe::rms (aus, 0, 8000, 12000), testhilfe::rms (erwartet, 0, 8000, 12000), 0.01f) << faktor;
    }
}

TEST (Dehner, TranspositionWechseltZwischenAufrufen)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 96000);
    Dehner d;
    d.konfiguriere (rate, 2, 4800, 1920, Dehner::Einsatz::schieber);
    d.setTransponierFaktor (2.0);
    juce::AudioBuffer<float> aus (2, 96000);
    const float* e[2];
    float* a[2];
    for (int p = 0; p < 96000; p += 512)
    {
        // 48128 is 94 * 512, so p meets this value exactly. A position that isn't a multiple of
        // the call size would never be hit, and the factor would stay at 2.
        if (p == 48128)
            d.setTransponierHalbtoene (7.0);
        const int n = std::min (512, 96000 - p);
        for (int c = 0; c < 2; ++c)
        {
            e[c] = sinus.getReadPointer (c) + p;
            a[c] = aus.getWritePointer (c) + p;
        }
        d.verarbeite (e, n, a, n);
    }
    EXPECT_NEAR (cent (nulldurchgangHz (aus, rate, 0, 14000, 30000), 880.0), 0.0, 1.0);
    // Measuring begins 13872 samples after the change, when the old pitch has passed through the
    // latency. The first measurement ends at 44000, before the change. Seven semitones up from 440
    // Hz are about 659.3 Hz.
    EXPECT_NEAR (cent (nulldurchgangHz (aus, rate, 0, 62000, 30000), 440.0 * std::exp2 (7.0 / 12.0)), 0.0, 1.0);
}

TEST (Dehner, SpuelenGibtDenRestHeraus)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 24000, 0.5f, 1);
    Dehner d;
    d.konfiguriere (rate, 1, 4800, 1920, Dehner::Einsatz::schieber);
    strom (d, sinus, 512);
    const int latenz = d.eingangsLatenz() + d.ausgangsLatenz();
    // As long as the latency plus 100 ms, so that both the held-back tone and the silence after it
    // fit.
    juce::AudioBuffer<float> rest (1, latenz + 4800);
    d.spuele (rest.getArrayOfWritePointers(), rest.getNumSamples());
    // The last `latenz` input samples come out, then silence.
    EXPECT_NEAR (testhilfe::rms (rest, 0, 200, latenz - 400), 0.5f / std::sqrt (2.0f), 0.02f);
    EXPECT_LT (testhilfe::rms (rest, 0, latenz + 2400, 2400), 1e-3f);
}

struct TempoFall
{
    double tempo;
};

// The fixture has no state of its own; it carries the tempo from the instantiation below into the
// test body.
class DehnerTempo : public ::testing::TestWithParam<TempoFall>
{
};

TEST_P (DehnerTempo, LaengeFolgtDemTempoUndDieTonhoeheBleibt)
{
    const double tempo = GetParam().tempo;
    constexpr int quelle = 48000;
    const auto sinus = testhilfe::sinus (440.0, rate, quelle, 0.5f, 1);
    Dehner d;
    d.konfiguriere (rate, 1, 5760, 1440, Dehner::Einsatz::tempo);
    // Lead-in as the tempo stretcher feeds it: the latency at this speed.
    const int vorlauf = static_cast<int> (d.eingangsLatenz() + d.ausgangsLatenz() * tempo);
    // suche takes the lead-in before the first output is asked for. The input latency counts in
    // source samples, the output latency in output samples and is thus multiplied by the tempo:
    // 1000 of them at tempo 2 stand for 2000 source samples. Reading then goes on at vorlauf, or
    // that stretch would be heard twice.
    d.suche (sinus.getArrayOfReadPointers(), vorlauf, tempo);
    int lesen = vorlauf;
    double rest = 0.0;
    juce::AudioBuffer<float> aus (1, static_cast<int> (quelle / tempo) + 48000);
    aus.clear();
    std::vector<float> eingang (1024, 0.0f);
    for (int o = 0; o + 64 <= aus.getNumSamples(); o += 64)
    {
        // The fraction that floor cuts off is carried to the next call, so the input keeps pace
        // with the tempo over time. At a tempo of 1.1 the calls would take 70, 70 and 71 samples,
        // with 0.4, 0.8 and 0.2 left over.
        const double a = tempo * 64.0 + rest;
        const int n = static_cast<int> (std::floor (a));
        rest = a - n;
        // Past the end of the source, zeros go in, which pushes the tail of the tone out of the
        // instance. The output has an extra second of room for this.
        for (int i = 0; i < n; ++i)
            eingang[(size_t) i] = lesen + i < quelle ? sinus.getSample (0, lesen + i) : 0.0f;
        lesen += n;
        const float* e[1] = { eingang.data() };
        float* z[1] = { aus.getWritePointer (0) + o };
        d.verarbeite (e, n, z, 64);
    }
    EXPECT_EQ (d.unterlaeufe(), 0);
    const int soll = static_cast<int> (quelle / tempo);
    int ende = 0;
    for (int i = 0; i < aus.getNumSamples(); ++i)
        if (std::abs (aus.getSample (0, i)) > 0.1f)
            ende = i;
    // The stretched end smears over about one analysis window at the output's pace.
    EXPECT_NEAR (ende, soll, std::max (480.0, 600.0 / tempo)) << "tempo " << tempo;
    // Two places 50 samples apart are read, because one alone could fall on a zero crossing. Half
    // a period at 440 Hz is about 54.5 samples, so both can't be near a crossing at once.
    EXPECT_GT (std::abs (aus.getSample (0, 100)) + std::abs (aus.getSample (0, 150)), 0.0f) << "no leading silence";
    EXPECT_NEAR (cent (nulldurchgangHz (aus, rate, 0, soll / 4, soll / 2), 440.0), 0.0, 1.0);
}

// For 64 output samples these speeds take 16, 32, 128 and 256 input samples per call, well within
// the 1024 of the input buffer. The expected lengths run from 192000 down to 12000 samples.
INSTANTIATE_TEST_SUITE_P (DehnerTempi, DehnerTempo, ::testing::Values (TempoFall { 0.25 }, TempoFall { 0.5 }, TempoFall { 2.0 }, TempoFall { 4.0 }));

TEST (Dehner, StromAllokiertNichts)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 16384);
    juce::AudioBuffer<float> aus (2, 16384);
    for (const auto einsatz : { Dehner::Einsatz::schieber, Dehner::Einsatz::tempo })
    {
        Dehner d;
        d.konfiguriere (rate, 2, 4800, 1920, einsatz);
        // A change of transposition makes the library's resampler rebuild its filter on the next
        // call (two allocations inside it): callers change it between blocks, off the audio thread.
        d.setTransponierFaktor (1.5);
        strom (d, sinus, 512);   // warm
        VORNA_ERWARTE_ECHTZEITSICHER ({
            for (int runde = 0; runde < 8; ++runde)
            {
                // In tempo use the input grows from 64 to 344 samples against a fixed 64 of
                // output. A change of speed between calls must not allocate either, unlike a
                // change of transposition.
                const int nEin = einsatz == Dehner::Einsatz::tempo ? 64 + 40 * runde : 512;
                const int nAus = einsatz == Dehner::Einsatz::tempo ? 64 : 512;
                d.verarbeite (sinus.getArrayOfReadPointers(), nEin, aus.getArrayOfWritePointers(), nAus);
            }
            d.spuele (aus.getArrayOfWritePointers(), 512);
        });
    }
}

TEST (Dehner, UngueltigeFaktorenBleibenOhneWirkung)
{
    Dehner d;
    d.konfiguriere (rate, 1, 4800, 1920, Dehner::Einsatz::schieber);
    d.setTransponierFaktor (1.5);
    // Zero, negative, NaN and infinite factors are ignored and the last valid one stays. A finite
    // value that is too large is treated differently: 1000 is held to 16.
    for (const double f : { 0.0, -2.0, std::nan (""), HUGE_VAL })
        d.setTransponierFaktor (f);
    EXPECT_EQ (d.getTransponierFaktor(), 1.5);
    d.setTransponierFaktor (1000.0);
    EXPECT_EQ (d.getTransponierFaktor(), 16.0);
}
} // namespace

namespace
{
// A single NaN that got into the overlapping windows or the resampler's memory could spread
// through all later output. Both ways of use must therefore replace such samples on the way in and
// still deliver the tone.
TEST (Dehner, NichtEndlicheEingabeVergiftetNichts)
{
    const auto sauber = testhilfe::sinus (440.0, rate, 48000);
    const auto schmutzig = testhilfe::mitNichtEndlichen (sauber);
    for (const auto einsatz : { Dehner::Einsatz::tonhoehe, Dehner::Einsatz::schieber })
    {
        Dehner d;
        d.konfiguriere (rate, 2, 4800, 1920, einsatz);
        d.setTransponierFaktor (1.5);
        juce::AudioBuffer<float> aus (2, 48000);
        if (d.istStrom())
            aus = strom (d, schmutzig, 512);
        else
            d.verarbeite (schmutzig.getArrayOfReadPointers(), 48000, aus.getArrayOfWritePointers(), 48000);
        EXPECT_TRUE (testhilfe::alleEndlich (aus));
        // Still the tone, a fifth up, away from the repaired places.
        EXPECT_GT (testhilfe::rms (aus, 0, 36000, 8000), 0.2f) << static_cast<int> (einsatz);
    }
}
} // namespace
