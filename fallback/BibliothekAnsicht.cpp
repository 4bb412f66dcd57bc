// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/BibliothekAnsicht.h"

#include "content/BerichtTexte.h"
#include "fallback/DateiPfade.h"
#include "webui/BibliothekAufnahme.h"

#include <algorithm>
#include <climits>
#include <thread>

namespace kvo
{
namespace
{
// Shows a sound library as a searchable list and puts sounds on a row of slots by click, Enter or
// drag. The library, the preview and the slots are reached through the callbacks in anbindung; the
// view keeps row numbers, the selected path and its messages. Changes to the library lead to
// listeAufbauen(), which recomputes zeilen and refreshes what depends on it. Folder searches run
// one at a time on a pool thread and return to the message thread as a posted message. Edits from
// the menus pass through unterSperre(), which reloads, changes and saves.
const juce::Colour textFarbe (0xff3b3b3d), grauFarbe (0xff86837d), randFarbe (0xffcfcac0), ablageFarbe (0xff7fe0c2),
    flaecheFarbe (0xffefece5), zielFarbe (0xffe2ded5), auswahlFarbe (0xffd9e6ef), handFarbe (0xffb08a1e),
    werkFarbe (0xff7a6fa8), gutFarbe (0xff3f7d4e), problemFarbe (0xffb4532a);

constexpr int aussenRand = 12, luecke = 6, zeilenHoehe = 26, linienHoehe = 22;

// Categories outside the table count as "Other".
int kategorieVon (const bib::Eintrag& e) { return e.kat >= 0 && e.kat < bib::sonstige ? e.kat : bib::sonstige; }

juce::String inAnfuehrung (const juce::String& s) { return "\"" + s + "\""; }

// A pool whose search still runs after the bounded wait: waits for it off the message thread,
// then ends the pool, whose idle thread stops without being killed.
void nachlaufen (std::unique_ptr<juce::ThreadPool> pool)
{
    // The lambda becomes the sole owner of the pool and is mutable because it resets that pointer
    // itself. A timeout of -1 means no limit, so it blocks until the running job has returned,
    // while detach() lets the caller go on at once.
    std::thread ([p = std::move (pool)]() mutable {
        p->removeAllJobs (true, -1);
        p.reset();
    }).detach();
}

void beschriften (juce::Label& l, const juce::String& name, const juce::String& titel, float groesse,
                  juce::Justification ausrichtung, juce::Colour farbe)
{
    // The name identifies the component in code, the title is what a screen reader announces. The
    // colour is set on the label itself and so takes precedence over the look-and-feel.
    l.setName (name);
    l.setTitle (titel);
    l.setFont (juce::Font (groesse));
    l.setJustificationType (ausrichtung);
    l.setColour (juce::Label::textColourId, farbe);
}
} // namespace

//==============================================================================
BibliothekAnsicht::PlatzZiel::PlatzZiel (BibliothekAnsicht& a, int p) : ansicht (a), platz (p)
{
    // platz counts from 0, the text for the user from 1: slot 0 is named bibPlatz0 and titled
    // "Slot 1: empty". The title has to match an empty klangName, because plaetzeAuffrischen()
    // skips a slot whose name has not changed.
    setName ("bibPlatz" + juce::String (platz));
    setTitle ("Slot " + juce::String (platz + 1) + ": empty");
    setDescription ("Click to put the selected sound on this slot, or drag a sound here.");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BibliothekAnsicht::PlatzZiel::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (zielFarbe);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (ablageMarkiert ? ablageFarbe : randFarbe);
    g.drawRoundedRectangle (r, 6.0f, ablageMarkiert ? 2.0f : 1.0f);
    g.setFont (juce::Font (13.0f));
    g.setColour (klangName.isEmpty() ? grauFarbe : textFarbe);
    g.drawText (juce::String (platz + 1) + "  " + (klangName.isEmpty() ? juce::String ("(empty)") : klangName), 6, 0,
                getWidth() - 12, getHeight(), juce::Justification::centredLeft, true);
}

void BibliothekAnsicht::PlatzZiel::mouseUp (const juce::MouseEvent& e)
{
    // Counts as a click only when the button is released inside the slot with no drag in between.
    // A press that slides off the slot is thereby cancelled, as on an ordinary button.
    if (e.mods.isRightButtonDown() || e.mouseWasDraggedSinceMouseDown() || ! getLocalBounds().contains (e.getPosition()))
        return;
    ansicht.auswahlAufPlatz (platz);
}

std::unique_ptr<juce::AccessibilityHandler> BibliothekAnsicht::PlatzZiel::createAccessibilityHandler()
{
    // Assistive technology gets the same route as a mouse click, including the message that
    // appears when no sound is selected.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                [this] { ansicht.auswahlAufPlatz (platz); }));
}

bool BibliothekAnsicht::PlatzZiel::isInterestedInDragSource (const SourceDetails& d)
{
    // Drags from elsewhere give -1 and are refused. The number is a position in the library, not a
    // row of the list, and is checked against the current size because the library can change
    // during a drag.
    const int index = beschreibungIndex (d.description);
    return index >= 0 && index < (int) ansicht.bibliothek().eintraege.size();
}

void BibliothekAnsicht::PlatzZiel::itemDragEnter (const SourceDetails&) { markieren (true); }

void BibliothekAnsicht::PlatzZiel::itemDragExit (const SourceDetails&) { markieren (false); }

void BibliothekAnsicht::PlatzZiel::itemDropped (const SourceDetails& d)
{
    // JUCE need not call itemDragExit() after a drop, so the highlight has to be cleared here or
    // it would stay.
    markieren (false);
    ansicht.eintragAufPlatz (beschreibungIndex (d.description), platz);
}

void BibliothekAnsicht::PlatzZiel::markieren (bool an)
{
    // dateiMarken() calls this for every slot on each mouse move of a file drag; without the early
    // return each of those calls would repaint.
    if (ablageMarkiert == an)
        return;
    ablageMarkiert = an;
    repaint();
}

void BibliothekAnsicht::ScanErgebnis::messageCallback()
{
    // Runs on the message thread, where the view is also destroyed. The pointer is null once the
    // view is gone, and a result that was still in the queue is then dropped.
    if (auto* a = ansicht.getComponent())
        a->ordnerScanFertig (ordner, dateien);
}

//==============================================================================
BibliothekAnsicht::BibliothekAnsicht (Anbindung a)
    : uhr ([] { return juce::Time::getMillisecondCounter(); }), anbindung (std::move (a)), liste ("bibListe", this)
{
    setName ("bibAnsicht");
    setTitle ("One-shot library");
    // Children find this look through their parent, so one call covers the whole view. The
    // destructor has to undo it before aussehen goes away.
    setLookAndFeel (&aussehen);

    titel.setText ("ONE-SHOT LIBRARY", juce::dontSendNotification);
    beschriften (titel, "bibTitel", "One-shot library", 15.0f, juce::Justification::centredLeft, textFarbe);
    // beschriften() has just set a plain font of the same size, so the bold one must come after
    // it.
    titel.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (titel);

    // One row per button, so that all four get the same setup in the loop below. The lambdas keep
    // this; they are stored in buttons that belong to the view.
    const struct
    {
        juce::TextButton& knopf;
        const char *name, *text, *titel, *hinweis;
        std::function<void()> klick;
    } knoepfe[] {
        { schliessenKnopf, "bibSchliessen", "Close", "Close the library", "Closes the library (Esc does the same).",
          [this] { schliessenAnfordern(); } },
        { ordnerKnopf, "bibOrdner", "Add folder...", "Add a folder of one-shots",
          "Scans a folder and all its subfolders and sorts every sound into a category - by folder name first, then "
          "by file name.",
          [this] { ordnerHinzufuegen(); } },
        { neuScannenKnopf, "bibNeuScannen", "Rescan", "Rescan all folders",
          "Looks for new and vanished files in all folders and sorts the sounds again by today's rules. Categories "
          "you set by hand stay.",
          [this] { alleNeuScannen(); } },
        { entfernenKnopf, "bibEntfernen", "Remove...", "Remove sounds or folders from the library",
          "Takes sounds or folders out of the list. The files stay on disk.", [this] { entfernenMenue(); } },
    };
    for (const auto& k : knoepfe)
    {
        k.knopf.setName (k.name);
        k.knopf.setButtonText (k.text);
        k.knopf.setTitle (k.titel);
        k.knopf.setTooltip (k.hinweis);
        // The list keeps the keyboard for its arrow keys.
        k.knopf.setMouseClickGrabsKeyboardFocus (false);
        k.knopf.setWantsKeyboardFocus (false);
        k.knopf.onClick = k.klick;
        addAndMakeVisible (k.knopf);
    }

    suche.setName ("bibSuche");
    suche.setTitle ("Search the library");
    suche.setFont (juce::Font (13.0f));
    suche.setTextToShowWhenEmpty ("search name or category...", grauFarbe);
    suche.onTextChange = [this] { listeAufbauen(); };
    // Return moves from the search field to the list. An existing selection is kept; otherwise the
    // first hit is selected, and that also plays it, since selectedRowsChanged() previews a
    // selection made outside listeAufbauen().
    suche.onReturnKey = [this] {
        listeFokussieren();
        if (liste.getSelectedRow() < 0 && ! zeilen.empty())
            liste.selectRow (0);
    };
    suche.onEscapeKey = [this] { schliessenAnfordern(); };
    addAndMakeVisible (suche);

    kategorie.setName ("bibKategorie");
    kategorie.setTitle ("Category filter");
    kategorie.setMouseClickGrabsKeyboardFocus (false);
    kategorie.onChange = [this] { listeAufbauen(); };
    addAndMakeVisible (kategorie);

    liste.setTitle ("One-shots");
    liste.setRowHeight (22);
    liste.setOutlineThickness (1);
    liste.setExplicitFocusOrder (1);
    addAndMakeVisible (liste);

    beschriften (leer, "bibLeer", "Why the list is empty", 13.0f, juce::Justification::centred, textFarbe);
    // The hint lies over the list area, so clicks have to pass through it to the list beneath. It
    // is added hidden; listeAufbauen() decides when it shows.
    leer.setInterceptsMouseClicks (false, false);
    addChildComponent (leer);

    beschriften (hilfe, "bibHilfe", "Keys and slots", 11.0f, juce::Justification::centredLeft, grauFarbe);
    addAndMakeVisible (hilfe);

    for (int i = 0; i < anzahlPlaetze; ++i)
    {
        plaetze[(size_t) i] = std::make_unique<PlatzZiel> (*this, i);
        addAndMakeVisible (*plaetze[(size_t) i]);
    }

    beschriften (status, "bibStatus", "Library status", 11.0f, juce::Justification::centredLeft, grauFarbe);
    addAndMakeVisible (status);

    // Has to stay at the end: it dereferences every entry of plaetze and writes to the labels and
    // buttons set up above.
    listeAufbauen();
}

BibliothekAnsicht::~BibliothekAnsicht()
{
    stopTimer();
    // The flag goes up before the wait below, so that a running search can notice it and finish
    // within scanWarteMs. It also keeps the job from posting a result after that point.
    abbruch->store (true);
    if (scanPool != nullptr)
    {
        // The search looks at the flag between files; a folder that hangs the file system is
        // waited for elsewhere rather than killed.
        if (! scanPool->removeAllJobs (true, scanWarteMs))
            nachlaufen (std::move (scanPool));
        scanPool.reset();
    }
    // Destroying the chooser ends a dialog that is still open, and its callback holds a
    // SafePointer in any case.
    ordnerWaehler.reset();
    if (anbindung.stoppeVorhoeren)
        anbindung.stoppeVorhoeren();
    // The view is the model of its own list. Detaching it here keeps the list from calling back
    // into a view that is being torn down; the look-and-feel goes for the same reason, as aussehen
    // is a member.
    liste.setModel (nullptr);
    setLookAndFeel (nullptr);
}

bib::OneShotBibliothek& BibliothekAnsicht::bibliothek()
{
    // Without a callback the view works on ohneBibliothek, so callers always get a valid
    // reference. The callback is asked anew on each call.
    return anbindung.holeBibliothek ? anbindung.holeBibliothek() : ohneBibliothek;
}

const bib::Eintrag* BibliothekAnsicht::eintragInZeile (int zeile)
{
    // Two checks are needed: the row may lie outside zeilen, and the index stored there may lie
    // outside a library that shrank since the last listeAufbauen(). The pointer returned goes
    // stale as soon as eintraege is changed.
    if (zeile < 0 || zeile >= (int) zeilen.size())
        return nullptr;
    const auto& eintraege = bibliothek().eintraege;
    const int index = zeilen[(size_t) zeile];
    return index >= 0 && index < (int) eintraege.size() ? &eintraege[(size_t) index] : nullptr;
}

int BibliothekAnsicht::gewaehlterEintrag()
{
    const int zeile = liste.getSelectedRow();
    // Translates the selected row into a library index, for example row 0 into 17 when zeilen
    // starts with 17. The result is -1 without a selection, and otherwise lies within eintraege at
    // that moment.
    return eintragInZeile (zeile) != nullptr ? zeilen[(size_t) zeile] : -1;
}

int BibliothekAnsicht::beschreibungIndex (const juce::var& beschreibung)
{
    if (! beschreibung.isString())
        return -1;
    const auto text = beschreibung.toString();
    // A bare "bib:" has length 4 and carries no number, so it is refused too.
    if (! text.startsWith ("bib:") || text.length() == 4)
        return -1;
    // Digits are read by hand so that signs, blanks and trailing text are refused instead of being
    // ignored. "bib:12" gives 1, then 1 * 10 + 2 = 12. The limit is tested after each digit, which
    // keeps the 64-bit value from overflowing however long the text is.
    juce::int64 wert = 0;
    for (auto p = text.getCharPointer() + 4; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            return -1;
        wert = wert * 10 + (c - '0');
        if (wert > INT_MAX)
            return -1;
    }
    return (int) wert;
}

std::vector<juce::Rectangle<int>> BibliothekAnsicht::aufteilen (juce::Rectangle<int> zeile, const std::vector<float>& gewichte)
{
    const int n = (int) gewichte.size();
    std::vector<juce::Rectangle<int>> teile;
    if (n == 0)
        return teile;
    // The gaps come off first and the weights share the rest: a row 606 wide with weights 4 and 1
    // leaves 600, which gives parts of 480 and 120. A row too narrow for its gaps yields parts of
    // width 0.
    const double rest = std::max (0, zeile.getWidth() - luecke * (n - 1));
    double summe = 0.0;
    for (const auto w : gewichte)
        summe += w;
    // Keeps the divisions below defined when all weights are 0.
    summe = std::max (summe, 0.0001);
    double bisher = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Both edges are rounded from the running sum, not the widths one by one, so rounding
        // errors do not add up. Three equal weights on 10 pixels have edges 0, 3, 7 and 10, hence
        // widths 3, 4 and 3, with nothing lost.
        const int von = juce::roundToInt (bisher * rest / summe);
        bisher += gewichte[(size_t) i];
        const int bis = juce::roundToInt (bisher * rest / summe);
        teile.emplace_back (zeile.getX() + luecke * i + von, zeile.getY(), bis - von, zeile.getHeight());
    }
    return teile;
}

