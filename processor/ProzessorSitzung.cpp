// The listening session on the processor: offers, judgements, reasons, decisions, runs and
// rounds, the two kinds of repetition, and every step written to the session log.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"
#include "processor/ReglerLesen.h"

#include "Kern/Ebenen/ModusZiele.h"
#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "session/AngebotsFueller.h"
#include "session/DateiKennung.h"
#include "session/HoerWoerter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both texts are written into each offer entry, so a log shows which build produced it.
constexpr const char* motorBau = "037298b_2026-11-10";
constexpr const char* pluginVersion = "1.0.1";
// The index is the audition style, 0 to 4. The clamps in hoerAnspielen must match the number of
// words here.
constexpr const char* anspielWoerter[] { "tief", "mittel", "hoch", "akkord", "akkordTief" };

// The var takes shared ownership of the new object, so copies of the entry refer to the same
// fields and nobody deletes it by hand.
juce::var neuerEintrag (const char* typ)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("typ", typ);
    return juce::var (o);
}

// Requires a var that holds an object, as those from neuerEintrag do; with another kind the
// pointer would be null.
juce::DynamicObject& objekt (const juce::var& v) { return *v.getDynamicObject(); }

juce::String hex (std::uint32_t wert) { return juce::String::toHexString (static_cast<juce::int64> (wert)); }

// Widened before it becomes text, so a large seed stays positive: 4294967295 is not written as -1.
juce::String saatText (std::uint32_t saat) { return juce::String (static_cast<juce::int64> (saat)); }

juce::Array<juce::var> zahlen (const std::vector<int>& liste)
{
    juce::Array<juce::var> a;
    for (const int z : liste)
        a.add (z);
    return a;
}

// Drops the oldest entries, since new ones are appended at the end. With 12 entries and a limit of
// 10 the first two go.
template <typename Liste>
void kuerzen (Liste& liste, int hoechstens)
{
    if (static_cast<int> (liste.size()) > hoechstens)
        liste.erase (liste.begin(), liste.end() - hoechstens);
}

// A round has one vote for each variant on offer, so the votes give the number of positions.
int positionen (const tvn::Tauchgang::HoerStand& h) { return static_cast<int> (h.urteile.size()); }

// A slot counts as filled by its samples, not by its name or path.
bool hatKlang (const kvo::OneShot& p) { return p.roh.getNumSamples() > 0; }
} // namespace

void TesselAudioProcessor::hoerLoggen (juce::var eintrag, HoerProtokoll::Fueller fueller)
{
    // Off, the session leaves no trace.
    if (tauchgang.hoerModus)
        hoerProtokoll.schreiben (std::move (eintrag), std::move (fueller));
}

// The text is stored before the counter rises, so whoever sees the new count also finds this text
// or a later one.
void TesselAudioProcessor::hoerMeldungSetzen (const juce::String& text)
{
    hoerMeldungText.store (std::make_shared<const juce::String> (text), std::memory_order_release);
    hoerMeldungZaehler.fetch_add (1, std::memory_order_acq_rel);
}

juce::String TesselAudioProcessor::hoerMeldung() const
{
    return *hoerMeldungText.load (std::memory_order_acquire);
}

// The tester's own rating is finer than the round's vote. With vote -1 and own rating -2 the word
// for -2 is used; if the vote has since become 1, the signs differ and the vote decides. An index
// outside the round gives the word for 0.
juce::String TesselAudioProcessor::hoerWort (const tvn::Tauchgang::HoerStand& runde, int i) const
{
    if (i < 0 || i >= positionen (runde))
        return vielfaltName (0, hoerEinstellungen.kriterium);
    const int stimme = runde.urteile[static_cast<std::size_t> (i)];
    // The tester's own rating is kept while the round's vote still says the same.
    int bewertung = stimme;
    if (i < static_cast<int> (hoerBewertungen.size()))
    {
        const int eigen = hoerBewertungen[static_cast<std::size_t> (i)];
        if ((eigen > 0) == (stimme > 0) && (eigen < 0) == (stimme < 0))
            bewertung = eigen;
    }
    return vielfaltName (bewertung, hoerEinstellungen.kriterium);
}

// Shared by skipped and decided rounds. It takes the round as a parameter because the dive has
// already moved on when the entry is written.
void TesselAudioProcessor::rundeEintragen (juce::DynamicObject& o, const tvn::Tauchgang::HoerStand& runde) const
{
    juce::Array<juce::var> urteile;
    for (int i = 0; i < positionen (runde); ++i)
        urteile.add (hoerWort (runde, i));
    o.setProperty ("urteile", urteile);
    o.setProperty ("angehoert", zahlen (runde.spielZaehler));
    // Correct only if startMs was taken from the same millisecond counter.
    o.setProperty ("dauerMs", juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - runde.startMs));
}

// Does nothing while a session runs. The order matters: settings first, then session mode, then
// the choice of run, because naechsterDurchlauf reads the chosen mode, category and strangeness.
void TesselAudioProcessor::hoerSessionBeginnen (const juce::var& rundenObjekt)
{
    if (tauchgang.hoerModus)
        return;
    auto& e = hoerEinstellungen;
    e.rundeAnwenden (rundenObjekt);
    e.ausstehendeRunde = rundenObjekt["danach"];
    e.durchlaufGesetzt = false;
    e.fortsetzen();
    // Counts the decisions left until an earlier judgement may be planted again.
    wiederholungIn = e.wiederholenAlle;
    // A run judges one level at a time, not five tracks.
    tauchgang.spurenModus = false;
    tauchgang.hoerModus = true;
    e.durchlaufWaehlen();
    naechsterDurchlauf();
}

