// Fourth-order Butterworth high-pass from two state-variable sections.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/Zustandsfilter.h"

namespace kvo
{
struct Butterworth4
{
    static constexpr float q1 = 0.5412f;
    static constexpr float q2 = 1.30656f;

    Zustandsfilter stufe1;
    Zustandsfilter stufe2;
    double rate = 48000.0;        // written by the owner before the cutoff
    float grenzfrequenz = 0.0f;   // last requested cutoff, never below 0
    bool aktiv = false;           // cutoff above 0.5 Hz

    // Recomputes both sections; at or below 0.5 Hz the filter passes samples unchanged and keeps
    // its old coefficients and states.
    void setGrenzfrequenz (float hz) noexcept;

    float schritt (float x) noexcept
    {
        if (! aktiv)
            return x;
        return stufe2.schritt (stufe1.schritt (x));
    }

    void leere() noexcept
    {
        stufe1.leere();
        stufe2.leere();
    }
};
} // namespace kvo
