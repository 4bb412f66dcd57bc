// Reads fuzzer bytes as settings: whole numbers in a range, switches, and floats that are hostile
// as often as not (NaN, infinities, huge, tiny, denormal, negative zero, or any bit pattern).
// Past the end every read gives 0, so every input is a complete run.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fuzz
{
class Bytes
{
public:
    Bytes (const std::uint8_t* d, std::size_t n) noexcept : daten (d), rest (n) {}

    bool leer() const noexcept { return rest == 0; }

    std::uint8_t byte() noexcept
    {
        if (rest == 0)
            return 0;
        --rest;
        return *daten++;
    }

    std::uint32_t wort() noexcept
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | byte();
        return w;
    }

    // lo..hi inclusive.
    int ganz (int lo, int hi) noexcept
    {
        const auto spanne = static_cast<std::uint64_t> (static_cast<std::int64_t> (hi) - lo) + 1;
        return static_cast<int> (lo + static_cast<std::int64_t> (wort() % spanne));
    }

    bool schalter() noexcept { return (byte() & 1) != 0; }

    // A float for a setting whose sensible range is lo..hi: often inside it, otherwise hostile.
    float zahl (float lo, float hi) noexcept
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        switch (byte() % 16)
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return inf;
            case 2: return -inf;
            case 3: return 1e30f;
            case 4: return -1e30f;
            case 5: return std::numeric_limits<float>::denorm_min() * static_cast<float> (byte());
            case 6: return -0.0f;
            case 7:
            {
                const std::uint32_t w = wort();
                float f;
                std::memcpy (&f, &w, sizeof f);
                return f;
            }
            case 8: return lo;
            case 9: return hi;
            default: return lo + (hi - lo) * static_cast<float> (byte()) / 255.0f;
        }
    }

    // A double the same way (tempos, times).
    double zahlD (double lo, double hi) noexcept
    {
        const std::uint8_t art = byte() % 12;
        if (art == 7)
        {
            const std::uint64_t w = (static_cast<std::uint64_t> (wort()) << 32) | wort();
            double d;
            std::memcpy (&d, &w, sizeof d);
            return d;
        }
        if (art == 8)
            return 1e300;
        return static_cast<double> (zahl (static_cast<float> (lo), static_cast<float> (hi)));
    }

private:
    const std::uint8_t* daten;
    std::size_t rest;
};

// Traps with a readable message: libFuzzer keeps the input that got here.
[[noreturn]] inline void fehler (const char* was)
{
    std::fprintf (stderr, "VORNA fuzz: %s\n", was);
    __builtin_trap();
}
} // namespace fuzz
