// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "dive/Zeitlog.h"
#include "processor/PluginProcessor.h"
#include "webui/Oberflaeche.h"

#include <cmath>
#include <limits>

namespace kvo::web
{
namespace
{
juce::var feld (const juce::var& event, const char* name)
{
    if (auto* o = event.getDynamicObject())
        return o->getProperty (name);
    return {};
}

bool fehlt (const juce::var& event, const char* name)
{
    auto* o = event.getDynamicObject();
    return o == nullptr || ! o->hasProperty (name);
}

int aufIntBegrenzt (double d)
{
    if (std::isnan (d))
        return 0;
    constexpr double unten = (double) std::numeric_limits<int>::min();
    constexpr double oben = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (unten, oben, d);
}
} // namespace

juce::String jsonEinzeilig (const juce::var& v)
{
    if (v.isDouble())
    {
        // The framework's writer ignores its decimal limit for doubles; this applies it.
        const auto d = (double) v;
        if (! std::isfinite (d))
            return "null";
        auto text = juce::String (d, 15);
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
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
        for (const auto& e : o->getProperties())
            teile.add (juce::JSON::toString (e.name.toString()) + ": " + jsonEinzeilig (e.value));
        return "{" + teile.joinIntoString (", ") + "}";
    }
    return juce::JSON::toString (v, true);
}

bool jsonGleich (const juce::var& a, const juce::var& b) { return jsonEinzeilig (a) == jsonEinzeilig (b); }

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

double feldZahl (const juce::var& event, const char* name, double vorgabe)
{
    return fehlt (event, name) ? vorgabe : (double) feld (event, name);
}

bool feldBool (const juce::var& event, const char* name, bool vorgabe)
{
    return fehlt (event, name) ? vorgabe : (bool) feld (event, name);
}

juce::String feldText (const juce::var& event, const char* name, const juce::String& vorgabe)
{
    return fehlt (event, name) ? vorgabe : feld (event, name).toString();
}

Bruecke::Bruecke (TesselAudioProcessor& p, Sender s, Uhr u)
    : prozessor (&p), sender (std::move (s)),
      abbildung (p, seitenWerte,
                 { [this] (const juce::String& k, const juce::var& v) { merke (k, v); },
                   [this] (const juce::String& k) { vergiss (k); }, [this] (const juce::String& t) { hinweis (t); },
                   [this] { bereit(); }, [this] { return prozessor->tauchgang.hoerModus; },
                   [this] { prozessor->tauchgang.umgebungGeaendert(); } },
                 [this] { return jetzt(); }),
      anzeigen (LiveAnzeigen::ausProzessor (p),
                [this] (const juce::String& e, const juce::var& v) {
                    if (sender)
                        sender (e, v);
                },
                [this] { return jetzt(); }),
      uhr (u ? std::move (u) : Uhr (&Zeitlog::standardUhr))
{
    stand = zustandsGeneration();
    rechnetStand = stand;
    meldungsZaehler = p.hoerMeldungStand();
    // The waiting preset load goes to the processor once its preload is done.
    presetLader = [this] (const juce::File& datei) {
        const auto bericht = prozessor->presetLaden (datei);
        return std::pair { bericht.ok, static_cast<int> (bericht.fehlendeOneShots.size()) };
    };
    vorladenLaeuft = [this] { return prozessor->vorladenLaeuft(); };
}

Bruecke::~Bruecke()
{
    alleNotenLoslassen();
    // Late completions hold a weak reference to this token and do nothing once it is gone.
    *lebt = false;
    lebt.reset();
}

Bruecke::LinkHaken& Bruecke::linkHaken()
{
    static LinkHaken haken;
    return haken;
}

const std::vector<Bruecke::Zeile>& Bruecke::tabelle()
{
    static const std::vector<Zeile> zeilen {
        { "bereit", false, &Bruecke::beiBereit },
        { "evolveDruck", true, &Bruecke::beiEvolveDruck },
        { "evolveLoslassen", false, &Bruecke::beiEvolveLoslassen },
        { "levelZurueck", true, &Bruecke::beiLevelZurueck },
        { "levelVor", true, &Bruecke::beiLevelVor },
        { "variante", true, &Bruecke::beiVariante },
        { "favorit", false, &Bruecke::beiFavorit },
        { "favoritPin", false, &Bruecke::beiFavoritPin },
        { "hoerSession", false, &Bruecke::beiHoerSession },
        { "hoerAnhoeren", false, &Bruecke::beiHoerAnhoeren },
        { "hoerUrteil", false, &Bruecke::beiHoerUrteil },
        { "hoerVorige", false, &Bruecke::beiHoerVorige },
        { "hoerAnspielen", false, &Bruecke::beiHoerAnspielen },
        { "fokusZurueck", false, &Bruecke::beiFokusZurueck },
        { "fokusHolen", false, &Bruecke::beiFokusHolen },
        { "einfuehrungZu", false, &Bruecke::beiEinfuehrungZu },
        { "einfuehrungVideo", false, &Bruecke::beiEinfuehrungVideo },
        { "einfuehrungHilfe", false, &Bruecke::beiEinfuehrungHilfe },
        { "schichtMute", false, &Bruecke::beiSchicht },
        { "schichtSolo", false, &Bruecke::beiSchichtSolo },
        { "zoneSchloss", false, &Bruecke::beiZoneSchloss },
        { "spurKaputt", false, &Bruecke::beiSpurKaputt },
        { "spurErsetzen", false, &Bruecke::beiSpurErsetzen },
        { "spurEntwickeln", false, &Bruecke::beiSpurEntwickeln },
        { "spurenModus", false, &Bruecke::beiSpurenModus },
        { "zoneNochmal", false, &Bruecke::beiZoneNochmal },
        { "zonenAlle", false, &Bruecke::beiZonenAlle },
        { "zoneMute", false, &Bruecke::beiZoneMute },
        { "zoneSolo", false, &Bruecke::beiZoneSolo },
        { "schichtVorhoer", false, &Bruecke::beiSchichtVorhoer },
        { "bibliothekHolen", false, &Bruecke::beiBibliothekHolen },
        { "bibliothekNehmen", false, &Bruecke::beiBibliothekNehmen },
        { "bibliothekFavorit", false, &Bruecke::beiBibliothekFavorit },
        { "bibliothekVorhoer", false, &Bruecke::beiBibliothekVorhoer },
        { "bibliothekOriginalVorhoer", false, &Bruecke::beiBibliothekOriginalVorhoer },
        { "bibliothekOriginalNehmen", false, &Bruecke::beiBibliothekOriginalNehmen },
        { "schichtPin", false, &Bruecke::beiSchichtPin },
        { "hoerGruende", false, &Bruecke::beiHoerGruende },
        { "hoerWeiter", false, &Bruecke::beiHoerWeiter },
        { "levelSpringen", true, &Bruecke::beiLevelSpringen },
        { "schloss", false, &Bruecke::beiSchloss },
        { "wuerfel", true, &Bruecke::beiWuerfel },
        { "wuerfelZurueck", true, &Bruecke::beiWuerfelZurueck },
        { "schluepfen", true, &Bruecke::beiSchluepfen },
        { "kobbelSaat", false, &Bruecke::kobbelSaat },
        { "blend", false, &Bruecke::beiBlend },
        { "slotWuerfel", false, &Bruecke::beiSlotWuerfel },
        { "offset", false, &Bruecke::beiOffset },
        { "modus", false, &Bruecke::beiModus },
        { "presetLaden", true, &Bruecke::presetLaden },
        { "presetSpeichern", false, &Bruecke::presetSpeichern },
        { "presetAktualisieren", false, &Bruecke::presetAktualisieren },
        { "presetFavorit", false, &Bruecke::presetFavorit },
        { "presetUmbenennen", false, &Bruecke::presetUmbenennen },
        { "presetKategorie", false, &Bruecke::presetKategorie },
        { "presetLoeschen", false, &Bruecke::presetLoeschen },
        { "presetInit", false, &Bruecke::beiPresetInit },
        { "einstellungUndo", false, &Bruecke::beiEinstellungUndo },
        { "einstellungRedo", false, &Bruecke::beiEinstellungRedo },
        { "lautstaerke", false, &Bruecke::beiLautstaerke },
        { "gain", false, &Bruecke::beiGain },
        { "print", true, &Bruecke::beiPrint },
        { "zurueck", true, &Bruecke::beiZurueck },
        { "export", false, &Bruecke::beiExport },
        { "exportZiehen", false, &Bruecke::beiExportZiehen },
        { "spurSchalter", false, &Bruecke::beiSpurSchalter },
        { "spurAusschnitt", false, &Bruecke::beiSpurAusschnitt },
        { "spurAusschnittLive", false, &Bruecke::beiSpurAusschnittLive },
        { "spurPan", false, &Bruecke::beiSpurPan },
        { "spurOktave", false, &Bruecke::beiSpurOktave },
        { "spurLaut", false, &Bruecke::beiSpurLaut },
        { "schichtExport", false, &Bruecke::beiSchichtExport },
        { "reverse", false, &Bruecke::beiReverse },
        { "loop", false, &Bruecke::beiLoop },
        { "multiPoint", false, &Bruecke::beiMultiPoint },
        { "multilevel", false, &Bruecke::beiMultilevel },
        { "layer", false, &Bruecke::beiLayer },
        { "sync", false, &Bruecke::beiSync },
        { "oneShotLaden", false, &Bruecke::oneShotLaden },
        { "oneShotVorhoeren", false, &Bruecke::oneShotVorhoeren },
        { "oneShotEntfernen", false, &Bruecke::oneShotEntfernen },
        { "bibliothekHinzufuegen", false, &Bruecke::beiBibliothekHinzufuegen },
        { "oneShotDateiDialog", false, &Bruecke::beiOneShotDateiDialog },
        { "oneShotOrdnerDialog", false, &Bruecke::beiOneShotOrdnerDialog },
        { "bibliothekOrdnerDatei", false, &Bruecke::bibliothekOrdnerDatei },
        { "bibliothekOrdnerFertig", false, &Bruecke::bibliothekOrdnerFertig },
        { "fuettern", false, &Bruecke::beiFuettern },
        { "taste", false, &Bruecke::taste },
        { "ansicht", false, &Bruecke::beiAnsicht },
        { "param", false, &Bruecke::beiParam },
        { "entwicklerAnsicht", false, &Bruecke::beiEntwicklerAnsicht },
        { "fenster", false, &Bruecke::beiFenster },
        { "fensterZiehen", false, &Bruecke::beiFensterZiehen },
        { "kobbel", false, &Bruecke::beiKobbel },
        { "platzGewaehlt", false, &Bruecke::platzGewaehlt },
    };
    return zeilen;
}

void Bruecke::ereignis (const juce::var& event)
{
    const auto typ = feld (event, "typ");
    const juce::String name = typ.isString() ? typ.toString() : juce::String();
    const Zeitlog::Messung messung ("Bruecke.ereignis");
    if (name.isEmpty())
        return;

    for (const auto& z : tabelle())
    {
        if (name != z.typ)
            continue;
        if (z.druckGesperrt && druckLaeuft())
        {
            druckVerweigern();
            return;
        }
        (this->*z.aktion) (event);
        return;
    }
}

void Bruecke::druckVerweigern()
{
    hinweis (druckHinweis);
    // The page snaps back to the true state.
    for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange", "prints" })
        vergiss (k);
}

void Bruecke::hinweis (const juce::String& text)
{
    hinweisText = text;
    hinweisBis = jetzt() + hinweisDauerMs;
}

void Bruecke::beruehrt()
{
    nachfassen = true;
    nachfassenUm = jetzt() + nachfassenMs;
}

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

void Bruecke::beiBereit (const juce::var&)
{
    bereitErhalten = true;
    rechnetFrist = jetzt() + rechnetGnadeMs;
    bereit();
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
    if (auto& haken = linkHaken())
        haken (produktAdresse);
}

// The processor has no init sound yet; the row waits for it.
void Bruecke::beiPresetInit (const juce::var&) { prozessor->presetInit(); }

void Bruecke::beiAnsicht (const juce::var& event) { mixAnsicht = feldText (event, "name") == "mix"; }

void Bruecke::beiEntwicklerAnsicht (const juce::var&)
{
    if (rueckrufe.entwicklerAnsicht)
        rueckrufe.entwicklerAnsicht();
}

void Bruecke::beiFenster (const juce::var& event)
{
    if (rueckrufe.breiteSetzen)
        rueckrufe.breiteSetzen (feldInt (event, "breite", 0));
}

void Bruecke::beiFensterZiehen (const juce::var&)
{
    if (rueckrufe.fensterZiehen)
        rueckrufe.fensterZiehen();
}

int Bruecke::zustandsGeneration() const { return prozessor->zustandsGeneration.load (std::memory_order_acquire); }

// ---- what the processor does not keep yet --------------------------------------------------

bool Bruecke::druckLaeuft() const
{
    if (druckLaeuftAbfrage)
        return druckLaeuftAbfrage();
    return prozessor->druckLaeuft.load (std::memory_order_acquire);
}
} // namespace kvo::web
