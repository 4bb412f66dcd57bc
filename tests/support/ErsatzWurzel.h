// A temporary data root for one test: the override root and the registry stand-in point into it
// while the object lives, so nothing touches the real home.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/DatenOrdner.h"

#include <cstdlib>

class ErsatzWurzel
{
public:
    explicit ErsatzWurzel (const char* name = "_wurzel") : wurzel (juce::File::createTempFile (name))
    {
        wurzel.createDirectory();
        ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);
        ::setenv (kvo::preset::registryDateiVariable, wurzel.getChildFile ("fehlt.reg").getFullPathName().toRawUTF8(), 1);
    }
    ~ErsatzWurzel()
    {
        ::unsetenv (kvo::preset::ersatzWurzelVariable);
        ::unsetenv (kvo::preset::registryDateiVariable);
        wurzel.deleteRecursively();
    }
    ErsatzWurzel (const ErsatzWurzel&) = delete;
    ErsatzWurzel& operator= (const ErsatzWurzel&) = delete;

    const juce::File wurzel;
};
