// The classic editor's preset window: list, filter, load, step, save, rename, delete, and the
// search for one-shots a loaded preset did not find.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/DatenOrdner.h"
#include "content/PresetDatei.h"
#include "content/PresetInhalt.h"
#include "fallback/Aussehen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kvo
{
// Lists the factory and user presets, filtered by a search text and a folder. Reaches the
// processor only through its `Anschluesse`; a connection that is not set makes its action report
// that it is not connected. Message thread only.
class PresetBrowser : public juce::Component,
                      public juce::ListBoxModel
{
public:
    struct Anschluesse
    {
        std::function<preset::PresetOrdner()> presetOrdner;
        std::function<preset::LadeBericht (const juce::File&)> laden;
        std::function<preset::SpeicherBericht (const juce::File&, const preset::Meta&, bool ueberschreiben)> speichern;
        // The processor's current preset file (an empty file when none).
        std::function<juce::File()> aktuellesPreset;
        std::function<void (const juce::File&)> aktuellesPresetSetzen;
        // Searches a folder for the missing one-shots of the last load; how many it loaded.
        std::function<int (const juce::File& ordner)> fehlendeNeuVerknuepfen;
        std::function<preset::LadeBericht()> letzterLadeBericht;
    };

    static constexpr juce::uint32 gedaempft = 0xff86837d, erfolg = 0xff3f7d4e, fehler = 0xffb4532a,
                                  akzent = 0xff4f8fb8, auswahl = 0xffd9e6ef, text = 0xff3b3b3d,
                                  grund = 0xffefece5, rand = 0xffcfcac0, werkAbzeichen = 0xff7a6fa8;

    explicit PresetBrowser (Anschluesse anschluesse);
    ~PresetBrowser() override;

    // Component
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& taste) override;
    void resized() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int zeile, juce::Graphics& g, int breite, int hoehe, bool gewaehlt) override;
    juce::String getNameForRow (int zeile) override;
    void listBoxItemDoubleClicked (int zeile, const juce::MouseEvent&) override;
    void selectedRowsChanged (int letzteZeile) override;
    void deleteKeyPressed (int letzteZeile) override;
    void returnKeyPressed (int letzteZeile) override;
    juce::String getTooltipForRow (int zeile) override;

    // -1 back, +1 on; wraps at both ends and goes on from a preset that failed to load.
    void schritt (int richtung);
    // Overwrites a current user preset, else asks for a name.
    void speichernKlick();
    bool laden (int zeile);
    bool speichern (const juce::File& ziel, bool ueberschreiben);
    // The name dialog: rename the selected preset, or save under a new name.
    void umbenennen (bool umbenennen);
    void loeschen();
    void ordnerZeigen();
    void samplesSuchen();

    void listeAufbauen();
    void filterAnwenden (const juce::String& auswahlPfad);
    int zeileVon (const juce::String& pfad) const;
    void zeileWaehlen (const juce::String& pfad);

    void statusSetzen (const juce::String& text, juce::Colour farbe);
    void statusAktualisieren();
    void fehlKastenSetzen (const juce::String& text, bool suchenErlaubt);
    void berichtZeigen (const preset::LadeBericht& bericht);
    void knoepfeAktualisieren();

    // What the dialogs answer, also when driven by tests.
    void nameGewaehlt (int ergebnis, const juce::String& name, const juce::String& ordnerText, bool umbenennen,
                       const juce::String& alterPfad);
    void loeschenBestaetigt (const juce::String& pfad);
    void ordnerGewaehlt (const juce::File& ordner);

    // The preset file a name dialog's texts make below the user folder; empty without one.
    static juce::File zielAusEingabe (const juce::File& nutzerOrdner, const juce::String& name,
                                      const juce::String& ordnerText);

    // The selected row's entry; null when none.
    const preset::PresetDatei* gewaehlterEintrag() const;
    // The user folder the folder filter stands on; empty for "All" and "Factory".
    juce::String gewaehlterNutzerOrdner() const;

    juce::AlertWindow* dialogOeffnen (const juce::String& titel, const juce::String& text,
                                      juce::MessageBoxIconType symbol);

    thema::Aussehen aussehen;
    std::function<void()> schliessen;
    std::function<void()> nachLaden;
    std::function<void (const juce::String&)> statusMelden;
    // Opens a folder in the system's file browser; tests replace it so that nothing starts.
    std::function<bool (const juce::File&)> ordnerOeffnen;
    Anschluesse anschluesse;

    juce::Label titel, status;
    juce::TextButton schliessenKnopf, zurueckKnopf, weiterKnopf, ladenKnopf, neuEinlesenKnopf, ordnerZeigenKnopf;
    juce::TextEditor suche;
    juce::ComboBox ordnerFilter;
    juce::ListBox liste;
    juce::TextEditor fehlKasten;
    juce::TextButton samplesSuchenKnopf, speichernKnopf, speichernUnterKnopf, umbenennenKnopf, loeschenKnopf;

    std::vector<preset::PresetDatei> eintraege;
    std::vector<int> zeilen;
    juce::StringArray ordnerNamen;
    juce::String statusText;
    juce::Colour statusFarbe { gedaempft };
    juce::String fehlText;
    juce::Rectangle<int> fehlBereich;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> dialoge;
    juce::String schrittAnker;
    std::unique_ptr<juce::FileChooser> waehler;

private:
    preset::PresetOrdner ordner() const;
    juce::File aktuelleDatei() const;
    bool istAktuell (const preset::PresetDatei& e) const;
    void melden (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace kvo
