// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/BibliothekPresetsLeiste.h"

#include "content/OneShotBibliothek.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace kvo::fallback
{
// Blocks the calling thread until the program ends, for up to 3 seconds. True means it started,
// finished in time and returned exit code 0; anything else is false, so a caller can go straight
// on to its fallback.
bool programmAusfuehren (const juce::StringArray& argumente)
{
    // The stream flags of 0 leave the child's output uncaptured, so no pipe has to be drained
    // while waiting.
    juce::ChildProcess prozess;
    if (! prozess.start (argumente, 0))
        return false;
    if (! prozess.waitForProcessToFinish (3000))
    {
        // Past the time limit the child is ended here, so a hanging program doesn't outlive the
        // call.
        prozess.kill();
        return false;
    }
    return prozess.getExitCode() == 0;
}

// Tries two ways in turn: a D-Bus call asking the desktop's file manager to show the file
// selected, then opening the parent folder without a selection. Both steps come in as functions,
// and an empty one counts as failed. False means neither worked, or the file was the empty File.
bool dateiMarkiertZeigen (const juce::File& datei, const ProgrammStarter& starten,
                          const std::function<bool (const juce::File&)>& ordnerOeffnen)
{
    if (datei == juce::File())
        return false;
    // Each word its own argument: nothing of the path reaches a shell.
    const juce::StringArray aufruf { "dbus-send",
                                     "--session",
                                     "--print-reply",
                                     "--dest=org.freedesktop.FileManager1",
                                     "--type=method_call",
                                     "/org/freedesktop/FileManager1",
                                     "org.freedesktop.FileManager1.ShowItems",
                                     "array:string:" + juce::URL (datei).toString (false),
                                     "string:" };
    // With --print-reply, dbus-send waits for the answer and fails if no service replies. That is
    // what makes its exit code usable for deciding whether the folder has to be opened instead.
    if (starten && starten (aufruf))
        return true;
    return ordnerOeffnen && ordnerOeffnen (datei.getParentDirectory());
}
} // namespace kvo::fallback

namespace
{
const juce::Colour mitName (0xfff6f4ef), ohneName (0xff86837d);
}

//==============================================================================
void BibliothekPresetsLeiste::ZiehKnopf::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts a new gesture, so a flag left over from an earlier drag can't swallow this
    // click.
    ziehtGerade = false;
    juce::TextButton::mouseDown (e);
}

// Turns one press into either a click or a file drag. Up to and including the threshold distance
// the movement still belongs to the button; the first event beyond it exports the file and hands
// it to `ziehen`. Later events of the same gesture do nothing.
void BibliothekPresetsLeiste::ZiehKnopf::mouseDrag (const juce::MouseEvent& e)
{
    if (ziehtGerade)
        return;
    if (e.getDistanceFromDragStart() <= ziehSchwellePx)
    {
        juce::TextButton::mouseDrag (e);
        return;
    }
    // Set before the export, so it runs at most once per press. A failed export isn't retried
    // either until the button is pressed again.
    ziehtGerade = true;
    // The base class gets no further events of this gesture, so the pressed look has to be cleared
    // by hand.
    setState (juce::Button::buttonNormal);
    const auto datei = exportDatei ? exportDatei() : juce::File();
    if (datei.getFullPathName().isNotEmpty() && datei.existsAsFile() && ziehen)
        ziehen (datei);
}

void BibliothekPresetsLeiste::ZiehKnopf::mouseUp (const juce::MouseEvent& e)
{
    // Only an undragged release reaches the base class. Passing on the end of a drag could fire
    // onClick, which would export a second time through wavKlick.
    if (! ziehtGerade)
    {
        juce::TextButton::mouseUp (e);
        return;
    }
    // The release of a drag is no click.
    ziehtGerade = false;
    setState (juce::Button::buttonNormal);
}

