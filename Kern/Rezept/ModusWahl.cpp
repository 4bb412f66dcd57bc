// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/ModusWahl.h"

#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Settles a layer's mode, either by passing on a fixed wish or by one draw from a generator built
// from seed and level. The draw comes before the weights are looked at, so the weighted walk and
// the even split use the same number. The even split also serves when weighting is on but no
// weight is above 0.
constexpr int anzahlWaehlbareModi = 5;

float alsGewicht (float w) noexcept { return w > 0.0f ? w : 0.0f; }
} // namespace

int waehleModus (const MotorWerte& werte, std::uint32_t saat, int ebene) noexcept
{
    if (! schalterAn (werte.nurRandomAn))
    {
        if (werte.modus < 0)
            return -1;
        if (werte.modus < anzahlWaehlbareModi)
            return werte.modus;
    }

    auto zustand = modusStrom (saat, ebene);
    const float wurf = ziehe (zustand);

    if (schalterAn (werte.modusGewichteAn))
    {
        const float gewichte[anzahlWaehlbareModi] { alsGewicht (werte.modusGewMovement),
                                                    alsGewicht (werte.modusGewAmbient),
                                                    alsGewicht (werte.modusGewGlitch),
                                                    alsGewicht (werte.modusGewBody),
                                                    alsGewicht (werte.modusGewWeird) };
        float summe = 0.0f;
        for (const float w : gewichte)
            summe += w;

        if (summe > 0.0f)
        {
            // A running sum that must pass the target strictly; stored levels depend on this
            // exact walk, which differs at its edges from the planner's subtracting walk.
            const float ziel = summe * wurf;
            float laufend = 0.0f;
            int letzter = -1;
            for (int m = 0; m < anzahlWaehlbareModi; ++m)
            {
                if (gewichte[m] <= 0.0f)
                    continue;
                laufend += gewichte[m];
                // With weights 1, 0, 3, 0, 0 and a draw of 0.25 the target is 1: mode 0 reaches it
                // without passing, so mode 2 is returned.
                if (laufend > ziel)
                    return m;
                letzter = m;
            }
            // Reached when rounding lifts the target to the full sum; since the sum is positive,
            // letzter holds a real mode.
            return letzter;
        }
    }

    return indexAusWurf (wurf, anzahlWaehlbareModi);
}
} // namespace kvo::rek
