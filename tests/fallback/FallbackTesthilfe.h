// Helpers for the classic editor's tests: components painted without a window, clicks, fixtures.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/OneShotTesthilfe.h"
#include "processor/PluginProcessor.h"
#include "support/Testsignale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace fallbacktest
{
// The component's own painting (without its children) into an image of its size.
inline juce::Image eigenesBild (juce::Component& k)
{
    juce::Image bild (juce::Image::ARGB, std::max (k.getWidth(), 1), std::max (k.getHeight(), 1), true,
                      juce::SoftwareImageType());
    juce::Graphics g (bild);
    k.paint (g);
    return bild;
}

// Pixels inside `bereich` that have exactly this colour.
inline int zaehleFarbe (const juce::Image& bild, juce::Rectangle<int> bereich, juce::Colour farbe)
{
    int n = 0;
    bereich = bereich.getIntersection (bild.getBounds());
    for (int y = bereich.getY(); y < bereich.getBottom(); ++y)
        for (int x = bereich.getX(); x < bereich.getRight(); ++x)
            n += bild.getPixelAt (x, y).getARGB() == farbe.getARGB();
    return n;
}

// Pixels inside `bereich` that differ between the two images.
inline int unterschiede (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> bereich)
{
    int n = 0;
    for (int y = bereich.getY(); y < bereich.getBottom(); ++y)
        for (int x = bereich.getX(); x < bereich.getRight(); ++x)
            n += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB();
    return n;
}

// One line of text as JUCE draws it on a plain ground: what a painted line must look like.
inline juce::Image textZeile (juce::Rectangle<int> groesse, juce::Colour grund, const juce::String& text,
                              const juce::Font& schrift, juce::Colour farbe, juce::Rectangle<int> ort,
                              juce::Justification ausrichtung, bool auslassung)
{
    juce::Image bild (juce::Image::ARGB, groesse.getWidth(), groesse.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (bild);
    g.fillAll (grund);
    g.setFont (schrift);
    g.setColour (farbe);
    g.drawText (text, ort, ausrichtung, auslassung);
    return bild;
}

// A press of the primary button at `stelle` of `k`.
inline juce::MouseEvent mausBei (juce::Component& k, juce::Point<int> stelle)
{
    const auto p = stelle.toFloat();
    const auto jetzt = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &k, &k, jetzt, p, jetzt, 1, false);
}

inline juce::Component* kindNamens (juce::Component& eltern, const juce::String& name)
{
    for (auto* k : eltern.getChildren())
        if (k->getName() == name)
            return k;
    return nullptr;
}

// A processor with audio files beside it, written by JUCE's own writers.
struct Aufbau
{
    juce::File datei (const juce::String& name, double hz = 440.0, int frames = 24000)
    {
        const auto d = temp.datei (name);
        EXPECT_TRUE (testhilfe::schreibeAudio (d, testhilfe::sinus (hz, 48000.0, frames), 48000.0)) << name;
        return d;
    }

    // A file that is not audio, under an audio file's name.
    juce::File kaputt (const juce::String& name)
    {
        const auto d = temp.datei (name);
        EXPECT_TRUE (d.replaceWithText ("kein Klang"));
        return d;
    }

    void fuellen (int platz, const juce::String& name)
    {
        juce::String fehler;
        ASSERT_TRUE (p.klangUebergabe().platzLaden (datei (name), fehler, platz)) << fehler;
    }

    std::array<bool, 5> belegt() const
    {
        std::array<bool, 5> b {};
        for (int i = 0; i < 5; ++i)
            b[(size_t) i] = p.oneShots().platz (i).roh.getNumSamples() > 0;
        return b;
    }

    juce::String nameIn (int platz) const { return p.oneShots().platz (platz).name; }

    // Whether preview A sounds in the output chain's next blocks (the chain is prepared once).
    bool vorhoerKlingt()
    {
        if (! kettebereit)
        {
            p.audioseite().ausgabe().bereite (48000.0, 512);
            kettebereit = true;
        }
        const juce::ScopedNoDenormals ohneDenormale;
        float spitze = 0.0f;
        for (int b = 0; b < 4; ++b)
        {
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            p.audioseite().ausgabe().verarbeite (block, 512);
            spitze = b < 2 ? 0.0f : std::max (spitze, block.getMagnitude (0, 512));
        }
        return spitze > 1.0e-4f;
    }

    testhilfe::TempOrdner temp;
    TesselAudioProcessor p;
    bool kettebereit = false;
};
} // namespace fallbacktest
