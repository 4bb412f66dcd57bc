// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/VornaWebEditor.h"

#include "dive/Zeitlog.h"
#include "processor/PluginProcessor.h"
#include "webui/AnsichtProzess.h"
#include "webui/FensterRegeln.h"
#include "webui/Oberflaeche.h"
#include "webui/RessourceLiefern.h"
#include "webui/WebView2Verfuegbar.h"
#include "webui/X11Hilfe.h"

#include <juce_gui_extra/juce_gui_extra.h>

using namespace kvo::web;

namespace
{
// One drag at a time in the process; message thread only.
struct ZiehZustand
{
    juce::Component::SafePointer<juce::Component> fenster;
    juce::Point<int> startMaus;
    juce::Rectangle<int> startRechteck;
};
ZiehZustand& ziehen()
{
    static ZiehZustand z;
    return z;
}

juce::String msSeit (double start)
{
    return juce::String (juce::Time::getMillisecondCounterHiRes() - start, 1) + " ms";
}

class JuceNetz final : public VornaWebEditor::Netz
{
public:
    explicit JuceNetz (const juce::String& wurzel) : browser (wurzel)
    {
        addAndMakeVisible (browser);
    }
    void geheZu (const juce::String& url) override { browser.goToURL (url); }
    void resized() override { browser.setBounds (getLocalBounds()); }

private:
    struct Browser final : juce::WebBrowserComponent
    {
        explicit Browser (juce::String w)
            : juce::WebBrowserComponent (Options {}.withKeepPageLoadedWhenBrowserIsHidden()), wurzel (std::move (w))
        {
        }
        bool pageAboutToLoad (const juce::String& url) override { return navigationErlaubt (url, wurzel); }
        void newWindowAttemptingToLoad (const juce::String&) override {}
        juce::String wurzel;
    };
    Browser browser;
};
// The own view: a small GTK/WebKit program beside ours, shown through XEmbed. JUCE's own Linux web
// view polls its pipe with a zero time-out and keeps a core busy, and in a plug-in it would start
// the host's program; this one sleeps while idle and is found beside our own module.
class EigenesNetz final : public VornaWebEditor::Netz
{
public:
    explicit EigenesNetz (std::unique_ptr<AnsichtProzess> p) : prozess (std::move (p))
    {
        x11::steckerMelden (prozess->stecker());
        einbettung = std::make_unique<juce::XEmbedComponent> (prozess->stecker(), true, false);
        addAndMakeVisible (*einbettung);
    }

    ~EigenesNetz() override
    {
        // The plug leaves the window while it still exists; then the program ends.
        einbettung->removeClient();
        removeChildComponent (einbettung.get());
        x11::steckerAbmelden (prozess->stecker());
        prozess.reset();
        // The framework's embedding may have queued a resize call holding its own address (on a
        // configure event of the plug): it goes after that call, which the queue runs first.
        // Without the plug no further call is queued.
        std::shared_ptr<juce::XEmbedComponent> spaeter (std::move (einbettung));
        juce::MessageManager::callAsync ([spaeter] {});
    }

    // The view loads its root as it starts; the rule refuses every other address.
    void geheZu (const juce::String&) override {}
    bool beendet() override { return prozess->beendet(); }
    void fokusHolen() override { einbettung->grabKeyboardFocus(); }

    void resized() override { einbettung->setBounds (getLocalBounds()); }

private:
    std::unique_ptr<AnsichtProzess> prozess;
    std::unique_ptr<juce::XEmbedComponent> einbettung;
};
} // namespace

VornaWebEditor::NetzFabrik VornaWebEditor::standardNetz()
{
    return [] (const juce::String& wurzel) -> std::unique_ptr<Netz> {
        // VORNA_NETZ=juce keeps the framework's view, to compare; only in the stand-alone, since
        // in a plug-in it would start the host's program.
        if (juce::JUCEApplicationBase::isStandaloneApp() && juce::SystemStats::getEnvironmentVariable ("VORNA_NETZ", {}) == "juce")
            return std::make_unique<JuceNetz> (wurzel);
        juce::String fehler;
        if (auto prozess = AnsichtProzess::starte (ansichtProgramm(), wurzel, fehler))
            return std::make_unique<EigenesNetz> (std::move (prozess));
        webEditorMelden (("Web-Ansicht startet nicht: " + fehler + " - klassischer Editor").toRawUTF8());
        return nullptr;
    };
}

