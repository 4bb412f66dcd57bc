// Track computations and the stock of pre-computed levels: orders for one track, the stock's
// re-synchronisation and how finished results reach stock entries and waiting tracks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Rezept/PlanerZufall.h"
#include "dive/Teilmischung.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvn
{
namespace
{
/** The recipe with two cores left free, for background work right after a track change. */
std::shared_ptr<const kvo::rek::MotorWerte> mitFreienKernen (std::shared_ptr<const kvo::rek::MotorWerte> werte)
{
    // A missing recipe stays missing. Otherwise a copy is changed, because the original is const
    // and shared with other holders.
    if (werte == nullptr)
        return werte;
    auto frei = std::make_shared<kvo::rek::MotorWerte> (*werte);
    frei->hintergrundKerneFrei = 2.0f;
    return frei;
}

bool gueltig (int spur) noexcept
{
    return spur >= 0 && spur < 5;
}

/** A fresh chain starts from no layer: without one-shots it can only come out silent. */
bool hatOneShots (const std::shared_ptr<const Quelle>& q) noexcept
{
    return q != nullptr && ! q->oneShots.empty();
}

// Compares contents, so a recipe built anew with the same values still matches. The byte
// comparison relies on MotorWerte being plain data: a member pointing elsewhere would be compared
// by its address.
bool gleicheWerte (const kvo::rek::MotorWerte* a, const kvo::rek::MotorWerte* b) noexcept
{
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && std::memcmp (a, b, sizeof (kvo::rek::MotorWerte)) == 0;
}

/** More than 64 samples and not silent. */
bool hoerbar (const kvo::rek::FertigeEbene& e)
{
    if (e.klang.getNumSamples() <= 64)
        return false;
    // One channel above the threshold, about -100 dB of full scale, is enough.
    for (int k = 0; k < e.klang.getNumChannels(); ++k)
        if (e.klang.getMagnitude (k, 0, e.klang.getNumSamples()) > 1.0e-5f)
            return true;
    return false;
}

// Levels 1 to `zahl` grown from level 0 with one seed: the last step carries `letzteId`, the
// steps before it the next level ids.
std::vector<Nachrechenschritt> frischeKette (int zahl, const Tauchgang::Level& null, std::uint32_t saat,
                                             const std::shared_ptr<const kvo::rek::MotorWerte>& werte,
                                             std::int32_t letzteId, std::int32_t& levelZaehler)
{
    std::vector<Nachrechenschritt> kette;
    for (int nr = 1; nr <= zahl; ++nr)
    {
        Nachrechenschritt st;
        st.nr = nr;
        st.wurzel = null.wurzel;
        st.bpm = null.bpm;
        st.saat = saat;
        st.quelle = null.quelle;
        st.motorWerte = werte;
        // Only the last id is known to the caller and later matched against results. With zahl = 3
        // and letzteId = 10 taken from a counter now at 10, the steps get 11, 12 and 10.
        st.id = nr == zahl ? letzteId : ++levelZaehler;
        kette.push_back (std::move (st));
    }
    return kette;
}
} // namespace

// Decides whether a stock entry is still usable, so whatever changes a result has to be compared
// here. The source is a weak reference and is compared by owner, which works without locking it
// and even after the source has gone.
bool Tauchgang::VorratEingaben::operator== (const VorratEingaben& o) const noexcept
{
    return spur == o.spur && basisId == o.basisId && maske == o.maske && nr == o.nr && saat == o.saat
           && wurzel == o.wurzel && bpm == o.bpm && meiden == o.meiden && ! quelle.owner_before (o.quelle)
           && ! o.quelle.owner_before (quelle) && gleicheWerte (werte.get(), o.werte.get());
}

// While a pass runs and a successor is already waiting, that successor is the base for further
// development; otherwise the level in place is. Stock entries do not follow this: they are
// computed from s.level.
Tauchgang::Level& Tauchgang::basisLevel (int spur)
{
    auto& s = spuren[static_cast<std::size_t> (spur)];
    return durchgangLaeuft && s.hatNaechsten ? s.naechster : s.level;
}

const Tauchgang::Level& Tauchgang::basisLevel (int spur) const
{
    const auto& s = spuren[static_cast<std::size_t> (spur)];
    return durchgangLaeuft && s.hatNaechsten ? s.naechster : s.level;
}

bool Tauchgang::kuerzlichGeaendert() const
{
    // A zero time stamp means no change yet, so it does not count as recent.
    return spurAenderungMs > 0.0 && jetzt() - spurAenderungMs < spurRuheMs;
}

// The background variant differs only in the cores left free. Stock inputs are compared using the
// foreground variant, since otherwise an entry would stop matching merely because it was ordered
// in the background.
std::shared_ptr<const kvo::rek::MotorWerte> Tauchgang::spurRezept (const Umgebung& u, bool hintergrund) const
{
    auto werte = motorWerteFuer (u.motorWerte, u.modus, u.strange, true);
    return hintergrund ? mitFreienKernen (std::move (werte)) : werte;
}

// Chooses the source for a track's next step. With the switch off, the base's own source stays.
// With it on, a base without a source takes the standard one if there is one, and a base that has
// a source keeps it as soon as ausKlang is set on either side.
std::shared_ptr<const Quelle> Tauchgang::spurQuelle (const Level& basis, const kvo::rek::MotorWerte* werte) const
{
    if (werte == nullptr || ! kvo::rek::ueberHalb (werte->spurQuelleFrischAn))
        return basis.quelle;
    if (basis.quelle == nullptr)
        return standardQuelle != nullptr ? standardQuelle : basis.quelle;
    if (! basis.quelle->ausKlang && (standardQuelle == nullptr || ! standardQuelle->ausKlang))
        return standardQuelle;
    return basis.quelle;
}

// The result still carries the old id, nr, seed, layer and sound; entwickleSpur and
// nimmSpurErgebnis overwrite these before they pass it on. Source, root and tempo are inherited. A
// new cache or print field in Level needs its reset here too, or the successor would show the old
// level's data.
Tauchgang::Level Tauchgang::naechsterSpurLevel (const Level& alt)
{
    // The new level plays its own computation: nothing of the old one's print, masks or caches.
    Level l = alt;
    l.gedruckt = nullptr;
    l.gedrucktRate = 48000.0;
    l.gedrucktEbene = nullptr;
    l.gedrucktQuelle = nullptr;
    l.klangBpm = 0.0;
    l.varianten.clear();
    l.muteMaske = 0;
    l.soloMaske = 0;
    l.pinMaske = 0;
    l.maskenKopie = nullptr;
    l.maskenKopieMaske = 0;
    l.maskenKopieVon.reset();
    l.hauptHerkunft = -1;
    l.pruefwertWert = 0;
    l.pruefwertKlang.reset();
    l.befund = 0;
    l.befundKlang.reset();
    l.vomKlang = false;
    return l;
}

// Collects what determines a track's next step, both for placing an order and for checking a
// finished one against the present state.
Tauchgang::VorratEingaben Tauchgang::spurEingaben (int spur, const Level& basis,
                                                   const std::shared_ptr<const kvo::rek::MotorWerte>& werte,
                                                   int stummMaske) const
{
    const auto& s = spuren[static_cast<std::size_t> (spur)];
    VorratEingaben e;
    e.spur = spur;
    e.basisId = basis.id;
    e.maske = basis.wirksameMaske();
    e.nr = basis.nr + 1;
    // Track and step count both enter the seed, so tracks with the same base seed diverge. Track 2
    // at step 3 mixes in 2 * 131 + 3 * 7 + 1 = 284; with tracks 0 to 4 no two pairs give the same
    // number, short of overflow.
    e.saat = mischeSaat (basis.saat ^ 0x590au, static_cast<std::uint32_t> (spur * 131 + s.schritte * 7 + 1));
    e.wurzel = basis.wurzel;
    e.bpm = basis.bpm;
    // Filled only with the switch on. Then a changed form on another track also makes this track's
    // stock entry stale; with it off, the tracks' entries do not depend on each other in this way.
    if (werte != nullptr && kvo::rek::ueberHalb (werte->spurenAbspracheAn))
        e.meiden = static_cast<int> (fremdeBauformen (spur, stummMaske));
    e.quelle = spurQuelle (basis, werte.get());
    e.werte = werte;
    return e;
}

// Inputs of a fresh chain grown from level 0. The seed here is the dive's own, not the one mixed
// for a single order, so all fresh entries of one state compare equal although they sound
// different.
Tauchgang::VorratEingaben Tauchgang::frischeEingaben (const std::shared_ptr<const kvo::rek::MotorWerte>& werte) const
{
    int t = 1;
    for (const auto& s : spuren)
        if (s.aktiv)
            t = std::max (t, s.level.nr);
    const auto& null = levelListe.front();
    VorratEingaben e;
    e.basisId = null.id;
    // The chain length follows the deepest active track but stays between 2 and 3: depth 1 gives
    // 2, depth 2 gives 2, depth 5 gives 3.
    e.nr = t < 2 ? 2 : std::min (t, 3);
    e.saat = static_cast<std::uint32_t> (saat());
    e.wurzel = null.wurzel;
    e.bpm = null.bpm;
    e.quelle = null.quelle;
    e.werte = werte;
    return e;
}

// Rebuilds the inputs from the present state and compares them with those stored at order time. A
// negative spur marks a fresh entry, which depends on level 0 and the deepest track; a track entry
// also requires its track to be active.
bool Tauchgang::vorratGilt (const VorratEintrag& e, const Umgebung& u) const
{
    const auto werte = spurRezept (u, false);
    if (e.spur < 0)
        return e.eingaben == frischeEingaben (werte);
    const auto& s = spuren[static_cast<std::size_t> (std::min (e.spur, 4))];
    return s.aktiv && e.eingaben == spurEingaben (e.spur, s.level, werte, u.stummMaske);
}

Tauchgang::VorratEingaben Tauchgang::aktuelleEingaben (int spur) const
{
    const auto u = umwelt();
    const auto werte = spurRezept (u, false);
    // An index outside 0 to 4 asks for the inputs of a fresh chain.
    if (! gueltig (spur))
        return frischeEingaben (werte);
    return spurEingaben (spur, spuren[static_cast<std::size_t> (spur)].level, werte, u.stummMaske);
}

bool Tauchgang::stillGemerkt (const VorratEingaben& eingaben) const
{
    return std::find (stillerVorrat.begin(), stillerVorrat.end(), eingaben) != stillerVorrat.end();
}

// Builds a chain of one step that continues from the base's layer, mixed with the mask from the
// inputs. It sets no nummer; the callers do that.
Nachrechenauftrag Tauchgang::spurAuftrag (const Level& basis, std::int32_t id, const VorratEingaben& e,
                                          bool hintergrund)
{
    Nachrechenauftrag job;
    job.start = mischeKopie (basis.ebene, e.maske);
    Nachrechenschritt st;
    st.nr = e.nr;
    st.vorschlag = 0;
    st.wurzel = e.wurzel;
    st.bpm = e.bpm;
    st.saat = e.saat;
    st.id = id;
    // The inputs hold the source weakly, so stock entries do not keep it alive through them. The
    // job takes a shared reference for as long as it runs, which is null if the source has already
    // gone.
    st.quelle = e.quelle.lock();
    st.meiden = e.meiden;
    st.motorWerte = hintergrund ? mitFreienKernen (e.werte) : e.werte;
    job.kette.push_back (std::move (st));
    return job;
}

std::uint32_t Tauchgang::fremdeBauformen (int spur) const
{
    return fremdeBauformen (spur, umwelt().stummMaske);
}

// Returns one bit per form used by the other tracks: forms 3 and 5 give 8 + 32 = 40. Inactive
// tracks, tracks muted in stumm and tracks without a layer contribute nothing. The clamp keeps the
// shift within 32 bits, where a larger one would be undefined.
std::uint32_t Tauchgang::fremdeBauformen (int spur, int stumm) const
{
    std::uint32_t maske = 0;
    for (int k = 0; k < 5; ++k)
    {
        if (k == spur || ! spuren[static_cast<std::size_t> (k)].aktiv || (stumm & (1 << k)) != 0)
            continue;
        const auto& e = basisLevel (k).ebene;
        if (e == nullptr)
            continue;
        const auto& wahl = e->plan.bauformWahl;
        maske |= 1u << std::clamp (wahl.bfArt[0], 0, 31);
        // The second entry of bfArt counts only when the form has more than one part.
        if (wahl.bfTeile > 1)
            maske |= 1u << std::clamp (wahl.bfArt[1], 0, 31);
    }
    return maske;
}

void Tauchgang::spurAbgleichFaellig()
{
    if (! abgleichFaellig || ! spurenModus)
        return;
    // Returns with the flag still set, so a later call tries again once the quiet time since the
    // last track change is over.
    if (spurAenderungMs > 0.0 && jetzt() - spurAenderungMs < spurRuheMs)
        return;
    abgleichFaellig = false;
    gleicheSpurenAb();
}

// Drops stale stock and places at most one new order per call. It does nothing while a computation
// is pending or a command is queued, so stock work starts only when no requested work is waiting.
void Tauchgang::gleicheSpurenAb()
{
    if (! spurenModus || ! rateGesetzt || ! nachrechenIds.empty() || ! spurBefehle.empty())
        return;
    abgleichFaellig = false;

    const auto u = umwelt();
    const auto werte = spurRezept (u, false);
    // Unfinished entries stay even if their inputs no longer hold, because nimmSpurErgebnis still
    // has to find them by id; they are checked once finished.
    vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(),
                                  [&] (const VorratEintrag& e) { return e.fertig && ! vorratGilt (e, u); }),
                  vorrat.end());

    // An order whose inputs once gave silence would only give it again.
    for (const bool gewaehlte : { false, true })
        for (int i = 0; i < 5; ++i)
        {
            const auto& s = spuren[static_cast<std::size_t> (i)];
            // The outer loop visits the tracks for which haeltGewaehlten is false first, then the
            // others. A track about to change, because it waits or has a successor pending, is
            // skipped: an entry computed from its present level would soon be stale.
            if (haeltGewaehlten (i) != gewaehlte || ! s.aktiv || s.gesperrt || s.wartet || s.level.ebene == nullptr
                || (durchgangLaeuft && s.hatNaechsten))
                continue;
            const auto eingaben = spurEingaben (i, s.level, werte, u.stummMaske);
            if (stillGemerkt (eingaben))
                continue;
            if (std::none_of (vorrat.begin(), vorrat.end(),
                              [&] (const VorratEintrag& e) { return e.spur == i && e.eingaben == eingaben; }))
            {
                bestelleVorrat (i, 1);
                // One order is enough; its id in nachrechenIds now blocks further calls until it
                // is done.
                return;
            }
        }

    // Reached only when no track needs an order. Fresh entries share their inputs, so they are
    // limited by number rather than by comparison, and one remembered silence holds back all
    // further fresh orders for the same inputs.
    const auto frische = std::count_if (vorrat.begin(), vorrat.end(), [] (const VorratEintrag& e) { return e.spur < 0; });
    if (static_cast<std::size_t> (frische) < maxFrischVorrat && hatOneShots (levelListe.front().quelle)
        && ! stillGemerkt (frischeEingaben (werte)))
        bestelleVorrat (-1, ++vorratZaehler);
}