juce::String BibliothekAnsicht::herkunftText (const bib::Eintrag& e)
{
    switch (e.src)
    {
        case bib::herkunftHand: return "by hand";
        case bib::herkunftName: return e.beleg.isEmpty() ? juce::String ("name") : "name " + inAnfuehrung (e.beleg);
        case bib::herkunftOrdner: return e.beleg.isEmpty() ? juce::String ("folder") : "folder " + inAnfuehrung (e.beleg);
        default: return {};
    }
}

//==============================================================================
void BibliothekAnsicht::resized()
{
    // Strips are cut off r from the top and the bottom, and the list gets what is left, so the
    // order of the calls is the layout. Margins, rows and gaps take 176 pixels in total: a view
    // 500 high leaves 324 for the list.
    auto r = getLocalBounds().reduced (aussenRand);
    const auto oben = [&r] (int h) { return r.removeFromTop (h); };
    const auto unten = [&r] (int h) { return r.removeFromBottom (h); };

    auto teile = aufteilen (oben (zeilenHoehe), { 4.0f, 1.0f });
    titel.setBounds (teile[0]);
    schliessenKnopf.setBounds (teile[1]);
    oben (luecke);
    teile = aufteilen (oben (zeilenHoehe), { 1.2f, 1.0f, 1.0f, 2.4f, 1.6f });
    ordnerKnopf.setBounds (teile[0]);
    neuScannenKnopf.setBounds (teile[1]);
    entfernenKnopf.setBounds (teile[2]);
    suche.setBounds (teile[3]);
    kategorie.setBounds (teile[4]);
    oben (luecke);

    // From here on the cuts come from the bottom edge, so the lowest strip is taken first: status,
    // then slots, then help.
    status.setBounds (unten (linienHoehe));
    unten (luecke);
    teile = aufteilen (unten (zeilenHoehe), std::vector<float> (anzahlPlaetze, 1.0f));
    for (int i = 0; i < anzahlPlaetze; ++i)
        plaetze[(size_t) i]->setBounds (teile[(size_t) i]);
    unten (luecke);
    hilfe.setBounds (unten (linienHoehe));
    unten (luecke);

    liste.setBounds (r);
    leer.setBounds (r.reduced (aussenRand));
}

