// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "dive/Umgebung.h"

namespace
{
// The provider starts from these values; a provider that finds no parameter leaves them.
TEST (Umgebung, Startwerte)
{
    const tvn::Umgebung u;
    EXPECT_EQ (nullptr, u.motorWerte);
    EXPECT_EQ (1234, u.saat);
    EXPECT_EQ (60, u.wurzel);
    EXPECT_EQ (120.0, u.bpm);
    EXPECT_EQ (1, u.modus);
    EXPECT_EQ (50, u.strange);
    EXPECT_EQ (0, u.stummMaske);
}
} // namespace