// Places one stock order: spur < 0 asks for a fresh chain, where zaehler varies the seed, and a
// valid track index asks for that track's next step, where zaehler has no effect.
void Tauchgang::bestelleVorrat (int spur, int zaehler)
{
    const auto u = umwelt();
    const auto werte = spurRezept (u, false);
    // Affects only the recipe inside the job. The inputs kept in the entry use the foreground
    // recipe, so vorratGilt can match them later.
    const bool hintergrund = kuerzlichGeaendert();
    const auto nummer = ++auftragZaehler;
    VorratEintrag eintrag;
    eintrag.spur = spur;
    eintrag.id = ++levelZaehler;

    Nachrechenauftrag job;
    if (spur < 0)
    {
        eintrag.eingaben = frischeEingaben (werte);
        const auto zahl = eintrag.eingaben.nr;
        // The multiplier spreads neighbouring counters: 1 mixes in 7932 and 2 mixes in 15851. This
        // seed goes into the entry's level, while its inputs keep the dive's seed.
        const auto v = mischeSaat (eintrag.eingaben.saat ^ 0x5eedu, static_cast<std::uint32_t> (zaehler * 7919 + 13));
        const auto& null = levelListe.front();
        job.kette = frischeKette (zahl, null, v, hintergrund ? mitFreienKernen (werte) : werte, eintrag.id,
                                  levelZaehler);
        eintrag.level.nr = zahl;
        eintrag.level.saat = v;
        eintrag.level.quelle = null.quelle;
        eintrag.level.wurzel = null.wurzel;
        eintrag.level.bpm = null.bpm;
    }
    else
    {
        // Uses the level in place rather than basisLevel, matching what vorratGilt compares
        // against later.
        const auto& basis = spuren[static_cast<std::size_t> (spur)].level;
        eintrag.eingaben = spurEingaben (spur, basis, werte, u.stummMaske);
        job = spurAuftrag (basis, eintrag.id, eintrag.eingaben, hintergrund);
        const auto& st = job.kette.front();
        eintrag.basisId = basis.id;
        eintrag.level.nr = st.nr;
        eintrag.level.saat = st.saat;
        eintrag.level.quelle = st.quelle;
        eintrag.level.wurzel = st.wurzel;
        eintrag.level.bpm = st.bpm;
    }
    job.nummer = nummer;
    // Id and entry are registered before the job is handed over, so its result finds them. The id
    // has to be read before the entry is moved away.
    nachrechenIds.push_back (eintrag.id);
    vorrat.push_back (std::move (eintrag));
    stelleNachrechnungEin (std::move (job));
}

