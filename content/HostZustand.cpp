// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/HostZustand.h"

#include "content/BaumWerte.h"
#include "content/OneShotBibliothek.h"

#include <cmath>

namespace kvo::preset
{
bool zustandsZahl (const juce::var& v, float& wert)
{
    const auto text = v.toString().trim();
    if (text.isEmpty() || ! text.containsOnly ("+-0123456789.eE"))
        return false;
    // Not JUCE's reader: it overflows an int on a long exponent ("1e1111111111").
    const auto utf8 = text.toStdString();
    double d = 0.0;
    if (! baum::zahlText (utf8, d))
        return false;
    wert = static_cast<float> (d);
    return std::isfinite (wert);
}

juce::ValueTree hostZustandLesen (const void* daten, int groesse, const juce::Identifier& typ)
{
    const auto xml = bib::xmlAusBinaerSicher (daten, groesse, 64);
    // The root's name exactly: JUCE compares tag names ignoring case, value tree types do not.
    if (xml == nullptr || xml->getTagName() != typ.toString())
        return {};
    auto baum = juce::ValueTree::fromXml (*xml);
    if (! baum.isValid())
        return {};
    const juce::Identifier paramTyp ("PARAM");
    for (int i = baum.getNumChildren(); --i >= 0;)
    {
        const auto kind = baum.getChild (i);
        float wert = 0.0f;
        if (kind.hasType (paramTyp) && ! zustandsZahl (kind.getProperty ("value"), wert))
            baum.removeChild (i, nullptr);
    }
    return baum;
}
} // namespace kvo::preset
