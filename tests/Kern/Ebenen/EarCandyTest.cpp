// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EarCandy.h"
#include "Kern/Ebenen/Frequenz.h"
#include "Kern/Ebenen/KopieAbschluss.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using kvo::rek::KopieRezept;
using kvo::rek::MotorWerte;
using kvo::rek::wz::EarCandy;
using kvo::rek::wz::Rampe;

namespace
{
constexpr double rate = 48000.0;

// The settings that the tests vary; stelle fills in the rest with fixed numbers. With mix at 1 the
// echoes are at full level, and with shimmer at 0 the halo stays off unless a test turns it on.
struct Einstellung
{
    float zeitMs = 300.0f, fb = 0.5f, mix = 1.0f, shimmer = 0.0f, width = 0.5f, sparkle = 0.5f;
    int stack = 0;
    float halo = 0.5f;
    int plus24 = 0;
};

// As the chain sets the unit up.
void stelle (EarCandy& e, const Einstellung& s)
{
    // Clear first, then hand over the values: the ramps start from zero and rise to the new
    // targets, which ReglerSteigenVonNullUeberIhreLaenge relies on.
    e.leere();
    e.setWerte (s.zeitMs, s.fb, s.mix, s.shimmer, s.width, 0.0f, 0.25f, 0.3f, 0.7f, s.sparkle, s.stack, s.halo, 0.5f,
                s.plus24, 120.0f);
}

void fahre (EarCandy& e, juce::AudioBuffer<float>& b, bool stereo = true, int block = 512)
{
    // The unit works in place on a section of the buffer, so p moves on by one block and the last
    // section may be shorter. Its state runs on across the calls, and a second fahre continues the
    // same sound.
    for (int p = 0; p < b.getNumSamples(); p += block)
        e.verarbeite (b, p, std::min (block, b.getNumSamples() - p), stereo);
}

juce::AudioBuffer<float> stoss (int laenge, double hz, int ab, int dauer)
{
    // The burst starts at phase zero and is the same on both channels. ab + dauer must not exceed
    // laenge, as setSample does not extend the buffer.
    juce::AudioBuffer<float> b (2, laenge);
    b.clear();
    for (int i = 0; i < dauer; ++i)
        for (int k = 0; k < 2; ++k)
            b.setSample (k, ab + i, 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    return b;
}

// First sample from ab on where the wet signal's envelope reaches half of its peak in the window.
int einsatz (const juce::AudioBuffer<float>& nass, int ab, int fenster)
{
    // The threshold follows the peak inside the window, so quieter repeats are found just as well
    // as loud ones. A silent window has a peak of 0 and gives ab at once; the -1 remains for an
    // empty window.
    const float spitze = testhilfe::spitze (nass, 0, ab, fenster);
    for (int i = ab; i < ab + fenster; ++i)
        if (std::abs (nass.getSample (0, i)) >= 0.5f * spitze)
            return i;
    return -1;
}

KopieRezept rezept (float zeitMs, float fb, float shimmer)
{
    KopieRezept rz;
    rz.ecZeitMs = zeitMs;
    rz.ecFb = fb;
    rz.ecMix = 1.0f;
    rz.ecShimmer = shimmer;
    return rz;
}

MotorWerte motorWerte()
{
    MotorWerte w;
    // The same 120 that stelle passes as its last value, so units set up directly and those run by
    // the driver can be compared.
    w.ecHpHz = 120.0f;
    return w;
}

juce::AudioBuffer<float> nassAnteil (const juce::AudioBuffer<float>& aus, const juce::AudioBuffer<float>& ein)
{
    // The dry signal passes the unit unscaled even at full mix, so output minus input leaves the
    // echoes. If the output is longer, the part beyond the input is left as it is. The input needs
    // at least as many channels as the output.
    juce::AudioBuffer<float> n (aus);
    for (int k = 0; k < n.getNumChannels(); ++k)
        n.addFrom (k, 0, ein, k, 0, std::min (n.getNumSamples(), ein.getNumSamples()), -1.0f);
    return n;
}
} // namespace

TEST (EarCandyRampe, ZieleInnerhalbDerRundungBleibenUnbeachtet)
{
    struct Fall
    {
        const char* name;
        float erstes, zweites;
        bool neuerLauf;
    };
    // A new target starts a run only if it differs by more than rounding. One ulp beside 0.5 or
    // the smallest normal number beside 0 does not count; a step of 0.0001 does.
    const Fall faelle[] = {
        { "gleich", 0.5f, 0.5f, false },
        { "ein ulp", 0.5f, std::nextafter (0.5f, 1.0f), false },
        { "kleinste normale Zahl", 0.0f, std::numeric_limits<float>::min(), false },
        { "deutlich anders", 0.5f, 0.5001f, true },
    };
    for (const auto& f : faelle)
    {
        Rampe rp;
        rp.setLaenge (100);
        rp.setZiel (f.erstes);
        // Run the ramp out first. Otherwise laeuft would still report the run to the first target,
        // and the second one could not be judged.
        for (int i = 0; i < 100; ++i)
            rp.naechster();
        ASSERT_EQ (rp.getWert(), f.erstes) << f.name;
        rp.setZiel (f.zweites);
        EXPECT_EQ (rp.laeuft(), f.neuerLauf) << f.name;
    }
    // Zero length jumps; otherwise the target is hit exactly on the last step.
    Rampe sprung;
    sprung.setZiel (0.7f);
    EXPECT_EQ (sprung.getWert(), 0.7f);
    // Three steps of a third of 0.1 need not add up to exactly 0.1 in float. The last step has to
    // set the target itself, which is why EXPECT_EQ is used here.
    Rampe lauf;
    lauf.setLaenge (3);
    lauf.setZiel (0.1f);
    lauf.naechster();
    lauf.naechster();
    EXPECT_LT (lauf.getWert(), 0.1f);
    EXPECT_EQ (lauf.naechster(), 0.1f);
}

TEST (EarCandy, ReglerSteigenVonNullUeberIhreLaenge)
{
    struct Fall
    {
        double r;
        EarCandy::Regler regler;
        int laenge;
        float ziel;
    };
    // The lengths are times, not sample counts: 30 ms for rFb and rMix, 50 ms for rSh and rWd. At
    // 44.1 kHz that makes 1323 and 2205 samples.
    const Fall faelle[] = {
        { 48000.0, EarCandy::rFb, 1440, 0.5f },  { 48000.0, EarCandy::rMix, 1440, 1.0f },
        { 48000.0, EarCandy::rSh, 2400, 0.3f },  { 48000.0, EarCandy::rWd, 2400, 0.5f },
        { 44100.0, EarCandy::rFb, 1323, 0.5f },  { 44100.0, EarCandy::rWd, 2205, 0.5f },
    };
    for (const auto& f : faelle)
    {
        EarCandy e;
        e.bereite (f.r);
        Einstellung s;
        // The default of 0 would give the shimmer ramp nothing to climb to, and its case expects
        // 0.3.
        s.shimmer = 0.3f;
        stelle (e, s);
        EXPECT_EQ (e.regler (f.regler).getWert(), 0.0f);
        auto b = testhilfe::stille (f.laenge);
        // Split one sample before the end: after laenge - 1 samples the target is not yet reached,
        // and the single sample after it must land on it exactly. This catches a ramp that is one
        // step too short or too long.
        e.verarbeite (b, 0, f.laenge - 1, true);
        EXPECT_LT (e.regler (f.regler).getWert(), f.ziel) << f.r << " " << f.regler;
        e.verarbeite (b, f.laenge - 1, 1, true);
        EXPECT_EQ (e.regler (f.regler).getWert(), f.ziel) << f.r << " " << f.regler;
    }
}

TEST (EarCandy, VerzoegerungGleitetVonDerStartlaengeUndHaeltEinenBlock)
{
    // The share of the remaining distance covered per sample with a time constant of 50 ms, about
    // 0.000417 at 48 kHz.
    const double c = 1.0 - std::exp (-1.0 / (0.05 * rate));
    struct Fall
    {
        float zeitMs;
        float ende;    // after 10 s of blocks
    };
    // 1 ms and 8 ms are 48 and 384 samples, less than a block, so the delay settles at the block
    // length of 512. The -1 stands for no such limit: 600 ms reaches its own target.
    for (const auto& f : { Fall { 1.0f, 512.0f }, Fall { 8.0f, 512.0f }, Fall { 600.0f, -1.0f } })
    {
        EarCandy e;
        e.bereite (rate);
        Einstellung s;
        s.zeitMs = f.zeitMs;
        stelle (e, s);
        EXPECT_EQ (e.verzoegerung(), 15435.0f);
        auto b = testhilfe::stille (512);
        e.verarbeite (b, 0, 512, true);
        // The shifter's latency already delays the echo, so it is taken off the time that was set:
        // 600 ms are 28800 samples less that latency. The result doesn't go below 1.
        const double ziel = std::max (1.0, rate * f.zeitMs / 1000.0 - e.latenz());
        // One block moves the delay by 512 * c, about 21 percent of the distance, in one linear
        // step and not by an exponential. With a target of 1 it would go from 15435 to roughly
        // 12143.
        EXPECT_NEAR (e.verzoegerung(), std::max (512.0, 15435.0 + (ziel - 15435.0) * 512.0 * c), 0.05) << f.zeitMs;
        for (int i = 0; i < 1000; ++i)
            e.verarbeite (b, 0, 512, true);
        EXPECT_NEAR (e.verzoegerung(), f.ende > 0.0f ? f.ende : ziel, 0.01) << f.zeitMs;
    }
}

// The feedback runs through the octave shifter, so each round adds an octave. The burst begins at
// sample 24000 and the spacing is 14400: the first echo is due at 38400 with 880 Hz, the second at
// 52800 with 1760 Hz.
TEST (EarCandy, EchoKommtEineOktaveHoeherUndSteigtMitJederWiederholung)
{
    constexpr int zeitMs = 300;
    const int ab = static_cast<int> (0.5 * rate), dauer = static_cast<int> (0.05 * rate);
    const auto ein = stoss (static_cast<int> (1.5 * rate), 440.0, ab, dauer);
    auto aus = ein;
    EarCandy e;
    e.bereite (rate);
    Einstellung s;
    s.zeitMs = zeitMs;
    s.fb = 0.7f;
    stelle (e, s);
    fahre (e, aus);
    EXPECT_TRUE (e.schimmerLeer());
    const auto nass = nassAnteil (aus, ein);
    const int abstand = static_cast<int> (rate * zeitMs / 1000.0);
    struct Wiederholung
    {
        int nummer;
        double hz;
    };
    for (const auto& w : { Wiederholung { 1, 880.0 }, Wiederholung { 2, 1760.0 } })
    {
        const int erwartet = ab + w.nummer * abstand;
        // The search window reaches half a spacing to either side of the expected place, so it
        // can't pick up the neighbouring echo's onset in its stead.
        const int da = einsatz (nass, erwartet - abstand / 2, abstand);
        EXPECT_NEAR (da, erwartet, 0.005 * rate) << w.nummer;
        // Measured from 10 to 40 ms into the echo. The burst lasts 50 ms, so its onset and its end
        // stay outside.
        const double hz = ebenentest::nulldurchgangHz (nass, rate, 0, da + static_cast<int> (0.01 * rate),
                                                       static_cast<int> (0.03 * rate));
        EXPECT_NEAR (ebenentest::cent (hz, w.hz), 0.0, 15.0) << w.nummer;
    }
}

TEST (EarCandy, Plus24WaehltDasIntervallDesDrittenSchiebers)
{
    struct Fall
    {
        int plus24, halbtoene;
    };
    // Only 1 and 2 choose another interval, two octaves or an octave and a fifth. Any other number
    // tried here, negative or too large, falls back to one octave.
    for (const auto& f : { Fall { 1, 24 }, Fall { 2, 19 }, Fall { 0, 12 }, Fall { 3, 12 }, Fall { -1, 12 } })
    {
        EarCandy e;
        e.bereite (rate);
        Einstellung s;
        s.plus24 = f.plus24;
        stelle (e, s);
        EXPECT_EQ (e.intervall3(), f.halbtoene) << f.plus24;
        EXPECT_DOUBLE_EQ (e.faktor3(), std::exp2 (f.halbtoene / 12.0)) << f.plus24;
        // The count starts at 12 semitones, so choosing 12 is no change. Handing over the same
        // setting again must not count either, as the second stelle shows.
        const int wechsel = e.intervallWechsel3();
        EXPECT_EQ (wechsel, f.halbtoene == 12 ? 0 : 1) << f.plus24;
        stelle (e, s);
        EXPECT_EQ (e.intervallWechsel3(), wechsel) << "same interval handed again: " << f.plus24;
    }
    EarCandy e;
    e.bereite (rate);
    Einstellung s;
    s.stack = 2;
    stelle (e, s);
    // The second stack setting puts the second shifter a fifth up: seven semitones, a factor of
    // about 1.498.
    EXPECT_DOUBLE_EQ (e.faktor2(), std::exp2 (7.0 / 12.0));
}

TEST (EarCandy, MonoLiestKanalNullUndLaesstDieBreiteAus)
{
    const auto quelle = testhilfe::rauschen (7, static_cast<int> (0.4 * rate), 0.3f, 1);
    // Three times the length of the noise, so that the echoes after its end are compared as well.
    juce::AudioBuffer<float> mono (2, quelle.getNumSamples() * 3);
    mono.clear();
    mono.copyFrom (0, 0, quelle, 0, 0, quelle.getNumSamples());
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (1, i, 0.125f);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    Einstellung s;
    s.shimmer = 0.6f;
    s.stack = 1;
    EarCandy a, b;
    a.bereite (rate);
    b.bereite (rate);
    stelle (a, s);
    // The mono unit keeps a width of 0.5 while the stereo one gets 0. Equal bits then mean that
    // mono use ignores the width altogether.
    s.width = 0.0f;
    stelle (b, s);
    fahre (a, mono, false);
    fahre (b, stereo, true);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (1, i), 0.125f) << i;
    // These buffers refer to the samples of mono and stereo without copying them, so channel 0 can
    // be compared on its own.
    const juce::AudioBuffer<float> links (mono.getArrayOfWritePointers(), 1, mono.getNumSamples());
    const juce::AudioBuffer<float> bezug (stereo.getArrayOfWritePointers(), 1, stereo.getNumSamples());
    EXPECT_TRUE (testhilfe::bitgleich (links, bezug));
    // Start and not length is the last argument here: the tail after the noise is measured, to
    // show that there were echoes to compare at all.
    EXPECT_GT (testhilfe::rms (nassAnteil (links, quelle), 0, quelle.getNumSamples()), 1e-3f);
}

