// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Effekte/Filterpaar.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
constexpr double rate = 48000.0;

// Calls the shared helper of the same name by its full qualification and lets the filter see block
// boundaries, which a single large call would hide.
void inBloecken (Filterpaar& f, juce::AudioBuffer<float>& b, int block = 512)
{
    testhilfe::inBloecken (b, block, [&] (juce::AudioBuffer<float>& teil) { f.verarbeite (teil); });
}

// Compares with exactly 0.0, because noise that has run through a section leaves at least a small
// remainder in s1 or s2. A NaN state also counts as not empty.
bool zustaendeLeer (const Filterpaar& f)
{
    auto leer = [] (const std::array<Filterpaar::Sektion, 2>& s)
    { return s[0].s1 == 0.0 && s[0].s2 == 0.0 && s[1].s1 == 0.0 && s[1].s2 == 0.0; };
    return leer (f.hochpass.sektion) && leer (f.tiefpass.sektion) && leer (f.glocken[0].sektion)
           && leer (f.glocken[1].sektion);
}

// Gain in dB of a sine through a prepared filter pair, after the glides and fades have settled.
double gainDb (const std::function<void (Filterpaar&)>& einstellen, double hz)
{
    Filterpaar f;
    f.bereite (rate, 2);
    // The settings are applied after bereite, so the filters fade in from their off state. The
    // level is taken from frame 24000 on, 0.5 s in, long after the 5 ms fade and the glides with
    // their 15 ms time constant.
    einstellen (f);
    const auto ein = testhilfe::sinus (hz, rate, 48000);
    auto aus = ein;
    inBloecken (f, aus);
    return testhilfe::pegelDb (ein, aus, 24000);
}
} // namespace

TEST (Filterpaar, AllesAusIstBitgleichUndRuehrtKeinenZustandAn)
{
    Filterpaar f;
    f.bereite (rate, 2);
    f.setGrenze (f.hochpass, false, 300.0f, 2.0f);
    f.setGrenze (f.tiefpass, false, 2000.0f, 2.0f);
    f.setGlocke (0, 1000.0f, 0.0005f, 1.2f); // below the 0 dB threshold
    f.setGlocke (1, 3000.0f, 0.0f, 1.2f);
    const auto quelle = testhilfe::rauschen (11, 4096);
    auto b = quelle;
    inBloecken (f, b);
    // Bit equality is stricter than a level check: a filter that ran with neutral coefficients
    // could still change the last bits by rounding. The empty states confirm that the sections
    // were not run at all.
    EXPECT_TRUE (testhilfe::bitgleich (b, quelle));
    EXPECT_TRUE (zustaendeLeer (f));
}

TEST (Filterpaar, GrenzfrequenzUndResonanzStimmen)
{
    struct Fall
    {
        bool hoch;
        float hz, q;
        double messHz, erwartetDb, toleranzDb;
    };
    // At the cutoff the gain equals Q: 20 log10(0.707) = -3.01 dB and 20 log10(4) = 12.04 dB. One
    // octave into the stop band a second-order filter with Q 0.707 gives -10 log10(1 + 2^4) =
    // -12.3 dB.
    const Fall faelle[] = {
        { true, 200.0f, 0.707f, 200.0, -3.01, 0.2 },   { true, 200.0f, 0.707f, 100.0, -12.3, 0.5 },
        { true, 200.0f, 0.707f, 1600.0, 0.0, 0.1 },    { true, 2000.0f, 0.707f, 2000.0, -3.01, 0.2 },
        { false, 1000.0f, 0.707f, 1000.0, -3.01, 0.2 }, { false, 1000.0f, 0.707f, 2000.0, -12.3, 0.6 },
        { false, 8000.0f, 0.707f, 8000.0, -3.01, 0.3 }, { false, 1000.0f, 4.0f, 1000.0, 12.04, 0.3 },
    };
    for (const auto& c : faelle)
    {
        const double db = gainDb ([&] (Filterpaar& f) { f.setGrenze (c.hoch ? f.hochpass : f.tiefpass, true, c.hz, c.q); },
                                  c.messHz);
        EXPECT_NEAR (db, c.erwartetDb, c.toleranzDb) << (c.hoch ? "high-pass " : "low-pass ") << c.hz << " Hz, Q " << c.q
                                                     << ", measured at " << c.messHz << " Hz";
    }
}

