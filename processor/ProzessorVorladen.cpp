// One-shot preload on the pool "VORNA Vorladen", the layer-audio pre-read, and the one-shot
// preview through preview player B.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "content/EbenenAudio.h"
#include "content/OneShotBibliothek.h"
#include "content/PresetDatei.h"
#include "content/VerweisSuche.h"

#include <algorithm>
#include <cmath>

namespace
{
using Token = std::shared_ptr<std::atomic<bool>>;

constexpr const char* vorladeThreadName = "VORNA Vorladen";
constexpr int vorladeWarteMs = 8000;
constexpr int leseStueck = 65536;

// JUCE 7 pools cannot name their threads: each job names the thread it runs on.
void threadBenennen() { juce::Thread::setCurrentThreadName (vorladeThreadName); }

bool lebendig (const Token& token) { return token != nullptr && token->load (std::memory_order_acquire); }

// Decodes and prepares the preset's one-shots in the slots the preset gives them, beside those the
// processor's cache holds already, and joins them as the load will: the joined sound's check
// value is then remembered when the load asks for it.
class OneShotsVorladen : public juce::ThreadPoolJob
{
public:
    OneShotsVorladen (TesselAudioProcessor* p, Token t, int g, double r, bool e,
                      std::vector<std::pair<int, juce::String>> liste, TesselAudioProcessor::Vorgeladene schon)
        : juce::ThreadPoolJob ("oneShotsVorladen"), prozessor (p), token (std::move (t)), generation (g), rate (r),
          entrauschen (e), pfade (std::move (liste)), vorhanden (std::move (schon))
    {
    }

    JobStatus runJob() override
    {
        threadBenennen();
        juce::AudioFormatManager formate;
        formate.registerBasicFormats();
        auto ergebnisse = std::make_shared<TesselAudioProcessor::Vorgeladene>();
        kvo::OneShotPlaetze satz;
        satz.zielRate = std::max (rate, 1.0);
        satz.rauschMinderung = entrauschen;
        for (auto& [schluessel, oneShot] : vorhanden)
            satz.cache.emplace_back (schluessel, std::move (oneShot));
        bool alle = true;
        for (const auto& [platz, pfad] : pfade)
        {
            // A processor being destroyed gets nothing posted; the pool's exit flag says the same.
            if (! lebendig (token) || shouldExit())
                return jobHasFinished;
            const juce::File datei (pfad);
            const auto schluessel = kvo::OneShotPlaetze::cacheSchluessel (datei, satz.zielRate, entrauschen);
            const bool warDa = satz.imCache (schluessel);
            juce::String fehler;
            if (! satz.laden (platz, datei, formate, fehler, false))
            {
                alle = false;
                continue;
            }
            if (! warDa && ! satz.cache.empty() && satz.cache.front().first == schluessel)
                ergebnisse->push_back (satz.cache.front());
        }
        if (alle && lebendig (token) && ! shouldExit())
            satz.allesAnalysieren();
        juce::MessageManager::callAsync ([p = prozessor, t = token, g = generation, ergebnisse] {
            TesselAudioProcessor::vorgeladeneUebernehmen (p, t, g, *ergebnisse);
        });
        return jobHasFinished;
    }

private:
    TesselAudioProcessor* const prozessor; // used only by the posted callback, behind the token
    const Token token;
    const int generation;
    const double rate;
    const bool entrauschen;
    const std::vector<std::pair<int, juce::String>> pfade; // slot index and file, in the preset's order
    TesselAudioProcessor::Vorgeladene vorhanden;            // copies of what the processor's cache holds
};

// Reads a file once so that the operating system holds it for the preset load. A layer's audio
// is also decoded and measured as the load will measure it: the load takes the decoded sound and
// finds check value, health and tuning remembered.
class VorladenLesen : public juce::ThreadPoolJob
{
public:
    VorladenLesen (Token t, juce::File d) : juce::ThreadPoolJob ("vorladenLesen"), token (std::move (t)), datei (std::move (d)) {}

    JobStatus runJob() override
    {
        threadBenennen();
        if (! lebendig (token) || shouldExit())
            return jobHasFinished;
        const auto ein = datei.createInputStream();
        if (ein == nullptr)
            return jobHasFinished;
        juce::HeapBlock<char> puffer (leseStueck);
        const auto laenge = ein->getTotalLength();
        juce::int64 gelesen = 0;
        while (gelesen < laenge && lebendig (token) && ! shouldExit())
        {
            const int n = ein->read (puffer.get(), leseStueck);
            if (n <= 0)
                break;
            gelesen += n;
        }
        if (gelesen < laenge || ! (datei.hasFileExtension ("flac") || datei.hasFileExtension ("wav"))
            || ! kvo::preset::ebenenDateiNameGueltig (datei.getFileName()))
            return jobHasFinished;

        kvo::preset::Ton audio;
        double rate = 0.0;
        if (! lebendig (token) || shouldExit() || ! kvo::preset::ebeneVorlesen (datei, audio, rate))
            return jobHasFinished;
        // ebeneVorlesen remembered the check value with the audio it kept.
        if (lebendig (token) && ! shouldExit())
            TesselAudioProcessor::klangZustand (*audio, rate);
        if (lebendig (token) && ! shouldExit())
            TesselAudioProcessor::gemerkteStimmAbweichung (*audio, rate);
        return jobHasFinished;
    }

private:
    const Token token;
    const juce::File datei;
};
} // namespace

