// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/PresetDatei.h"
#include "content/OneShotTesthilfe.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using namespace kvo::preset;

// Checks how a free preset file name is chosen and how preset files are listed, using real files
// in temporary folders. anlegen lays out the files, creating parent folders first, so
// "a/sub/z.vorna" needs no extra setup. The files hold only "x", so the expected results rest on
// paths and not on content. Tables then state the exact names, order and flags the functions must
// return. A failed ASSERT in anlegen ends only that helper; the calling test runs on.
void anlegen (const juce::File& ordner, std::initializer_list<const char*> dateien)
{
    for (const char* d : dateien)
    {
        const auto f = ordner.getChildFile (d);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText ("x"));
    }
}

// The base name is upper case, holds at most 16 characters including the number, and falls back to
// KOBBEL when nothing usable is left. The suffix shortens the stem: "(2)" takes 3 characters and
// leaves 13, A to M, while "(10)" takes 4 and leaves 12, A to L.
TEST (PresetListe, NeuerPresetNameIstFrei)
{
    const struct
    {
        std::initializer_list<const char*> vorhanden;
        const char* wunsch;
        // The ignored file counts as free, so a preset can keep its own name. The spelling may
        // differ in case: "ambient lv12.vorna" stands for the upper-case file in the folder.
        const char* ignorieren; // a name in the folder, or none
        const char* erwartet;
    } faelle[] {
        { {}, "", nullptr, "KOBBEL.vorna" },
        { {}, "  \"@#,;:<>*^|?\\/  ", nullptr, "KOBBEL.vorna" },
        { { "KOBBEL.vorna" }, "", nullptr, "KOBBEL(2).vorna" },
        { { "KOBBEL.vorna", "KOBBEL(2).vorna" }, "?", nullptr, "KOBBEL(3).vorna" },
        { {}, "  ambient lv12 ", nullptr, "AMBIENT LV12.vorna" },
        { { "AMBIENT LV12.vorna" }, "Ambient LV12", nullptr, "AMBIENT LV12(2).vorna" },
        { { "ABCDEFGHIJKLMNOP.vorna" }, "abcdefghijklmnopqrst", nullptr, "ABCDEFGHIJKLM(2).vorna" },
        { { "ABCDEFGHIJKLMNOP.vorna", "ABCDEFGHIJKLM(2).vorna", "ABCDEFGHIJKLM(3).vorna", "ABCDEFGHIJKLM(4).vorna",
            "ABCDEFGHIJKLM(5).vorna", "ABCDEFGHIJKLM(6).vorna", "ABCDEFGHIJKLM(7).vorna", "ABCDEFGHIJKLM(8).vorna",
            "ABCDEFGHIJKLM(9).vorna" },
          "ABCDEFGHIJKLMNOP", nullptr, "ABCDEFGHIJKL(10).vorna" },
        // The cut stem loses its trailing space.
        { { "ABCDEFGHIJKL NOP.vorna" }, "ABCDEFGHIJKL NOP", nullptr, "ABCDEFGHIJKL(2).vorna" },
        { {}, "ABCDEFGHIJKLMNO PQ", nullptr, "ABCDEFGHIJKLMNO.vorna" },
        // Illegal characters go before the cut: 20 characters keep 16 of what is left.
        { {}, "<b>Tom & 'Jerry'\"xy", nullptr, "BTOM & 'JERRY'XY.vorna" },
        { {}, "Zeile\nzwei\tdrei", nullptr, "ZEILEZWEIDREI.vorna" },
        { {}, "~root", nullptr, "~ROOT.vorna" },
        { {}, "..", nullptr, "...vorna" },
        { { "AMBIENT LV12.vorna" }, "AMBIENT LV12", "AMBIENT LV12.vorna", "AMBIENT LV12.vorna" },
        { { "AMBIENT LV12.vorna" }, "ambient lv12", "ambient lv12.vorna", "AMBIENT LV12.vorna" },
        { { "AMBIENT LV12.vorna", "AMBIENT LV12(2).vorna" }, "AMBIENT LV12", "AMBIENT LV12(2).vorna",
          "AMBIENT LV12(2).vorna" },
        // A folder takes the name as well as a file.
        { { "PAD.vorna/x" }, "pad", nullptr, "PAD(2).vorna" },
    };
    for (const auto& f : faelle)
    {
        testhilfe::TempOrdner temp;
        const auto ordner = temp.datei ("Pads");
        ASSERT_TRUE (ordner.createDirectory());
        anlegen (ordner, f.vorhanden);
        // Taken before the call and compared after it: choosing a name must neither create nor
        // remove anything, so the name is not reserved.
        const auto vorher = ordner.findChildFiles (juce::File::findFilesAndDirectories, true);

        const auto ignorieren = f.ignorieren != nullptr ? ordner.getChildFile (f.ignorieren) : juce::File();
        const auto name = neuerPresetName (ordner, f.wunsch, ignorieren);
        EXPECT_EQ (name.getParentDirectory(), ordner) << f.wunsch;
        EXPECT_EQ (name.getFileName(), f.erwartet) << f.wunsch;
        EXPECT_EQ (ordner.findChildFiles (juce::File::findFilesAndDirectories, true), vorher) << f.wunsch;
    }
}

