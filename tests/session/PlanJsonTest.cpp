// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "session/PlanJson.h"
#include "JsonHilfe.h"

#include <regex>

using namespace kvo::rek;

namespace
{
TEST (PlanJson, ModusUndBauformNamen)
{
    // Numbers outside the known range must still yield a name: mode -1 reads "ohne Modus", while
    // the forms 12 and -3 read "KLASSISCH" and "SOLO".
    const struct
    {
        int modus;
        const char* modusName;
        int bauform;
        const char* bauformName;
    } faelle[] { { -1, "ohne Modus", 12, "KLASSISCH" }, { 9, "RANDOM", -3, "SOLO" }, { 3, "BODY", 3, "BASS+GLOCKE" } };
    for (const auto& f : faelle)
    {
        EbenenPlan p;
        p.modusNr = f.modus;
        p.bauformWahl.bfArt[0] = f.bauform;
        const auto v = planAlsVar (p);
        // The mode number itself is written unchanged, even where no mode belongs to it.
        EXPECT_EQ (f.modus, (int) v["modus"]);
        EXPECT_EQ (juce::String (f.modusName), v["modusName"].toString());
        EXPECT_EQ (juce::String (f.bauformName), v["bauform"].toString());
    }
}

TEST (PlanJson, ZweiteBauformNurMitZweiTeilen)
{
    EbenenPlan p;
    // The second form is filled in although only one part is in use. The part count alone decides,
    // so a leftover value in bfArt[1] must not reach the JSON.
    p.bauformWahl.bfArt = { 1, 4 };
    p.bauformWahl.bfTeile = 1;
    p.bauformWahl.wahlArt = 2;
    const auto eins = schluessel (planAlsVar (p));
    EXPECT_FALSE (eins.contains ("bauform2"));
    // The comparison covers names and order, so a key added, renamed or moved in the plan has to
    // be changed here too.
    EXPECT_EQ (juce::StringArray ({ "ebene", "vorschlag", "modus", "modusName", "bpm", "pedal", "spielraum", "genA",
                                    "extrem", "trennTief", "trennHoch", "bauform", "bauformTeile", "bauformWechsel",
                                    "schichten", "gene", "kopien" }),
               eins);

    p.bauformWahl.bfTeile = 2;
    const auto v = planAlsVar (p);
    const auto zwei = schluessel (v);
    // For a missing key indexOf gives -1, which cannot equal the position after "bauformTeile", so
    // this line also proves that "bauform2" exists.
    EXPECT_EQ (zwei.indexOf ("bauformTeile") + 1, zwei.indexOf ("bauform2"));
    EXPECT_EQ (juce::String ("FLAECHE"), v["bauform2"].toString());
    EXPECT_EQ (2, (int) v["bauformWechsel"]);
}

TEST (PlanJson, GeneInGenReihenfolgeJeEinmal)
{
    EbenenPlan p;
    // Gene 6 is chosen twice and before gene 1. The output follows the gene numbers and names each
    // gene once: "DUNKEL" for 1, then "BREIT" for 6.
    p.genWahl.gene = { 6, 1, 6 };
    p.genWahl.geneZahl = 3;
    const auto gene = planAlsVar (p)["gene"];
    ASSERT_TRUE (gene.isArray());
    EXPECT_EQ (2, gene.size());
    EXPECT_EQ (juce::String ("DUNKEL"), gene[0].toString());
    EXPECT_EQ (juce::String ("BREIT"), gene[1].toString());

    p.genWahl.geneZahl = 1; // only the first entry is in use
    EXPECT_EQ (juce::String ("BREIT"), planAlsVar (p)["gene"][0].toString());
}

TEST (PlanJson, KopieMitAllenSiebenundfuenfzigSchluesseln)
{
    KopieRezept k;
    k.faerbung[2] = true;
    k.fxAn[4] = true;
    const auto v = kopieAlsVar (k);
    const auto s = schluessel (v);
    // An assertion that ends the test, since the fixed positions below only make sense with the
    // full set of keys. They sample the first, a middle and the last key; a key inserted in
    // between shifts them.
    ASSERT_EQ (57, s.size());
    EXPECT_EQ (juce::String ("aufgabe"), s[0]);
    EXPECT_EQ (juce::String ("gateKlingen"), s[30]);
    EXPECT_EQ (juce::String ("fxAn"), s[56]);
    ASSERT_EQ (6, v["faerbung"].size());
    EXPECT_TRUE ((bool) v["faerbung"][2]);
    ASSERT_EQ (5, v["fxAn"].size());
    EXPECT_TRUE ((bool) v["fxAn"][4]);
    // These ask for the stored type, not the value: a number that slipped in as an integer would
    // fail here even if it compared equal.
    EXPECT_TRUE (v["pegelDb"].isDouble());
    EXPECT_TRUE (v["zerhackRaster"].isDouble());
    EXPECT_TRUE (v["gateAn"].isBool());

    // A step counts as a blade only above 0.5: exactly 0.5 gives 0, while 0.51 gives 16. All steps
    // get the same value, so the count is either none or the full pattern.
    const struct
    {
        float schritt;
        int klingen;
    } gates[] { { 1.0f, 16 }, { 0.0f, 0 }, { 0.5f, 0 }, { 0.51f, 16 } };
    for (const auto& g : gates)
    {
        k.gateMuster.fill (g.schritt);
        EXPECT_EQ (g.klingen, (int) kopieAlsVar (k)["gateKlingen"]) << g.schritt;
    }
}

TEST (PlanJson, EineZeileMitHoechstensVierStellen)
{
    EbenenPlan leer;
    // A plan without copies still writes "kopien" as an empty array, so a reader need not tell a
    // missing key from an empty list.
    const auto l = gelesen (planAlsJson (leer));
    EXPECT_EQ (0, (int) l["schichten"]);
    ASSERT_TRUE (l["kopien"].isArray());
    EXPECT_EQ (0, l["kopien"].size());

    EbenenPlan p;
    p.bpm = 123.456789;
    // As a double, 0.3f is about 0.300000012, so writing it unrounded would bring out the float's
    // error. Rounding to four places gives 0.3 again.
    p.spielraum = 0.3f;
    // Small enough to be printed with an exponent if it were not rounded first; at four places it
    // becomes 0.
    p.genA = 1.0e-7f;
    for (int i = 0; i < 3; ++i)
    {
        KopieRezept k;
        k.pegelDb = -3.14159f * (float) (i + 1);
        k.attackS = 0.0021f;
        p.kopien.push_back (k);
    }
    const auto text = planAlsJson (p);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const std::string s = text.toStdString();
    // Searches the whole text for a fifth decimal and then for an exponent, so fields without a
    // check of their own are covered too.
    EXPECT_FALSE (std::regex_search (s, std::regex ("[0-9]\\.[0-9]{5}"))) << s;
    EXPECT_FALSE (std::regex_search (s, std::regex ("[0-9]e[-+]"))) << s;
    const auto v = gelesen (text);
    EXPECT_EQ (3, (int) v["schichten"]);
    EXPECT_EQ (3, v["kopien"].size());
    EXPECT_DOUBLE_EQ (123.4568, (double) v["bpm"]);
    EXPECT_DOUBLE_EQ (0.3, (double) v["spielraum"]);
    // The second copy has -3.14159 * 2 = -6.28318, which rounds to -6.2832.
    EXPECT_DOUBLE_EQ (-6.2832, (double) v["kopien"][1]["pegelDb"]);
}
} // namespace
