// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/PlatzFeld.h"

#include "fallback/DateiPfade.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <memory>

// Holds the processor by reference, so the processor must outlive the field. The slot number
// counts from 0 and never changes; the label in paint adds 1 to it.
PlatzFeld::PlatzFeld (TesselAudioProcessor& p, int n) : prozessor (p), platz (n)
{
    setName ("platz" + juce::String (n));
}

void PlatzFeld::paint (juce::Graphics& g)
{
    // One snapshot serves the whole paint, so the loaded flag, the name and the waveform belong to
    // the same state of the slot.
    const auto anzeige = prozessor.oneShots().anzeige();
    const auto& eintrag = anzeige->plaetze[(size_t) juce::jlimit (0, 4, platz)];
    const bool geladen = eintrag.geladen;
    const int w = getWidth(), h = getHeight();

    g.setColour (juce::Colour (geladen ? 0xff1d2a26 : 0xff18181c));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    g.setColour (juce::Colour (dateiSchwebt ? 0xff6ad9a0 : geladen ? 0xff3a5a4e : 0xff2a2a30));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0), 3.0f,
                            dateiSchwebt ? 2.0f : 1.0f);

    const auto& unten = eintrag.minima;
    const auto& oben = eintrag.maxima;
    // The shorter list sets the count, so one index is valid in both.
    const int anzahl = (int) std::min (unten.size(), oben.size());
    if (geladen && anzahl > 0)
    {
        g.setColour (juce::Colour (0xd96ad9a0));
        const int m = std::max (w - 12, 0);
        // The label keeps the top 16 px and 4 px stay free below: at a height of 60, t is 40, the
        // middle line lies at 36 and full scale reaches from 16 to 56.
        const int t = std::max (h - 20, 0);
        const float mitte = (float) (t / 2 + 16);
        const float skala = (float) t * 0.5f;
        for (int i = 0; i < m; ++i)
        {
            // Picks the peak pair for a pixel column: with 200 pairs on 100 columns, column 50
            // reads pair 100. The product is formed in 64 bits so that it cannot overflow an int.
            const int index = juce::jlimit (0, anzahl - 1, (int) ((juce::int64) anzahl * i / std::max (m, 1)));
            const float ya = mitte - skala * oben[(size_t) index];
            const float yb = mitte - skala * unten[(size_t) index];
            const float y0 = std::min (ya, yb);
            // The extra pixel of height keeps a line visible where minimum and maximum coincide,
            // as in silence.
            g.fillRect (juce::Rectangle<float> ((float) (6 + i), y0, 1.0f, std::max (ya, yb) + 1.0f - y0));
        }
    }

    g.setFont (juce::Font (10.0f));
    g.setColour (juce::Colour (geladen ? 0xffbfe8d6 : 0xff6a6a74));
    const auto name = geladen ? juce::File::createFileWithoutCheckingPath (eintrag.name).getFileNameWithoutExtension()
                              : juce::String ("leer");
    g.drawText (juce::String (platz + 1) + "  " + name, juce::Rectangle<int> (5, 1, std::max (w - 10, 0), 12),
                juce::Justification::centredLeft, true);

    if (geladen)
    {
        g.setFont (juce::Font (11.0f));
        g.setColour (juce::Colour (0xff9a9aa2));
        g.drawText ("x", entfernenKasten (w), juce::Justification::centred, false);
    }
}

// An empty slot ignores clicks. On a loaded one the "x" is tested first, and a click anywhere else
// plays the slot.
void PlatzFeld::mouseDown (const juce::MouseEvent& e)
{
    if (! prozessor.oneShots().anzeige()->plaetze[(size_t) juce::jlimit (0, 4, platz)].geladen)
        return;
    if (aufEntfernen (e.getPosition(), getWidth()))
        entfernen();
    else
        vorhoeren();
    repaint();
}

void PlatzFeld::entfernen()
{
    // Whatever preview plays may be this slot's.
    prozessor.klangUebergabe().leereAnfrageEinreihen();
    prozessor.oneShots().leeren (platz, true);
    prozessor.klangUebergabe().ladeEbenenInStimmen();
    prozessor.presetVerwaltung().fehlendesSampleVergessen (platz);
    if (statusMeldung)
        statusMeldung ({});
}

// Plays only when both the raw and the prepared audio hold samples. The cut works on a copy, so
// the slot's own prepared buffer keeps its length.
void PlatzFeld::vorhoeren()
{
    const auto& oneShot = prozessor.oneShots().platz (platz);
    if (oneShot.roh.getNumSamples() == 0 || oneShot.bereit.getNumSamples() == 0)
        return;
    prozessor.audioseite().ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
    juce::AudioBuffer<float> kopie (oneShot.bereit);
    // The cut is timed at the rate the playback audio was prepared for.
    kvo::kuerzeAufOneShotLaenge (kopie, oneShot.bereitRate > 0.0 ? oneShot.bereitRate : prozessor.oneShots().zielRate);
    prozessor.audioseite().ausgabe().vorhoerSetzen (std::make_shared<const juce::AudioBuffer<float>> (std::move (kopie)));
}

bool PlatzFeld::isInterestedInFileDrag (const juce::StringArray& dateien)
{
    // One matching file is enough to accept the drag; the others of the same drop still go through
    // platzLaden, which reports its own failure.
    return kvo::fallback::eineHatEndung (dateien, { ".wav", ".aiff", ".aif", ".flac", ".mp3", ".ogg" });
}

void PlatzFeld::fileDragEnter (const juce::StringArray&, int, int)
{
    dateiSchwebt = true;
    repaint();
}

void PlatzFeld::fileDragExit (const juce::StringArray&)
{
    dateiSchwebt = false;
    repaint();
}

// Fills this slot and the ones after it in the order of the files. Four files dropped on slot
// index 2 go to 2, 3 and 4; the fourth finds i at 5 and ends the loop with "Ab Platz 3 war nach 3
// Dateien Schluss."
void PlatzFeld::filesDropped (const juce::StringArray& dateien, int, int)
{
    dateiSchwebt = false;
    if (dateien.isEmpty())
    {
        repaint();
        return;
    }
    juce::String meldung;
    int i = platz;
    for (const auto& pfad : dateien)
    {
        if (i > 4)
        {
            meldung = "Ab Platz " + juce::String (platz + 1) + " war nach " + juce::String (i - platz) + " Dateien Schluss.";
            break;
        }
        juce::String fehler;
        // A file that fails still uses up its slot number, and a later message replaces an earlier
        // one. When every file loads, the text stays empty and clears the status line.
        if (! prozessor.klangUebergabe().platzLaden (kvo::fallback::dateiAusPfad (pfad), fehler, i))
            meldung = fehler;
        ++i;
    }
    if (statusMeldung)
        statusMeldung (meldung);
    repaint();
}