// Ends the session in an order that keeps the log complete, then gives the dive back the
// processor's own track mode.
void TesselAudioProcessor::hoerSessionBeenden()
{
    if (! tauchgang.hoerModus)
        return;
    // The open offer and pending reasons must be logged while the mode is still on, since
    // hoerLoggen drops entries without it.
    if (tauchgang.hoerLaeuft())
        angebotAbschliessen();
    offeneGruendeLoggen();
    hoerMeldungSetzen ({});
    hoerEinstellungen.durchlaufGesetzt = false;
    tauchgang.hoerModus = false;
    // Closing the offer may leave a round running; with the mode off it is moved on without a log
    // entry.
    if (tauchgang.hoerLaeuft())
        tauchgang.hoerNaechste (-1);
    tauchgang.spurenModus = spurenModus;
    if (tauchgang.meldeKlang)
        tauchgang.meldeKlang();
}

// Prepares the run that durchlaufWaehlen picked: slots emptied, parameters set, dive history
// reset. It then waits for a one-shot, which durchlaufBeginnen receives.
void TesselAudioProcessor::naechsterDurchlauf()
{
    auto& e = hoerEinstellungen;
    tauchgang.deckeSchalter = e.decke;
    // Slot by slot, so the voices never hold a one-shot that the slots no longer have.
    for (int platz = 0; platz < kvo::OneShotPlaetze::anzahlPlaetze; ++platz)
        if (hatKlang (oneShots.platz (platz)))
        {
            oneShots.leeren (platz, true);
            presetVerwaltung().fehlendesSampleVergessen (platz);
            ladeEbenenInStimmen();
        }

    // The parameter holds an index, the settings a mode, so the six indices are searched for the
    // one that maps to it.
    for (int i = 0; i < 6; ++i)
        if (tvn::Tauchgang::modusAusIndex (i) == e.modus && regler.tvnVornaModus != nullptr)
            regler::inGeste (regler.tvnVornaModus, static_cast<float> (i));
    regler::inGeste (regler.tvnStrange, static_cast<float> (e.strange));

    // Only now, with the slots empty and the parameters set, is the source built and the history
    // cleared, so the new run starts without the previous one's sounds.
    quelleBauen();
    tauchgang.setzeVerlaufZurueck();
    chaosAusZustand.clear();
    // While this is set, durchlaufBeginnen takes the next loaded one-shot as the start of the run.
    e.wartetAufShot = true;
    e.shotName = {};
    e.shotPfad = {};
    e.shotKennung = 0;
    hoerMeldungSetzen ("Round " + juce::String (e.runde) + " (judge: " + kriteriumName (e.kriterium)
                       + "). Next run: " + kvo::rek::mk::modusName (e.modus) + " - feed ONE "
                       + hoerKategorieName (e.kategorie) + " one-shot to the egg (any you like).");
}

// Expects the slot that has just been filled. The first call after naechsterDurchlauf starts the
// run; later ones only check that a single slot is in use.
void TesselAudioProcessor::durchlaufBeginnen (int platz)
{
    auto& e = hoerEinstellungen;
    if (! e.durchlaufGesetzt || ! tauchgang.hoerModus || platz < 0 || platz >= kvo::OneShotPlaetze::anzahlPlaetze)
        return;
    if (! e.wartetAufShot)
    {
        int belegt = 0;
        for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
            belegt += hatKlang (oneShots.platz (i)) ? 1 : 0;
        if (belegt > 1)
            hoerMeldungSetzen ("Only ONE one-shot per run, please - remove the others.");
        return;
    }

    e.wartetAufShot = false;
    const auto& shot = oneShots.platz (platz);
    e.shotPfad = shot.pfad;
    // A slot without a name is logged under its file name. The path may be empty or relative,
    // hence the unchecked file.
    e.shotName = shot.name.isNotEmpty() ? shot.name : juce::File::createFileWithoutCheckingPath (shot.pfad).getFileName();
    // A fingerprint needs a real file; without an absolute path 0 is logged.
    e.shotKennung = juce::File::isAbsolutePath (shot.pfad) ? dateiKennung (juce::File (shot.pfad)) : 0u;

    const auto schluessel = durchlaufSchluessel (e.modus, e.kategorie);
    // Looked up with find, so that asking does not create a counter for a pair not yet judged.
    const auto bisher = e.zaehler.find (schluessel);
    auto eintrag = neuerEintrag ("durchlauf");
    auto& o = objekt (eintrag);
    o.setProperty ("durchlauf", schluessel);
    o.setProperty ("modusName", kvo::rek::mk::modusName (e.modus));
    o.setProperty ("kategorie", hoerKategorieName (e.kategorie));
    o.setProperty ("name", e.shotName);
    o.setProperty ("pfad", e.shotPfad);
    o.setProperty ("kennung", hex (e.shotKennung));
    o.setProperty ("bisher", bisher != e.zaehler.end() ? bisher->second : 0);
    hoerLoggen (eintrag);

    // A start level below 1 needs no dive beforehand, so judging can begin at once.
    if (e.startEbene < 1)
    {
        hoerMeldungSetzen ("Go! Tap EVOLVE and judge each variant (YES / NO).");
        return;
    }
    tauchgang.bestelleVarianten (e.startEbene);
    hoerMeldungSetzen ("Diving to level " + juce::String (e.startEbene)
                       + " first (this takes a while) - then tap EVOLVE and judge each variant.");
    auto vor = neuerEintrag ("vortauchen");
    objekt (vor).setProperty ("bis", e.startEbene);
    hoerLoggen (vor);
}