void BibliothekAnsicht::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour (flaecheFarbe);
    g.fillRoundedRectangle (r, 6.0f);
    if (dateiUeberAnsicht)
    {
        g.setColour (ablageFarbe);
        g.drawRoundedRectangle (r.reduced (1.0f), 6.0f, 2.0f);
    }
    else
    {
        g.setColour (randFarbe);
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
    }
}

void BibliothekAnsicht::mouseDown (const juce::MouseEvent&) { listeFokussieren(); }

void BibliothekAnsicht::listeFokussieren()
{
    // Only a list on the screen can take the keyboard.
    if (liste.isShowing())
        liste.grabKeyboardFocus();
}

bool BibliothekAnsicht::keyPressed (const juce::KeyPress& taste)
{
    const auto m = taste.getModifiers();
    // Only a plain Esc closes the view. For other keys false is returned, so that JUCE offers them
    // to the parent.
    if (taste.getKeyCode() != juce::KeyPress::escapeKey || m.isShiftDown() || m.isCtrlDown() || m.isAltDown())
        return false;
    schliessenAnfordern();
    return true;
}

void BibliothekAnsicht::visibilityChanged()
{
    if (isVisible())
    {
        // The timer runs only while the component is set visible. warSichtbar is reset on hiding
        // so that a late tick does not run beimVerbergen() a second time.
        startTimer (taktMs);
        listeAufbauen();
        return;
    }
    stopTimer();
    warSichtbar = false;
    beimVerbergen();
}

void BibliothekAnsicht::timerCallback()
{
    // isShowing() also turns false when a parent is hidden, which does not reach
    // visibilityChanged() of this component. warSichtbar remembers the last state, so the cleanup
    // runs once per change and not on every tick.
    if (isShowing())
    {
        warSichtbar = true;
        plaetzeAuffrischen();
        auto& b = bibliothek();
        // Another instance or the page may have changed the library.
        const bool neuGeladen = b.neuLadenWennGeaendert();
        // The sizes are compared as well because a change made in memory, through the same library
        // object, need not show up as a reload.
        if (neuGeladen || (int) b.eintraege.size() != bekannteEintraege || b.ordner.size() != bekannteOrdner)
            listeAufbauen();
    }
    else if (warSichtbar)
    {
        warSichtbar = false;
        beimVerbergen();
    }
}

void BibliothekAnsicht::beimVerbergen()
{
    // Ends what would otherwise outlast the view on the screen: a playing preview and the drop
    // highlights, for which no exit event may arrive once the view is hidden.
    if (anbindung.stoppeVorhoeren)
        anbindung.stoppeVorhoeren();
    if (dateiUeberAnsicht)
    {
        dateiUeberAnsicht = false;
        repaint();
    }
    for (auto& p : plaetze)
        p->markieren (false);
    plaetzeAuffrischen();
    hilfeAuffrischen();
}

void BibliothekAnsicht::schliessenAnfordern()
{
    // The preview is stopped first, since the schliessen callback is free to hide the view.
    if (anbindung.stoppeVorhoeren)
        anbindung.stoppeVorhoeren();
    if (schliessen)
        schliessen();
}