// Returns the index of a finished, still valid entry, or -1, and removes stale ones for this track
// on the way. Walking from the back keeps an erase from shifting entries not yet visited. The
// index holds only until the stock next changes.
int Tauchgang::findeVorrat (int spur)
{
    const auto u = umwelt();
    for (int i = static_cast<int> (vorrat.size()) - 1; i >= 0; --i)
    {
        const auto& e = vorrat[static_cast<std::size_t> (i)];
        if (! e.fertig || e.spur != spur)
            continue;
        if (vorratGilt (e, u))
            return i;
        vorrat.erase (vorrat.begin() + i);
    }
    return -1;
}

// Moves a track one step on by the quickest way open: a matching stock entry at once, a queued
// command if something is being computed, or else a computation of its own. The time stamp is
// renewed even if the track then refuses, which restarts the quiet time.
Tauchgang::SpurAntwort Tauchgang::entwickleSpur (int spur)
{
    if (! spurenModus || ! gueltig (spur))
        return SpurAntwort::verweigert;
    spurAenderungMs = jetzt();
    auto& s = spuren[static_cast<std::size_t> (spur)];
    if (! s.aktiv || s.gesperrt || s.wartet || basisLevel (spur).ebene == nullptr)
        return SpurAntwort::verweigert;

    // Stock was computed from s.level, so it does not fit while a successor waits, as the next
    // step must then build on that one.
    if (! (durchgangLaeuft && s.hatNaechsten))
    {
        const int i = findeVorrat (spur);
        if (i >= 0)
        {
            auto e = std::move (vorrat[static_cast<std::size_t> (i)]);
            vorrat.erase (vorrat.begin() + i);
            auto neu = naechsterSpurLevel (s.level);
            // The new level takes over the entry's id, which the inputs of the next stock order
            // then carry as basisId.
            neu.id = e.level.id;
            neu.nr = e.level.nr;
            neu.saat = e.level.saat;
            neu.ebene = e.level.ebene;
            neu.klang = e.level.klang;
            neu.rate = e.level.rate;
            neu.quelle = e.level.quelle;
            setzeSpurLevel (spur, std::move (neu), false);
            // The entry is used up and the track has a new base, so the next order is placed right
            // away if nothing is pending.
            gleicheSpurenAb();
            return SpurAntwort::geaendert;
        }
    }

    if (! nachrechenIds.empty())
    {
        // The false marks a development step as opposed to a replacement, and -1 means no
        // particular one-shot.
        spurBefehle.push_back ({ spur, false, durchgangNr, -1 });
        return SpurAntwort::eingereiht;
    }

    const auto u = umwelt();
    const auto nummer = ++auftragZaehler;
    const auto id = ++levelZaehler;
    const auto& basis = basisLevel (spur);
    auto job = spurAuftrag (basis, id, spurEingaben (spur, basis, spurRezept (u, false), u.stummMaske), false);
    job.nummer = nummer;
    const auto& st = job.kette.front();
    // nimmSpurErgebnis recognises the result by this id and builds the new level from these
    // fields. They have to be set before the job is handed over; st points into the job, so it is
    // read before the move.
    s.erwartetId = id;
    s.erwartetNr = st.nr;
    s.erwartetSaat = static_cast<int> (st.saat);
    s.erwartetErsetzt = false;
    s.erwarteteQuelle = st.quelle;
    s.wartet = true;
    nachrechenIds.push_back (id);
    stempleDurchgang();
    stelleNachrechnungEin (std::move (job));
    return SpurAntwort::gestartet;
}

