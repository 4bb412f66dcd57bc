// What our files can hold of a text, decided in one place for every writer and reader.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kvo::text
{
// A JUCE string keeps the raw bytes it was made from (a file name in invalid UTF-8, say), and its
// XML writer turns what it decodes from them into references a strict reader refuses. Our files
// hold well-formed UTF-8 of XML characters only: every ill-formed byte sequence (a lone
// surrogate, a code point past U+10FFFF, a stray byte) and every character XML cannot carry (the
// control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF) becomes
// U+FFFD. Writers pass what they store through it and readers what they read, so a text reads
// back as it was written.
juce::String speicherbar (const juce::String& text);
bool istSpeicherbar (const juce::String& text);

// Every attribute value and text of the element and its children, in place.
void speicherbarMachen (juce::XmlElement& element);

// A stored absolute path back to what it named: the path when it exists; else, when it holds a
// replaced character, the one existing path whose stored form it is (folder by folder); else the
// path as it stands.
juce::File gespeichertenPfadFinden (const juce::String& pfad);
} // namespace kvo::text
