// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/PlatzFeld.h"

#include "FallbackTesthilfe.h"

#include <gtest/gtest.h>

using namespace fallbacktest;

namespace
{
// The inherited Aufbau part is built first, so `p` is there when `feld` binds to it and outlives
// `feld`. The callback holds `this`, so a Feld must stay where it was built: a copy would go on
// writing to the first one's list.
struct Feld : Aufbau
{
    explicit Feld (int platz, int w = 183, int h = 44) : feld (p, platz)
    {
        feld.setSize (w, h);
        feld.statusMeldung = [this] (const juce::String& t) {
            meldungen.add (t);
        };
    }
    // Calls on `feld` go straight to its handlers, so these tests need neither a window nor the
    // message loop.
    PlatzFeld feld;
    juce::StringArray meldungen;
};
} // namespace

TEST (PlatzFeld, AblageFuelltDenPlatzUndDieFolgenden)
{
    {
        // Three files on slot 4: slots 4 and 5, then the end.
        Feld f (3);
        f.feld.filesDropped ({ f.datei ("a.wav").getFullPathName(), f.datei ("b.wav").getFullPathName(),
                               f.datei ("c.wav").getFullPathName() }, 0, 0);
        // `platz` counts from 0 while the texts count from 1: index 3 is "Platz 4". Five slots
        // less three leaves room for two files, so "c.wav" finds no place and the message names 2.
        EXPECT_EQ (f.belegt(), (std::array<bool, 5> { false, false, false, true, true }));
        EXPECT_EQ (f.nameIn (3), "a.wav");
        EXPECT_EQ (f.nameIn (4), "b.wav");
        EXPECT_EQ (f.meldungen, juce::StringArray ("Ab Platz 4 war nach 2 Dateien Schluss."));
    }
    {
        // One file on a full slot replaces it and clears the status line; a slot field takes ".ogg".
        Feld f (1);
        f.fuellen (1, "alt.wav");
        // Handed over by pointer, so it has to live until the file is written.
        juce::OggVorbisAudioFormat ogg;
        const auto neu = f.temp.datei ("neu.ogg");
        ASSERT_TRUE (testhilfe::schreibeAudio (neu, testhilfe::sinus (330.0, 48000.0, 24000), 48000.0, 16, &ogg));
        EXPECT_TRUE (f.feld.isInterestedInFileDrag ({ neu.getFullPathName() }));
        f.feld.filesDropped ({ neu.getFullPathName() }, 0, 0);
        EXPECT_EQ (f.nameIn (1), "neu.ogg");
        // A list holding one empty string is not an empty list: this asks for exactly one message,
        // and a blank one.
        EXPECT_EQ (f.meldungen, juce::StringArray (""));
    }
    {
        // A broken file leaves its slot as it was with the loader's text; the next goes on.
        Feld f (0);
        f.fuellen (0, "bleibt.wav");
        f.feld.filesDropped ({ f.kaputt ("kaputt.wav").getFullPathName(), f.datei ("gut.wav").getFullPathName() }, 0, 0);
        EXPECT_EQ (f.nameIn (0), "bleibt.wav");
        // The broken file still uses up its slot: "gut.wav" lands in slot 1 instead of moving up
        // to 0. Its success must not blank the error either, hence the single message below.
        EXPECT_EQ (f.nameIn (1), "gut.wav");
        ASSERT_EQ (f.meldungen.size(), 1);
        EXPECT_TRUE (f.meldungen[0].startsWith ("kaputt.wav")) << f.meldungen[0];
    }
    {
        // An empty drop says nothing.
        Feld f (0);
        f.feld.filesDropped ({}, 0, 0);
        EXPECT_TRUE (f.meldungen.isEmpty());
    }
}

TEST (PlatzFeld, NimmtNurAudioDateien)
{
    Feld f (0);
    // Upper and lower case count alike, and the ending must belong to the file name: neither a
    // bare "wav" nor a folder called "a.wav" will do. One audio file among several is enough; an
    // empty list is refused.
    const struct
    {
        juce::StringArray pfade;
        bool erwartet;
    } faelle[] {
        { { "/a/b.wav" }, true },       { { "/a/b.AIFF" }, true },          { { "/a/b.aif" }, true },
        { { "/a/b.Flac" }, true },      { { "/a/b.mp3" }, true },           { { "/a/b.ogg" }, true },
        { { "/a/b.txt" }, false },      { { "/a/wav" }, false },            { { "/a.wav/b" }, false },
        { { "/a/b.txt", "/a/c.ogg" }, true }, { {}, false },
    };
    for (const auto& fall : faelle)
        EXPECT_EQ (f.feld.isInterestedInFileDrag (fall.pfade), fall.erwartet) << fall.pfade.joinIntoString (",");
}

