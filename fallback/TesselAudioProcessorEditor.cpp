// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/TesselAudioProcessorEditor.h"

#include "fallback/DateiPfade.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
// One row of the control table. The constructor hands each row to reglerAnlegen, which picks the
// widget from the parameter's type. After that, sichtbarkeitAbgleichen tests modus, reiter and
// ausblendenWenn to show or hide the control, and resized gives a grid cell to those left visible.
struct ReglerEintrag
{
    // Parameter ID. It also becomes the widget's component name, so a control can be found by it.
    const char* kennung;
    const char* text; // UTF-8
    int modus;
    int reiter;
    // ID of a parameter that hides this control while its raw value is above 0.5. Empty means no
    // such condition. The Chop row uses it to disappear while Multi is on.
    const char* ausblendenWenn = "";
};

// sampler and granular are compared with the raw value of tvnModus, and alle is the -1 that
// sichtbarkeitAbgleichen accepts in either mode. The numbers must stay in step with that
// parameter's choices.
constexpr int alle = -1, sampler = 0, granular = 1;
// Tab numbers, which are also indices into reiterTexte and the reiter buttons. Reordering one
// means reordering the others.
constexpr int tauchen = 0, fx = 1, mix = 2;

// The controls in creation order; the grid shows the visible ones in this order.
const ReglerEintrag reglerListe[] {
    { pid::tvnModus, "Modus", alle, tauchen },
    { pid::smpWurzel, "Wurzelton", sampler, tauchen },
    { pid::smpStart, "Start", sampler, tauchen },
    { pid::smpEnde, "Ende", sampler, tauchen },
    { pid::smpLoop, "Loop", sampler, tauchen },
    { pid::smpChop, "Chop", sampler, tauchen, pid::smpMulti },
    { pid::smpMulti, "Multi", sampler, tauchen },
    { pid::smpRr, "Robin", sampler, tauchen },
    { pid::grnKorn, "Korn", granular, tauchen },
    { pid::grnDichte, "Dichte", granular, tauchen },
    { pid::grnKante, "Kante", granular, tauchen },
    { pid::grnZufall, "Zufall", granular, tauchen },
    { pid::grnPosition, "Position", granular, tauchen },
    { pid::grnScan, "Scan", granular, tauchen },
    { pid::grnEnde, "Am Ende", granular, tauchen },
    { pid::grnStreuung, "Streuung", granular, tauchen },
    { pid::grnScanNeu, "je Anschlag", granular, tauchen },
    { pid::grnOktav, "Oktaven", granular, tauchen },
    { pid::grnAusgleich, "Ausgleich", granular, tauchen },
    { pid::grnFilter, "Tiefpass", granular, tauchen },
    { pid::tvnPegel, "Pegel", alle, tauchen },
    { pid::tvnTakte, "Takte", alle, tauchen },
    { pid::tvnSaat, "Startwert", alle, tauchen },
    { pid::fxChroma, "Chroma", alle, fx },
    { pid::fxChorus, "Chorus", alle, fx },
    { pid::fxSaettigung, "Saettigung", alle, fx },
    { pid::fxGuete, "Guete", alle, fx },
    { pid::fxHall, "Hall", alle, fx },
    { pid::fxDelay, "Delay", alle, fx },
    { pid::fxDelayZeit, "Echozeit", alle, fx },
    { pid::fxDelayRueck, "Rueckgang", alle, fx },
    { pid::fxHallGroesse, "Raum", alle, fx },
    { pid::smpBlend[0], "Blend 1", alle, fx },
    { pid::smpBlend[1], "Blend 2", alle, fx },
    { pid::smpBlend[2], "Blend 3", alle, fx },
    { pid::smpBlend[3], "Blend 4", alle, fx },
    { pid::smpBlend[4], "Blend 5", alle, fx },
    { pid::smpOffset[0], "Offset 1", alle, mix },
    { pid::smpOffset[1], "Offset 2", alle, mix },
    { pid::smpOffset[2], "Offset 3", alle, mix },
    { pid::smpOffset[3], "Offset 4", alle, mix },
    { pid::smpOffset[4], "Offset 5", alle, mix },
    { pid::mixAttack, "Attack", alle, mix },
    { pid::mixDecay, "Decay", alle, mix },
    { pid::mixSustain, "Sustain", alle, mix },
    { pid::mixRelease, "Release", alle, mix },
    { pid::mixJeTaste, "je Taste", alle, mix },
    { pid::mixHochpass, "Hochpass", alle, mix },
    { pid::mixTief, "Tief", alle, mix },
    { pid::mixHoehen, "Hoehen", alle, mix },
    { pid::mixKompSchwelle, "Schwelle", alle, mix },
    { pid::mixKomp, "Kompressor", alle, mix },
    { pid::mixTiefpass, "Tiefpass", alle, mix },
    { pid::mixHochpassQ, "HP Reso", alle, mix },
    { pid::mixTiefpassQ, "TP Reso", alle, mix },
    { pid::smpReverse, "Reverse", sampler, tauchen },
    { pid::smpMultiPunkt, "Multi-Pt", sampler, tauchen },
    { pid::smpMpBlende, "MP Blende", sampler, tauchen },
    { pid::tvnVornaModus, "MODES", alle, tauchen },
    { pid::tvnStrange, "STRANGE", alle, tauchen },
    { pid::tvnGlide, "Glide", sampler, tauchen },
    { pid::tvnBendBereich, "Bend \xc2\xb1HT", sampler, tauchen },
    { pid::smpOktave, "Oct", alle, tauchen },
    { pid::tvnSync, "Sync", alle, fx },
    { pid::tvnTempo, "Tempo", alle, fx },
};

