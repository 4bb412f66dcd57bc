// Reading JSON in the session tests: parse with a failure message, keys of an object in order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

inline juce::var gelesen (const juce::String& json)
{
    juce::var v;
    EXPECT_TRUE (juce::JSON::parse (json, v).wasOk()) << json;
    return v;
}

inline juce::StringArray schluessel (const juce::var& objekt)
{
    juce::StringArray s;
    if (const auto* o = objekt.getDynamicObject())
        for (const auto& p : const_cast<juce::DynamicObject*> (o)->getProperties())
            s.add (p.name.toString());
    return s;
}