// Records a new offer in full, so that the sound can be traced from its settings, path and
// sources. It also plans the repetitions and must therefore run before the tester judges. Each
// call takes a new offer number, so it belongs once to each offer.
void TesselAudioProcessor::angebotLoggen()
{
    if (! tauchgang.hoerModus || ! tauchgang.hoerLaeuft())
        return;
    auto& t = tauchgang;
    auto& e = hoerEinstellungen;
    // Plays, votes, reasons and decisions that follow are logged under this number.
    const int angebot = ++hoerProtokoll.angebotNr;
    auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    const int motorModus = tvn::Tauchgang::modusAusIndex (l.modus);

    auto eintrag = neuerEintrag ("angebot");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", angebot);
    o.setProperty ("motor", kvo::rek::motorKennung());
    o.setProperty ("motorBau", motorBau);
    o.setProperty ("plugin", pluginVersion);
    o.setProperty ("rate", l.aktuelleRate());
    o.setProperty ("ebene", l.nr);
    o.setProperty ("saat", saatText (l.saat));
    o.setProperty ("vorschlagAb", t.hoer.vorschlagBasis);
    o.setProperty ("modus", l.modus);
    o.setProperty ("modusName", kvo::rek::mk::modusName (motorModus));
    o.setProperty ("motorModus", motorModus);
    o.setProperty ("typWahl", "ANY");
    o.setProperty ("strange", l.strange);
    o.setProperty ("wurzel", l.wurzel);
    o.setProperty ("bpm", l.bpm);
    o.setProperty ("ebene0Pruefwert", hex (t.levelListe.front().pruefwert()));
    // Positions count from 0 in the round and from 1 in the log; -1 for none thus becomes 0.
    o.setProperty ("waechterWahl", t.hoer.standard + 1);
    o.setProperty ("variantenGewuenscht", t.gewuenschteVarianten());
    o.setProperty ("variantenGeliefert", static_cast<int> (l.varianten.size()));
    if (l.quelle != nullptr)
    {
        o.setProperty ("poolGroesse", static_cast<int> (l.quelle->oneShots.size()));
        juce::Array<juce::var> kennungen;
        for (const auto k : l.quelle->kennungListe)
            kennungen.add (hex (k));
        o.setProperty ("poolKennungen", kennungen);
        o.setProperty ("eigenesOriginal", l.quelle->ausKlang);
    }

    // Judgement repetition first: it plants a slot, which keeps a ceiling repetition out.
    wiederholungEinplanen();
    deckeWiederholungPruefen();
    // Reset only after the planning, because a repeated round may have a different number of
    // variants.
    hoerBewertungen.assign (t.hoer.urteile.size(), 0);

    // Set when deckeWiederholungPruefen has just replaced the round with an earlier one.
    if (t.hoer.wiederholung)
    {
        o.setProperty ("wiederholungVon", wiederholtesAngebot);
        o.setProperty ("wiederholungEbene", wiederholteEbene);
    }
    // Says which variant was planted and what was said about it before.
    if (offeneWiederholung.isObject())
        o.setProperty ("wiederholung", offeneWiederholung);
    if (e.durchlaufGesetzt)
    {
        o.setProperty ("runde", e.runde);
        o.setProperty ("durchlauf", durchlaufSchluessel (e.modus, e.kategorie));
        o.setProperty ("kategorie", hoerKategorieName (e.kategorie));
    }

    // The chain of steps that leads to the current level; the level itself is left out, since the
    // entry already describes it.
    juce::Array<juce::var> weg;
    for (const auto& s : t.entwurfListe())
    {
        if (s.nr == l.nr)
            continue;
        auto* w = new juce::DynamicObject();
        w->setProperty ("nr", s.nr);
        w->setProperty ("saat", saatText (static_cast<std::uint32_t> (s.saat)));
        w->setProperty ("vorschlag", s.vorschlag);
        w->setProperty ("modus", s.modus);
        w->setProperty ("strange", s.strange);
        w->setProperty ("richtung", s.richtung);
        w->setProperty ("decke", s.deckeOffen);
        w->setProperty ("wurzel", s.wurzel);
        w->setProperty ("bpm", s.bpm);
        weg.add (juce::var (w));
    }
    o.setProperty ("weg", weg);
    // The path is complete if each earlier level has its step: level 3 needs two entries.
    o.setProperty ("wegVollstaendig", l.nr == weg.size() + 1);

    juce::Array<juce::var> shots;
    for (int i = 0; i < kvo::OneShotPlaetze::anzahlPlaetze; ++i)
    {
        const auto& p = oneShots.platz (i);
        if (! hatKlang (p))
            continue;
        auto* s = new juce::DynamicObject();
        s->setProperty ("platz", i + 1);
        s->setProperty ("name", p.name);
        s->setProperty ("pfad", p.pfad);
        // One value is computed from the samples in the slot, the other from the file on disk, so
        // a later change to the file can be noticed.
        s->setProperty ("pruefwert", hex (kvo::audioPruefwert (p.roh)));
        s->setProperty ("kennung", hex (juce::File::isAbsolutePath (p.pfad) ? dateiKennung (juce::File (p.pfad)) : 0u));
        shots.add (juce::var (s));
    }
    o.setProperty ("oneShots", shots);

    auto* einstellungen = new juce::DynamicObject();
    // Parameters are logged in their real range rather than as 0 to 1; those without a range are
    // skipped.
    for (auto* p : getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            einstellungen->setProperty (r->paramID, r->convertFrom0to1 (r->getValue()));
    o.setProperty ("einstellungen", juce::var (einstellungen));

    const bool deckeVergleich = ! t.hoer.deckeKlaenge.empty();
    o.setProperty ("deckeVergleich", deckeVergleich);
    o.setProperty ("sortiert", t.hoer.alleBewertbar);
    juce::Array<juce::var> reihenfolge;
    for (const int r : t.hoer.reihenfolge)
        reihenfolge.add (r + 1);
    o.setProperty ("reihenfolge", reihenfolge);

    // Keeps the variants' place before the writer's stamps; the filler sets them.
    o.setProperty ("varianten", juce::Array<juce::var>());

    // The filler may run later than this method, so it gets its own set of data instead of
    // references into the round. The set is filled after the planning and therefore includes a
    // planted variant.
    AngebotsVarianten daten;
    daten.vielfalt = e.kriterium == "vielfalt";
    if (daten.vielfalt)
    {
        daten.vorige = t.vorherigerKlang();
        // The marker is set only if there is a previous sound to compare with; otherwise the field
        // is null.
        o.setProperty ("rezeptVorige", daten.vorige != nullptr ? juce::var ("@@roh:vorige@@") : juce::var());
    }
    daten.varianten = l.varianten;
    daten.vorschlagAb = t.hoer.vorschlagBasis;
    daten.motorModus = motorModus;
    daten.wurzel = l.wurzel;
    daten.rate = l.aktuelleRate();
    daten.wiederholtePosition = t.hoer.waechterPos;
    daten.reihenfolge = t.hoer.reihenfolge;
    daten.deckeVergleich = deckeVergleich;
    hoerLoggen (eintrag, rezeptEintragen (std::move (daten)));
}

// variante counts from 1; 0 or less leaves the playing variant as it is. The result is the word
// for the style asked for before this one.
juce::String TesselAudioProcessor::hoerAnspielen (int variante, int art)
{
    if (variante > 0 && tauchgang.hoerLaeuft())
        hoerAnhoeren (variante - 1);
    const int neu = juce::jlimit (0, 4, art);
    // The audio side takes a request and leaves -1: the style before is then the last one asked.
    const int vorher = audioseiteTeil.anspielArtTauschen (neu);
    // If the previous request is still waiting, the exchange returns its style. If it was already
    // taken, the result is -1 and the remembered style counts.
    const int alt = vorher >= 0 ? vorher : letzteAnspielArt;
    letzteAnspielArt = neu;
    if (tauchgang.hoerModus)
    {
        auto eintrag = neuerEintrag ("anspielen");
        auto& o = objekt (eintrag);
        o.setProperty ("angebot", hoerProtokoll.angebotNr);
        o.setProperty ("variante", variante >= 1 ? variante : tauchgang.hoer.gespielt + 1);
        o.setProperty ("art", anspielWoerter[neu]);
        hoerLoggen (eintrag);
    }
    return anspielWoerter[juce::jlimit (0, 4, alt)];
}

// A refused play leaves no entry, so the log holds only plays that took place.
bool TesselAudioProcessor::hoerAnhoeren (int i)
{
    if (! tauchgang.hoerSpiele (i))
        return false;
    const auto& h = tauchgang.hoer;
    auto eintrag = neuerEintrag ("anhoeren");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", hoerProtokoll.angebotNr);
    o.setProperty ("variante", i + 1);
    o.setProperty ("mal", i < static_cast<int> (h.spielZaehler.size()) ? h.spielZaehler[static_cast<std::size_t> (i)] : 0);
    hoerLoggen (eintrag);
    return true;
}

// Lets the tester hear the level before the current one for comparison. No vote changes, and the
// log marks the play as variant 0.
bool TesselAudioProcessor::hoerVorige()
{
    auto& t = tauchgang;
    if (! t.hoerHatVorgaenger())
        return false;
    const auto index = static_cast<std::size_t> (t.aktuellerIndex);
    // The check above guarantees a level before this one, so the index cannot fall below 0.
    const auto& vorher = t.levelListe[index - 1];
    // The earlier sound is put in the current level's place, which is what the voices play;
    // meldeKlang then announces it.
    t.levelListe[index].klang = vorher.aktuellerKlang();
    t.hoer.vorigeLaeuft = true;
    ++t.hoer.vorigeZaehler;
    if (t.meldeKlang)
        t.meldeKlang();

    auto eintrag = neuerEintrag ("anhoeren");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", hoerProtokoll.angebotNr);
    o.setProperty ("variante", 0);
    o.setProperty ("vorige", true);
    o.setProperty ("mal", t.hoer.vorigeZaehler);
    hoerLoggen (eintrag);
    return true;
}

// Takes one rating and ends the round as soon as the votes settle it.
bool TesselAudioProcessor::hoerUrteil (int i, int bewertung)
{
    auto& h = tauchgang.hoer;
    if (! tauchgang.hoerLaeuft() || i < 0 || i >= positionen (h))
        return false;
    // The rating keeps its finer step and the vote only its sign: -2 is stored as rating -2 and
    // vote -1, while 5 becomes 1 in both.
    const int eigen = juce::jlimit (-2, 1, bewertung);
    const auto stelle = static_cast<std::size_t> (i);
    h.urteile[stelle] = juce::jlimit (-1, 1, eigen);
    if (hoerBewertungen.size() < h.urteile.size())
        hoerBewertungen.resize (h.urteile.size(), 0);
    hoerBewertungen[stelle] = eigen;

    auto eintrag = neuerEintrag ("urteil");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", hoerProtokoll.angebotNr);
    o.setProperty ("variante", i + 1);
    o.setProperty ("urteil", hoerWort (h, i));
    o.setProperty ("mal", stelle < h.spielZaehler.size() ? h.spielZaehler[stelle] : 0);
    if (i == h.waechterPos)
        o.setProperty ("wiederholung", true);
    // Logged before the votes are counted, so the judgement stands before the decision it may
    // trigger.
    hoerLoggen (eintrag);

    // einziges holds the last liked position, which means something only when exactly one is
    // liked.
    int offen = 0, gemocht = 0, einziges = -1;
    for (int k = 0; k < positionen (h); ++k)
    {
        const int u = h.urteile[static_cast<std::size_t> (k)];
        offen += u == 0 ? 1 : 0;
        if (u > 0)
        {
            ++gemocht;
            einziges = k;
        }
    }
    // Votes 1, -1, -1 take the first variant, and three times -1 rejects the offer. With two or
    // more liked, the round stays open until hoerWaehlen names one.
    if (offen == 0 && gemocht == 1)
        entscheiden (einziges, "einJa");
    else if (offen == 0 && gemocht == 0)
        entscheiden (-1, "alleNein");
    return true;
}

// Settles a round with several liked variants. Only a variant with a yes can be chosen; -1 reports
// a refusal, but also a decision that brought no new choice.
int TesselAudioProcessor::hoerWaehlen (int i)
{
    const auto& h = tauchgang.hoer;
    if (! tauchgang.hoerLaeuft() || i < 0 || i >= positionen (h) || h.urteile[static_cast<std::size_t> (i)] <= 0)
        return -1;
    return entscheiden (i, "gewaehlt");
}

// Stores reasons and a note for a variant of the running offer or the one just before it; older
// offers are refused. An offer number of 0 or less means the running one, or the previous one if
// no round is running.
bool TesselAudioProcessor::hoerGruende (int angebot, int variante, const juce::StringArray& gruende,
                                        const juce::String& notiz)
{
    const bool laeuft = tauchgang.hoerLaeuft();
    const int jetzig = hoerProtokoll.angebotNr;
    if (angebot <= 0)
        angebot = laeuft ? jetzig : vorigesAngebot.angebot;

    int zahl = 0;
    if (laeuft && angebot == jetzig)
        zahl = positionen (tauchgang.hoer);
    else if (angebot > 0 && angebot == vorigesAngebot.angebot)
        zahl = vorigesAngebot.varianten;
    else
        return false;
    if (variante < 1 || variante > zahl)
        return false;

    // The key joins offer and variant, for example 7|2. offeneGruendeLoggen takes it apart again,
    // so both must use the same sign.
    const auto schluessel = juce::String (angebot) + "|" + juce::String (variante);
    // A note still waiting for another variant is written first, so it does not get lost when the
    // pending key changes.
    if (offenerGrund.isNotEmpty() && offenerGrund != schluessel)
        offeneGruendeLoggen();

    juce::StringArray bekannt;
    // Unknown words are dropped and duplicates kept once, in the order they came in.
    for (const auto& g : gruende)
        for (const auto& [name, text] : gruendeText())
            if (g == name && ! bekannt.contains (name))
                bekannt.add (name);

    // Creates an empty entry at first use, so a first call with a note but no reasons counts as
    // unchanged.
    auto& eintrag = hoerGruendeListe[schluessel];
    const bool gleich = eintrag.gruende == bekannt;
    eintrag.gruende = bekannt;
    eintrag.notiz = notiz.substring (0, 500).trim();
    // If only the note can have changed, the entry waits, so that a note sent piece by piece
    // becomes one log line. It is written with the next variant, the decision or the session's
    // end. Changed reasons are logged at once, together with the note.
    if (gleich)
    {
        offenerGrund = schluessel;
    }
    else
    {
        offenerGrund = {};
        grundLoggen (angebot, variante);
    }

    const auto stelle = static_cast<std::size_t> (variante - 1);
    // A reason other than richtiggut on an unjudged variant of the running offer counts as a no.
    // This can be the last open vote, so the call may end the round.
    if (! bekannt.isEmpty() && ! bekannt.contains ("richtiggut") && angebot == jetzig && tauchgang.hoerLaeuft()
        && stelle < tauchgang.hoer.urteile.size() && tauchgang.hoer.urteile[stelle] == 0)
        hoerUrteil (variante - 1, -1);
    return true;
}

void TesselAudioProcessor::grundLoggen (int angebot, int variante)
{
    const auto it = hoerGruendeListe.find (juce::String (angebot) + "|" + juce::String (variante));
    // Must live as long as the reference below, which points to it when nothing is stored for the
    // key.
    const GrundEintrag leer;
    const auto& g = it != hoerGruendeListe.end() ? it->second : leer;
    // After the round has ended the dive stands elsewhere, so a late reason takes its level from
    // vorigesAngebot.
    const bool jetzt = angebot == hoerProtokoll.angebotNr && tauchgang.hoerLaeuft();
    const auto& l = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)];

    auto eintrag = neuerEintrag ("grund");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", angebot);
    o.setProperty ("variante", variante);
    o.setProperty ("ebene", jetzt ? l.nr : vorigesAngebot.ebene);
    o.setProperty ("nachtraeglich", ! jetzt);
    if (hoerEinstellungen.durchlaufGesetzt)
        o.setProperty ("durchlauf", durchlaufSchluessel (hoerEinstellungen.modus, hoerEinstellungen.kategorie));
    juce::Array<juce::var> gruende;
    for (const auto& s : g.gruende)
        gruende.add (s);
    o.setProperty ("gruende", gruende);
    o.setProperty ("notiz", g.notiz);
    if (jetzt && variante - 1 == tauchgang.hoer.waechterPos)
        o.setProperty ("wiederholung", true);
    hoerLoggen (eintrag);
}