const char* const reiterTexte[3] { "TAUCHEN", "FX", "MIX" };

// The tabs do not toggle. sichtbarkeitAbgleichen marks the active one by giving it the first of
// these colours.
const juce::Colour reiterAktiv (0xff3a5a4e), reiterRuhend (0xff232329);

// Raw (unnormalised) value of a parameter; none when the ID names no parameter.
const std::atomic<float>* rohWert (TesselAudioProcessor& p, const juce::String& kennung)
{
    // The result points at the live atomic, so callers must test for null and then load the value
    // themselves. An empty ID gives null without a lookup, which lets an unset ausblendenWenn read
    // as "no condition".
    return kennung.isEmpty() ? nullptr : p.parameter().getRawParameterValue (kennung);
}
} // namespace

// The widget behind a control, whichever kind it is. reglerAnlegen fills exactly one of the three
// pointers, so the order of the tests does not matter, and the result is non-null once
// reglerAnlegen has chosen.
juce::Component* TesselAudioProcessorEditor::Regler::steuerung() const
{
    if (drehregler != nullptr)
        return drehregler.get();
    if (auswahl != nullptr)
        return auswahl.get();
    return schalter.get();
}

// Reports the press itself. onClick would fire once for a whole click, but EVOLVE needs both edges
// to hold its parameter down for as long as the mouse does. The base class runs first so that the
// button keeps its normal pressed look.
void TesselAudioProcessorEditor::DruckKnopf::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    if (gedrueckt)
        gedrueckt();
}

void TesselAudioProcessorEditor::DruckKnopf::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
    if (losgelassen)
        losgelassen();
}