TEST (Filterpaar, GlockeHebtUndSenktIhrBand)
{
    struct Fall
    {
        float hz, db, q;
        double messHz, erwartetDb, toleranzDb;
    };
    // The last row asks for 24 dB and expects 18, so it also covers the gain limit. The second row
    // measures a decade below the centre, where the bell must leave the level almost alone.
    const Fall faelle[] = {
        { 1000.0f, 6.0f, 1.2f, 1000.0, 6.0, 0.1 },   { 1000.0f, 6.0f, 1.2f, 100.0, 0.0, 0.3 },
        { 3000.0f, -12.0f, 2.0f, 3000.0, -12.0, 0.2 }, { 500.0f, 24.0f, 1.0f, 500.0, 18.0, 0.2 },
    };
    for (int glocke = 0; glocke < 2; ++glocke)
        for (const auto& c : faelle)
        {
            const double db = gainDb ([&] (Filterpaar& f) { f.setGlocke (glocke, c.hz, c.db, c.q); }, c.messHz);
            EXPECT_NEAR (db, c.erwartetDb, c.toleranzDb)
                << "bell " << glocke << ": " << c.hz << " Hz " << c.db << " dB, measured at " << c.messHz << " Hz";
        }
}

// Settings outside the ranges behave like the range limits (up to the float spelling of the limit).
TEST (Filterpaar, GrenzwerteWerdenEingehalten)
{
    using Einstellung = std::function<void (Filterpaar&)>;
    struct Fall
    {
        const char* name;
        Einstellung draussen, grenze;
    };
    // Worked limits: 19998 × 2 = 39996 Hz has to act like 21600 Hz, which is 0.45 × 48000, and a
    // bell gain of 40 dB like 18 dB. The last two rows set both bells at once, one below the lower
    // limit and one above the upper, so a single run checks both ends.
    const Fall faelle[] = {
        { "high-pass below 20 Hz", [] (Filterpaar& f) { f.setGrenze (f.hochpass, true, 3.0f, 0.707f); },
          [] (Filterpaar& f) { f.setGrenze (f.hochpass, true, 20.0f, 0.707f); } },
        { "low-pass above 0.45 rate", [] (Filterpaar& f) { f.setGrenze (f.tiefpass, true, 19998.0f * 2.0f, 0.707f); },
          [] (Filterpaar& f) { f.setGrenze (f.tiefpass, true, 21600.0f, 0.707f); } },
        { "pass Q above 6", [] (Filterpaar& f) { f.setGrenze (f.tiefpass, true, 800.0f, 40.0f); },
          [] (Filterpaar& f) { f.setGrenze (f.tiefpass, true, 800.0f, 6.0f); } },
        { "pass Q below 0.707", [] (Filterpaar& f) { f.setGrenze (f.hochpass, true, 800.0f, 0.1f); },
          [] (Filterpaar& f) { f.setGrenze (f.hochpass, true, 800.0f, 0.707f); } },
        { "bell gain above 18 dB", [] (Filterpaar& f) { f.setGlocke (0, 900.0f, 40.0f, 1.0f); },
          [] (Filterpaar& f) { f.setGlocke (0, 900.0f, 18.0f, 1.0f); } },
        { "bell gain below -18 dB", [] (Filterpaar& f) { f.setGlocke (1, 900.0f, -40.0f, 1.0f); },
          [] (Filterpaar& f) { f.setGlocke (1, 900.0f, -18.0f, 1.0f); } },
        { "bell Q range", [] (Filterpaar& f) { f.setGlocke (0, 900.0f, 6.0f, 0.01f); f.setGlocke (1, 5000.0f, 6.0f, 30.0f); },
          [] (Filterpaar& f) { f.setGlocke (0, 900.0f, 6.0f, 0.3f); f.setGlocke (1, 5000.0f, 6.0f, 8.0f); } },
        { "bell frequency range", [] (Filterpaar& f) { f.setGlocke (0, 1.0f, 6.0f, 1.0f); f.setGlocke (1, 90000.0f, 6.0f, 1.0f); },
          [] (Filterpaar& f) { f.setGlocke (0, 20.0f, 6.0f, 1.0f); f.setGlocke (1, 21600.0f, 6.0f, 1.0f); } },
    };
    const auto quelle = testhilfe::rauschen (12, 8192);
    for (const auto& c : faelle)
    {
        Filterpaar a, b;
        a.bereite (rate, 2);
        b.bereite (rate, 2);
        c.draussen (a);
        c.grenze (b);
        auto x = quelle, y = quelle;
        inBloecken (a, x);
        inBloecken (b, y);
        // Holds the largest difference between the two outputs over both channels, so one
        // deviating sample is enough to fail the case.
        float abstand = 0.0f;
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < x.getNumSamples(); ++i)
                abstand = std::max (abstand, std::abs (x.getSample (k, i) - y.getSample (k, i)));
        EXPECT_LT (abstand, 1e-5f) << c.name;
        // Two filters that both did nothing would also agree perfectly. This makes sure the
        // settings really changed the signal.
        EXPECT_FALSE (testhilfe::bitgleich (x, quelle)) << c.name;
    }
}

