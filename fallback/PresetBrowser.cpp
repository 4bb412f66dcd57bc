// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/PresetBrowser.h"

#include "content/EbenenAudio.h"
#include "fallback/DateiPfade.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
// Pixels between neighbouring controls, used both by the row division below and by resized().
constexpr int luecke = 6;
// Height of a list row in pixels; resized() also counts the lines of the missing one-shots box
// with it.
constexpr int zeilenHoehe = 22;

// Shares the width less the gaps by weight: each part rounded and limited to what is left, the
// last one taking the rest.
std::vector<juce::Rectangle<int>> gewichtet (juce::Rectangle<int> zeile, std::initializer_list<float> gewichte)
{
    std::vector<juce::Rectangle<int>> teile;
    const int n = (int) gewichte.size();
    // What is left for the parts once the gaps are taken off. It stops at 0, so a very narrow row
    // gives parts of width 0 rather than negative ones.
    const int rest = std::max (0, zeile.getWidth() - luecke * (n - 1));
    float summe = 0.0f;
    for (const float w : gewichte)
        summe += w;
    int uebrig = rest, x = zeile.getX(), i = 0;
    for (const float w : gewichte)
    {
        // Width 100 with three equal weights leaves 88 px after two gaps: the first two parts get
        // 29 each and the last takes the remaining 30, so rounding leaves no pixel over.
        const int breite = ++i == n ? uebrig : std::min (uebrig, juce::roundToInt ((float) rest * w / summe));
        teile.emplace_back (x, zeile.getY(), breite, zeile.getHeight());
        x += breite + luecke;
        uebrig -= breite;
    }
    return teile;
}

// The name identifies the component in code, the title is what accessibility clients read out. A
// null `tipp` leaves the button without a tooltip.
void knopfEinrichten (juce::TextButton& k, const char* name, const char* text, const char* titel, const char* tipp)
{
    k.setName (name);
    k.setButtonText (text);
    k.setTitle (titel);
    if (tipp != nullptr)
        k.setTooltip (tipp);
}

// "./" keeps a name that starts with "~" from being read as the home folder.
juce::File kind (const juce::File& ordner, const juce::String& name) { return ordner.getChildFile ("./" + name); }
} // namespace

//==============================================================================
PresetBrowser::PresetBrowser (Anschluesse a)
    : ordnerOeffnen ([] (const juce::File& f) { return f.startAsProcess(); }), anschluesse (std::move (a)),
      liste ("presetListe", this)
{
    setName ("presetBrowser");
    setTitle ("Preset browser");
    // Without keyboard focus keyPressed() would not get the Escape key that closes the browser.
    setWantsKeyboardFocus (true);
    setLookAndFeel (&aussehen);

    titel.setName ("presetTitel");
    titel.setText ("PRESETS", juce::dontSendNotification);
    titel.setTitle ("Presets");
    titel.setFont (juce::Font (15.0f, juce::Font::bold));
    titel.setColour (juce::Label::textColourId, juce::Colour (text));
    addAndMakeVisible (titel);

    knopfEinrichten (schliessenKnopf, "presetSchliessen", "Close", "Close the preset browser", nullptr);
    // The callback looks at `schliessen` when the click comes, so the owner may set it after
    // construction.
    schliessenKnopf.onClick = [this] {
        if (schliessen)
            schliessen();
    };
    knopfEinrichten (zurueckKnopf, "presetZurueck", "<", "Previous preset",
                     "Loads the previous preset of the list. At the start it wraps to the end.");
    zurueckKnopf.onClick = [this] { schritt (-1); };
    knopfEinrichten (weiterKnopf, "presetWeiter", ">", "Next preset",
                     "Loads the next preset of the list. At the end it wraps to the start.");
    weiterKnopf.onClick = [this] { schritt (1); };
    knopfEinrichten (ladenKnopf, "presetLaden", "Load", "Load the selected preset", nullptr);
    // With nothing selected the row is -1, which laden() turns away.
    ladenKnopf.onClick = [this] { laden (liste.getSelectedRow()); };
    for (auto* k : { &schliessenKnopf, &zurueckKnopf, &weiterKnopf, &ladenKnopf })
        addAndMakeVisible (*k);

    suche.setName ("presetSuche");
    suche.setTitle ("Search presets");
    suche.setFont (juce::Font (13.0f));
    suche.setTextToShowWhenEmpty ("search...", juce::Colour (gedaempft));
    // Clearing the message brings the count line back. The selection is carried over by path,
    // because row numbers change with each filtering.
    suche.onTextChange = [this] {
        statusText.clear();
        filterAnwenden (gewaehlterEintrag() != nullptr ? gewaehlterEintrag()->pfad : juce::String());
    };
    // Return in the search field loads the selected row, or the first hit when none is selected.
    // With no hits row 0 is out of range and laden() does nothing.
    suche.onReturnKey = [this] {
        const int zeile = liste.getSelectedRow();
        laden (zeile >= 0 ? zeile : 0);
    };
    suche.onEscapeKey = [this] {
        if (schliessen)
            schliessen();
    };
    addAndMakeVisible (suche);

    ordnerFilter.setName ("presetOrdnerFilter");
    ordnerFilter.setTitle ("Folder filter");
    ordnerFilter.addItem ("All", 1);
    ordnerFilter.setSelectedId (1, juce::dontSendNotification);
    ordnerFilter.onChange = [this] {
        statusText.clear();
        filterAnwenden (gewaehlterEintrag() != nullptr ? gewaehlterEintrag()->pfad : juce::String());
    };
    addAndMakeVisible (ordnerFilter);

    knopfEinrichten (neuEinlesenKnopf, "presetNeuEinlesen", "Refresh", "Read the preset folders again", nullptr);
    neuEinlesenKnopf.onClick = [this] {
        statusText.clear();
        listeAufbauen();
    };
    knopfEinrichten (ordnerZeigenKnopf, "presetOrdnerZeigen", "Show folder", "Open your preset folder",
                     "Opens the folder with your own presets in the file browser.");
    ordnerZeigenKnopf.onClick = [this] { ordnerZeigen(); };
    addAndMakeVisible (neuEinlesenKnopf);
    addAndMakeVisible (ordnerZeigenKnopf);

    liste.setTitle ("Presets");
    liste.setRowHeight (zeilenHoehe);
    liste.setOutlineThickness (1);
    addAndMakeVisible (liste);

    fehlKasten.setName ("presetFehlKasten");
    fehlKasten.setTitle ("Missing one-shots");
    fehlKasten.setMultiLine (true);
    fehlKasten.setReadOnly (true);
    fehlKasten.setCaretVisible (false);
    fehlKasten.setFont (juce::Font (11.0f));
    fehlKasten.setColour (juce::TextEditor::textColourId, juce::Colour (fehler));
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        fehlKasten.setColour (id, juce::Colours::transparentBlack);
    // Added without being made visible; fehlKastenSetzen() shows it together with the search
    // button once there is text.
    addChildComponent (fehlKasten);

    knopfEinrichten (samplesSuchenKnopf, "presetSamplesSuchen", "Find samples...",
                     "Search a folder for the missing one-shots",
                     "Searches a folder and its subfolders for the missing file names and relinks them.");
    samplesSuchenKnopf.onClick = [this] { samplesSuchen(); };
    samplesSuchenKnopf.setEnabled (false);
    addChildComponent (samplesSuchenKnopf);

    knopfEinrichten (speichernKnopf, "presetSpeichern", "Save", "Save the current preset",
                     "Overwrites your current preset. A factory preset, or none loaded yet, asks for a name instead.");
    speichernKnopf.onClick = [this] { speichernKlick(); };
    knopfEinrichten (speichernUnterKnopf, "presetSpeichernUnter", "Save as...", "Save the preset under a new name",
                     nullptr);
    speichernUnterKnopf.onClick = [this] { umbenennen (false); };
    knopfEinrichten (umbenennenKnopf, "presetUmbenennen", "Rename...", "Rename the selected preset", nullptr);
    umbenennenKnopf.onClick = [this] { umbenennen (true); };
    knopfEinrichten (loeschenKnopf, "presetLoeschen", "Delete", "Move the selected preset to the recycle bin",
                     "Moves the preset and its level audio to the recycle bin - it can be restored from there.");
    loeschenKnopf.onClick = [this] { loeschen(); };
    for (auto* k : { &speichernKnopf, &speichernUnterKnopf, &umbenennenKnopf, &loeschenKnopf })
        addAndMakeVisible (*k);

    status.setName ("presetStatus");
    status.setTitle ("Status");
    status.setFont (juce::Font (11.0f));
    status.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (status);

    // Comes last because it fills the filter, the list, the status line and the button states,
    // which have to be set up by then.
    listeAufbauen();
}

