// Host state with hostile bytes: the block a host hands back to setStateInformation. Whatever is
// accepted, written again the way the processor writes its state, must be accepted, and from then
// on save and restore must not change it (JUCE's lenient parser may tidy the first reading). The
// preset node's reader takes the tree as it comes and keeps its values within their ranges.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/HostZustand.h"
#include "content/OneShotBibliothek.h"
#include "content/PresetZustand.h"
#include "content/Rezepte.h"
#include "fuzz/Bytes.h"

#include <set>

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

    // The processor's reader: what it accepts has the instrument's root and only usable values.
    const auto baum = kvo::preset::hostZustandLesen (daten, (int) n, juce::Identifier ("TESSEL"));
    if (baum.isValid())
    {
        if (! baum.hasType (juce::Identifier ("TESSEL")))
            fuzz::fehler ("a tree of another type is accepted");
        for (const auto& k : baum)
        {
            float wert = 0.0f;
            if (k.hasType (juce::Identifier ("PARAM")) && ! kvo::preset::zustandsZahl (k.getProperty ("value"), wert))
                fuzz::fehler ("a parameter without a usable value is kept");
        }
    }

    const auto zustand = juce::ValueTree::fromXml (*xml);
    const auto lesung = kvo::preset::zustandsKnotenLesen (zustand, [] (int platz) { return platz == 1; });
    if (! (lesung.gesamtLautDb >= -60.0f && lesung.gesamtLautDb <= 0.0f) || lesung.fensterBreite < 0 || lesung.schloss[3])
        fuzz::fehler ("a preset node value out of its range");
    for (const auto& f : lesung.fehlend)
        if (f.slot < 1 || f.slot > 5 || f.slot == 2)
            fuzz::fehler ("a missing one-shot of no slot or of a filled one");
    for (const auto& s : lesung.spuren)
        if (s.track < 0 || s.track > 4)
            fuzz::fehler ("a track level of no track");
    for (const auto& c : lesung.chaos)
        if (c.track < 0 || c.track > 1)
            fuzz::fehler ("an earlier level of no voice slot");

    juce::ValueTree rezepte ("Rezepte");
    kvo::preset::rezepteMerken (rezepte, lesung.motor.getChildWithName ("Rezepte"));
    std::set<juce::String> schluessel;
    for (const auto& r : rezepte)
        if (! kvo::preset::rezeptGueltig (r) || ! schluessel.insert (kvo::preset::rezeptSchluessel (r)).second)
            fuzz::fehler ("an invalid or repeated recipe was merged");
    return 0;
}
