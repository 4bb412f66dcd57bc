// VORNA! - holding the dive's new-sound announcements back for a stretch of work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

/** Holds the dive's new-sound announcements back while it lives and gives the flag its old value
    on every way out, so they reach the voices again. `sperren` sets the flag and returns the
    value it had. Message thread. */
class KlangSperre
{
public:
    explicit KlangSperre (std::function<bool (bool)> s) : sperren (std::move (s)), vorher (sperren (true)) {}
    ~KlangSperre() { sperren (vorher); }
    KlangSperre (const KlangSperre&) = delete;
    KlangSperre& operator= (const KlangSperre&) = delete;

private:
    const std::function<bool (bool)> sperren;
    const bool vorher;
};
