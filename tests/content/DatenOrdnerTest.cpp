// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "support/Umgebungsvariable.h"

#include <cstdlib>
#include <map>

namespace
{
using namespace kvo::preset;

// Every test gets its own root and an absent registry stand-in, so nothing touches the home.
class DatenOrdnerTest : public testing::Test
{
protected:
    // Both variables belong to the whole process, so they are set before the test body runs and
    // removed again in TearDown. A failed ASSERT here keeps the body from running against a root
    // that does not exist.
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing, hence the explicit
        // createDirectory.
        wurzel = juce::File::createTempFile ("_wurzel");
        ASSERT_TRUE (wurzel.createDirectory());
        ::setenv (ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
        ::setenv (registryDateiVariable, wurzel.getChildFile ("fehlt.reg").getFullPathName().toRawUTF8(), 1);
    }

    // Without the unset calls, later tests in the same process would still be pointed at a root
    // that has been deleted.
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
    // The record takes its root from the environment, so it has to be built after SetUp has set
    // the variable.
    const DatenOrdner d;
    EXPECT_EQ (wurzel, d.wurzel);
    EXPECT_EQ (wurzel.getChildFile ("Presets"), d.presets);
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen"), d.einstellungen);
    EXPECT_EQ (wurzel, wurzelOrdner());
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen/Ebenen-Favoriten.xml"), ebenenFavoritenDatei());
    EXPECT_EQ (wurzel.getChildFile ("HOER-SESSION"), hoerSessionOrdner());
    EXPECT_EQ (wurzel.getChildFile ("Einstellungen/WebView2"), webView2DatenOrdner());
    // Where the factory folder itself lies is not checked here, only that both preset folders hang
    // below it at fixed relative paths.
    EXPECT_EQ (d.werk.getChildFile ("Presets"), werkPresetOrdner());
    EXPECT_EQ (d.werk.getChildFile ("Expansion/Presets"), expansionPresetOrdner());
    // Nothing is created by building the record.
    EXPECT_FALSE (d.einstellungen.exists());