VornaWebEditor::VornaWebEditor (TesselAudioProcessor& p, NetzFabrik fabrik)
    : juce::AudioProcessorEditor (p), prozessor (p),
      kanal (kvo::web::LoopbackKanal::Einstellungen { { kvo::web::ablageSkript() } })
{
    startZeit = juce::Time::getMillisecondCounterHiRes();
    auto& log = Zeitlog::instanz();
    log.vermerk ("FENSTER auf");

    // The processor keeps no width of its own yet; the settings file's comes next.
    const int breite = startBreite (prozessor.presetVerwaltung().fensterBreite(), fensterBreiteLesen());

    kanal.onEvent ([this] (const juce::String& id, const juce::var& nutzlast) {
        if (id == "vorna")
            seitenEreignis (nutzlast);
        else if (id == "vornaDatei")
            seitenDatei (nutzlast);
    });
    const bool kanalLaeuft = kanal.starte();

    dienste.entwicklerAnsicht = [] {};
    dienste.dateiHinausZiehen = [this] (const juce::File& f) { dateienZiehen ({ f.getFullPathName() }); };
    dienste.dateienHinausZiehen = [this] (const juce::StringArray& pfade) { dateienZiehen (pfade); };
    dienste.exportOrdnerWaehlen = [this] (const juce::File& start, std::function<void (juce::File)> fertig) {
        const auto anfang = start.isDirectory() ? start : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        waehlerOeffnen (std::make_unique<juce::FileChooser> ("Choose a folder for the exported one-shots", anfang),
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                        [fertig] (const juce::FileChooser& w) { fertig (w.getResult()); }, [fertig] { fertig ({}); });
    };
    dienste.speicherOrtWaehlen = [this] (const juce::File& vorschlag, std::function<void (juce::File)> fertig) {
        waehlerOeffnen (std::make_unique<juce::FileChooser> ("Save one-shot", vorschlag, "*.wav"),
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting,
                        [fertig] (const juce::FileChooser& w) { fertig (w.getResult()); }, [fertig] { fertig ({}); });
    };
    dienste.oneShotsWaehlen = [this] (bool ordner, const juce::File& start, std::function<void (juce::Array<juce::File>)> fertig) {
        auto w = ordner ? std::make_unique<juce::FileChooser> ("Add a folder of one-shots", start)
                        : std::make_unique<juce::FileChooser> ("Add one-shots", start, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg");
        const int art = ordner ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                                 : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::canSelectMultipleItems;
        waehlerOeffnen (std::move (w), art, [fertig] (const juce::FileChooser& c) { fertig (c.getResults()); },
                        [fertig] { fertig ({}); });
    };
    dienste.breiteSetzen = [this] (int w) { breiteSetzen (w); };
    dienste.fokusZurueck = [this] { fokusZurueck(); };
    dienste.fokusHolen = [this] { fokusHolen(); };
    dienste.fensterZiehen = [this] { fensterZiehen(); };

    seitenBruecke = std::make_unique<Bruecke> (
        p, [this] (const juce::String& event, const juce::var& nutzlast) { sendeAnSeite (event, nutzlast); });
    seitenBruecke->rueckrufe = dienste;
    seitenBruecke->bereitVerlangt = true;
    hinweis = [this] (const juce::String& text) { seitenBruecke->hinweis (text); };

    if (fabrik && kanalLaeuft)
        netz = fabrik (kanal.url());
    if (netz != nullptr)
        addAndMakeVisible (*netz);
    log.vermerk ("FENSTER webview gebaut " + msSeit (startZeit));

    setResizable (true, true);
    setResizeLimits (kleinsteBreite, kleinsteHoehe, groessteBreite, groessteHoehe);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (seitenVerhaeltnis);

    std::optional<int> nutzHoehe;
    if (const auto* anzeige = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        nutzHoehe = anzeige->userArea.getHeight();
    const auto groesse = startGroesse (breite, nutzHoehe);
    setSize (groesse.x, groesse.y);

    if (netz != nullptr)
        netz->geheZu (kanal.url());
    startTimer (33);
}

VornaWebEditor::~VornaWebEditor()
{
    stopTimer();
    ziehTakt.stopTimer();
    fokusWache.stopTimer();
    ziehen().fenster = nullptr;
    hinweis = nullptr;
    seitenBruecke.reset();
    netz.reset();
    dateiWahl.reset();
    // The channel's thread ends with the channel; nothing it posts outlives it.
    kanal.beende();
}

void VornaWebEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15181d));
    if (notfallAktiv)
        notfallZeichnen (g, getWidth(), getHeight());
}