// Gives a track an entirely new chain from level 0. Unlike entwickleSpur it also accepts inactive
// tracks, but a track already waiting for a result is refused.
Tauchgang::SpurAntwort Tauchgang::ersetzeSpur (int spur, int zaehler, int oneShot)
{
    if (! spurenModus || ! gueltig (spur) || spuren[static_cast<std::size_t> (spur)].wartet)
        return SpurAntwort::verweigert;

    // The stock's fresh chains were ordered without a particular one-shot, so they can serve only
    // a request that names none.
    if (oneShot < 0)
    {
        const auto u = umwelt();
        vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(),
                                      [&] (const VorratEintrag& e) { return e.fertig && e.spur < 0 && ! vorratGilt (e, u); }),
                      vorrat.end());
        // Takes the oldest finished fresh entry; the stale ones were removed just before.
        const auto it = std::find_if (vorrat.begin(), vorrat.end(),
                                      [] (const VorratEintrag& e) { return e.fertig && e.spur < 0; });
        if (it != vorrat.end())
        {
            auto l = std::move (it->level);
            vorrat.erase (it);
            setzeSpurLevel (spur, std::move (l), true);
            gleicheSpurenAb();
            return SpurAntwort::geaendert;
        }
    }

    if (! nachrechenIds.empty())
    {
        spurBefehle.push_back ({ spur, true, zaehler, oneShot });
        return SpurAntwort::eingereiht;
    }

    const auto u = umwelt();
    int t = 1;
    for (const auto& s : spuren)
        if (s.aktiv)
            t = std::max (t, s.level.nr);
    // Capped at 3 as in the stock, but without its lower limit of 2: with no active track deeper
    // than level 1, a single step is computed.
    const int zahl = std::min (t, 3);
    // Counter and track enter the seed: zaehler 2 on track 3 mixes in 2 * 7919 + 3 * 101 = 16141.
    const auto v = mischeSaat (static_cast<std::uint32_t> (saat()) ^ 0x5eedu,
                               static_cast<std::uint32_t> (zaehler * 7919 + spur * 101));
    const auto w = ++levelZaehler;
    const auto& null = levelListe.front();
    const auto werte = motorWerteFuer (u.motorWerte, u.modus, u.strange, true);

    Nachrechenauftrag job;
    job.nummer = ++auftragZaehler;
    // w was drawn from the counter beforehand and goes to the last step, the one whose result the
    // track waits for.
    job.kette = frischeKette (zahl, null, v, werte, w, levelZaehler);
    for (auto& st : job.kette)
        st.oneShot = oneShot;
    // Only the final step avoids the other tracks' forms, since the steps before it are merely
    // stages on the way.
    if (werte != nullptr && kvo::rek::ueberHalb (werte->spurenAbspracheAn))
        job.kette.back().meiden = static_cast<int> (fremdeBauformen (spur));
    auto& s = spuren[static_cast<std::size_t> (spur)];
    s.erwartetId = w;
    s.erwartetNr = zahl;
    s.erwartetSaat = static_cast<int> (v);
    s.erwartetErsetzt = true;
    s.erwarteteQuelle = null.quelle;
    s.wartet = true;
    // The step count enters the seeds in spurEingaben, so the new chain starts counting from zero.
    s.schritte = 0;
    nachrechenIds.push_back (w);
    stempleDurchgang();
    stelleNachrechnungEin (std::move (job));
    return SpurAntwort::gestartet;
}

