// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/HostZustand.h"
#include "content/OneShotBibliothek.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{
// Checks the reading of saved host state, from the binary block down to single numbers. A block is
// a magic word, a text length and the XML text; this helper writes the length it is given, not the
// real one, so a test can make the header lie. Intact blocks come from here or from JUCE's own
// writer. The damaged ones must end in a null result, and the last test goes on to the ValueTree
// reader built for the processor.
juce::MemoryBlock block (juce::uint32 magie, juce::uint32 laenge, const std::string& text)
{
    juce::MemoryBlock b;
    juce::MemoryOutputStream aus (b, false);
    aus.writeInt ((int) magie);
    aus.writeInt ((int) laenge);
    aus.write (text.data(), text.size());
    aus.flush();
    return b;
}

constexpr juce::uint32 magie = 0x21324356;
// Valid XML on its own, so in the header cases below only the header can be the reason for a
// refusal.
const std::string gut = "<TESSEL><PARAM id=\"tvn_saat\" value=\"7\"/></TESSEL>";
}

TEST (HostZustandLesen, WasJucesSchreiberSchreibtKommtWiederAn)
{
    juce::XmlElement xml ("TESSEL");
    // Four characters but six bytes in UTF-8, so a length counted in characters would cut the text
    // short.
    xml.createNewChildElement ("PARAM")->setAttribute ("id", juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f"));
    juce::MemoryBlock b;
    juce::AudioProcessor::copyXmlToBinary (xml, b);
    const auto gelesen = kvo::bib::xmlAusBinaerSicher (b.getData(), (int) b.getSize(), 64);
    ASSERT_NE (gelesen, nullptr);
    // With false the order of attributes counts too.
    EXPECT_TRUE (gelesen->isEquivalentTo (&xml, false));
}

TEST (HostZustandLesen, BeschaedigteBloeckeWerdenAbgewiesen)
{
    struct Fall { const char* was; juce::MemoryBlock b; bool angenommen; };
    std::string tief;
    // A hundred open elements, more than the 64 that the calls below pass in.
    for (int i = 0; i < 100; ++i)
        tief += "<a>";
    // In the rows with a fixed length the number is the exact byte count of the text, for example
    // 3 + 2 + 4 = 9 for the broken UTF-8, so the named damage is what gets tested. 0xfffffff0 read
    // as a signed int is -16, which a plain "not larger than the block" check would let through.
    const Fall faelle[] = {
        { "intact, with its zero", block (magie, (juce::uint32) gut.size() + 1, gut + '\0'), true },
        { "intact, no zero", block (magie, (juce::uint32) gut.size(), gut), true },
        { "wrong magic", block (magie + 1, (juce::uint32) gut.size() + 1, gut + '\0'), false },
        { "length past the block", block (magie, (juce::uint32) gut.size() + 100, gut + '\0'), false },
        { "length near 4 GiB", block (magie, 0xfffffff0u, gut + '\0'), false },
        { "zero length", block (magie, 0, gut + '\0'), false },
        { "broken UTF-8", block (magie, 9, "<a>\xff\xfe</a>"), false },
        { "overlong UTF-8", block (magie, 6, "<\xc1\x84v/>"), false },
        { "a surrogate", block (magie, 10, "<a>\xed\xa0\x80</a>"), false },
        { "a DTD", block (magie, 40, "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"), false },
        { "nesting too deep", block (magie, (juce::uint32) tief.size(), tief), false },
        { "broken XML", block (magie, 9, "<a><b></a"), false },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::bib::xmlAusBinaerSicher (f.b.getData(), (int) f.b.getSize(), 64) != nullptr, f.angenommen) << f.was;
    // The size claims 100 bytes, so the pointer needs a check of its own.
    EXPECT_EQ (kvo::bib::xmlAusBinaerSicher (nullptr, 100, 64), nullptr);
    // Eight bytes hold just the two header words; the stated length then points past the end.
    EXPECT_EQ (kvo::bib::xmlAusBinaerSicher (faelle[0].b.getData(), 8, 64), nullptr);
}

// The processor's reader: the root's exact name only, and numbers read without JUCE's overflowing
// text reader.
TEST (HostZustandLesen, NurDieEigeneWurzelUndZahlenOhneUeberlauf)
{
    // Hides the helper of the same name above: here JUCE's writer supplies a correct header, so
    // only the XML content is under test.
    const auto block = [] (const juce::String& xml) {
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), b);
        return b;
    };
    const auto eigen = block (R"(<TESSEL><PARAM id="fx_hall" value="0.5"/><PARAM id="a" value="1e1111111111"/><PARAM id="b" value="nan"/></TESSEL>)");
    const auto baum = kvo::preset::hostZustandLesen (eigen.getData(), (int) eigen.getSize(), juce::Identifier ("TESSEL"));
    ASSERT_TRUE (baum.isValid());
    ASSERT_EQ (baum.getNumChildren(), 1) << "a value no float holds and a NaN are dropped";
    EXPECT_EQ (baum.getChild (0).getProperty ("id").toString(), "fx_hall");
    // Differs from the accepted root only in the case of its first letter.
    const auto fremd = block (R"(<tESSEL><PARAM id="fx_hall" value="0.5"/></tESSEL>)");
    EXPECT_FALSE (kvo::preset::hostZustandLesen (fremd.getData(), (int) fremd.getSize(), juce::Identifier ("TESSEL")).isValid());
    float wert = 1.0f;
    EXPECT_TRUE (kvo::preset::zustandsZahl ("-2.5e1", wert));
    EXPECT_EQ (wert, -25.0f);
}
