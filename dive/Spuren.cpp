// Track slots: levels and library sounds into tracks, snapshots for undo and redo, the resets
// and the re-basing on a changed sample rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>
#include <cmath>

namespace tvn
{
namespace
{
// Slots run from 0 to 4. Callers test this before the cast to size_t, where -1 would turn into a
// huge index.
bool gueltig (int spur) noexcept
{
    return spur >= 0 && spur < 5;
}
} // namespace

// An id of 0 in gewaehlteId means nothing is chosen for the track. The waiting level counts as
// held too, so a choice survives while its level is still parked in naechster. The slot index is
// not checked here.
bool Tauchgang::haeltGewaehlten (int spur) const
{
    const auto& s = spuren[static_cast<std::size_t> (spur)];
    const auto gewaehlt = gewaehlteId[static_cast<std::size_t> (spur)];
    return gewaehlt != 0 && (gewaehlt == s.level.id || (s.hatNaechsten && gewaehlt == s.naechster.id));
}

void Tauchgang::setzeSpurenModus (bool an)
{
    spurenModus = an;
    if (meldeKlang)
        meldeKlang();
}

void Tauchgang::setzeSpurLevel (int spur, Level l, bool neu)
{
    if (! gueltig (spur))
        return;
    auto& s = spuren[static_cast<std::size_t> (spur)];
    // The depth is raised even when the level is only parked below; this method never lowers it.
    tiefe = std::max (tiefe, l.nr);
    merkeRezept (l, spur);
    if (durchgangLaeuft)
    {
        // While a pass runs the playing level stays untouched. The new one waits with its neu
        // flag, and no undo snapshot is taken at this point.
        s.naechster = std::move (l);
        s.hatNaechsten = true;
        s.naechsterNeu = neu;
        return;
    }

    // The snapshot has to come before any field of the slot changes, or undo would bring back the
    // new level.
    sichereSpuren();
    // A new level restarts the step count; a further step on the same track counts on, for example
    // from 3 to 4.
    s.schritte = neu ? 0 : s.schritte + 1;
    // Compares with the old level's id, so it must run before s.level is overwritten. The choice
    // then follows the track to its next level.
    if (haeltGewaehlten (spur) && ! neu)
        gewaehlteId[static_cast<std::size_t> (spur)] = l.id;
    s.level = std::move (l);
    s.aktiv = true;
    if (meldeKlang)
        meldeKlang();
}

// Takes a new id from levelZaehler and reads the source from the front of levelListe, which
// therefore must hold at least one level.
Tauchgang::Level Tauchgang::spurLevelAusKlang (const SpurKlang& k, const Umgebung& u)
{
    Level l;
    l.id = ++levelZaehler;
    l.nr = std::max (0, k.nr);
    l.vorschlag = k.vorschlag;
    l.saat = static_cast<std::uint32_t> (k.saat);
    l.modus = u.modus;
    l.strange = u.strange;
    l.wurzel = u.wurzel;
    l.bpm = u.bpm;
    l.motorWerte = u.motorWerte;
    l.klang = k.klang;
    l.rate = k.rate > 0.0 ? k.rate : rate;
    l.quelle = levelListe.front().quelle;
    setzeQuelleAus (l);
    return l;
}

bool Tauchgang::setzeSpurKlang (int spur, const SpurKlang& k)
{
    if (! spurenModus || ! gueltig (spur) || k.klang == nullptr || levelListe.empty())
        return false;
    streicheSpurAuftraege (spur);
    auto& s = spuren[static_cast<std::size_t> (spur)];
    s.vergissErwartung();
    auto l = spurLevelAusKlang (k, umgebung ? umgebung() : Umgebung {});
    // The id is kept aside because l is moved away in the next call. That call gets neu as true
    // and so leaves gewaehlteId alone, which is why it is set here.
    const auto id = l.id;
    setzeSpurLevel (spur, std::move (l), true);
    gewaehlteId[static_cast<std::size_t> (spur)] = id;
    // The stock re-synchronises here once it lands.
    return true;
}

std::vector<Tauchgang::SpurKlang> Tauchgang::spurKlaenge()
{
    std::vector<SpurKlang> liste;
    if (! spurenModus)
        return liste;
    for (int i = 0; i < 5; ++i)
    {
        const auto& l = spuren[static_cast<std::size_t> (i)].level;
        const auto k = l.aktuellerKlang();
        if (! spuren[static_cast<std::size_t> (i)].aktiv || k == nullptr)
            continue;
        liste.push_back ({ i, l.nr, static_cast<int> (l.saat), l.vorschlag, l.aktuelleRate(), k });
    }
    return liste;
}

void Tauchgang::ladeSpuren (const std::vector<SpurKlang>& liste)
{
    if (! spurenModus)
        return;
    stoppeNachrechnung();
    spurBefehle.clear();
    durchgangLaeuft = false;
    vorrat.clear();
    spurVerlauf.clear();
    spurVorwaerts.clear();
    durchgangLast = 0;
    spuren = {};

    // Read once, so that all loaded tracks share one environment.
    const auto u = umgebung ? umgebung() : Umgebung {};
    for (const auto& k : liste)
    {
        // Entries without a valid slot or sound are skipped, and their tracks stay empty. Of two
        // entries for one slot the later wins.
        if (! gueltig (k.spur) || k.klang == nullptr)
            continue;
        auto& s = spuren[static_cast<std::size_t> (k.spur)];
        s.level = spurLevelAusKlang (k, u);
        s.aktiv = true;
        s.gesperrt = false;
        s.schritte = 0;
    }
    if (meldeKlang)
        meldeKlang();
    spurAenderungMs = jetzt();
    abgleichFaellig = true;
}

void Tauchgang::setzeSpurStand (const SpurStand& st)
{
    for (std::size_t i = 0; i < spuren.size(); ++i)
    {
        auto& s = spuren[i];
        s.level = st.level[i];
        s.aktiv = st.aktiv[i];
        s.gesperrt = st.gesperrt[i];
        s.schritte = st.schritte[i];
        // A waiting level or expectation from before the restore would otherwise replace the
        // restored state later on.
        s.naechster = {};
        s.hatNaechsten = false;
        s.vergissErwartung();
    }
    if (meldeKlang)
        meldeKlang();
}

void Tauchgang::sichereSpuren()
{
    // A state without an active track gives undo nothing to return to, so it takes no place in the
    // history.
    if (! spurenModus || std::none_of (spuren.begin(), spuren.end(), [] (const Spur& s) { return s.aktiv; }))
        return;
    spurVerlauf.push_back (spurStand());
    if (spurVerlauf.size() > maxSpurStaende)
        spurVerlauf.erase (spurVerlauf.begin());
    // A new change makes the undone states unreachable, so redo starts empty again.
    spurVorwaerts.clear();
}

void Tauchgang::leereSpuren()
{
    favoriten.clear();
    // The stored track states belong to the favourites that went.
    favoritSpurStaende.clear();
    spielplanIds.clear();
    spuren = {};
    spurBefehle.clear();
    spurVerlauf.clear();
    spurVorwaerts.clear();
    vorrat.clear();
    durchgangLaeuft = false;
    durchgangLast = 0;

    // Copied out, because assign below destroys the old front. The new level 0 keeps its source,
    // sound and rate under a new id.
    const Level alt = levelListe.empty() ? Level {} : levelListe.front();
    Level null;
    null.id = ++levelZaehler;
    null.nr = 0;
    null.quelle = alt.quelle;
    null.klang = alt.klang;
    null.rate = alt.rate;
    levelListe.assign (1, std::move (null));
    aktuellerIndex = 0;
    beste = 0;
    tiefe = 0;
    verlaufWartet = false;
    verlaufFlag = false;
    rezeptSpeicher.clear();
    eiGeholt = false;
    if (meldeKlang)
        meldeKlang();
    // The stock re-synchronises here once it lands.
}

bool Tauchgang::passeRateAn (bool umbauen)
{
    for (auto& l : levelListe)
        if (l.nr > 0 && l.aktuellerKlang() == nullptr)
            l.rate = rate;

    auto& c = aktuell();
    // Rebuilds only when the current level's rate matches to within 0.5. With a sound present, the
    // levels after the current one are cut: index 2 leaves three entries.
    if (umbauen && std::abs (c.rate - rate) < 0.5)
    {
        if (c.aktuellerKlang() != nullptr)
        {
            levelListe.resize (static_cast<std::size_t> (aktuellerIndex) + 1);
            aktuell().vomKlang = true;
        }
        else if (levelListe.size() > 2 || aktuellerIndex != 1)
        {
            // Copied before the list is shortened, since c refers into that list. The copy then
            // becomes entry 1.
            Level kopie = c;
            kopie.fremdKlang = true;
            kuerzeAufNull();
            levelListe.push_back (std::move (kopie));
            aktuellerIndex = 1;
        }
    }
    // An empty order keeps bestelle from taking the old one as already placed.
    bestellung = {};
    bestelle();
    return true;
}

void Tauchgang::streicheSpurAuftraege (int spur)
{
    vorrat.erase (std::remove_if (vorrat.begin(), vorrat.end(), [spur] (const VorratEintrag& e) { return e.spur == spur; }),
                  vorrat.end());
}
} // namespace tvn
