// Runs a check once per instruction path this machine has: the SSE2 path always, the AVX path
// where the processor offers it, so pinned values hold on both.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Befehlssatz.h"

#include <gtest/gtest.h>

namespace testhilfe
{
template <typename Pruefung>
void aufJedemBefehlspfad (Pruefung&& pruefung)
{
    struct Zurueck
    {
        ~Zurueck() { kvo::erlaubeAvx (true); }
    } zurueck;
    for (const bool avx : { false, true })
    {
        if (avx && ! kvo::avxVorhanden())
            continue;
        kvo::erlaubeAvx (avx);
        SCOPED_TRACE (avx ? "AVX" : "SSE2");
        pruefung();
    }
}
} // namespace testhilfe
