// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/ProjektEbenen.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/DatenOrdner.h"
#include "content/EbenenAudio.h"
#include "content/Zwischendatei.h"

#include <cmath>
#include <mutex>

namespace kvo::preset
{
namespace
{
// Two instruments saving at once must never write the same file side by side.
std::mutex& schreibSperre()
{
    static std::mutex sperre;
    return sperre;
}

bool gleicherInhalt (const juce::File& datei, std::uint32_t pruefwert)
{
    juce::AudioBuffer<float> vorhanden;
    double rate = 48000.0;
    juce::String meldung;
    return flacLesen24 (datei, vorhanden, rate, meldung) && audioPruefwert (vorhanden) == pruefwert;
}
} // namespace

juce::File projektEbenenOrdner() { return wurzelOrdner().getChildFile ("Projekt-Ebenen"); }

juce::String projektEbenenName (const juce::AudioBuffer<float>& audio, double rate, std::uint32_t pruefwert)
{
    return "Ebene_" + juce::String::toHexString ((juce::int64) pruefwert) + "_" + juce::String (audio.getNumSamples())
           + "_" + juce::String ((juce::int64) std::llround (rate)) + (istExakt24Bit (audio, rate) ? ".flac" : ".wav");
}

juce::String projektEbeneSpeichern (const juce::File& ordner, const juce::AudioBuffer<float>& audio, double rate,
                                    std::uint32_t& pruefwert)
{
    pruefwert = audioPruefwert (audio);
    // A rate no writer takes would name a file that can never hold this audio.
    if (audio.getNumSamples() < 1 || audio.getNumChannels() < 1 || ! std::isfinite (rate) || rate < 1.0
        || rate > hoechsteLeseRate)
        return {};

    ordnerAnlegen (ordner);
    if (! ordner.isDirectory())
        return {};
    const auto ziel = ordner.getChildFile (projektEbenenName (audio, rate, pruefwert));

    const std::lock_guard<std::mutex> wache (schreibSperre());
    // The name alone does not prove the content: a file edited or cut short is written again.
    if (ziel.existsAsFile() && gleicherInhalt (ziel, pruefwert))
        return ziel.getFullPathName();

    datei::Zwischendatei temp (ziel);
    juce::String meldung;
    const bool geschrieben = ziel.hasFileExtension ("flac") ? schreibeFlac (temp.datei(), audio, rate, meldung)
                                                            : schreibeWav (temp.datei(), audio, rate, meldung);
    if (! geschrieben || ! temp.zielErsetzen())
        return {};
    return ziel.getFullPathName();
}
} // namespace kvo::preset