//==============================================================================
void BibliothekAnsicht::listeAufbauen()
{
    auto& b = bibliothek();
    const auto suchText = suche.getText().trim();
    // The choice is read before the box is emptied below. Id 0 means that nothing is chosen yet, 1
    // is "All" and category i has id i + 2, so id 5 filters for category 3 and a filter of -1 lets
    // everything through.
    const int gewaehlteId = kategorie.getSelectedId();
    const int filter = gewaehlteId < 2 ? -1 : gewaehlteId - 2;

    std::array<int, bib::sonstige + 1> anzahl {};
    for (const auto& e : b.eintraege)
        ++anzahl[(size_t) kategorieVon (e)];
    // The counts stand in the item texts, so the box is refilled each time. It has to happen
    // without notification: onChange calls this very method.
    kategorie.clear (juce::dontSendNotification);
    kategorie.addItem ("All (" + juce::String ((int) b.eintraege.size()) + ")", 1);
    for (int i = 0; i <= bib::sonstige; ++i)
        kategorie.addItem (bib::kategorieName (i) + " (" + juce::String (anzahl[(size_t) i]) + ")", i + 2);
    kategorie.setSelectedId (gewaehlteId == 0 ? 1 : gewaehlteId, juce::dontSendNotification);

    juce::StringArray woerter;
    // Every word has to occur somewhere in the name or the category, in any order, so "deep kick"
    // finds a sound "Deep 01" in a category whose name contains "kick". An empty search has no
    // words and matches everything.
    woerter.addTokens (suchText.toLowerCase(), " ", "\"");
    woerter.removeEmptyStrings();

    std::vector<int> neu;
    for (int i = 0; i < (int) b.eintraege.size(); ++i)
    {
        const auto& e = b.eintraege[(size_t) i];
        const int k = kategorieVon (e);
        if (filter >= 0 && k != filter)
            continue;
        const auto heuhaufen = e.name.toLowerCase() + " " + bib::kategorieName (k).toLowerCase();
        if (std::all_of (woerter.begin(), woerter.end(), [&heuhaufen] (const juce::String& w) { return heuhaufen.contains (w); }))
            neu.push_back (i);
    }
    // Sorts by category, then by name without regard to case and with numbers compared as numbers:
    // "Kick 2" comes before "kick 10". Equal names keep their order in the library, so rows do not
    // jump between rebuilds.
    std::stable_sort (neu.begin(), neu.end(), [&b] (int x, int y) {
        const auto& a = b.eintraege[(size_t) x];
        const auto& c = b.eintraege[(size_t) y];
        if (kategorieVon (a) != kategorieVon (c))
            return kategorieVon (a) < kategorieVon (c);
        return a.name.compareNatural (c.name, false) < 0;
    });
    // Must be in place before updateContent(), which asks getNumRows() for the new length.
    zeilen = std::move (neu);

    // The list may drop its selection while it updates: the path to select again is taken first.
    const auto pfad = gewaehlterPfad;
    // While the flag is up, selectedRowsChanged() still records the path but plays nothing;
    // otherwise each rebuild would start a preview. The former value is restored rather than
    // false, so a nested call does not lift the guard of an outer one.
    const bool vorher = auswahlWirdGesetzt;
    auswahlWirdGesetzt = true;
    liste.updateContent();
    int zeile = -1;
    // The selection is found again by path because both the index and the row can have moved. If
    // the sound is gone or filtered out, zeile stays -1 and the selection is cleared.
    if (const int index = pfad.isEmpty() ? -1 : b.eintragIndex (pfad); index >= 0)
        if (const auto it = std::find (zeilen.begin(), zeilen.end(), index); it != zeilen.end())
            zeile = (int) (it - zeilen.begin());
    if (zeile >= 0)
        liste.selectRow (zeile);
    else
        liste.deselectAllRows();
    auswahlWirdGesetzt = vorher;
    liste.repaint();

    // The reference values for timerCallback(); without them it would rebuild the list on each
    // tick.
    bekannteEintraege = (int) b.eintraege.size();
    bekannteOrdner = b.ordner.size();

    // The text is set even when the list has rows, since the label is hidden then.
    leer.setText (leerText (suchText, filter), juce::dontSendNotification);
    leer.setVisible (zeilen.empty());

    plaetzeAuffrischen();
    hilfeAuffrischen();
    knoepfeAuffrischen();
    statusAuffrischen();
}

juce::String BibliothekAnsicht::leerText (const juce::String& suchText, int filter)
{
    const auto& b = bibliothek();
    if (! b.eintraege.empty())
    {
        // An empty category is reported before the search text, because clearing the search would
        // not help there. The test looks at the whole library, not at the rows shown.
        const bool kategorieLeer = filter >= 0 && std::none_of (b.eintraege.begin(), b.eintraege.end(),
                                                                [filter] (const bib::Eintrag& e) { return kategorieVon (e) == filter; });
        if (kategorieLeer)
            return "The category " + inAnfuehrung (bib::kategorieName (filter))
                   + " is empty.\n\nThe other categories are not - the library is fine.";
        if (suchText.isNotEmpty())
        {
            if (filter < 0)
                return "No sound matches " + inAnfuehrung (suchText) + ".\n\nClear the search field to see all sounds again.";
            return "No sound in " + inAnfuehrung (bib::kategorieName (filter)) + " matches " + inAnfuehrung (suchText)
                   + ".\n\nClear the search field or choose " + inAnfuehrung ("All") + " to see more.";
        }
        // Without search words a category that has sounds also has rows, so this text normally
        // belongs to the hidden label.
        return "Nothing to show.";
    }
    if (! scanLaeuft)
        return "The library is empty. Click " + inAnfuehrung ("Add folder...") + " or drop a folder here.";
    return "Scanning " + fallback::dateiAusPfad (scanOrdner).getFileName()
           + " ...\n\nThe sounds appear here when it is done.";
}

void BibliothekAnsicht::plaetzeAuffrischen()
{
    for (int i = 0; i < anzahlPlaetze; ++i)
    {
        auto& ziel = *plaetze[(size_t) i];
        const auto name = anbindung.platzName ? anbindung.platzName (i) : juce::String();
        // Runs on each timer tick, so unchanged slots are skipped to save the repaint and the new
        // title.
        if (name == ziel.klangName)
            continue;
        ziel.klangName = name;
        ziel.setTitle ("Slot " + juce::String (i + 1) + ": " + (name.isEmpty() ? juce::String ("empty") : name));
        ziel.repaint();
    }
}

void BibliothekAnsicht::hilfeAuffrischen()
{
    hilfe.setText ("Arrow keys: listen   -   Enter: put on the first free slot   -   or click / drag onto a slot   -   "
                   "Esc: close",
                   juce::dontSendNotification);
}

void BibliothekAnsicht::knoepfeAuffrischen()
{
    ordnerKnopf.setEnabled (! scanLaeuft && ! waehlerOffen);
    neuScannenKnopf.setEnabled (! scanLaeuft);
}

juce::String BibliothekAnsicht::statusText()
{
    const auto& b = bibliothek();
    juce::String text;
    // Builds one line such as "12 sounds in 2 folders + factory  -  5 shown". The library's own
    // message goes in front, the scan and the view's last message follow behind.
    if (b.meldung.isNotEmpty())
        text << b.meldung << "  |  ";
    text << (int) b.eintraege.size() << " sounds in " << b.ordner.size() << " folders";
    if (std::any_of (b.eintraege.begin(), b.eintraege.end(), [] (const bib::Eintrag& e) { return e.werk; }))
        text << " + factory";
    text << "  -  " << (int) zeilen.size() << " shown";
    if (scanLaeuft)
    {
        text << "  |  Scanning " << scanOrdner << " ...";
        if (! wartendeOrdner.empty())
            text << " (" << (int) wartendeOrdner.size() << " more waiting)";
    }
    if (meldungText.isNotEmpty())
        text << "  |  " << meldungText;
    return text;
}

