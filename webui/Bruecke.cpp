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
    : prozessor (&p), sender (std::move (s)), uhr (u ? std::move (u) : Uhr (&Zeitlog::standardUhr))
{
    stand = zustandsGeneration();
    rechnetStand = stand;
    meldungsZaehler = p.hoerMeldungStand();
}

Bruecke::~Bruecke()
{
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
        { "schichtMute", false, &Bruecke::offen },
        { "schichtSolo", false, &Bruecke::offen },
        { "zoneSchloss", false, &Bruecke::offen },
        { "spurKaputt", false, &Bruecke::offen },
        { "spurErsetzen", false, &Bruecke::offen },
        { "spurEntwickeln", false, &Bruecke::offen },
        { "spurenModus", false, &Bruecke::offen },
        { "zoneNochmal", false, &Bruecke::offen },
        { "zonenAlle", false, &Bruecke::offen },
        { "zoneMute", false, &Bruecke::offen },
        { "zoneSolo", false, &Bruecke::offen },
        { "schichtVorhoer", false, &Bruecke::offen },
        { "bibliothekHolen", false, &Bruecke::offen },
        { "bibliothekNehmen", false, &Bruecke::offen },
        { "bibliothekFavorit", false, &Bruecke::offen },
        { "bibliothekVorhoer", false, &Bruecke::offen },
        { "bibliothekOriginalVorhoer", false, &Bruecke::offen },
        { "bibliothekOriginalNehmen", false, &Bruecke::offen },
        { "schichtPin", false, &Bruecke::offen },
        { "hoerGruende", false, &Bruecke::beiHoerGruende },
        { "hoerWeiter", false, &Bruecke::beiHoerWeiter },
        { "levelSpringen", true, &Bruecke::beiLevelSpringen },
        { "schloss", false, &Bruecke::offen },
        { "wuerfel", true, &Bruecke::offen },
        { "wuerfelZurueck", true, &Bruecke::offen },
        { "schluepfen", true, &Bruecke::beiSchluepfen },
        { "kobbelSaat", false, &Bruecke::offen },
        { "blend", false, &Bruecke::offen },
        { "slotWuerfel", false, &Bruecke::offen },
        { "offset", false, &Bruecke::offen },
        { "modus", false, &Bruecke::beiModus },
        { "presetLaden", true, &Bruecke::offen },
        { "presetSpeichern", false, &Bruecke::offen },
        { "presetAktualisieren", false, &Bruecke::offen },
        { "presetFavorit", false, &Bruecke::offen },
        { "presetUmbenennen", false, &Bruecke::offen },
        { "presetKategorie", false, &Bruecke::offen },
        { "presetLoeschen", false, &Bruecke::offen },
        { "presetInit", false, &Bruecke::beiPresetInit },
        { "einstellungUndo", false, &Bruecke::offen },
        { "einstellungRedo", false, &Bruecke::offen },
        { "lautstaerke", false, &Bruecke::offen },
        { "gain", false, &Bruecke::offen },
        { "print", true, &Bruecke::offen },
        { "zurueck", true, &Bruecke::beiZurueck },
        { "export", false, &Bruecke::offen },
        { "exportZiehen", false, &Bruecke::offen },
        { "spurSchalter", false, &Bruecke::offen },
        { "spurAusschnitt", false, &Bruecke::offen },
        { "spurAusschnittLive", false, &Bruecke::offen },
        { "spurPan", false, &Bruecke::offen },
        { "spurOktave", false, &Bruecke::offen },
        { "spurLaut", false, &Bruecke::offen },
        { "schichtExport", false, &Bruecke::offen },
        { "reverse", false, &Bruecke::offen },
        { "loop", false, &Bruecke::offen },
        { "multiPoint", false, &Bruecke::offen },
        { "multilevel", false, &Bruecke::offen },
        { "layer", false, &Bruecke::offen },
        { "sync", false, &Bruecke::offen },
        { "oneShotLaden", false, &Bruecke::offen },
        { "oneShotVorhoeren", false, &Bruecke::offen },
        { "oneShotEntfernen", false, &Bruecke::offen },
        { "bibliothekHinzufuegen", false, &Bruecke::offen },
        { "oneShotDateiDialog", false, &Bruecke::offen },
        { "oneShotOrdnerDialog", false, &Bruecke::offen },
        { "bibliothekOrdnerDatei", false, &Bruecke::offen },
        { "bibliothekOrdnerFertig", false, &Bruecke::offen },
        { "fuettern", false, &Bruecke::offen },
        { "taste", false, &Bruecke::offen },
        { "ansicht", false, &Bruecke::beiAnsicht },
        { "param", false, &Bruecke::offen },
        { "entwicklerAnsicht", false, &Bruecke::beiEntwicklerAnsicht },
        { "fenster", false, &Bruecke::beiFenster },
        { "fensterZiehen", false, &Bruecke::beiFensterZiehen },
        { "kobbel", false, &Bruecke::beiKobbel },
        { "platzGewaehlt", false, &Bruecke::offen },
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
    sendeZustand (true);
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
void Bruecke::beiPresetInit (const juce::var&) {}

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

// ---- what the processor does not keep yet --------------------------------------------------

int Bruecke::zustandsGeneration() const { return 0; }

bool Bruecke::druckLaeuft() const { return druckLaeuftAbfrage && druckLaeuftAbfrage(); }
} // namespace kvo::web