//==============================================================================
BibliothekPresetsLeiste::Anschluesse BibliothekPresetsLeiste::anschluesseFuer (TesselAudioProcessor& p)
{
    // The functions built here hold the processor by reference, so it must outlive the bar and the
    // views that receive copies of them.
    Anschluesse a;
    a.presets.presetOrdner = [&p] { return p.presetOrdner(); };
    a.presets.laden = [&p] (const juce::File& f) { return p.presetVerwaltung().presetLaden (f); };
    a.presets.speichern = [&p] (const juce::File& f, const kvo::preset::Meta& meta, bool ueber) {
        return p.presetVerwaltung().presetSpeichern (f, meta, ueber);
    };
    a.presets.aktuellesPreset = [&p] {
        // The stored text is turned into a File only if it is an absolute path, because juce::File
        // doesn't accept relative ones. An empty text gives the empty File, which the bar shows as
        // "(no preset)".
        const auto pfad = p.presetVerwaltung().presetDatei();
        return juce::File::isAbsolutePath (pfad) ? juce::File (pfad) : juce::File();
    };
    a.presets.aktuellesPresetSetzen = [&p] (const juce::File& f) { p.presetVerwaltung().presetDateiSetzen (f.getFullPathName()); };
    a.presets.letzterLadeBericht = [&p] { return p.presetVerwaltung().letzterLadeBericht(); };
    a.presets.fehlendeNeuVerknuepfen = [&p] (const juce::File& ordner) { return p.presetVerwaltung().fehlendeOneShotsSuchen (ordner); };
    a.zustandsMeldung = [&p] { return p.zustandsMeldung(); };
    // An empty target is passed on as an empty string. A result that isn't an absolute path
    // becomes the empty File, which callers take as failure, with the reason in `meldung`.
    a.ebeneExportieren = [&p] (const juce::File& ziel, juce::String& meldung, int zone) {
        const auto pfad = p.druck().ebeneExportieren (ziel == juce::File() ? juce::String() : ziel.getFullPathName(), meldung, zone);
        return juce::File::isAbsolutePath (pfad) ? juce::File (pfad) : juce::File();
    };

    // Discards the waiting preview buffer first and then queues an empty request. Used both as the
    // stop function and before a slot is loaded.
    const auto vorhoerenStoppen = [&p] {
        p.audioseite().ausgabe().vorhoerSchacht.wartendenPufferVerwerfen();
        p.klangUebergabe().leereAnfrageEinreihen();
    };
    a.bibliothek.holeBibliothek = [&p]() -> kvo::bib::OneShotBibliothek& { return p.bibliothek(); };
    a.bibliothek.stoppeVorhoeren = vorhoerenStoppen;
    a.bibliothek.spieleVor = [&p] (const juce::File& datei, int platz, juce::String& fehler) {
        return p.vorlader().oneShotVorhoeren (datei, fehler, platz);
    };
    a.bibliothek.legeAufPlatz = [&p, vorhoerenStoppen] (const juce::File& datei, int platz, juce::String& fehler) {
        // The preview stops before the load is tried, so it stays stopped even if loading fails.
        // The library gets the file only after the slot has accepted it.
        vorhoerenStoppen();
        if (! p.klangUebergabe().platzLaden (datei, fehler, platz))
            return false;
        p.bibliothek().hinzufuegen (datei);
        return true;
    };
    a.bibliothek.platzName = [&p] (int platz) -> juce::String {
        // Must come before the index: a negative slot cast to size_t would become a huge one.
        // Slots 0 to 4 pass; -1 and 5 give an empty name.
        if (platz < 0 || platz > 4)
            return {};
        const auto anzeige = p.oneShots().anzeige();
        const auto& eintrag = anzeige->plaetze[(size_t) platz];
        return eintrag.geladen ? eintrag.name : juce::String();
    };
    return a;
}

BibliothekPresetsLeiste::BibliothekPresetsLeiste (TesselAudioProcessor& prozessor)
    : BibliothekPresetsLeiste (anschluesseFuer (prozessor))
{
}