// Writes the one reason entry that is still waiting, if there is one. For 7|2 it logs offer 7,
// variant 2.
void TesselAudioProcessor::offeneGruendeLoggen()
{
    if (offenerGrund.isEmpty())
        return;
    const int angebot = offenerGrund.upToFirstOccurrenceOf ("|", false, false).getIntValue();
    const int variante = offenerGrund.fromFirstOccurrenceOf ("|", false, false).getIntValue();
    // Cleared before logging, so the same entry is not written twice.
    offenerGrund = {};
    grundLoggen (angebot, variante);
}

// Must run while the round is still open: it reads the votes and the current level, both of which
// the next dive step replaces. hoerGruende needs the copy for late reasons.
void TesselAudioProcessor::vorigesAngebotMerken()
{
    const auto& h = tauchgang.hoer;
    vorigesAngebot.angebot = hoerProtokoll.angebotNr;
    vorigesAngebot.varianten = positionen (h);
    vorigesAngebot.ebene = tauchgang.levelListe[static_cast<std::size_t> (tauchgang.aktuellerIndex)].nr;
    vorigesAngebot.urteile = h.urteile;
}

// Closes an offer without a decision by the tester. The run's counters stay as they are, so a
// skipped offer does not bring the run closer to its goal.
int TesselAudioProcessor::angebotAbschliessen()
{
    if (! tauchgang.hoerLaeuft())
        return -1;
    vorigesAngebotMerken();
    // Taken as unsigned and shifted by 12, the random number keeps 20 bits and lies between 0 and
    // 1048575, so it is never negative.
    const auto wert = static_cast<std::uint32_t> (zufall.nextInt());
    const int wahl = tauchgang.hoerNaechste (static_cast<int> (wert >> 12));

    // After the step the finished round is found in hoerVorher, no longer in hoer.
    const auto& h = tauchgang.hoerVorher;
    auto eintrag = neuerEintrag ("weiter");
    auto& o = objekt (eintrag);
    o.setProperty ("entscheidung", "uebersprungen");
    o.setProperty ("angebot", hoerProtokoll.angebotNr);
    o.setProperty ("gewaehlt", wahl + 1);
    o.setProperty ("waechterWahl", h.standard + 1);
    rundeEintragen (o, h);
    hoerLoggen (eintrag);
    return wahl;
}

