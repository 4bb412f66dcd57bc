// Host state with hostile bytes: the block a host hands back to setStateInformation. Whatever is
// accepted, written again the way the processor writes its state, must be accepted, and from then
// on save and restore must not change it (JUCE's lenient parser may tidy the first reading).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/OneShotBibliothek.h"
#include "fuzz/Bytes.h"

namespace
{
// Written in the layout of juce::AudioProcessor::copyXmlToBinary (magic, length, UTF-8 text with
// its zero) and read back.
std::unique_ptr<juce::XmlElement> neuGeschrieben (const juce::XmlElement& xml)
{
    const auto text = xml.toString();
    const auto laenge = (juce::uint32) text.getNumBytesAsUTF8() + 1;
    juce::MemoryBlock block;
    juce::MemoryOutputStream aus (block, false);
    aus.writeInt ((int) 0x21324356);
    aus.writeInt ((int) laenge);
    aus.write (text.toRawUTF8(), laenge);
    aus.flush();
    return kvo::bib::xmlAusBinaerSicher (block.getData(), (int) block.getSize(), 64);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    if (n > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    const auto xml = kvo::bib::xmlAusBinaerSicher (daten, (int) n, 64);
    if (xml == nullptr)
        return 0;

    const auto erste = neuGeschrieben (*xml);
    if (erste == nullptr)
        fuzz::fehler ("a block written from accepted state is refused");
    const auto zweite = neuGeschrieben (*erste);
    if (zweite == nullptr || zweite->toString() != erste->toString())
        fuzz::fehler ("saved and restored state changes again");
    return 0;
}