juce::Colour BibliothekAnsicht::statusFarbe()
{
    // A message from the library outranks the view's own: the line turns to the problem colour
    // even if the last action succeeded.
    if (bibliothek().meldung.isNotEmpty())
        return problemFarbe;
    if (meldungText.isEmpty())
        return grauFarbe;
    return meldungArt == erfolg ? gutFarbe : meldungArt == problem ? problemFarbe : grauFarbe;
}

void BibliothekAnsicht::statusAuffrischen()
{
    status.setText (statusText(), juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, statusFarbe());
}

void BibliothekAnsicht::setzeMeldung (const juce::String& text, int art)
{
    meldungText = text;
    meldungArt = art;
    // Each new message takes the place of a preview error, so the mark is dropped here.
    // vorhoeren() therefore has to set it after this call.
    vorhoerFehlerGezeigt = false;
    statusAuffrischen();
}

//==============================================================================
int BibliothekAnsicht::getNumRows() { return (int) zeilen.size(); }

void BibliothekAnsicht::paintListBoxItem (int zeile, juce::Graphics& g, int w, int h, bool gewaehlt)
{
    const auto* e = eintragInZeile (zeile);
    if (e == nullptr)
        return;
    if (gewaehlt)
        g.fillAll (auswahlFarbe);

    const juce::Font gross (13.0f), klein (11.0f);
    // The row is filled from the right, and rechts is the edge still free. Origin and factory
    // badge are left out if they would start left of grenze, so the name keeps some room: for a
    // width of 400 that limit is 133 + 18 = 151.
    const int grenze = w / 3 + 18;
    int rechts = w - 6;
    const auto rechtsBuendig = [&] (const juce::String& text, const juce::Font& f, juce::Colour farbe) {
        // Rounded up, since a box a fraction too narrow would cut the text.
        const int breite = (int) std::ceil (f.getStringWidthFloat (text));
        g.setFont (f);
        g.setColour (farbe);
        g.drawText (text, rechts - breite, 0, breite, h, juce::Justification::centredRight, false);
        rechts -= breite;
    };

    // The category is drawn without a check against grenze, so it shows in narrow rows too.
    rechtsBuendig ("[" + bib::kategorieName (kategorieVon (*e)) + "]", gross, textFarbe);
    if (e->hand)
        rechtsBuendig (juce::String::fromUTF8 ("\xe2\x97\x8f "), gross, handFarbe);
    rechts -= 12;

    if (const auto herkunft = herkunftText (*e); herkunft.isNotEmpty())
        if (rechts - (int) std::ceil (klein.getStringWidthFloat (herkunft)) >= grenze)
        {
            rechtsBuendig (herkunft, klein, grauFarbe);
            rechts -= 12;
        }

    if (e->werk)
    {
        // The 12 extra pixels are the room inside the frame, 6 on each side; the 12 added to
        // rechts below are the gap to the next item.
        const int breite = (int) std::ceil (klein.getStringWidthFloat ("factory")) + 12;
        if (rechts - breite >= grenze)
        {
            const juce::Rectangle<float> marke ((float) (rechts - breite), (float) h * 0.2f, (float) breite, (float) h * 0.6f);
            g.setColour (werkFarbe);
            g.drawRoundedRectangle (marke, 3.0f, 1.0f);
            g.setFont (klein);
            g.drawText ("factory", marke, juce::Justification::centred, false);
            rechts -= breite + 12;
        }
    }

    g.setFont (gross);
    g.setColour (textFarbe);
    // The name takes what is left between 6 and rechts and is shortened with dots if need be.
    // max() keeps the width from going negative in a very narrow row.
    g.drawText (e->name, 6, 0, std::max (0, rechts - 6), h, juce::Justification::centredLeft, true);
}

juce::String BibliothekAnsicht::getNameForRow (int zeile)
{
    const auto* e = eintragInZeile (zeile);
    return e != nullptr ? e->name : juce::String();
}

juce::String BibliothekAnsicht::getTooltipForRow (int zeile)
{
    const auto* e = eintragInZeile (zeile);
    return e != nullptr ? e->pfad : juce::String();
}

void BibliothekAnsicht::selectedRowsChanged (int)
{
    // The path, not the row, is kept as the selection, because rows change with every search. It
    // becomes empty when nothing is selected.
    const int zeile = liste.getSelectedRow();
    const auto* e = eintragInZeile (zeile);
    gewaehlterPfad = e != nullptr ? e->pfad : juce::String();
    if (! auswahlWirdGesetzt)
        vorhoeren (zeile);
}

void BibliothekAnsicht::listBoxItemClicked (int zeile, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        kategorieMenueOeffnen (zeile);
        return;
    }
    // The press that selected the row has just started this preview.
    if (e.getNumberOfClicks() == 1 && uhr() - zuletztVorgehoert > vorhoerSperreMs)
        vorhoeren (zeile);
}

void BibliothekAnsicht::listBoxItemDoubleClicked (int zeile, const juce::MouseEvent&)
{
    // The slot is filled from the selection, so the row clicked has to be selected first.
    liste.selectRow (zeile);
    auswahlAufFreienPlatz();
}

void BibliothekAnsicht::returnKeyPressed (int) { auswahlAufFreienPlatz(); }

juce::var BibliothekAnsicht::getDragSourceDescription (const juce::SparseSet<int>& gezogen)
{
    if (gezogen.isEmpty())
        return {};
    const int zeile = gezogen[0];
    if (eintragInZeile (zeile) == nullptr)
        return {};
    // Carries the library index rather than the row, which is what beschreibungIndex() and
    // eintragAufPlatz() expect. If several rows are dragged, the first one counts.
    return "bib:" + juce::String (zeilen[(size_t) zeile]);
}

//==============================================================================
int BibliothekAnsicht::ersterFreierPlatz() const
{
    for (int i = 0; i < anzahlPlaetze; ++i)
        if (! anbindung.platzName || anbindung.platzName (i).isEmpty())
            return i;
    return -1;
}

void BibliothekAnsicht::vorhoeren (int zeile)
{
    const auto* e = eintragInZeile (zeile);
    if (e == nullptr || ! anbindung.spieleVor)
        return;
    // Set for a failed attempt too, so listBoxItemClicked() does not try the same press again.
    // When all slots are full, spieleVor gets -1 as the slot.
    zuletztVorgehoert = uhr();
    const auto datei = fallback::dateiAusPfad (e->pfad);
    juce::String fehler;
    if (anbindung.spieleVor (datei, ersterFreierPlatz(), fehler))
    {
        // A preview that works clears only an earlier preview error. Other messages, such as a
        // scan report, stay while the user steps through the list.
        if (vorhoerFehlerGezeigt)
            setzeMeldung ({}, neutral);
        return;
    }
    setzeMeldung ("Cannot play " + datei.getFileName() + (fehler.isEmpty() ? juce::String() : ": " + fehler), problem);
    // After setzeMeldung(), which resets this flag.
    vorhoerFehlerGezeigt = true;
}