// Fills in only the two desktop actions when the caller left them out, so a caller can supply its
// own and keep file managers and real drags out of play.
BibliothekPresetsLeiste::BibliothekPresetsLeiste (Anschluesse a) : anschluesse (std::move (a))
{
    if (! anschluesse.dateiZeigen)
        anschluesse.dateiZeigen = [] (const juce::File& f) {
            return kvo::fallback::dateiMarkiertZeigen (f, kvo::fallback::programmAusfuehren,
                                                       [] (const juce::File& o) { return o.startAsProcess(); });
        };
    if (! anschluesse.hinausZiehen)
        anschluesse.hinausZiehen = [] (const juce::File& f) {
            // The false forbids moving: the drop target may copy the exported file but not take it
            // away.
            return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ f.getFullPathName() }, false, nullptr,
                                                                              nullptr);
        };

    // The bar itself lets clicks through while its children still receive them, so the gaps
    // between buttons don't block what lies beneath.
    setInterceptsMouseClicks (false, true);
    setLookAndFeel (&aussehen);

    const struct
    {
        juce::TextButton& knopf;
        const char *name, *text, *titel;
    } knoepfe[] {
        { bibliothekKnopf, "bpBibliothek", "LIBRARY", "Open the one-shot library" },
        { presetsKnopf, "bpPresets", "PRESETS", "Open the preset browser" },
        { zurueckKnopf, "bpZurueck", "<", "Previous preset" },
        { weiterKnopf, "bpWeiter", ">", "Next preset" },
        { speichernKnopf, "bpSpeichern", "SAVE", "Save preset" },
        { wavKnopf, "bpWav", "DRAG WAV", "Drag the current level into your DAW as a WAV - or click to export it" },
    };
    for (const auto& k : knoepfe)
    {
        k.knopf.setName (k.name);
        k.knopf.setButtonText (k.text);
        k.knopf.setTitle (k.titel);
        // The lit state follows the open view and is set in bibliothekOeffnen; a click alone must
        // not flip it.
        k.knopf.setClickingTogglesState (false);
        addAndMakeVisible (k.knopf);
    }
    wavKnopf.setTooltip (wavKnopf.getTitle());

    // `ansicht` is 0 for no view, 1 for the library and 2 for the presets. Clicking the button of
    // the open view therefore closes it, and clicking the other one switches over.
    bibliothekKnopf.onClick = [this] { bibliothekOeffnen (ansicht == 1 ? 0 : 1); };
    presetsKnopf.onClick = [this] { bibliothekOeffnen (ansicht == 2 ? 0 : 2); };
    // Stepping needs the browser object but not its window: it is created if necessary and stays
    // hidden.
    zurueckKnopf.onClick = [this] { presetBrowserOeffnen().schritt (-1); };
    weiterKnopf.onClick = [this] { presetBrowserOeffnen().schritt (1); };
    speichernKnopf.onClick = [this] { speichernKlick(); };
    wavKnopf.onClick = [this] { wavKlick(); };
    wavKnopf.exportDatei = [this] { return wavFuerZiehen(); };
    wavKnopf.ziehen = [this] (const juce::File& datei) {
        // When the drag can't be started the export already exists on disk, so this message
        // replaces the "Dragged" one that wavFuerZiehen sent beforehand.
        if (anschluesse.hinausZiehen && anschluesse.hinausZiehen (datei))
            return;
        melden ("Saved " + datei.getFileName() + " to Exports");
    };

    presetName.setName ("bpPresetName");
    presetName.setJustificationType (juce::Justification::centred);
    presetName.setFont (juce::Font (13.0f));
    presetName.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (presetName);

    tipps = std::make_unique<juce::TooltipWindow> (this, tippVerzoegerungMs);
    tipps->setName ("tooltip");

    presetNameAuffrischen();
    startTimer (taktMs);
}