TEST (EarCandy, NichtEndlicherWertLeertDenKlangNachDemBlock)
{
    // The bad sample lies at 14880, shortly after the noise ends at 14400, so what is heard
    // afterwards is echo and not input.
    const int laenge = static_cast<int> (2.0 * rate), nanBei = static_cast<int> (0.31 * rate);
    juce::AudioBuffer<float> ein (2, laenge);
    ein.clear();
    const auto rausch = testhilfe::rauschen (3, static_cast<int> (0.3 * rate), 0.3f);
    for (int k = 0; k < 2; ++k)
        ein.copyFrom (k, 0, rausch, k, 0, rausch.getNumSamples());
    const auto rz = rezept (250.0f, 0.6f, 0.7f);
    const MotorWerte werte = motorWerte();

    auto sauber = ein;
    kvo::rek::wz::treibeEarCandy<EarCandy> (sauber, rz, werte, laenge, rate);
    auto kaputt = ein;
    kaputt.setSample (0, nanBei, std::numeric_limits<float>::quiet_NaN());
    kvo::rek::wz::treibeEarCandy<EarCandy> (kaputt, rz, werte, laenge, rate);

    EXPECT_TRUE (testhilfe::alleEndlich (kaputt));
    // The unit works through the block that holds the bad value and clears itself at its end:
    // 14880 / 512 gives block 29, so the clean stretch begins at 15360.
    const int nachBlock = (nanBei / 512 + 1) * 512;
    EXPECT_EQ (kaputt.getSample (0, nanBei), 0.0f);
    // The undisturbed run is still audible after that block. Without this the silence demanded
    // below might be nothing but a tail that had ended anyway.
    EXPECT_GT (testhilfe::spitze (sauber, -1, nachBlock, laenge - nachBlock), 0.01f);
    // Only the widener's short line (16 ms) keeps its values, and what it holds still passes the
    // wet high-pass.
    const int breite = static_cast<int> (0.016 * rate) + 512;
    EXPECT_LT (testhilfe::spitze (kaputt, -1, nachBlock + breite, laenge - nachBlock - breite), 1e-6f);
}