void BibliothekAnsicht::auswahlAufFreienPlatz()
{
    const int index = gewaehlterEintrag();
    if (index < 0)
    {
        setzeMeldung ("Select a sound in the list first.", problem);
        return;
    }
    const int platz = ersterFreierPlatz();
    // Nothing is replaced on this route; overwriting a slot takes a click or a drop on that slot.
    if (platz < 0)
    {
        setzeMeldung ("All " + juce::String (anzahlPlaetze) + " slots are full - click a slot below to replace one.", problem);
        return;
    }
    eintragAufPlatz (index, platz);
}

void BibliothekAnsicht::auswahlAufPlatz (int platz)
{
    if (platz < 0 || platz >= anzahlPlaetze)
        return;
    const int index = gewaehlterEintrag();
    if (index < 0)
    {
        setzeMeldung ("Select a sound in the list first.", problem);
        return;
    }
    eintragAufPlatz (index, platz);
}

void BibliothekAnsicht::eintragAufPlatz (int index, int platz)
{
    const auto& eintraege = bibliothek().eintraege;
    // Both numbers are checked again here because the index may come from a drag description, and
    // the library can have changed since the drag began.
    if (index < 0 || index >= (int) eintraege.size() || platz < 0 || platz >= anzahlPlaetze)
        return;
    aufPlatzLegen (fallback::dateiAusPfad (eintraege[(size_t) index].pfad), platz);
}

bool BibliothekAnsicht::aufPlatzLegen (const juce::File& datei, int platz)
{
    if (! anbindung.legeAufPlatz)
        return false;
    juce::String fehler;
    const auto nummer = juce::String (platz + 1);
    if (! anbindung.legeAufPlatz (datei, platz, fehler))
    {
        setzeMeldung ("Could not put " + datei.getFileName() + " on slot " + nummer
                          + (fehler.isEmpty() ? juce::String() : ": " + fehler),
                      problem);
        return false;
    }
    // Also rereads the slot names, so the slot shows its new sound now and not at the next tick.
    // platzGeaendert is called last, when the view is up to date.
    listeAufbauen();
    setzeMeldung (datei.getFileName() + " is on slot " + nummer + " now.", erfolg);
    if (platzGeaendert)
        platzGeaendert();
    return true;
}

//==============================================================================
bool BibliothekAnsicht::isInterestedInFileDrag (const juce::StringArray& dateien)
{
    return std::any_of (dateien.begin(), dateien.end(), [] (const juce::String& p) {
        return fallback::dateiAusPfad (p).isDirectory() || bib::hatAudioEndung (p);
    });
}

void BibliothekAnsicht::dateiMarken (const juce::StringArray& dateien, int x, int y)
{
    // Slots light up in the same case in which filesDropped() uses them: exactly one file, and an
    // audio file. x and y are relative to this view, as are the bounds of the slots.
    const bool eineAudio = dateien.size() == 1 && bib::hatAudioEndung (dateien[0]);
    for (auto& p : plaetze)
        p->markieren (eineAudio && p->getBounds().contains (x, y));
}

void BibliothekAnsicht::fileDragEnter (const juce::StringArray& dateien, int x, int y)
{
    dateiUeberAnsicht = true;
    repaint();
    dateiMarken (dateien, x, y);
}

void BibliothekAnsicht::fileDragMove (const juce::StringArray& dateien, int x, int y) { dateiMarken (dateien, x, y); }

void BibliothekAnsicht::fileDragExit (const juce::StringArray&)
{
    dateiUeberAnsicht = false;
    repaint();
    for (auto& p : plaetze)
        p->markieren (false);
}

void BibliothekAnsicht::filesDropped (const juce::StringArray& dateien, int x, int y)
{
    // JUCE need not send an exit after a drop, so the frame and the highlights are cleared here.
    fileDragExit (dateien);
    // A single audio file released on a slot goes straight to that slot and is not added to the
    // library by this method. Every other drop goes on to the loop below.
    if (dateien.size() == 1 && bib::hatAudioEndung (dateien[0]))
        for (auto& p : plaetze)
            if (p->getBounds().contains (x, y))
            {
                aufPlatzLegen (fallback::dateiAusPfad (dateien[0]), p->platz);
                return;
            }

    int neu = 0, schonDa = 0, uebersprungen = 0;
    bool ordnerDabei = false;
    for (const auto& pfad : dateien)
    {
        const auto datei = fallback::dateiAusPfad (pfad);
        if (datei.isDirectory())
        {
            ordnerDabei = true;
            ordnerEinreihen (datei);
        }
        else if (bib::hatAudioEndung (pfad))
            ++(bibliothek().hinzufuegen (datei) ? neu : schonDa);
        else
            ++uebersprungen;
    }
    listeAufbauen();
    // With only folders dropped, a text "Added 0 sounds" would replace what ordnerEinreihen() has
    // just set up.
    if (ordnerDabei && neu + schonDa + uebersprungen == 0)
        return; // the scan reports itself
    juce::String text;
    // Three new files, one known and two that are not audio give "Added 3 sounds, 1 already in the
    // library, 2 skipped (not audio)".
    text << "Added " << neu << (neu == 1 ? " sound" : " sounds");
    if (schonDa > 0)
        text << ", " << schonDa << " already in the library";
    if (uebersprungen > 0)
        text << ", " << uebersprungen << " skipped (not audio)";
    setzeMeldung (text, neu > 0 ? erfolg : neutral);
}

//==============================================================================
void BibliothekAnsicht::ordnerEinreihen (const juce::File& ordner)
{
    if (! ordner.isDirectory())
        return;
    // Queued before the test: while a scan runs, the folder just waits, and ordnerScanFertig()
    // starts the next one through poolAuffrischen().
    wartendeOrdner.push_back (ordner);
    if (scanLaeuft)
    {
        statusAuffrischen();
        return;
    }
    setzeMeldung ({}, neutral);
    poolAuffrischen();
}

void BibliothekAnsicht::poolAuffrischen()
{
    // An empty queue ends the chain. scanLaeuft must be false before listeAufbauen(), which sets
    // the buttons and the hint from it.
    if (wartendeOrdner.empty())
    {
        scanLaeuft = false;
        scanOrdner.clear();
        listeAufbauen();
        return;
    }
    // The name is copied out before the entry is erased, as front() would no longer be valid
    // afterwards.
    scanOrdner = wartendeOrdner.front().getFullPathName();
    wartendeOrdner.erase (wartendeOrdner.begin());
    scanLaeuft = true;
    listeAufbauen();

    if (scanPool == nullptr)
        scanPool = std::make_unique<juce::ThreadPool> (1);
    // The job keeps copies only; the view is reached again through the posted message.
    scanPool->addJob (std::function<juce::ThreadPoolJob::JobStatus()> (
        [sicher = juce::Component::SafePointer<BibliothekAnsicht> (this), ordner = scanOrdner, stopp = abbruch] {
        juce::Thread::setCurrentThreadName ("VORNA scan");
        auto dateien = bib::audioDateienSuchen (juce::File (ordner), stopp.get());
        // A cancelled search may have returned part of the files, so its result is thrown away.
        // post() hands the message to JUCE's queue, which releases it after delivery.
        if (! stopp->load())
            (new ScanErgebnis (sicher, ordner, std::move (dateien)))->post();
        return juce::ThreadPoolJob::jobHasFinished;
    }));
}

