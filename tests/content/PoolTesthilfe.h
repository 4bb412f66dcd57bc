// Preset files for pool scans: written by the preset writer, then changed where a case needs it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/PresetDatei.h"
#include "content/PresetTesthilfe.h"

#include <gtest/gtest.h>

namespace testhilfe
{
// Describes one preset for a pool scan, which `legePoolPreset` writes to disk through the real
// preset writer and `aenderePreset` can then edit as XML. The edit touches the preset file alone,
// so audio and checksums stay as written unless the callback changes their attributes.
struct PoolPreset
{
    PoolPreset (juce::String n, juce::String c, std::vector<kvo::preset::EbeneAudio> e)
        : name (std::move (n)), created (std::move (c)), ebenen (std::move (e))
    {
    }

    juce::String name;
    juce::String created;
    std::vector<kvo::preset::EbeneAudio> ebenen;
    juce::ValueTree spuren;
    juce::ValueTree motor;
    float modus = 2.0f;
};

inline juce::File legePoolPreset (const juce::File& ordner, const PoolPreset& p)
{
    kvo::preset::PresetInhalt inhalt;
    inhalt.meta.created = p.created;
    inhalt.ebenen = p.ebenen;
    inhalt.motor = p.motor;
    const auto datei = ordner.getChildFile (p.name + ".vorna");
    kvo::preset::SpeicherBericht bericht;
    kvo::preset::schreibeDatei (bericht, datei, inhalt, { { "tvn_vornaModus", p.modus } }, p.spuren, "1.0.1", true);
    // A failed save is reported but does not stop the helper; the caller still gets the path.
    EXPECT_TRUE (bericht.ok) << bericht.fehler;
    return datei;
}

inline void aenderePreset (const juce::File& datei, const std::function<void (juce::XmlElement&)>& wie)
{
    auto xml = juce::XmlDocument::parse (datei);
    // A failed ASSERT leaves just this helper, and the calling test runs on.
    ASSERT_NE (xml, nullptr);
    wie (*xml);
    ASSERT_TRUE (xml->writeTo (datei));
}
} // namespace testhilfe
