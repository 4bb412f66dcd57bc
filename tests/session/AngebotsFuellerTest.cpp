// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonHilfe.h"

#include "session/AngebotsFueller.h"
#include "session/PlanJson.h"
#include "support/Testsignale.h"

namespace
{
// The plan's own proposal number is set so that the test can show it is not the one reported.
std::shared_ptr<const kvo::rek::FertigeEbene> ebene (int vorschlag)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->klang = testhilfe::sinus (220.0, 48000.0, 4800);
    e->plan.vorschlag = vorschlag;
    return e;
}

// The variants' reports with their numbers and marks; recipes only with variety, as raw JSON
// that the writer splices in place of their placeholders.
TEST (AngebotsFueller, BerichteMarkenUndRezepte)
{
    struct Fall
    {
        bool vielfalt, decke;
        int wiederholt;
    };
    // The repeated position is -1 for none, 1 for the missing variant, so that no report carries
    // the mark, and 0 for the first report.
    for (const auto f : { Fall { false, false, -1 }, Fall { true, true, 1 }, Fall { false, true, 0 } })
    {
        SCOPED_TRACE (juce::String ((int) f.vielfalt) + juce::String ((int) f.decke) + juce::String (f.wiederholt));
        AngebotsVarianten d;
        d.varianten = { ebene (5), nullptr, ebene (7) };
        d.vorschlagAb = 20;
        d.reihenfolge = { 1, 0 };   // shorter than the variants: position 2 counts as itself
        d.vielfalt = f.vielfalt;
        d.vorige = f.vielfalt ? ebene (3) : nullptr;
        d.deckeVergleich = f.decke;
        d.wiederholtePosition = f.wiederholt;

        juce::DynamicObject eintrag;
        rezeptEintragen (d) (eintrag);
        const auto varianten = eintrag.getProperty ("varianten");
        ASSERT_EQ (varianten.size(), 3);
        EXPECT_TRUE (varianten[1].isVoid()) << "a missing variant keeps its place";
        // The number is vorschlagAb plus the entry in reihenfolge: position 0 gives 20 + 1 = 21,
        // and position 2, beyond the list, gives 20 + 2 = 22. The 0 stands for the missing variant
        // and is not read.
        const int vorschlaege[] { 21, 0, 22 };
        for (const int i : { 0, 2 })
        {
            const auto v = varianten[i];
            EXPECT_EQ ((int) v["variante"], i + 1);
            EXPECT_EQ ((int) v["vorschlag"], vorschlaege[i]);
            EXPECT_EQ (v.hasProperty ("decke"), f.decke);
            if (f.decke)
            {
                EXPECT_EQ (v["decke"].toString(), i == 0 ? "offen" : "zu");
            }
            EXPECT_EQ (v.hasProperty ("wiederholung"), i == f.wiederholt);
            // The placeholder names the key under __roh that holds the recipe, counted from 1 like
            // the variant. Without variety the text is empty.
            EXPECT_EQ (v["rezept"].toString(), f.vielfalt ? "@@roh:v" + juce::String (i + 1) + "@@" : juce::String());
        }
        const auto roh = eintrag.getProperty ("__roh");
        EXPECT_EQ (roh.isObject(), f.vielfalt);
        if (f.vielfalt)
        {
            // The missing variant leaves a gap: there is no v2, and the third keeps its number.
            // The previous recipe is listed first.
            EXPECT_EQ (schluessel (roh).joinIntoString (","), "vorige,v1,v3");
            // The raw text must equal the plan writer's output character for character.
            EXPECT_EQ (roh["v3"].toString(), planAlsJson (d.varianten[2]->plan));
        }
    }
}
} // namespace