void VornaWebEditor::notfallZeichnen (juce::Graphics& g, int breite, int hoehe)
{
    const int rand = breite / 10 < 17 ? 16 : breite / 10;
    const int textBreite = std::max (0, breite - 2 * rand);
    int rest = std::max (0, hoehe - 2 * rand);
    const float titel = (float) juce::jlimit (15, 24, breite / 26);
    const float text = (float) juce::jlimit (11, 16, breite / 40);
    int y = rand;
    // Fitted text may spill a line at small sizes; the margins stay clear.
    const juce::Graphics::ScopedSaveState zustand (g);
    g.reduceClipRegion (rand, rand, textBreite, rest);
    auto block = [&] (const juce::String& inhalt, juce::Font schrift, juce::uint32 farbe, int boxHoehe, int zeilen) {
        const int h = std::min (boxHoehe, rest);
        g.setColour (juce::Colour (farbe));
        g.setFont (schrift);
        g.drawFittedText (inhalt, rand, y, textBreite, h, juce::Justification::centredTop, zeilen);
        y += h;
        rest -= h;
    };
    // The web view here is WebKitGTK; its runtime packages are what the view program links.
    block ("VORNA! could not load its interface.", juce::Font (titel, juce::Font::bold), 0xffe3e8ed,
           juce::roundToInt (titel * 2.4f), 2);
    block ("The web view (WebKitGTK, Debian package libwebkit2gtk-4.0-37) may be missing, blocked, or in the "
           "middle of an update on this computer.",
           juce::Font (text), 0xff98a2ae, juce::roundToInt (text * 4.5f), 4);
    const int luecke = std::min (juce::roundToInt (text * 1.2f), rest);
    y += luecke;
    rest -= luecke;
    const juce::StringArray schritte { "1.   Close this window and open it again.", "2.   Restart the program.",
                                       "3.   Restart the computer. A library update",
                                       "      only finishes after a restart.",
                                       "4.   Install \"libwebkit2gtk-4.0-37\" and \"libgtk-3-0\"",
                                       "      with apt-get, then restart." };
    block (schritte.joinIntoString ("\n"), juce::Font (text), 0xffe3e8ed,
           juce::roundToInt (text * 1.5f * (float) schritte.size()), schritte.size() + 2);
    block ("plover-audio.example/vorna", juce::Font (text), 0xff98a2ae, juce::roundToInt (text * 2.2f), 1);
}

void VornaWebEditor::resized()
{
    if (ersatz != nullptr)
    {
        ersatz->setBounds (getLocalBounds());
        return;
    }
    if (netz != nullptr)
        netz->setBounds (0, 0, getWidth(), getHeight());
    // Remembered while the processor lives and saved with the host state.
    prozessor.presetVerwaltung().fensterBreiteSetzen (getWidth());
}

void VornaWebEditor::timerCallback()
{
    if (netz != nullptr && netz->beendet())
    {
        ansichtVerloren();
        return;
    }
    const double jetzt = juce::Time::getMillisecondCounterHiRes();
    if (const auto breite = breiteFaellig (gewuenschteBreite, breiteZeit, jetzt))
        fensterBreiteSchreiben (*breite);

    // One look at the window per tick: whether it is minimised is a round trip to the display.
    const bool zeigt = isShowing();
    NotfallStand notfall { notfallAktiv, notfallTakte };
    const auto n = notfallSchritt (notfall, seiteBereit, zeigt, netz != nullptr,
                                   notfallTextGesetzt (juce::SystemStats::getEnvironmentVariable ("VORNA_NOTFALLTEXT", {})),
                                   jetzt - startZeit);
    notfallAktiv = notfall.aktiv;
    notfallTakte = notfall.takte;
    if (n.gestartet)
    {
        netz->setVisible (false);
        repaint();
    }
    if (n.netzSichtbar && netz != nullptr)
        netz->setVisible (*n.netzSichtbar);

    bool sichtbar = true;
    if (netz != nullptr)
    {
        auto* peer = getPeer();
        const auto s = sichtSchritt (sicht, zeigt, peer != nullptr, netz->isVisible(), notfallAktiv,
                                     seitenBruecke != nullptr, [this] { return verdeckt(); });
        sichtbar = s.sichtbar;
        for (bool m : s.meldungen)
            if (! m)
                sendeAnSeite ("vornaSichtbar", false); // while the view still shows
        if (s.netzSichtbar)
            netz->setVisible (*s.netzSichtbar);
        for (bool m : s.meldungen)
            if (m)
                sendeAnSeite ("vornaSichtbar", true);
        if (s.bereitReset)
            seitenBruecke->bereit();
    }
    if (seitenBruecke != nullptr)
        seitenBruecke->takt (sichtbar);

    // One line about the stand-alone program's audio device every 150 ticks while the log is on.
    static int audioTakte = 0;
    auto& log = Zeitlog::instanz();
    if (log.istAn() && prozessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && audioZeileFaellig (audioTakte))
        if (const auto lage = audioLageHolen())
            log.vermerk (audioZeile (*lage));
}

