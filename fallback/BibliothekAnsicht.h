// The classic editor's window onto the one-shot library: a filtered, searchable list, previews,
// five slot targets, and the upkeep of the library's folders.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/OneShotBibliothek.h"
#include "fallback/Aussehen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kvo
{
// Lists the library by category, previews the selected sound and puts sounds on the slots (Enter,
// double click, a click on a slot target, a row or one audio file dropped on a target). Adds
// folders, scans them one after another on its own thread, rescans, removes sounds and folders and
// sets categories by hand. Reaches the processor only through its `Anbindung`. Message thread
// only, except the folder search.
class BibliothekAnsicht : public juce::Component,
                          public juce::DragAndDropContainer,
                          public juce::FileDragAndDropTarget,
                          public juce::ListBoxModel,
                          public juce::Timer
{
public:
    struct Anbindung
    {
        std::function<bib::OneShotBibliothek&()> holeBibliothek;
        // `platz`: the slot the sound would go to, left out of the loudness match.
        std::function<bool (const juce::File&, int platz, juce::String& fehler)> spieleVor;
        std::function<void()> stoppeVorhoeren;
        // Stops the preview, loads the slot and, on success, adds the file to the library.
        std::function<bool (const juce::File&, int platz, juce::String& fehler)> legeAufPlatz;
        // The sound on slot 0..4; empty for an empty slot.
        std::function<juce::String (int platz)> platzName;
    };

    // One of the five targets below the list: a click, a dropped row or one dropped audio file
    // puts a sound on its slot.
    class PlatzZiel : public juce::Component,
                      public juce::DragAndDropTarget
    {
    public:
        PlatzZiel (BibliothekAnsicht& ansicht, int platz);

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        bool isInterestedInDragSource (const SourceDetails& details) override;
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;
        void itemDropped (const SourceDetails& details) override;

        void markieren (bool an);

        BibliothekAnsicht& ansicht;
        const int platz;
        juce::String klangName;
        bool ablageMarkiert = false;
    };

    // What a scan job posts to the message thread.
    struct ScanErgebnis : juce::CallbackMessage
    {
        ScanErgebnis (juce::Component::SafePointer<BibliothekAnsicht> a, juce::String o, juce::StringArray d)
            : ansicht (a), ordner (std::move (o)), dateien (std::move (d))
        {
        }
        void messageCallback() override;

        juce::Component::SafePointer<BibliothekAnsicht> ansicht;
        juce::String ordner;
        juce::StringArray dateien;
    };

    enum Art
    {
        neutral = 0,
        erfolg = 1,
        problem = 2
    };

    static constexpr int anzahlPlaetze = 5;
    static constexpr int taktMs = 250;
    static constexpr juce::uint32 vorhoerSperreMs = 200;
    static constexpr int scanWarteMs = 10000;
    static constexpr int kategorieMenueBasis = 100;
    static constexpr int ordnerMenueBasis = 100;

    explicit BibliothekAnsicht (Anbindung anbindung);
    ~BibliothekAnsicht() override;

    // The entry index a row drag carries: "bib:" and decimal digits only, within int; else -1.
    static int beschreibungIndex (const juce::var& beschreibung);
    // Parts of a row split by weights with 6 px between them.
    static std::vector<juce::Rectangle<int>> aufteilen (juce::Rectangle<int> zeile, const std::vector<float>& gewichte);
    // "name" / "folder" / "by hand", with the evidence word in quotes unless set by hand.
    static juce::String herkunftText (const bib::Eintrag& eintrag);

    // Component
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& taste) override;
    void resized() override;

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& dateien) override;
    void fileDragEnter (const juce::StringArray& dateien, int x, int y) override;
    void fileDragMove (const juce::StringArray& dateien, int x, int y) override;
    void fileDragExit (const juce::StringArray& dateien) override;
    void filesDropped (const juce::StringArray& dateien, int x, int y) override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int zeile, juce::Graphics& g, int breite, int hoehe, bool gewaehlt) override;
    juce::String getNameForRow (int zeile) override;
    void listBoxItemClicked (int zeile, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int zeile, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int letzteZeile) override;
    void returnKeyPressed (int letzteZeile) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& zeilen) override;
    // JUCE 7's list asks nothing: its drags stay inside the program's windows and never become
    // file drags (the container's default).
    bool mayDragToExternalWindows() const { return false; }
    juce::String getTooltipForRow (int zeile) override;

    void timerCallback() override;

    // The list and everything shown around it, from the library as it is now.
    void listeAufbauen();
    void setzeMeldung (const juce::String& text, int art);
    juce::String statusText();
    juce::Colour statusFarbe();

    int ersterFreierPlatz() const;
    void vorhoeren (int zeile);
    void auswahlAufFreienPlatz();
    void auswahlAufPlatz (int platz);
    void eintragAufPlatz (int index, int platz);
    bool aufPlatzLegen (const juce::File& datei, int platz);
    void schliessenAnfordern();
    void beimVerbergen();

    // Folder upkeep.
    void ordnerEinreihen (const juce::File& ordner);
    void ordnerHinzufuegen();
    void ordnerGewaehlt (const juce::File& ordner);
    void poolAuffrischen();
    void ordnerScanFertig (const juce::String& ordner, const juce::StringArray& dateien);
    void alleNeuScannen();
    juce::PopupMenu kategorieMenue (int index);
    void kategorieMenueOeffnen (int zeile);
    void kategorieGewaehlt (const juce::String& pfad, int id);
    juce::PopupMenu entfernenMenueBauen();
    void entfernenMenue();
    void entfernenGewaehlt (int id, const juce::String& pfad, const juce::StringArray& ordnerKopie);
    void allesEntfernenFragen();
    void allesEntfernenBestaetigt();

    bib::OneShotBibliothek& bibliothek();
    // The entry a row shows; null when the row has none (any more).
    const bib::Eintrag* eintragInZeile (int zeile);
    int gewaehlterEintrag();

    std::function<void()> schliessen;
    std::function<void()> platzGeaendert;
    // The clock of the 200 ms rule (the framework's millisecond counter); tests turn it.
    std::function<juce::uint32()> uhr;

    Anbindung anbindung;
    kvo::thema::Aussehen aussehen;
    juce::Label titel, leer, hilfe, status;
    juce::TextButton schliessenKnopf, ordnerKnopf, neuScannenKnopf, entfernenKnopf;
    juce::TextEditor suche;
    juce::ComboBox kategorie;
    juce::ListBox liste;
    std::array<std::unique_ptr<PlatzZiel>, anzahlPlaetze> plaetze;

    std::vector<int> zeilen;
    juce::String gewaehlterPfad;
    juce::String meldungText;
    int meldungArt = neutral;
    bool vorhoerFehlerGezeigt = false;
    bool scanLaeuft = false;
    juce::String scanOrdner;
    std::vector<juce::File> wartendeOrdner;
    bool waehlerOffen = false;
    std::unique_ptr<juce::FileChooser> ordnerWaehler;
    juce::String letzterOrdner;
    bool dateiUeberAnsicht = false;
    juce::uint32 zuletztVorgehoert = 0;
    bool auswahlWirdGesetzt = false;
    bool warSichtbar = false;
    int bekannteEintraege = -1;
    int bekannteOrdner = -1;
    std::shared_ptr<std::atomic<bool>> abbruch = std::make_shared<std::atomic<bool>> (false);
    std::unique_ptr<juce::ThreadPool> scanPool;

private:
    void plaetzeAuffrischen();
    void hilfeAuffrischen();
    void knoepfeAuffrischen();
    void statusAuffrischen();
    juce::String leerText (const juce::String& suchText, int filterKategorie);
    void dateiMarken (const juce::StringArray& dateien, int x, int y);
    void listeFokussieren();
    // Under the library lock, after reloading a changed file: `aendern`, then save when it says so.
    bool unterSperre (const std::function<bool (bib::OneShotBibliothek&)>& aendern);

    // Used when no library is bound: nothing to list, nothing saved.
    bib::OneShotBibliothek ohneBibliothek { juce::File(), juce::File() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BibliothekAnsicht)
};
} // namespace kvo