// Builds the children first, then sets the size, aligns visibility and starts the timer last, so
// that resized and the first tick find the slots, controls and strip in place.
TesselAudioProcessorEditor::TesselAudioProcessorEditor (TesselAudioProcessor& p)
    : juce::AudioProcessorEditor (p), prozessor (p), ladenKnopf ("SAMPLE LADEN ..."), evolveKnopf ("EVOLVE")
{
    ladenKnopf.setName ("ladenKnopf");
    ladenKnopf.onClick = [this] { ladenDialogOeffnen(); };
    addAndMakeVisible (ladenKnopf);

    evolveKnopf.setName ("evolveKnopf");
    evolveKnopf.gedrueckt = [this] { evolveDruecken(); };
    evolveKnopf.losgelassen = [this] { evolveLoslassen(); };
    addAndMakeVisible (evolveKnopf);
    levelAnzeige.setName ("levelAnzeige");
    levelAnzeige.setJustificationType (juce::Justification::centredRight);
    // The label is purely a display, so clicks on it pass through to what lies beneath.
    levelAnzeige.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (levelAnzeige);
    levelAnzeigen();

    for (int i = 0; i < 3; ++i)
    {
        auto knopf = std::make_unique<juce::TextButton> (reiterTexte[i]);
        knopf->setName ("tab" + juce::String (i));
        knopf->setClickingTogglesState (false);
        // i is captured by value because the loop variable is gone by the time of a click. The
        // update is forced: a tab change alters neither the mode nor Multi, so an unforced call
        // would return early and leave the old tab's controls showing.
        knopf->onClick = [this, i] {
            aktiverReiter = i;
            sichtbarkeitAbgleichen (true);
        };
        addAndMakeVisible (*knopf);
        reiter[(size_t) i] = std::move (knopf);
    }

    for (int i = 0; i < 5; ++i)
    {
        // Slot i gets field i, and resized places the fields from left to right in this order.
        auto feld = std::make_unique<PlatzFeld> (prozessor, i);
        feld->statusMeldung = [this] (const juce::String& text) {
            statusText = text;
            resized();
            repaint();
        };
        addAndMakeVisible (*feld);
        plaetze.push_back (std::move (feld));
    }

    // The texts are decoded as UTF-8 because the Bend label contains a two-byte character; plain
    // construction from char* expects ASCII.
    for (const auto& e : reglerListe)
        reglerAnlegen (e.kennung, juce::String::fromUTF8 (e.text), e.modus, e.reiter, e.ausblendenWenn);

    leiste = std::make_unique<BibliothekPresetsLeiste> (prozessor);
    leiste->meldung = [this] (const juce::String& text) {
        statusText = text;
        repaint();
    };
    addAndMakeVisible (*leiste);

    // Once every child exists, since the size lays them out.
    setSize (980, 652);
    sichtbarkeitAbgleichen (false);
    startTimer (taktMs);
}

// Order matters here: the timer stops before members go away, then the strip is destroyed, and a
// held EVOLVE is released while the processor can still be reached.
TesselAudioProcessorEditor::~TesselAudioProcessorEditor()
{
    stopTimer();
    // Its popups and dialogs go before the slots and controls they report to.
    leiste.reset();
    // A press held while the window closes must not stay on in the host.
    if (evolveGehalten)
        evolveFreigeben();
}

// Creates label, widget and parameter attachment for one control and adds them to the editor. A
// choice parameter becomes a combo box, a bool a toggle, and anything else a rotary slider. An ID
// without a parameter also ends up as a slider, but with no attachment, so moving it changes
// nothing.
TesselAudioProcessorEditor::Regler& TesselAudioProcessorEditor::reglerAnlegen (const juce::String& kennung,
                                                                               const juce::String& beschriftungsText,
                                                                               int modus, int reiterNr,
                                                                               const juce::String& ausblendenWenn)
{
    auto r = std::make_unique<Regler>();
    r->kennung = kennung;
    r->modus = modus;
    r->reiter = reiterNr;
    r->ausblendenWenn = ausblendenWenn;

    r->beschriftung.setText (beschriftungsText, juce::dontSendNotification);
    r->beschriftung.setJustificationType (juce::Justification::centred);
    // Keeps the caption from catching clicks meant for what lies under it.
    r->beschriftung.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (r->beschriftung);

    auto* parameter = prozessor.parameter().getParameter (kennung);
    if (auto* wahl = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        r->auswahl = std::make_unique<juce::ComboBox>();
        // Item IDs start at 1 because a combo box reserves 0 for "nothing selected". The list must
        // be filled before the attachment is made, since the attachment selects the current value
        // straight away.
        r->auswahl->addItemList (wahl->choices, 1);
        r->auswahlBindung = std::make_unique<juce::ComboBoxParameterAttachment> (*wahl, *r->auswahl);
    }
    else if (auto* schalter = dynamic_cast<juce::AudioParameterBool*> (parameter))
    {
        r->schalter = std::make_unique<juce::ToggleButton>();
        r->schalterBindung = std::make_unique<juce::ButtonParameterAttachment> (*schalter, *r->schalter);
    }
    else
    {
        r->drehregler = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        r->drehregler->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 84, 16);
        if (parameter != nullptr)
            r->drehreglerBindung = std::make_unique<juce::SliderParameterAttachment> (*parameter, *r->drehregler);
    }
    auto* steuerung = r->steuerung();
    steuerung->setName (kennung);
    addAndMakeVisible (*steuerung);

    regler.push_back (std::move (r));
    // The reference stays valid when later controls make the vector grow, because the vector moves
    // the owning pointers and not the Regler objects.
    return *regler.back();
}

