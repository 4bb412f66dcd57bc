// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "dive/Zeitlog.h"
#include "processor/PluginProcessor.h"
#include "webui/Oberflaeche.h"
#include "webui/SeitenKanal.h"
#include "webui/Seitenwert.h"

#include <cmath>
#include <limits>

namespace kvo::web
{
namespace
{
// Anything that is not an object, and an object without the property, gives a void var. Callers
// can convert that without a check of their own: it reads as 0, false or an empty text.
juce::var feld (const juce::var& event, const char* name)
{
    if (auto* o = event.getDynamicObject())
        return o->getProperty (name);
    return {};
}

// Absent is not the same as null. A property sent as JSON null is there, so the feld... readers
// below convert it (to 0, for instance) and do not fall back to their default. An event that is no
// object counts as lacking every field.
bool fehlt (const juce::var& event, const char* name)
{
    auto* o = event.getDynamicObject();
    return o == nullptr || ! o->hasProperty (name);
}

// Casting a double outside the int range is undefined behaviour, so the value is clamped first:
// 3e9 becomes 2147483647, and 2.9 is cut to 2.
int aufIntBegrenzt (double d)
{
    // NaN has to go before the clamp, because its comparisons are all false and jlimit would hand
    // it on to the cast.
    if (std::isnan (d))
        return 0;
    // Both int limits fit a double exactly, so clamping to them never rounds past the range.
    constexpr double unten = (double) std::numeric_limits<int>::min();
    constexpr double oben = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (unten, oben, d);
}
} // namespace

// Writes a value as JSON on one line, calling itself for nested lists and objects so that doubles
// at any depth get the same number format. jsonGleich relies on this: equal values must give equal
// texts, or an unchanged state would look changed.
juce::String jsonEinzeilig (const juce::var& v)
{
    if (v.isDouble())
    {
        // The framework's writer ignores its decimal limit for doubles; this applies it.
        const auto d = (double) v;
        // JSON has no notation for NaN or infinity.
        if (! std::isfinite (d))
            return "null";
        // Fixed notation with 15 decimals, then the padding goes: 2.5 is first "2.500000000000000"
        // and ends as "2.5", while 3.0 becomes "3." and then "3". The zeros must go before the
        // point. The test for a point keeps the zeros of a whole number such as 100 from being
        // cut.
        auto text = juce::String (d, 15);
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        // A negative value too small for 15 decimals, such as -1e-20, comes out as "-0"; it is
        // written like plain zero so that the sign alone never counts as a change.
        return text == "-0" ? "0" : text;
    }
    if (const auto* liste = v.getArray())
    {
        juce::StringArray teile;
        for (const auto& e : *liste)
            teile.add (jsonEinzeilig (e));
        return "[" + teile.joinIntoString (", ") + "]";
    }
    if (auto* o = v.getDynamicObject())
    {
        juce::StringArray teile;
        // Properties are written in the order the object holds them, not sorted. Two objects with
        // the same content in a different order therefore give different texts.
        for (const auto& e : o->getProperties())
            teile.add (jsonText (e.name.toString()) + ": " + jsonEinzeilig (e.value));
        return "{" + teile.joinIntoString (", ") + "}";
    }
    if (v.isString())
        return jsonText (v.toString());
    // What is left here, such as whole numbers, booleans and void, has no decimals to trim; the
    // true asks for one line.
    return juce::JSON::toString (v, true);
}

namespace
{
// True only where both texts are sure to come out the same; the texts decide everything else, so a
// tick where nothing changed writes no number.
bool sicherGleich (const juce::var& a, const juce::var& b)
{
    // A false from this function means "not sure", not "different". NaN is unequal to itself here,
    // yet both sides are written as "null", so the text comparison in jsonGleich still finds them
    // equal.
    if (a.isDouble() && b.isDouble())
        return (double) a == (double) b;
    if (a.isInt() && b.isInt())
        return (int) a == (int) b;
    if (a.isBool() && b.isBool())
        return (bool) a == (bool) b;
    if (a.isInt64() && b.isInt64())
        return (juce::int64) a == (juce::int64) b;
    if (a.isString() && b.isString())
        return a.toString() == b.toString();
    if ((a.isVoid() && b.isVoid()) || (a.isUndefined() && b.isUndefined()))
        return true;
    if (const auto* la = a.getArray())
    {
        const auto* lb = b.getArray();
        // If b is no list, or one of another length, the elements need not be looked at; this also
        // keeps the index below valid for both lists.
        if (lb == nullptr || la->size() != lb->size())
            return false;
        for (int i = 0; i < la->size(); ++i)
            if (! sicherGleich (la->getReference (i), lb->getReference (i)))
                return false;
        return true;
    }
    auto* oa = a.getDynamicObject();
    auto* ob = b.getDynamicObject();
    // Mixed kinds end up here too, for example int 1 against double 1.0. They are left to the
    // texts, which are "1" for both.
    if (oa == nullptr || ob == nullptr)
        return false;
    const auto& pa = oa->getProperties();
    const auto& pb = ob->getProperties();
    if (pa.size() != pb.size())
        return false;
    // Compared position by position, names included, because the written text depends on the order
    // as well.
    for (int i = 0; i < pa.size(); ++i)
        if (pa.getName (i) != pb.getName (i) || ! sicherGleich (*pa.getVarPointerAt (i), *pb.getVarPointerAt (i)))
            return false;
    return true;
}
} // namespace

// The cheap comparison comes first and settles the usual unchanged case; the texts are built only
// when it could not say yes.
bool jsonGleich (const juce::var& a, const juce::var& b) { return sicherGleich (a, b) || jsonEinzeilig (a) == jsonEinzeilig (b); }

// The default stands in only for a missing field. One that is present but out of range is clamped,
// not replaced.
int feldInt (const juce::var& event, const char* name, int vorgabe)
{
    if (fehlt (event, name))
        return vorgabe;
    const auto w = feld (event, name);
    // var's own int conversion of a double or a 64-bit value is undefined outside the int range.
    if (w.isDouble() || w.isInt64())
        return aufIntBegrenzt ((double) w);
    return (int) w;
}

// Unlike feldInt this sets no bounds, so a caller that needs a range has to apply it.
double feldZahl (const juce::var& event, const char* name, double vorgabe)
{
    return fehlt (event, name) ? vorgabe : (double) feld (event, name);
}

bool feldBool (const juce::var& event, const char* name, bool vorgabe)
{
    return fehlt (event, name) ? vorgabe : (bool) feld (event, name);
}

// A present value that is no string is turned into text; the default is for a missing field only.
juce::String feldText (const juce::var& event, const char* name, const juce::String& vorgabe)
{
    return fehlt (event, name) ? vorgabe : feld (event, name).toString();
}

// The callbacks given to abbildung and anzeigen capture this and reach the processor through the
// stored pointer, so the processor has to outlive the bridge, and the bridge must stay at its
// address.
Bruecke::Bruecke (TesselAudioProcessor& p, Sender s, Uhr u)
    : prozessor (&p), sender (std::move (s)),
      abbildung (p, seitenWerte,
                 { [this] (const juce::String& k, const juce::var& v) { merke (k, v); },
                   [this] (const juce::String& k) { vergiss (k); }, [this] (const juce::String& t) { hinweis (t); },
                   [this] { bereit(); }, [this] { return prozessor->tauchgang().hoerModus; },
                   [this] { prozessor->tauchgang().umgebungGeaendert(); } },
                 [this] { return jetzt(); }),
      anzeigen (LiveAnzeigen::ausProzessor (p),
                [this] (const juce::String& e, const juce::var& v) {
                    // Without a sender the display values are dropped.
                    if (sender)
                        sender (e, v);
                },
                [this] { return jetzt(); }),
      uhr (u ? std::move (u) : Uhr (&Zeitlog::standardUhr))
{
    // Both marks start at the generation the processor already has, and the message counter below
    // at its present reading, so what happened before this bridge existed is not taken for news.
    stand = zustandsGeneration();
    rechnetStand = stand;
    meldungsZaehler = p.hoersitzung().hoerMeldungStand();
    // The waiting preset load goes to the processor once its preload is done.
    presetLader = [this] (const juce::File& datei) {
        // The loader reports success and the number of missing one-shots as separate values: a
        // preset can load and still lack some of its sounds.
        const auto bericht = prozessor->presetVerwaltung().presetLaden (datei);
        return std::pair { bericht.ok, static_cast<int> (bericht.fehlendeOneShots.size()) };
    };
    vorladenLaeuft = [this] { return prozessor->vorlader().vorladenLaeuft(); };
}

Bruecke::~Bruecke()
{
    // Notes are released first, while the processor pointer and the other members are still in
    // use.
    alleNotenLoslassen();
    // Late completions hold a weak reference to this token and do nothing once it is gone.
    *lebt = false;
    lebt.reset();
}

// One hook for all bridges of the module, returned by reference so that it can be set from
// outside. It is empty until then, and callers have to test it.
Bruecke::LinkHaken& Bruecke::linkHaken()
{
    static LinkHaken haken;
    return haken;
}

// Each row holds the event's name, whether it is refused while a print runs, its handler, and the
// fields that zahlFelderGueltig checks beforehand. So "variante" is refused during a print and has
// its "richtung" checked, while "favorit" passes at any time with no field check. The table is
// built once and shared. The search takes the first match, so a second row with the same name
// would never be reached.
const std::vector<Bruecke::Zeile>& Bruecke::tabelle()
{
    static const std::vector<Zeile> zeilen {
        { "bereit", false, &Bruecke::beiBereit },
        { "evolveDruck", true, &Bruecke::beiEvolveDruck },
        { "evolveLoslassen", false, &Bruecke::beiEvolveLoslassen },
        { "levelZurueck", true, &Bruecke::beiLevelZurueck },
        { "levelVor", true, &Bruecke::beiLevelVor },
        { "variante", true, &Bruecke::beiVariante, { "richtung" } },
        { "favorit", false, &Bruecke::beiFavorit },
        { "favoritPin", false, &Bruecke::beiFavoritPin, { "seed", "variante", "level" } },
        { "hoerSession", false, &Bruecke::beiHoerSession },
        { "hoerAnhoeren", false, &Bruecke::beiHoerAnhoeren, { "variante" } },
        { "hoerUrteil", false, &Bruecke::beiHoerUrteil, { "variante" } },
        { "hoerVorige", false, &Bruecke::beiHoerVorige },
        { "hoerAnspielen", false, &Bruecke::beiHoerAnspielen, { "variante" } },
        { "fokusZurueck", false, &Bruecke::beiFokusZurueck },
        { "fokusHolen", false, &Bruecke::beiFokusHolen },
        { "einfuehrungZu", false, &Bruecke::beiEinfuehrungZu },
        { "einfuehrungVideo", false, &Bruecke::beiEinfuehrungVideo },
        { "einfuehrungHilfe", false, &Bruecke::beiEinfuehrungHilfe },
        { "schichtMute", false, &Bruecke::beiSchicht, { "spur", "nr" } },
        { "schichtSolo", false, &Bruecke::beiSchichtSolo, { "spur", "nr" } },
        { "zoneSchloss", false, &Bruecke::beiZoneSchloss, { "nr" } },
        { "spurKaputt", false, &Bruecke::beiSpurKaputt, { "nr" } },
        { "spurErsetzen", false, &Bruecke::beiSpurErsetzen, { "nr" } },
        { "spurEntwickeln", false, &Bruecke::beiSpurEntwickeln, { "nr" } },
        { "spurenModus", false, &Bruecke::beiSpurenModus },
        { "zoneNochmal", false, &Bruecke::beiZoneNochmal, { "nr" } },
        { "zonenAlle", false, &Bruecke::beiZonenAlle },
        { "zoneMute", false, &Bruecke::beiZoneMute, { "nr" } },
        { "zoneSolo", false, &Bruecke::beiZoneSolo, { "nr" } },
        { "schichtVorhoer", false, &Bruecke::beiSchichtVorhoer, { "nr", "spur" } },
        { "bibliothekHolen", false, &Bruecke::beiBibliothekHolen },
        { "bibliothekNehmen", false, &Bruecke::beiBibliothekNehmen, { "spur", "index" } },
        { "bibliothekFavorit", false, &Bruecke::beiBibliothekFavorit, { "index" } },
        { "bibliothekVorhoer", false, &Bruecke::beiBibliothekVorhoer, { "index", "spur" } },
        { "bibliothekOriginalVorhoer", false, &Bruecke::beiBibliothekOriginalVorhoer, { "spur" } },
        { "bibliothekOriginalNehmen", false, &Bruecke::beiBibliothekOriginalNehmen, { "spur" } },
        { "schichtPin", false, &Bruecke::beiSchichtPin, { "nr" } },
        { "hoerGruende", false, &Bruecke::beiHoerGruende, { "variante", "angebot" } },
        { "hoerWeiter", false, &Bruecke::beiHoerWeiter, { "variante" } },
        { "levelSpringen", true, &Bruecke::beiLevelSpringen, { "seed", "variante", "level" } },
        { "schloss", false, &Bruecke::beiSchloss },
        { "wuerfel", true, &Bruecke::beiWuerfel },
        { "wuerfelZurueck", true, &Bruecke::beiWuerfelZurueck },
        { "schluepfen", true, &Bruecke::beiSchluepfen },
        { "kobbelSaat", false, &Bruecke::kobbelSaat, { "saat" } },
        { "blend", false, &Bruecke::beiBlend, { "platz", "wert" } },
        { "slotWuerfel", false, &Bruecke::beiSlotWuerfel, { "platz", "an" } },
        { "offset", false, &Bruecke::beiOffset, { "platz", "ms" } },
        { "modus", false, &Bruecke::beiModus, { "nr" } },
        { "presetLaden", true, &Bruecke::presetLaden, { "nr" } },
        { "presetSpeichern", false, &Bruecke::presetSpeichern, { "kobbelSaat", "seed?" } },
        { "presetAktualisieren", false, &Bruecke::presetAktualisieren },
        { "presetFavorit", false, &Bruecke::presetFavorit, { "nr" } },
        { "presetUmbenennen", false, &Bruecke::presetUmbenennen, { "nr" } },
        { "presetKategorie", false, &Bruecke::presetKategorie, { "nr" } },
        { "presetLoeschen", false, &Bruecke::presetLoeschen, { "nr" } },
        { "presetInit", false, &Bruecke::beiPresetInit },
        { "einstellungUndo", false, &Bruecke::beiEinstellungUndo },
        { "einstellungRedo", false, &Bruecke::beiEinstellungRedo },
        { "lautstaerke", false, &Bruecke::beiLautstaerke, { "db" } },
        { "gain", false, &Bruecke::beiGain, { "db" } },
        { "print", true, &Bruecke::beiPrint },
        { "zurueck", true, &Bruecke::beiZurueck },
        { "export", false, &Bruecke::beiExport, { "zone" } },
        { "exportZiehen", false, &Bruecke::beiExportZiehen, { "zone" } },
        { "spurSchalter", false, &Bruecke::beiSpurSchalter, { "nr", "wert" } },
        { "spurAusschnitt", false, &Bruecke::beiSpurAusschnitt, { "nr", "von", "bis" } },
        { "spurAusschnittLive", false, &Bruecke::beiSpurAusschnittLive, { "nr", "von", "bis" } },
        { "spurPan", false, &Bruecke::beiSpurPan, { "nr", "pan" } },
        { "spurOktave", false, &Bruecke::beiSpurOktave, { "nr", "okt" } },
        { "spurLaut", false, &Bruecke::beiSpurLaut, { "nr", "db" } },
        { "schichtExport", false, &Bruecke::beiSchichtExport, { "nr" } },
        { "reverse", false, &Bruecke::beiReverse },
        { "loop", false, &Bruecke::beiLoop },
        { "multiPoint", false, &Bruecke::beiMultiPoint },
        { "multilevel", false, &Bruecke::beiMultilevel },
        { "layer", false, &Bruecke::beiLayer },
        { "sync", false, &Bruecke::beiSync },
        { "oneShotLaden", false, &Bruecke::oneShotLaden, { "platz" } },
        { "oneShotVorhoeren", false, &Bruecke::oneShotVorhoeren },
        { "oneShotEntfernen", false, &Bruecke::oneShotEntfernen, { "platz" } },
        { "bibliothekHinzufuegen", false, &Bruecke::beiBibliothekHinzufuegen },
        { "oneShotDateiDialog", false, &Bruecke::beiOneShotDateiDialog },
        { "oneShotOrdnerDialog", false, &Bruecke::beiOneShotOrdnerDialog },
        { "bibliothekOrdnerDatei", false, &Bruecke::bibliothekOrdnerDatei },
        { "bibliothekOrdnerFertig", false, &Bruecke::bibliothekOrdnerFertig },
        { "fuettern", false, &Bruecke::beiFuettern },
        { "taste", false, &Bruecke::taste, { "note" } },
        { "ansicht", false, &Bruecke::beiAnsicht },
        { "param", false, &Bruecke::beiParam, { "wert" } },
        { "entwicklerAnsicht", false, &Bruecke::beiEntwicklerAnsicht },
        { "fenster", false, &Bruecke::beiFenster, { "breite" } },
        { "fensterZiehen", false, &Bruecke::beiFensterZiehen },
        { "kobbel", false, &Bruecke::beiKobbel, { "seed?", "modus", "art", "variante", "stufe" } },
        { "platzGewaehlt", false, &Bruecke::platzGewaehlt, { "platz" } },
    };
    return zeilen;
}

void Bruecke::ereignis (const juce::var& event)
{
    // A "typ" that is not a string counts as no name, and a name without a row falls out of the
    // loop; both leave everything as it is.
    const auto typ = feld (event, "typ");
    const juce::String name = typ.isString() ? typ.toString() : juce::String();
    const Zeitlog::Messung messung ("Bruecke.ereignis");
    if (name.isEmpty())
        return;

    for (const auto& z : tabelle())
    {
        if (name != z.typ)
            continue;
        // The print lock is tested before the fields, so a refused event gives its notice and
        // resets the page even when its numbers are wrong too.
        if (z.druckGesperrt && druckLaeuft())
        {
            druckVerweigern();
            return;
        }
        // A wrong kind of value in a numeric field changes nothing.
        if (! zahlFelderGueltig (event, z.zahlen))
            return;
        (this->*z.aktion) (event);
        return;
    }
}

// Called in place of the handler, so the processor's state has not moved and only the page has to
// be put right.
void Bruecke::druckVerweigern()
{
    hinweis (druckHinweis);
    // The page snaps back to the true state.
    for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange", "prints" })
        vergiss (k);
}

// There is one notice at a time: a new text replaces the old one and starts the full duration
// again.
void Bruecke::hinweis (const juce::String& text)
{
    hinweisText = text;
    hinweisBis = jetzt() + hinweisDauerMs;
}

// Every further call moves the time on, so the wait counts from the latest touch, not the first.
void Bruecke::beruehrt()
{
    nachfassen = true;
    nachfassenUm = jetzt() + nachfassenMs;
}

// Sends the page everything afresh. What was remembered as sent has to be forgotten before the
// sending starts, or values that did not change could be held back from a page that has just
// loaded and knows none of them.
void Bruecke::bereit()
{
    stand = zustandsGeneration();
    gesendet.clear();
    letzteAnzeige.reset();
    anzeigen.vergiss();
    sendeZustand (true);
    anzeigen.sendeHimmel();
    anzeigen.sendePlayheads (true);
    anzeigen.sendeWelle (true);
}

// Only the page's own event sets the flag, restarts the grace period and may offer the
// introduction. The callback given to abbildung calls bereit() alone and merely repeats the state.
void Bruecke::beiBereit (const juce::var&)
{
    bereitErhalten = true;
    rechnetFrist = jetzt() + rechnetGnadeMs;
    bereit();
    // The introduction is offered after the full state has gone out.
    if (einfuehrungErstmals() && sender)
        sender ("vornaEinfuehrung", true);
}

void Bruecke::beiFokusZurueck (const juce::var&)
{
    if (rueckrufe.fokusZurueck)
        rueckrufe.fokusZurueck();
}

void Bruecke::beiFokusHolen (const juce::var&)
{
    if (rueckrufe.fokusHolen)
        rueckrufe.fokusHolen();
}

void Bruecke::beiEinfuehrungVideo (const juce::var&)
{
    // The address is a constant of the program; nothing from the event goes into it, so the page
    // cannot choose what is opened.
    if (auto& haken = linkHaken())
        haken (produktAdresse);
}

// The processor has no init sound yet; the row waits for it.
void Bruecke::beiPresetInit (const juce::var&) { prozessor->wuerfelbecher().presetInit(); }

// Any other name, or none at all, switches the mix view off.
void Bruecke::beiAnsicht (const juce::var& event) { mixAnsicht = feldText (event, "name") == "mix"; }

void Bruecke::beiEntwicklerAnsicht (const juce::var&)
{
    if (rueckrufe.entwicklerAnsicht)
        rueckrufe.entwicklerAnsicht();
}

void Bruecke::beiFenster (const juce::var& event)
{
    // A missing width is passed on as 0, and no lower bound is set here; the callback gets the
    // number as it came, within the int range.
    if (rueckrufe.breiteSetzen)
        rueckrufe.breiteSetzen (feldInt (event, "breite", 0));
}

void Bruecke::beiFensterZiehen (const juce::var&)
{
    if (rueckrufe.fensterZiehen)
        rueckrufe.fensterZiehen();
}

// The count belongs to the preset management; stand and rechnetStand are earlier readings of it.
int Bruecke::zustandsGeneration() const { return prozessor->presetVerwaltung().zustandsGeneration(); }

// ---- what the processor does not keep yet --------------------------------------------------

bool Bruecke::druckLaeuft() const
{
    // A query that has been set takes the place of the processor's answer altogether; the two are
    // not combined.
    if (druckLaeuftAbfrage)
        return druckLaeuftAbfrage();
    return prozessor->druck().druckLaeuft();
}
} // namespace kvo::web