TEST (Filterpaar, EinUndAusschaltenBlendetUeberFuenfMillisekunden)
{
    Filterpaar f;
    f.bereite (rate, 2);
    f.setGrenze (f.tiefpass, true, 200.0f, 0.707f);
    const auto quelle = testhilfe::sinus (3000.0, rate, 1200);
    auto b = quelle;
    int voll = -1;
    for (int i = 0; i < 1200; ++i)
    {
        // This buffer only refers to the memory of b at frame i, so verarbeite writes its result
        // straight into b. Feeding single frames makes the mix visible after every step.
        juce::AudioBuffer<float> eins (b.getArrayOfWritePointers(), 2, i, 1);
        f.verarbeite (eins);
        // After 120 of the 240 fade frames, 2.5 ms at 48 kHz, the mix has to be half-way.
        if (i == 119)
        {
            EXPECT_NEAR (f.tiefpass.mischung, 0.5f, 0.01f);
        }
        // Records the number of frames processed when the mix first reaches 1, hence i + 1. It
        // stays at -1 if that never happens, which fails the check for 5 ms × 48000 = 240 frames.
        if (voll < 0 && f.tiefpass.mischung >= 1.0f)
            voll = i + 1;
    }
    EXPECT_NEAR (voll, 240, 1);
    // No click: the steps stay those of the sine itself.
    EXPECT_LE (testhilfe::groessterSprung (b, 0), testhilfe::groessterSprung (quelle, 0) * 1.01f);

    // Off again: it fades out over the same time and then leaves the signal alone.
    f.setGrenze (f.tiefpass, false, 200.0f, 0.707f);
    // One frame more than the 240 of the fade leaves room for rounding in the mix steps. The mix
    // must then be exactly 0, since any remainder would break the bit comparison that follows.
    auto aus = testhilfe::sinus (3000.0, rate, 241);
    f.verarbeite (aus);
    EXPECT_EQ (f.tiefpass.mischung, 0.0f);
    const auto danach = testhilfe::rauschen (13, 1024);
    auto c = danach;
    f.verarbeite (c);
    EXPECT_TRUE (testhilfe::bitgleich (c, danach));
}

// A high-pass switched on while faded out starts at its new setting instead of gliding there.
TEST (Filterpaar, EinschaltenBeginntBeiDerNeuenEinstellung)
{
    Filterpaar f;
    f.setGrenze (f.hochpass, true, 5000.0f, 0.707f);
    f.bereite (rate, 2);
    f.setGrenze (f.hochpass, false, 5000.0f, 0.707f);
    // 600 frames outlast the 240-frame fade, so the high-pass is fully out before it is switched
    // on again. Switched on earlier, it would still be audible and this would be a different case.
    auto aus = testhilfe::stille (600);
    inBloecken (f, aus);
    f.setGrenze (f.hochpass, true, 20.0f, 0.707f);
    // aktLog holds the base-2 logarithm of the frequency in Hz. It is read before another block is
    // processed, so a glide cannot have brought it from 5000 to 20 Hz.
    EXPECT_NEAR (std::exp2 (f.hochpass.aktLog), 20.0, 1e-9);
}

TEST (Filterpaar, GlockenverstaerkungGleitetInSchrittenAlleZweiunddreissigFrames)
{
    Filterpaar f;
    f.bereite (rate, 2);
    f.setGlocke (0, 1000.0f, 6.0f, 1.2f);
    // Back from 0 dB the bell starts at its new frequency and Q; only the gain fades in.
    EXPECT_NEAR (std::exp2 (f.glocken[0].aktLog), 1000.0, 1e-9);
    EXPECT_NEAR (f.glocken[0].aktQ, 1.2, 1e-6);
    double vorher = f.glocken[0].aktDb;
    EXPECT_EQ (vorher, 0.0);
    auto b = testhilfe::rauschen (14, 2400);
    for (int i = 0; i < 2400; ++i)
    {
        juce::AudioBuffer<float> eins (b.getArrayOfWritePointers(), 2, i, 1);
        f.verarbeite (eins);
        const double jetzt = f.glocken[0].aktDb;
        // Between the steps the gain has to stay exactly the same. Frames 0, 32, 64 and so on are
        // left out because the gain may move there.
        if (i % 32 != 0)
        {
            EXPECT_EQ (jetzt, vorher) << i;
        }
        vorher = jetzt;
        // 720 frames are 15 ms, one time constant of the glide, after which 1 - 1/e = 0.63 of the
        // way is done. The tolerance leaves room for the 32-frame steps.
        if (i == 719)
        {
            EXPECT_NEAR (jetzt / 6.0, 0.63, 0.04);
        }
    }
    // 2400 frames are 50 ms or 3.33 time constants, and 1 - e^-3.33 = 0.964.
    EXPECT_NEAR (vorher / 6.0, 0.96, 0.02);
}

