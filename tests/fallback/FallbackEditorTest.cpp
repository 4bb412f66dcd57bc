// The classic editor without a window: layout, controls, visibility, drops and painting.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/TesselAudioProcessorEditor.h"

#include "FallbackTesthilfe.h"
#include "Kern/Stimmen/SampleDaten.h"
#include "processor/ParameterIds.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace fallbacktest;
using Editor = TesselAudioProcessorEditor;

namespace
{
// The processor `p` comes from the base, so it is built before the editor and destroyed after it.
// Tests drive the editor by calling its handlers directly and then read its fields or a picture of
// its own painting, with no window needed.
struct MitEditor : Aufbau
{
    // With the multi switch off, "Chop" shows on "TAUCHEN".
    MitEditor()
    {
        // The parameter change alone is not relied on to switch the controls. The timer callback
        // is called by hand, so each test starts from the settled layout without running the
        // message loop.
        setze (pid::smpMulti, 0.0f);
        editor.timerCallback();
    }

    Editor editor { p };

    // Takes the value in the parameter's own range, for example 1.0 for the second entry of a
    // choice, and converts it to the 0..1 the host interface expects. A failed ASSERT leaves this
    // helper but not the calling test.
    void setze (const char* id, float wert)
    {
        auto* par = p.parameter().getParameter (id);
        ASSERT_NE (par, nullptr) << id;
        par->setValueNotifyingHost (par->convertTo0to1 (wert));
    }

    // Returns the ids in the order the controls were created, which the layout test relies on. The
    // visible flag belongs to the component itself, so this works although the editor was never
    // put on a desktop.
    std::vector<juce::String> sichtbareKennungen() const
    {
        std::vector<juce::String> v;
        for (const auto& r : editor.regler)
            if (r->steuerung()->isVisible())
                v.push_back (r->kennung);
        return v;
    }

    // The bottom band of the editor's own painting, where the information and status line stands.
    juce::Rectangle<int> statusBand() const { return { 0, editor.getHeight() - 40, editor.getWidth(), 40 }; }

    // Builds the picture the status line is compared with: the same text, font and colour on the
    // editor's background. At 980 x 652 the text box ends at y 642, inside the band from 612 to
    // 652 that is compared.
    juce::Image zeileErwartet (const juce::String& text, juce::Colour farbe) const
    {
        return textZeile (editor.getLocalBounds(), juce::Colour (0xff121214), text, juce::Font (12.0f), farbe,
                          { 18, 10, editor.getWidth() - 36, editor.getHeight() - 20 }, juce::Justification::bottomLeft,
                          false);
    }

    // A result of 0 means that the line was painted with exactly this text in this colour. The
    // comparison stays within the bottom band because the expected picture holds nothing but the
    // line, while the editor paints more above it.
    int zeileAbweichung (const juce::String& text, juce::Colour farbe)
    {
        return unterschiede (eigenesBild (editor), zeileErwartet (text, farbe), statusBand());
    }
};

// The two colours tell the usual information line from a message. Since pictures are compared
// pixel by pixel, a right text in the wrong one of these colours fails too.
const juce::Colour infoFarbe (0xff9a9aa2), meldungFarbe (0xffd98a6a);
} // namespace

