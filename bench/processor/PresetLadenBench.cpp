// presetLaden of a preset with five 10 s one-shots and nine layers at 48 kHz on the message
// thread: cold (nothing cached) and after the preload finished. Reference from the same run:
// decoding the same files with the framework's readers alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchHilfe.h"
#include "content/EbenenAudio.h"
#include "content/InhaltsSchluessel.h"
#include "content/OneShotTesthilfe.h"
#include "content/PresetDatei.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"

#include <array>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// A stereo tone with a little noise, as a one-shot or a layer would sound.
juce::AudioBuffer<float> ton (double hz, int frames, std::uint32_t saat)
{
    juce::AudioBuffer<float> b (2, frames);
    juce::Random zufall ((juce::int64) saat);
    for (int i = 0; i < frames; ++i)
    {
        const float x = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, x + 0.1f * (zufall.nextFloat() - 0.5f));
    }
    return b;
}

// The preset and its files, made once for the whole program run.
struct PresetVorrat
{
    PresetVorrat()
    {
        juce::Array<juce::File> oneShots;
        for (int i = 0; i < 5; ++i)
        {
            const auto f = ordner.datei ("oneshot" + juce::String (i) + ".wav");
            testhilfe::schreibeAudio (f, ton (110.0 * (i + 1), static_cast<int> (10.0 * rate), (std::uint32_t) i + 1), rate);
            oneShots.add (f);
        }
        kvo::preset::PresetInhalt inhalt;
        inhalt.meta.name = "BENCH";
        for (int i = 0; i < oneShots.size(); ++i)
            inhalt.samples.push_back ({ i + 1, "user:" + oneShots[i].getFullPathName(), oneShots[i].getFullPathName(),
                                        oneShots[i].getFileName() });
        const char* rollen[] { "gewaehlt", "spur", "spur", "spur", "spur", "spur", "favorit", "favorit", "favorit" };
        for (int i = 0; i < 9; ++i)
        {
            kvo::preset::EbeneAudio e;
            e.role = rollen[i];
            e.level = i + 1;
            e.seed = (std::uint32_t) (100 + i);
            e.track = e.role == "spur" ? i - 1 : -1;
            e.rate = rate;
            e.audio = std::make_shared<const juce::AudioBuffer<float>> (
                ton (80.0 * (i + 1), static_cast<int> (8.0 * rate), (std::uint32_t) (50 + i)));
            inhalt.ebenen.push_back (std::move (e));
        }
        preset = kvo::preset::presetOrdner().nutzer.getChildFile ("BENCH.vorna");
        preset.getParentDirectory().createDirectory();
        kvo::preset::SpeicherBericht bericht;
        kvo::preset::schreibeDatei (bericht, preset, inhalt, {}, {}, "1.0.1", true);
        bereit = bericht.ok;
        for (const auto& f : oneShots)
            dateien.add (f);
        for (const auto& f : kvo::preset::vornaAudioOrdner (preset).findChildFiles (juce::File::findFiles, false))
            dateien.add (f);
    }

    ErsatzWurzel wurzel { "_bench_preset" };
    testhilfe::TempOrdner ordner;
    juce::File preset;
    juce::Array<juce::File> dateien;
    bool bereit = false;
};

PresetVorrat& vorrat()
{
    static PresetVorrat v;
    return v;
}

constexpr std::array<const char*, 11> zeitNamen { "gesamt_ms",  "lesen_ms",   "ebenen_ms",  "oneshots_ms",
                                                  "rest_ms",    "zaehler_ms", "verlauf_ms", "analyse_ms",
                                                  "motor_ms",   "stimmen_ms", "schnapp_ms" };

// Cold and preloaded: a fresh instance and nothing remembered from earlier loads, as for a preset
// never loaded in this process. Again: one instance loads the same preset over and over, so what
// is remembered by content (check values, tuning, voice records) serves.
enum class Art { kalt, vorgeladen, wieder };

void presetLadenMessen (benchmark::State& state, Art art)
{
    auto& v = vorrat();
    if (! v.bereit)
    {
        state.SkipWithError ("preset not written");
        return;
    }
    std::unique_ptr<TesselAudioProcessor> p;
    std::array<double, 11> summe {};
    int laeufe = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (art != Art::wieder || p == nullptr)
        {
            p.reset();
            kvo::alleMerklistenVergessen();
            p = std::make_unique<TesselAudioProcessor>();
            p->prepareToPlay (rate, 512);
        }
        const auto vorbereiten = [&] {
            p->oneShots().cache.clear();
            if (art == Art::kalt)
                return;
            p->vorlader().vorladen (v.preset);
            p->vorlader().ebenenDateienVorlesen (v.preset);
            while (p->vorlader().vorladenLaeuft() || p->vorlader().vorladeArbeitet())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        };
        if (art == Art::wieder && laeufe == 0)
        {
            vorbereiten();
            p->presetVerwaltung().presetLaden (v.preset); // the load whose results the measured ones find again
        }
        vorbereiten();
        state.ResumeTiming();
        const auto bericht = p->presetVerwaltung().presetLaden (v.preset);
        if (! bericht.ok || bericht.oneShotsGeladen != 5)
        {
            state.SkipWithError ("load failed");
            return;
        }
        for (size_t i = 0; i < summe.size(); ++i)
            summe[i] += bericht.zeiten[i];
        ++laeufe;
    }
    for (size_t i = 0; i < summe.size(); ++i)
        state.counters[zeitNamen[i]] = summe[i] / std::max (1, laeufe);
}
} // namespace

static void BM_PresetLadenKalt (benchmark::State& state) { presetLadenMessen (state, Art::kalt); }
BENCHMARK (BM_PresetLadenKalt)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);

static void BM_PresetLadenVorgeladen (benchmark::State& state) { presetLadenMessen (state, Art::vorgeladen); }
BENCHMARK (BM_PresetLadenVorgeladen)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);

static void BM_PresetLadenWieder (benchmark::State& state) { presetLadenMessen (state, Art::wieder); }
BENCHMARK (BM_PresetLadenWieder)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);

// Reference: the framework's readers decode the same fourteen files, nothing else.
static void BM_PresetLadenJuceLesenReferenz (benchmark::State& state)
{
    auto& v = vorrat();
    juce::AudioFormatManager formate;
    formate.registerBasicFormats();
    juce::AudioBuffer<float> puffer;
    for (auto _ : state)
        for (const auto& f : v.dateien)
            if (std::unique_ptr<juce::AudioFormatReader> leser { formate.createReaderFor (f) })
            {
                puffer.setSize ((int) leser->numChannels, (int) leser->lengthInSamples, false, false, true);
                leser->read (&puffer, 0, (int) leser->lengthInSamples, 0, true, true);
                benchmark::DoNotOptimize (puffer.getReadPointer (0));
            }
}
BENCHMARK (BM_PresetLadenJuceLesenReferenz)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);
