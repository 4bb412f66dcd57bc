// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Bandstopp.h"
#include "Kern/Effekte/Resonatorbank.h"
#include "support/Allokationswaechter.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (Bandstopp, RingUndEinblendungFolgenDerRate)
{
    struct Fall
    {
        double rate;
        int ring, einblenden;
    };
    // The ring holds two seconds and the fade lasts 20 ms: 44100 Hz gives 88200 and 882. At 1000
    // Hz two seconds would be only 2000 samples, yet 4096 are expected, so the ring has a minimum
    // length. A rate of 0 gives the lengths for 48 kHz.
    for (const auto& f : { Fall { 44100.0, 88200, 882 }, Fall { 22050.0, 44100, 441 }, Fall { 48000.0, 96000, 960 },
                           Fall { 1000.0, 4096, 20 }, Fall { 0.0, 96000, 960 } })
    {
        SCOPED_TRACE (f.rate);
        Bandstopp b;
        b.bereite (f.rate, 2);
        EXPECT_EQ (b.ringLaenge(), f.ring);
        EXPECT_EQ (b.einblendLaenge(), f.einblenden);
        EXPECT_FALSE (b.laeuft());
    }
}

// A 0.5 s stop at 48 kHz lasts 24000 samples, slows the recorded past to silence and is followed
// by a 960-sample smootherstep fade-in back to the live signal.
TEST (Bandstopp, HaeltBisZurStilleUndBlendetEin)
{
    Bandstopp b;
    b.bereite (48000.0, 2);
    // The input stays constant at 0.5 before and during the stop, so each change of level in the
    // output comes from the unit itself.
    auto vorher = testhilfe::gleichspannung (4800, 0.5f);
    b.verarbeite (vorher);
    // Refused lengths must not leave a stop running, or the valid request after them would be
    // turned down too.
    EXPECT_FALSE (b.ausloesen (0.0));
    EXPECT_FALSE (b.ausloesen (std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE (b.ausloesen (0.5));
    EXPECT_FALSE (b.ausloesen (0.5)) << "one stop at a time";

    // Stop, fade and 100 live frames go through in one call, so both transitions fall inside a
    // block and not on its edge.
    auto p = testhilfe::gleichspannung (24000 + 960 + 100, 0.5f);
    b.verarbeite (p);
    EXPECT_NEAR (p.getSample (0, 0), 0.5f, 1.0e-6f) << "starts at the live level";
    EXPECT_LT (p.getSample (1, 23999), 1.0e-3f) << "ends silent";
    EXPECT_LT (p.getSample (0, 24000), 1.0e-9f) << "fade-in starts from silence";
    // At t = 480 / 960 = 0.5 the curve 6t^5 - 15t^4 + 10t^3 gives 0.1875 - 0.9375 + 1.25 = 0.5,
    // hence half of 0.5.
    const float mitte = p.getSample (0, 24000 + 480);
    EXPECT_NEAR (mitte, 0.25f, 1.0e-3f) << "smootherstep is at half at half the fade";
    // The first frame after the fade must be the input itself, so no tolerance is allowed.
    EXPECT_EQ (p.getSample (0, 24000 + 960), 0.5f);
    EXPECT_FALSE (b.laeuft());
    EXPECT_FALSE (b.blendetEin());
}

TEST (Bandstopp, EchtzeitSicherUndLeereBeendet)
{
    Bandstopp b;
    b.bereite (48000.0, 2);
    auto p = testhilfe::sinus (200.0, 48000.0, 512);
    // The stop takes 2400 frames and the fade 960, while 20 blocks make 10240, so the guarded part
    // covers the stop, the fade and the return to the live signal.
    VORNA_ERWARTE_ECHTZEITSICHER ({
        b.ausloesen (0.05);
        for (int i = 0; i < 20; ++i)
            b.verarbeite (p);
    });
    b.ausloesen (1.0);
    b.leere();
    EXPECT_FALSE (b.laeuft());
    auto q = testhilfe::gleichspannung (512, 0.3f);
    b.verarbeite (q);
    // A 960-sample fade would still be under way at frame 511, so the exact input value shows that
    // clearing ends the stop without one.
    EXPECT_EQ (q.getSample (0, 511), 0.3f);
}

// The resonator has no sound of its own: at rest, the bus passes unchanged.
TEST (Resonatorbank, RuhtUndReichtDurch)
{
    Resonatorbank r;
    r.bereite (44100.0, 2);
    EXPECT_TRUE (r.ruhend());
    const auto ein = testhilfe::sinus (300.0, 44100.0, 256);
    auto bus = ein;
    r.verarbeite (bus);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (bus.getSample (1, i), ein.getSample (1, i));
    r.leere();
    EXPECT_TRUE (r.ruhend());
}