TEST (FallbackEditor, AnordnungInDerStandardgroesse)
{
    // All numbers below follow from a margin of 16 on both sides: 980 - 32 leaves 948 pixels, from
    // x 16 to x 964.
    MitEditor m;
    auto& e = m.editor;
    EXPECT_EQ (e.getWidth(), 980);
    EXPECT_EQ (e.getHeight(), 652);
    EXPECT_EQ (e.ladenKnopf.getBounds(), juce::Rectangle<int> (16, 16, 190, 32));
    EXPECT_EQ (e.ladenKnopf.getButtonText(), "SAMPLE LADEN ...");
    EXPECT_EQ (kindNamens (e, "ladenKnopf"), &e.ladenKnopf);
    // Five fields with four gaps of 8 share the 948 pixels: (948 - 32) / 5 is 183 after
    // truncation, so each field starts 191 after the one before. The last ends at 963, one pixel
    // short of the margin.
    const int feldX[] { 16, 207, 398, 589, 780 };
    for (int i = 0; i < 5; ++i)
    {
        auto* feld = kindNamens (e, "platz" + juce::String (i));
        ASSERT_NE (feld, nullptr) << i;
        EXPECT_EQ (feld->getBounds(), juce::Rectangle<int> (feldX[i], 58, 183, 44)) << i;
    }
    // Tabs are 140 wide with gaps of 6, so the third one ends at 448. That edge is the limit the
    // level display is checked against further down.
    const int reiterX[] { 16, 162, 308 };
    const char* reiterText[] { "TAUCHEN", "FX", "MIX" };
    for (int i = 0; i < 3; ++i)
    {
        auto* knopf = dynamic_cast<juce::TextButton*> (kindNamens (e, "tab" + juce::String (i)));
        ASSERT_NE (knopf, nullptr) << i;
        EXPECT_EQ (knopf->getBounds(), juce::Rectangle<int> (reiterX[i], 114, 140, 26)) << i;
        EXPECT_EQ (knopf->getButtonText(), reiterText[i]);
    }
    EXPECT_EQ (e.wellenBereich, juce::Rectangle<int> (16, 150, 948, 160));
    EXPECT_EQ (e.knopfZeile, juce::Rectangle<int> (218, 16, 616, 32));
    // The view area starts level with the tabs and ends at 114 + 498 = 612, which keeps it clear
    // of the 40 pixels that hold the status line.
    EXPECT_EQ (e.ansichtBereich, juce::Rectangle<int> (16, 114, 948, 498));
    // EVOLVE and its level in the tab row, clear of the tabs.
    EXPECT_EQ (e.evolveKnopf.getY(), 114);
    EXPECT_GE (e.levelAnzeige.getX(), 448);
    EXPECT_LE (e.evolveKnopf.getRight(), 964);

    // Sampler on "TAUCHEN": 19 controls in creation order, rows of 5, 5, 5 and 4 from y 324; rows
    // 84 high and 10 apart, the last squeezed to the 6 pixels left of the 288.
    const std::vector<juce::String> erwartet { pid::tvnModus, pid::smpWurzel, pid::smpStart, pid::smpEnde,
                                               pid::smpLoop, pid::smpChop, pid::smpMulti, pid::smpRr,
                                               pid::tvnPegel, pid::tvnTakte, pid::tvnSaat, pid::smpReverse,
                                               pid::smpMultiPunkt, pid::smpMpBlende, pid::tvnVornaModus,
                                               pid::tvnStrange, pid::tvnGlide, pid::tvnBendBereich, pid::smpOktave };
    // This must stop the test on a mismatch: the loop below derives the row from a running count,
    // and a 21st visible control would index past the four row entries.
    ASSERT_EQ (m.sichtbareKennungen(), erwartet);
    const int zeileY[] { 324, 418, 512, 606 }, zeileH[] { 84, 84, 84, 6 };
    int k = 0;
    for (const auto& r : e.regler)
    {
        if (! r->steuerung()->isVisible())
            continue;
        // The row's width is divided by the number of controls in that row, so the cells of the
        // short last row are wider: 948 / 5 gives 189 and 948 / 4 gives 237. Hidden controls take
        // no cell, as `k` counts visible ones.
        const int zeile = k / 5, spalte = k % 5, breite = zeile < 3 ? 189 : 237;
        ++k;
        const auto zelle = juce::Rectangle<int> (16 + spalte * breite, zeileY[zeile], breite, zeileH[zeile]);
        EXPECT_EQ (r->beschriftung.getBounds(), zelle.withHeight (std::min (zeileH[zeile], 16))) << r->kennung;
        EXPECT_TRUE (r->beschriftung.isVisible()) << r->kennung;
        const auto b = r->steuerung()->getBounds();
        // The caption takes up to 16 pixels and the control gets the rest. A full row leaves 84 -
        // 16 = 68, while the last row's 6 pixels all go to the caption and leave 0.
        const int kopf = std::min (zeileH[zeile], 16), p = zeileH[zeile] - kopf;
        if (r->drehregler != nullptr)
        {
            // A knob is as wide as its height, limited by the cell less 8 and never under 40. In a
            // full row that is min(68, 181) = 68; in the last row it is 40 wide and 0 high.
            const int kw = std::max (std::min (p, breite - 8), 40);
            EXPECT_EQ (b, juce::Rectangle<int> (zelle.getX() + (breite - kw) / 2, zelle.getY() + kopf, kw, p)) << r->kennung;
        }
        else
        {
            // Combo boxes and toggles keep their height of 26 even in the squeezed row, where they
            // extend beyond the cell. That is why their centre is checked rather than their top
            // edge.
            EXPECT_EQ (b.getWidth(), r->auswahl != nullptr ? breite - 12 : 30) << r->kennung;
            EXPECT_EQ (b.getHeight(), 26) << r->kennung;
            EXPECT_EQ (b.getCentreX(), zelle.getCentreX()) << r->kennung;
            EXPECT_EQ (b.getCentreY(), zelle.getY() + kopf + p / 2) << r->kennung;
        }
    }
    // The first row in numbers: a knob 68 square under its caption, a combo box and a toggle centred.
    EXPECT_EQ (e.regler[0]->auswahl->getBounds(), juce::Rectangle<int> (22, 340 + 34 - 13, 177, 26));
    // The second column starts at 16 + 189 = 205, and the knob is centred with (189 - 68) / 2,
    // truncated to 60.
    EXPECT_EQ (e.regler[1]->drehregler->getBounds(), juce::Rectangle<int> (205 + 60, 340, 68, 68));
}