TEST (EarCandy, RuhtNachDemAbklingenUndWachtBeimNaechstenLautenBlockAuf)
{
    const int laenge = static_cast<int> (5.0 * rate), weck = static_cast<int> (4.0 * rate);
    juce::AudioBuffer<float> ein (2, laenge);
    ein.clear();
    const auto rausch = testhilfe::rauschen (11, static_cast<int> (rate), 0.3f);
    for (int k = 0; k < 2; ++k)
    {
        ein.copyFrom (k, 0, rausch, k, 0, rausch.getNumSamples());
        // A short burst at 4 s, long after the echoes of the first second have died out, to see
        // the driver take up work again.
        ein.copyFrom (k, weck, rausch, k, 0, 2400);
    }
    const auto rz = rezept (200.0f, 0.3f, 0.0f);
    const MotorWerte werte = motorWerte();
    auto aus = ein;
    kvo::rek::wz::treibeEarCandy<EarCandy> (aus, rz, werte, laenge, rate);

    // The same unit without the driver's rest, to see where its echoes die out.
    auto frei = ein;
    EarCandy e;
    e.bereite (rate);
    e.leere();
    // These numbers must match what the driver makes of the recipe and the motor values, or the
    // bitwise comparison below would fail for reasons that have nothing to do with resting.
    e.setWerte (200.0f, 0.3f, 1.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.3f, 0.7f, rz.ecSparkle, 0, rz.ecHalo, 0.5f, 0, 120.0f);
    fahre (e, frei);
    int letzteLaut = -1;
    // The search begins after 1 s, where the input has ended, so the last sample above 1e-5
    // belongs to the echoes. It stops before the wake-up burst.
    for (int i = static_cast<int> (rate); i < weck; ++i)
        if (std::abs (frei.getSample (0, i)) > 1e-5f || std::abs (frei.getSample (1, i)) > 1e-5f)
            letzteLaut = i;
    ASSERT_GT (letzteLaut, static_cast<int> (rate));
    const int T = kvo::rek::wz::earCandySchwanz (rate);
    // The rest is due once a full tail length T has passed after the block with the last audible
    // sample. Since T need not be a multiple of 512, the checks leave one block of play on both
    // sides: bits equal to the free run before it, exact zeros after it.
    const int ruhe = (letzteLaut / 512 + 1) * 512 + T;
    ASSERT_LT (ruhe + 512, weck);
    const juce::AudioBuffer<float> bisRuhe (aus.getArrayOfWritePointers(), 2, ruhe - 512);
    const juce::AudioBuffer<float> freiBisRuhe (frei.getArrayOfWritePointers(), 2, ruhe - 512);
    EXPECT_TRUE (testhilfe::bitgleich (bisRuhe, freiBisRuhe));
    EXPECT_EQ (testhilfe::spitze (aus, -1, ruhe + 512, weck - ruhe - 512), 0.0f);
    // Re-armed: the wake-up burst comes back as an echo.
    const int echoBei = weck + static_cast<int> (0.2 * rate);
    EXPECT_GT (testhilfe::spitze (aus, -1, echoBei, 4800), 1e-3f);
}

