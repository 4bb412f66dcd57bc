// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/OneShotTesthilfe.h"
#include "content/VerweisSuche.h"

#include <unistd.h>

#include <utility>
#include <vector>

namespace
{
using namespace kvo::preset;

// Slots in the report count from 1; the third field stays empty.
FehlenderOneShot fehlt (int slot, const juce::String& name) { return { slot, name, {} }; }

// Covers the search for one file first, then the linking of a whole list of missing one-shots
// built on it.
TEST (VerweisSuche, SucheNachFehlendenFolgtKeinemLinkKreis)
{
    testhilfe::TempOrdner t;
    const auto wurzel = t.datei ("Suche");
    // Creates the parent folders first, so a nested path can be written in one call.
    const auto schreib = [&] (const juce::String& r) {
        const auto f = wurzel.getChildFile (r);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("x"));
    };
    schreib ("a/Kick.wav");
    schreib ("b/c/Snare.wav");
    schreib ("z/Kick.wav");
    // A link back to the top and one to itself.
    ASSERT_EQ (::symlink (wurzel.getFullPathName().toRawUTF8(), wurzel.getChildFile ("b/zurueck").getFullPathName().toRawUTF8()), 0);
    // The link's target "." is taken relative to the folder holding it, so a/selbst is a itself.
    // Following it would give a/selbst/selbst and so on.
    ASSERT_EQ (::symlink (".", wurzel.getChildFile ("a/selbst").getFullPathName().toRawUTF8()), 0);

    // Kick.wav lies in a and in z, and the one in a is expected. The path must also be the direct
    // one and not lead through a link, such as b/zurueck/a/Kick.wav.
    EXPECT_EQ (dateiSuchen (wurzel, "Kick.wav"), wurzel.getChildFile ("a/Kick.wav"));
    EXPECT_EQ (dateiSuchen (wurzel, "Snare.wav"), wurzel.getChildFile ("b/c/Snare.wav"));
    // Upper and lower case count: kick.wav is not Kick.wav.
    EXPECT_EQ (dateiSuchen (wurzel, "kick.wav"), juce::File());
    EXPECT_EQ (dateiSuchen (wurzel, "Fehlt.wav"), juce::File());
    EXPECT_EQ (dateiSuchen (wurzel, ""), juce::File());

    LadeBericht b;
    b.ok = true;
    b.oneShotsGeladen = 1;
    b.fehlendeOneShots = { fehlt (2, "Kick.wav"), fehlt (3, "Fehlt.wav"), fehlt (4, "Snare.wav"), fehlt (9, "Kick.wav"),
                           fehlt (5, "Hat.wav") };
    std::vector<std::pair<int, juce::String>> geladen;
    // The callback gets places counted from 0, so slots 2 and 4 arrive as 1 and 3. Slot 9 is not
    // offered although its file is there.
    const int n = fehlendeOneShotsVerknuepfen (b, wurzel, [&] (int platz, const juce::File& d) {
        geladen.push_back ({ platz, d.getFileName() });
        return d.getFileName() != "Hat.wav";
    });
    EXPECT_EQ (n, 2);
    EXPECT_EQ (geladen, (std::vector<std::pair<int, juce::String>> { { 1, "Kick.wav" }, { 3, "Snare.wav" } }));
    // One was loaded before and two were linked. Five were missing, so three stay, in their
    // earlier order.
    EXPECT_EQ (b.oneShotsGeladen, 3);
    ASSERT_EQ (b.fehlendeOneShots.size(), 3u);
    EXPECT_EQ (b.fehlendeOneShots[0].name, "Fehlt.wav");
    EXPECT_EQ (b.fehlendeOneShots[1].slot, 9); // no slot of that number: kept
    EXPECT_EQ (b.fehlendeOneShots[2].name, "Hat.wav");

    // No folder: nothing found, nothing lost.
    EXPECT_EQ (fehlendeOneShotsVerknuepfen (b, t.datei ("gibtsnicht"), [] (int, const juce::File&) { return true; }), 0);
    // The callback would accept anything, so the unchanged list shows that it was offered nothing.
    EXPECT_EQ (b.fehlendeOneShots.size(), 3u);
}
} // namespace