BibliothekPresetsLeiste::~BibliothekPresetsLeiste()
{
    // The timer stops first so that no tick meets half-destroyed members. The views go next, as
    // their callbacks point back to this object, and the look-and-feel is detached before the
    // member it refers to is destroyed.
    stopTimer();
    bibliothekAnsicht.reset();
    presetBrowser.reset();
    setLookAndFeel (nullptr);
    tipps.reset();
}

void BibliothekPresetsLeiste::melden (const juce::String& text)
{
    if (meldung)
        meldung (text);
}

void BibliothekPresetsLeiste::resized()
{
    if (knopfZeile.getWidth() > 0 && knopfZeile.getHeight() > 0)
    {
        auto zeile = knopfZeile;
        // Example: a row 1000 wide gives u = 964 / 7 = 137 and schmal = 411 >> 2 = 102, leaving
        // 408 for the preset name. At 300 wide, 264 / 7 = 37 is raised to 40, schmal is 30 and the
        // name keeps 46.
        const int u = std::max ((zeile.getWidth() - 36) / 7, 40);
        const int schmal = (u * 3) >> 2;
        bibliothekKnopf.setBounds (zeile.removeFromLeft (u));
        zeile.removeFromLeft (6);
        presetsKnopf.setBounds (zeile.removeFromLeft (u));
        zeile.removeFromLeft (18);
        wavKnopf.setBounds (zeile.removeFromRight (schmal));
        zeile.removeFromRight (6);
        speichernKnopf.setBounds (zeile.removeFromRight (schmal));
        zeile.removeFromRight (12);
        weiterKnopf.setBounds (zeile.removeFromRight (30));
        zeile.removeFromRight (6);
        zurueckKnopf.setBounds (zeile.removeFromLeft (30));
        zeile.removeFromLeft (6);
        presetName.setBounds (zeile);
    }
    // The views are placed even when the button row is empty. Either may not exist yet, since they
    // are created on first use.
    if (bibliothekAnsicht != nullptr)
        bibliothekAnsicht->setBounds (ansichtBereich);
    if (presetBrowser != nullptr)
        presetBrowser->setBounds (ansichtBereich);
}

// Switches to view n, with 0 closing both. Views are built on first need and afterwards only
// hidden, so they keep their state between openings.
void BibliothekPresetsLeiste::bibliothekOeffnen (int n)
{
    ansicht = n;
    if (n == 1 && bibliothekAnsicht == nullptr)
    {
        bibliothekAnsicht = std::make_unique<kvo::BibliothekAnsicht> (anschluesse.bibliothek);
        bibliothekAnsicht->schliessen = [this] { bibliothekOeffnen (0); };
        bibliothekAnsicht->platzGeaendert = [this] { melden ({}); };
        // Added hidden and given its bounds first; setVisible below then shows it at its final
        // size.
        addChildComponent (*bibliothekAnsicht);
        resized();
    }
    if (n == 2)
        presetBrowserOeffnen();

    // Both views are set on every call, so at most one of them is visible.
    if (bibliothekAnsicht != nullptr)
        bibliothekAnsicht->setVisible (n == 1);
    if (presetBrowser != nullptr)
        presetBrowser->setVisible (n == 2);
    // No notification, because that would run onClick and enter this method again.
    bibliothekKnopf.setToggleState (n == 1, juce::dontSendNotification);
    presetsKnopf.setToggleState (n == 2, juce::dontSendNotification);

    juce::Component* gezeigt = n == 1 ? static_cast<juce::Component*> (bibliothekAnsicht.get())
                                      : n == 2 ? static_cast<juce::Component*> (presetBrowser.get()) : nullptr;
    // JUCE allows taking the keyboard focus only for a component that is really on screen, which
    // fails while the bar or its window is hidden.
    if (gezeigt != nullptr && gezeigt->isShowing())
        gezeigt->grabKeyboardFocus();
    melden ({});
}