PresetBrowser::~PresetBrowser()
{
    // Their answers come later and find no browser.
    for (auto& d : dialoge)
        if (auto* fenster = d.getComponent())
        {
            // The window may live on until its dismissal is handled, while `aussehen` goes away
            // with the browser, so it must stop using it here.
            fenster->setLookAndFeel (nullptr);
            fenster->exitModalState (0);
        }
    dialoge.clear();
    waehler.reset();
    // The browser is the list's own model, so it is detached before its data is destroyed.
    liste.setModel (nullptr);
    setLookAndFeel (nullptr);
}

// Without a connection this gives a default PresetOrdner; callers that need the user folder
// compare it with an empty file first.
preset::PresetOrdner PresetBrowser::ordner() const
{
    return anschluesse.presetOrdner ? anschluesse.presetOrdner() : preset::PresetOrdner {};
}

juce::File PresetBrowser::aktuelleDatei() const
{
    return anschluesse.aktuellesPreset ? anschluesse.aktuellesPreset() : juce::File();
}

// An empty current path matches nothing, so with no preset loaded no row is marked. Paths are
// compared without regard to case, as everywhere in this class.
bool PresetBrowser::istAktuell (const preset::PresetDatei& e) const
{
    const auto aktuell = aktuelleDatei().getFullPathName();
    return aktuell.isNotEmpty() && aktuell.equalsIgnoreCase (e.pfad);
}

// Passes a text to the owner, for a display outside the browser; the browser's own line is set
// through statusSetzen().
void PresetBrowser::melden (const juce::String& t)
{
    if (statusMelden)
        statusMelden (t);
}

// A row number is an index into `zeilen`, whose value is the index into `eintraege`: with zeilen =
// {2, 5}, row 1 is entry 5. The pointer is valid only until listeAufbauen() replaces the entries,
// so whatever is needed later has to be copied.
const preset::PresetDatei* PresetBrowser::gewaehlterEintrag() const
{
    const int zeile = liste.getSelectedRow();
    if (zeile < 0 || zeile >= (int) zeilen.size())
        return nullptr;
    return &eintraege[(size_t) zeilen[(size_t) zeile]];
}

// Filter ids are 1 for all, 2 for factory and 3 upwards for user folders, so id 4 is the second
// name in `ordnerNamen`. Ids below 3 give an empty text.
juce::String PresetBrowser::gewaehlterNutzerOrdner() const
{
    const int id = ordnerFilter.getSelectedId();
    return id >= 3 ? ordnerNamen[id - 3] : juce::String();
}