// Shows the controls that fit the active tab, mode and Multi switch, then lays them out again. The
// timer calls it unforced on each tick, so parameter changes from the host reach the window too.
void TesselAudioProcessorEditor::sichtbarkeitAbgleichen (bool erzwingen)
{
    const auto* modusWert = rohWert (prozessor, pid::tvnModus);
    const auto* multiWert = rohWert (prozessor, pid::smpMulti);
    const int modus = modusWert != nullptr ? (int) modusWert->load() : 0;
    const bool multi = multiWert != nullptr && multiWert->load() > 0.5f;
    // Without a change in mode or Multi there is nothing to do, which spares a full layout per
    // tick. These two values alone are watched: a table row hidden by some other parameter would
    // need that parameter compared here as well.
    if (! erzwingen && modus == letzterModus && multi == letztesMulti)
        return;
    letzterModus = modus;
    letztesMulti = multi;

    for (auto& r : regler)
    {
        const auto* aus = rohWert (prozessor, r->ausblendenWenn);
        // Three conditions must hold: right tab, right mode, and no hiding parameter switched on.
        // Chop, for example, needs tab 0, mode 0 and smpMulti at 0.5 or below.
        const bool sichtbar = r->reiter == aktiverReiter && (r->modus == -1 || r->modus == modus)
                              && (aus == nullptr || aus->load() <= 0.5f);
        r->steuerung()->setVisible (sichtbar);
        r->beschriftung.setVisible (sichtbar);
    }
    for (int i = 0; i < 3; ++i)
        reiter[(size_t) i]->setColour (juce::TextButton::buttonColourId, i == aktiverReiter ? reiterAktiv : reiterRuhend);

    // Must come after the loop, as resized builds the grid from the widgets' visible flags.
    resized();
    repaint();
}

