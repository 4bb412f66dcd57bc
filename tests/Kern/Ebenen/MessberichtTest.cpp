// The measurement report: keys and their order, rounding, the target section.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Messbericht.h"

#include "Kern/Ebenen/ModusZiele.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kvo::rek::mk;

// Returns the property names in the order they were added, which is how a DynamicObject keeps
// them. The var must hold an object, since the pointer is used unchecked.
std::vector<std::string> schluessel (const juce::var& v)
{
    std::vector<std::string> k;
    for (const auto& p : v.getDynamicObject()->getProperties())
        k.push_back (p.name.toString().toStdString());
    return k;
}

// Takes the names from a default Merkmale, so the expected keys follow its field order instead of
// repeating the list.
std::vector<std::string> merkmalNamen()
{
    std::vector<std::string> n;
    for (const auto& [name, wert] : Merkmale().liste())
        n.push_back (name);
    return n;
}

// Meets every GLITCH target.
Merkmale glitchTreffer()
{
    Merkmale m;
    m.messbar = true;
    m.sek = 6.0;
    m.aktiv_sek = 5.0;
    // The eight fields from here on are the ones with a GLITCH target. All the other features stay
    // at their defaults, which has no effect on the green and red counts.
    m.am_rhythmisch_db = 6.0;
    m.am_langsam_db = 6.0;
    m.am_koernig_db = 3.0;
    m.anschlaege_s = 10.0;
    m.anstieg_ms = 20.0;
    m.halten80_db = -5.0;
    m.grundton_anteil = 0.8;
    m.tonklassen_streuung = 1.0;
    return m;
}

