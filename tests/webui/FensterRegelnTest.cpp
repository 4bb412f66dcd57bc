// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/FensterRegeln.h"

#include <gtest/gtest.h>

using namespace kvo::web;
using R = juce::Rectangle<int>;

// Checks the window rules as plain calculations on numbers and rectangles, so no window is opened.
// The size rules keep the editor at the ratio 1200 to 1631 and its width between 478 and 1200. The
// drag rule compares the editor with the window around it, and the occlusion rule asks whether
// other windows together hide the part of the editor that lies on the screen.
TEST (FensterRegeln, Groessen)
{
    // The first positive width wins, then the second; when neither is positive the default of 647
    // applies.
    EXPECT_EQ (startBreite (0, 0), 647);
    EXPECT_EQ (startBreite (-3, 0), 647);
    EXPECT_EQ (startBreite (0, 900), 900);
    EXPECT_EQ (startBreite (700, 900), 700);

    struct Fall
    {
        int breite;
        std::optional<int> nutzHoehe;
        juce::Point<int> erwartet;
    };
    // The height follows from the width: 647 * 1631 / 1200 gives 879. A known usable height is
    // first reduced by 90: 1040 leaves 950, which leads back to a width of 699. The minimum is
    // stronger than this limit: 739 would leave 649, but the height stays 650.
    const Fall faelle[] = {
        { 647, std::nullopt, { 647, 879 } },
        { 647, 1400, { 647, 879 } },
        { 2000, 1040, { 699, 950 } },
        { 2000, 740, { 478, 650 } },
        { 2000, 739, { 478, 650 } },
        { 647, 700, { 478, 650 } },
        { 2000, 4000, { 1200, 1631 } },
        { 2000, std::nullopt, { 1200, 1631 } },
        { 10, std::nullopt, { 478, 650 } },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (startGroesse (f.breite, f.nutzHoehe), f.erwartet) << f.breite << " " << f.nutzHoehe.value_or (-1);

    EXPECT_EQ (groesseFuerBreite (1200), juce::Point<int> (1200, 1631));
    EXPECT_EQ (groesseFuerBreite (5000), juce::Point<int> (1200, 1631));
    EXPECT_EQ (groesseFuerBreite (0), juce::Point<int> (478, 650));
    EXPECT_EQ (groesseFuerBreite (-40), juce::Point<int> (478, 650));
    // At the upper limit both conversions are exact inverses of each other.
    EXPECT_EQ (breiteAusHoehe (1631), 1200);
    EXPECT_EQ (hoeheAusBreite (1200), 1631);
}

TEST (FensterRegeln, ZiehenNurWennDasFensterDenEditorUmarmt)
{
    struct Fall
    {
        R editor, fenster;
        bool maximiert, minimiert, erlaubt;
    };
    // The window may exceed the editor by 80 px or an eighth of its width, whichever is more, and
    // by 120 px or a sixth of its height. The divisions drop the remainder: 647 / 8 is 80 and 725
    // / 6 is 120. The last rows refuse dragging for a maximised or minimised window, for an editor
    // 49 px small and for a window without width.
    const Fall faelle[] = {
        { { 647, 879 }, { 727, 879 }, false, false, true },   // 80 px wider
        { { 647, 879 }, { 728, 879 }, false, false, false },  // 81
        { { 800, 879 }, { 900, 879 }, false, false, true },   // w / 8 = 100
        { { 800, 879 }, { 901, 879 }, false, false, false },
        { { 647, 725 }, { 647, 845 }, false, false, true },   // 120 px higher
        { { 647, 725 }, { 647, 846 }, false, false, false },
        { { 647, 726 }, { 647, 847 }, false, false, true },   // h / 6 = 121
        { { 647, 726 }, { 647, 848 }, false, false, false },
        { { 647, 879 }, { 647, 879 }, true, false, false },
        { { 647, 879 }, { 647, 879 }, false, true, false },
        { { 49, 879 }, { 49, 879 }, false, false, false },
        { { 647, 49 }, { 647, 49 }, false, false, false },
        { { 647, 879 }, { 0, 879 }, false, false, false },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (ziehenErlaubt ({ f.editor, f.fenster, f.maximiert, f.minimiert }), f.erlaubt)
            << f.editor.toString() << " in " << f.fenster.toString();
}

TEST (FensterRegeln, Verdeckung)
{
    // The screen limits what has to be covered: of the window from 1800 to 2200 only the part up
    // to 1920 counts, so a cover from 1700 to 2000 is enough.
    const R schirm { 0, 0, 1920, 1080 };
    const FensterBild eigenes { { 100, 100, 400, 300 } };
    const FensterBild deckend { { 50, 50, 600, 500 } };
    // Takes the window by value and sets one flag on the copy, so each expectation differs from
    // the plain covering window in one property only.
    auto mit = [] (FensterBild f, bool FensterBild::*feld) { f.*feld = true; return f; };
    auto aus = [] (FensterBild f) { f.sichtbar = false; return f; };

    EXPECT_FALSE (fensterVerdeckt (eigenes, false, {}, schirm));
    // The cover spans 50 to 650 across and 50 to 550 down, and so contains the window's 100 to 500
    // and 100 to 400.
    EXPECT_TRUE (fensterVerdeckt (eigenes, false, { deckend }, schirm));
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { mit (deckend, &FensterBild::geschichtet) }, schirm));
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { mit (deckend, &FensterBild::durchlaessig) }, schirm));
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { mit (deckend, &FensterBild::verhuellt) }, schirm));
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { mit (deckend, &FensterBild::minimiert) }, schirm));
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { aus (deckend) }, schirm));
    // Two windows that cover it only together.
    EXPECT_TRUE (fensterVerdeckt (eigenes, false, { { { 0, 0, 300, 1080 } }, { { 300, 0, 1000, 1080 } } }, schirm));
    // Starting at 301 instead of 300 leaves a single column of pixels free, and that is enough to
    // count as visible.
    EXPECT_FALSE (fensterVerdeckt (eigenes, false, { { { 0, 0, 300, 1080 } }, { { 301, 0, 1000, 1080 } } }, schirm));
    // Only its part on the screen counts.
    EXPECT_TRUE (fensterVerdeckt ({ { 1800, 100, 400, 300 } }, false, { { { 1700, 0, 300, 1080 } } }, schirm));
    // The window's own state can decide alone: these three cases count as hidden with no other
    // window in the list.
    EXPECT_TRUE (fensterVerdeckt (mit (eigenes, &FensterBild::minimiert), false, {}, schirm));
    EXPECT_TRUE (fensterVerdeckt (eigenes, true, {}, schirm));
    EXPECT_TRUE (fensterVerdeckt (aus (eigenes), false, {}, schirm));
    // A window only 3 px wide or high is not reported as covered, although the other window
    // contains it completely.
    EXPECT_FALSE (fensterVerdeckt ({ { 100, 100, 3, 300 } }, false, { deckend }, schirm));
    EXPECT_FALSE (fensterVerdeckt ({ { 100, 100, 300, 3 } }, false, { deckend }, schirm));
}
