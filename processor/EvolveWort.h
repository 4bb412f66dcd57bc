// VORNA! - the EVOLVE edges the audio side has seen and the message thread has not yet taken.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The edges of the EVOLVE parameter between two passes of the message thread, in one word the
    audio thread writes and the message thread takes with exchange (leer). Keeping only the last
    edge lost a host's press when its release came before the next pass; the word keeps the order
    instead: a release of a key held before (bit 1), the taps that followed (bits 2 and up), and
    whether the key is down at the end (bit 0). A press alone is 1, a release alone 2. */
namespace evolvewort
{
constexpr int leer = -1;
constexpr int gedrueckt = 1;
constexpr int losgelassen = 2;
// More taps than the dive keeps open; a stalled message thread is not made to replay thousands.
constexpr int tippGrenze = 16;

constexpr bool haeltAmEnde (int w) noexcept { return w >= 0 && (w & 1) != 0; }
constexpr bool zuerstLoslassen (int w) noexcept { return w >= 0 && (w & 2) != 0; }
constexpr int tipps (int w) noexcept { return w >= 0 ? w >> 2 : 0; }

constexpr int nachDruck (int w) noexcept { return w < 0 ? gedrueckt : (w | 1); }

constexpr int nachLoslassen (int w) noexcept
{
    if (w < 0)
        return losgelassen;
    if (! haeltAmEnde (w))
        return w;
    const int t = tipps (w) < tippGrenze ? tipps (w) + 1 : tippGrenze;
    return (t << 2) | (w & 2);
}
} // namespace evolvewort
