// VORNA! - a track's play settings as the audio callback reads them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace spur
{
/** Track settings of one voice slot 1..5, written on the message thread, copied into the voice
    engine by the audio callback before each block. */
struct Werte
{
    std::atomic<int> rueck { -1 }, loop { -1 }, multi { -1 };
    std::atomic<float> von { -1.0f }, bis { -1.0f }, pegel { 1.0f };
    std::atomic<int> okt { 0 };
};
} // namespace spur