// Cutoffs glide in pitch: half-way through the glide from 100 Hz to 10 kHz is near 1 kHz.
TEST (Filterpaar, FrequenzGleitetLogarithmisch)
{
    Filterpaar f;
    // Setting the cutoff before bereite makes 100 Hz the starting point. Only the later change to
    // 10 kHz is meant to glide.
    f.setGrenze (f.tiefpass, true, 100.0f, 0.707f);
    f.bereite (rate, 2);
    f.setGrenze (f.tiefpass, true, 10000.0f, 0.707f);
    // Half of an exponential glide with a 15 ms time constant takes 15 ms × ln 2.
    auto b = testhilfe::rauschen (15, static_cast<int> (0.015 * std::log (2.0) * rate));
    inBloecken (f, b);
    const double hz = std::exp2 (f.tiefpass.aktLog);
    EXPECT_GT (hz, 800.0);
    EXPECT_LT (hz, 1300.0);
}

TEST (Filterpaar, KanalzahlBegrenztDieBearbeitung)
{
    const auto quelle = testhilfe::rauschen (16, 2048);
    Filterpaar einer;
    einer.setGrenze (einer.tiefpass, true, 500.0f, 0.707f);
    // Prepared for one channel but given two: the first must be filtered and the second must keep
    // its exact bytes.
    einer.bereite (rate, 1);
    auto b = quelle;
    inBloecken (einer, b);
    EXPECT_NE (0, std::memcmp (b.getReadPointer (0), quelle.getReadPointer (0), 2048 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (b.getReadPointer (1), quelle.getReadPointer (1), 2048 * sizeof (float)));

    Filterpaar zwei;
    zwei.setGrenze (zwei.tiefpass, true, 500.0f, 0.707f);
    zwei.bereite (rate, 2);
    juce::AudioBuffer<float> mono (1, 2048);
    mono.copyFrom (0, 0, quelle, 0, 0, 2048);
    inBloecken (zwei, mono);
    // The opposite mismatch, two prepared channels and a mono buffer, has to give the same bytes
    // as the filtered first channel above. Both filters therefore need equal settings and the same
    // source channel.
    EXPECT_EQ (0, std::memcmp (mono.getReadPointer (0), b.getReadPointer (0), 2048 * sizeof (float)));
}

TEST (Filterpaar, LeereErholtSichVonNichtEndlichemSignal)
{
    Filterpaar f;
    f.setGrenze (f.hochpass, true, 80.0f, 2.0f);
    f.setGrenze (f.tiefpass, true, 9000.0f, 2.0f);
    f.setGlocke (0, 700.0f, 9.0f, 3.0f);
    f.setGlocke (1, 4000.0f, -9.0f, 3.0f);
    f.bereite (rate, 2);
    auto kaputt = testhilfe::mitNichtEndlichen (testhilfe::rauschen (17, 1024));
    f.verarbeite (kaputt);
    auto vergiftet = testhilfe::rauschen (18, 512);
    f.verarbeite (vergiftet);
    // The input of this block was finite, so the bad values can only come from the filter states.
    // The check proves that the states really were spoiled; otherwise the recovery after leere
    // would show nothing.
    EXPECT_FALSE (testhilfe::alleEndlich (vergiftet));
    f.leere();
    // The same seed as for the spoiled block, so the input is identical and only the filter state
    // differs.
    auto danach = testhilfe::rauschen (18, 512);
    f.verarbeite (danach);
    EXPECT_TRUE (testhilfe::alleEndlich (danach));
}

TEST (Filterpaar, AudiopfadIstEchtzeitsicher)
{
    Filterpaar f;
    f.bereite (rate, 2);
    // Allocated ahead of the guarded block. Every pass filters the same buffer again, so the
    // output of one pass is the input of the next.
    auto b = testhilfe::rauschen (19, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 30; ++i)
        {
            // The switching points are staggered: the low-pass comes in at pass 6, bell 0 drops to
            // 0 dB at pass 15 and the high-pass goes out at pass 20. Fades in, fades out and
            // moving frequencies thus all occur inside the guarded block.
            f.setGrenze (f.hochpass, i < 20, 40.0f + 10.0f * float (i), 1.0f);
            f.setGrenze (f.tiefpass, i > 5, 12000.0f - 300.0f * float (i), 2.0f);
            f.setGlocke (0, 300.0f + 50.0f * float (i), i < 15 ? 6.0f : 0.0f, 1.2f);
            f.setGlocke (1, 5000.0f, -4.0f, 2.0f);
            f.verarbeite (b);
        }
        f.leere();
    });
}