// Hands a finished result to whoever ordered it, a stock entry first and then a waiting track, and
// returns false if neither knows the id. A result that turns out unusable still counts as taken.
bool Tauchgang::nimmSpurErgebnis (const Nachrechenergebnis& r)
{
    const auto eintrag = std::find_if (vorrat.begin(), vorrat.end(),
                                       [&] (const VorratEintrag& e) { return ! e.fertig && e.id == r.id; });
    if (eintrag != vorrat.end())
    {
        if (r.ebene != nullptr && hoerbar (*r.ebene))
        {
            eintrag->level.id = r.id;
            eintrag->level.ebene = r.ebene;
            eintrag->level.klang = alsKlang (r.ebene->klang);
            eintrag->level.rate = rate;
            eintrag->fertig = true;
        }
        else
        {
            // Remembered by its inputs: the same order is not placed again while they hold.
            const auto spur = eintrag->eingaben.spur;
            // One silent result is remembered per track, and one for fresh chains, so the list
            // stays short; a newer silence replaces the older.
            stillerVorrat.erase (std::remove_if (stillerVorrat.begin(), stillerVorrat.end(),
                                                 [spur] (const VorratEingaben& e) { return e.spur == spur; }),
                                 stillerVorrat.end());
            stillerVorrat.push_back (eintrag->eingaben);
            // Id 0 marks the entry for the removal just below.
            eintrag->id = 0;
        }
        vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(), [] (const VorratEintrag& e) { return e.id == 0; }),
                      vorrat.end());
        return true;
    }

    for (int i = 0; i < 5; ++i)
    {
        auto& s = spuren[static_cast<std::size_t> (i)];
        // An erwartetId of 0 means that nothing is expected, so it must not match a result,
        // whatever its id.
        if (s.erwartetId == 0 || s.erwartetId != r.id)
            continue;
        s.wartet = false;
        // A step the user asked for only has to be long enough; the test for silence applies to
        // stock entries alone.
        if (r.ebene != nullptr && r.ebene->klang.getNumSamples() > 64)
        {
            Level neu;
            if (s.erwartetErsetzt)
            {
                // A replacement starts from an empty Level and takes over just source, root and
                // tempo, from level 0 if the track was inactive.
                const auto& von = s.aktiv ? s.level : levelListe.front();
                neu.quelle = von.quelle;
                neu.wurzel = von.wurzel;
                neu.bpm = von.bpm;
            }
            else
            {
                neu = naechsterSpurLevel (s.level);
            }
            // The source noted with the order wins over the current one, as it is what the result
            // was computed from and may have been exchanged since.
            if (s.erwarteteQuelle != nullptr)
                neu.quelle = s.erwarteteQuelle;
            neu.id = s.erwartetId;
            neu.nr = s.erwartetNr;
            // The seed was kept as a signed int; the cast restores the same 32 bits.
            neu.saat = static_cast<std::uint32_t> (s.erwartetSaat);
            neu.ebene = r.ebene;
            neu.klang = alsKlang (r.ebene->klang);
            neu.rate = rate;
            // Saved first, and the expectation is closed before setzeSpurLevel runs, so that call
            // already sees a track that waits for nothing.
            const bool ersetzt = s.erwartetErsetzt;
            s.erwartetId = 0;
            s.erwarteteQuelle = nullptr;
            setzeSpurLevel (i, std::move (neu), ersetzt);
        }
        else
        {
            // A missing or too short result ends the wait and leaves the track with the level it
            // had.
            s.erwartetId = 0;
            s.erwarteteQuelle = nullptr;
        }
        return true;
    }
    return false;
}

void Tauchgang::vergissSpurArbeit()
{
    for (auto& s : spuren)
        s.vergissErwartung();
    // Unfinished entries would wait for results that no longer come. Finished ones may stay,
    // because entwickleSpur and ersetzeSpur check them with vorratGilt before use.
    vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(), [] (const VorratEintrag& e) { return ! e.fertig; }),
                  vorrat.end());
    // Queued commands waited for the dropped jobs.
    spurBefehle.clear();
}
} // namespace tvn