void VornaWebEditor::ansichtVerloren()
{
    webEditorMelden ("Web-Ansicht beendet - klassischer Editor");
    stopTimer();
    ziehTakt.stopTimer();
    fokusWache.stopTimer();
    hinweis = nullptr;
    if (auto abbruch = std::exchange (offeneWahlAbbrechen, nullptr))
        abbruch();
    dateiWahl.reset();
    seitenBruecke.reset();
    netz.reset();
    kanal.beende();
    notfallAktiv = false;
    if (! ersatzEditor)
    {
        notfallAktiv = true;
        repaint();
        return;
    }
    ersatz = ersatzEditor();
    addAndMakeVisible (*ersatz);
    // Its own size, fixed as where it is the editor itself.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (0.0);
    setResizeLimits (ersatz->getWidth(), ersatz->getHeight(), ersatz->getWidth(), ersatz->getHeight());
    setResizable (false, false);
    setSize (ersatz->getWidth(), ersatz->getHeight());
    resized();
}

void VornaWebEditor::sendeAnSeite (const juce::String& event, const juce::var& nutzlast)
{
    if (netz == nullptr || netz->isVisible())
        kanal.send (event, nutzlast);
}

void VornaWebEditor::seitenEreignis (const juce::var& nutzlast)
{
    if (seitenBruecke == nullptr)
        return;
    seitenBruecke->ereignis (nutzlast);
    const auto typ = nutzlast.getProperty ("typ", {}).toString();
    auto& log = Zeitlog::instanz();
    if ((typ == "bereit" || typ == "aufgedeckt") && log.istAn())
    {
        auto text = "FENSTER " + typ + " " + msSeit (startZeit);
        if (typ == "aufgedeckt")
            text << " (Seite " << nutzlast.getProperty ("seiteMs", {}).toString() << " ms)";
        log.vermerk (text);
    }
    if (typ == "bereit")
    {
        seiteBereit = true;
        sichtBeiBereit (sicht, netz == nullptr || netz->isVisible());
        if (notfallAktiv)
        {
            notfallAktiv = false;
            if (netz != nullptr)
                netz->setVisible (true);
            repaint();
        }
    }
}

void VornaWebEditor::seitenDatei (const juce::var& nutzlast)
{
    if (seitenBruecke != nullptr)
        seitenBruecke->vornaDatei (nutzlast);
}

void VornaWebEditor::breiteSetzen (int w)
{
    const auto groesse = groesseFuerBreite (w);
    setSize (groesse.x, groesse.y);
    gewuenschteBreite = groesse.x;
    breiteZeit = juce::Time::getMillisecondCounterHiRes();
}

void VornaWebEditor::fensterZiehen()
{
    auto& z = ziehen();
    z.fenster = nullptr;
    auto* oben = getTopLevelComponent();
    auto* peer = oben != nullptr ? oben->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    const ZiehLage lage { getScreenBounds(), oben->getScreenBounds(), peer->isFullScreen(), peer->isMinimised() };
    if (! ziehenErlaubt (lage))
        return;
    z.startMaus = juce::Desktop::getMousePosition();
    z.startRechteck = lage.fenster;
    z.fenster = oben;
    ziehTakt.startTimer (16);
}

void VornaWebEditor::ZiehTakt::timerCallback()
{
    auto& z = ziehen();
    if (z.fenster == nullptr || ! juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown())
    {
        z.fenster = nullptr;
        stopTimer();
        return;
    }
    const auto maus = juce::Desktop::getMousePosition();
    z.fenster->setTopLeftPosition (z.startRechteck.getPosition() + (maus - z.startMaus));
}

void VornaWebEditor::fokusZurueck()
{
    if (prozessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        tastaturBeimHost = true;
        setWantsKeyboardFocus (true);
    }
    rueckgabe();
}