TEST (EarCandy, GrenzlaufSechzigSekundenLang)
{
    struct Fall
    {
        const char* name;
        float wert;    // every setting
        int stack, plus24;
    };
    const Fall faelle[] = {
        { "unten", -1.0e9f, -5, -5 },
        { "oben", 1.0e9f, 1, 1 },
        { "stapel zwei", 1.0f, 2, 2 },
        { "nicht endlich", std::numeric_limits<float>::quiet_NaN(), 9, 9 },
    };
    const int laenge = static_cast<int> (60.0 * rate);
    // Noise at eight times full scale, so the limits inside the unit have to act and not only the
    // limits on its settings.
    auto ein = testhilfe::rauschen (5, laenge, 8.0f);
    for (const auto& f : faelle)
    {
        auto b = ein;
        EarCandy e;
        e.bereite (rate);
        e.leere();
        const float v = f.wert;
        // The one value goes into every float setting at once: far below its range, far above it,
        // and NaN. The two integer settings get their own numbers, among them ones that name no
        // stack and no interval.
        e.setWerte (v, v, v, v, v, v, v, v, v, v, f.stack, v, v, f.plus24, v);
        fahre (e, b);
        ASSERT_TRUE (testhilfe::alleEndlich (b)) << f.name;
        float abweichung = 0.0f;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < laenge; ++i)
                abweichung = std::max (abweichung, std::abs (b.getSample (k, i) - ein.getSample (k, i)));
        // Output minus input is the wet part. It must stay within 1.2 although the input reaches
        // 8, so the feedback can't build up over the minute.
        EXPECT_LE (abweichung, 1.2f) << f.name;
    }
}