// Every decided round passes through here: a is the chosen position, below 0 for none. Judgements
// are kept for repetitions, the dive moves, the entry is written, and at the end the next run or a
// new dive may begin.
int TesselAudioProcessor::entscheiden (int a, const juce::String& wort)
{
    auto& t = tauchgang;
    if (! t.hoerLaeuft() || a >= positionen (t.hoer))
        return -1;
    // Written while the round is still open, so the reasons are not logged as late ones.
    offeneGruendeLoggen();
    auto& e = hoerEinstellungen;
    // A copy, since the dive step below changes the round that the entry still has to describe.
    const auto runde = t.hoer;
    vorigesAngebotMerken();
    const int angebot = hoerProtokoll.angebotNr;
    const auto schluessel = durchlaufSchluessel (e.modus, e.kategorie);

    if (e.durchlaufGesetzt)
    {
        const auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
        for (int i = 0; i < positionen (runde); ++i)
        {
            const auto stelle = static_cast<std::size_t> (i);
            // Left out are the planted variant, which was judged before, unjudged ones and
            // positions without a level.
            if (i == runde.waechterPos || runde.urteile[stelle] == 0 || stelle >= l.varianten.size()
                || l.varianten[stelle] == nullptr)
                continue;
            // The finer own rating is preferred, so -2 is kept where the vote only says -1.
            const int eigen = stelle < hoerBewertungen.size() && hoerBewertungen[stelle] != 0 ? hoerBewertungen[stelle]
                                                                                             : runde.urteile[stelle];
            geurteilte.push_back ({ angebot, i + 1, eigen, schluessel, l.varianten[stelle] });
        }
        kuerzen (geurteilte, hoechsteGeurteilte);
        // Only rounds with ceiling sounds can be repeated as a whole; a repetition is not stored
        // again.
        if (! runde.deckeKlaenge.empty() && ! runde.wiederholung)
        {
            tiefenSchritte.push_back ({ angebot, l.nr, schluessel, l.varianten, runde.reihenfolge });
            kuerzen (tiefenSchritte, hoechsteTiefenSchritte);
        }
    }

    int ergebnis = -1;
    // In a repeated round the choice is only compared, so the dive does not take this step.
    if (! runde.wiederholung)
    {
        if (a < 0)
            t.hoerZurueck();
        else
            ergebnis = t.hoerWaehle (a);
    }

    bool fertig = false;
    if (e.durchlaufGesetzt)
    {
        ++e.zaehler[schluessel];
        ++e.gesamt;
        ++e.nr;
        // With a goal of 10, the tenth decision ends the run.
        fertig = e.nr >= e.ziel;
    }

    // In a repetition the tester's own choice is logged, as no step was taken; otherwise the
    // dive's result is. Without a choice the field is null.
    const int gewaehlt = runde.wiederholung ? a : ergebnis;
    auto eintrag = neuerEintrag ("weiter");
    auto& o = objekt (eintrag);
    o.setProperty ("angebot", angebot);
    o.setProperty ("entscheidung", wort);
    o.setProperty ("gewaehlt", gewaehlt >= 0 ? juce::var (gewaehlt + 1) : juce::var());
    o.setProperty ("waechterWahl", runde.standard + 1);
    o.setProperty ("zaehlt", true);
    if (runde.wiederholung)
        o.setProperty ("wiederholungVon", wiederholtesAngebot);
    if (e.durchlaufGesetzt)
        o.setProperty ("durchlauf", schluessel);
    rundeEintragen (o, runde);
    // Sets the earlier judgement of the planted variant beside the present one.
    if (offeneWiederholung.isObject() && runde.waechterPos >= 0)
    {
        const auto frueher = offeneWiederholung["frueheresUrteil"].toString();
        const auto jetzt = hoerWort (runde, runde.waechterPos);
        auto* w = new juce::DynamicObject();
        w->setProperty ("variante", runde.waechterPos + 1);
        w->setProperty ("vonAngebot", offeneWiederholung["vonAngebot"]);
        w->setProperty ("frueheresUrteil", frueher);
        w->setProperty ("jetzigesUrteil", jetzt);
        w->setProperty ("gleich", frueher == jetzt);
        w->setProperty ("umgelenkt", t.hoerVorher.waechterGewaehlt);
        o.setProperty ("wiederholung", juce::var (w));
    }
    hoerLoggen (eintrag);
    // Belongs to this round only and must not show up in the next decision.
    offeneWiederholung = juce::var();
    if (wiederholungIn > 0)
        --wiederholungIn;

    // The repeated round skipped its dive step above; it is dealt with here, after the entry is
    // written. On the run's last decision the first position is chosen as well, and that result is
    // returned.
    if (runde.wiederholung)
    {
        t.hoerUebernimm (! fertig);
        if (fertig)
            ergebnis = t.hoerWaehle (0);
    }
    if (fertig)
    {
        // The round changes first, so the next run is already chosen by the new round's settings.
        // The method returns here because the new run resets the dive and the depth test no longer
        // applies.
        rundeWechseln();
        e.durchlaufWaehlen();
        naechsterDurchlauf();
        return ergebnis;
    }
    // A depth limit of 0 or less means none.
    if (e.tiefeBis > 0 && t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)].nr >= e.tiefeBis)
        tiefeNeuPruefen();
    return ergebnis;
}

