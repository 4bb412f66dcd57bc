// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/LinkOeffner.h"

bool istWebAdresse (const juce::String& text)
{
    // The system opener hands the text to a shell inside double quotes: these would break out.
    for (auto zeichen : text)
        if (zeichen <= 0x20 || zeichen == 0x7f || zeichen == '"' || zeichen == '$' || zeichen == '`' || zeichen == '\\')
            return false;
    const auto rest = text.startsWithIgnoreCase ("https://") ? text.substring (8)
                      : text.startsWithIgnoreCase ("http://") ? text.substring (7)
                                                              : juce::String();
    // A host must follow the scheme.
    return rest.isNotEmpty() && ! rest.startsWithChar ('/') && ! rest.startsWithChar ('?')
           && ! rest.startsWithChar ('#');
}

std::function<bool (const juce::String&)> linkOeffner = [] (const juce::String& text) {
    return istWebAdresse (text) && juce::URL (text).launchInDefaultBrowser();
};
