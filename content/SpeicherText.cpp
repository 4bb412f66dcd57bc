// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/SpeicherText.h"

#include <cstring>
#include <string>

namespace kvo::text
{
namespace
{
constexpr juce::juce_wchar ersatz = 0xfffd;
constexpr const char ersatzUtf8[] = "\xef\xbf\xbd";
constexpr std::uint32_t unlesbar = 0xffffffffu;

bool xmlZeichen (std::uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// The character at p, as a strict UTF-8 reader takes it: returns the bytes it spans. An ill-formed
// sequence spans its longest start that could have been well-formed (at least one byte), the way
// standard decoders count replacements, and gives `unlesbar`.
size_t naechstes (const unsigned char* p, size_t n, std::uint32_t& c)
{
    const auto b = p[0];
    c = unlesbar;
    if (b < 0x80)
    {
        c = b;
        return 1;
    }
    size_t folge = 0;
    unsigned char min = 0x80, max = 0xbf;
    std::uint32_t wert = 0;
    if (b >= 0xc2 && b <= 0xdf)
        folge = 1, wert = b & 0x1fu;
    else if (b >= 0xe0 && b <= 0xef)
    {
        folge = 2, wert = b & 0x0fu;
        if (b == 0xe0)
            min = 0xa0;
        else if (b == 0xed) // the surrogates
            max = 0x9f;
    }
    else if (b >= 0xf0 && b <= 0xf4)
    {
        folge = 3, wert = b & 0x07u;
        if (b == 0xf0)
            min = 0x90;
        else if (b == 0xf4) // nothing past U+10FFFF
            max = 0x8f;
    }
    else
        return 1;
    for (size_t k = 1; k <= folge; ++k)
    {
        const auto unten = k == 1 ? min : (unsigned char) 0x80;
        const auto oben = k == 1 ? max : (unsigned char) 0xbf;
        if (k >= n || p[k] < unten || p[k] > oben)
            return k;
        wert = (wert << 6) | (p[k] & 0x3fu);
    }
    c = wert;
    return folge + 1;
}

// The raw bytes: JUCE counts a string's bytes by decoding it, which stops early at a stray byte.
const unsigned char* roh (const juce::String& text, size_t& n)
{
    const auto* p = text.toRawUTF8();
    n = std::strlen (p);
    return reinterpret_cast<const unsigned char*> (p);
}
} // namespace

bool istSpeicherbar (const juce::String& text)
{
    size_t n = 0;
    const auto* p = roh (text, n);
    for (size_t i = 0; i < n;)
    {
        if (p[i] >= 0x20 && p[i] < 0x80)
        {
            ++i;
            continue;
        }
        std::uint32_t c = 0;
        const auto laenge = naechstes (p + i, n - i, c);
        if (! xmlZeichen (c))
            return false;
        i += laenge;
    }
    return true;
}

juce::String speicherbar (const juce::String& text)
{
    if (istSpeicherbar (text))
        return text;
    size_t n = 0;
    const auto* p = roh (text, n);
    std::string aus;
    aus.reserve (n + 8);
    for (size_t i = 0; i < n;)
    {
        std::uint32_t c = 0;
        const auto laenge = naechstes (p + i, n - i, c);
        if (xmlZeichen (c))
            aus.append (reinterpret_cast<const char*> (p + i), laenge);
        else
            aus.append (ersatzUtf8);
        i += laenge;
    }
    return juce::String::fromUTF8 (aus.data(), (int) aus.size());
}

void speicherbarMachen (juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        if (! istSpeicherbar (element.getText()))
            element.setText (speicherbar (element.getText()));
        return;
    }
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (const auto& wert = element.getAttributeValue (i); ! istSpeicherbar (wert))
            element.setAttribute (element.getAttributeName (i), speicherbar (wert));
    for (auto* kind : element.getChildIterator())
        speicherbarMachen (*kind);
}

juce::File gespeichertenPfadFinden (const juce::String& pfad)
{
    if (! juce::File::isAbsolutePath (pfad))
        return {};
    const juce::File datei (pfad);
    if (datei.exists() || ! pfad.containsChar (ersatz))
        return datei;
    // Up to the nearest folder that is there, then down again name by name.
    juce::StringArray namen;
    auto ort = datei;
    while (! ort.exists())
    {
        const auto oben = ort.getParentDirectory();
        if (oben == ort)
            return datei;
        namen.insert (0, ort.getFileName());
        ort = oben;
    }
    for (const auto& name : namen)
    {
        if (const auto kind = ort.getChildFile (name); kind.exists())
        {
            ort = kind;
            continue;
        }
        if (! name.containsChar (ersatz) || ! ort.isDirectory())
            return datei;
        juce::File gefunden;
        for (const auto& k : ort.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (speicherbar (k.getFileName()) == name)
            {
                if (gefunden != juce::File())
                    return datei; // two names stand for it: neither is taken
                gefunden = k;
            }
        if (gefunden == juce::File())
            return datei;
        ort = gefunden;
    }
    return ort;
}
} // namespace kvo::text
