// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Messbericht.h"

#include "Kern/Ebenen/ModusZiele.h"

#include <algorithm>
#include <cmath>

namespace kvo::rek::mk
{
// Rounds to four decimals, so 0.123456 becomes 0.1235. Non-finite values turn into 0, which is how
// the infinite centroid ratio of a sound without a root appears in the report.
double runde4 (double x) noexcept
{
    if (! std::isfinite (x))
        return 0.0;
    return std::round (x * 10000.0) / 10000.0;
}

juce::var baueMessbericht (const Merkmale& merkmale, int modus)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("mess_fassung", 2);
    o->setProperty ("messbar", merkmale.messbar);
    o->setProperty ("sek", runde4 (merkmale.sek));
    o->setProperty ("aktiv_sek", runde4 (merkmale.aktiv_sek));
    for (const auto& [name, wert] : merkmale.liste())
        o->setProperty (juce::Identifier (name.c_str()), runde4 (wert));

    // A negative mode asks for the measurements alone.
    if (modus >= 0 && merkmale.messbar)
    {
        const auto& ziele = zieleFuer (modus);
        // A mode with only soft targets gets no target entries at all.
        const bool hart = std::any_of (ziele.begin(), ziele.end(), [] (const Ziel& z) { return ! z.weich; });
        if (hart)
        {
            const ZielBilanz b = vergleicheMitZielen (merkmale, modus);
            juce::Array<juce::var> rot;
            for (const auto& v : b.vergleiche)
                if (! v.getroffen && ! v.weich)
                    rot.add (juce::String (v.merkmal));
            o->setProperty ("ziel_fassung", 2);
            o->setProperty ("ziel_modus", modusName (modus));
            o->setProperty ("ziel_massstab", "HUELLE");
            o->setProperty ("ziele_gruen", static_cast<int> (b.gruen));
            o->setProperty ("ziele_rot", static_cast<int> (b.rot));
            o->setProperty ("ziele_rot_liste", rot);
        }
    }
    // The var takes its own reference to the counted object, so the report lives on when the local
    // pointer goes.
    return juce::var (o.get());
}
} // namespace kvo::rek::mk
