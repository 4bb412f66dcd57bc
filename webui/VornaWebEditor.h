// The page-based editor: serves the page over its loopback channel, shows it in a web view,
// sizes itself with the device's aspect ratio and gives the page bridge its window services.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "webui/Bruecke.h"
#include "webui/EditorRueckrufe.h"
#include "webui/EditorTakt.h"
#include "webui/LoopbackKanal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class TesselAudioProcessor;

class VornaWebEditor : public juce::AudioProcessorEditor,
                       private juce::Timer
{
public:
    /** The web view: one interface for the framework's component and an own view. */
    class Netz : public juce::Component
    {
    public:
        /** Loads the address; the navigation rule keeps it inside the channel's root. */
        virtual void geheZu (const juce::String& url) = 0;
        /** True once the view has ended by itself (its program died). */
        virtual bool beendet() { return false; }
        virtual void fokusHolen() { grabKeyboardFocus(); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff15181d)); }
    };
    /** Builds the web view for the channel's root; may give null (no view: the page host and tests;
        or the view could not start). */
    using NetzFabrik = std::function<std::unique_ptr<Netz> (const juce::String& wurzel)>;
    /** Our view program beside this module (null, with a log line, when it does not come up). */
    static NetzFabrik standardNetz();

    explicit VornaWebEditor (TesselAudioProcessor& p, NetzFabrik fabrik = standardNetz());
    ~VornaWebEditor() override;

    void paint (juce::Graphics& g) override;
    /** The help screen shown when the page never reports ready, for an editor of w x h. */
    static void notfallZeichnen (juce::Graphics& g, int w, int h);
    void resized() override;
    void focusGained (FocusChangeType) override;

    /** To the page: only while the web view shows it (there is no view: always). */
    void sendeAnSeite (const juce::String& event, const juce::var& nutzlast);
    void seitenEreignis (const juce::var& nutzlast);
    void seitenDatei (const juce::var& nutzlast);

    void breiteSetzen (int w);
    void fensterZiehen();
    void fokusZurueck();
    void fokusHolen();

    /** The ten window services, as the bridge takes them. */
    const kvo::web::EditorRueckrufe& rueckrufe() const { return dienste; }

    /** Builds the editor that takes the page's place when the view ends by itself; without it
        the help screen stays. */
    std::function<std::unique_ptr<juce::Component>()> ersatzEditor;
    juce::Component* ersatzAnsicht() const { return ersatz.get(); }

    /** Shown on the page when a drag-out cannot start ("Saved <name> to Exports"); the bridge sets it. */
    std::function<void (const juce::String&)> hinweis;

    /** Whether nothing of the editor's window can be seen (Linux reports minimised and hidden). */
    bool verdeckt() const;

    bool istSeiteBereit() const { return seiteBereit; }
    int gewuenschteBreiteJetzt() const { return gewuenschteBreite; }
    const kvo::web::SeitenKanal& seitenKanal() const { return kanal; }
    Netz* netzAnsicht() const { return netz.get(); }
    bool notfallZeigt() const { return notfallAktiv; }
    kvo::web::Bruecke& bruecke() { return *seitenBruecke; }

private:
    class ZiehTakt : public juce::Timer
    {
    public:
        void timerCallback() override;
    };

    /** After the keyboard went back to the host: a slow view's own focus request, or a host that
        hands the focus on into our window once more while it sorts out its own events, may put it
        back here; for two seconds after each hand-back the editor looks and hands it back again. */
    class FokusWache : public juce::Timer
    {
    public:
        explicit FokusWache (VornaWebEditor& e) : editor (e) {}
        void starte();
        void timerCallback() override;

    private:
        VornaWebEditor& editor;
        double ende = 0.0;
    };

    void timerCallback() override;
    void ansichtVerloren();
    void rueckgabe();
    /** Our top-level window's X id; 0 without a window. */
    unsigned long eigenesFenster() const;
    void fokusAnHost();
    void dateienZiehen (const juce::StringArray& pfade);
    void waehlerOeffnen (std::unique_ptr<juce::FileChooser> waehler, int art,
                         std::function<void (const juce::FileChooser&)> fertig, std::function<void()> abbruch);

    double startZeit = 0.0;
    bool seiteBereit = false;
    bool notfallAktiv = false;
    int gewuenschteBreite = 0;
    double breiteZeit = 0.0;
    ZiehTakt ziehTakt;
    FokusWache fokusWache { *this };
    TesselAudioProcessor& prozessor;
    kvo::web::LoopbackKanal kanal;
    kvo::web::EditorRueckrufe dienste;
    std::unique_ptr<Netz> netz;
    // After the channel it sends on; it goes first.
    std::unique_ptr<kvo::web::Bruecke> seitenBruecke;
    std::unique_ptr<juce::FileChooser> dateiWahl;
    std::function<void()> offeneWahlAbbrechen; // gives the open chooser's caller its empty answer

    int notfallTakte = 0;
    kvo::web::SichtStand sicht;
    std::unique_ptr<juce::Component> ersatz;
    bool tastaturBeimHost = false; // the page's last word on the keyboard, in a plug-in
    bool eigenerGriff = false;
    bool rueckgabeGeplant = false;
    double letzteRueckgabe = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornaWebEditor)
};