//==============================================================================
void PresetBrowser::visibilityChanged()
{
    // Reads the folders again on each showing, so files that changed while the browser was hidden
    // turn up.
    if (isVisible())
        listeAufbauen();
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto flaeche = getLocalBounds().toFloat();
    g.setColour (juce::Colour (grund));
    g.fillRoundedRectangle (flaeche, 6.0f);
    g.setColour (juce::Colour (rand));
    g.drawRoundedRectangle (flaeche.reduced (0.5f), 6.0f, 1.0f);
    // The frame is drawn here, behind the text box, whose own background and outline are
    // transparent. The area comes from resized() and is empty when nothing is to be reported.
    if (! fehlBereich.isEmpty())
    {
        const auto kasten = fehlBereich.toFloat();
        g.setColour (juce::Colour (fehler).withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (kasten, 6.0f);
        g.setColour (juce::Colour (fehler));
        g.drawRoundedRectangle (kasten, 6.0f, 1.0f);
    }
}

// Escape counts as handled even when no `schliessen` is set; other keys are passed on to the
// parent.
bool PresetBrowser::keyPressed (const juce::KeyPress& taste)
{
    if (taste.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (schliessen)
        schliessen();
    return true;
}

// Cuts strips off the top and bottom, and the list gets what is left, so the order of the cuts
// decides where each part sits.
void PresetBrowser::resized()
{
    auto b = getLocalBounds().reduced (12);
    const int a = std::max (getWidth() - 24, 0);

    auto kopf = b.removeFromTop (26);
    schliessenKnopf.setBounds (kopf.removeFromRight (a / 6));
    titel.setBounds (kopf);

    b.removeFromTop (luecke);
    // The seven weights belong to the seven components below in the same order; a new control
    // needs an entry in both lists.
    const auto werkzeug = gewichtet (b.removeFromTop (26), { 0.6f, 0.6f, 1.2f, 3.0f, 2.0f, 1.2f, 1.4f });
    juce::Component* werkzeugTeile[] { &zurueckKnopf, &weiterKnopf, &ladenKnopf, &suche,
                                       &ordnerFilter, &neuEinlesenKnopf, &ordnerZeigenKnopf };
    for (size_t i = 0; i < werkzeug.size(); ++i)
        werkzeugTeile[i]->setBounds (werkzeug[i]);

    b.removeFromTop (luecke);
    status.setBounds (b.removeFromBottom (22));
    b.removeFromBottom (luecke);
    const auto unten = gewichtet (b.removeFromBottom (26), { 1.0f, 1.0f, 1.0f, 1.0f });
    juce::Component* untenTeile[] { &speichernKnopf, &speichernUnterKnopf, &umbenennenKnopf, &loeschenKnopf };
    for (size_t i = 0; i < unten.size(); ++i)
        untenTeile[i]->setBounds (unten[i]);
    b.removeFromBottom (luecke);

    // Reset first, so that paint() draws no frame once the text is gone.
    fehlBereich = {};
    if (fehlText.isNotEmpty())
    {
        // Long reports scroll inside the box, as it grows to four lines at most. Three lines ask
        // for 3 * 22 + 22 = 88 px, but never more than half of the height left, so the list keeps
        // room.
        const int zeilenZahl = juce::jlimit (1, 4, juce::StringArray::fromLines (fehlText).size());
        const int hoehe = std::min (std::max (zeilenZahl * zeilenHoehe + 22, 38), b.getHeight() / 2);
        fehlBereich = b.removeFromBottom (hoehe);
        b.removeFromBottom (luecke);
        auto innen = fehlBereich.reduced (6);
        // The button takes the right quarter of the box and is at most 26 px high, however tall
        // the box gets.
        samplesSuchenKnopf.setBounds (innen.removeFromRight (innen.getWidth() / 4).withHeight (std::min (innen.getHeight(), 26)));
        innen.removeFromRight (luecke);
        fehlKasten.setBounds (innen);
    }
    liste.setBounds (b);
}

//==============================================================================
int PresetBrowser::getNumRows() { return (int) zeilen.size(); }

void PresetBrowser::paintListBoxItem (int zeile, juce::Graphics& g, int w, int h, bool gewaehlt)
{
    // A ListBox may ask for rows past the end of the list; those stay blank.
    if (zeile < 0 || zeile >= (int) zeilen.size())
        return;
    const auto& e = eintraege[(size_t) zeilen[(size_t) zeile]];
    if (gewaehlt)
        g.fillAll (juce::Colour (auswahl));
    const bool aktuell = istAktuell (e);
    if (aktuell)
    {
        g.setColour (juce::Colour (akzent));
        g.fillRect (0, 0, 3, h);
    }

    // Two fifths of the width go to the folder column. At w = 412, breite is 400 and spalte 160:
    // the name covers 6 to 240, and the folder column follows after a gap of 6 from 246 to 406.
    const int breite = std::max (w - 12, 0);
    int spalte = 2 * breite / 5;
    int spalteX = w < 13 ? 6 - spalte : w - 6 - spalte;
    const int nameBreite = breite - spalte - std::min (breite - spalte, 6);

    g.setColour (juce::Colour (text));
    g.setFont (juce::Font (13.0f, aktuell ? juce::Font::bold : juce::Font::plain));
    g.drawText (e.name, 6, 0, nameBreite, h, juce::Justification::centredLeft, true);

    const juce::Font klein (11.0f);
    g.setFont (klein);
    if (e.werk)
    {
        // The badge is the text width plus 12, limited to the column, and sits at its right end.
        // The folder text then gets what remains to the left of it, less a gap of 6.
        const int abzeichen = std::min (spalte, (int) std::ceil (klein.getStringWidthFloat ("factory")) + 12);
        const juce::Rectangle<int> ort (spalteX + spalte - abzeichen, 3, abzeichen, h - 6);
        g.setColour (juce::Colour (werkAbzeichen));
        g.drawRoundedRectangle (ort.toFloat().reduced (0.5f), 3.0f, 1.0f);
        g.drawText ("factory", ort, juce::Justification::centred, false);
        spalte -= abzeichen;
        spalte -= std::min (spalte, 6);
    }
    g.setColour (juce::Colour (gedaempft));
    g.drawText (e.ordner, spalteX, 0, std::max (spalte, 0), h, juce::Justification::centredRight, true);
}

juce::String PresetBrowser::getNameForRow (int zeile)
{
    return zeile >= 0 && zeile < (int) zeilen.size() ? eintraege[(size_t) zeilen[(size_t) zeile]].name : juce::String();
}

// Shows the full path, which tells apart presets of the same name in different folders.
juce::String PresetBrowser::getTooltipForRow (int zeile)
{
    return zeile >= 0 && zeile < (int) zeilen.size() ? eintraege[(size_t) zeilen[(size_t) zeile]].pfad : juce::String();
}

void PresetBrowser::listBoxItemDoubleClicked (int zeile, const juce::MouseEvent&) { laden (zeile); }
void PresetBrowser::returnKeyPressed (int zeile) { laden (zeile); }
void PresetBrowser::selectedRowsChanged (int) { knoepfeAktualisieren(); }
// Takes the same way as the Delete button, including its question.
void PresetBrowser::deleteKeyPressed (int) { loeschen(); }

//==============================================================================
void PresetBrowser::listeAufbauen()
{
    // The path is copied before the entries are replaced, since the pointer does not survive that.
    const auto* gewaehlt = gewaehlterEintrag();
    const auto auswahlPfad = gewaehlt != nullptr ? gewaehlt->pfad : juce::String();

    eintraege = anschluesse.presetOrdner ? preset::presetDateienListen (anschluesse.presetOrdner())
                                         : std::vector<preset::PresetDatei> {};

    const int vorherId = ordnerFilter.getSelectedId();
    // The chosen folder is remembered by name, because its number may stand for another folder
    // once the names are collected and sorted anew.
    const auto vorherOrdner = vorherId >= 3 ? ordnerNamen[vorherId - 3] : juce::String();

    ordnerNamen.clear();
    for (const auto& e : eintraege)
    {
        // Folders of factory presets get no filter entry of their own; id 2 covers all factory
        // presets together.
        if (e.werk || e.ordner.isEmpty())
            continue;
        const auto teile = juce::StringArray::fromTokens (e.ordner, "/", "");
        juce::String weg;
        for (const auto& t : teile)
        {
            // Adds each parent as well: "Drums/Kick/Deep" yields "Drums", "Drums/Kick" and
            // "Drums/Kick/Deep", so a folder that holds only subfolders can be chosen too.
            weg = weg.isEmpty() ? t : weg + "/" + t;
            ordnerNamen.addIfNotAlreadyThere (weg);
        }
    }
    ordnerNamen.sortNatural();

    ordnerFilter.clear (juce::dontSendNotification);
    ordnerFilter.addItem ("All", 1);
    ordnerFilter.addItem ("Factory", 2);
    if (! ordnerNamen.isEmpty())
        ordnerFilter.addSeparator();
    // The offset of 3 must agree with gewaehlterNutzerOrdner(), which turns the id back into a
    // name.
    for (int i = 0; i < ordnerNamen.size(); ++i)
        ordnerFilter.addItem (ordnerNamen[i], i + 3);

    // The earlier choice is restored by name; a folder that no longer exists falls back to "All".
    int id = 1;
    if (vorherId == 2)
        id = 2;
    else if (const int i = ordnerNamen.indexOf (vorherOrdner); vorherOrdner.isNotEmpty() && i >= 0)
        id = i + 3;
    // Sent without notification, since onChange would clear the status text and filter once more;
    // filterAnwenden() runs right after this anyway.
    ordnerFilter.setSelectedId (id, juce::dontSendNotification);

    filterAnwenden (auswahlPfad);
}

// Rebuilds `zeilen` from the search text and the folder filter and leaves `eintraege` as it is.
// The preset with the given path is selected again if it passes; otherwise nothing is selected.
void PresetBrowser::filterAnwenden (const juce::String& auswahlPfad)
{
    const auto anfrage = suche.getText().trim();
    const int id = ordnerFilter.getSelectedId();
    const auto nutzerOrdner = gewaehlterNutzerOrdner();

    zeilen.clear();
    for (int i = 0; i < (int) eintraege.size(); ++i)
    {
        const auto& e = eintraege[(size_t) i];
        // A user folder includes its subfolders. The slash in the prefix matters: the filter
        // "Kick" takes "Kick" and "Kick/Deep" but not "Kicks".
        bool passt = true;
        if (id == 2)
            passt = e.werk;
        else if (id >= 3)
            passt = ! e.werk && (e.ordner == nutzerOrdner || e.ordner.startsWith (nutzerOrdner + "/"));
        if (passt && (anfrage.isEmpty() || e.name.containsIgnoreCase (anfrage)))
            zeilen.push_back (i);
    }

    // The list has to learn its new row count first, because it selects only rows within the count
    // it knows.
    liste.updateContent();
    // The first flag suppresses scrolling, so typing in the search field does not make the list
    // jump to the selection.
    if (const int zeile = zeileVon (auswahlPfad); zeile >= 0)
        liste.selectRow (zeile, true, true);
    else
        liste.deselectAllRows();
    liste.repaint();
    statusAktualisieren();
    // Called directly because the same row number may now stand for another preset, in which case
    // the list reports no change of selection.
    knoepfeAktualisieren();
}

// Returns the visible row, not the index into `eintraege`, and -1 when the path is empty or
// filtered out.
int PresetBrowser::zeileVon (const juce::String& pfad) const
{
    if (pfad.isEmpty())
        return -1;
    for (int z = 0; z < (int) zeilen.size(); ++z)
        if (eintraege[(size_t) zeilen[(size_t) z]].pfad.equalsIgnoreCase (pfad))
            return z;
    return -1;
}

// Makes sure a preset just saved or renamed can be seen: if the search or the folder filter hides
// it, both are reset and the list is filtered again. A path that is not among the entries leaves
// the selection as the filtering set it.
void PresetBrowser::zeileWaehlen (const juce::String& pfad)
{
    if (zeileVon (pfad) < 0)
    {
        suche.setText ({}, juce::dontSendNotification);
        ordnerFilter.setSelectedId (1, juce::dontSendNotification);
        filterAnwenden (pfad);
    }
    const int zeile = zeileVon (pfad);
    if (zeile < 0)
        return;
    // Unlike in filterAnwenden(), the list may scroll here, so the row comes into view.
    liste.selectRow (zeile);
}

//==============================================================================
void PresetBrowser::statusSetzen (const juce::String& t, juce::Colour farbe)
{
    // The message stays until another replaces it or a search, a filter change or Refresh clears
    // it. An empty text brings back the count line.
    statusText = t;
    statusFarbe = farbe;
    statusAktualisieren();
}

void PresetBrowser::statusAktualisieren()
{
    // A message goes before the counts, so rebuilding the list after a save or a load does not
    // wipe its result. Without one the line reads like "12 presets  -  3 shown  -  " and the user
    // folder.
    juce::String zeile = statusText;
    auto farbe = statusFarbe;
    if (zeile.isEmpty())
    {
        const int n = (int) eintraege.size();
        zeile = juce::String (n) + (n == 1 ? " preset" : " presets") + "  -  " + juce::String ((int) zeilen.size())
                + " shown  -  " + ordner().nutzer.getFullPathName();
        farbe = juce::Colour (gedaempft);
    }
    status.setText (zeile, juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, farbe);
    status.setTooltip (zeile);
}

// Loading needs a selection, stepping only a list that is not empty. Rename and Delete need a
// selected preset that is not a factory one. Must run whenever the selection, the entries or the
// filter change.
void PresetBrowser::knoepfeAktualisieren()
{
    const auto* e = gewaehlterEintrag();
    ladenKnopf.setEnabled (e != nullptr && anschluesse.laden != nullptr);
    zurueckKnopf.setEnabled (! zeilen.empty());
    weiterKnopf.setEnabled (! zeilen.empty());
    const bool speichernGeht = anschluesse.speichern != nullptr && anschluesse.presetOrdner != nullptr;
    speichernKnopf.setEnabled (speichernGeht);
    speichernUnterKnopf.setEnabled (speichernGeht);
    umbenennenKnopf.setEnabled (e != nullptr && ! e->werk);
    loeschenKnopf.setEnabled (e != nullptr && ! e->werk);
}

void PresetBrowser::fehlKastenSetzen (const juce::String& t, bool suchenErlaubt)
{
    // The text decides whether the box and its button are visible. The layout has to run again, as
    // the list gives up or regains that space, and the repaint draws or removes the frame.
    fehlText = t;
    fehlKasten.setText (t, false);
    fehlKasten.setVisible (t.isNotEmpty());
    samplesSuchenKnopf.setVisible (t.isNotEmpty());
    samplesSuchenKnopf.setEnabled (suchenErlaubt && anschluesse.fehlendeNeuVerknuepfen != nullptr);
    resized();
    repaint();
}

// Spreads one load report over the status line, the box and the owner's display. A failed load
// hides the box and passes on its error; a load with gaps keeps its ok but is shown in the error
// colour.
void PresetBrowser::berichtZeigen (const preset::LadeBericht& b)
{
    const bool probleme = ! b.fehlendeOneShots.empty() || ! b.ebenenProbleme.isEmpty();
    statusSetzen (b.text(), juce::Colour (! b.ok || probleme ? fehler : erfolg));
    // The folder search is offered only when one-shots are missing. Problems with level audio
    // alone show the box with the button disabled.
    fehlKastenSetzen (b.ok && probleme ? b.fehlendeZeilen() : juce::String(), ! b.fehlendeOneShots.empty());
    if (b.ok)
    {
        const int n = (int) b.fehlendeOneShots.size();
        melden (n > 0 ? juce::String (n) + " one-shot(s) MISSING" : juce::String());
    }
    else
    {
        melden (b.fehler);
    }
}

//==============================================================================
bool PresetBrowser::laden (int zeile)
{
    // Also catches -1, the row number when nothing is selected.
    if (zeile < 0 || zeile >= (int) zeilen.size())
        return false;
    if (! anschluesse.laden)
    {
        statusSetzen ("Loading is not connected.", juce::Colour (fehler));
        return false;
    }
    liste.selectRow (zeile);
    const auto pfad = eintraege[(size_t) zeilen[(size_t) zeile]].pfad;
    const auto bericht = anschluesse.laden (fallback::dateiAusPfad (pfad));
    // After a failure the failed path becomes the starting point for stepping. If row 3 is current
    // and row 4 fails, the next step goes to 5 instead of trying 4 again. A successful load clears
    // it, and the current preset counts again.
    schrittAnker = bericht.ok ? juce::String() : pfad;
    berichtZeigen (bericht);
    liste.repaint();
    knoepfeAktualisieren();
    // Called after a failed load as well, so the owner can refresh its display in either case.
    if (nachLaden)
        nachLaden();
    return bericht.ok;
}

void PresetBrowser::schritt (int richtung)
{
    // While hidden, the list was not kept up to date, so it is read again before stepping. The
    // search and the folder filter stay in force, and steps move only through the rows they let
    // pass.
    if (! isShowing())
        listeAufbauen();
    const int n = (int) zeilen.size();
    if (n == 0)
    {
        statusSetzen ("No presets in the list.", juce::Colour (fehler));
        melden ("No presets in the list.");
        return;
    }
    const auto anker = schrittAnker.isNotEmpty() ? schrittAnker : aktuelleDatei().getFullPathName();
    int d = -1;
    if (anker.isNotEmpty())
        for (int z = 0; z < n; ++z)
            if (eintraege[(size_t) zeilen[(size_t) z]].pfad.equalsIgnoreCase (anker))
                d = z;
    // When the starting point is not in the list, a step forward begins at the first row and a
    // step back at the last.
    int ziel = richtung < 0 ? n - 1 : 0;
    if (d >= 0)
        ziel = (n + (richtung + d) % n) % n;
    laden (ziel);
}

// Overwrites without asking only if the current preset still exists on disk and is not a factory
// one. In all other cases the name dialog opens.
void PresetBrowser::speichernKlick()
{
    const auto aktuell = aktuelleDatei();
    if (aktuell.existsAsFile() && ! ordner().istWerk (aktuell))
        speichern (aktuell, true);
    else
        umbenennen (false);
}

// All ways of saving end here, so the factory check stands here too, whatever path a caller
// passes. The target's file name gives the preset its name, and its path relative to the preset
// folders the category.
bool PresetBrowser::speichern (const juce::File& ziel, bool ueberschreiben)
{
    const auto o = ordner();
    if (! anschluesse.speichern || ziel == juce::File())
    {
        statusSetzen ("Saving is not connected.", juce::Colour (fehler));
        return false;
    }
    if (o.istWerk (ziel))
    {
        statusSetzen ("Factory presets are never overwritten - use \"Save as...\".", juce::Colour (fehler));
        return false;
    }
    preset::Meta meta;
    meta.name = ziel.getFileNameWithoutExtension();
    meta.category = o.relativerPfad (ziel);
    const auto bericht = anschluesse.speichern (ziel, meta, ueberschreiben);
    statusSetzen (bericht.text(), juce::Colour (bericht.ok ? erfolg : fehler));

    // Names the one-shots stored with an absolute path. The search button stays disabled, as these
    // files are not missing. Any other outcome removes a box left from an earlier action.
    if (bericht.ok && bericht.ausserhalb > 0)
        fehlKastenSetzen (juce::String (bericht.ausserhalb) + " one-shot(s) outside the library ("
                              + bericht.ausserhalbNamen.joinIntoString (", ")
                              + ") are stored with an absolute path.\nThis preset will not find them on another "
                                "computer. Add their folder to the library, then save again.",
                          false);
    else
        fehlKastenSetzen ({}, false);

    // While the browser is visible its own status line shows the result, so the owner gets the
    // number of missing one-shots from the last load. While it is hidden, or after a failure, the
    // owner gets the report itself.
    if (bericht.ok && isShowing())
    {
        const auto letzter = anschluesse.letzterLadeBericht ? anschluesse.letzterLadeBericht() : preset::LadeBericht {};
        const int m = letzter.ok ? (int) letzter.fehlendeOneShots.size() : 0;
        melden (m > 0 ? juce::String (m) + " one-shot(s) MISSING" : juce::String());
    }
    else
    {
        melden (bericht.text());
    }

    if (bericht.ok)
    {
        // The new file must be among the entries before its row can be selected.
        listeAufbauen();
        zeileWaehlen (ziel.getFullPathName());
    }
    return bericht.ok;
}

// Builds the target path from the dialog's two texts: the name "Deep" with the folder "Drums\Kick"
// gives Drums/Kick/Deep.vorna below the user folder. Characters not allowed in file names are
// removed. An empty file means there is no user folder.
juce::File PresetBrowser::zielAusEingabe (const juce::File& nutzerOrdner, const juce::String& name,
                                          const juce::String& ordnerText)
{
    if (nutzerOrdner == juce::File())
        return {};
    auto ziel = nutzerOrdner;
    for (const auto& teil : juce::StringArray::fromTokens (ordnerText.replaceCharacter ('\\', '/'), "/", ""))
    {
        const auto legal = juce::File::createLegalFileName (teil.trim()).trim();
        // Empty parts from doubled slashes are skipped, and so are "." and "..", since ".." would
        // climb out of the folder: "a//../b" becomes a/b.
        if (legal.isEmpty() || legal == "." || legal == "..")
            continue;
        ziel = kind (ziel, legal);
    }
    auto dateiName = juce::File::createLegalFileName (name);
    if (dateiName.isEmpty())
        dateiName = "Untitled";
    return kind (ziel, dateiName + ".vorna");
}

// One dialog for two tasks: true renames the selected preset, false saves the current state under
// a new name. It only opens the window; nameGewaehlt() acts on the answer.
void PresetBrowser::umbenennen (bool umbenennen)
{
    juce::String name, ordnerText, alterPfad;
    if (umbenennen)
    {
        const auto* e = gewaehlterEintrag();
        if (e == nullptr)
        {
            statusSetzen ("Select a preset to rename.", juce::Colour (fehler));
            return;
        }
        if (e->werk)
        {
            statusSetzen ("Factory presets cannot be renamed - \"Save as...\" makes your own copy.", juce::Colour (fehler));
            return;
        }
        // Copied because the answer comes later, when the list may have been rebuilt and the entry
        // be gone.
        alterPfad = e->pfad;
        name = e->name;
        ordnerText = e->ordner;
    }
    else if (const auto aktuell = aktuelleDatei(); aktuell != juce::File())
    {
        name = aktuell.getFileNameWithoutExtension();
        ordnerText = ordner().relativerPfad (aktuell);
    }
    else
    {
        // With no current preset the name starts empty, and the folder chosen in the filter is
        // suggested as the category.
        ordnerText = gewaehlterNutzerOrdner();
    }

    auto* fenster = dialogOeffnen (umbenennen ? "Rename preset" : "Save preset as",
                                   "The folder is the category. Leave it empty for none.",
                                   juce::MessageBoxIconType::NoIcon);
    fenster->addTextEditor ("name", name, "Name");
    fenster->addTextEditor ("ordner", ordnerText, "Folder");
    fenster->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    fenster->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Returns at once, and the answer arrives through the callback. Browser and window are held by
    // SafePointer because either may be gone by then. The last argument lets the window delete
    // itself when it is dismissed.
    fenster->enterModalState (
        true,
        juce::ModalCallbackFunction::create ([sicher = juce::Component::SafePointer<PresetBrowser> (this),
                                              dialog = juce::Component::SafePointer<juce::AlertWindow> (fenster),
                                              umbenennen, alterPfad] (int ergebnis) {
            auto* b = sicher.getComponent();
            if (b == nullptr || dialog == nullptr)
                return;
            b->nameGewaehlt (ergebnis, dialog->getTextEditorContents ("name"), dialog->getTextEditorContents ("ordner"),
                             umbenennen, alterPfad);
        }),
        true);
}

void PresetBrowser::nameGewaehlt (int ergebnis, const juce::String& nameRoh, const juce::String& ordnerRoh,
                                  bool umbenennen, const juce::String& alterPfad)
{
    // Cancel, Escape and the 0 sent by the destructor all end here without any change.
    if (ergebnis != 1)
        return;
    const auto name = nameRoh.trim(), ordnerText = ordnerRoh.trim();
    if (name.isEmpty())
    {
        statusSetzen ("No name given - nothing changed.", juce::Colour (fehler));
        return;
    }
    const auto o = ordner();
    const auto ziel = zielAusEingabe (o.nutzer, name, ordnerText);
    if (ziel == juce::File())
    {
        statusSetzen ("No preset folder connected.", juce::Colour (fehler));
        return;
    }

    if (umbenennen)
    {
        if (ziel.getFullPathName().equalsIgnoreCase (alterPfad))
        {
            statusSetzen ("Name unchanged.", juce::Colour (gedaempft));
            return;
        }
        // Determined before the rename, while the current preset can still be compared with the
        // old path.
        const bool warAktuell = alterPfad.isNotEmpty() && aktuelleDatei().getFullPathName().equalsIgnoreCase (alterPfad);
        juce::String fehlerText;
        if (! o.umbenennen (fallback::dateiAusPfad (alterPfad), ziel, fehlerText, false))
        {
            statusSetzen ("Not renamed: " + fehlerText, juce::Colour (fehler));
            return;
        }
        // The current preset follows its file to the new path; otherwise the next Save would not
        // find the file and would ask for a name.
        if (warAktuell && anschluesse.aktuellesPresetSetzen)
            anschluesse.aktuellesPresetSetzen (ziel);
        listeAufbauen();
        zeileWaehlen (ziel.getFullPathName());
        statusSetzen ("Renamed to \"" + ziel.getFileNameWithoutExtension() + "\".", juce::Colour (erfolg));
        return;
    }

    // A new file is written straight away with overwriting off. An existing one needs a second
    // question, and only its confirmation saves with overwriting on.
    if (! ziel.existsAsFile())
    {
        speichern (ziel, false);
        return;
    }
    auto* frage = dialogOeffnen ("Overwrite?", "\"" + ziel.getFileNameWithoutExtension() + "\" already exists. Overwrite it?",
                                 juce::MessageBoxIconType::QuestionIcon);
    frage->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    frage->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The target is captured by value, because this function has long returned when the answer
    // comes.
    frage->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [sicher = juce::Component::SafePointer<PresetBrowser> (this), ziel] (int antwort) {
                                    if (auto* b = sicher.getComponent(); b != nullptr && antwort == 1)
                                        b->speichern (ziel, true);
                                }),
                            true);
}

