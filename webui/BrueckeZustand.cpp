// The publisher: the instrument's state as named keys, sent to the page when they change.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Seitenwert.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvo::web
{
// Gathers the instrument's state into one object and hands it to sender as "vornaZustand".
// sendeZustand builds the values and passes most of them through schluesselSetzen, which leaves
// out what equals the entry in gesendet, the record of what went out last. A key missing from
// gesendet counts as changed, so forgetting a key is how other code has it sent again.
// sendeSchluessel sends a single key at once and keeps the same record. The smaller methods derive
// single values from the dive and the parameters.
void Bruecke::schluesselSetzen (juce::DynamicObject& o, const juce::String& key, const juce::var& wert, bool voll)
{
    if (! voll)
        if (const auto it = gesendet.find (key); it != gesendet.end() && jsonGleich (it->second, wert))
            return;
    o.setProperty (key, wert);
    gesendet[key] = wert;
}

void Bruecke::sendeSchluessel (const juce::String& key, const juce::var& wert)
{
    // Recorded here too, so the next sendeZustand does not repeat the value.
    gesendet[key] = wert;
    if (! sender)
        return;
    auto* o = new juce::DynamicObject();
    o->setProperty (key, wert);
    sender ("vornaZustand", juce::var (o));
}

int Bruecke::angezeigteEbene() const
{
    const auto& t = prozessor->tauchgang();
    const auto& aktuell = t.levelListe[(std::size_t) t.aktuellerIndex];
    int nr = aktuell.nr;
    // With tracks the deepest part counts: level 2 with zones at 1 and 4 and a tiefe of 3 shows 4.
    // At level 0 this holds only once eiGeholt is set; until then the page keeps showing 0. A
    // listening session shows the plain level number.
    if (t.spurenModus && ! t.hoerLaeuft() && (nr > 0 || t.eiGeholt))
    {
        for (const auto& zone : t.zonen)
            nr = std::max (nr, (int) zone.nr);
        nr = std::max (nr, (int) t.tiefe);
    }
    return nr;
}

int Bruecke::aktuellerModus() const
{
    const auto* p = prozessor->regler().tvnVornaModus;
    // Without the parameter the mode is 1.
    return p != nullptr ? (int) std::nearbyint ((double) p->getIndex()) : 1;
}

int Bruecke::aktuelleSaat() const
{
    const auto& t = prozessor->tauchgang();
    const auto& aktuell = t.levelListe[(std::size_t) t.aktuellerIndex];
    // Above level 0 the level's own seed is shown, at level 0 the dive's.
    if (aktuell.nr > 0)
        return saatKurz (aktuell.saat);
    return saatKurz ((std::uint32_t) t.saat());
}

bool Bruecke::rechnet()
{
    auto& t = prozessor->tauchgang();
    // Each new state generation opens a grace period of rechnetGnadeMs, in which plain background
    // work is not reported as computing.
    if (const int g = zustandsGeneration(); g != rechnetStand)
    {
        rechnetStand = g;
        rechnetFrist = jetzt() + rechnetGnadeMs;
    }
    const bool druck = druckLaeuft();
    const bool spurArbeit = t.hatSpurAuftraege();
    const bool beschaeftigt = t.beschaeftigt();
    const bool aktiv = beschaeftigt || druck || spurArbeit;
    if (rechnetFrist <= 0.0)
        return aktiv;
    // Within the grace period only a print, open presses or track jobs count.
    if (beschaeftigt && jetzt() < rechnetFrist)
        return druck || t.offeneDruecke > 0 || spurArbeit;
    // The period is over, or the dive went idle before its end. Zero switches it off until the
    // generation changes again, so later work on the same state shows at once.
    rechnetFrist = 0.0;
    return aktiv;
}

juce::var Bruecke::hinweisWert() const
{
    // Order of precedence: a timed hint covers the two standing messages until hinweisBis, and a
    // failed level comes before changed settings.
    const auto& t = prozessor->tauchgang();
    if (hinweisText.isNotEmpty() && jetzt() < hinweisBis)
        return hinweisText;
    if (t.fehlschlagGemeldet)
        return "! No audible level came out - tap again or change the settings.";
    if (t.umgebungWeichtAb())
        return "! Changes apply from the next level.";
    return {};
}

bool Bruecke::schalter (const char* id) const
{
    // The raw value is a float: 0.5 and above is on, and an unknown id reads as off.
    const auto* p = prozessor->parameter().getRawParameterValue (id);
    return p != nullptr && p->load() >= 0.5f;
}

void Bruecke::sendeZustand (bool voll)
{
    auto& p = *prozessor;
    auto& t = p.tauchgang();
    auto* o = new juce::DynamicObject();
    // The var owns the object from here on, so it is freed even when nothing is sent at the end.
    const juce::var wurzel (o);
    const auto setze = [&] (const char* key, const juce::var& wert) { schluesselSetzen (*o, key, wert, voll); };

    if (voll)
        o->setProperty ("voll", true);
    // A one-off signal: the page opens the egg.
    if (p.ebenenPlaetze().schluepfenAbholen())
        o->setProperty ("schluepfen", true);

    // A list that goes again is built first: the preset's address below points into it, not into
    // the list before a rename, move or delete.
    const bool listeNeu = gesendet.count ("presets") == 0;
    auto presetListeNeu = listeNeu ? presetsWert() : juce::var();

    // The dive and navigation keys.
    const auto& aktuell = t.levelListe[(std::size_t) t.aktuellerIndex];
    const bool spuren = t.spurenModus;
    const int level = angezeigteEbene();
    setze ("level", level);
    // Zones can lie deeper than t.beste, so the best level is never sent below the shown one.
    setze ("bestLevel", std::max (level, (int) t.beste));
    setze ("kannVor", t.hatNaechsten());
    // With tracks, EVOLVE is open from level 1 on outside a listening session; otherwise the dive
    // decides.
    setze ("kannEvolve", spuren && ! t.hoerLaeuft() && aktuell.nr >= 1 ? true : t.bereit());
    // The same history that levelZurueckSchritt steps through in each mode.
    setze ("kannZurueck", spuren ? ! t.spurVerlauf.empty() : t.aktuellerIndex > 0);
    setze ("modus", aktuellerModus());
    setze ("seed", aktuelleSaat());
    setze ("kobbelSaat", kobbelSaatWert());
    setze ("preset", presetWert());
    setze ("veraendert", veraendertWert());
    setze ("blend", platzWerte (pid::smpBlend, 100.0));
    setze ("offset", platzWerte (pid::smpOffset, 1.0));
    setze ("slotWuerfel", platzWerte (pid::smpSlotWuerfel, 1.0));
    // vorschlag counts from 0, the page from 1. A level without variants reads as 1 of 1.
    setze ("variante", objekt ({ { "nr", (int) aktuell.vorschlag + 1 },
                                 { "von", std::max (1, (int) aktuell.varianten.size()) } }));
    setze ("favoritenMax", tvn::Tauchgang::maxFavoriten);
    setze ("pinMax", 5);

    // A new message of the processor becomes the hint once.
    if (const int z = p.hoersitzung().hoerMeldungStand(); z != meldungsZaehler)
    {
        // The counter moves on even when the text is empty, so a message is looked at once.
        meldungsZaehler = z;
        if (const auto text = p.hoersitzung().hoerMeldung(); text.isNotEmpty())
            hinweis (text);
    }

    const auto hoer = hoerWert();
    // Compared as text with hoerText, not through gesendet: forgetting the key "hoer" there would
    // not send it again.
    if (auto text = jsonEinzeilig (hoer); voll || text != hoerText)
    {
        hoerText = std::move (text);
        o->setProperty ("hoer", hoer);
    }

    setze ("favoriten", favoritenWert());
    setze ("schichten", schichtenWert());
    setze ("zonen", zonenWert());
    // Must follow "schichten": schichtenWert sets herkunftAnteil as a side effect, and an earlier
    // read would send the share of the previous pass.
    setze ("herkunftAnteil", herkunftAnteil);

    setze ("halten", objekt ({ { "taktMs", 700.0 }, { "wartet", t.wartet() } }));
    setze ("kannUndo", kannUndo());
    setze ("kannWuerfelZurueck", p.wuerfelbecher().wuerfelZustand().vorhanden);
    setze ("kannRedo", kannRedo());
    // Rounded, so that tiny movements do not count as a change in every pass.
    setze ("lautstaerke", rundeAuf (p.audioseite().lautstaerkeDb(), 1));
    setze ("gain", (int) std::lround (p.audioseite().ausgabeGainDb()));
    setze ("schloesser", schloesserWert());
    setze ("rechnet", rechnet());
    const auto arbeit = t.arbeit();
    setze ("arbeit", objekt ({ { "von", (int) arbeit.von }, { "offen", (int) arbeit.offen } }));
    setze ("klangBereit", klangBereit());
    setze ("kannUpdate", kannUpdate());
    setze ("kannUndoPrint", t.kannDruckZuruecknehmen());
    setze ("prints", (int) t.druckSicherungen.size());
    // True as soon as one slot holds a buffer with channels and samples; the loop stops there.
    bool klingt = false;
    for (int i = 0; i < kvo::SampleStimmen::slotZahl && ! klingt; ++i)
        if (const auto d = p.stimmen().klangIn (i))
            klingt = d->puffer.getNumChannels() > 0 && d->puffer.getNumSamples() > 0;
    setze ("tasten", objekt ({ { "n", std::min (8, p.audioseite().gehalteneNotenZahl()) },
                               { "anschlag", p.audioseite().anschlagZahl() },
                               { "klingt", klingt } }));
    setze ("hinweis", hinweisWert());

    setze ("reverse", schalter (pid::smpReverse));
    setze ("loop", schalter (pid::smpLoop));
    setze ("multiPoint", schalter (pid::smpMultiPunkt));
    setze ("multilevel", schalter (pid::smpMulti));
    setze ("sync", schalter (pid::tvnSync));
    setze ("layer", schalter (pid::smpLayer));

    setze ("tempoJetzt", rundeAuf (p.aktuellesTempo().load(), 1));
    setze ("tempoVomWirt", p.audioseite().hostTempoDa());
    setze ("tempoEbene", aktuell.nr >= 1 ? rundeAuf (t.aktuellesBpm(), 1) : 0.0);
    setze ("syncGedehnt", p.klangUebergabe().syncGedehnt());
    setze ("welleStart", rundeAuf (welleStart(), 4));
    setze ("welleEnde", rundeAuf (welleEnde(), 4));

    auto* fx = new juce::DynamicObject();
    auto* mix = new juce::DynamicObject();
    // Both groups need an owner of their own, since an empty one is not attached to the root
    // below.
    const juce::var fxWert (fx), mixWert (mix);
    seitenParameter (*o, *fx, *mix, voll);
    // A full send always carries both groups, so the page never lacks them.
    if (voll || ! fx->getProperties().isEmpty())
        o->setProperty ("fx", fxWert);
    if (voll || ! mix->getProperties().isEmpty())
        o->setProperty ("mix", mixWert);

    const auto anzeige = p.oneShots().anzeige();
    // The display is compared by pointer, so the slots value is built only for a new one. While
    // there is none, "slots" stays unrecorded and is tried again in the next pass.
    if (voll || anzeige != letzteAnzeige || gesendet.count ("slots") == 0)
    {
        letzteAnzeige = anzeige;
        if (anzeige != nullptr)
        {
            const auto wert = slotsWert (*anzeige);
            o->setProperty ("slots", wert);
            gesendet["slots"] = wert;
        }
    }

    // For values too costly to build and compare each time: they go out only when their key is
    // missing from gesendet, and voll alone does not bring them back.
    const auto liste = [&] (const char* key, juce::var wert) {
        o->setProperty (key, wert);
        gesendet[key] = std::move (wert);
    };
    if (listeNeu)
        liste ("presets", std::move (presetListeNeu));
    if (gesendet.count ("bibliothek") == 0)
        liste ("bibliothek", bibliothekWert());

    // The collection's file time is looked at no more than once in 2000 ms, not on every tick.
    if (! voll && jetzt() >= sammlungPruefung)
    {
        sammlungPruefung = jetzt() + 2000.0;
        if (sammlungDateiZeit() != sammlungZeit)
            vergiss ("collection");
    }
    if (gesendet.count ("collection") == 0)
    {
        // The time is taken before the value is built: a change of the file in between then shows
        // up as a different time at the next check.
        sammlungZeit = sammlungDateiZeit();
        // Anything but an array is not recorded, so the next pass tries again.
        if (auto wert = sammlungWert(); wert.isArray())
            liste ("collection", std::move (wert));
        else
            sammlungZeit = 0;
    }

    // An unchanged state sends no message at all.
    if (! o->getProperties().isEmpty() && sender)
        sender ("vornaZustand", wurzel);
}
} // namespace kvo::web
