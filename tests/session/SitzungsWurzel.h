// A temporary data root for the session tests, so nothing touches the real documents folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "content/DatenOrdner.h"

#include <cstdlib>

class SitzungsWurzel : public testing::Test
{
protected:
    void SetUp() override
    {
        wurzel = juce::File::createTempFile ("_sitzung");
        ASSERT_TRUE (wurzel.createDirectory());
        ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
        ::setenv (kvo::preset::registryDateiVariable, wurzel.getChildFile ("fehlt.reg").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::unsetenv (kvo::preset::ersatzWurzelVariable);
        ::unsetenv (kvo::preset::registryDateiVariable);
        wurzel.deleteRecursively();
    }

    juce::File ordner() const { return wurzel.getChildFile ("HOER-SESSION"); }

    juce::File wurzel;
};