// Only asks; loeschenBestaetigt() does the deleting after the confirmation.
void PresetBrowser::loeschen()
{
    const auto* e = gewaehlterEintrag();
    if (e == nullptr)
        return;
    if (e->werk)
    {
        statusSetzen ("Factory presets cannot be deleted.", juce::Colour (fehler));
        return;
    }
    auto* frage = dialogOeffnen ("Delete preset", "Move \"" + e->name + "\" and its level audio to the recycle bin?",
                                 juce::MessageBoxIconType::QuestionIcon);
    frage->addButton ("Move to recycle bin", 1, juce::KeyPress (juce::KeyPress::returnKey));
    frage->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Captures a copy of the path and not the entry, since the list may be rebuilt while the
    // question is open.
    frage->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [sicher = juce::Component::SafePointer<PresetBrowser> (this), pfad = e->pfad] (int antwort) {
                                    if (auto* b = sicher.getComponent(); b != nullptr && antwort == 1)
                                        b->loeschenBestaetigt (pfad);
                                }),
                            true);
}

// Checks the preset once more, because the file may have changed or vanished between the question
// and the answer.
void PresetBrowser::loeschenBestaetigt (const juce::String& pfad)
{
    const auto o = ordner();
    const auto datei = fallback::dateiAusPfad (pfad);
    juce::String ursache;
    // The first reason that applies wins. The last condition is also the action: inPapierkorb()
    // moves the preset file there, and an empty `ursache` means that it is done.
    if (o.istWerk (datei))
        ursache = "Factory presets cannot be deleted.";
    else if (pfad.isEmpty() || ! datei.existsAsFile())
        ursache = "Preset not found.";
    else if (! preset::inPapierkorb (datei))
        ursache = "Could not move to the recycle bin: " + pfad;
    if (ursache.isNotEmpty())
    {
        statusSetzen ("Not deleted: " + ursache, juce::Colour (fehler));
        return;
    }

    juce::String notiz;
    // The audio folder follows only after the preset itself has gone. If it cannot be moved, the
    // preset stays deleted and the status line names the folder left behind.
    if (const auto audio = preset::vornaAudioOrdner (datei); audio.exists() && ! preset::inPapierkorb (audio))
        notiz = "Preset deleted, but its audio folder could not be moved to the recycle bin: " + audio.getFullPathName();
    // The deleted file must not remain the current preset, or later steps and saves would start
    // from it.
    if (aktuelleDatei().getFullPathName().equalsIgnoreCase (pfad) && anschluesse.aktuellesPresetSetzen)
        anschluesse.aktuellesPresetSetzen (juce::File());
    listeAufbauen();
    if (notiz.isNotEmpty())
        statusSetzen (notiz, juce::Colour (fehler));
    else
        statusSetzen ("\"" + datei.getFileNameWithoutExtension() + "\" moved to the recycle bin.", juce::Colour (erfolg));
}