// Starts a fresh dive in the same run once the depth limit is reached; the counters go on.
void TesselAudioProcessor::tiefeNeuPruefen()
{
    auto& e = hoerEinstellungen;
    const int alt = regler.tvnSaat != nullptr ? regler.tvnSaat->get() : 0;
    // Unsigned arithmetic wraps by definition, so the same old seed leads to the same new one: 0
    // gives 978 and 1 gives 5653.
    const std::uint32_t gemischt = 977u - static_cast<std::uint32_t> (alt) * 1640531535u;
    // The parameter holds 0..9999: the new seed is brought into that range, not clamped onto 9999.
    const int neu = static_cast<int> ((gemischt % 99991u + 1u) % 10000u);
    // The parameter has to hold the new seed before the new dive begins.
    regler::inGeste (regler.tvnSaat, static_cast<float> (neu));
    tauchgang.beginneNeu (e.startEbene);

    auto eintrag = neuerEintrag ("tiefeNeu");
    auto& o = objekt (eintrag);
    o.setProperty ("bis", e.tiefeBis);
    o.setProperty ("saatAlt", alt);
    o.setProperty ("saatNeu", neu);
    hoerLoggen (eintrag);
    hoerMeldungSetzen ("Level " + juce::String (e.tiefeBis) + " reached - new dive, diving to level "
                       + juce::String (e.startEbene) + " first.");
}

