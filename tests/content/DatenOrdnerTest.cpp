// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/DatenOrdner.h"

#include <cstdlib>

namespace
{
using namespace kvo::preset;

// Every test gets its own root and an absent registry stand-in, so nothing touches the home.
class DatenOrdnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wurzel = juce::File::createTempFile ("_wurzel");
        ASSERT_TRUE (wurzel.createDirectory());
        ::setenv (ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
        ::setenv (registryDateiVariable, wurzel.getChildFile ("fehlt.reg").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::unsetenv (ersatzWurzelVariable);
        ::unsetenv (registryDateiVariable);
        wurzel.deleteRecursively();
    }

    juce::File wurzel;
};

TEST_F (DatenOrdnerTest, ErsatzWurzelTraegtAlleOrdner)
{
    const DatenOrdner d;
    EXPECT_EQ (wurzel, d.wurzel);
    EXPECT_EQ (wurzel.getChildFile ("Presets"), d.presets);
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen"), d.einstellungen);
    EXPECT_EQ (wurzel, wurzelOrdner());
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen/Ebenen-Favoriten.xml"), ebenenFavoritenDatei());
    EXPECT_EQ (wurzel.getChildFile ("HOER-SESSION"), hoerSessionOrdner());
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen/WebView2"), webView2DatenOrdner());
    EXPECT_EQ (d.werk.getChildFile ("Presets"), werkPresetOrdner());
    EXPECT_EQ (d.werk.getChildFile ("Expansion/Presets"), expansionPresetOrdner());
    // Nothing is created by building the record.
    EXPECT_FALSE (d.einstellungen.exists());

    const auto p = presetOrdner();
    EXPECT_EQ (d.presets, p.nutzer);
    EXPECT_EQ (werkPresetOrdner(), p.werk);
    EXPECT_EQ (expansionPresetOrdner(), p.expansion);
}

TEST_F (DatenOrdnerTest, WindowsPfadAlsErsatzWurzelWirdAbgewiesen)
{
    ::setenv (ersatzWurzelVariable, "C:\\Users\\x\\VORNA", 1);
    EXPECT_EQ (juce::File(), ersatzWurzel());
    ::setenv (ersatzWurzelVariable, "relativ/VORNA", 1);
    EXPECT_EQ (juce::File(), ersatzWurzel());
}

TEST (DatenOrdner, RegistryWertNachTyp)
{
    const struct
    {
        const char* text;
        const char* wert;
    } faelle[] {
        { "", "" },
        { "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Plover Audio\\VORNA]\n"
          "\"Inhalt\"=\"D:\\\\Content\"\n",
          "D:\\Content" },
        { "\"Inhalt\"=\"/daten/mit \\\"zitat\\\"\"", "/daten/mit \"zitat\"" },
        { "\"inhalt\" = \"/klein\"", "/klein" },       // value names ignore case
        { "\"Inhalt\"=dword:00000005", "5" },
        { "\"Inhalt\"=dword:ffffffff", "4294967295" },
        { "\"Inhalt\"=hex(2):25,00,00,00", "" },        // another type
        { "\"Inhalt\"=dword:5", "" },                   // malformed number
        { "\"Anders\"=\"/x\"", "" },
        { "\"Inhalt\"=\"/ohne Ende", "" },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (juce::String (f.wert), registryWertAusText (f.text, "Inhalt")) << f.text;
}

TEST_F (DatenOrdnerTest, WerkOrdnerAusRegistry)
{
    const auto fallback = wurzel.getChildFile ("Gemeinsam");
    const auto mitWerk = wurzel.getChildFile ("Inhalt A");
    ASSERT_TRUE (mitWerk.getChildFile ("Werk").createDirectory());
    const auto ohneWerk = wurzel.getChildFile ("Inhalt B");
    ASSERT_TRUE (ohneWerk.createDirectory());
    const auto pfadA = mitWerk.getFullPathName();

    const struct
    {
        juce::String text;
        juce::File erwartet;
    } faelle[] {
        { "", fallback.getChildFile ("Werk") },
        { "\"" + pfadA + "\" ", mitWerk.getChildFile ("Werk") },
        { "  '" + pfadA + "'\t", mitWerk.getChildFile ("Werk") },
        { pfadA, mitWerk.getChildFile ("Werk") },
        { ohneWerk.getFullPathName(), fallback.getChildFile ("Werk") },
        { "5", fallback.getChildFile ("Werk") },
        { "D:\\Content", fallback.getChildFile ("Werk") },
        { "\"" + pfadA, fallback.getChildFile ("Werk") }, // one quote only stays in the path
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.erwartet, werkOrdnerAusRegistry (f.text, fallback)) << f.text;
}

TEST (DatenOrdner, WerkUndExpansionSindSchreibgeschuetzt)
{
    const juce::File werk ("/daten/Werk");
    const PresetOrdner p { juce::File ("/home/u/VORNA/Presets"), werk.getChildFile ("Presets"),
                           werk.getChildFile ("Expansion/Presets") };

    EXPECT_FALSE (p.istWerk (p.werk));
    EXPECT_TRUE (p.istWerk (p.werk.getChildFile ("Pads/Weich.vorna")));
    EXPECT_TRUE (p.istWerk (p.expansion.getChildFile ("Neu.vorna")));
    EXPECT_TRUE (p.istExpansion (p.expansion.getChildFile ("Neu.vorna")));
    EXPECT_FALSE (p.istExpansion (p.werk.getChildFile ("Pads/Weich.vorna")));
    EXPECT_FALSE (p.istWerk (p.nutzer.getChildFile ("Mein.vorna")));
    EXPECT_FALSE (p.istWerk (juce::File ("/daten/Werk/PresetsX/a.vorna")));
    // This platform compares names with case, so a lower-case "presets" is another folder.
    EXPECT_FALSE (p.istWerk (werk.getChildFile ("presets/a.vorna")));

    const PresetOrdner leer;
    EXPECT_FALSE (leer.istWerk (juce::File ("/a.vorna")));
    EXPECT_FALSE (leer.istExpansion (juce::File ("/a.vorna")));
}

TEST_F (DatenOrdnerTest, OrdnerAnlegenMitEltern)
{
    const auto ziel = wurzel.getChildFile ("a/b/c");
    EXPECT_EQ (ziel, ordnerAnlegen (ziel));
    EXPECT_TRUE (ziel.isDirectory());
    EXPECT_EQ (ziel, ordnerAnlegen (ziel));
    EXPECT_EQ (juce::File(), ordnerAnlegen ({}));
}

// The registry stand-in is read once per process: a change shows only in the next process. Each
// check runs in a fresh process (the death test re-runs this test alone), which inherits the
// environment set here.
TEST_F (DatenOrdnerTest, RegistryWertGiltBisZumNaechstenProzess)
{
    const auto reg = wurzel.getChildFile ("VORNA.reg");
    const auto a = wurzel.getChildFile ("A"), b = wurzel.getChildFile ("B");
    ASSERT_TRUE (a.getChildFile ("Werk").createDirectory());
    ASSERT_TRUE (b.getChildFile ("Werk").createDirectory());
    const auto schreibe = [&] (const juce::File& z) {
        return reg.replaceWithText ("\"Inhalt\"=\"" + z.getFullPathName() + "\"\n");
    };
    ASSERT_TRUE (schreibe (a));
    ::setenv (registryDateiVariable, reg.getFullPathName().toRawUTF8(), 1);

    const std::string stil = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            const bool vorher = datenOrdner().werk == a.getChildFile ("Werk");
            schreibe (b);
            const bool nachher = datenOrdner().werk == a.getChildFile ("Werk");
            std::exit (vorher && nachher ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
    ASSERT_TRUE (schreibe (b));
    EXPECT_EXIT ({ std::exit (datenOrdner().werk == b.getChildFile ("Werk") ? 0 : 1); },
                 testing::ExitedWithCode (0), "");
    GTEST_FLAG_SET (death_test_style, stil);
}
} // namespace
