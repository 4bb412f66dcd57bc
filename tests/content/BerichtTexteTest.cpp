// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/BerichtTexte.h"
#include "content/PresetInhalt.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kvo::bib::ScanBilanz;

// Compares the one-line summaries and detail lines that the scan, load and save reports produce
// with their exact English wording. Each table row fills a report, asks it for its text and
// compares the whole string, so separators, order and spacing are part of the contract. Counts of
// optional events appear only when they are above zero, while the basic counts are printed even at
// 0. A changed word in a report therefore needs the same change here.
TEST (BerichtTexte, SortierBerichtNenntNurWasVorkam)
{
    const struct
    {
        ScanBilanz bilanz; // new, re-sorted, gone, by folder, by name, Other, by hand
        const char* text;
    } faelle[] {
        { {}, "0 new  |  sorted by folder: 0, by name: 0, in Other: 0" },
        { { 3, 0, 0, 2, 1, 0, 0 }, "3 new  |  sorted by folder: 2, by name: 1, in Other: 0" },
        { { 0, 2, 0, 1, 0, 4, 0 }, "0 new, 2 re-sorted  |  sorted by folder: 1, by name: 0, in Other: 4" },
        { { 1, 0, 5, 0, 0, 0, 0 }, "1 new, 5 gone (removed)  |  sorted by folder: 0, by name: 0, in Other: 0" },
        { { 7, 1, 2, 3, 4, 5, 6 },
          "7 new, 1 re-sorted, 2 gone (removed)  |  sorted by folder: 3, by name: 4, in Other: 5, by hand: 6" },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::preset::sortierBerichtText (f.bilanz), f.text);
}
} // namespace