// Changes nothing unless the round is finished and another one follows; naechsteRunde is not even
// asked before that.
void TesselAudioProcessor::rundeWechseln()
{
    auto& e = hoerEinstellungen;
    const int alt = e.runde;
    if (! e.rundeFertig() || ! e.naechsteRunde())
        return;
    // The fields that stand in the log are renewed before the change is logged.
    hoerProtokoll.stehendeFelder.set ("runde", e.runde);
    hoerProtokoll.stehendeFelder.set ("kriterium", e.kriterium);
    wiederholungIn = e.wiederholenAlle;
    // Old judgements belong to the previous round's criterion and must not be compared with new
    // ones.
    geurteilte.clear();
    auto eintrag = neuerEintrag ("rundeGewechselt");
    objekt (eintrag).setProperty ("vonRunde", alt);
    hoerLoggen (eintrag);
}

// Plants an earlier judged variant in the new offer, to show later whether the tester judges it
// the same way. If nothing suits, the countdown is not restarted and the next offer tries again.
void TesselAudioProcessor::wiederholungEinplanen()
{
    // Cleared first, so that each early return leaves no repetition noted.
    offeneWiederholung = juce::var();
    const auto& e = hoerEinstellungen;
    if (e.wiederholenAlle <= 0 || wiederholungIn >= 1 || ! e.durchlaufGesetzt || e.kriterium == "vielfalt")
        return;

    auto& t = tauchgang;
    const auto schluessel = durchlaufSchluessel (e.modus, e.kategorie);
    const int angebot = hoerProtokoll.angebotNr;
    std::vector<const HoerUrteilEintrag*> kandidaten;
    // Only judgements from the same run key that are old enough qualify. With a distance of 5,
    // offer 20 may repeat variants from offer 15 or earlier.
    for (const auto& g : geurteilte)
        if (g.durchlauf == schluessel && g.angebot <= angebot - wiederholungsAbstand)
            kandidaten.push_back (&g);
    std::vector<int> plaetze;
    // The position now playing is spared, as its sound would change under the tester's ears.
    for (int i = 0; i < positionen (t.hoer); ++i)
        if (i != t.hoer.gespielt)
            plaetze.push_back (i);
    if (kandidaten.empty() || plaetze.empty())
        return;

    const auto& wahl = *kandidaten[static_cast<std::size_t> (zufall.nextInt (static_cast<int> (kandidaten.size())))];
    const int platz = plaetze[static_cast<std::size_t> (zufall.nextInt (static_cast<int> (plaetze.size())))];
    auto& l = t.levelListe[static_cast<std::size_t> (t.aktuellerIndex)];
    const auto stelle = static_cast<std::size_t> (platz);
    // A round carries at most one planted variant, and an entry without a level cannot be planted.
    if (! t.hoerLaeuft() || wahl.ebene == nullptr || stelle >= l.varianten.size() || platz == t.hoer.gespielt
        || t.hoer.waechterPos >= 0)
        return;

    t.hoer.waechterPos = platz;
    // The displaced variant is saved before its place is overwritten.
    t.hoer.waechterOriginal = l.varianten[stelle];
    l.varianten[stelle] = wahl.ebene;
    auto* w = new juce::DynamicObject();
    w->setProperty ("variante", platz + 1);
    w->setProperty ("vonAngebot", wahl.angebot);
    w->setProperty ("vonVariante", wahl.variante);
    w->setProperty ("frueheresUrteil", wahl.urteil > 0 ? "ja" : "nein");
    offeneWiederholung = juce::var (w);

    const int f = e.wiederholenAlle;
    const int q = f / 5;
    // Spreads the next repetition by about a fifth, so it cannot be foreseen: 10 gives 8 to 12
    // decisions. Below 5 the fifth is 0 and the distance stays exact.
    wiederholungIn = std::max (1, q == 0 ? f : f - q + zufall.nextInt (2 * q + 1));
}