// The "x" answers from w - 19 to w and from -1 to 18; a click elsewhere plays the one-shot.
TEST (PlatzFeld, KlickAufXLeertSonstVorhoeren)
{
    const int w = 183;
    // With w = 183 the hits run from x = 164 to 183, both included, so 163 and 184 miss. Some
    // points lie outside the component; they arrive because the event is handed to mouseDown
    // directly.
    const struct
    {
        juce::Point<int> stelle;
        bool entfernt;
    } faelle[] {
        { { w - 19, 5 }, true },  { { w - 20, 5 }, false }, { { w, 5 }, true },        { { w + 1, 5 }, false },
        { { w - 8, -1 }, true },  { { w - 8, -2 }, false }, { { w - 8, 18 }, true },   { { w - 8, 19 }, false },
        { { 40, 30 }, false },
    };
    for (const auto& fall : faelle)
    {
        // A fresh field for each case, since a hit empties the slot and a miss leaves a preview
        // running.
        Feld f (2, w);
        f.fuellen (2, "klang.wav");
        f.feld.mouseDown (mausBei (f.feld, fall.stelle));
        // Asked once and kept, because each call plays four more blocks. The first two do not
        // count towards the peak. The chain is first prepared in here, after the click, so the
        // preview must survive that.
        const bool klingt = f.vorhoerKlingt();
        if (fall.entfernt)
        {
            EXPECT_FALSE (f.belegt()[2]) << fall.stelle.toString();
            EXPECT_FALSE (klingt) << fall.stelle.toString();
            EXPECT_EQ (f.meldungen, juce::StringArray ("")) << fall.stelle.toString();
            // The slot's removal must also reach the state published for display, not just the
            // sample data.
            EXPECT_EQ (f.p.oneShots().anzeige()->anzahl, 0);
        }
        else
        {
            EXPECT_TRUE (f.belegt()[2]) << fall.stelle.toString();
            EXPECT_TRUE (klingt) << fall.stelle.toString();
            EXPECT_TRUE (f.meldungen.isEmpty());
        }
    }
}

TEST (PlatzFeld, XBeendetEinLaufendesVorhoerenUndLeeresFeldIgnoriertKlicks)
{
    Feld f (0);
    f.fuellen (0, "klang.wav");
    f.feld.mouseDown (mausBei (f.feld, { 50, 30 }));
    EXPECT_TRUE (f.vorhoerKlingt());
    // x = 176 and y = 8 lie inside the "x" area of a field 183 wide; the earlier click at 50, 30
    // lies outside it.
    f.feld.mouseDown (mausBei (f.feld, { 176, 8 }));
    EXPECT_FALSE (f.belegt()[0]);
    EXPECT_FALSE (f.vorhoerKlingt());

    // Empty now: neither a preview nor a message.
    f.feld.mouseDown (mausBei (f.feld, { 50, 30 }));
    f.feld.mouseDown (mausBei (f.feld, { 176, 8 }));
    EXPECT_FALSE (f.vorhoerKlingt());
    // The one message comes from the click that emptied the slot; the two clicks after it added
    // none.
    EXPECT_EQ (f.meldungen.size(), 1);
}

TEST (PlatzFeld, VorhoerenIstHoechstensEinsKommaSechsSekunden)
{
    Feld f (0);
    juce::String fehler;
    // Four seconds instead of the helper's usual half second, so that the time limit ends the
    // sound and not the file.
    ASSERT_TRUE (f.p.klangUebergabe().platzLaden (f.datei ("lang.wav", 220.0, 48000 * 4), fehler, 0)) << fehler;
    f.feld.mouseDown (mausBei (f.feld, { 50, 30 }));
    f.p.audioseite().ausgabe().bereite (48000.0, 512);
    const juce::ScopedNoDenormals ohneDenormale;
    // Stays -1 if nothing sounds, which then fails the lower bound.
    int letzterKlang = -1;
    // 250 blocks are 128000 frames, about 2.7 s: past the 1.6 s limit but still within the file.
    for (int b = 0; b < 250; ++b)
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        f.p.audioseite().ausgabe().verarbeite (block, 512);
        if (block.getMagnitude (0, 512) > 1.0e-5f)
            letzterKlang = b;
    }
    // 1.6 s are 150 blocks of 512; the limiter's look-ahead adds less than one.
    EXPECT_GE (letzterKlang, 148);
    // 1.6 s at 48000 Hz are 76800 frames, which fill blocks 0 to 149; the bounds leave a little
    // room on both sides.
    EXPECT_LE (letzterKlang, 151);
}