void BibliothekAnsicht::ordnerScanFertig (const juce::String& ordner, const juce::StringArray& dateien)
{
    const auto datei = fallback::dateiAusPfad (ordner);
    const auto bilanz = web::bibliothekOrdnerAufnehmen (bibliothek(), datei, dateien);
    letzterOrdner = ordner;
    const auto name = datei.getFileName();
    auto text = name + ": " + preset::sortierBerichtText (bilanz);
    juce::String wort;
    // A result of 0 or more means that the name of the chosen folder itself matches a category.
    // The user is told, since that name is not used for sorting.
    if (bib::klassifiziereName (name, wort) >= 0)
        text << "  |  Note: the folder " << inAnfuehrung (name)
             << " itself does not count as a category - add its parent folder for that.";
    setzeMeldung (text, erfolg);
    // Comes after the report, which stays in the status line while the next folder is being
    // searched.
    poolAuffrischen();
}

void BibliothekAnsicht::ordnerHinzufuegen()
{
    if (scanLaeuft || waehlerOffen)
        return;
    // Blocks a second dialog until ordnerGewaehlt() runs, which also happens on cancel.
    waehlerOffen = true;
    knoepfeAuffrischen();

    const auto& b = bibliothek();
    // Three steps: the folder used last, then the last folder of the library, then the home
    // directory. Each is taken only if the one before is not an existing directory.
    auto start = fallback::dateiAusPfad (letzterOrdner);
    if (! start.isDirectory() && ! b.ordner.isEmpty())
        start = fallback::dateiAusPfad (b.ordner[b.ordner.size() - 1]);
    if (! start.isDirectory())
        start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The chooser is a member because it must outlive this method; a local one would close its
    // dialog on return.
    ordnerWaehler = std::make_unique<juce::FileChooser> ("Choose a folder with one-shots", start, "", true);
    ordnerWaehler->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [sicher = juce::Component::SafePointer<BibliothekAnsicht> (this)] (const juce::FileChooser& w) {
                                    if (auto* a = sicher.getComponent())
                                        a->ordnerGewaehlt (w.getResult());
                                });
}

void BibliothekAnsicht::ordnerGewaehlt (const juce::File& ordner)
{
    waehlerOffen = false;
    knoepfeAuffrischen();
    // A cancelled dialog delivers an empty file. The flag and the buttons are reset above, before
    // this exit, so the button works again.
    if (ordner.getFullPathName().isEmpty() || ! ordner.isDirectory())
        return;
    letzterOrdner = ordner.getFullPathName();
    ordnerEinreihen (ordner);
}

bool BibliothekAnsicht::unterSperre (const std::function<bool (bib::OneShotBibliothek&)>& aendern)
{
    auto& b = bibliothek();
    // Without the lock in time the change goes on and is saved all the same.
    const auto sperre = b.sperren();
    // Reloading after sperren() makes the change build on what another instance has saved, instead
    // of overwriting it. Entries can move in this step, so aendern has to look them up by path and
    // not use an index from before. If it returns false, nothing is saved.
    b.neuLadenWennGeaendert();
    if (! aendern (b))
        return false;
    b.speichern();
    return true;
}

void BibliothekAnsicht::alleNeuScannen()
{
    if (scanLaeuft)
        return;
    // Unlike a newly added folder, the rescan runs on the message thread and blocks it, hence the
    // wait cursor.
    juce::MouseCursor::showWaitCursor();
    bib::ScanBilanz bilanz;
    unterSperre ([&bilanz] (bib::OneShotBibliothek& b) {
        for (const auto& pfad : b.ordnerListe())
        {
            const auto ordner = fallback::dateiAusPfad (pfad);
            // A folder that cannot be reached at the moment is not scanned, but it keeps its place
            // in the folder list.
            if (ordner.isDirectory())
                b.ordnerScannen (ordner, bib::audioDateienSuchen (ordner), false, bilanz);
        }
        b.neuScannen();

        const auto vorher = b.eintraege.size();
        // Entries without a file on disk are dropped, and the count is the difference in size: 120
        // before and 117 after gives 3. This precedes the loop below, which then handles only
        // existing files.
        b.eintraege.erase (std::remove_if (b.eintraege.begin(), b.eintraege.end(),
                                           [] (const bib::Eintrag& e) {
                                               return e.pfad.isEmpty() || ! fallback::dateiAusPfad (e.pfad).existsAsFile();
                                           }),
                           b.eintraege.end());
        bilanz.entfernt = (int) (vorher - b.eintraege.size());

        // Sounds taken in singly follow today's rules too.
        for (auto& e : b.eintraege)
            if (! e.hand && b.ordnerFuerDatei (fallback::dateiAusPfad (e.pfad)).isEmpty() && b.eintragAktualisieren (e))
                ++bilanz.umsortiert;
        // Last, so that it gets the library after removal and sorting.
        web::sortierungZaehlen (b, bilanz);
        return true;
    });
    juce::MouseCursor::hideWaitCursor();
    listeAufbauen();
    setzeMeldung ("Rescanned: " + preset::sortierBerichtText (bilanz), neutral);
}

//==============================================================================
juce::PopupMenu BibliothekAnsicht::kategorieMenue (int index)
{
    juce::PopupMenu menue;
    const auto& eintraege = bibliothek().eintraege;
    if (index < 0 || index >= (int) eintraege.size())
        return menue;
    const auto& e = eintraege[(size_t) index];
    menue.addSectionHeader (e.name);
    juce::PopupMenu kategorien;
    // Category c has the id kategorieMenueBasis + c. The base has to lie above 1, because 0 means
    // a dismissed menu and 1 is "Automatic again".
    for (int c = 0; c <= bib::sonstige; ++c)
        kategorien.addItem (kategorieMenueBasis + c, bib::kategorieName (c), true, kategorieVon (e) == c);
    menue.addSubMenu ("Category", kategorien);
    if (e.hand)
        menue.addItem (1, "Automatic again");
    return menue;
}

void BibliothekAnsicht::kategorieMenueOeffnen (int zeile)
{
    const auto* e = eintragInZeile (zeile);
    if (e == nullptr)
        return;
    // The menu answers later, when the row may show another sound. The callback therefore takes a
    // copy of the path and looks the entry up again.
    kategorieMenue (zeilen[(size_t) zeile])
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [sicher = juce::Component::SafePointer<BibliothekAnsicht> (this), pfad = e->pfad] (int id) {
                            if (auto* a = sicher.getComponent())
                                a->kategorieGewaehlt (pfad, id);
                        });
}

