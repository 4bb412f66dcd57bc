// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AngebotsFueller.h"

#include "session/PlanJson.h"
#include "session/QualitaetsBericht.h"

// The returned filler owns the moved-in data, so it can run later on another thread without
// touching the caller. It adds one report per variant and gathers the recipes in a separate
// object, linked by placeholder names.
HoerProtokoll::Fueller rezeptEintragen (AngebotsVarianten daten)
{
    return [d = std::move (daten)] (juce::DynamicObject& eintrag) {
        auto roh = juce::DynamicObject::Ptr (new juce::DynamicObject());
        if (d.vorige != nullptr)
            roh->setProperty ("vorige", planAlsJson (d.vorige->plan));

        juce::Array<juce::var> varianten;
        for (int i = 0; i < static_cast<int> (d.varianten.size()); ++i)
        {
            // A null variant yields a void report that is still appended, so array positions keep
            // matching the slots.
            const auto& v = d.varianten[static_cast<std::size_t> (i)];
            juce::var bericht = v != nullptr ? qualitaetsBericht (*v, d.rate, d.motorModus, d.wurzel) : juce::var();
            if (auto* o = bericht.getDynamicObject())
            {
                // Position and proposal differ when the order was shuffled: with vorschlagAb 4 and
                // reihenfolge {2, 0, 1}, position 0 becomes variante 1 and vorschlag 6. Positions
                // beyond the list count as their own index.
                const int index = i < static_cast<int> (d.reihenfolge.size()) ? d.reihenfolge[static_cast<std::size_t> (i)] : i;
                o->setProperty ("variante", i + 1);
                o->setProperty ("vorschlag", d.vorschlagAb + index);
                if (d.deckeVergleich)
                    o->setProperty ("decke", index == 1 ? "offen" : "zu");
                if (i == d.wiederholtePosition)
                    o->setProperty ("wiederholung", true);
                if (d.vielfalt && v != nullptr)
                {
                    const auto name = "v" + juce::String (i + 1);
                    // The name inside the placeholder must equal the property name in roh: the
                    // second variant writes "@@roh:v2@@" and stores its plan as "v2".
                    o->setProperty ("rezept", "@@roh:" + name + "@@");
                    roh->setProperty (name, planAlsJson (v->plan));
                }
            }
            varianten.add (bericht);
        }
        eintrag.setProperty ("varianten", varianten);
        if (! roh->getProperties().isEmpty())
            eintrag.setProperty ("__roh", juce::var (roh.get()));
    };
}
