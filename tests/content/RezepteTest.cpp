// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/Rezepte.h"

#include <set>

namespace
{
using kvo::preset::rezeptSchluessel;

// A spur of 0 is left out rather than stored, and the key then ends in /0, as in "5/0" for rezept
// (5).
juce::ValueTree rezept (int ebene, int spur = 0)
{
    juce::ValueTree r ("R");
    r.setProperty ("ebene", ebene, nullptr);
    if (spur > 0)
        r.setProperty ("spur", spur, nullptr);
    return r;
}

// A copied ValueTree refers to the same node, and a node can have just one parent, so the children
// passed in must not already belong to another tree.
juce::ValueTree baum (std::initializer_list<juce::ValueTree> kinder)
{
    juce::ValueTree b ("Rezepte");
    for (const auto& k : kinder)
        b.appendChild (k, nullptr);
    return b;
}

std::vector<juce::String> schluessel (const juce::ValueTree& b)
{
    std::vector<juce::String> s;
    for (const auto& r : b)
        s.push_back (rezeptSchluessel (r));
    return s;
}

TEST (Rezepte, AufgefuelltWirdBisVierundzwanzigMitDenHoechstenGemerkten)
{
    // 20 own and 10 kept recipes make 24, with levels 109 down to 106 added. 26 own ones stay 26:
    // the limit stops the filling but cuts nothing away.
    const struct
    {
        int eigene, gemerkte, erwartet;
    } faelle[] = { { 20, 10, 24 }, { 0, 30, 24 }, { 26, 5, 26 }, { 3, 2, 5 } };
    for (const auto& f : faelle)
    {
        // The mixed order below takes each kept level once, because 7 shares no factor with 10,
        // 30, 5 or 2. For 10 it starts 100, 107, 104.
        juce::ValueTree eigene ("Rezepte"), gemerkt ("Rezepte");
        for (int i = 1; i <= f.eigene; ++i)
            eigene.appendChild (rezept (i), nullptr);
        // Kept ones in mixed order, above the dive's numbers.
        for (int i = 0; i < f.gemerkte; ++i)
            gemerkt.appendChild (rezept (100 + (i * 7) % f.gemerkte), nullptr);
        kvo::preset::rezepteAuffuellen (eigene, gemerkt);
        ASSERT_EQ (eigene.getNumChildren(), f.erwartet) << f.eigene << "+" << f.gemerkte;
        // The dive's own recipes first and whole, then the kept ones from the highest level down.
        for (int i = 0; i < f.eigene; ++i)
            EXPECT_EQ ((int) eigene.getChild (i)["ebene"], i + 1);
        for (int i = f.eigene; i < f.erwartet; ++i)
            EXPECT_EQ ((int) eigene.getChild (i)["ebene"], 100 + f.gemerkte - 1 - (i - f.eigene));
    }
}

TEST (Rezepte, UngueltigeUndDoppelteSchluesselBleibenDraussen)
{
    // Without an ebene the level reads as 0, so this recipe is dropped like rezept (0).
    juce::ValueTree ohneWerte ("R");
    auto eigene = baum ({ rezept (12, 1), rezept (12, 2), rezept (0), rezept (-3), ohneWerte, rezept (5) });
    auto gemerkt = baum ({ rezept (12, 1), rezept (12), rezept (5), rezept (0), rezept (8, 3) });
    kvo::preset::rezepteAuffuellen (eigene, gemerkt);
    // The own tree is cleaned as well: 0, -3 and the recipe without values vanish. Of the kept
    // ones 12/1 and 5/0 are already there, so 12/0 and 8/3 follow.
    EXPECT_EQ (schluessel (eigene), (std::vector<juce::String> { "12/1", "12/2", "5/0", "12/0", "8/3" }));

    // A preset's old recipes are merged in file order, each key once.
    auto ziel = baum ({ rezept (4) });
    kvo::preset::rezepteMerken (ziel, baum ({ rezept (4), rezept (9), rezept (0), rezept (9), rezept (2, 5) }));
    EXPECT_EQ (schluessel (ziel), (std::vector<juce::String> { "4/0", "9/0", "2/5" }));
    // Merging copies: changing the source later changes nothing here.
    auto quelle = baum ({ rezept (30) });
    kvo::preset::rezepteMerken (ziel, quelle);
    // Plain ValueTree copies share their node, so without a deep copy this change would show up in
    // ziel, where the merged recipe is child 3.
    quelle.getChild (0).setProperty ("ebene", 31, nullptr);
    EXPECT_EQ ((int) ziel.getChild (3)["ebene"], 30);
}

TEST (Rezepte, RezepteElementWirdInDerTiefeGefunden)
{
    // The nested element comes first in the text although the other lies nearer the root. A search
    // level by level would return 9 instead of 3.
    const auto xml = juce::parseXML ("<VORNA><Meta/><Motor><Rekursion><Verlauf/><Rezepte><R ebene='3'/></Rezepte>"
                                     "</Rekursion></Motor><Rezepte><R ebene='9'/></Rezepte></VORNA>");
    ASSERT_NE (xml, nullptr);
    const auto* gefunden = kvo::preset::rezepteElementFinden (*xml);
    ASSERT_NE (gefunden, nullptr);
    EXPECT_EQ (gefunden->getChildElement (0)->getIntAttribute ("ebene"), 3);
    EXPECT_EQ (kvo::preset::rezepteElementFinden (*juce::parseXML ("<a><b/><c/></a>")), nullptr);
}

TEST (Rezepte, RezeptAusPlan)
{
    kvo::rek::EbenenPlan plan;
    plan.ebene = 14;
    // The largest 32-bit seed: stored as a signed int it would read back as -1.
    plan.saat = 0xffffffffu;
    plan.modusNr = -1;
    plan.bauformWahl.bfArt = { 0, 9 };
    plan.bauformWahl.bfTeile = 2;
    plan.kopien.resize (2);
    const auto r = kvo::preset::rezeptAusPlan (plan, 3, true);
    EXPECT_EQ ((int) r["ebene"], 14);
    EXPECT_EQ ((int) r["spur"], 3);
    EXPECT_EQ (r["saat"].toString(), "4294967295");
    EXPECT_EQ (r["modus"].toString(), "ohne Modus");
    EXPECT_EQ (r["bauform"].toString(), "SOLO+KLASSISCH"); // index 9 is clamped to the last form
    EXPECT_TRUE ((bool) r["markiert"]);
    // The fixed attributes come first, in order.
    EXPECT_EQ (r.getPropertyName (0).toString(), "ebene");
    EXPECT_EQ (r.getPropertyName (1).toString(), "spur");
    EXPECT_EQ (r.getPropertyName (4).toString(), "bauform");
    ASSERT_EQ (r.getNumChildren(), 2);
    // There is one child for each entry in kopien, and nr counts from 0.
    EXPECT_EQ ((int) r.getChild (1)["nr"], 1);
    const auto text = r.getChild (0)["text"].toString();
    EXPECT_TRUE (text.isNotEmpty());
    EXPECT_EQ (text, text.trimEnd());

    // The second entry of bfArt still holds 9, but with one part it must not appear in the text.
    plan.bauformWahl.bfTeile = 1;
    plan.modusNr = 0;
    const auto einfach = kvo::preset::rezeptAusPlan (plan, 0, false);
    EXPECT_EQ (einfach["bauform"].toString(), "SOLO");
    // A spur of 0 and a false mark are left out altogether, the same form that rezept builds
    // above.
    EXPECT_FALSE (einfach.hasProperty ("spur"));
    EXPECT_FALSE (einfach.hasProperty ("markiert"));
    EXPECT_NE (einfach["modus"].toString(), "ohne Modus");
}
} // namespace