// Returns the one browser, creating it hidden on the first call. Despite the name it never shows
// it; bibliothekOeffnen does that.
kvo::PresetBrowser& BibliothekPresetsLeiste::presetBrowserOeffnen()
{
    if (presetBrowser != nullptr)
        return *presetBrowser;
    presetBrowser = std::make_unique<kvo::PresetBrowser> (anschluesse.presets);
    presetBrowser->schliessen = [this] { bibliothekOeffnen (0); };
    presetBrowser->nachLaden = [this] {
        presetNameAuffrischen();
        const auto& p = anschluesse.presets;
        // Only a load that succeeded passes on the state message; after a failed one just the name
        // is refreshed.
        if (p.letzterLadeBericht && p.letzterLadeBericht().ok && anschluesse.zustandsMeldung)
            melden (anschluesse.zustandsMeldung());
    };
    presetBrowser->statusMelden = [this] (const juce::String& text) {
        presetNameAuffrischen();
        melden (text);
    };
    addChildComponent (*presetBrowser);
    resized();
    return *presetBrowser;
}

void BibliothekPresetsLeiste::presetNameAuffrischen()
{
    const auto datei = anschluesse.presets.aktuellesPreset ? anschluesse.presets.aktuellesPreset() : juce::File();
    const auto name = datei.getFullPathName().isEmpty() ? juce::String() : datei.getFileNameWithoutExtension();
    const auto zeigen = name.isEmpty() ? juce::String ("(no preset)") : name;
    // Unchanged text isn't set again, which keeps repeated calls cheap.
    if (presetName.getText() != zeigen)
        presetName.setText (zeigen, juce::dontSendNotification);
    presetName.setColour (juce::Label::textColourId, name.isEmpty() ? ohneName : mitName);
}

void BibliothekPresetsLeiste::speichernKlick()
{
    const auto& p = anschluesse.presets;
    const auto aktuell = p.aktuellesPreset ? p.aktuellesPreset() : juce::File();
    const auto ordner = p.presetOrdner ? p.presetOrdner() : kvo::preset::PresetOrdner {};
    // Without an existing current file, or with one that `istWerk` claims, the browser is brought
    // into view before its save step runs. Otherwise saving goes through the browser without
    // changing which view is open.
    if (! aktuell.existsAsFile() || ordner.istWerk (aktuell))
        bibliothekOeffnen (2);
    presetBrowserOeffnen().speichernKlick();
    presetNameAuffrischen();
}

// Shared by click and drag. The empty target leaves the choice of file to the export function;
// failure comes back as an empty File with the reason in `fehlerText`.
juce::File BibliothekPresetsLeiste::exportieren (juce::String& fehlerText)
{
    if (! anschluesse.ebeneExportieren)
    {
        fehlerText = "Exporting is not connected.";
        return {};
    }
    return anschluesse.ebeneExportieren (juce::File(), fehlerText, -1);
}

void BibliothekPresetsLeiste::wavKlick()
{
    juce::String fehlerText;
    const auto datei = exportieren (fehlerText);
    if (datei.getFullPathName().isEmpty() || ! datei.existsAsFile())
    {
        melden (fehlerText);
        return;
    }
    // The file is already written, so the message below names its path whether or not a file
    // manager could be opened.
    if (anschluesse.dateiZeigen)
        anschluesse.dateiZeigen (datei);
    melden ("Exported: " + datei.getFullPathName());
}

// Runs in the middle of the mouse drag, before the drag to other windows begins. On failure it
// reports the reason and still returns the file; mouseDrag checks again that it exists and then
// starts nothing.
juce::File BibliothekPresetsLeiste::wavFuerZiehen()
{
    juce::String fehlerText;
    const auto datei = exportieren (fehlerText);
    if (datei.getFullPathName().isEmpty() || ! datei.existsAsFile())
        melden (fehlerText);
    else
        melden ("Dragged: " + datei.getFileName());
    return datei;
}