// Creates the window but does not show it: the caller adds fields and buttons and then calls
// enterModalState() with deletion on dismissal. `dialoge` does not own the windows; it lets the
// destructor close those still open.
juce::AlertWindow* PresetBrowser::dialogOeffnen (const juce::String& titelText, const juce::String& nachricht,
                                                 juce::MessageBoxIconType symbol)
{
    auto* fenster = new juce::AlertWindow (titelText, nachricht, symbol, this);
    fenster->setLookAndFeel (&aussehen);
    // Entries whose window has deleted itself have become null and are dropped here, so the list
    // does not grow with each dialog.
    dialoge.erase (std::remove_if (dialoge.begin(), dialoge.end(), [] (const auto& d) { return d == nullptr; }),
                   dialoge.end());
    dialoge.emplace_back (fenster);
    return fenster;
}

//==============================================================================
void PresetBrowser::ordnerZeigen()
{
    const auto nutzer = ordner().nutzer;
    if (nutzer == juce::File())
    {
        statusSetzen ("No preset folder connected.", juce::Colour (fehler));
        return;
    }
    // The user folder is created on demand, as it need not exist before the first save.
    if (! nutzer.isDirectory() && nutzer.createDirectory().failed())
    {
        statusSetzen ("Cannot create " + nutzer.getFullPathName(), juce::Colour (fehler));
        return;
    }
    if (! ordnerOeffnen || ! ordnerOeffnen (nutzer))
        statusSetzen ("Cannot open " + nutzer.getFullPathName(), juce::Colour (fehler));
}