TEST (PlatzFeld, MaltLeerUndGeladen)
{
    {
        Feld f (0);
        const auto bild = eigenesBild (f.feld);
        EXPECT_EQ (bild.getPixelAt (90, 30).getARGB(), 0xff18181cu);
        EXPECT_EQ (bild.getPixelAt (0, 22).getARGB(), 0xff2a2a30u) << "border of an empty slot";
        // The expected title is drawn by JUCE with the same font, colours and rectangle, so the
        // comparison can demand equal pixels. The compared area starts at 3, 3 to keep the border
        // out.
        const auto titel = textZeile (f.feld.getLocalBounds(), juce::Colour (0xff18181c), "1  leer", juce::Font (10.0f),
                                      juce::Colour (0xff6a6a74), { 5, 1, 173, 12 }, juce::Justification::centredLeft, true);
        EXPECT_EQ (unterschiede (bild, titel, { 3, 3, 150, 10 }), 0);
    }
    // The inside is w - 4 wide: 179, 9 and 8 pixels. The wave appears from a width of 13 on, so 13
    // and 12 sit on either side of that limit.
    for (const int w : { 183, 13, 12 })
    {
        Feld f (0, w);
        f.fuellen (0, "klang.wav");
        const auto bild = eigenesBild (f.feld);
        // Below the title, inside the border, only the wave differs from the loaded ground.
        const juce::Rectangle<int> innen (2, 16, w - 4, 44 - 19);
        // Counts what is not exactly the ground colour, so blended edge pixels belong to the wave
        // too.
        const int wellenPixel = innen.getWidth() * innen.getHeight() - zaehleFarbe (bild, innen, juce::Colour (0xff1d2a26));
        EXPECT_EQ (wellenPixel > 0, w >= 13) << w << ": " << wellenPixel;
        EXPECT_EQ (bild.getPixelAt (0, 22).getARGB(), 0xff3a5a4eu) << "border of a loaded slot";
    }
    {
        // A hovering drag draws the green border.
        Feld f (0);
        // The empty list shows that entering alone turns the border green; JUCE asks
        // isInterestedInFileDrag before it sends this.
        f.feld.fileDragEnter ({}, 0, 0);
        EXPECT_EQ (eigenesBild (f.feld).getPixelAt (0, 22).getARGB(), 0xff6ad9a0u);
        f.feld.fileDragExit ({});
        EXPECT_EQ (eigenesBild (f.feld).getPixelAt (0, 22).getARGB(), 0xff2a2a30u);
    }
}

// The title is the name up to its last dot, as plain text, cut with an ellipsis.
TEST (PlatzFeld, TitelIstDerNameOhneEndung)
{
    // 296 letters are far wider than the 173 pixel title line, which forces the ellipsis.
    const juce::String lang = juce::String::repeatedString ("x", 296) + ".wav";
    const struct
    {
        juce::String name, titel;
    } faelle[] {
        { "<font color=red>fett.v2.wav", "2  <font color=red>fett.v2" },
        { "ohne-punkt", "2  ohne-punkt" },
        { "a&amp;b.flac", "2  a&amp;b" },
        { lang, "2  " + lang.dropLastCharacters (4) },
    };
    for (const auto& fall : faelle)
    {
        Feld f (1);
        // Filled directly, past the loader, so a name can hold markup or lack an ending without
        // such a file existing.
        auto& platz = f.p.oneShots().plaetze[1];
        platz.roh = testhilfe::sinus (440.0, 48000.0, 9600);
        platz.rate = 48000.0;
        platz.name = fall.name;
        // Comes after the sample, rate and name are set, as the loader did not handle this slot.
        f.p.oneShots().allesAnalysieren();
        const auto bild = eigenesBild (f.feld);
        const auto titel = textZeile (f.feld.getLocalBounds(), juce::Colour (0xff1d2a26), fall.titel, juce::Font (10.0f),
                                      juce::Colour (0xffbfe8d6), { 5, 1, 173, 12 }, juce::Justification::centredLeft, true);
        // The title line left of the "x" (which the reference does not draw).
        EXPECT_EQ (unterschiede (bild, titel, { 3, 3, 160, 10 }), 0) << fall.name;
    }
}
