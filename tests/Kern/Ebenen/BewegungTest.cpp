// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Bewegung.h"
#include "Kern/Rezept/ZugZaehler.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace kvo::rek;

constexpr double rate = 48000.0;

// A moving mean, worked by hand: index 2 takes entries 0 to 3, which is (1 + 1 + 1 + 0) / 4 =
// 0.75. Quarters are exact in float, so the whole curve can be compared with EXPECT_EQ.
TEST (Bewegung, GlaettenMittelt)
{
    std::vector<float> k { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    glaetteHuelle (k, 4); // windows k-2 .. k+1, edges repeat
    const std::vector<float> erwartet { 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f };
    EXPECT_EQ (k, erwartet);
    std::vector<float> kurz { 2.0f, 4.0f };
    glaetteHuelle (kurz, 1000); // window far wider than the curve
    EXPECT_FLOAT_EQ (kurz[0], 2.998f); // 501 twos and 499 fours
    // One index on, the window reaches from -499 to 500 and holds 500 twos and 500 fours, hence
    // exactly 3.
    EXPECT_FLOAT_EQ (kurz[1], 3.0f);
}

// At 2400 samples per step the buffer crosses eight step edges, each with a 4 ms ramp. A ramp
// between two ones must be exactly 1, or the comparison by bits fails.
TEST (Bewegung, GateAusEinsenLaesstDenPufferStehen)
{
    const auto quelle = testhilfe::rauschen (3, 20000);
    auto b = quelle;
    const std::array<float, 16> eins { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    wz::gate (b, 0.05, eins, 16, 4.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (b, quelle));
}

TEST (Bewegung, GateSchaltetImSchrittraster)
{
    const std::array<float, 2> anAus { 1.0f, 0.0f };
    auto b = testhilfe::gleichspannung (200, 1.0f);
    wz::gate (b, 0.0003, anAus, 2, 0.0, rate); // 14.4 samples round to 14
    // The step is rounded once and then repeated, so the edges lie at 14, 28, 42. Steps of 14.4
    // would put the fifth edge at 72 instead of 70. Reading channel 1 also shows that the gate
    // isn't limited to the first channel.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (b.getSample (1, i), (i / 14) % 2 == 0 ? 1.0f : 0.0f) << i;

    auto c = testhilfe::gleichspannung (200, 1.0f);
    const auto vorher = c;
    wz::gate (c, 0.00009, anAus, 2, 0.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (c, vorher)) << "steps under 1e-4 s do nothing";
    wz::gate (c, 0.01, anAus, 0, 0.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (c, vorher)) << "nor do zero steps";
}

TEST (Bewegung, GateRampeIstZentriert)
{
    const std::array<float, 2> anAus { 1.0f, 0.0f };
    auto b = testhilfe::gleichspannung (20000, 1.0f);
    wz::gate (b, 0.1, anAus, 2, 4.0, rate);
    const int grenze = 4800;
    for (int j = -100; j <= 100; ++j)
    {
        // 4 ms are 192 samples, half of them before the edge: full level at 4704, 0.5 at 4800,
        // silence at 4896. The loop runs four samples past both ends to catch a ramp that is too
        // long.
        const float erwartet = std::clamp ((96.0f - j) / 192.0f, 0.0f, 1.0f);
        ASSERT_FLOAT_EQ (b.getSample (0, grenze + j), erwartet) << j;
    }
    EXPECT_FLOAT_EQ (b.getSample (0, 2 * grenze), 0.5f) << "the rising edge is centred too";
}

TEST (Bewegung, PumpeMitVollerTiefeSchweigtZuJedemZyklusbeginn)
{
    auto b = testhilfe::gleichspannung (3 * 24000, 1.0f);
    // A period of 0.5 s is 24000 samples, and the release share of 0.25 gives the 125 ms time
    // constant used below. The recovery begins 8 ms into the cycle, which leaves 242 of the 250 ms
    // at the halfway point, for a level of about 0.856.
    wz::pumpen (b, 0.5, 1.0, 0.25, 8.0, rate);
    for (int zyklus = 0; zyklus < 3; ++zyklus)
    {
        const int a = zyklus * 24000;
        float tiefst = 1.0f;
        for (int i = a; i < a + 960; ++i) // the first 20 ms
            tiefst = std::min (tiefst, b.getSample (0, i));
        EXPECT_LT (tiefst, 0.02f) << zyklus; // the 4 ms smoothing leaves about -36 dB
        // Halfway through, the recovery has run 242 ms of its 125 ms time constant.
        EXPECT_NEAR (b.getSample (0, a + 12000), 1.0 - std::exp (-0.242 / 0.125), 1e-3) << zyklus;
    }
    auto c = testhilfe::gleichspannung (1000, 1.0f);
    const auto vorher = c;
    // Either a depth under the threshold or a period too short to use must leave the samples
    // untouched. Both calls work on the same buffer, so one comparison covers them.
    wz::pumpen (c, 0.5, 0.0009, 0.25, 8.0, rate);
    wz::pumpen (c, 0.0001, 1.0, 0.25, 8.0, rate);
    EXPECT_TRUE (testhilfe::bitgleich (c, vorher));
}

KopieRezept bewegt (bool lfo, bool pan, bool trem)
{
    KopieRezept r;
    r.lfoAn = lfo;
    r.panAn = pan;
    r.tremAn = trem;
    return r;
}

// One switch is enough for the full three draws, and none means no draw. The count must not depend
// on which switch is on or on the channels, zero channels included; otherwise whatever draws from
// the same state afterwards would get other numbers.
TEST (Bewegung, ZuegeJeSchalter)
{
    struct Fall
    {
        KopieRezept r;
        int kanaele;
        std::uint32_t zuege;
    };
    for (const Fall& f : { Fall { bewegt (false, false, false), 2, 0 }, Fall { bewegt (false, false, true), 2, 3 },
                           Fall { bewegt (true, false, false), 2, 3 }, Fall { bewegt (true, true, true), 2, 3 },
                           Fall { bewegt (false, true, false), 1, 3 }, Fall { bewegt (false, true, false), 0, 3 } })
    {
        auto b = testhilfe::rauschen (5, 1000, 0.5f, f.kanaele);
        std::uint32_t z = 1234u;
        wz::bewegung (b, f.r, z, rate);
        EXPECT_EQ (zugzaehler::zuege (1234u, z), f.zuege) << f.r.lfoAn << f.r.panAn << f.r.tremAn << f.kanaele;
    }
}

TEST (Bewegung, MonoWirdNieGeschwenkt)
{
    auto r = bewegt (false, true, false);
    r.panTiefe = 0.9f;
    const auto mono = testhilfe::rauschen (7, 48000, 0.5f, 1);
    auto b = mono;
    std::uint32_t z = 1u;
    wz::bewegung (b, r, z, rate);
    EXPECT_TRUE (testhilfe::bitgleich (b, mono));

    // The counter-check: same recipe and seed on two channels do change the sound, so the mono
    // result above isn't owed to a pan that does nothing.
    auto stereo = testhilfe::rauschen (7, 48000, 0.5f, 2);
    const auto vorher = stereo;
    z = 1u;
    wz::bewegung (stereo, r, z, rate);
    EXPECT_FALSE (testhilfe::bitgleich (stereo, vorher));
}

// Level in dB of a sine through the movement stage, in 10 ms windows.
std::vector<double> fensterPegel (const KopieRezept& r, double hz, int n)
{
    // Output over input per window gives the filter's gain at that frequency. The first 100 ms are
    // skipped so that the start of the filter doesn't count. At 2500 Hz a window of 480 samples
    // holds 25 whole periods, which keeps the rms steady from window to window.
    const auto quelle = testhilfe::sinus (hz, rate, n);
    auto b = quelle;
    std::uint32_t z = 55u;
    wz::bewegung (b, r, z, rate);
    std::vector<double> db;
    for (int a = 4800; a + 480 <= n; a += 480)
        db.push_back (20.0 * std::log10 (testhilfe::rms (b, 0, a, 480) / testhilfe::rms (quelle, 0, a, 480)));
    return db;
}

TEST (Bewegung, FilterFaehrtZwischenLfoFcUndTiefe)
{
    auto r = bewegt (true, false, false);
    r.lfoFc = 2500.0f;
    r.lfoTiefe = 0.9f;
    r.lfoPeriode = 0; // 0.6 s: two full sweeps
    const auto db = fensterPegel (r, 2500.0, 72000);
    // A Butterworth low-pass is 3 dB down at its cutoff; at 2500 / 2^0.9 = 1340 Hz it lets
    // through 1 / sqrt (1 + x^4) with x the prewarped ratio of the two.
    const double x = std::tan (juce::MathConstants<double>::pi * 2500.0 / rate)
                     / std::tan (juce::MathConstants<double>::pi * 2500.0 / std::exp2 (0.9) / rate);
    // x comes to about 1.878, so the lowest level is -10 log10 (1 + 12.44), about -11.3 dB. The
    // windows span 10 ms while the cutoff keeps moving, so the extremes are met only within a
    // tolerance.
    const double tiefst = -10.0 * std::log10 (1.0 + std::pow (x, 4.0));
    EXPECT_NEAR (*std::max_element (db.begin(), db.end()), -3.01, 0.3);
    EXPECT_NEAR (*std::min_element (db.begin(), db.end()), tiefst, 0.5);
}

TEST (Bewegung, GrenzfrequenzBleibtUnterDerHalbenRate)
{
    auto r = bewegt (true, false, false);
    // With no depth the cutoff stands still, and two settings give the same bits exactly when they
    // are held to the same frequency. Each call below starts from the same noise and the same
    // seed.
    r.lfoTiefe = 0.0f;
    const auto quelle = testhilfe::rauschen (9, 9600);
    auto ausgabe = [&] (float fc) {
        auto b = quelle;
        auto rr = r;
        rr.lfoFc = fc;
        std::uint32_t z = 2u;
        wz::bewegung (b, rr, z, rate);
        return b;
    };
    const auto gehalten = ausgabe (static_cast<float> (0.45 * rate));
    EXPECT_TRUE (testhilfe::bitgleich (ausgabe (1e6f), gehalten));
    EXPECT_TRUE (testhilfe::bitgleich (ausgabe (std::numeric_limits<float>::infinity()), gehalten));
    // A NaN ends at the lower bound of 40 Hz, whereas infinity ends at the upper one, 0.45 * 48000
    // = 21600 Hz.
    EXPECT_TRUE (testhilfe::bitgleich (ausgabe (std::numeric_limits<float>::quiet_NaN()), ausgabe (40.0f)));
    EXPECT_TRUE (testhilfe::bitgleich (ausgabe (10.0f), ausgabe (40.0f)));
}

TEST (Bewegung, WildeWerteBleibenEndlich)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto quelle = testhilfe::rauschen (11, 24000);
    std::array<float, 16> muster {};
    for (const float w : { nan, inf, -inf, 1e30f, -1e30f })
    {
        auto r = bewegt (true, true, true);
        r.lfoFc = r.lfoTiefe = r.panTiefe = r.tremTiefe = w;
        // INT_MIN has no positive counterpart in int, and its remainder can be negative, so
        // neither a plain abs nor a plain modulo makes a usable index of it.
        r.lfoPeriode = r.panPeriode = INT_MIN;
        r.tremTeiler = INT_MIN;
        auto b = quelle;
        std::uint32_t z = 3u;
        wz::bewegung (b, r, z, rate);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << "bewegung " << w;

        muster.fill (w);
        // One ordinary step stays in the pattern, so the gate also has to cross between a usable
        // and a wild level.
        muster[0] = 1.0f;
        // Each parameter is tried wild and ordinary in turn. With a wild step length alone, a gate
        // that simply gives up would hide what the wild pattern does.
        for (const double schritt : { static_cast<double> (w), 0.01 })
            for (const double rampe : { static_cast<double> (w), 4.0 })
            {
                auto g = quelle;
                wz::gate (g, schritt, muster, 16, rampe, rate);
                EXPECT_TRUE (testhilfe::alleEndlich (g)) << "gate " << w << " " << schritt << " " << rampe;
            }
        // Only one parameter is wild at a time, the others keep working values, so an early return
        // caused by one can't mask the next.
        for (int feld = 0; feld < 4; ++feld)
        {
            std::array<double, 4> p { 0.5, 0.6, 0.25, 8.0 };
            p[static_cast<std::size_t> (feld)] = w;
            auto b2 = quelle;
            wz::pumpen (b2, p[0], p[1], p[2], p[3], rate);
            EXPECT_TRUE (testhilfe::alleEndlich (b2)) << "pumpen " << feld << " " << w;
        }
    }
}
} // namespace
