// VORNA! - one track's play settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace spur
{
/** One track's play settings as the "Spuren" tree keeps them. */
struct Einstellung
{
    int rueck = -1; // -1 follow the global switch, 0 off, 1 on
    int loop = -1;
    int multi = -1;
    float von = -1.0f; // fraction of the sound, -1 unset
    float bis = -1.0f;
    float pan = 0.0f;
    float laut = 0.0f; // dB
    int okt = 0;
};
} // namespace spur