TEST (EarCandy, ZweiKopienKlingenAufEinerUndAchtAufgabenGleich)
{
    const int laenge = static_cast<int> (2.0 * rate);
    KopieRezept a, b;
    a.ecShimmer = 0.8f;
    a.ecStack = true;
    a.ecPlus24 = true;
    b.ecZeitMs = 180.0f;
    b.ecFb = 0.8f;
    const MotorWerte werte = motorWerte();
    const KopieRezept* rezepte[2] = { &a, &b };
    // Each call makes its own noise from the index and its own unit through the driver. The tasks
    // share only data that they read, so any difference would come from state hidden in the unit.
    const auto rendere = [&] (int welche) {
        auto p = testhilfe::rauschen (static_cast<std::uint64_t> (welche + 1), laenge, 0.3f);
        kvo::rek::wz::treibeEarCandy<EarCandy> (p, *rezepte[welche], werte, laenge, rate);
        return p;
    };
    const juce::AudioBuffer<float> bezug[2] = { rendere (0), rendere (1) };
    for (int lauf = 0; lauf < 2; ++lauf)
    {
        // Sized before the threads start: each one writes to its own element, and the vector never
        // moves them meanwhile.
        std::vector<juce::AudioBuffer<float>> ergebnis (8);
        std::vector<std::thread> faeden;
        // t is captured by value because the loop goes on counting while the thread starts. Its
        // parity picks the recipe, so four copies of each kind run side by side.
        for (int t = 0; t < 8; ++t)
            faeden.emplace_back ([&, t] { ergebnis[(size_t) t] = rendere (t % 2); });
        for (auto& f : faeden)
            f.join();
        for (int t = 0; t < 8; ++t)
            EXPECT_TRUE (testhilfe::bitgleich (ergebnis[(size_t) t], bezug[t % 2])) << "lauf " << lauf << " task " << t;
    }
}