    // The bundle of three folders must agree with the single functions, so callers may use either.
    const auto p = presetOrdner();
    EXPECT_EQ (d.presets, p.nutzer);
    EXPECT_EQ (werkPresetOrdner(), p.werk);
    EXPECT_EQ (expansionPresetOrdner(), p.expansion);
}

// A replacement root counts only when it is an absolute path on this platform. A drive-letter path
// and a relative one both give the empty File instead of a folder below the current directory.
TEST_F (DatenOrdnerTest, WindowsPfadAlsErsatzWurzelWirdAbgewiesen)
{
    ::setenv (ersatzWurzelVariable, "C:\\Users\\x\\VORNA", 1);
    EXPECT_EQ (juce::File(), ersatzWurzel());
    ::setenv (ersatzWurzelVariable, "relativ/VORNA", 1);
    EXPECT_EQ (juce::File(), ersatzWurzel());
}

// Strings are unescaped, so a doubled backslash becomes one, and dword values are read as unsigned
// hex and returned in decimal: ffffffff gives 4294967295, not -1. A missing name, another type, a
// malformed number or an unterminated string all give empty text. Most rows have no section line,
// so the value is found without one.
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

// The registry text is trimmed of blanks and of one matching pair of quotes, then accepted only if
// the folder it names contains "Werk". Everything else ends at the fallback's "Werk".
TEST_F (DatenOrdnerTest, WerkOrdnerAusRegistry)
{
    // Never created on disk: the fallback is returned without a check that it exists.
    const auto fallback = wurzel.getChildFile ("Gemeinsam");
    const auto mitWerk = wurzel.getChildFile ("Inhalt A");
    ASSERT_TRUE (mitWerk.getChildFile ("Werk").createDirectory());
    // An existing folder without "Werk" inside shows that existence alone is not enough.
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

// Membership is decided by path alone; none of these files is created. Expansion presets count as
// factory presets too, but not the other way round.
TEST (DatenOrdner, WerkUndExpansionSindSchreibgeschuetzt)
{
    const juce::File werk ("/daten/Werk");
    const PresetOrdner p { juce::File ("/home/u/VORNA/Presets"), werk.getChildFile ("Presets"),
                           werk.getChildFile ("Expansion/Presets") };

    // The folder itself is not one of its own presets; only what lies below it is.
    EXPECT_FALSE (p.istWerk (p.werk));
    EXPECT_TRUE (p.istWerk (p.werk.getChildFile ("Pads/Weich.vorna")));
    EXPECT_TRUE (p.istWerk (p.expansion.getChildFile ("Neu.vorna")));
    EXPECT_TRUE (p.istExpansion (p.expansion.getChildFile ("Neu.vorna")));
    EXPECT_FALSE (p.istExpansion (p.werk.getChildFile ("Pads/Weich.vorna")));
    EXPECT_FALSE (p.istWerk (p.nutzer.getChildFile ("Mein.vorna")));
    // "PresetsX" begins with the same characters as "Presets", so a plain text prefix test would
    // wrongly accept it.
    EXPECT_FALSE (p.istWerk (juce::File ("/daten/Werk/PresetsX/a.vorna")));
    // This platform compares names with case, so a lower-case "presets" is another folder.
    EXPECT_FALSE (p.istWerk (werk.getChildFile ("presets/a.vorna")));

    // In a default record all folders are empty, and an empty folder must not pass as the parent
    // of every path.
    const PresetOrdner leer;
    EXPECT_FALSE (leer.istWerk (juce::File ("/a.vorna")));
    EXPECT_FALSE (leer.istExpansion (juce::File ("/a.vorna")));
}

// Missing parents are created along the way, and a second call on an existing folder succeeds with
// the same result. The empty File signals failure, as it does for an empty argument.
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
    // Writes a single value line without a section. The path goes in unescaped, which works
    // because paths on this platform use forward slashes.
    const auto schreibe = [&] (const juce::File& z) {
        return reg.replaceWithText ("\"Inhalt\"=\"" + z.getFullPathName() + "\"\n");
    };
    ASSERT_TRUE (schreibe (a));
    ::setenv (registryDateiVariable, reg.getFullPathName().toRawUTF8(), 1);

    // The flag is shared by the whole process, so the old style is kept here and put back at the
    // end.
    const std::string stil = GTEST_FLAG_GET (death_test_style);
    // The "threadsafe" style starts the program anew. A merely forked child would inherit a
    // registry value that an earlier test had already caused to be read.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // A failed expectation inside the child would not reach this process, so the outcome travels
    // in the exit code: 0 only if the folder is A both before and after the file changes to B.
    EXPECT_EXIT (
        {
            const bool vorher = datenOrdner().werk == a.getChildFile ("Werk");
            schreibe (b);
            const bool nachher = datenOrdner().werk == a.getChildFile ("Werk");
            std::exit (vorher && nachher ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
    // The child ran SetUp again and rewrote the file in its own temporary root, so the file of
    // this process still names A and must be switched here.
    ASSERT_TRUE (schreibe (b));
    // In this child the first check's block is skipped, so the value is read for the first time
    // after B was written.
    EXPECT_EXIT ({ std::exit (datenOrdner().werk == b.getChildFile ("Werk") ? 0 : 1); },
                 testing::ExitedWithCode (0), "");
    GTEST_FLAG_SET (death_test_style, stil);
}
} // namespace

namespace
{
// Every file and folder below the root, folders with a trailing "/", files with their text.
std::map<juce::String, juce::String> bestand (const juce::File& wurzel)
{
    // Sorted keys let two snapshots be compared with == whatever order the file system lists
    // entries in. The trailing slash keeps a folder apart from an empty file.
    std::map<juce::String, juce::String> bild;
    for (const auto& f : wurzel.findChildFiles (juce::File::findFilesAndDirectories, true))
        if (f.isDirectory())
            bild[f.getRelativePathFrom (wurzel) + "/"];
        else
            bild[f.getRelativePathFrom (wurzel)] = f.loadFileAsString();
    return bild;
}

// Returns void because ASSERT needs that. A failure ends only this helper, and the calling test
// carries on with the failure recorded.
void textAnlegen (const juce::File& datei, const juce::String& text)
{
    ASSERT_TRUE (datei.getParentDirectory().createDirectory());
    ASSERT_TRUE (datei.replaceWithText (text));
}

// User, factory and expansion folders in a temporary root, with a user preset that has layer
// audio (Pads/A), one without (B) and a factory and an expansion preset with audio.
class PresetUmbenennen : public testing::Test
{
protected:
    // "Belegt" is an occupied target name, and "Pads/Sub" is a folder that serves both as a wrong
    // source and as an occupied target.
    void SetUp() override
    {
        ASSERT_TRUE (wurzel.createDirectory());
        preset (ordner.nutzer.getChildFile ("Pads/A.vorna"), true);
        preset (ordner.nutzer.getChildFile ("B.vorna"), false);
        preset (ordner.nutzer.getChildFile ("Pads/Belegt.vorna"), false);
        ASSERT_TRUE (ordner.nutzer.getChildFile ("Pads/Sub").createDirectory());
        preset (ordner.werk.getChildFile ("Pads/W.vorna"), true);
        preset (ordner.expansion.getChildFile ("E.vorna"), true);
    }
    void TearDown() override { wurzel.deleteRecursively(); }

    // The audio text contains the preset's file name, so after a move it still tells which preset
    // it came from.
    static void preset (const juce::File& datei, bool mitAudio)
    {
        textAnlegen (datei, "<VornaPreset name=\"" + datei.getFileNameWithoutExtension() + "\"/>");
        if (mitAudio)
            textAnlegen (kvo::preset::vornaAudioOrdner (datei).getChildFile ("gewaehlt_E004.flac"), "Ton von " + datei.getFileName());
    }

    // Must stay declared before ordner, whose initialiser uses it; members are initialised in
    // order of declaration.
    const juce::File wurzel = juce::File::createTempFile ("_umbenennen");
    const PresetOrdner ordner { wurzel.getChildFile ("Presets"), wurzel.getChildFile ("Werk/Presets"),
                                wurzel.getChildFile ("Werk/Expansion/Presets") };
};

// Each refusal has to come before anything is touched: even the missing target folder "Neu" must
// not appear.
TEST_F (PresetUmbenennen, AblehnungenAendernNichts)
{
    const auto n = [this] (const char* pfad) { return ordner.nutzer.getChildFile (pfad); };
    const auto w = [this] (const char* pfad) { return ordner.werk.getChildFile (pfad); };
    const auto e = [this] (const char* pfad) { return ordner.expansion.getChildFile (pfad); };
    const struct
    {
        juce::File alt, neu;
        // This permission covers only moves within the same pack. With it set, moves from factory
        // to user, from user to factory and between factory and expansion are still refused.
        bool werkErlaubt;
        const char* fehler;
    } faelle[] {
        { w ("Pads/W.vorna"), w ("Neu/W2.vorna"), false, "Factory presets cannot be renamed." },
        { w ("Pads/W.vorna"), n ("Neu/W.vorna"), true, "Factory presets cannot be renamed." },
        { e ("E.vorna"), n ("Neu/E.vorna"), true, "Factory presets cannot be renamed." },
        { n ("Pads/A.vorna"), w ("Neu/A.vorna"), true, "Presets cannot be moved into the factory folder." },
        { n ("Pads/A.vorna"), e ("Neu/A.vorna"), false, "Presets cannot be moved into the factory folder." },
        { w ("Pads/W.vorna"), e ("Neu/W.vorna"), true, "Factory presets stay in their pack." },
        { e ("E.vorna"), w ("Neu/E.vorna"), true, "Factory presets stay in their pack." },
        { n ("Fehlt.vorna"), n ("Neu/X.vorna"), false, "Preset not found." },
        { {}, n ("Neu/X.vorna"), false, "Preset not found." },
        { n ("Pads/Sub"), n ("Neu/X.vorna"), false, "Preset not found." },
        { n ("Pads/A.vorna"), n ("Pads/Belegt.vorna"), false, "\"Belegt\" already exists." },
        { n ("Pads/A.vorna"), n ("Pads/Sub"), false, "\"Sub\" already exists." },
        { n ("Pads/A.vorna"), n ("Pads/A.vorna"), false, "\"A\" already exists." },
        { w ("Pads/W.vorna"), w ("Pads/W.vorna"), true, "\"W\" already exists." },
    };
    // One snapshot serves all rows, since no row may change the tree.
    const auto vorher = bestand (wurzel);
    for (const auto& f : faelle)
    {
        juce::String fehler;
        EXPECT_FALSE (ordner.umbenennen (f.alt, f.neu, fehler, f.werkErlaubt)) << f.fehler;
        EXPECT_EQ (fehler, f.fehler);
        EXPECT_TRUE (bestand (wurzel) == vorher) << f.fehler;
    }
}

// A successful move creates missing target folders such as "Texture/Neu" and takes the audio
// folder along under the new preset name.
TEST_F (PresetUmbenennen, DatenOrdnerZiehtMit)
{
    const struct
    {
        juce::File alt, neu;
        bool werkErlaubt;
    } faelle[] {
        { ordner.nutzer.getChildFile ("Pads/A.vorna"), ordner.nutzer.getChildFile ("Texture/Neu/A2.vorna"), false },
        { ordner.werk.getChildFile ("Pads/W.vorna"), ordner.werk.getChildFile ("Keys/W.vorna"), true },
        { ordner.expansion.getChildFile ("E.vorna"), ordner.expansion.getChildFile ("Sub/E1.vorna"), true },
    };
    for (const auto& f : faelle)
    {
        const auto ton = [] (const juce::File& preset) {
            return kvo::preset::vornaAudioOrdner (preset).getChildFile ("gewaehlt_E004.flac").loadFileAsString();
        };
        // Both texts are read before the move, because the old paths are gone afterwards.
        const auto text = f.alt.loadFileAsString(), tonAlt = ton (f.alt);
        // A missing file reads as empty text, so without this check two absent audio files would
        // compare as equal.
        ASSERT_TRUE (text.isNotEmpty() && tonAlt.isNotEmpty());

        juce::String fehler;
        ASSERT_TRUE (ordner.umbenennen (f.alt, f.neu, fehler, f.werkErlaubt)) << fehler;
        EXPECT_FALSE (f.alt.exists());
        EXPECT_FALSE (kvo::preset::vornaAudioOrdner (f.alt).exists());
        EXPECT_EQ (f.neu.loadFileAsString(), text);
        EXPECT_EQ (ton (f.neu), tonAlt);
    }
}

// The expected tree is the old snapshot with one key renamed, so an audio folder created
// needlessly for the new name would fail the test.
TEST_F (PresetUmbenennen, OhneAudioOrdnerBleibenOrdnerUnberuehrt)
{
    auto vorher = bestand (wurzel);
    juce::String fehler;
    ASSERT_TRUE (ordner.umbenennen (ordner.nutzer.getChildFile ("B.vorna"), ordner.nutzer.getChildFile ("C.vorna"),
                                    fehler, false));
    // Copied before the entry is erased, since the new key takes over the same text.
    const auto text = vorher["Presets/B.vorna"];
    vorher.erase ("Presets/B.vorna");
    vorher["Presets/C.vorna"] = text;
    EXPECT_TRUE (bestand (wurzel) == vorher);
}

// The preset and its audio stay together when a move fails, and audio already lying at the new
// name is neither replaced nor handed to the preset.
TEST_F (PresetUmbenennen, FehlschlagTrenntPresetNichtVonSeinemAudio)
{
    const auto a = ordner.nutzer.getChildFile ("Pads/A.vorna");
    const auto b = ordner.nutzer.getChildFile ("B.vorna");
    // Only the audio of "Fremd" exists, not the preset, so the "already exists" check lets the
    // name through and the conflict shows up at the audio folder.
    const auto fremd = ordner.nutzer.getChildFile ("Pads/Fremd.vorna");
    textAnlegen (kvo::preset::vornaAudioOrdner (fremd).getChildFile ("gewaehlt_E001.flac"), "fremd");
    // A plain file by the audio folder's name, which a move onto it would delete.
    const auto fremdDatei = ordner.nutzer.getChildFile ("Pads/Einzeln.vorna");
    textAnlegen (kvo::preset::vornaAudioOrdner (fremdDatei), "kein Ordner");

    const struct
    {
        juce::File alt, neu;
        // Number of the step made to fail through the callback below. Rows with 0 rely on what
        // already lies at the target instead.
        int gestoert;
        const char* fehler;
    } faelle[] {
        { a, ordner.nutzer.getChildFile ("Pads/A3.vorna"), 7, "Preset could not be renamed." },
        { a, ordner.nutzer.getChildFile ("Pads/A3.vorna"), 6, "Audio folder could not be moved." },
        { a, fremd, 0, "Audio folder could not be moved." },
        { a, fremdDatei, 0, "Audio folder could not be moved." },
        { b, fremd, 7, "Preset could not be renamed." },
    };
    // Compared after each failure, so anything moved before the failing step must be back in its
    // old place.
    const auto vorher = bestand (wurzel);
    for (const auto& f : faelle)
    {
        juce::String fehler;
        EXPECT_FALSE (ordner.umbenennen (f.alt, f.neu, fehler, false, [&f] (int schritt) { return schritt == f.gestoert; }));
        EXPECT_EQ (fehler, f.fehler);
        auto jetzt = bestand (wurzel);
        // Creating the new file's folder comes first; here that folder exists already.
        EXPECT_TRUE (jetzt == vorher) << f.fehler << " " << f.gestoert;
    }
}

// Gives the folder part below the user or factory presets, without the file name. Expansion
// presets give empty text even in a subfolder, as do files outside the folders. A folder named
// "..Pads" is an ordinary name: inside the presets it is returned, next to them it counts as
// outside.
TEST (DatenOrdner, RelativerPfadUnterSeinemPresetOrdner)
{
    const juce::File werk ("/daten/Werk");
    const PresetOrdner p { juce::File ("/home/u/VORNA/Presets"), werk.getChildFile ("Presets"),
                           werk.getChildFile ("Expansion/Presets") };
    const struct
    {
        juce::File datei;
        const char* pfad;
    } faelle[] {
        { p.nutzer.getChildFile ("Pads/A.vorna"), "Pads" },
        { p.nutzer.getChildFile ("a/b c/X.vorna"), "a/b c" },
        { p.nutzer.getChildFile ("X.vorna"), "" },
        { p.werk.getChildFile ("Keys/X.vorna"), "Keys" },
        { p.werk.getChildFile ("X.vorna"), "" },
        { p.expansion.getChildFile ("Sub/X.vorna"), "" },
        { juce::File ("/anderswo/Pads/X.vorna"), "" },
        { juce::File ("/home/u/VORNA/PresetsAlt/X.vorna"), "" },
        { juce::File ("/home/u/VORNA/..Pads/X.vorna"), "" },
        { p.nutzer.getChildFile ("..Pads/X.vorna"), "..Pads" },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (p.relativerPfad (f.datei), f.pfad) << f.datei.getFullPathName();
    EXPECT_EQ (PresetOrdner().relativerPfad (juce::File ("/a/b.vorna")), "");
}

TEST_F (DatenOrdnerTest, PapierkorbWirdAngelegt)
{
    // The home folder starts out empty, so the trash folders below it have to be created by the
    // call under test.
    const auto heim = wurzel.getChildFile ("heim");
    ASSERT_TRUE (heim.createDirectory());
    const Umgebungsvariable home ("HOME", heim.getFullPathName().toRawUTF8());

    const auto preset = wurzel.getChildFile ("Presets/A.vorna");
    const auto audio = wurzel.getChildFile ("Presets/A.vorna-audio");
    textAnlegen (preset, "preset");
    textAnlegen (audio.getChildFile ("gewaehlt_E001.flac"), "ton");

    // Preset and audio folder are two separate moves; both keep their names, and the folder keeps
    // its content.
    EXPECT_TRUE (inPapierkorb (preset));
    EXPECT_TRUE (inPapierkorb (audio));
    EXPECT_FALSE (preset.exists());
    EXPECT_FALSE (audio.exists());
    const auto korb = heim.getChildFile (".local/share/Trash/files");
    EXPECT_EQ (korb.getChildFile ("A.vorna").loadFileAsString(), "preset");
    EXPECT_EQ (korb.getChildFile ("A.vorna-audio/gewaehlt_E001.flac").loadFileAsString(), "ton");

    // Gone already is gone.
    EXPECT_TRUE (inPapierkorb (preset));
}
} // namespace
