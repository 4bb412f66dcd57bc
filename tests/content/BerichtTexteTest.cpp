// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/BerichtTexte.h"

#include <gtest/gtest.h>

namespace
{
using kvo::bib::ScanBilanz;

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