// User presets come first; factory and expansion presets then form one list sorted together.
// Within each part, files at the root precede subfolders, case is ignored ("a" before "B") and
// numbers count by value ("Pad 2" before "Pad 10").
TEST (PresetListe, NutzerZuerstDannNachOrdnerUndNameNatuerlich)
{
    testhilfe::TempOrdner temp;
    // The factory and expansion folders are siblings below Werk, so a recursive search of one does
    // not meet the other's files.
    const PresetOrdner ordner { temp.datei ("Presets"), temp.datei ("Werk/Presets"), temp.datei ("Werk/Expansion/Presets") };
    // Six of these nine are presets. The text file, the audio beside "Pad 2" and the temporary
    // file must not be listed.
    anlegen (ordner.nutzer, { "Pad 10.vorna", "Pad 2.vorna", "B/x.vorna", "a/y.vorna", "a/sub/z.vorna", "Mix.v2.vorna",
                              "notiz.txt", "Pad 2.vorna-audio/gewaehlt_E001.flac", "Halb.vorna.tmp-1a2b3c4d" });
    anlegen (ordner.werk, { "Pads/p.vorna", "Keys/k.vorna" });
    anlegen (ordner.expansion, { "Sub/s.vorna", "e.vorna" });

    const struct
    {
        const char* name;
        const char* ordner;
        bool werk, expansion;
    } erwartet[] {
        { "Mix.v2", "", false, false }, { "Pad 2", "", false, false }, { "Pad 10", "", false, false },
        { "y", "a", false, false },     { "z", "a/sub", false, false }, { "x", "B", false, false },
        { "e", "", true, true },        { "k", "Keys", true, false },   { "p", "Pads", true, false },
        { "s", "Sub", true, true },
    };
    const auto liste = presetDateienListen (ordner);
    // Has to stop the test on a mismatch, because the loop indexes the table with the list's
    // positions.
    ASSERT_EQ (liste.size(), std::size (erwartet));
    for (size_t i = 0; i < liste.size(); ++i)
    {
        const auto& d = liste[i];
        const auto& e = erwartet[i];
        EXPECT_EQ (d.name, e.name) << i;
        EXPECT_EQ (d.ordner, e.ordner) << i;
        EXPECT_EQ (d.werk, e.werk) << i;
        EXPECT_EQ (d.expansion, e.expansion) << i;
        // The expansion flag is tested first because expansion entries carry the factory flag too.
        const auto basis = e.expansion ? ordner.expansion : e.werk ? ordner.werk : ordner.nutzer;
        const auto datei = juce::String (e.ordner).isEmpty() ? basis.getChildFile (juce::String (e.name) + ".vorna")
                                                             : basis.getChildFile (juce::String (e.ordner) + "/" + e.name + ".vorna");
        EXPECT_EQ (d.pfad, datei.getFullPathName()) << i;
    }

    // A missing folder lists nothing; the others still list.
    ordner.werk.deleteRecursively();
    // Ten entries less the two factory ones; the expansion folder is outside the deleted one.
    EXPECT_EQ (presetDateienListen (ordner).size(), 8u);
    EXPECT_TRUE (presetDateienListen (PresetOrdner()).empty());
}

TEST (PresetListe, SuchenHaengtAn)
{
    testhilfe::TempOrdner temp;
    anlegen (temp.ordner, { "Keys/k.vorna" });
    // An entry already in the list must survive the search and stay in front.
    std::vector<PresetDatei> liste { { "/x/alt.vorna", "alt", "", false, false } };
    presetDateienSuchen (temp.ordner, true, liste);
    ASSERT_EQ (liste.size(), 2u);
    EXPECT_EQ (liste[0].name, "alt");
    EXPECT_EQ (liste[1].name, "k");
    EXPECT_EQ (liste[1].ordner, "Keys");
    EXPECT_TRUE (liste[1].werk);
    EXPECT_FALSE (liste[1].expansion);
    // A folder that does not exist adds nothing and leaves the list as it was.
    presetDateienSuchen (temp.datei ("fehlt"), false, liste);
    EXPECT_EQ (liste.size(), 2u);
}
} // namespace
