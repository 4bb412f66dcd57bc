// The test helpers themselves must be trustworthy before other tests lean on them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <mutex>
#include <vector>

TEST (Testhilfe, TonhoeheTrifftSinus)
{
    for (double f : { 55.0, 220.0, 440.0, 880.0, 3000.0 })
    {
        auto s = testhilfe::sinus (f, 48000.0, 8192);
        EXPECT_NEAR (testhilfe::tonhoehe (s, 48000.0), f, f * 0.002) << f;
    }
    EXPECT_EQ (testhilfe::tonhoehe (testhilfe::stille (4096), 48000.0), 0.0);
}

TEST (Testhilfe, RauschenIstReproduzierbarUndBegrenzt)
{
    auto a = testhilfe::rauschen (7, 4096, 0.5f);
    auto b = testhilfe::rauschen (7, 4096, 0.5f);
    auto c = testhilfe::rauschen (8, 4096, 0.5f);
    EXPECT_EQ (0, std::memcmp (a.getReadPointer (1), b.getReadPointer (1), 4096 * sizeof (float)));
    EXPECT_NE (0, std::memcmp (a.getReadPointer (1), c.getReadPointer (1), 4096 * sizeof (float)));
    EXPECT_LE (testhilfe::spitze (a), 0.5f);
    EXPECT_NEAR (testhilfe::rms (a), 0.5f / std::sqrt (3.0f), 0.01f);
}

TEST (Testhilfe, NichtEndlicheWerdenErkannt)
{
    auto s = testhilfe::sinus (100.0, 48000.0, 256);
    EXPECT_TRUE (testhilfe::alleEndlich (s));
    EXPECT_FALSE (testhilfe::alleEndlich (testhilfe::mitNichtEndlichen (s)));
}

TEST (Testhilfe, WaechterZaehltAllokationenUndSperren)
{
    {
        testhilfe::Allokationswaechter w;
        std::vector<int> v (10);
        v[3] = 1;
        EXPECT_GE (w.allokationen(), 1u);
    }
    {
        std::mutex m;
        testhilfe::Allokationswaechter w;
        {
            std::lock_guard<std::mutex> sperre (m);
        }
        EXPECT_EQ (w.sperren(), 1u);
        EXPECT_TRUE (m.try_lock());
        m.unlock();
        EXPECT_EQ (w.sperren(), 1u);
    }
    {
        testhilfe::Allokationswaechter w;
        float summe = 0.0f;
        for (int i = 0; i < 100; ++i)
            summe += float (i);
        EXPECT_TRUE (w.sauber()) << summe;
    }
}