TEST (FallbackEditor, KleineGroessenOhneAbsturz)
{
    MitEditor m;
    // 31 and 33 lie on either side of 32, the sum of both margins, where the usable width changes
    // from negative to positive. The last size is larger than the default, so growing is covered
    // as well.
    for (const auto groesse : { juce::Point<int> (0, 0), juce::Point<int> (31, 31), juce::Point<int> (33, 33),
                                juce::Point<int> (120, 90), juce::Point<int> (2000, 1400) })
    {
        m.editor.setSize (groesse.x, groesse.y);
        for (int reiter = 0; reiter < 3; ++reiter)
        {
            // Calls the tab's handler directly, as no mouse click could hit a button in an editor
            // of size 0. Each tab is painted at each size because each has its own set of
            // controls.
            m.editor.reiter[(size_t) reiter]->onClick();
            const auto bild = eigenesBild (m.editor);
            // The picture is at least one pixel wide even for an editor of width 0, hence the
            // maximum.
            EXPECT_EQ (bild.getWidth(), std::max (groesse.x, 1));
        }
        EXPECT_GE (m.editor.ladenKnopf.getWidth(), 0);
        EXPECT_GE (m.editor.ansichtBereich.getHeight(), 0);
        EXPECT_GE (m.editor.knopfZeile.getWidth(), 0);
    }
}