// Cuts the window from top to bottom: load button, slots, tabs, waveform, grid, with the last 24
// pixels kept for the status line. At 980 x 652 the inner area is 948 x 620, the waveform covers y
// 150 to 310 and the grid gets y 324 to 612.
void TesselAudioProcessorEditor::resized()
{
    const int breite = getWidth(), hoehe = getHeight();
    auto bereich = getLocalBounds().reduced (16);
    const int c = std::max (breite - 32, 0);

    auto oben = bereich.removeFromTop (32);
    ladenKnopf.setBounds (oben.removeFromLeft (190));
    bereich.removeFromTop (10);

    auto platzZeile = bereich.removeFromTop (44);
    // Five fields with four gaps of 8 make the 32. A width of 948 gives (948 - 32) / 5 = 183 per
    // field.
    const int feldBreite = std::max ((c - 32) / 5, 0);
    for (auto& feld : plaetze)
    {
        feld->setBounds (platzZeile.removeFromLeft (feldBreite));
        platzZeile.removeFromLeft (8);
    }
    bereich.removeFromTop (12);

    auto reiterZeile = bereich.removeFromTop (26);
    const int reiterBreite = std::min (c / 6, 140);
    for (auto& knopf : reiter)
    {
        knopf->setBounds (reiterZeile.removeFromLeft (reiterBreite));
        reiterZeile.removeFromLeft (6);
    }
    // EVOLVE and its level at the right end of the tab row, in what the tabs leave.
    evolveKnopf.setBounds (reiterZeile.removeFromRight (110));
    reiterZeile.removeFromRight (6);
    levelAnzeige.setBounds (reiterZeile.removeFromRight (90));
    bereich.removeFromTop (10);

    // The strip's areas (the strip joins later and lays itself out in them).
    if (! plaetze.empty())
    {
        const int ladenRechts = ladenKnopf.getRight() + 12;
        // Reaches from the load button to 146 pixels before the right edge, leaving that corner to
        // the title and mode which paint draws. At width 980 it starts at x 218 and is 834 - 218 =
        // 616 wide.
        knopfZeile = { std::min (breite - 146, ladenRechts), ladenKnopf.getY(), std::max (0, (breite - 146) - ladenRechts),
                       ladenKnopf.getHeight() };
        const int y = plaetze.back()->getBottom() + 12;
        const int unten = hoehe > 32 ? hoehe - 16 : 16;
        // Spans the tabs, waveform and grid together, from below the slots to above the status
        // line. At the initial size that is y 114 with height 636 - 114 - 24 = 498.
        ansichtBereich = { 16, y, c, std::max (0, std::max (0, unten - y) - 24) };
        if (leiste != nullptr)
        {
            // Both areas are set before setBounds, since that call may already trigger the strip's
            // own resized.
            leiste->knopfZeile = knopfZeile;
            leiste->ansichtBereich = ansichtBereich;
            leiste->setBounds (0, 0, breite, hoehe);
            // Called explicitly because setBounds triggers a layout only when the size changes,
            // and the areas can be reassigned without that.
            leiste->resized();
        }
    }

    // At most 160 pixels, and never more than half of what is left, so a low window still keeps
    // room for the grid.
    wellenBereich = bereich.removeFromTop (std::min (bereich.getHeight() / 2, 160));
    bereich.removeFromTop (14);
    bereich.removeFromBottom (24);

    // The grid: the visible controls in creation order.
    std::vector<Regler*> sichtbare;
    for (auto& r : regler)
        if (r->steuerung()->isVisible())
            sichtbare.push_back (r.get());
    const int n = (int) sichtbare.size();
    if (n == 0)
        return;
    // Rounds up to at most six controls per row, then spreads them evenly. The 16 controls of the
    // FX tab give (16 + 5) / 6 = 3 rows and (16 + 2) / 3 = 6 per row, so the rows hold 6, 6 and 4.
    const int zeilen = std::max (1, (n + 5) / 6);
    const int proZeile = (n + zeilen - 1) / zeilen;
    // The gaps of 10 between rows are taken off first. Three rows in 288 pixels give (288 - 20) /
    // 3 = 89, above the floor of 84.
    const int zeilenHoehe = std::max ((bereich.getHeight() - 10 * (zeilen - 1)) / zeilen, 84);
    int gesetzt = 0;
    while (gesetzt < n)
    {
        auto zeile = bereich.removeFromTop (zeilenHoehe);
        bereich.removeFromTop (10);
        const int m = std::min (proZeile, n - gesetzt);
        // Divides by the controls in this row, so a shorter last row gets wider cells: 948 / 6 =
        // 158, but 948 / 4 = 237 for a row of four.
        const int zellBreite = c / m;
        for (int j = 0; j < m; ++j)
        {
            auto& r = *sichtbare[(size_t) gesetzt++];
            auto zelle = zeile.removeFromLeft (zellBreite);
            const int w = zelle.getWidth(), q = zelle.getHeight();
            r.beschriftung.setBounds (zelle.removeFromTop (std::min (q, 16)));
            const int p = zelle.getHeight();
            if (r.drehregler != nullptr)
            {
                // As wide as it is high where the cell allows, at least 40, and centred. A cell of
                // 158 x 89 leaves 73 below the caption, so the slider becomes 73 wide.
                const int kw = std::max (std::min (p, w - 8), 40);
                r.drehregler->setBounds (zelle.getX() + (w - kw) / 2, zelle.getY(), kw, p);
            }
            else
            {
                // A combo box fills the cell except for 12 pixels, while a toggle gets 30 at most.
                // Both are 26 high and centred in the space below the caption.
                const int sw = r.auswahl != nullptr ? std::max (w - 12, 60) : std::min (w, 30);
                r.steuerung()->setBounds (zelle.getX() + (w - sw) / 2, zelle.getY() + (p - 26) / 2, sw, 26);
            }
        }
    }
}

void TesselAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int breite = getWidth(), hoehe = getHeight();
    const int c = std::max (breite - 32, 0);
    g.fillAll (juce::Colour (0xff121214));

    g.setColour (juce::Colour (0xff1b1b1f));
    g.fillRect (wellenBereich);

    const auto klang = prozessor.stimmen().klangIn (0);
    // The shorter of the two lists sets the count, so one index is valid in both. No sound, or one
    // without peaks, gives 0 and leads to the placeholder text.
    const int n = klang != nullptr ? (int) std::min (klang->minima.size(), klang->maxima.size()) : 0;
    if (n > 0)
    {
        g.setColour (juce::Colour (0xff4a9ad9));
        const int wellenHoehe = wellenBereich.getHeight();
        const float mitte = (float) (wellenBereich.getY() + wellenHoehe / 2);
        for (int i = 0; i < c; ++i)
        {
            // Maps pixel column i to a peak: with n = 2000 and c = 948, column 474 reads entry
            // 1000. The product is formed in 64 bits because n * i could overflow an int for long
            // lists.
            const int index = juce::jlimit (0, n - 1, (int) ((juce::int64) n * i / std::max (c, 1)));
            // Screen y grows downwards, hence the minus, and a minimum lies below its maximum.
            // With 0.46 a full-scale value of 1 reaches 73.6 pixels from the middle of a 160-pixel
            // area, leaving a small margin.
            const float y1 = mitte - 0.46f * (float) wellenHoehe * klang->minima[(size_t) index];
            const float y2 = mitte - 0.46f * (float) wellenHoehe * klang->maxima[(size_t) index];
            if (y1 > y2)
                g.fillRect (juce::Rectangle<float> ((float) (16 + i), y2, 1.0f, y1 - y2));
        }
    }
    else
    {
        g.setColour (juce::Colour (0xff55555e));
        g.setFont (juce::Font (12.0f));
        g.drawText ("keine Welle", wellenBereich, juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0xffe8e8ea));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("TESSEL", juce::Rectangle<int> (18, 10, breite - 36, hoehe - 20), juce::Justification::topRight, false);
    g.setFont (juce::Font (11.0f));
    g.setColour (juce::Colour (0xff7a7a84));
    // Uses the mode that sichtbarkeitAbgleichen last applied instead of reading the parameter
    // again, so the caption matches the controls on show.
    g.drawText (letzterModus == 1 ? "GRANULAR" : "SAMPLER", juce::Rectangle<int> (18, 36, breite - 36, hoehe - 72),
                juce::Justification::topRight, false);

    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colour (0xff9a9aa2));
    const auto anzeige = prozessor.oneShots().anzeige();
    juce::String zeile;
    if (anzeige->anzahl > 0)
    {
        // The length counts samples at the slot set's rate.
        const double sekunden = anzeige->gesamtLaenge / std::max (prozessor.oneShots().zielRate, 1.0);
        zeile = "Ebene 0:  " + juce::String (anzeige->anzahl) + " von 5 Plaetzen,  " + juce::String (sekunden, 2) + " s";
    }
    else
    {
        zeile = "Kein One-Shot - Datei auf einen Platz oder hierher ziehen";
    }
    // The restore message stands whenever nothing else is to be reported.
    if (statusText.isEmpty() && prozessor.zustandsMeldung().isNotEmpty())
        statusText = prozessor.zustandsMeldung();
    // A message takes the place of the slot summary and stays until a successful load, a new drop
    // or another report replaces or clears it.
    if (statusText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffd98a6a));
        zeile = statusText;
    }
    g.drawText (zeile, juce::Rectangle<int> (18, 10, breite - 36, hoehe - 20), juce::Justification::bottomLeft, false);

    if (dateiSchwebt)
    {
        g.setColour (juce::Colour (0xff6ad9a0));
        g.drawRect (getLocalBounds(), 3);
    }
}

void TesselAudioProcessorEditor::timerCallback()
{
    sichtbarkeitAbgleichen (false);
    levelAnzeigen();
    // 0 means no release is pending; otherwise the value counts ticks since the mouse went up. The
    // increment runs only when the press is still unseen, and passing loslassenHoechstens releases
    // anyway, so the switch cannot stay on when no audio is being processed.
    if (loslassenWartet > 0 && (prozessor.evolveStand().load (std::memory_order_acquire) == 1
                                || ++loslassenWartet > loslassenHoechstens))
        evolveFreigeben();
    // Repainting on each tick picks up a new waveform, slot summary or restore message without the
    // processor having to notify the window.
    repaint();
}

void TesselAudioProcessorEditor::levelAnzeigen()
{
    const auto& liste = prozessor.tauchgang().levelListe;
    const int index = prozessor.tauchgang().aktuellerIndex;
    // An index outside the list, as with an empty one, shows as level 0.
    const int nr = index >= 0 && index < (int) liste.size() ? (int) liste[(size_t) index].nr : 0;
    levelAnzeige.setText ("Level " + juce::String (nr), juce::dontSendNotification);
}

