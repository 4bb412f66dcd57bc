// A bridge over an in-memory channel with a real processor, a temporary data root and a clock the
// test moves; shared by the slot, file and track tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/OneShotTesthilfe.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "webui/Bruecke.h"
#include "webui/DateiAblage.h"
#include "webui/SeitenKanal.h"

#include <gtest/gtest.h>

class BrueckeStand : public testing::Test
{
protected:
    void SetUp() override
    {
        wurzel = std::make_unique<ErsatzWurzel> ("_brueckestand");
        prozessor = std::make_unique<TesselAudioProcessor>();
        prozessor->setPlayConfigDetails (0, 2, 48000.0, 512);
        prozessor->prepareToPlay (48000.0, 512);
        bruecke = std::make_unique<kvo::web::Bruecke> (
            *prozessor, [this] (const juce::String& e, const juce::var& p) { kanal.send (e, p); }, [this] { return uhr; });
        kanal.onEvent ([this] (const juce::String& id, const juce::var& p) {
            if (id == "vorna")
                bruecke->ereignis (p);
            else if (id == "vornaDatei")
                bruecke->vornaDatei (p);
        });
    }

    void TearDown() override
    {
        bruecke.reset();
        prozessor->releaseResources();
        prozessor.reset();
        wurzel.reset();
    }

    static juce::var json (const juce::String& text) { return juce::JSON::parse (text); }
    void seite (const juce::String& text) { kanal.vonSeite ("vorna", json (text)); }

    /** A short stereo sine as WAV bytes (tone tells files apart). */
    static juce::MemoryBlock wavBytes (double hz = 440.0, double sekunden = 0.2)
    {
        const testhilfe::TempOrdner o;
        const int n = (int) (48000.0 * sekunden);
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 2; ++k)
                b.setSample (k, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
        const auto f = o.datei ("t.wav");
        testhilfe::schreibeAudio (f, b, 48000.0);
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    /** Sends a file as the drop script does and waits for the worker's result. */
    void fallenLassen (const juce::String& name, const juce::MemoryBlock& daten)
    {
        fallenLassenText (name, juce::Base64::toBase64 (daten.getData(), daten.getSize()));
    }
    void fallenLassenText (const juce::String& name, const juce::String& base64)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", name);
        o->setProperty ("daten", base64);
        kanal.vonSeite ("vornaDatei", juce::var (o));
        ASSERT_TRUE (bruecke->ablageAbwarten (20000));
    }

    /** The hint the page would show now ("" when none). */
    juce::String hinweis() const { return bruecke->hinweisWert().toString(); }

    juce::File imports() const { return wurzel->wurzel.getChildFile ("Imports"); }

    std::unique_ptr<ErsatzWurzel> wurzel;
    double uhr = 10000.0;
    kvo::web::SpeicherKanal kanal;
    std::unique_ptr<TesselAudioProcessor> prozessor;
    std::unique_ptr<kvo::web::Bruecke> bruecke;
};
