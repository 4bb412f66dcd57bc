// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "processor/LinkOeffner.h"

namespace
{
TEST (LinkOeffner, NurWebAdressen)
{
    const std::pair<const char*, bool> faelle[] {
        { "https://ploveraudio.com/vorna/hilfe", true },
        { "http://example.org", true },
        { "HTTPS://example.org/a?b=c#d", true },
        { "https://example.org/%22%24", true },
        { "file:///etc/passwd", false },
        { "/usr/bin/xterm", false },
        { "xterm", false },
        { "mailto:a@b.c", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "http:example.org", false },
        { " https://example.org", false },
        { "https://example.org/a b", false },
        { "https://example.org/\"; rm -rf ~; \"", false },
        { "https://example.org/$(id)", false },
        { "https://example.org/`id`", false },
        { "https://example.org/\\", false },
        { "https://example.org/\nxterm", false },
        { "", false },
    };
    for (const auto& [text, erwartet] : faelle)
        EXPECT_EQ (istWebAdresse (juce::String::fromUTF8 (text)), erwartet) << text;
}

TEST (LinkOeffner, VorgabeOeffnetKeineDateienOderProgramme)
{
    // Stops the test on null, because the checks below call through linkOeffner.
    ASSERT_TRUE (linkOeffner != nullptr);
    // Refused before anything is started.
    EXPECT_FALSE (linkOeffner ("file:///etc/passwd"));
    EXPECT_FALSE (linkOeffner ("/bin/sh"));
    // The scheme and host are acceptable here, so the refusal has to come from the rest of the
    // text.
    EXPECT_FALSE (linkOeffner ("https://example.org/$(touch /tmp/vorna-link)"));
}
} // namespace