// Kinds follow the parameter tree; each tab holds its share of the 65 controls.
TEST (FallbackEditor, SteuerungenFolgenDemParameterbaum)
{
    MitEditor m;
    // An id listed in neither set is expected to be a rotary knob. A new choice or switch
    // parameter with a control therefore has to be entered here, or it fails in the last branch.
    const std::set<juce::String> wahlen { pid::tvnModus, pid::grnEnde, pid::tvnTakte, pid::fxGuete, pid::fxDelayZeit,
                                          pid::tvnVornaModus };
    const std::set<juce::String> schalter { pid::smpLoop, pid::smpChop, pid::smpMulti, pid::smpRr, pid::grnScanNeu,
                                            pid::mixJeTaste, pid::smpReverse, pid::smpMultiPunkt, pid::tvnSync };
    ASSERT_EQ (m.editor.regler.size(), 65u);
    std::map<int, int> proReiter;
    for (const auto& r : m.editor.regler)
    {
        ++proReiter[r->reiter];
        ASSERT_NE (m.p.parameter().getParameter (r->kennung), nullptr) << r->kennung;
        EXPECT_EQ (r->steuerung()->getName(), r->kennung);
        EXPECT_EQ (r->steuerung()->getParentComponent(), &m.editor);
        // Adds up three comparisons as 0 or 1, so the sum is 1 exactly when one kind of control
        // exists. Two kinds at once and none at all both fail.
        const int arten = (r->drehregler != nullptr) + (r->auswahl != nullptr) + (r->schalter != nullptr);
        EXPECT_EQ (arten, 1) << r->kennung;
        if (wahlen.count (r->kennung) > 0)
        {
            ASSERT_NE (r->auswahl, nullptr) << r->kennung;
            EXPECT_NE (r->auswahlBindung, nullptr);
            auto* wahl = dynamic_cast<juce::AudioParameterChoice*> (m.p.parameter().getParameter (r->kennung));
            EXPECT_EQ (r->auswahl->getNumItems(), wahl->choices.size());
            EXPECT_EQ (r->auswahl->getSelectedItemIndex(), wahl->getIndex()) << r->kennung;
        }
        else if (schalter.count (r->kennung) > 0)
        {
            ASSERT_NE (r->schalter, nullptr) << r->kennung;
            EXPECT_NE (r->schalterBindung, nullptr);
            EXPECT_TRUE (r->schalter->getButtonText().isEmpty());
        }
        else
        {
            ASSERT_NE (r->drehregler, nullptr) << r->kennung;
            EXPECT_NE (r->drehreglerBindung, nullptr);
            EXPECT_EQ (r->drehregler->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
            EXPECT_EQ (r->drehregler->getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_EQ (r->drehregler->getTextBoxWidth(), 84);
            EXPECT_EQ (r->drehregler->getTextBoxHeight(), 16);
            EXPECT_TRUE (r->drehregler->isTextBoxEditable());
        }
    }
    // The shares add up to 31 + 16 + 18 = 65. The first tab owns 31 controls but shows fewer at a
    // time, since some depend on the mode or the multi switch.
    EXPECT_EQ (proReiter, (std::map<int, int> { { 0, 31 }, { 1, 16 }, { 2, 18 } }));

    const auto beschriftung = [&] (const char* id) {
        for (const auto& r : m.editor.regler)
            if (r->kennung == id)
                return r->beschriftung.getText();
        return juce::String();
    };
    EXPECT_EQ (beschriftung (pid::tvnBendBereich), juce::String::fromUTF8 ("Bend \xc2\xb1HT"));
    EXPECT_EQ (beschriftung (pid::smpBlend[4]), "Blend 5");
    EXPECT_EQ (beschriftung (pid::fxDelayRueck), "Rueckgang");

    // A knob moved by the user reaches the parameter, and the host's change reaches the knob.
    auto& hall = *std::find_if (m.editor.regler.begin(), m.editor.regler.end(), [] (auto& r) { return r->kennung == pid::fxHall; });
    // The synchronous notification makes the attachment write the parameter before `setValue`
    // returns, so the next line can read it without running the message loop.
    hall->drehregler->setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (m.p.parameter().getRawParameterValue (pid::fxHall)->load(), 0.25f, 1.0e-3f);
    m.setze (pid::fxHall, 0.75f);
    // The way from host to knob is waited for with messages running, so the test does not depend
    // on the knob following at once. The small tolerance allows for the conversion between float
    // and double.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the knob following the host", [&] { return std::abs (hall->drehregler->getValue() - 0.75) < 1.0e-3; },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_NEAR (hall->drehregler->getValue(), 0.75, 1.0e-3);
}

TEST (FallbackEditor, UnbekannteKennungen)
{
    MitEditor m;
    // An id without a parameter still gets a knob named after it, but no attachment, so moving it
    // reaches nothing. The returned reference stays valid when the next control is added, because
    // the list holds pointers.
    auto& los = m.editor.reglerAnlegen ("gibt_es_nicht", "Nichts", -1, 0, {});
    EXPECT_NE (los.drehregler, nullptr);
    EXPECT_EQ (los.drehreglerBindung, nullptr);
    EXPECT_EQ (los.drehregler->getName(), "gibt_es_nicht");
    // Here the control's own parameter exists, but the last argument names one that does not. Such
    // an unknown id must not hide the control or its caption.
    auto& bleibt = m.editor.reglerAnlegen (pid::fxHall, "Hall 2", -1, 0, "auch_nicht");
    m.editor.sichtbarkeitAbgleichen (true);
    EXPECT_TRUE (los.drehregler->isVisible());
    EXPECT_TRUE (bleibt.drehregler->isVisible());
    EXPECT_TRUE (bleibt.beschriftung.isVisible());
}

TEST (FallbackEditor, ModusUndMultiVomHostInnerhalbEinesTakts)
{
    MitEditor m;
    auto& e = m.editor;
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 62);
    const auto sichtbar = [&] (const char* id) {
        const auto v = m.sichtbareKennungen();
        return std::find (v.begin(), v.end(), juce::String (id)) != v.end();
    };
    // Compares the mode label at the top right by its pixels. The rectangle of 220 x 16 leaves out
    // everything else the editor paints, which the expected picture does not contain.
    const auto beschriftungGleich = [&] (const char* text) {
        const auto erwartet = textZeile (e.getLocalBounds(), juce::Colour (0xff121214), text, juce::Font (11.0f),
                                         juce::Colour (0xff7a7a84), { 18, 36, 944, 580 }, juce::Justification::topRight, false);
        return unterschiede (eigenesBild (e), erwartet, { 760, 36, 220, 16 }) == 0;
    };
    EXPECT_TRUE (beschriftungGleich ("SAMPLER"));

    // Each step changes one thing: granular hides the root and chop controls, going back shows
    // both, multi hides chop alone, and switching multi off brings it back. The label follows the
    // mode and ignores the multi switch.
    const struct
    {
        float modus, multi;
        bool korn, wurzel, chop;
        const char* beschriftung;
    } schritte[] {
        { 1.0f, 0.0f, true, false, false, "GRANULAR" },
        { 0.0f, 0.0f, false, true, true, "SAMPLER" },
        { 0.0f, 1.0f, false, true, false, "SAMPLER" },
        { 0.0f, 0.0f, false, true, true, "SAMPLER" },
    };
    for (const auto& s : schritte)
    {
        m.setze (pid::tvnModus, s.modus);
        m.setze (pid::smpMulti, s.multi);
        // Exactly one tick per step, so a switch that needed a second tick would fail here.
        e.timerCallback();
        EXPECT_EQ (sichtbar (pid::grnKorn), s.korn) << s.modus << s.multi;
        EXPECT_EQ (sichtbar (pid::smpWurzel), s.wurzel) << s.modus << s.multi;
        EXPECT_EQ (sichtbar (pid::smpChop), s.chop) << s.modus << s.multi;
        EXPECT_TRUE (beschriftungGleich (s.beschriftung)) << s.beschriftung;
    }
    // Granular on "TAUCHEN": 1 + 12 + 3 + 2 + 1 controls.
    m.setze (pid::tvnModus, 1.0f);
    e.timerCallback();
    // Sampler mode with multi off shows 19 controls too, so the count alone cannot tell the modes
    // apart. The steps above check that by single ids.
    EXPECT_EQ (m.sichtbareKennungen().size(), 19u);

    // The running timer does the same within a few ticks.
    m.setze (pid::tvnModus, 0.0f);
    // Nothing calls the timer callback by hand here. Running the message loop lets the real timer
    // fire, which shows that it is connected to the same update.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the timer's switch of the controls", [&] { return sichtbar (pid::smpWurzel) && ! sichtbar (pid::grnKorn); },
                                                 testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_TRUE (sichtbar (pid::smpWurzel));
    EXPECT_FALSE (sichtbar (pid::grnKorn));
}

TEST (FallbackEditor, ReiterZeigenIhreSteuerungenUndFarben)
{
    MitEditor m;
    const std::map<int, size_t> anzahl { { 0, 19 }, { 1, 16 }, { 2, 18 } };
    // The editor starts on tab 0, so this order makes each step a real change and ends with the
    // return to the first tab.
    for (const int aktiv : { 1, 2, 0 })
    {
        m.editor.reiter[(size_t) aktiv]->onClick();
        EXPECT_EQ (m.editor.aktiverReiter, aktiv);
        EXPECT_EQ (m.sichtbareKennungen().size(), anzahl.at (aktiv)) << aktiv;
        for (const auto& r : m.editor.regler)
        {
            if (r->steuerung()->isVisible())
            {
                // Together with the count above this proves the set: no control of another tab is
                // visible, and none of the expected number is missing.
                EXPECT_EQ (r->reiter, aktiv) << r->kennung;
            }
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (m.editor.reiter[(size_t) i]->findColour (juce::TextButton::buttonColourId).getARGB(),
                       i == aktiv ? 0xff3a5a4eu : 0xff232329u) << aktiv << i;
        // The active tab is marked by its background colour, not by the button's toggle state,
        // which stays off.
        EXPECT_FALSE (m.editor.reiter[(size_t) aktiv]->getToggleState());
    }
}

TEST (FallbackEditor, AblagenFuellenDieFreienPlaetze)
{
    {
        MitEditor m;
        for (int i = 0; i < 3; ++i)
            m.fuellen (i, "voll" + juce::String (i) + ".wav");
        // Three slots are taken, so of four files the first two fill slots 3 and 4 in the order
        // given and the other two are counted as not fitting. The drop position plays no part in
        // the expected result.
        m.editor.filesDropped ({ m.datei ("d.wav").getFullPathName(), m.datei ("e.wav").getFullPathName(),
                                 m.datei ("f.wav").getFullPathName(), m.datei ("g.wav").getFullPathName() }, 500, 400);
        EXPECT_EQ (m.nameIn (3), "d.wav");
        EXPECT_EQ (m.nameIn (4), "e.wav");
        EXPECT_EQ (m.editor.statusText, "2 abgelegt, 2 passten nicht mehr - erst einen Platz mit x herausnehmen.");
        EXPECT_EQ (m.zeileAbweichung (m.editor.statusText, meldungFarbe), 0);
    }
    {
        // A broken file shows its loader's text, and the next file takes its slot.
        MitEditor m;
        // The failed file uses up no slot, so the good one lands in slot 0. The message of the
        // failure survives the success that follows within the same drop; a later drop clears it.
        m.editor.filesDropped ({ m.kaputt ("kaputt.wav").getFullPathName(), m.datei ("gut.wav").getFullPathName() }, 0, 0);
        EXPECT_EQ (m.belegt(), (std::array<bool, 5> { true, false, false, false, false }));
        EXPECT_EQ (m.nameIn (0), "gut.wav");
        EXPECT_TRUE (m.editor.statusText.startsWith ("kaputt.wav")) << m.editor.statusText;
        // A drop that goes in clears the line.
        m.editor.filesDropped ({ m.datei ("noch.wav").getFullPathName() }, 0, 0);
        EXPECT_EQ (m.nameIn (1), "noch.wav");
        EXPECT_TRUE (m.editor.statusText.isEmpty());
    }
    {
        MitEditor m;
        // The last extension decides, in upper or lower case, and one suitable file is enough for
        // the whole drag. A folder named like an audio file does not count, and neither does an
        // empty list.
        const struct
        {
            juce::StringArray pfade;
            bool erwartet;
        } faelle[] {
            { { "/a/b.ogg" }, false },          { { "/a/b.ogg", "/a/c.OGG" }, false }, { { "/a/b.WAV" }, true },
            { { "/a/b.aif" }, true },           { { "/a/b.Aiff" }, true },             { { "/a/b.flac" }, true },
            { { "/a/b.mp3" }, true },           { { "/a/b.ogg", "/a/c.wav" }, true },  { { "/a.wav/b" }, false },
            { { "/a/b.wav.txt" }, false },      { {}, false },
        };
        for (const auto& f : faelle)
            EXPECT_EQ (m.editor.isInterestedInFileDrag (f.pfade), f.erwartet) << f.pfade.joinIntoString (",");
    }
}

TEST (FallbackEditor, LadenKnopfLaedtImmerPlatzEins)
{
    MitEditor m;
    // Slot 0 is filled first to show that the load button replaces its sound, whereas a drop on
    // the editor looks for the next free slot.
    m.fuellen (0, "alt.wav");
    m.editor.statusText = "alte Meldung";
    m.editor.ladenGewaehlt (m.datei ("neu.wav"));
    EXPECT_EQ (m.nameIn (0), "neu.wav");
    EXPECT_EQ (m.belegt(), (std::array<bool, 5> { true, false, false, false, false }));
    EXPECT_TRUE (m.editor.statusText.isEmpty());

    m.editor.ladenGewaehlt (m.kaputt ("kaputt.flac"));
    // A file that fails to load leaves the earlier sound in place and only sets the message.
    EXPECT_EQ (m.nameIn (0), "neu.wav");
    EXPECT_TRUE (m.editor.statusText.startsWith ("kaputt.flac")) << m.editor.statusText;

    // A cancelled dialog changes nothing.
    m.editor.ladenGewaehlt (juce::File());
    EXPECT_EQ (m.nameIn (0), "neu.wav");
    EXPECT_TRUE (m.editor.statusText.startsWith ("kaputt.flac"));
}

TEST (FallbackEditor, WelleUndZeilenImBild)
{
    MitEditor m;
    auto& e = m.editor;
    const auto welle = e.wellenBereich;

    // No level sound: the text in the wave area, no wave colour.
    {
        const auto bild = eigenesBild (e);
        // The expected picture is filled with the wave area's own background, as the whole area is
        // compared and not just the text.
        const auto erwartet = textZeile (e.getLocalBounds(), juce::Colour (0xff1b1b1f), "keine Welle", juce::Font (12.0f),
                                         juce::Colour (0xff55555e), welle, juce::Justification::centred, false);
        EXPECT_EQ (unterschiede (bild, erwartet, welle), 0);
        EXPECT_EQ (zaehleFarbe (bild, welle, juce::Colour (0xff4a9ad9)), 0);
        EXPECT_EQ (m.zeileAbweichung ("Kein One-Shot - Datei auf einen Platz oder hierher ziehen", infoFarbe), 0);
    }

    // A level sound whose overview spans -0.5..0.5: one bar per column, 0.46 x 160 x 0.5 up and down.
    {
        auto daten = std::make_shared<kvo::SampleDaten>();
        daten->puffer = testhilfe::sinus (100.0, 48000.0, 4800);
        // The overview is set by hand, so the bar height follows from these values and not from
        // the sine in the buffer. All 512 entries are equal, which makes each column look the
        // same.
        daten->minima.assign (512, -0.5f);
        daten->maxima.assign (512, 0.5f);
        m.p.stimmen().setSampleDaten (0, daten);
        const auto bild = eigenesBild (e);
        const juce::Colour blau (0xff4a9ad9);
        EXPECT_EQ (zaehleFarbe (bild, welle, juce::Colour (0xff55555e)), 0);
        for (const int x : { 16, 500, 963 })
        {
            // The middle is 150 + 160 / 2 = 230 and the bar reaches 0.46 x 160 x 0.5 = 36.8 to
            // each side, from 193.2 to 266.8. Rows 194 and 265 are therefore fully covered and
            // rows 192 and 268 untouched; the partly covered edge rows are not tested.
            EXPECT_EQ (bild.getPixelAt (x, 230).getARGB(), blau.getARGB()) << x;
            EXPECT_EQ (bild.getPixelAt (x, 230 - 36).getARGB(), blau.getARGB()) << x;
            EXPECT_EQ (bild.getPixelAt (x, 230 + 35).getARGB(), blau.getARGB()) << x;
            EXPECT_NE (bild.getPixelAt (x, 230 - 38).getARGB(), blau.getARGB()) << x;
            EXPECT_NE (bild.getPixelAt (x, 230 + 38).getARGB(), blau.getARGB()) << x;
        }
        // Column 963 is the last of the wave area, so 964 must stay free of the wave colour.
        EXPECT_NE (bild.getPixelAt (964, 230).getARGB(), blau.getARGB());
    }

    // One slot: its count and the combined length.
    m.fuellen (2, "klang.wav");
    const auto anzeige = m.p.oneShots().anzeige();
    ASSERT_EQ (anzeige->anzahl, 1);
    // The length is counted in samples at 48000 per second: 24000 samples give 0.50. The text is
    // checked on its own first, so a wrong length shows up before the picture comparison.
    const auto sekunden = juce::String (anzeige->gesamtLaenge / 48000.0, 2);
    EXPECT_EQ (sekunden, "0.50");
    EXPECT_EQ (m.zeileAbweichung ("Ebene 0:  1 von 5 Plaetzen,  0.50 s", infoFarbe), 0);
}

TEST (FallbackEditor, WiederherstellMeldungBleibtBisSieErsetztWird)
{
    MitEditor m;
    m.p.zustandsMeldungSetzen ("Platz 1: a.wav fehlt  |  Platz 2: b.wav fehlt");
    // The processor's message is painted before any tick has run. The tick then copies it into the
    // editor's own status text, and the line must look the same before and after.
    EXPECT_EQ (m.zeileAbweichung (m.p.zustandsMeldung(), meldungFarbe), 0);
    m.editor.timerCallback();
    EXPECT_EQ (m.zeileAbweichung (m.p.zustandsMeldung(), meldungFarbe), 0);
    EXPECT_EQ (m.editor.statusText, m.p.zustandsMeldung());

    // A slot field's message replaces it.
    m.editor.plaetze[0]->filesDropped ({ m.kaputt ("weg.wav").getFullPathName() }, 0, 0);
    EXPECT_TRUE (m.editor.statusText.startsWith ("weg.wav"));
    EXPECT_EQ (m.zeileAbweichung (m.editor.statusText, meldungFarbe), 0);

    // A long line is cut, not squeezed into an ellipsis.
    m.editor.statusText = juce::String::repeatedString ("lang ", 80);
    EXPECT_EQ (m.zeileAbweichung (m.editor.statusText, meldungFarbe), 0);
}

TEST (FallbackEditor, SchwebendeDateiUmrandetDenEditor)
{
    MitEditor m;
    const juce::Colour gruen (0xff6ad9a0);
    m.editor.fileDragEnter ({ "/a/b.wav" }, 10, 10);
    auto bild = eigenesBild (m.editor);
    // The frame is 3 pixels thick: columns 0 and 2 belong to it and column 3 does not. The other
    // points lie in the last column and the last row, so the right and bottom edges are covered
    // too.
    for (const auto punkt : { juce::Point<int> (0, 300), juce::Point<int> (2, 300), juce::Point<int> (979, 5),
                              juce::Point<int> (500, 651) })
        EXPECT_EQ (bild.getPixelAt (punkt.x, punkt.y).getARGB(), gruen.getARGB()) << punkt.toString();
    EXPECT_NE (bild.getPixelAt (3, 300).getARGB(), gruen.getARGB());
    m.editor.fileDragExit ({});
    EXPECT_EQ (zaehleFarbe (eigenesBild (m.editor), m.editor.getLocalBounds(), gruen), 0);
}

namespace
{
// Records what the host would see of the EVOLVE parameter.
struct Gesten : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        // The listener hears the gestures of all parameters and is told just an index, so the name
        // is compared to count EVOLVE alone. `evolveName` has to be set before the listener is
        // added.
        if (p->getParameters()[index]->getName (100) == evolveName)
            ++begonnen;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        if (p->getParameters()[index]->getName (100) == evolveName)
            ++beendet;
    }
    juce::String evolveName;
    int begonnen = 0, beendet = 0;
};
} // namespace

