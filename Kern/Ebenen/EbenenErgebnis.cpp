// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenErgebnis.h"

namespace kvo::rek
{
// Strict comparisons: a measure exactly on its cap passes, noise of 0.5 against 0.5 for example. A
// NaN measure breaks no cap, as its comparisons are false.
std::int32_t EbenenErgebnis::gerisseneDeckel (const MotorWerte& werte) const noexcept
{
    std::int32_t zahl = 0;
    if (rauschen > static_cast<double> (werte.waehlerRauschen))
        ++zahl;
    if (einsatzMs < 0.0 || einsatzMs > static_cast<double> (werte.waehlerEinsatzMs))
        ++zahl;
    if (resonanz < static_cast<double> (werte.waehlerResonanz))
        ++zahl;
    return zahl;
}
} // namespace kvo::rek
