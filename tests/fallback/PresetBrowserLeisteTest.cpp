// The library and preset strip without a window: its layout, the two popups, steps, the preset
// name, DRAG WAV's click and drag, and showing an exported file. Also the strip in the editor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/BibliothekPresetsLeiste.h"

#include "BibliothekTesthilfe.h"
#include "FallbackTesthilfe.h"
#include "PresetBrowserTesthilfe.h"
#include "fallback/TesselAudioProcessorEditor.h"
#include "support/ErsatzWurzel.h"
#include "support/Zeitgrenze.h"

namespace
{
using Leiste = BibliothekPresetsLeiste;

// A strip without a window, wired to functions that record each call, so a test can compare what
// was exported, shown, dragged and reported. The lambdas capture this, so a stand must not be
// moved or copied.
struct LeistenStand
{
    // With false the export connection stays an empty function, which the strip must answer with a
    // text instead of a call.
    explicit LeistenStand (bool mitExport = true)
    {
        Leiste::Anschluesse a;
        a.presets = presets.anschluesse();
        // The written return type matters: without it the lambda would deduce a value and try to
        // copy the library.
        a.bibliothek.holeBibliothek = [this]() -> kvo::bib::OneShotBibliothek& { return *bib.bibliothek; };
        a.zustandsMeldung = [this] { return zustand; };
        if (mitExport)
            a.ebeneExportieren = [this] (const juce::File& ziel, juce::String& meldungText, int zone) {
                // Recorded before the failure check, so a failed export counts too. The next
                // file's number comes from this count: after two good exports and one failed one,
                // the next file is "Ebene 4.wav".
                exporte.push_back ({ ziel, zone });
                if (! exportGelingt)
                {
                    meldungText = "Nothing to export yet - feed the egg with a one-shot first.";
                    // An empty File signals the failure; the reason travels back through the text
                    // reference.
                    return juce::File();
                }
                const auto f = presets.temp.datei ("Exports/Ebene " + juce::String ((int) exporte.size()) + ".wav");
                f.getParentDirectory().createDirectory();
                EXPECT_TRUE (f.replaceWithText ("wav"));
                return f;
            };
        a.dateiZeigen = [this] (const juce::File& f) {
            gezeigt.add (f.getFullPathName());
            return true;
        };
        // The file is recorded even when the drag is made to fail, so gezogen counts attempts, not
        // successes.
        a.hinausZiehen = [this] (const juce::File& f) {
            gezogen.add (f.getFullPathName());
            return ziehenGelingt;
        };
        leiste = std::make_unique<Leiste> (std::move (a));
        leiste->meldung = [this] (const juce::String& t) { meldungen.add (t); };
        leiste->setSize (980, 652);
        leiste->knopfZeile = { 218, 16, 616, 32 };
        leiste->ansichtBereich = { 16, 114, 948, 498 };
        leiste->resized();
    }

    // Builds a left-button event on the DRAG WAV button. The press point and the present point are
    // both passed, because the button judges a drag by the distance between them: from (10, 10) to
    // (17, 10) is 7 px.
    juce::MouseEvent maus (juce::Point<int> von, juce::Point<int> bei, int klicks = 0)
    {
        auto& k = leiste->wavKnopf;
        const auto jetzt = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), bei.toFloat(),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &k, &k, jetzt, von.toFloat(), jetzt, klicks, false);
    }

    // Both stands are declared before leiste, so they are destroyed after the strip whose
    // connections reach into them.
    presettest::Stand presets;
    bibliothektest::Stand bib;
    std::unique_ptr<Leiste> leiste;
    juce::String zustand = "2 Samples fehlen";
    std::vector<std::pair<juce::File, int>> exporte;
    bool exportGelingt = true, ziehenGelingt = true;
    juce::StringArray meldungen, gezeigt, gezogen;
};
} // namespace