juce::ThreadPool& TesselAudioProcessor::vorladePoolHolen()
{
    if (vorladePool == nullptr)
        vorladePool = std::make_unique<juce::ThreadPool> (1);
    return *vorladePool;
}

void TesselAudioProcessor::vorladePoolBeenden()
{
    if (vorladePool == nullptr)
        return;
    // Jobs look at the exit flag between files, so a running one returns well within the wait and
    // the pool's own shutdown never has to kill its thread.
    vorladePool->removeAllJobs (true, vorladeWarteMs);
    vorladePool.reset();
}

void TesselAudioProcessor::vorladen (const juce::File& presetDatei)
{
    const auto wurzel = kvo::preset::presetXmlLesen (presetDatei);
    if (wurzel == nullptr)
        return;
    // What the preset load will prepare with.
    const double rate = oneShots.zielRate;
    const bool entrauschen = rezept.entrauschenAn >= 0.5f;

    auto& bib = bibliothek();
    std::vector<std::pair<int, juce::String>> liste;
    juce::StringArray schluessel;
    bool fehlt = false;
    for (const auto& verweis : kvo::preset::leseSamples (*wurzel))
    {
        const auto fund = kvo::preset::verweisSuchen (verweis, bib);
        if (! fund.gefunden)
            continue;
        liste.emplace_back (verweis.slot - 1, fund.datei.getFullPathName());
        const auto s = kvo::OneShotPlaetze::cacheSchluessel (fund.datei, rate, entrauschen);
        schluessel.addIfNotAlreadyThere (s);
        fehlt = fehlt || ! oneShots.imCache (s);
    }
    // Nothing to wait for: no generation is used.
    if (! fehlt)
        return;
    TesselAudioProcessor::Vorgeladene schon;
    for (const auto& e : oneShots.cache)
        if (schluessel.contains (e.first))
            schon.push_back (e);

    auto& pool = vorladePoolHolen();
    // An older request that has not started is no longer wanted; a running one finishes.
    pool.removeAllJobs (false, 0);
    ++vorladeAuftrag;
    pool.addJob (new OneShotsVorladen (this, lebt, vorladeAuftrag, rate, entrauschen, std::move (liste), std::move (schon)),
                 true);
}

void TesselAudioProcessor::ebenenDateienVorlesen (const juce::File& presetDatei)
{
    const auto ordner = kvo::preset::vornaAudioOrdner (presetDatei);
    if (! ordner.isDirectory())
        return;
    auto& pool = vorladePoolHolen();
    for (const auto& datei : ordner.findChildFiles (juce::File::findFiles, false))
        pool.addJob (new VorladenLesen (lebt, datei), true);
}

void TesselAudioProcessor::vorgeladeneUebernehmen (TesselAudioProcessor* p, const Token& token, int generation,
                                                   Vorgeladene& ergebnisse)
{
    if (p == nullptr || ! lebendig (token))
        return;
    for (auto& [schluessel, oneShot] : ergebnisse)
        if (! p->oneShots.imCache (schluessel))
            p->oneShots.cacheAblegen (schluessel, oneShot);
    p->vorladeFertig = std::max (p->vorladeFertig, generation);
}

bool TesselAudioProcessor::oneShotVorhoeren (const juce::File& datei, juce::String& fehler, int platz)
{
    const double rate = audioseiteTeil.rateFuerNachricht();
    const double r = std::max (rate, 1.0);
    if (std::abs (vorhoerPlaetze.zielRate - r) >= 1e-9)
    {
        vorhoerPlaetze.zielRate = r;
        vorhoerPlaetze.allesAnalysieren();
    }
    if (! vorhoerPlaetze.laden (0, datei, formate, fehler, true))
        return false;

    auto kopie = vorhoerPlaetze.platz (0).bereit;
    kvo::kuerzeAufOneShotLaenge (kopie, rate);

    // With several slots sounding together the preview is heard at their loudness, within 12 dB.
    if (regler.smpMulti != nullptr && regler.smpMulti->get() && kopie.getNumSamples() > 0)
    {
        if (platz < 0 || platz >= kvo::OneShotPlaetze::anzahlPlaetze)
            platz = oneShots.ersterFreierPlatz();
        const double r0 = ersterKanalRms (kopie);
        double summe = r0;
        int anzahl = 1;
        for (int k = 0; k < kvo::OneShotPlaetze::anzahlPlaetze; ++k)
        {
            const auto& o = oneShots.platz (k);
            if (k == platz || o.roh.getNumSamples() == 0)
                continue;
            summe += ersterKanalRms (o.bereit);
            ++anzahl;
        }
        const double mittel = summe / anzahl;
        const double db = r0 > 1e-7 && mittel > 1e-7 ? std::clamp (20.0 * std::log10 (mittel / r0), -12.0, 12.0) : 0.0;
        kopie.applyGain (static_cast<float> (std::pow (10.0, db / 20.0)));
        const float spitze = kopie.getMagnitude (0, kopie.getNumSamples());
        if (spitze > 1.0f)
            kopie.applyGain (1.0f / spitze);
    }

    // Preview player A stops; player B fades out what it plays before this starts.
    audioseiteTeil.ausgabe().vorhoerSetzen (nullptr);
    audioseiteTeil.ausgabe().vorhoerSchacht.pufferSetzen (std::move (kopie));
    return true;
}