void TesselAudioProcessorEditor::evolveDruecken()
{
    auto* p = prozessor.parameter().getParameter (pid::tvnEvolve);
    // evolveGehalten stays true while a release is waiting, so a second press in that time is
    // ignored and cannot open a second gesture.
    if (p == nullptr || evolveGehalten)
        return;
    evolveGehalten = true;
    loslassenWartet = 0;
    // The gesture opens before the value changes so that the host records press and release as one
    // action. evolveFreigeben closes it.
    p->beginChangeGesture();
    p->setValueNotifyingHost (1.0f);
}

void TesselAudioProcessorEditor::evolveLoslassen()
{
    // Ignores a mouse-up without an accepted press, and one that arrives while an earlier release
    // is still waiting, which would otherwise restart the tick count.
    if (! evolveGehalten || loslassenWartet > 0)
        return;
    // The audio callback reads the switch once a block: a click shorter than a block would
    // never reach it, so the release waits (a few ticks at most) until the press was seen.
    if (prozessor.evolveStand().load (std::memory_order_acquire) == 1)
        evolveFreigeben();
    else
        loslassenWartet = 1;
}

// Ends the press: reached from the mouse-up, the timer or the destructor. Callers check
// evolveGehalten or a pending release first, so each endChangeGesture has its matching begin.
void TesselAudioProcessorEditor::evolveFreigeben()
{
    loslassenWartet = 0;
    evolveGehalten = false;
    if (auto* p = prozessor.parameter().getParameter (pid::tvnEvolve))
    {
        p->setValueNotifyingHost (0.0f);
        p->endChangeGesture();
    }
}

void TesselAudioProcessorEditor::ladenDialogOeffnen()
{
    // The chooser is a member because launchAsync returns at once and the object has to live until
    // the user answers.
    waehler = std::make_unique<juce::FileChooser> ("Ein Sample laden", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.mp3", true);
    waehler->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [sicher = juce::Component::SafePointer<TesselAudioProcessorEditor> (this)] (const juce::FileChooser& w) {
                              // The answer may come after the window has closed; the SafePointer
                              // is null by then and the result is dropped.
                              if (sicher != nullptr)
                                  sicher->ladenGewaehlt (w.getResult());
                          });
}

void TesselAudioProcessorEditor::ladenGewaehlt (const juce::File& datei)
{
    // A cancelled dialog yields an empty file. Returning here leaves the current sound and status
    // text as they were.
    if (datei.getFullPathName().isEmpty())
        return;
    juce::String fehler;
    // The dialog always loads into slot 0. The error text is read after the call has had its
    // chance to fill it, and success clears an older message.
    statusText = prozessor.klangUebergabe().platzLaden (datei, fehler, 0) ? juce::String() : fehler;
    repaint();
}

bool TesselAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& dateien)
{
    // The same five extensions as in the file dialog's pattern; keep the two lists in step.
    return kvo::fallback::eineHatEndung (dateien, { ".wav", ".aif", ".aiff", ".flac", ".mp3" });
}

void TesselAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dateiSchwebt = true;
    repaint();
}

void TesselAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dateiSchwebt = false;
    repaint();
}

// Fills free slots in the order of the dropped files. With two slots free and four loadable files,
// two are placed and the status reads "2 abgelegt, 2 passten nicht mehr ...".
void TesselAudioProcessorEditor::filesDropped (const juce::StringArray& dateien, int, int)
{
    // Cleared here as well as in fileDragExit, so the green frame goes whether the drag ends in a
    // drop or leaves the window.
    dateiSchwebt = false;
    statusText.clear();
    int abgelegt = 0, uebrig = 0;
    for (const auto& pfad : dateien)
    {
        // Asked anew for each file, as the previous load may have taken the slot. A negative
        // answer means none is free.
        const int frei = prozessor.oneShots().ersterFreierPlatz();
        if (frei < 0)
        {
            // The loop goes on instead of stopping so that the message can give the number of
            // files left over.
            ++uebrig;
            continue;
        }
        juce::String fehler;
        if (prozessor.klangUebergabe().platzLaden (kvo::fallback::dateiAusPfad (pfad), fehler, frei))
            ++abgelegt;
        else
            statusText = fehler;
    }
    // Replaces a load error from the loop. With nothing left over, the error of the last file that
    // failed stays on show.
    if (uebrig > 0)
        statusText = juce::String (abgelegt) + " abgelegt, " + juce::String (uebrig)
                     + " passten nicht mehr - erst einen Platz mit x herausnehmen.";
    resized();
    repaint();
}
