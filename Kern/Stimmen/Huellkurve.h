// The voices' ADSR envelope, advanced one sample at a time.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace kvo
{
// Smootherstep 6x^5 - 15x^4 + 10x^3 on x clamped to 0..1: every fade of the voices uses it.
inline float glattStufe (float x) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    return x * x * x * (x * (x * 6.0f - 15.0f) + 10.0f);
}

// The caller starts the phases: nothing here sets anstieg or ausklang. For a smooth attack it must
// also set attackGlatt, fortschritt and startStand. From anstieg on, schritt() moves through
// abfall to halten by itself, and from ausklang to ruhe.
struct Huellkurve
{
    enum Stufe
    {
        ruhe = 0,
        anstieg = 1,
        abfall = 2,
        halten = 3,
        ausklang = 4
    };

    double rate = 48000.0;
    float attack = 0.0f; // ms
    float decay = 0.0f;  // ms
    float sustain = 1.0f;
    float release = 50.0f; // ms
    float stand = 1.0f;
    int stufe = ruhe;
    bool offen = false;
    // Runs from 0 to 1 through a smooth fade; the linear ramps work on stand alone.
    float fortschritt = 0.0f;
    float startStand = 0.0f;
    bool attackGlatt = false;
    bool decayGlatt = false;

    // Milliseconds to samples: 50 ms at 48000 Hz gives 2400. The floor of 1 keeps the divisions in
    // schritt() finite and their steps no larger than full scale.
    float dauer (float ms) const noexcept { return std::max (static_cast<float> (ms * 0.001 * rate), 1.0f); }

    void abfallStarten() noexcept
    {
        stufe = abfall;
        fortschritt = 0.0f;
        startStand = stand;
        // Short decays with an audible drop are smoothed, over at least min(attack, 5) ms: attack
        // 10 and decay 0 still fade for 5 ms. With both at 0 this is false and schritt() jumps to
        // sustain.
        decayGlatt = 1.0f - sustain > 0.001f && decay < 20.0f && std::max (std::min (attack, 5.0f), decay) > 0.001f;
    }

    // Advances one sample and returns the new level.
    float schritt() noexcept
    {
        switch (stufe)
        {
            case anstieg:
                if (attack <= 0.001f)
                {
                    stand = 1.0f;
                    abfallStarten();
                }
                else if (attackGlatt)
                {
                    fortschritt += 1.0f / dauer (attack);
                    // Fading from startStand lets an attack begin at a non-zero level without a
                    // jump.
                    if (fortschritt < 1.0f)
                        stand = glattStufe (fortschritt) * (1.0f - startStand) + startStand;
                    else
                    {
                        stand = 1.0f;
                        abfallStarten();
                    }
                }
                else
                {
                    stand += 1.0f / dauer (attack);
                    if (stand >= 1.0f)
                    {
                        stand = 1.0f;
                        abfallStarten();
                    }
                }
                break;

            case abfall:
                if (decayGlatt)
                {
                    // Must match the length tested in abfallStarten(), which rules out a
                    // zero-length fade.
                    fortschritt += 1.0f / dauer (std::max (std::min (attack, 5.0f), decay));
                    if (fortschritt < 1.0f)
                        stand = startStand - glattStufe (fortschritt) * (startStand - sustain);
                    else
                    {
                        stand = sustain;
                        stufe = halten;
                    }
                }
                else if (decay <= 0.001f)
                {
                    stand = sustain;
                    stufe = halten;
                }
                else
                {
                    // Scaled to the drop from 1, so reaching sustain takes the whole decay time.
                    stand -= (1.0f - sustain) / dauer (decay);
                    if (stand <= sustain)
                    {
                        stand = sustain;
                        stufe = halten;
                    }
                }
                break;

            case halten:
                // Re-read on every sample, so a changed sustain takes effect at once.
                stand = sustain;
                break;

            case ausklang:
                if (release <= 0.001f)
                {
                    stand = 0.0f;
                    stufe = ruhe;
                }
                else
                {
                    // Full scale per release time: from 0.5, a 50 ms release ends after about 25
                    // ms.
                    stand -= 1.0f / dauer (release);
                    if (stand <= 0.0f)
                    {
                        stand = 0.0f;
                        stufe = ruhe;
                    }
                }
                break;

            default:
                // Covers ruhe and any value outside the enum, as stufe is a plain int.
                stand = 0.0f;
                break;
        }
        return stand;
    }
};
} // namespace kvo
