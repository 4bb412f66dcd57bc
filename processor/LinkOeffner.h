// Opens web pages for the page's help links.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** True for an http or https address with a host and no blanks, control or shell quoting
    characters (a valid address percent-encodes them). Anything
    else (local files, programs, other schemes) the system opener would also run. */
bool istWebAdresse (const juce::String& text);

/** Process-wide; the page bridge calls it when set. The default opens only web addresses in the
    default browser and answers false for the rest. */
extern std::function<bool (const juce::String&)> linkOeffner;