TEST (EarCandy, VerarbeiteIstEchtzeitsicher)
{
    for (const int block : { 512, 16384 })
    {
        EarCandy e;
        e.bereite (rate);
        Einstellung s;
        s.shimmer = 0.9f;
        s.stack = 1;
        s.plus24 = 1;
        stelle (e, s);
        auto b = testhilfe::rauschen (9, block, 0.5f);
        // From the first block on: the shifters' resamplers were built in bereite and setWerte.
        for (int i = 0; i < 20; ++i)
            VORNA_ERWARTE_ECHTZEITSICHER (e.verarbeite (b, 0, block, true));
        // A bad value clears the sound inside the call.
        b.setSample (1, block / 2, std::numeric_limits<float>::infinity());
        // Clearing must reuse the memory that is already there. Giving it back or fetching new
        // memory would also count against the guard.
        VORNA_ERWARTE_ECHTZEITSICHER (e.verarbeite (b, 0, block, true));
        // The halo switching off clears its state inside the call.
        s.shimmer = 0.0f;
        e.setWerte (s.zeitMs, s.fb, s.mix, s.shimmer, s.width, 0.0f, 0.25f, 0.3f, 0.7f, s.sparkle, s.stack, s.halo,
                    0.5f, s.plus24, 120.0f);
        // Fresh noise, because b has been through the unit many times and had a value written into
        // it that isn't finite.
        auto r = testhilfe::rauschen (10, block, 0.5f);
        // The shimmer ramp needs 50 ms, or 2400 samples, to reach zero. Eight blocks of 512 are
        // 4096, enough for the halo to go silent and be cleared within a guarded call.
        for (int i = 0; i < 8; ++i)
            VORNA_ERWARTE_ECHTZEITSICHER (e.verarbeite (r, 0, block, false));
        EXPECT_TRUE (e.schimmerLeer()) << block;
    }
}

