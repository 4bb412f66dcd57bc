// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotTesthilfe.h"
#include "content/PoolTesthilfe.h"
#include "session/NutzerEbenenIndex.h"

namespace
{
using testhilfe::ebene;
using testhilfe::legePoolPreset;

// Rewrites the preset so that none of its layers carries a "checksum" attribute. The index then
// has no key by which to recognise such a layer as a duplicate.
void ohneSchluessel (const juce::File& datei)
{
    testhilfe::aenderePreset (datei, [] (juce::XmlElement& x) {
        for (auto* e : x.getChildByName ("Ebenen")->getChildIterator())
            e->removeAttribute ("checksum");
    });
}

TEST (NutzerEbenenIndex, NutzerVorWerkVorExpansion)
{
    testhilfe::TempOrdner temp;
    kvo::preset::PresetOrdner ordner { temp.datei ("Nutzer"), temp.datei ("Werk"), temp.datei ("Expansion") };
    // The last argument of ebene is the key shared by equal layers. Key 1 is in Werk (level 2) and
    // Meins (level 5), and the user folder wins: Meins:5. Key 2 is in Werk (level 3) and Extra
    // (level 7), and Werk wins: Werk:3. Extra:8 has key 3 to itself.
    legePoolPreset (ordner.werk, { "Werk", "2026-12-01", { ebene ("gewaehlt", 2, 1), ebene ("favorit", 3, 2) } });
    legePoolPreset (ordner.nutzer, { "Meins", "2026-12-01", { ebene ("gewaehlt", 5, 1) } });
    legePoolPreset (ordner.expansion, { "Extra", "2026-12-01", { ebene ("gewaehlt", 7, 2), ebene ("favorit", 8, 3) } });
    // Both layers are alike and had key 4, but without a key neither replaces the other, so
    // Leer1:4 and Leer2:4 both stay.
    ohneSchluessel (legePoolPreset (ordner.werk, { "Leer1", "2026-12-01", { ebene ("gewaehlt", 4, 4) } }));
    ohneSchluessel (legePoolPreset (ordner.expansion, { "Leer2", "2026-12-01", { ebene ("gewaehlt", 4, 4) } }));
    // Before the engine build: not offered.
    legePoolPreset (ordner.nutzer, { "Frueh", "2026-11-09", { ebene ("gewaehlt", 6, 9) } });

    NutzerEbenenIndex index;
    EXPECT_FALSE (index.indexGebaut);
    const auto& liste = index.holen (ordner);
    EXPECT_TRUE (index.indexGebaut);
    EXPECT_EQ (index.indexStand, 1);
    juce::StringArray namen;
    for (const auto& e : liste)
        namen.add (e.preset + ":" + juce::String (e.level));
    // Sorted because this test is about which layers survive, not about the order in which the
    // folders deliver them.
    namen.sort (false);
    EXPECT_EQ (namen.joinIntoString (" "), "Extra:8 Leer1:4 Leer2:4 Meins:5 Werk:3");

    // Cached until invalidated; a save then shows its new level.
    legePoolPreset (ordner.nutzer, { "Neu", "2026-12-01", { ebene ("gewaehlt", 11, 50) } });
    EXPECT_EQ (index.holen (ordner).size(), 5u);
    EXPECT_EQ (index.indexStand, 1);
    // This only drops the cache; the rebuild happens in the next holen, which also raises
    // indexStand to 2.
    index.ungueltig();
    EXPECT_EQ (index.holen (ordner).size(), 6u);
    EXPECT_EQ (index.indexStand, 2);

    // Building from a folder that does not exist replaces the six old entries with none, and the
    // index still counts as built.
    kvo::preset::PresetOrdner nichts { temp.datei ("a"), {}, {} };
    index.bauen (nichts);
    EXPECT_TRUE (index.eintraege.empty());
    EXPECT_TRUE (index.indexGebaut);
}
} // namespace