namespace
{
using kvo::preset::LadeBericht;
using kvo::preset::SpeicherBericht;

TEST (BerichtTexte, LadeBerichtNenntNurWasVorkam)
{
    const struct
    {
        // A function per row sets just the fields that matter to it; the rest keep their defaults.
        // The first row never sets ok and expects the "Not loaded" text, so a report counts as
        // failed until ok is set.
        std::function<void (LadeBericht&)> wie;
        const char* text;
    } faelle[] {
        { [] (LadeBericht& b) { b.fehler = "File not found: /p/X.vorna"; }, "Not loaded: File not found: /p/X.vorna" },
        { [] (LadeBericht& b) {
             b.ok = true;
             b.oneShotsGeladen = 4;
             b.parameterGesetzt = 81;
         },
          "4 one-shots, 81 parameters" },
        { [] (LadeBericht& b) {
             b.ok = true;
             b.parameterGesetzt = 60;
             // The number in brackets is the length of this list: two names give "2 at default".
             b.standardParameter = { "a", "b" };
         },
          "0 one-shots, 60 parameters (2 at default)" },
        { [] (LadeBericht& b) {
             b.ok = true;
             // Missing one-shots lead the line because they matter most to the reader of this
             // text, and they are counted apart from the loaded ones: 2 missing and 3 loaded here.
             b.fehlendeOneShots = { { 1, "kick.wav", "/x/kick.wav" }, { 4, "hat.wav", "/x/hat.wav" } };
             b.oneShotsGeladen = 3;
             b.nachPresetGeladen = true;
             b.perAbsolutemPfad = { "snare.wav" };
             b.perDateiname = { "tom.wav", "bell.wav" };
             b.ebenenProbleme = { "Level 2: invalid file name" };
             b.parameterGesetzt = 70;
             b.standardParameter = { "x" };
             b.unbekannteParameter = { "alt1", "alt2", "alt3" };
             // The warning comes last, behind its own " | " separator, and is printed unchanged.
             b.warnung = "Preset from a newer version (file v3) - unknown parts are skipped.";
         },
          "2 ONE-SHOT(S) MISSING  -  3 one-shots, level audio from preset, 1 only via absolute path, 2 found by file "
          "name, 1 level file(s) unusable, 70 parameters (1 at default), 3 unknown skipped  |  Preset from a newer "
          "version (file v3) - unknown parts are skipped." },
    };
    for (const auto& f : faelle)
    {
        LadeBericht b;
        f.wie (b);
        EXPECT_EQ (b.text(), f.text);
    }
}

// One line per problem, one-shots before levels, joined by line breaks with none after the last. A
// report without problems gives an empty string.
TEST (BerichtTexte, FehlendeZeilenOhneSchlussUmbruch)
{
    LadeBericht b;
    EXPECT_EQ (b.fehlendeZeilen(), "");

    // The first number of an entry is printed as the slot number. Quotes inside a name are not
    // escaped, so Pad "A" ends up with doubled quotes at its end.
    b.fehlendeOneShots = { { 2, "kick.wav", "/lib/Drums/kick.wav" }, { 7, "Pad \"A\"", "/lib/pad.wav" } };
    b.ebenenProbleme = { "Level 3: audio file missing (/p/X.vorna-audio/gewaehlt_E003.flac)" };
    EXPECT_EQ (b.fehlendeZeilen(), "Slot 2: \"kick.wav\" not found - expected at /lib/Drums/kick.wav\n"
                                   "Slot 7: \"Pad \"A\"\" not found - expected at /lib/pad.wav\n"
                                   "Level 3: audio file missing (/p/X.vorna-audio/gewaehlt_E003.flac)");
}

TEST (BerichtTexte, SpeicherBerichtMitGroesseUndVerweisen)
{
    const struct
    {
        bool ok;
        // Units change at powers of 1024: 1023 stays in bytes, 1024 becomes 1.0 KB, and 3 * 1024 *
        // 1024 / 2 = 1572864 becomes 1.5 MB. The 5 GB row casts its first factor because the
        // product does not fit a 32-bit int.
        juce::int64 bytes;
        int fehlend, ausserhalb;
        const char* text;
    } faelle[] {
        { false, 0, 0, 0, "Not saved: File exists: /p/X.vorna" },
        { true, 1536, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (1.5 KB)" },
        { true, 1, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (1 byte)" },
        { true, 0, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (0 bytes)" },
        { true, 1023, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (1023 bytes)" },
        { true, 1024, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (1.0 KB)" },
        { true, 3 * 1024 * 1024 / 2, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (1.5 MB)" },
        { true, (juce::int64) 5 * 1024 * 1024 * 1024, 0, 0, "Saved: 3 one-shots, 2 level(s) as audio (5.0 GB)" },
        { true, 10, 2, 0,
          "Saved: 3 one-shots, 2 level(s) as audio (10 bytes)  |  2 missing one-shot(s) kept as reference (kick.wav, "
          "hat.wav)" },
        { true, 10, 2, 1,
          "Saved: 3 one-shots, 2 level(s) as audio (10 bytes)  |  2 missing one-shot(s) kept as reference (kick.wav, "
          "hat.wav)  |  1 one-shot(s) outside the library - this preset will not find them on another computer" },
        { true, 10, 0, 1,
          "Saved: 3 one-shots, 2 level(s) as audio (10 bytes)  |  1 one-shot(s) outside the library - this preset "
          "will not find them on another computer" },
    };
    for (const auto& f : faelle)
    {
        SpeicherBericht b;
        b.ok = f.ok;
        // Set in successful rows too, which shows that the error text is ignored once ok is true.
        b.fehler = "File exists: /p/X.vorna";
        b.verweise = 3;
        b.ebenen = 2;
        b.bytes = f.bytes;
        b.fehlend = f.fehlend;
        if (f.fehlend > 0)
            b.fehlendNamen = { "kick.wav", "hat.wav" };
        b.ausserhalb = f.ausserhalb;
        // The text gives only the count of one-shots outside the library; this name must not show
        // up in it, unlike the names of the missing ones.
        if (f.ausserhalb > 0)
            b.ausserhalbNamen = { "snare.wav" };
        EXPECT_EQ (b.text(), f.text) << f.bytes;
    }
}
} // namespace