void BibliothekAnsicht::kategorieGewaehlt (const juce::String& pfad, int id)
{
    // Filters out 0, the answer of a menu closed without a choice.
    if (id != 1 && id < kategorieMenueBasis)
        return;
    juce::String text;
    int art = neutral;
    const bool geaendert = unterSperre ([&] (bib::OneShotBibliothek& b) {
        const int index = b.eintragIndex (pfad);
        if (index < 0)
            return false; // another instance took it out meanwhile
        auto& e = b.eintraege[(size_t) index];
        if (id == 1)
        {
            // hand is cleared before eintragAktualisieren() sees the entry, and kat is read after
            // it, so the message names the category that now applies.
            e.hand = false;
            b.eintragAktualisieren (e);
            const auto herkunft = herkunftText (e);
            text = e.name + ": automatic again -> " + bib::kategorieName (e.kat)
                   + (herkunft.isEmpty() ? juce::String() : " (" + herkunft + ")");
            return true;
        }
        // The base plus 3 gives category 3; the limit keeps kat within the known categories. hand
        // makes the rescan loop for single sounds pass over the entry, while src makes its row say
        // "by hand".
        e.kat = juce::jlimit (0, bib::sonstige, id - kategorieMenueBasis);
        e.hand = true;
        e.src = bib::herkunftHand;
        e.beleg.clear();
        text = e.name + " is in " + bib::kategorieName (e.kat) + " now (set by hand - a rescan keeps it).";
        art = erfolg;
        return true;
    });
    if (! geaendert)
        return;
    listeAufbauen();
    setzeMeldung (text, art);
}

juce::PopupMenu BibliothekAnsicht::entfernenMenueBauen()
{
    const auto& b = bibliothek();
    const int index = gewaehlterEintrag();
    // The index is checked first: without a selection it is -1 and must not be used on eintraege.
    const bool werk = index >= 0 && b.eintraege[(size_t) index].werk;
    juce::PopupMenu menue;
    menue.addItem (1, werk ? "Remove selected sound (factory sounds stay)" : "Remove selected sound from the list",
                   index >= 0 && ! werk);
    juce::PopupMenu ordnerMenue;
    // The id encodes the position in the folder list at this moment, which is why entfernenMenue()
    // passes on a copy of that list.
    for (int k = 0; k < b.ordner.size(); ++k)
        ordnerMenue.addItem (ordnerMenueBasis + k, b.ordner[k]);
    menue.addSubMenu ("Remove folder", ordnerMenue, ! b.ordner.isEmpty());
    menue.addSeparator();
    const bool eigene = std::any_of (b.eintraege.begin(), b.eintraege.end(), [] (const bib::Eintrag& e) { return ! e.werk; });
    menue.addItem (2, "Remove all my sounds...", ! b.ordner.isEmpty() || eigene);
    return menue;
}

void BibliothekAnsicht::entfernenMenue()
{
    const int index = gewaehlterEintrag();
    const auto pfad = index >= 0 ? bibliothek().eintraege[(size_t) index].pfad : juce::String();
    // Path and folder list are copied for the callback. If the library is reloaded while the menu
    // is open, an id still stands for the folder the user saw.
    entfernenMenueBauen().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&entfernenKnopf),
        [sicher = juce::Component::SafePointer<BibliothekAnsicht> (this), pfad, kopie = bibliothek().ordnerListe()] (int id) {
            if (auto* a = sicher.getComponent())
                a->entfernenGewaehlt (id, pfad, kopie);
        });
}

void BibliothekAnsicht::entfernenGewaehlt (int id, const juce::String& pfad, const juce::StringArray& ordnerKopie)
{
    if (id == 2)
    {
        // Nothing is removed yet; that waits for the answer to the question.
        allesEntfernenFragen();
        return;
    }
    juce::String text;
    if (id == 1)
    {
        if (pfad.isEmpty())
            return;
        const bool entfernt = unterSperre ([&] (bib::OneShotBibliothek& b) {
            // Looked up again by path after the reload. Factory sounds are refused here as well,
            // not only by the greyed-out menu item.
            const int index = b.eintragIndex (pfad);
            if (index < 0 || b.eintraege[(size_t) index].werk)
                return false;
            text = "Removed " + b.eintraege[(size_t) index].name + " from the list. The file stays on disk.";
            b.eintraege.erase (b.eintraege.begin() + index);
            return true;
        });
        if (! entfernt)
            return;
    }
    else if (const int k = id - ordnerMenueBasis; k >= 0 && k < ordnerKopie.size())
    {
        const auto ordner = ordnerKopie[k];
        const auto ordnerDatei = fallback::dateiAusPfad (ordner);
        unterSperre ([&] (bib::OneShotBibliothek& b) {
            const auto vorher = b.eintraege.size();
            // Goes by the path, at any depth below the folder, so sounds that were added singly
            // from there go too. Factory sounds stay, and an empty folder path matches nothing.
            b.eintraege.erase (std::remove_if (b.eintraege.begin(), b.eintraege.end(),
                                               [&ordnerDatei] (const bib::Eintrag& e) {
                                                   return ! e.werk && ordnerDatei != juce::File()
                                                          && fallback::dateiAusPfad (e.pfad).isAChildOf (ordnerDatei);
                                               }),
                               b.eintraege.end());
            // Done by name rather than by position, since the reload may have changed the order.
            b.ordner.removeString (ordner);
            text = "Removed folder " + ordner + " (" + juce::String ((int) (vorher - b.eintraege.size()))
                   + " sounds) from the list. The files stay on disk.";
            return true;
        });
    }
    else
        return;
    // Reached only after a removal; a dismissed menu gives id 0 and leaves through the branch
    // above.
    listeAufbauen();
    setzeMeldung (text, neutral);
}

void BibliothekAnsicht::allesEntfernenFragen()
{
    // Returns at once, and the answer arrives in the callback. The view may be gone by then, hence
    // the SafePointer.
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::QuestionIcon)
            .withTitle ("Remove all my sounds")
            .withMessage ("Remove all your own sounds and folders from the library?\n\nThe files stay on disk. The "
                          "factory sounds stay in the library.")
            .withButton ("Remove")
            .withButton ("Cancel")
            .withAssociatedComponent (this),
        [sicher = juce::Component::SafePointer<BibliothekAnsicht> (this)] (int knopf) {
            // The first button answers 1.
            if (auto* a = sicher.getComponent(); a != nullptr && knopf == 1)
                a->allesEntfernenBestaetigt();
        });
}

void BibliothekAnsicht::allesEntfernenBestaetigt()
{
    unterSperre ([] (bib::OneShotBibliothek& b) {
        // Keeps only the factory entries. The folder list is emptied as well, or the next rescan
        // would bring the sounds back.
        b.eintraege.erase (std::remove_if (b.eintraege.begin(), b.eintraege.end(), [] (const bib::Eintrag& e) { return ! e.werk; }),
                           b.eintraege.end());
        b.ordner.clear();
        return true;
    });
    listeAufbauen();
    setzeMeldung ("Removed all your own sounds. The files stay on disk.", neutral);
}
} // namespace kvo