void PresetBrowser::samplesSuchen()
{
    if (! anschluesse.fehlendeNeuVerknuepfen)
        return;
    const auto bericht = anschluesse.letzterLadeBericht ? anschluesse.letzterLadeBericht() : preset::LadeBericht {};
    // The home folder is the fallback when none of the missing files leads to an existing folder.
    auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& f : bericht.fehlendeOneShots)
    {
        if (! juce::File::isAbsolutePath (f.erwartet))
            continue;
        auto d = juce::File (f.erwartet).getParentDirectory();
        // Climbs to the nearest folder that exists: for /music/kits/old/kick.wav with only /music
        // present, the search starts in /music. The root is its own parent, which ends the loop.
        while (! d.isDirectory() && d.getParentDirectory() != d)
            d = d.getParentDirectory();
        if (d.isDirectory())
        {
            start = d;
            break;
        }
    }
    // Kept in a member because the chooser must stay alive until its asynchronous answer arrives.
    waehler = std::make_unique<juce::FileChooser> ("Folder to search for the missing one-shots", start, "", true);
    waehler->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [sicher = juce::Component::SafePointer<PresetBrowser> (this)] (const juce::FileChooser& w) {
                              if (auto* b = sicher.getComponent())
                                  b->ordnerGewaehlt (w.getResult());
                          });
}

void PresetBrowser::ordnerGewaehlt (const juce::File& gewaehlt)
{
    // A cancelled chooser returns an empty file, which is not a directory, so nothing happens.
    if (! gewaehlt.isDirectory() || ! anschluesse.fehlendeNeuVerknuepfen)
        return;
    const int n = anschluesse.fehlendeNeuVerknuepfen (gewaehlt);
    const auto meldungText = juce::String (n) + " one-shot(s) relinked - save the preset to keep it.";
    if (anschluesse.letzterLadeBericht)
    {
        const auto b = anschluesse.letzterLadeBericht();
        // Must come before the next call: it refreshes the box and the owner's display but also
        // sets the status line, which is then replaced by the relink count together with the
        // report.
        berichtZeigen (b);
        statusSetzen (meldungText + "  |  " + b.text(),
                      juce::Colour (! b.ok || ! b.fehlendeOneShots.empty() ? fehler : erfolg));
    }
    else
    {
        statusSetzen (meldungText, juce::Colour (erfolg));
    }
    liste.repaint();
    // Relinking changes what is loaded, so the owner is told just as after a load.
    if (nachLaden)
        nachLaden();
}
} // namespace kvo
