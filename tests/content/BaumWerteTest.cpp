// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/BaumWerte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
// Pins how decimal text becomes a 64-bit integer: leading blanks and one sign are accepted,
// reading stops at the first other character, and text that does not start with a number gives 0.
TEST (BaumWerte, GanzzahlBegrenztSaettigtStattUeberzulaufen)
{
    // Saturation is symmetric: the lower bound is -max, not the type's minimum.
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Fall
    {
        const char* text;
        std::int64_t wert;
    };
    const Fall faelle[] {
        { "", 0 },
        { "700px", 700 },
        { "px700", 0 },
        { " \t-12", -12 },
        { "+9", 9 },
        { "- 5", 0 },
        { "9223372036854775807", max },
        { "9223372036854775808", max },
        { "-9223372036854775807", -max },
        { "99999999999999999999999999", max },
        { "-99999999999999999999999999", -max },
        { "18446744073709551617", max }, // the wrapping reader gives 1 here
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::baum::ganzzahlBegrenzt (f.text), f.wert) << f.text;
    // 2^64 + 1 modulo 2^64 leaves 1, so this reader still wraps.
    EXPECT_EQ (kvo::baum::ganzzahlText ("18446744073709551617"), 1u);
}
} // namespace
