// Moving through the dive: to a level, to the neighbouring variant, to a favourite and its chain.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>

namespace tvn
{
// Starts the ordering over from the current level. Callers change the level first; the old order
// is thrown away and its record reset before the new one goes out, and the sound report comes
// last, when the new order already stands.
void Tauchgang::bestelleFrisch()
{
    verwirfLaufende();
    bestellung = {};
    bestelle();
    if (meldeKlang)
        meldeKlang();
}

// Looks for l in two passes: the id over the whole list first, then the content. A copy that
// carries another id is thus found by number, variant, seed and check value, but never ahead of an
// exact id match. Returns the index or -1.
int Tauchgang::findeGleichen (std::vector<Level>& liste, Level& l)
{
    const auto zahl = static_cast<int> (liste.size());
    for (int i = 0; i < zahl; ++i)
        if (liste[static_cast<std::size_t> (i)].id == l.id)
            return i;
    // Without a sound there is no check value to compare, so only the id could have matched.
    if (l.aktuellerKlang() == nullptr)
        return -1;
    for (int i = 0; i < zahl; ++i)
    {
        auto& k = liste[static_cast<std::size_t> (i)];
        if (k.nr == l.nr && k.vorschlag == l.vorschlag && k.saat == l.saat && k.aktuellerKlang() != nullptr
            && k.pruefwert() == l.pruefwert())
            return i;
    }
    return -1;
}

// Makes a level current and restarts the work from there. The index is clamped, so with five
// levels 9 becomes 4 and -2 becomes 0; the list must hold at least the source level.
void Tauchgang::geheZu (int index)
{
    aktuellerIndex = std::clamp (index, 0, static_cast<int> (levelListe.size()) - 1);
    offeneDruecke = 0;
    {
        Zeitlog::Messung m (log(), "geheZu.verwirf");
        verwirfLaufende();
        bestellung = {};
    }
    {
        Zeitlog::Messung m (log(), "geheZu.nachrechnen");
        const auto& l = aktuell();
        // Level 0 plays the source and is never replayed. Any other level is recomputed only when
        // it holds neither a printed nor a rendered sound.
        if (l.gedruckt == nullptr && l.klang == nullptr && l.nr != 0)
            rechneNach (aktuellerIndex, true);
    }
    {
        Zeitlog::Messung m (log(), "geheZu.bestelle");
        bestelle();
    }
    Zeitlog::Messung m (log(), "geheZu.meldeKlang");
    if (meldeKlang)
        meldeKlang();
}

bool Tauchgang::wechsleVariante (int richtung)
{
    auto& l = aktuell();
    const auto zahl = static_cast<int> (l.varianten.size());
    if (zahl < 2)
        return false;
    // vorschlag is a variant number (its order's base plus its index), not a place in the list.
    const int stelle = variantenStelle (l);
    // An unknown place (-1) leads to the first variant. At the ends the clamp gives the same place
    // back: with three variants, place 2 and a step forward give 3, clamped to 2, and the call
    // returns false with nothing changed.
    const int ziel = stelle < 0 ? 0 : std::clamp (richtung < 0 ? stelle - 1 : stelle + 1, 0, zahl - 1);
    if (ziel == stelle)
        return false;

    const auto& v = l.varianten[static_cast<std::size_t> (ziel)];
    if (v == nullptr)
        return false;
    // A replay computes the variant from this number.
    l.vorschlag = v->plan.vorschlag;
    l.ebene = v;
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (v->klang);
    // Mute and solo bits count the layers of the old variant; kept, they would disagree with the
    // new sound, which was just copied unmasked.
    l.muteMaske = 0;
    l.soloMaske = 0;
    l.gedruckt = nullptr;
    l.gedrucktEbene = nullptr;
    l.gedrucktQuelle = nullptr;

    // The deeper levels grew from the variant just replaced, so they go before anything is
    // ordered.
    levelListe.resize (static_cast<std::size_t> (aktuellerIndex) + 1);
    bestelleFrisch();
    return true;
}

// Searches by variant number, then by the identity of the kept layer. With variants numbered 4, 5
// and 6 and vorschlag 5 the result is 1; -1 means that neither matched.
int Tauchgang::variantenStelle (const Level& l)
{
    const auto zahl = static_cast<int> (l.varianten.size());
    for (int i = 0; i < zahl; ++i)
        if (const auto& v = l.varianten[static_cast<std::size_t> (i)]; v != nullptr && v->plan.vorschlag == l.vorschlag)
            return i;
    for (int i = 0; i < zahl; ++i)
        if (l.ebene != nullptr && l.varianten[static_cast<std::size_t> (i)] == l.ebene)
            return i;
    return -1;
}

bool Tauchgang::hatNaechsten() const
{
    if (spurenModus)
        return ! spurVorwaerts.empty();
    return aktuellerIndex + 1 < static_cast<std::int32_t> (levelListe.size());
}

// Jumps to the first favourite that fits and tries, in this order: its saved track state, the same
// level in the list, a rebuild of its chain, and its bare sound on top of level 0. False when no
// favourite fits or the last way has no sound.
bool Tauchgang::springeZu (int nr, int variante, int saatKurz)
{
    // variante counts from 1 and 0 or less accepts any; saatKurz is the seed's last five decimal
    // digits, negative for any. A seed of 1234567 fits 34567.
    auto passt = [&] (const Level& f) {
        return f.nr == nr && (variante <= 0 || f.vorschlag == variante - 1)
               && (saatKurz < 0 || static_cast<int> (f.saat % 100000u) == saatKurz);
    };
    const auto it = std::find_if (favoriten.begin(), favoriten.end(), passt);
    if (it == favoriten.end())
        return false;
    offeneDruecke = 0;
    if (spurenModus)
    {
        const auto st = std::find_if (favoritSpurStaende.begin(), favoritSpurStaende.end(),
                                      [id = it->id] (const FavoritSpurStand& e) { return e.id == id; });
        if (st != favoritSpurStaende.end() && st->stand != nullptr)
        {
            const auto stand = st->stand;
            stoppeNachrechnung();
            spurBefehle.clear();
            durchgangLaeuft = false;
            sichereSpuren();
            setzeSpurStand (*stand);
            // The stock re-synchronises here once it lands.
            return true;
        }
    }

    Level fav = *it;
    const int i = findeGleichen (levelListe, fav);
    if (i >= 0)
    {
        auto& l = levelListe[static_cast<std::size_t> (i)];
        // Lending the favourite's sound to a level that has lost its own spares the replay geheZu
        // would otherwise order.
        if (l.klang == nullptr && fav.klang != nullptr && fav.gedruckt == nullptr)
        {
            l.klang = fav.klang;
            l.rate = fav.rate;
        }
        geheZu (i);
        return true;
    }

    // The recorded chain gives the same levels only on the same source, hence the comparison with
    // level 0's check value.
    if (! fav.pfad.empty() && fav.gedruckt == nullptr && fav.quellPruefwert == levelListe.front().pruefwert())
    {
        springeZuFavorit (std::move (fav));
        return true;
    }

    if (fav.aktuellerKlang() == nullptr)
        return false;
    stoppeNachrechnung();
    kuerzeAufNull();
    fav.fremdKlang = true;
    fav.varianten.clear();
    levelListe.push_back (std::move (fav));
    aktuellerIndex = 1;
    if (aktuell().ebene == nullptr && aktuell().gedrucktEbene == nullptr)
        baueAusKlang();
    bestelleFrisch();
    return true;
}

void Tauchgang::springeZuFavorit (Level fav)
{
    stoppeNachrechnung();
    const auto werte = umgebung ? umgebung().motorWerte : nullptr;
    kuerzeAufNull();

    const auto& null = levelListe.front();
    // Copied out before the loop: push_back may move the list's storage, and the reference to
    // level 0 would then dangle.
    const auto quelle = null.quelle;
    for (const auto& p : fav.pfad)
    {
        Level l;
        l.id = ++levelZaehler;
        l.nr = p.nr;
        l.vorschlag = p.vorschlag;
        l.modus = p.modus;
        l.strange = p.strange;
        l.saat = static_cast<std::uint32_t> (p.saat);
        l.wurzel = p.wurzel;
        l.bpm = p.bpm;
        l.richtung = p.richtung;
        l.rate = rate;
        l.quelle = quelle;
        l.motorWerte = oeffneDecke (werte, p.deckeOffen);
        // A replay of the rebuilt level must hear what the recorded one heard.
        l.muteMaske = p.stummMaske;
        l.ungerettet = p.ungerettet;
        // Only the favourite's own step gets its sound and layer; the levels above it stay silent
        // until replayed. Keeping the id lets findeGleichen find this level by id on the next
        // jump.
        if (p.nr == fav.nr)
        {
            l.id = fav.id;
            l.klang = fav.klang;
            l.ebene = fav.ebene;
        }
        levelListe.push_back (std::move (l));
    }
    beste = std::max (beste, fav.nr);

    const int letzter = static_cast<int> (levelListe.size()) - 1;
    geheZu (letzter);
    const auto& l = levelListe[static_cast<std::size_t> (letzter)];
    // geheZu orders nothing for a level that has a sound, so a missing layer has to be requested
    // here.
    if (l.klang != nullptr && l.ebene == nullptr)
        rechneNach (letzter, false);
}
} // namespace tvn