void VornaWebEditor::rueckgabe()
{
    fokusAnHost();
    // The view's own focus request for the same click comes over X, which may overtake the page's
    // message or, from a view slowed down, come much later.
    if (tastaturBeimHost)
        fokusWache.starte();
}

void VornaWebEditor::FokusWache::starte()
{
    ende = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    startTimer (100);
}

void VornaWebEditor::FokusWache::timerCallback()
{
    const auto fenster = editor.eigenesFenster();
    if (! editor.tastaturBeimHost || juce::Time::getMillisecondCounterHiRes() > ende || fenster == 0)
    {
        stopTimer();
        return;
    }
    if (x11::fokusInnerhalb (fenster))
        editor.rueckgabe();
}

void VornaWebEditor::focusGained (FocusChangeType)
{
    // A host hands the focus on into our window when its own is activated (a JUCE host does), and
    // the framework gives it to the component that had it last: this editor, since the page gave
    // the keyboard to the host.
    if (! tastaturBeimHost || eigenerGriff || rueckgabeGeplant)
        return;
    // After the framework has finished giving us the focus, and once a quarter second at most: a
    // host that passed it on again at once would otherwise keep both message loops busy.
    const double jetzt = juce::Time::getMillisecondCounterHiRes();
    const double warten = juce::jlimit (0.0, 250.0, letzteRueckgabe + 250.0 - jetzt);
    letzteRueckgabe = jetzt + warten;
    rueckgabeGeplant = true;
    juce::Timer::callAfterDelay ((int) warten, [sicher = juce::Component::SafePointer<VornaWebEditor> (this)] {
        if (sicher == nullptr)
            return;
        sicher->rueckgabeGeplant = false;
        if (sicher->tastaturBeimHost && sicher->hasKeyboardFocus (false))
            sicher->rueckgabe();
    });
}

unsigned long VornaWebEditor::eigenesFenster() const
{
    auto* oben = getTopLevelComponent();
    auto* peer = oben != nullptr ? oben->getPeer() : nullptr;
    return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0ul;
}

void VornaWebEditor::fokusAnHost()
{
    // In a plug-in the keys belong to the host's window that holds ours. The framework's focus
    // goes to this editor, not away: when our window gets the keyboard back, the editor is what
    // gets it, not the view (see focusGained). The stand-alone's window is its own host.
    if (prozessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        if (isShowing())
        {
            const juce::ScopedValueSetter<bool> eigener (eigenerGriff, true);
            grabKeyboardFocus();
        }
        x11::fokusAnEltern (eigenesFenster());
        return;
    }
    if (auto* f = juce::Component::getCurrentlyFocusedComponent())
        f->giveAwayKeyboardFocus();
}

void VornaWebEditor::fokusHolen()
{
    tastaturBeimHost = false;
    setWantsKeyboardFocus (false);
    if (netz != nullptr)
        netz->fokusHolen();
}

bool VornaWebEditor::verdeckt() const
{
    auto* oben = getTopLevelComponent();
    auto* peer = oben != nullptr ? oben->getPeer() : nullptr;
    if (peer == nullptr)
        return true;
    const auto& anzeigen = juce::Desktop::getInstance().getDisplays();
    FensterBild eigenes { getScreenBounds() };
    eigenes.sichtbar = isShowing();
    eigenes.minimiert = peer->isMinimised();
    return fensterVerdeckt (eigenes, false, {}, anzeigen.getTotalBounds (true));
}

void VornaWebEditor::dateienZiehen (const juce::StringArray& pfade)
{
    if (juce::DragAndDropContainer::performExternalDragDropOfFiles (pfade, false, nullptr, nullptr))
        return;
    if (hinweis && ! pfade.isEmpty())
        hinweis ("Saved " + juce::File (pfade[0]).getFileName() + " to Exports");
}

void VornaWebEditor::waehlerOeffnen (std::unique_ptr<juce::FileChooser> waehler, int art,
                                     std::function<void (const juce::FileChooser&)> fertig, std::function<void()> abbruch)
{
    // A new chooser closes the open one; its caller still gets its (empty) answer, once.
    if (auto vorher = std::exchange (offeneWahlAbbrechen, nullptr))
        vorher();
    dateiWahl = std::move (waehler);
    offeneWahlAbbrechen = std::move (abbruch);
    dateiWahl->launchAsync (art, [this, fertig = std::move (fertig)] (const juce::FileChooser& w) {
        offeneWahlAbbrechen = nullptr;
        fertig (w);
    });
}