// Press on mouse-down, release on mouse-up, inside one host gesture. A release before the audio
// callback saw the press waits for it, a few ticks at most.
TEST (FallbackEditor, EvolveDrueckenHaltenLoslassen)
{
    // In the second case the value is still 1 before each of the eight ticks and 0 after the
    // eighth. The wait is thus bounded even when the callback never sees the press.
    const struct
    {
        bool druckGesehen;    // the callback saw the press before the release
        int takteBisLos;      // ticks until the parameter falls back
    } faelle[] { { true, 0 }, { false, 8 } };
    for (const auto& fall : faelle)
    {
        MitEditor m;
        auto* evolve = m.p.parameter().getParameter (pid::tvnEvolve);
        ASSERT_NE (evolve, nullptr);
        Gesten gesten;
        gesten.evolveName = evolve->getName (100);
        m.p.addListener (&gesten);
        EXPECT_EQ (m.editor.levelAnzeige.getText(), "Level 0");

        auto& knopf = m.editor.evolveKnopf;
        knopf.mouseDown (mausBei (knopf, { 5, 5 }));
        EXPECT_EQ (evolve->getValue(), 1.0f);
        EXPECT_EQ (gesten.begonnen, 1);
        // Plays the part of the audio callback, which does not run here: 1 says that it has seen
        // the press, 0 that it has not.
        m.p.evolveStand().store (fall.druckGesehen ? 1 : 0);
        knopf.mouseUp (mausBei (knopf, { 5, 5 }));
        for (int t = 0; t < fall.takteBisLos; ++t)
        {
            EXPECT_EQ (evolve->getValue(), 1.0f) << t;
            m.editor.timerCallback();
        }
        EXPECT_EQ (evolve->getValue(), 0.0f);
        EXPECT_EQ (gesten.beendet, 1);
        // The listener is a local that is destroyed before the processor, so it must be taken off
        // the list first.
        m.p.removeListener (&gesten);

        // The level shown follows the dive's current one.
        auto& dive = m.p.tauchgang();
        dive.levelListe.push_back (dive.levelListe.front());
        dive.levelListe.back().nr = 3;
        dive.aktuellerIndex = 1;
        m.editor.timerCallback();
        EXPECT_EQ (m.editor.levelAnzeige.getText(), "Level 3");
        // The index goes back to 0 before the added level is removed, so it never points past the
        // end of the list.
        dive.aktuellerIndex = 0;
        dive.levelListe.pop_back();
    }
    {
        // The press seen late lets go at the next tick.
        MitEditor m;
        auto* evolve = m.p.parameter().getParameter (pid::tvnEvolve);
        m.editor.evolveDruecken();
        // The release comes while the press is still unseen, so it is merely remembered. The first
        // tick finds no change and keeps the value at 1; once the state is set to 1, the next tick
        // lets go.
        m.editor.evolveLoslassen();
        m.editor.timerCallback();
        EXPECT_EQ (evolve->getValue(), 1.0f);
        m.p.evolveStand().store (1);
        m.editor.timerCallback();
        EXPECT_EQ (evolve->getValue(), 0.0f);
    }
    {
        // Closing the editor while held lets go.
        Aufbau a;
        auto* evolve = a.p.parameter().getParameter (pid::tvnEvolve);
        Gesten gesten;
        gesten.evolveName = evolve->getName (100);
        a.p.addListener (&gesten);
        {
            // The inner block ends the editor's life while EVOLVE is held, and the processor lives
            // on. Its destructor has to reset the parameter and also end the gesture, or the host
            // would be left with one still open.
            Editor e (a.p);
            e.evolveDruecken();
        }
        EXPECT_EQ (evolve->getValue(), 0.0f);
        EXPECT_EQ (gesten.begonnen, 1);
        EXPECT_EQ (gesten.beendet, 1);
        a.p.removeListener (&gesten);
    }
}
