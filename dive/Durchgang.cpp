// The tracks EVOLVE pass: one press advances the tracks together; their new levels wait as
// pending levels and are committed at once when the last computation has come back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <set>

namespace tvn
{
// Takes the five tracks through one pass. evolveSpuren fills empty tracks, picks those that evolve
// and queues a command for each; arbeiteSpurBefehleAb works the queue until a command starts a
// computation, and a result reaching wendeNachrechnungAn resumes it. New levels wait in naechster
// until uebernimmNaechste finds both the queue and nachrechenIds empty and swaps them in together.
// Tracks not picked may recall an earlier level through greifeZurueck. The draws are seeded from
// saat() and durchgangNr, so the same state gives the same choice.
bool Tauchgang::vorratBereit (int spur) const
{
    const auto basis = spuren[static_cast<std::size_t> (spur)].level.id;
    return std::any_of (vorrat.begin(), vorrat.end(),
                        [&] (const VorratEintrag& e) { return e.fertig && e.spur == spur && e.basisId == basis; });
}

// Shuffles from the back: with three entries, i = 2 swaps with one of 0 to 2, then i = 1 with one
// of 0 to 1. The salt keeps lists shuffled with the same seed from following the same pattern.
void Tauchgang::mischeReihenfolge (std::vector<int>& liste, int salz, std::uint32_t s)
{
    const auto a = static_cast<std::uint32_t> (salz) ^ s;
    for (int i = static_cast<int> (liste.size()) - 1; i >= 1; --i)
    {
        const auto h = mischeSaat (a, static_cast<std::uint32_t> (i * 7 + 3));
        const auto j = static_cast<int> (h % static_cast<std::uint32_t> (i + 1));
        std::swap (liste[static_cast<std::size_t> (i)], liste[static_cast<std::size_t> (j)]);
    }
}

void Tauchgang::stempleDurchgang()
{
    // Zero means "not started", so just the first call in a pass sets the time; later ones must
    // not shorten the measured wait.
    if (durchgangMisst && durchgangStartMs <= 0.0)
        durchgangStartMs = jetzt();
}

bool Tauchgang::hatSpurAuftraege() const
{
    return spurenModus && durchgangLaeuft && (! spurBefehle.empty() || ! nachrechenIds.empty());
}

bool Tauchgang::evolveIstDurchgang() const
{
    return spurenModus && ! hoerModus && aktuell().nr > 0;
}

void Tauchgang::evolveSpuren()
{
    if (! spurenModus)
        return;
    durchgangMisst = true;
    durchgangStartMs = 0.0;
    spurAenderungMs = jetzt();
    ++durchgangNr;
    ++tiefe;
    durchgangLast = 0;
    sichereSpuren();

    // Fill the empty tracks from the current level.
    if (! levelListe.empty())
    {
        // A copy, with the index clamped into the list; every empty, unlocked track starts from
        // this same level.
        const auto c = levelListe[static_cast<std::size_t> (std::clamp (aktuellerIndex, 0, static_cast<int> (levelListe.size()) - 1))];
        if (c.ebene != nullptr)
        {
            std::vector<int> gefuellt;
            for (int i = 0; i < 5; ++i)
            {
                auto& s = spuren[static_cast<std::size_t> (i)];
                if (s.aktiv || s.gesperrt)
                    continue;
                s.level = c;
                s.aktiv = true;
                gefuellt.push_back (i);
            }
            const auto u = umwelt();
            const auto e = standardQuelle != nullptr ? static_cast<int> (standardQuelle->oneShots.size()) : 0;
            // Spreads the one-shots over the filled tracks by track number: with three of them,
            // tracks 0 to 4 get 0, 1, 2, 0, 1. A single one-shot would make no difference between
            // tracks.
            if (e > 1 && u.motorWerte != nullptr && kvo::rek::ueberHalb (u.motorWerte->spurJeOneShotAn))
                for (const auto i : gefuellt)
                    ersetzeSpur (i, 0, i % e);
        }
    }

    // A lagging free track catches up with the deepest one.
    {
        // b is the deepest level number of all tracks looked at, locked ones included; c is the
        // deepest among the free ones and f the shallowest free track. With a locked track at 5
        // and free ones at 3 and 4, b is 5 and c is 4, so the track at 3 takes over the level at
        // 5. Once a free track is as deep as b, nothing is copied.
        int b = 0, c = 0, f = -1;
        for (int i = 0; i < 5; ++i)
        {
            const auto& s = spuren[static_cast<std::size_t> (i)];
            if (! s.aktiv || s.level.ebene == nullptr || haeltGewaehlten (i))
                continue;
            b = std::max (b, s.level.nr);
            if (s.gesperrt || s.wartet || s.erwartetId != 0)
                continue;
            c = std::max (c, s.level.nr);
            if (f < 0 || s.level.nr < spuren[static_cast<std::size_t> (f)].level.nr)
                f = i;
        }
        if (b > 0 && c < b && f >= 0)
            for (int m = 0; m < 5; ++m)
            {
                const auto& s = spuren[static_cast<std::size_t> (m)];
                if (s.aktiv && s.level.ebene != nullptr && s.level.nr == b)
                {
                    spuren[static_cast<std::size_t> (f)].level = s.level;
                    streicheSpurAuftraege (f);
                    break;
                }
            }
    }

    // Set before the queue is worked: uebernimmNaechste does nothing without it.
    durchgangLaeuft = true;
    const auto s = mischeSaat (static_cast<std::uint32_t> (saat()) ^ 0x7e1au, static_cast<std::uint32_t> (durchgangNr));

    std::vector<int> bereit, ausgeruht, kuerzlich;
    auto mitFertigem = [this] (int t) {
        return ! spuren[static_cast<std::size_t> (t)].hatNaechsten && vorratBereit (t);
    };
    for (int t = 0; t < 5; ++t)
    {
        const auto& sp = spuren[static_cast<std::size_t> (t)];
        // A track that holds its chosen level joins in just when finished stock for that level is
        // at hand.
        if (sp.gesperrt || (haeltGewaehlten (t) && ! mitFertigem (t)))
            continue;
        if (mitFertigem (t))
            bereit.push_back (t);
        else if (sp.letzterDurchgang < durchgangNr - 1)
            ausgeruht.push_back (t);
        else
            kuerzlich.push_back (t);
    }
    // No ready track gives 2 places, one gives 3, two or more give 4, so at least one track sits
    // out each pass.
    const int n = std::clamp (static_cast<int> (bereit.size()) + 2, 1, 4);
    mischeReihenfolge (bereit, 51, s);
    mischeReihenfolge (ausgeruht, 17, s);
    mischeReihenfolge (kuerzlich, 34, s);
    // The order decides who is cut by the resize below: recently evolved tracks go first, ready
    // ones last.
    std::vector<int> folge = bereit;
    folge.insert (folge.end(), ausgeruht.begin(), ausgeruht.end());
    folge.insert (folge.end(), kuerzlich.begin(), kuerzlich.end());

    // The deepest candidate goes first.
    int tiefste = -1;
    for (int t = 0; t < 5; ++t)
    {
        const auto& sp = spuren[static_cast<std::size_t> (t)];
        if (sp.gesperrt || ! sp.aktiv || (haeltGewaehlten (t) && ! mitFertigem (t)))
            continue;
        if (tiefste < 0 || basisLevel (t).nr > basisLevel (tiefste).nr)
            tiefste = t;
    }
    // Moves the one entry to the front and keeps the order of the others: 3, 1, 4 with 4 deepest
    // becomes 4, 3, 1. Without a candidate tiefste is -1, which is not in the list.
    if (const auto it = std::find (folge.begin(), folge.end(), tiefste); it != folge.end())
        std::rotate (folge.begin(), it, it + 1);
    folge.resize (std::min (folge.size(), static_cast<std::size_t> (n)));
    auto gewaehlt = [&folge] (int t) { return std::find (folge.begin(), folge.end(), t) != folge.end(); };

    // Stock work for tracks that do not evolve now is of no use.
    if (! nachrechenIds.empty() && nachrechenLevelId < 0)
    {
        bool nutzlos = true;
        for (const auto id : nachrechenIds)
        {
            const auto e = std::find_if (vorrat.begin(), vorrat.end(),
                                         [id] (const VorratEintrag& v) { return ! v.fertig && v.id == id; });
            // An id that is not unfinished stock may be wanted elsewhere, so a single one is
            // enough to keep the whole computation.
            if (e == vorrat.end() || (e->spur >= 0 && gewaehlt (e->spur)))
                nutzlos = false;
        }
        if (nutzlos)
            stoppeNachrechnung();
    }

    for (int t = 0; t < 5; ++t)
    {
        auto& sp = spuren[static_cast<std::size_t> (t)];
        if (sp.gesperrt)
            continue;
        if (gewaehlt (t))
        {
            sp.letzterDurchgang = durchgangNr;
            spurBefehle.push_back ({ t, false, durchgangNr, -1 });
        }
        else if (! haeltGewaehlten (t))
        {
            // The track number goes into the seed, so that the tracks left out do not all draw
            // with the same value.
            greifeZurueck (t, mischeSaat (s, 7u + static_cast<std::uint32_t> (t) * 0x9E3779B1u));
        }
    }
    // Summed before the queue is worked, because commands leave it there; arbeit() reports the
    // open work against this total.
    for (const auto& b : spurBefehle)
        durchgangLast += spurGewicht (b);

    arbeiteSpurBefehleAb();
    uebernimmNaechste();
}

void Tauchgang::arbeiteSpurBefehleAb()
{
    // Counts the commands that were put back, so that they do not keep the loop going. With three
    // commands of which the first is put back, the size goes 3, 3, 2, 1 and the loop ends with
    // that one still queued.
    std::size_t i = 0;
    while (spurBefehle.size() > i)
    {
        const auto b = spurBefehle.front();
        const auto laenge = spurBefehle.size();
        // Removed before it runs: an unchanged queue size afterwards shows that the command was
        // put back.
        spurBefehle.erase (spurBefehle.begin());
        const bool leerVorher = nachrechenIds.empty();

        auto antwort = SpurAntwort::verweigert;
        if (b.ersetzen)
        {
            antwort = ersetzeSpur (b.spur, b.zahl, b.oneShot);
        }
        else if (b.spur >= 0 && b.spur < 5)
        {
            const auto& sp = spuren[static_cast<std::size_t> (b.spur)];
            // The clock counts from durchgangStartMs, so before the first stamp no track is
            // impatient. In a running pass a track that already has its next level waiting is
            // exempt.
            const bool ungeduldig = durchgangStartMs > 0.0 && jetzt() - durchgangStartMs > durchgangGeduldMs
                                    && ! (durchgangLaeuft && sp.hatNaechsten);
            // A long pass prefers a ready or recalled level to a new computation.
            if (ungeduldig && findeVorrat (b.spur) < 0
                && greifeZurueck (b.spur, mischeSaat (static_cast<std::uint32_t> (saat()) ^ 0x5c4eu,
                                                      static_cast<std::uint32_t> (durchgangNr * 131 + b.spur * 7 + 1))))
                continue;
            antwort = entwickleSpur (b.spur);
        }

        const bool zurueckgestellt = spurBefehle.size() == laenge;
        const bool bestellt = leerVorher && ! nachrechenIds.empty();
        // A command consumed without effect is reported as a refusal: its caller was told "queued".
        if (antwort == SpurAntwort::verweigert && spurVerweigert)
            spurVerweigert (b.spur, b.ersetzen);
        if (zurueckgestellt)
            ++i;
        else if (bestellt)
            return;
    }
    uebernimmNaechste();
    gleicheSpurenAb();
}

void Tauchgang::uebernimmNaechste()
{
    // A single open command or awaited id holds back every track, so that the new levels are heard
    // together.
    if (! durchgangLaeuft || ! spurBefehle.empty() || ! nachrechenIds.empty())
        return;
    durchgangStartMs = 0.0;
    durchgangLast = 0;
    durchgangLaeuft = false;
    durchgangMisst = false;

    bool neu = false;
    for (int i = 0; i < 5; ++i)
    {
        auto& s = spuren[static_cast<std::size_t> (i)];
        if (! s.hatNaechsten)
            continue;
        // A held track that evolved stays held: the remembered id moves on to the new level. A
        // level marked as new instead starts its step count at 0.
        if (haeltGewaehlten (i) && ! s.naechsterNeu)
        {
            ++s.schritte;
            gewaehlteId[static_cast<std::size_t> (i)] = s.naechster.id;
        }
        else
        {
            s.schritte = s.naechsterNeu ? 0 : s.schritte + 1;
        }
        s.level = std::move (s.naechster);
        s.aktiv = true;
        s.hatNaechsten = false;
        s.naechsterNeu = false;
        s.naechster = {};
        neu = true;
    }
    // One message for all tracks, sent after the last swap, so a listener never finds half of them
    // changed.
    if (neu && meldeKlang)
        meldeKlang();
    gleicheSpurenAb();
}

// Gives a track a healthy earlier level that is neither playing nor pending on any track and is
// not among its last two recalls; false when there is none. Levels are told apart by number here,
// not by id.
bool Tauchgang::greifeZurueck (int spur, std::uint32_t saatWert)
{
    if (! spurenModus || spur < 0 || spur >= 5)
        return false;
    auto& ziel = spuren[static_cast<std::size_t> (spur)];
    std::set<int> gespielt;
    for (const auto& s : spuren)
    {
        if (s.aktiv)
            gespielt.insert (s.level.nr);
        if (s.hatNaechsten)
            gespielt.insert (s.naechster.nr);
    }

    std::vector<Level> kandidaten;
    std::set<int> gesehen;
    auto pruefe = [&] (const Level& l) {
        // Number 0 is the source. In gemerkt a 0 stands for an empty place, so it must not be
        // compared.
        if (l.nr == 0 || gesehen.count (l.nr) != 0 || gespielt.count (l.nr) != 0
            || (ziel.gemerkt[0] != 0 && ziel.gemerkt[0] == l.nr) || (ziel.gemerkt[1] != 0 && ziel.gemerkt[1] == l.nr))
            return;
        Level k = l;
        if (k.aktuellerKlang() == nullptr || ! k.klangGesund())
            return;
        gesehen.insert (k.nr);
        kandidaten.push_back (std::move (k));
    };
    // The dive's levels are looked at before the track history; for a number found in both, the
    // dive's level is taken.
    if (levelListe.size() >= 2)
        for (std::size_t i = 1; i < levelListe.size(); ++i)
            pruefe (levelListe[i]);
    for (const auto& st : spurVerlauf)
        for (std::size_t t = 0; t < 5; ++t)
            if (st.aktiv[t])
                pruefe (st.level[t]);
    if (kandidaten.empty())
        return false;

    // Sorting makes the draw independent of the order of collection. With the numbers 3, 7, 12 and
    // a seed of 10, 10 % 3 = 1 picks level 7.
    std::sort (kandidaten.begin(), kandidaten.end(), [] (const Level& a, const Level& b) { return a.nr < b.nr; });
    auto wahl = kandidaten[saatWert % static_cast<std::uint32_t> (kandidaten.size())];
    // The newest recall moves in front and the older one drops out: { 5, 2 } becomes { 9, 5 }
    // after recalling 9.
    ziel.gemerkt = { wahl.nr, ziel.gemerkt[0] };
    setzeSpurLevel (spur, std::move (wahl), true);
    return true;
}
} // namespace tvn
