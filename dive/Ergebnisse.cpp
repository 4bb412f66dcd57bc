// Results of the calculator and the re-render thread, trimming, re-computation orders and the
// recipe helpers every order uses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "dive/Teilmischung.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvn
{
namespace
{
// Turns finished computations into levels, tracks and favourites, and orders again what has to be
// computed a second time. uebernimmErgebnis appends the calculator's winner as a level, or orders
// anew when no variant is usable. raeumeAuf drops layers and sounds of distant levels; rechneNach
// and rechneFavoritNach rebuild them through chains of steps, whose results come back in
// wendeNachrechnungAn. Ids tie a result to its level, since the list may change in between. The
// helpers at the end make sources and layers out of plain audio at the current rate.
bool gesund (const kvo::rek::FertigeEbene& e, double rate)
{
    return e.klang.getNumSamples() > 64 && kvo::pruefeKlang (e.klang, rate).zustand == kvo::KlangBefund::ok;
}

bool enthaelt (const std::vector<std::int32_t>& ids, std::int32_t id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

bool Tauchgang::uebernimmErgebnis()
{
    // Only a finished calculator is read, so nothing is computed here.
    const auto job = rechner->aktuellerAuftrag();
    const bool nurSieger = job != nullptr && kvo::rek::ueberHalb (job->werte.rettungNurSieger);
    bool ersetzt = false;
    auto w = rechner->nimmErgebnisHeraus();
    int b = rechner->besterIndex();
    rechnerLaeuft = false;
    const auto& alle = rechner->varianten();
    // At least 1, so that a failed order without any variants still moves on to a new suggestion.
    const int n = std::max (static_cast<int> (alle.size()), 1);
    // The calculator copied and checked the winner's sound on its own thread.
    const auto& vorbereitet = rechner->vorbereitet();
    // The check made ahead counts just for the rate it was made at; after a rate change the sound
    // is checked here.
    const bool mitVorbereitung = vorbereitet.klang != nullptr && vorbereitet.rate == rate;

    bool angenommen = false;
    if (w.klang.getNumSamples() > 64)
    {
        angenommen = mitVorbereitung ? vorbereitet.gesund : gesund (w, rate);
        // When the winner fails the check, the first other variant in list order that passes takes
        // its place, and b follows it so that the suggestion number stays right.
        for (int i = 0; i < static_cast<int> (alle.size()) && ! angenommen; ++i)
            if (i != b && gesund (alle[static_cast<std::size_t> (i)], rate))
            {
                w = alle[static_cast<std::size_t> (i)];
                b = i;
                angenommen = true;
                ersetzt = true;
            }
    }

    if (! angenommen)
    {
        // The next attempt starts behind the suggestions already tried: base 8 with 4 variants
        // goes on at 12. It is stored in the level first because the order is dropped next.
        aktuell().vorschlagBasis = bestellung.vorschlagBasis + n;
        ++fehlschlaege;
        verwirfLaufende();
        bestelleNochmal();
        return false;
    }

    fehlschlaege = 0;
    fehlschlagGemeldet = false;
    // A new level replaces everything below the current one: at index 2 the first three entries
    // stay.
    levelListe.resize (static_cast<std::size_t> (aktuellerIndex) + 1);

    Level l;
    l.id = ++levelZaehler;
    l.nr = bestellung.nr;
    l.rate = rate;
    l.saat = static_cast<std::uint32_t> (bestellung.saat);
    l.modus = bestellung.modus;
    l.strange = bestellung.strange;
    l.wurzel = bestellung.wurzel;
    l.bpm = bestellung.bpm;
    l.quelle = bestellung.quelle;
    l.motorWerte = bestellung.motorWerte;
    // Together with the saved seed and source this number lets rechneNach ask for the same variant
    // again: base 8 and variant 2 give 10.
    l.vorschlag = bestellung.vorschlagBasis + b;
    l.richtung = true;
    // The prepared sound is the calculator's own winner, so a variant taken in its place needs a
    // copy of its own. This has to happen before w is moved into the layer.
    l.klang = mitVorbereitung && ! ersetzt ? vorbereitet.klang : alsKlang (w.klang);
    vorbereiteterKlang = mitVorbereitung && ! ersetzt ? vorbereitet.nachbereitet : nullptr;
    // The sound taken passed the audio check at this rate just now: its player need not run it again.
    l.befund = kvo::KlangBefund::ok;
    // Names the sound the finding belongs to.
    l.befundKlang = l.klang;
    l.ebene = std::make_shared<const kvo::rek::FertigeEbene> (std::move (w));
    l.variantenZahl = n;
    // Only the winner was rescued: a replay of this level must skip the rescue to give it again.
    l.ungerettet = ersetzt && nurSieger;
    levelListe.push_back (std::move (l));
    merkeRezept (levelListe.back(), -1);

    // Has to be set before the listening round opens, which works on aktuell() and so on the level
    // just added.
    aktuellerIndex = static_cast<std::int32_t> (levelListe.size()) - 1;
    beste = std::max (beste, aktuell().nr);
    quelleGeaendert = false;

    // Marks the variants to be replayed without rescue. If just the winner was rescued, three
    // variants with winner 1 give true, false, true; after a replacement all are true.
    std::vector<bool> ohneRettung (alle.size());
    for (std::size_t i = 0; i < alle.size(); ++i)
        ohneRettung[i] = nurSieger && (ersetzt || static_cast<int> (i) != b);
    // Still reads the order, so it must run before the order is cleared.
    const bool runde = oeffneHoerRunde (alle, b, ohneRettung, bestellung.vorschlagBasis, bestellung.motorWerte);

    bestellung = {};
    raeumeAuf();
    // A round now open holds the order back until it is closed.
    bestelle();
    if (meldeKlang)
        meldeKlang();
    if (runde && angebot)
        angebot();
    return true;
}

// Offers the variants of the level just made for comparison. No round opens during a hold or the
// other running modes tested here, nor with fewer than two usable variants; the level then keeps
// its winner as it is.
bool Tauchgang::oeffneHoerRunde (const std::vector<kvo::rek::FertigeEbene>& alle, int sieger,
                                 const std::vector<bool>& ohneRettung, std::int32_t vorschlagBasis,
                                 const std::shared_ptr<const kvo::rek::MotorWerte>& rezept)
{
    if (! hoerModus || haltenAktiv || nachlauf || tiefenLauf)
        return false;
    auto& l = aktuell();
    // The level's own layer stands for the winner: it is what the level took, rescued or not.
    std::vector<int> indizes;
    // Indexed like alle; a variant that fails the check leaves an empty place, so the original
    // numbers stay valid.
    std::vector<Ebene> eigene (alle.size());
    for (int i = 0; i < static_cast<int> (alle.size()); ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        if (i == sieger)
            eigene[k] = l.ebene;
        else if (gesund (alle[k], rate))
            eigene[k] = std::make_shared<const kvo::rek::FertigeEbene> (alle[k]);
        if (eigene[k] != nullptr)
            indizes.push_back (i);
    }
    const auto n = static_cast<int> (indizes.size());
    if (n < 2)
        return false;

    HoerStand h;
    h.levelId = l.id;
    h.vorschlagBasis = vorschlagBasis;
    // Heard in an order of its own, so the first place tells nothing about the ranking.
    for (const int p : hoerMischung (n, mischeSaat (l.saat, static_cast<std::uint32_t> (l.id))))
        h.reihenfolge.push_back (indizes[static_cast<std::size_t> (p)]);
    l.varianten.clear();
    h.alleBewertbar = true;
    for (int p = 0; p < n; ++p)
    {
        const int index = h.reihenfolge[static_cast<std::size_t> (p)];
        if (index == sieger)
            h.standard = p;
        const auto& e = eigene[static_cast<std::size_t> (index)];
        // One variant without a finite value is enough to make the whole round count as not fully
        // ratable.
        h.alleBewertbar = h.alleBewertbar && std::isfinite (e->ergebnis.strafe);
        l.varianten.push_back (e);
    }
    h.urteile.assign (static_cast<std::size_t> (n), 0);
    h.spielZaehler.assign (static_cast<std::size_t> (n), 0);
    // One entry per computed variant, unusable ones included, while urteile and spielZaehler have
    // one per place heard.
    h.rezepte.assign (alle.size(), rezept);
    h.ungerettet = ohneRettung;
    if (deckeSchalter)
        h.deckeKlaenge = l.varianten;
    hoer = std::move (h);
    hoerNeustart();
    return true;
}

// Frees memory in two stages: first layers and variants, later the sound. The source at index 0 is
// never touched. Every 25th level, foreign sounds and levels in the play schedule are spared both.
void Tauchgang::raeumeAuf()
{
    const auto zahl = static_cast<std::int32_t> (levelListe.size());
    for (std::int32_t i = 1; i < zahl; ++i)
    {
        auto& l = levelListe[static_cast<std::size_t> (i)];
        const bool behalten = l.nr % 25 == 0 || l.fremdKlang;
        const bool gespielt = enthaelt (spielplanIds, l.id);
        // With the current index at 10, the levels 1 to 6 lose their layers.
        if (i < aktuellerIndex - 3 && ! behalten && ! gespielt)
        {
            l.bestimmeHauptHerkunft();
            // The plan the level ends with: a later variant or a re-rendered layer included.
            merkeRezept (l, -1);
            // Only now, since merkeRezept reads the plan from the layer and returns at once
            // without one.
            l.ebene = nullptr;
            l.varianten.clear();
        }
        // A round's variants stay while it may still be judged.
        if (gespielt && l.ebene != nullptr && l.id != hoer.levelId)
            l.varianten.clear();
        // With 40 levels, those at index 1 to 9 lose their sound as well.
        if (i < zahl - 30 && ! behalten && ! gespielt)
            l.klang = nullptr;
    }
}

// Orders the layer of level e again by replaying the steps from the nearest earlier level that
// still has something to start from. With warten the dive notes that it needs this level before it
// can go on. The source and invalid indices are ignored.
void Tauchgang::rechneNach (int e, bool warten)
{
    if (e <= 0 || e >= static_cast<int> (levelListe.size()))
        return;
    auto& ziel = levelListe[static_cast<std::size_t> (e)];
    const auto zielId = ziel.id;
    // Without a rate, or with the level already on its way, no second job is made; the wish to
    // wait is still noted.
    if (! rateGesetzt || enthaelt (nachrechenIds, zielId))
    {
        if (warten)
            nachrechenLevelId = zielId;
        return;
    }

    int s = -1;
    if (! ziel.fremdKlang)
    {
        // Falls back to the source at index 0. For e = 5 with a layer left at level 3, s becomes 3
        // and the chain holds 4 and 5. A foreign sound keeps -1, since no chain of steps leads to
        // it.
        s = 0;
        for (int k = e - 1; k >= 1; --k)
        {
            const auto& l = levelListe[static_cast<std::size_t> (k)];
            if (l.gedrucktEbene != nullptr || l.maskenKopie != nullptr || l.ebene != nullptr || l.fremdKlang)
            {
                s = k;
                break;
            }
        }
    }
    Ebene start = s >= 0 ? wirksameEbene (levelListe[static_cast<std::size_t> (s)]) : nullptr;
    bool moeglich = start != nullptr;
    for (int k = s + 1; moeglich && k <= e; ++k)
    {
        const auto& l = levelListe[static_cast<std::size_t> (k)];
        // One step without source or engine values, made at another rate or with a foreign sound
        // breaks the whole chain, because the later steps build on it.
        moeglich = l.quelle != nullptr && l.motorWerte != nullptr && std::abs (l.rate - rate) < 0.5 && ! l.fremdKlang;
    }

    if (moeglich)
    {
        Nachrechenauftrag job;
        job.start = std::move (start);
        job.nummer = ++auftragZaehler;
        // Goes upwards, as each step continues from the one before. Every level on the way is
        // awaited under its own id, so the ones in between get their layers back too.
        for (int k = s + 1; k <= e; ++k)
        {
            const auto& l = levelListe[static_cast<std::size_t> (k)];
            Nachrechenschritt st;
            st.nr = l.nr;
            st.vorschlag = l.vorschlag;
            st.wurzel = l.wurzel;
            st.saat = l.saat;
            st.bpm = l.bpm;
            st.quelle = l.quelle;
            st.id = l.id;
            st.motorWerte = motorWerteFuer (l.motorWerte, l.modus, l.strange, l.richtung);
            st.maske = l.wirksameMaske();
            st.nachrechnung = true;
            st.ohneRettung = l.ungerettet;
            // An id already awaited from an earlier job is listed once.
            if (! enthaelt (nachrechenIds, l.id))
                nachrechenIds.push_back (l.id);
            job.kette.push_back (std::move (st));
        }
        if (warten)
            nachrechenLevelId = zielId;
        if (tippLaeuft)
        {
            tippMessung.wartEbenen += static_cast<std::int32_t> (job.kette.size());
            tippMessung.gewartet = tippMessung.gewartet || warten;
        }
        stelleNachrechnungEin (std::move (job));
        return;
    }

    // No replay is possible, so waiting for it would never end. If the current level still has its
    // sound but no layer, that sound becomes the base for going on.
    if (nachrechenLevelId == zielId)
        nachrechenLevelId = -1;
    auto& l = levelListe[static_cast<std::size_t> (e)];
    if (e == aktuellerIndex && l.aktuellerKlang() != nullptr && wirksameEbene (l) == nullptr)
    {
        baueAusKlang();
        bestelle();
    }
}

// Computes a favourite's sound again along its stored path from the source. True means the sound
// is on its way, perhaps from an earlier call; false means nothing was started.
bool Tauchgang::rechneFavoritNach (int f)
{
    if (! rateGesetzt || f < 0 || f >= static_cast<int> (favoriten.size()))
        return false;
    const auto& fav = favoriten[static_cast<std::size_t> (f)];
    // The path is valid just for the source it was made from; with another source the same steps
    // would give another sound.
    if (fav.pfad.empty() || fav.quellPruefwert != levelListe.front().pruefwert())
        return false;
    if (enthaelt (nachrechenIds, fav.id))
        return true;
    // Does not queue behind other computations; the caller has to ask again once they are done.
    if (! nachrechenIds.empty())
        return false;

    const auto u = umgebung ? umgebung() : Umgebung {};
    Nachrechenauftrag job;
    job.start = wirksameEbene (levelListe.front());
    job.nummer = ++auftragZaehler;
    for (const auto& p : fav.pfad)
    {
        Nachrechenschritt st;
        st.nr = p.nr;
        st.vorschlag = p.vorschlag;
        st.wurzel = p.wurzel;
        st.bpm = p.bpm;
        st.saat = static_cast<std::uint32_t> (p.saat);
        st.quelle = levelListe.front().quelle;
        // Steps in between get new ids that are not entered in nachrechenIds, so just the
        // favourite itself is waited for.
        st.id = p.nr == fav.nr ? fav.id : ++levelZaehler;
        st.motorWerte = motorWerteFuer (oeffneDecke (u.motorWerte, p.deckeOffen), p.modus, p.strange, p.richtung);
        st.maske = p.stummMaske;
        st.nachrechnung = true;
        st.ohneRettung = p.ungerettet;
        job.kette.push_back (std::move (st));
    }
    nachrechenIds.push_back (fav.id);
    stelleNachrechnungEin (std::move (job));
    return true;
}

// Passes one result to its owner. Tracks are asked first and take it for themselves; a favourite
// does not end the search, as a level in the list may carry the same id.
void Tauchgang::wendeNachrechnungAn (const Nachrechenergebnis& r)
{
    nachrechenIds.erase (std::remove (nachrechenIds.begin(), nachrechenIds.end(), r.id), nachrechenIds.end());
    if (nimmSpurErgebnis (r))
    {
        arbeiteSpurBefehleAb();
        return;
    }

    for (auto& f : favoriten)
        if (f.id == r.id)
        {
            // A sound the favourite already has is kept; the result just fills a gap.
            if (f.klang == nullptr && r.ebene != nullptr && r.ebene->klang.getNumSamples() > 64)
            {
                f.klang = alsKlang (r.ebene->klang);
                f.rate = rate;
                if (meldeKlang)
                    meldeKlang();
            }
            break;
        }

    for (const auto& l : levelListe)
        if (l.id == r.id)
        {
            wendeAufLevelAn (r);
            return;
        }
    if (r.id == nachrechenLevelId)
        nachrechenLevelId = -1;
    arbeiteSpurBefehleAb();
}

void Tauchgang::wendeAufLevelAn (const Nachrechenergebnis& r)
{
    const auto zahl = static_cast<int> (levelListe.size());
    int i = 0;
    while (i < zahl && levelListe[static_cast<std::size_t> (i)].id != r.id)
        ++i;
    if (i == zahl || r.ebene == nullptr)
        return;

    const auto id = r.id;
    bool klangErlaubt = false;
    {
        auto& l = levelListe[static_cast<std::size_t> (i)];
        const bool gespielt = enthaelt (spielplanIds, l.id);
        // Mirrors raeumeAuf: a layer is stored just near the current level, for every 25th level
        // and for foreign sounds. Elsewhere the result may still supply the sound, if the level is
        // among the last 30 or in the play schedule.
        if (std::abs (i - aktuellerIndex) <= 1 || l.nr % 25 == 0 || l.fremdKlang)
        {
            l.ebene = r.ebene;
            klangErlaubt = true;
        }
        else
        {
            klangErlaubt = i >= zahl - 30 || gespielt;
        }
    }

    bool klangGemacht = false;
    {
        auto& l = levelListe[static_cast<std::size_t> (i)];
        // An existing sound is never replaced, so what is playing does not change under the
        // listener.
        if (l.klang == nullptr && klangErlaubt)
        {
            const auto maske = l.wirksameMaske();
            // With muted parts the sound is mixed anew from the parts of the layer; without a
            // mask, or without parts, the full sound is taken.
            l.klang = maske != 0 && ! r.ebene->teile.empty()
                          ? std::make_shared<const juce::AudioBuffer<float>> (mischeTeile (*r.ebene, maske))
                          : alsKlang (r.ebene->klang);
            klangGemacht = true;
        }
        if (l.id == nachrechenLevelId)
            nachrechenLevelId = -1;
    }

    // Worked out before bestelle, after which the index i may no longer fit the list.
    const bool istAktuell = i == aktuellerIndex;
    if (istAktuell)
    {
        levelListe[static_cast<std::size_t> (i)].ebene = r.ebene;
        // bestelle may re-enter and change the list; ids stay valid, indices are not reused.
        if (bestellung.levelId != id)
            bestelle();
    }
    if (klangGemacht && (istAktuell || enthaelt (spielplanIds, id)) && meldeKlang)
        meldeKlang();
}

// Wraps a sound as a source that also carries the standard one-shots. With immerDazu the sound
// joins them as one more: three become four. Without it the sound steps in just when there are
// none. Each call gives a new source id.
std::shared_ptr<const Quelle> Tauchgang::klangQuelle (const Klang& p, bool immerDazu)
{
    auto q = std::make_shared<Quelle>();
    if (standardQuelle != nullptr)
    {
        q->oneShots = standardQuelle->oneShots;
        q->kennungListe = standardQuelle->kennungListe;
    }
    if (immerDazu)
        q->kennungListe.resize (q->oneShots.size(), 0u);
    if (immerDazu || q->oneShots.empty())
    {
        q->oneShots.push_back (p);
        q->kennungListe.push_back (0u);
    }
    q->klang = p;
    q->rate = rate;
    q->ausKlang = true;
    q->id = ++quellZaehler;
    return q;
}

// Makes a layer whose single part is the whole sound. Plan and result come from the given layer,
// or stay at their defaults when there is none.
Ebene Tauchgang::klangEbene (const Ebene& von, const juce::AudioBuffer<float>& p)
{
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    if (von != nullptr)
    {
        e->plan = von->plan;
        e->ergebnis = von->ergebnis;
    }
    e->klang = p;
    e->teile.push_back (p);
    e->eltern = { 0 };
    return e;
}

// Lets the dive go on from a level whose layer cannot be computed again: its print, or else its
// own sound, becomes source and layer. The level's sound itself is left as it is.
void Tauchgang::baueAusKlang()
{
    auto& l = aktuell();
    const Klang klang = l.gedruckt != nullptr ? l.gedruckt : l.klang;
    if (klang == nullptr)
        return;
    const auto p = aufRate (klang, l.gedruckt != nullptr ? l.gedrucktRate : l.rate);
    l.gedrucktQuelle = klangQuelle (p, true);
    l.gedrucktEbene = klangEbene (l.ebene, *p);
    if (l.id == nachrechenLevelId)
        nachrechenLevelId = -1;
}

void Tauchgang::setzeKlang (Level& l, Klang klang, double klangRate)
{
    if (klang == nullptr)
        return;
    // The print keeps its own rate and is played from there; source and layer below get a version
    // at the current rate for computing on.
    l.gedruckt = klang;
    l.gedrucktRate = klangRate;
    const auto p = aufRate (klang, klangRate);
    l.gedrucktQuelle = klangQuelle (p, false);
    l.gedrucktEbene = klangEbene (l.ebene, *p);
}

bool Tauchgang::schonAufRate (double x) const noexcept
{
    // A rate of 0 or less counts as unknown and is taken to fit, which also keeps a zero out of
    // the division in aufRate. Differences under half a hertz are not worth a conversion.
    return x <= 0.0 || std::abs (x - rate) < 0.5;
}

Klang Tauchgang::aufRate (const Klang& klang, double x) const
{
    // If nothing needs converting, the same sound is shared instead of copied.
    return klang == nullptr || schonAufRate (x) ? klang : alsKlang (aufRate (*klang, x));
}

juce::AudioBuffer<float> Tauchgang::aufRate (const juce::AudioBuffer<float>& b, double x) const
{
    if (schonAufRate (x))
        return b;
    // Input samples per output sample: from 96000 to 48000 q is 2, and 1000 samples become 498.
    // The two samples held back leave the interpolator input to spare at the end.
    const double q = x / rate;
    const int laenge = std::max (1, static_cast<int> (b.getNumSamples() / q) - 2);
    juce::AudioBuffer<float> aus (b.getNumChannels(), laenge);
    for (int k = 0; k < b.getNumChannels(); ++k)
    {
        // A new one for each channel, since it keeps the last samples it saw and would carry them
        // from one channel into the next.
        juce::LagrangeInterpolator ip;
        ip.process (q, b.getReadPointer (k), aus.getWritePointer (k), laenge);
    }
    return aus;
}

int Tauchgang::modusAusIndex (int index) noexcept
{
    constexpr int tabelle[] = { 2, 0, 5, 1, 3, 4 };
    // The table reorders the six modes; an index outside it gives -1, the same value
    // motorWerteFuer uses for "no direction".
    return index >= 0 && index < 6 ? tabelle[index] : -1;
}

// Sets mode and strange in the engine values. Without richtung the mode is -1 and strange the
// neutral value, whatever was passed in. Null comes back as null.
std::shared_ptr<const kvo::rek::MotorWerte> Tauchgang::motorWerteFuer (
    std::shared_ptr<const kvo::rek::MotorWerte> werte, int modusIndex, int strange, bool richtung)
{
    if (werte == nullptr)
        return werte;
    const std::int32_t zielModus = richtung ? modusAusIndex (modusIndex) : -1;
    const float zielStrange = richtung ? static_cast<float> (strange) : werte->strangeNeutral;
    // Values that already fit are shared; otherwise a copy is changed, because other levels and
    // jobs may hold the same object.
    if (werte->modus == zielModus && werte->strange == zielStrange)
        return werte;
    auto neu = std::make_shared<kvo::rek::MotorWerte> (*werte);
    neu->modus = zielModus;
    neu->strange = zielStrange;
    return neu;
}

std::shared_ptr<const kvo::rek::MotorWerte> Tauchgang::oeffneDecke (
    std::shared_ptr<const kvo::rek::MotorWerte> werte, bool an)
{
    // Nothing to do when the switch is off or already set in the values; then the shared object is
    // returned.
    if (! an || werte == nullptr || kvo::rek::ueberHalb (werte->deckeOffenAn))
        return werte;
    auto neu = std::make_shared<kvo::rek::MotorWerte> (*werte);
    neu->deckeOeffnen();
    return neu;
}

Tauchgang::Level Tauchgang::neuerLevel (int nr)
{
    Level l;
    // The counter is shared with the results and the favourites' steps, so an id is not given
    // twice.
    l.id = ++levelZaehler;
    l.nr = nr;
    l.rate = rate;
    return l;
}
} // namespace tvn