// Its three parts on three threads give the copy bit for bit as one after the other: with the
// halo and both stacks, across a tail that dies away and wakes again, through non-finite input
// (which silences the unit mid-stream), mono and stereo.
TEST (EarCandy, NebeneinanderBitgleichNacheinander)
{
    // A lower rate keeps the runs short; 3.5 s are 56000 samples.
    constexpr double r = 16000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float unendlich = std::numeric_limits<float>::infinity();
    struct Fall
    {
        const char* was;
        float shimmer, halo, fb;
        bool stack, plus24;
        int kanaele;
        bool pausen;            // sound, 2 s of silence (a short tail dies away), sound again
        std::vector<std::pair<float, float>> kaputt;    // (second, value) written into channel 0
    };
    // The cases differ in what could upset the split into threads: a full halo, a low feedback
    // whose tail ends in the pause, a unit that is cleared twice mid-stream, and a single channel.
    const Fall faelle[] = {
        { "voller Halo mit Stapel", 1.0f, 1.0f, 0.6f, true, false, 2, false, {} },
        { "kurzer Schwanz, plus 24, Pausen", 0.2f, 0.0f, 0.1f, false, true, 2, true, {} },
        { "NaN und unendlich im Eingang", 1.0f, 0.7f, 0.6f, true, true, 2, true, { { 0.2f, nan }, { 2.5f, unendlich } } },
        { "mono", 0.8f, 0.3f, 0.1f, true, false, 1, true, {} },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        const int laenge = static_cast<int> (3.5 * r);
        juce::AudioBuffer<float> ein (f.kanaele, laenge);
        ein.clear();
        const auto rausch = testhilfe::rauschen (4, laenge, 0.3f);
        for (int k = 0; k < f.kanaele; ++k)
            for (int i = 0; i < laenge; ++i)
            {
                const double t = i / r;
                // Silent from 0.3 to 2.3 s and again from 2.9 s, so the unit can come to rest,
                // wake up and fade once more.
                const bool still = f.pausen && ((t > 0.3 && t < 2.3) || t > 2.9);
                ein.setSample (k, i, still ? 0.0f : 0.5f * rausch.getSample (k % 2, i));
            }
        // Written last, so that the noise doesn't cover them. Both places, samples 3200 and 40000,
        // fall in loud stretches.
        for (const auto& [sekunde, wert] : f.kaputt)
            ein.setSample (0, static_cast<int> (sekunde * r), wert);

        auto rz = rezept (120.0f, f.fb, f.shimmer);
        rz.ecHalo = f.halo;
        rz.ecStack = f.stack;
        rz.ecPlus24 = f.plus24;
        const MotorWerte werte = motorWerte();
        auto nacheinander = ein, nebeneinander = ein;
        kvo::rek::wz::treibeEarCandy<EarCandy> (nacheinander, rz, werte, laenge, r);
        kvo::rek::wz::treibeEarCandyNebeneinander (nebeneinander, rz, werte, laenge, r, false);
        ASSERT_EQ (nacheinander.getNumChannels(), nebeneinander.getNumChannels());
        // memcmp compares the stored bits. Compared as numbers, 0 and -0 would pass as equal and
        // two identical NaNs as different.
        for (int k = 0; k < f.kanaele; ++k)
            EXPECT_EQ (std::memcmp (nacheinander.getReadPointer (k), nebeneinander.getReadPointer (k),
                                    sizeof (float) * static_cast<std::size_t> (laenge)),
                       0)
                << "Kanal " << k;
    }
}