// Integer division gives u = 580 / 7 = 82 and 246 / 4 = 61. LIBRARY and PRESETS are placed from
// the left, DRAG WAV, SAVE and the next button from the right edge 834: 834 - 61 = 773, then 706,
// then 664. The name fills what remains, from 442 to 658, which is 216 wide.
TEST (PresetBrowserLeiste, KnopfZeileUndSchmaleBreite)
{
    LeistenStand s;
    auto& l = *s.leiste;
    // u = (616 - 36) / 7 = 82; SAVE and DRAG WAV 3u/4 = 61.
    const struct
    {
        juce::Component* k;
        juce::Rectangle<int> erwartet;
    } faelle[] {
        { &l.bibliothekKnopf, { 218, 16, 82, 32 } }, { &l.presetsKnopf, { 306, 16, 82, 32 } },
        { &l.wavKnopf, { 773, 16, 61, 32 } },        { &l.speichernKnopf, { 706, 16, 61, 32 } },
        { &l.weiterKnopf, { 664, 16, 30, 32 } },     { &l.zurueckKnopf, { 406, 16, 30, 32 } },
        { &l.presetName, { 442, 16, 216, 32 } },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (f.k->getBounds(), f.erwartet) << f.k->getName();

    // Narrow: the unit stays 40 and the name gives way first.
    l.knopfZeile = { 0, 0, 300, 32 };
    l.resized();
    // The formula would give (300 - 36) / 7 = 37, which is raised to the minimum of 40; the 3/4
    // buttons then become 30 wide.
    EXPECT_EQ (l.bibliothekKnopf.getWidth(), 40);
    EXPECT_EQ (l.presetsKnopf.getWidth(), 40);
    EXPECT_EQ (l.wavKnopf.getWidth(), 30);
    // The subtracted widths and gaps add up to 254, so 46 px are left for the name, against 216 at
    // full width.
    EXPECT_EQ (l.presetName.getWidth(), 300 - 40 - 6 - 40 - 18 - 30 - 6 - 30 - 12 - 30 - 6 - 30 - 6);

    // The strip passes clicks between its buttons to the editor below.
    bool selbst = true, kinder = false;
    l.getInterceptsMouseClicks (selbst, kinder);
    EXPECT_FALSE (selbst);
    EXPECT_TRUE (kinder);
    ASSERT_NE (l.tipps, nullptr);
    EXPECT_EQ (l.tipps->getName(), "tooltip");
    EXPECT_EQ (l.tipps->getParentComponent(), &l);
}

TEST (PresetBrowserLeiste, LibraryUndPresetsSchaltenDiePopups)
{
    LeistenStand s;
    auto& l = *s.leiste;
    // The popups are created when first needed, so this pointer is null until LIBRARY is used.
    EXPECT_EQ (l.bibliothekAnsicht, nullptr);

    l.bibliothekKnopf.triggerClick();
    // The click is a posted message, so the test pumps messages until ansicht changes: 0 is no
    // popup, 1 the library, 2 the preset browser. The time limit makes a lost click fail the test
    // instead of hanging it.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the library opened by the click", [&] { return l.ansicht == 1; }, testhilfe::warteGrenzeMs (2000.0)));
    ASSERT_NE (l.bibliothekAnsicht, nullptr);
    EXPECT_EQ (l.ansicht, 1);
    EXPECT_TRUE (l.bibliothekAnsicht->isVisible());
    EXPECT_EQ (l.bibliothekAnsicht->getBounds(), l.ansichtBereich);
    EXPECT_TRUE (l.bibliothekKnopf.getToggleState());

    // PRESETS while the library is open: only PRESETS lights.
    l.presetsKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the presets opened by the click", [&] { return l.ansicht == 2; }, testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (l.ansicht, 2);
    ASSERT_NE (l.presetBrowser, nullptr);
    EXPECT_TRUE (l.presetBrowser->isVisible());
    // Switching hides the other popup but keeps the object, so the pointer taken by the strip
    // remains valid.
    EXPECT_FALSE (l.bibliothekAnsicht->isVisible());
    EXPECT_FALSE (l.bibliothekKnopf.getToggleState());
    EXPECT_TRUE (l.presetsKnopf.getToggleState());

    // LIBRARY twice opens and closes.
    l.bibliothekOeffnen (1);
    l.bibliothekKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the library closed by the click", [&] { return l.ansicht == 0; }, testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (l.ansicht, 0);
    EXPECT_FALSE (l.bibliothekAnsicht->isVisible());
    EXPECT_FALSE (l.bibliothekKnopf.getToggleState());

    // Escape in the library closes it and clears the owner's status.
    l.bibliothekOeffnen (1);
    // Emptied first, so that the comparison below proves exactly one message from Escape, and that
    // message is the empty text that clears a status line.
    s.meldungen.clear();
    EXPECT_TRUE (l.bibliothekAnsicht->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (l.ansicht, 0);
    EXPECT_FALSE (l.bibliothekKnopf.getToggleState());
    EXPECT_EQ (s.meldungen, juce::StringArray (""));

    // The browser's close leads back to none as well.
    l.bibliothekOeffnen (2);
    // The button belongs to the browser, yet ansicht belongs to the strip, so this covers the way
    // back from the popup to its owner.
    l.presetBrowser->schliessenKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the browser closed by its button", [&] { return l.ansicht == 0; }, testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (l.ansicht, 0);
    EXPECT_FALSE (l.presetBrowser->isVisible());
}

TEST (PresetBrowserLeiste, SchritteUndPresetName)
{
    LeistenStand s;
    auto& l = *s.leiste;
    // No rows: the step reports in the strip's owner; the browser is made but stays hidden.
    l.weiterKnopf.triggerClick();
    // getLast() on an empty JUCE array gives an empty string, so the condition can be tested
    // before any message has arrived.
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the step's report", [&] { return s.meldungen.strings.getLast() == "No presets in the list."; }, testhilfe::warteGrenzeMs (2000.0)));
    ASSERT_NE (l.presetBrowser, nullptr);
    EXPECT_FALSE (l.presetBrowser->isVisible());
    EXPECT_EQ (s.meldungen.strings.getLast(), "No presets in the list.");
    EXPECT_EQ (l.presetBrowser->statusText, "No presets in the list.");

    // The hidden browser rebuilds before it steps, so new presets count.
    s.presets.nutzer ("A.vorna");
    s.presets.nutzer ("Mein.Pad.vorna");
    // No preset is current, so a step back starts from the end of the list: the rows are A and
    // Mein.Pad, and Mein.Pad is loaded.
    l.zurueckKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the preset loaded by the step", [&] { return ! s.presets.geladen.empty(); }, testhilfe::warteGrenzeMs (2000.0)));
    ASSERT_EQ (s.presets.geladen.size(), 1u);
    EXPECT_EQ (s.presets.geladen[0], "Mein.Pad");
    // A load tells the owner the state message and shows the name up to the last dot.
    EXPECT_EQ (s.meldungen.strings.getLast(), s.zustand);
    // The second dot is what makes this case useful: cutting "Mein.Pad.vorna" at the first dot
    // would show "Mein".
    EXPECT_EQ (l.presetName.getText(), "Mein.Pad");
    EXPECT_EQ (l.presetName.findColour (juce::Label::textColourId), juce::Colour (0xfff6f4ef));

    s.presets.aktuell = juce::File();
    // The current preset was changed without telling the strip. The timer picks that up by
    // polling, so the test calls it by hand rather than waiting 250 ms.
    l.timerCallback();
    EXPECT_EQ (l.presetName.getText(), "(no preset)");
    EXPECT_EQ (l.presetName.findColour (juce::Label::textColourId), juce::Colour (0xff86837d));
    EXPECT_EQ (l.getTimerInterval(), 250);
}

TEST (PresetBrowserLeiste, SaveUeberschreibtEinEigenesPresetOhneBrowser)
{
    LeistenStand s;
    auto& l = *s.leiste;
    // The current preset is a user file, so SAVE writes straight back to it: no name dialog, no
    // overwrite question, and no popup opens.
    s.presets.aktuell = s.presets.nutzer ("Mein.vorna");
    l.speichernKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the save by the click", [&] { return ! s.presets.gespeichert.empty(); }, testhilfe::warteGrenzeMs (2000.0)));
    ASSERT_EQ (s.presets.gespeichert.size(), 1u);
    EXPECT_TRUE (s.presets.gespeichert[0].ueberschreiben);
    EXPECT_EQ (l.ansicht, 0);
    // With the browser hidden its own status line can't be seen, so the whole save report goes to
    // the strip's owner.
    EXPECT_EQ (s.meldungen.strings.getLast(), s.presets.speicherAntwort.text());
}

// The strip has one export path for two gestures. Dragging exports once per press and hands the
// file over; a click exports and then shows it. The exports are numbered through the whole test,
// which is why the order of the steps matters.
TEST (PresetBrowserLeiste, DragWavKlickUndZiehen)
{
    LeistenStand s;
    auto& l = *s.leiste;
    auto& k = l.wavKnopf;

    // Moved 6 px: no drag, no export.
    k.mouseDown (s.maus ({ 10, 10 }, { 10, 10 }));
    k.mouseDrag (s.maus ({ 10, 10 }, { 16, 10 }));
    EXPECT_TRUE (s.exporte.empty());
    EXPECT_FALSE (k.ziehtGerade);
    // 7 px: one export and one drag of that file; more movement and the release add nothing.
    k.mouseDrag (s.maus ({ 10, 10 }, { 17, 10 }));
    k.mouseDrag (s.maus ({ 10, 10 }, { 40, 30 }));
    // The release carries a click count of 1, yet after a drag it must not act as a click;
    // otherwise exporte would hold two entries.
    k.mouseUp (s.maus ({ 10, 10 }, { 40, 30 }, 1));
    ASSERT_EQ (s.exporte.size(), 1u);
    // The drag passes an empty target, so the export chooses the file name itself and returns the
    // file to be dragged.
    EXPECT_EQ (s.exporte[0].first, juce::File());
    EXPECT_EQ (s.exporte[0].second, -1);
    const auto datei = s.presets.temp.datei ("Exports/Ebene 1.wav");
    EXPECT_EQ (s.gezogen, juce::StringArray (datei.getFullPathName()));
    EXPECT_EQ (s.meldungen, juce::StringArray ("Dragged: Ebene 1.wav"));
    EXPECT_FALSE (k.ziehtGerade);
    // The button must be back in its normal look after the drag, without waiting for another mouse
    // event.
    EXPECT_EQ (k.getState(), juce::Button::buttonNormal);
    EXPECT_TRUE (s.gezeigt.isEmpty());

    // A drag that cannot start leaves the file in Exports and says so.
    s.ziehenGelingt = false;
    k.mouseDown (s.maus ({ 10, 10 }, { 10, 10 }));
    // Straight down by 8 px: the threshold applies to the distance in any direction, not just
    // sideways.
    k.mouseDrag (s.maus ({ 10, 10 }, { 10, 18 }));
    k.mouseUp (s.maus ({ 10, 10 }, { 10, 18 }, 1));
    EXPECT_EQ (s.meldungen.strings.getLast(), "Saved Ebene 2.wav to Exports");

    // A failed export drags nothing and reports the processor's text.
    s.exportGelingt = false;
    k.mouseDown (s.maus ({ 10, 10 }, { 10, 10 }));
    k.mouseDrag (s.maus ({ 10, 10 }, { 30, 10 }));
    k.mouseUp (s.maus ({ 10, 10 }, { 30, 10 }, 1));
    // Two attempts are recorded, the successful drag and the one that could not start. The failed
    // export adds none, because there was no file to hand over.
    EXPECT_EQ (s.gezogen.size(), 2);
    EXPECT_EQ (s.meldungen.strings.getLast(), "Nothing to export yet - feed the egg with a one-shot first.");

    // A click exports and shows the file selected.
    s.exportGelingt = true;
    k.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the exported file shown", [&] { return ! s.gezeigt.isEmpty(); }, testhilfe::warteGrenzeMs (2000.0)));
    // Number 4, since the failed attempt before it was counted as the third export.
    const auto vierte = s.presets.temp.datei ("Exports/Ebene 4.wav");
    EXPECT_EQ (s.gezeigt, juce::StringArray (vierte.getFullPathName()));
    EXPECT_EQ (s.meldungen.strings.getLast(), "Exported: " + vierte.getFullPathName());
    s.exportGelingt = false;
    // Called directly, so its effect can be checked without pumping messages. gezeigt keeps its
    // one entry because a failed export has no file to show.
    l.wavKlick();
    EXPECT_EQ (s.gezeigt.size(), 1);
    EXPECT_EQ (s.meldungen.strings.getLast(), "Nothing to export yet - feed the egg with a one-shot first.");
}

TEST (PresetBrowserLeiste, OhneExportAnschlussEinKlarerText)
{
    LeistenStand s (false);
    s.leiste->wavKlick();
    EXPECT_EQ (s.meldungen.strings.getLast(), "Exporting is not connected.");
    // The drag asks for its file through this method; an empty File tells it not to start.
    EXPECT_EQ (s.leiste->wavFuerZiehen(), juce::File());
    EXPECT_TRUE (s.gezogen.isEmpty());
}

// Starting a program and opening a folder are passed in as functions, so the test sees the exact
// arguments while nothing is launched on the machine.
TEST (PresetBrowserLeiste, DateiMarkiertZeigenOhneShell)
{
    testhilfe::TempOrdner t;
    // Space, ampersand, quotes and semicolon have a meaning in a shell, so this path shows whether
    // the arguments are passed on untouched.
    const auto datei = t.datei ("Mit Leer & 'Zeichen'/a;b.wav");
    datei.getParentDirectory().createDirectory();
    ASSERT_TRUE (datei.replaceWithText ("x"));

    std::vector<juce::StringArray> aufrufe;
    juce::StringArray geoeffnet;
    bool startGelingt = true;
    const auto starten = [&] (const juce::StringArray& a) {
        aufrufe.push_back (a);
        return startGelingt;
    };
    const auto oeffnen = [&] (const juce::File& f) {
        geoeffnet.add (f.getFullPathName());
        return true;
    };
    EXPECT_TRUE (kvo::fallback::dateiMarkiertZeigen (datei, starten, oeffnen));
    ASSERT_EQ (aufrufe.size(), 1u);
    EXPECT_EQ (aufrufe[0][0], "dbus-send");
    EXPECT_TRUE (aufrufe[0].contains ("org.freedesktop.FileManager1.ShowItems"));
    // The path is one argument, as a URL: no quoting a shell would need.
    EXPECT_TRUE (aufrufe[0].contains ("array:string:" + juce::URL (datei).toString (false)));
    EXPECT_TRUE (juce::URL (datei).toString (false).startsWith ("file://"));
    EXPECT_TRUE (geoeffnet.isEmpty());

    // The file manager does not answer: its folder opens instead.
    startGelingt = false;
    EXPECT_TRUE (kvo::fallback::dateiMarkiertZeigen (datei, starten, oeffnen));
    // The parent folder is opened, not the file itself, which an opener would hand to an audio
    // program.
    EXPECT_EQ (geoeffnet, juce::StringArray (datei.getParentDirectory().getFullPathName()));
    // starten fails here and oeffnen would return true, so the false can only come from the empty
    // file being refused before the folder fallback.
    EXPECT_FALSE (kvo::fallback::dateiMarkiertZeigen (juce::File(), starten, oeffnen));
}

TEST (PresetBrowserLeiste, ImEditorUeberAllemUndMitSeinerStatuszeile)
{
    const ErsatzWurzel wurzel ("_leiste");
    fallbacktest::Aufbau a;
    TesselAudioProcessorEditor editor (a.p);
    ASSERT_NE (editor.leiste, nullptr);
    auto& l = *editor.leiste;
    // In JUCE the last child lies in front, so the popups cover the rest of the editor.
    EXPECT_EQ (editor.getChildren().getLast(), &l);
    EXPECT_EQ (l.getBounds(), editor.getLocalBounds());
    // LeistenStand sets these same two rectangles by hand, so its layout checks hold for the strip
    // inside the editor as well.
    EXPECT_EQ (l.knopfZeile, juce::Rectangle<int> (218, 16, 616, 32));
    EXPECT_EQ (l.ansichtBereich, juce::Rectangle<int> (16, 114, 948, 498));
    EXPECT_EQ (l.bibliothekKnopf.getBounds(), juce::Rectangle<int> (218, 16, 82, 32));

    // No presets: a step from the strip is reported in the editor's status line.
    l.weiterKnopf.triggerClick();
    ASSERT_TRUE (testhilfe::warteMitNachrichten ("the step's report in the status line", [&] { return editor.statusText.isNotEmpty(); }, testhilfe::warteGrenzeMs (2000.0)));
    EXPECT_EQ (editor.statusText, "No presets in the list.");

    // Nothing fed yet: the export says so.
    l.wavKlick();
    EXPECT_EQ (editor.statusText, "Nothing to export yet - feed the egg with a one-shot first.");
    l.bibliothekOeffnen (2);
    // Opening a popup clears the status line, so the export text from before does not linger
    // beside it.
    EXPECT_TRUE (editor.statusText.isEmpty());
    ASSERT_NE (l.presetBrowser, nullptr);
    EXPECT_EQ (l.presetBrowser->getBounds(), l.ansichtBereich);
    // There is no row 0 in an empty list; the call must get through this without harm.
    l.presetBrowser->laden (0);
    l.bibliothekOeffnen (1);
    ASSERT_NE (l.bibliothekAnsicht, nullptr);
    EXPECT_EQ (l.bibliothekAnsicht->getBounds(), l.ansichtBereich);
    l.bibliothekOeffnen (0);

    editor.setSize (700, 500);
    EXPECT_EQ (l.getBounds(), editor.getLocalBounds());
    // The row starts at 218 and keeps 146 px free on the right: 980 - 146 - 218 = 616 at full
    // size, 336 here.
    EXPECT_EQ (l.knopfZeile.getWidth(), 700 - 146 - 218);
}

// The strip's connections reach the processor: a preset saved through them loads back, becomes the
// current preset, and the level export gives nothing before the egg is fed.
TEST (PresetBrowserLeiste, AnschluesseDesProzessors)
{
    // Declared before the processor, so the replacement root is in place when the processor is
    // built and remains until it is destroyed.
    ErsatzWurzel wurzel;
    TesselAudioProcessor p;
    auto a = Leiste::anschluesseFuer (p);
    // Calling an empty std::function throws, so the connections are checked before the test goes
    // on to use them.
    ASSERT_TRUE (a.presets.laden && a.presets.speichern && a.presets.aktuellesPreset && a.presets.letzterLadeBericht
                 && a.presets.fehlendeNeuVerknuepfen && a.ebeneExportieren && a.bibliothek.spieleVor);

    const auto ziel = p.presetOrdner().nutzer.getChildFile ("Pads/EINS.vorna");
    kvo::preset::Meta meta;
    meta.name = "EINS";
    const auto gespeichert = a.presets.speichern (ziel, meta, false);
    ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;
    EXPECT_EQ (a.presets.aktuellesPreset(), ziel);

    // Cleared on purpose: saving has already made this preset current, so without the reset the
    // check after loading would prove nothing.
    a.presets.aktuellesPresetSetzen ({});
    EXPECT_EQ (a.presets.aktuellesPreset(), juce::File());
    const auto geladen = a.presets.laden (ziel);
    EXPECT_TRUE (geladen.ok) << geladen.fehler;
    EXPECT_TRUE (a.presets.letzterLadeBericht().ok);
    EXPECT_EQ (a.presets.aktuellesPreset(), ziel);

    juce::String meldung;
    // No target and no fed egg: the failure shows as an empty File together with a text in
    // meldung.
    EXPECT_EQ (a.ebeneExportieren ({}, meldung, -1), juce::File());
    EXPECT_TRUE (meldung.isNotEmpty());
}