TEST (Messbericht, Runde4RundetHalbeVonNullWeg)
{
    // The pair at 2.00005 shows that a half moves away from zero on both sides. 1e9 + 0.00006
    // becomes about 1e13 when scaled to four places, which a 32-bit integer could not hold. Values
    // that are not finite become 0.
    const std::pair<double, double> faelle[] = {
        { 0.123456, 0.1235 },
        { 2.00005, 2.0001 },
        { -2.00005, -2.0001 },
        { 0.00004, 0.0 },
        { 1e9 + 0.00006, 1e9 + 0.0001 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
    };
    for (const auto& [ein, aus] : faelle)
        EXPECT_EQ (runde4 (ein), aus) << ein;
}

TEST (Messbericht, SchluesselInFesterOrdnungMitZielteil)
{
    Merkmale m = glitchTreffer();
    // These two values miss their targets, which leaves six of the eight green.
    m.anstieg_ms = 500.0;
    m.halten80_db = -20.0;
    const juce::var v = baueMessbericht (m, 2);

    // The expected order is 4 head keys, the 19 features, then the 6 keys of the target section.
    std::vector<std::string> erwartet { "mess_fassung", "messbar", "sek", "aktiv_sek" };
    for (const auto& n : merkmalNamen())
        erwartet.push_back (n);
    for (const char* n : { "ziel_fassung", "ziel_modus", "ziel_massstab", "ziele_gruen", "ziele_rot", "ziele_rot_liste" })
        erwartet.push_back (n);
    EXPECT_EQ (schluessel (v), erwartet);

    EXPECT_EQ (static_cast<int> (v["mess_fassung"]), 2);
    EXPECT_TRUE (static_cast<bool> (v["messbar"]));
    EXPECT_EQ (v["ziel_modus"].toString(), "GLITCH");
    EXPECT_EQ (v["ziel_massstab"].toString(), "HUELLE");
    EXPECT_EQ (static_cast<int> (v["ziele_gruen"]), 6);
    EXPECT_EQ (static_cast<int> (v["ziele_rot"]), 2);
    const auto* rot = v["ziele_rot_liste"].getArray();
    // getArray returns null when the value is not an array, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE (rot, nullptr);
    ASSERT_EQ (rot->size(), 2);
    // GLITCH lists anstieg_ms before halten80_db.
    EXPECT_EQ ((*rot)[0].toString(), "anstieg_ms");
    EXPECT_EQ ((*rot)[1].toString(), "halten80_db");

    // The order must also survive the writing of the text. The name anstieg_ms appears there a
    // second time in the red list, but indexOf finds the first place, which is the feature key.
    const auto json = juce::JSON::toString (v, true);
    EXPECT_LT (json.indexOf ("\"mess_fassung\""), json.indexOf ("\"anstieg_ms\""));
    EXPECT_LT (json.indexOf ("\"ueber4k_anteil\""), json.indexOf ("\"ziel_fassung\""));
}

TEST (Messbericht, AlleZieleGetroffenGibtLeereRoteListe)
{
    const juce::var v = baueMessbericht (glitchTreffer(), 2);
    EXPECT_EQ (static_cast<int> (v["ziele_gruen"]), 8);
    EXPECT_EQ (static_cast<int> (v["ziele_rot"]), 0);
    // With nothing red the list is still there as an empty array, so a reader need not handle a
    // missing key.
    ASSERT_TRUE (v["ziele_rot_liste"].isArray());
    EXPECT_EQ (v["ziele_rot_liste"].getArray()->size(), 0);
}

TEST (Messbericht, KeinZielteilOhneHarteZieleOderMessung)
{
    // None of these modes brings a target section; what remains is 23 keys, 4 at the head and 19
    // features.
    for (int modus : { 5, -1, 7 })
    {
        const juce::var v = baueMessbericht (glitchTreffer(), modus);
        EXPECT_FALSE (v.hasProperty ("ziel_fassung")) << modus;
        EXPECT_EQ (schluessel (v).size(), 23u) << modus;
    }

    // An unmeasurable BODY sound keeps all 19 feature keys.
    const Merkmale m = messeKlang (testhilfe::stille (96000), 48000.0, 440.0, 8.0);
    const juce::var v = baueMessbericht (m, 3);
    EXPECT_FALSE (static_cast<bool> (v["messbar"]));
    // Mode 3 does get a target section when the sound is measurable, as the next test shows, so
    // here messbar alone keeps it out.
    EXPECT_FALSE (v.hasProperty ("ziel_fassung"));
    EXPECT_EQ (static_cast<double> (v["sek"]), 2.0);
    for (const auto& n : merkmalNamen())
    {
        // A missing key reads as an empty var, which converts to 0.0 and would pass the next
        // check, so its presence is tested first.
        ASSERT_TRUE (v.hasProperty (juce::Identifier (n.c_str()))) << n;
        EXPECT_EQ (static_cast<double> (v[juce::Identifier (n.c_str())]), 0.0) << n;
    }
}

TEST (Messbericht, ZahlenGerundetUndNichtEndlicheAlsNull)
{
    const double rate = 48000.0;
    const Merkmale m = messeKlang (testhilfe::sinus (440.0, rate, 96000), rate, 0.0, 8.0);
    // A root of 0 is what makes this feature infinite. Without that the conversion to 0 below
    // would not be tested.
    ASSERT_TRUE (std::isinf (m.schwerpunkt_zu_grundton));
    const juce::var v = baueMessbericht (m, 3);
    EXPECT_EQ (static_cast<double> (v["schwerpunkt_zu_grundton"]), 0.0);
    EXPECT_EQ (static_cast<double> (v["schwerpunkt_hz"]), runde4 (m.schwerpunkt_hz));
    EXPECT_EQ (static_cast<double> (v["spitzenfaktor_db"]), runde4 (m.spitzenfaktor_db));
    EXPECT_EQ (static_cast<double> (v["aktiv_sek"]), runde4 (m.aktiv_sek));
    EXPECT_TRUE (v.hasProperty ("ziel_fassung"));
    // Every report owns its object.
    const juce::var w = baueMessbericht (m, 3);
    // Copies of a juce::var share the object they point to, so two reports built on one object
    // would change together.
    EXPECT_NE (v.getDynamicObject(), w.getDynamicObject());
}
} // namespace