// Repeats a whole earlier round with ceiling sounds, at a decision drawn at random for the run.
void TesselAudioProcessor::deckeWiederholungPruefen()
{
    const auto& e = hoerEinstellungen;
    auto& t = tauchgang;
    if (! e.durchlaufGesetzt || t.hoer.deckeKlaenge.empty() || t.hoer.wiederholung)
        return;
    const auto schluessel = durchlaufSchluessel (e.modus, e.kategorie);
    if (schluessel != deckeDurchlauf)
    {
        deckeDurchlauf = schluessel;
        tiefenSchritte.clear();
        // The draw leaves out the first three decisions and the last one: a goal of 10 gives
        // positions 3 to 8, compared with the number already made. Goals below 6 get no
        // repetition.
        deckePosition = e.ziel >= 6 ? zufall.nextInt (e.ziel - 4) + 3 : -1;
    }
    // Either nothing is planned or its turn has not come; nr rises by one with each decision.
    if (deckePosition < 0 || deckePosition != e.nr)
        return;

    const int angebot = hoerProtokoll.angebotNr;
    std::vector<const TiefenSchritt*> kandidaten;
    // Same run and old enough, as for single variants.
    for (const auto& s : tiefenSchritte)
        if (s.durchlauf == schluessel && s.angebot <= angebot - wiederholungsAbstand)
            kandidaten.push_back (&s);
    if (! kandidaten.empty())
    {
        const auto& schritt = *kandidaten[static_cast<std::size_t> (zufall.nextInt (static_cast<int> (kandidaten.size())))];
        const auto saat = static_cast<std::uint32_t> (zufall.nextInt());
        // The dive may refuse the round. Offer and level are noted only on success, and the
        // position is cleared so the repetition does not happen twice.
        if (t.hoerBeginne (schritt.varianten, schritt.reihenfolge, saat))
        {
            wiederholtesAngebot = schritt.angebot;
            wiederholteEbene = schritt.ebene;
            deckePosition = -1;
            return;
        }
    }
    // Not possible at this decision (nothing old enough, or a slot already planted): the next one.
    deckePosition = deckePosition + 1 > e.ziel - 2 ? -1 : deckePosition + 1;
}
