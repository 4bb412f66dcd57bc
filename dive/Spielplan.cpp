// What the five zones play, and the per-layer controls of a level.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Rezept/PlanerVokabeln.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "dive/Teilmischung.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tvn
{
namespace
{
// Layer masks are eight bits wide, one bit per layer, so parts beyond the eighth get no controls.
constexpr int maxSchichten = 8;
constexpr int maxSchichtPins = 3;
constexpr int huellPunkte = 48;
// Stands for silence, where the logarithm has no value, and is the floor for all quieter levels.
constexpr float tiefsterPegelDb = -150.0f;

bool enthaelt (const std::vector<std::uint32_t>& liste, std::uint32_t wert)
{
    return std::find (liste.begin(), liste.end(), wert) != liste.end();
}

/** The level's current sound when it exists and passes the audio check, else null. */
Klang spielbarerKlang (Tauchgang::Level& l)
{
    auto k = l.aktuellerKlang();
    return k != nullptr && l.klangGesund() ? k : nullptr;
}

// A null sound is allowed: the entry then marks a gap but still carries the level's rate and
// tempo.
Tauchgang::SpielplanEintrag eintragVon (const Tauchgang::Level& l, Klang klang)
{
    return { std::move (klang), l.aktuelleRate(), l.aktuellesBpm() };
}

int schichtZahl (const Tauchgang::Level& l)
{
    return l.ebene == nullptr ? 0 : std::min (static_cast<int> (l.ebene->teile.size()), maxSchichten);
}
} // namespace

// Rebuilds zonen and spielplanIds along with the plan, and is more than a query: it can fill
// tracks and order replays. Outside track mode zonen[i] always describes plan[i], which the gap
// filling at the end relies on. In track mode an inactive track adds a zone but no plan entry, so
// the two must not be indexed alike there.
std::vector<Tauchgang::SpielplanEintrag> Tauchgang::baueSpielplan()
{
    spielplanIds.clear();
    zonen.clear();
    const auto u = umwelt();
    std::vector<SpielplanEintrag> plan;

    if (spurenModus)
    {
        auto belegt = [this] (std::int32_t id) {
            return std::any_of (spuren.begin(), spuren.end(),
                                [id] (const Spur& s) { return s.aktiv && s.level.id == id; });
        };
        for (auto& s : spuren)
        {
            if (s.aktiv)
                continue;
            // An inactive track takes the last level of the list that no active track holds; level
            // 0 is never used. With levels 1 to 3 and level 3 already on a track, the next free
            // track gets level 2. Without a free level the track stays inactive.
            for (auto i = static_cast<int> (levelListe.size()) - 1; i >= 1; --i)
            {
                const auto& l = levelListe[static_cast<std::size_t> (i)];
                if (! belegt (l.id))
                {
                    s.level = l;
                    s.aktiv = true;
                    break;
                }
            }
        }

        // Locked tracks do not count here: a deep but locked track does not prevent the spread
        // below, which leaves it alone anyway.
        int tiefste = 0;
        for (const auto& s : spuren)
            if (s.aktiv && ! s.gesperrt)
                tiefste = std::max (tiefste, s.level.nr);
        const auto oneShots = standardQuelle != nullptr ? static_cast<int> (standardQuelle->oneShots.size()) : 0;

        // One spread per new default source; a loaded state keeps the tracks it brought.
        const bool warGeladen = geladen;
        if (geladen && standardQuelle != nullptr)
            geladen = false;
        if (warGeladen && standardQuelle != nullptr)
        {
            // Noting the source as spread without touching the tracks keeps later calls from
            // overwriting the loaded ones, since the other branch acts only on an id it has not
            // noted.
            verteilteQuelle = standardQuelle->id;
        }
        else if (oneShots > 1 && tiefste <= 1 && standardQuelle != nullptr && standardQuelle->id != verteilteQuelle
                 && u.motorWerte != nullptr && kvo::rek::ueberHalb (u.motorWerte->spurJeOneShotAn))
        {
            verteilteQuelle = standardQuelle->id;
            int k = 0;
            for (auto& s : spuren)
            {
                if (s.gesperrt)
                    continue;
                Level l;
                l.id = ++levelZaehler;
                l.nr = 1;
                l.rate = rate;
                // k advances only for unlocked tracks and wraps around: three one-shots on five
                // unlocked tracks give 0, 1, 2, 0, 1.
                l.klang = standardQuelle->oneShots[static_cast<std::size_t> (k++ % oneShots)];
                l.quelle = standardQuelle;
                setzeQuelleAus (l);
                s.level = std::move (l);
                s.aktiv = true;
            }
        }

        for (auto& s : spuren)
        {
            Zone z;
            if (! s.aktiv)
            {
                z.luecke = true;
                zonen.push_back (z);
                continue;
            }
            auto& l = s.level;
            auto klang = spielbarerKlang (l);
            // An active track always gets an entry, even with a null sound, and its id goes into
            // spielplanIds either way.
            plan.push_back (eintragVon (l, klang));
            z.nr = l.nr;
            z.schloss = s.gesperrt;
            z.luecke = klang == nullptr;
            z.saat = static_cast<std::int32_t> (l.saat);
            z.vorschlag = l.vorschlag;
            if (l.ebene != nullptr)
            {
                const auto& e = l.ebene->ergebnis;
                z.hatErgebnis = true;
                z.strafe = e.strafe;
                z.guete = e.guete;
                z.fehlerpunkte = e.fehlerpunkte;
                z.centDaneben = e.centDaneben;
                z.spitzeDb = e.spitzeDb;
                z.kontrast = e.kontrast;
                z.resonanz = e.resonanz;
                z.klarheit = e.klarheit;
                z.klick = e.klick;
            }
            zonen.push_back (z);
            spielplanIds.push_back (l.id);
        }
        gleicheSpurenAb();
        return plan;
    }

    const auto diveSaat = static_cast<std::uint32_t> (saat());
    std::vector<int> auswahl, frei;
    for (int i = 0; i < static_cast<int> (favoriten.size()); ++i)
    {
        // Pinned favourites come first, up to maxGepinnte; the unpinned ones only compete for the
        // zones left over.
        if (! favoriten[static_cast<std::size_t> (i)].pin)
            frei.push_back (i);
        else if (static_cast<int> (auswahl.size()) < maxGepinnte)
            auswahl.push_back (i);
    }
    if (auswahl.size() + frei.size() <= static_cast<std::size_t> (zonenZahl))
    {
        auswahl.insert (auswahl.end(), frei.begin(), frei.end());
    }
    else
    {
        // The draw depends on the reset counter and the dive's seed alone, so rebuilding the plan
        // picks the same favourites until one of these or the list of favourites changes.
        const auto w = static_cast<std::uint32_t> (ruecksetzZaehler) * 0x85ebca77u ^ diveSaat;
        for (std::uint32_t zug = 0; static_cast<int> (auswahl.size()) < zonenZahl && ! frei.empty(); ++zug)
        {
            const auto k = mischeSaat (w, zug + 977u) % static_cast<std::uint32_t> (frei.size());
            auswahl.push_back (frei[k]);
            // Drawn favourites leave the pool, so none is picked twice, and the next remainder is
            // taken over the smaller size.
            frei.erase (frei.begin() + static_cast<std::ptrdiff_t> (k));
        }
    }

    std::vector<std::uint32_t> pruefwerte;    // of the sounds in the plan so far
    bool nachgerechnet = false;
    for (const auto f : auswahl)
    {
        auto& fav = favoriten[static_cast<std::size_t> (f)];
        Zone z;
        z.nr = fav.nr;
        z.favorit = f;
        z.schloss = fav.pin;
        if (fav.aktuellerKlang() != nullptr)
        {
            auto klang = spielbarerKlang (fav);
            // A favourite that fails the audio check or sounds the same as an earlier one gives up
            // its zone, which the levels below may then take.
            if (klang == nullptr || enthaelt (pruefwerte, fav.pruefwert()))
                continue;
            pruefwerte.push_back (fav.pruefwert());
            plan.push_back (eintragVon (fav, std::move (klang)));
        }
        else
        {
            // A favourite without a sound keeps its zone as a gap. Further ones are requested only
            // as long as no request has succeeded, so one build starts at most one replay.
            z.luecke = true;
            plan.push_back (eintragVon (fav, nullptr));
            if (! nachgerechnet)
                nachgerechnet = rechneFavoritNach (f);
        }
        zonen.push_back (z);
    }

    std::vector<int> kandidaten;
    for (int i = 1; i < static_cast<int> (levelListe.size()); ++i)
    {
        auto& l = levelListe[static_cast<std::size_t> (i)];
        // Favourites had their turn above; as candidates they could appear in a second zone.
        if (favoritIndex (l) >= 0)
            continue;
        // A level still waiting for its sound may be a favourite under another id.
        if (l.aktuellerKlang() == nullptr
            && std::any_of (favoriten.begin(), favoriten.end(), [&l] (const Level& f) {
                   return f.nr == l.nr && f.vorschlag == l.vorschlag && f.saat == l.saat;
               }))
            continue;
        kandidaten.push_back (i);
    }

    // Mixing in the current level's number gives each depth its own draw, while repeated builds at
    // the same depth start from the same seed.
    const auto o = diveSaat ^ (static_cast<std::uint32_t> (aktuell().nr) * 0x9E3779B1u);
    for (std::uint32_t zug = 0; static_cast<int> (plan.size()) < zonenZahl && ! kandidaten.empty(); ++zug)
    {
        const auto position = std::clamp (static_cast<int> (plan.size()), 0, zonenZahl - 1);
        // Each zone position has its own counter. It shifts the draw for that position, so raising
        // it changes the pick there.
        const auto c = static_cast<std::uint32_t> (zonenNochmal[static_cast<std::size_t> (position)]);
        const auto zahl = kandidaten.size();
        auto h = static_cast<std::size_t> (mischeSaat (o, zug + c * 7919u) % static_cast<std::uint32_t> (zahl));
        // With a counter above 0 the pick moves on to the next candidate that can play, wrapping
        // at the end: four candidates and h = 3 are tried as 3, 0, 1, 2. If none can play, the
        // drawn one stays and becomes a gap.
        if (c > 0)
            for (std::size_t schritt = 0; schritt < zahl; ++schritt)
            {
                const auto k = (h + schritt) % zahl;
                if (spielbarerKlang (levelListe[static_cast<std::size_t> (kandidaten[k])]) != nullptr)
                {
                    h = k;
                    break;
                }
            }

        // The list index is read before the erase, after which h points at another candidate or
        // past the end.
        const auto index = kandidaten[h];
        kandidaten.erase (kandidaten.begin() + static_cast<std::ptrdiff_t> (h));
        auto& l = levelListe[static_cast<std::size_t> (index)];
        auto klang = spielbarerKlang (l);
        spielplanIds.push_back (l.id);
        plan.push_back (eintragVon (l, klang));
        Zone z;
        z.nr = l.nr;
        z.level = index;
        z.luecke = klang == nullptr;
        zonen.push_back (z);
        // One replay at a time: nothing is requested when this build already did so or when
        // earlier replays are still outstanding.
        if (l.aktuellerKlang() == nullptr && ! nachgerechnet && nachrechenIds.empty())
        {
            rechneNach (index, false);
            nachgerechnet = true;
        }
    }

    // The first pass noted only the favourites' sounds. The list is built anew from all filled
    // entries, so that a substitute repeats neither a favourite nor a level already in the plan.
    pruefwerte.clear();
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].klang != nullptr)
            pruefwerte.push_back (zonen[i].favorit >= 0 ? favoriten[static_cast<std::size_t> (zonen[i].favorit)].pruefwert()
                                                        : levelListe[static_cast<std::size_t> (zonen[i].level)].pruefwert());
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        if (plan[i].klang != nullptr)
            continue;
        auto* ersatz = ersatzLevel (pruefwerte);
        // With no unused sound left the gap remains, and the later gaps are still looked at.
        if (ersatz == nullptr)
            continue;
        plan[i] = eintragVon (*ersatz, ersatz->aktuellerKlang());
        pruefwerte.push_back (ersatz->pruefwert());
        // Only the sound is borrowed. The zone keeps its own number and its favourite or level
        // index, so locking it acts on the entry it stands for and not on the substitute.
        zonen[i].ersatz = true;
        zonen[i].luecke = false;
    }
    return plan;
}

// Finds a playable sound whose check value is not taken: favourites in list order first, then
// levels from the deepest up, without level 0. The pointer leads into one of the two lists and
// holds only until that list changes.
Tauchgang::Level* Tauchgang::ersatzLevel (const std::vector<std::uint32_t>& belegt)
{
    auto passt = [&belegt] (Level& l) { return spielbarerKlang (l) != nullptr && ! enthaelt (belegt, l.pruefwert()); };
    for (auto& f : favoriten)
        if (passt (f))
            return &f;
    for (auto i = static_cast<int> (levelListe.size()) - 1; i >= 1; --i)
        if (passt (levelListe[static_cast<std::size_t> (i)]))
            return &levelListe[static_cast<std::size_t> (i)];
    return nullptr;
}

// Returns 0 when the lock is as asked, including when it already was, 1 when the limit of pinned
// favourites is reached, and 2 when the zone cannot be locked. The zone numbers are those of the
// last baueSpielplan, which fills zonen.
int Tauchgang::setzeZonenSchloss (int zone, bool an)
{
    if (spurenModus)
    {
        if (zone < 0 || zone >= zonenZahl)
            return 2;
        // In track mode the lock belongs to the track itself; neither the favourites nor their pin
        // limit are involved.
        spuren[static_cast<std::size_t> (zone)].gesperrt = an;
        if (meldeKlang)
            meldeKlang();
        return 0;
    }

    if (zone < 0 || zone >= static_cast<int> (zonen.size()))
        return 2;
    const auto f = zonen[static_cast<std::size_t> (zone)].favorit;
    const auto index = zonen[static_cast<std::size_t> (zone)].level;
    // A zone that shows a plain level has nothing to unlock, and locking it turns the level into a
    // pinned favourite.
    if (f < 0 || f >= static_cast<int> (favoriten.size()))
    {
        if (! an)
            return 0;
        if (index < 0 || index >= static_cast<int> (levelListe.size()))
            return 2;
        if (gepinnteFavoriten() >= maxGepinnte)
            return 1;
        auto& l = levelListe[static_cast<std::size_t> (index)];
        // Level 0, a level without a playable sound and a full list of favourites are refused.
        if (l.nr == 0 || spielbarerKlang (l) == nullptr || static_cast<int> (favoriten.size()) >= maxFavoriten)
            return 2;
        Level kopie = l;
        kopie.varianten.clear();
        kopie.pin = true;
        // The zone's level need not be the current one: the favourite keeps its own chain.
        bauePfad (kopie, index);
        favoriten.push_back (std::move (kopie));
    }
    else
    {
        auto& fav = favoriten[static_cast<std::size_t> (f)];
        if (fav.pin == an)
            return 0;
        // The limit matters only when pinning, and only after the test for no change, so asking
        // again for an existing pin succeeds even when all pins are used.
        if (an && gepinnteFavoriten() >= maxGepinnte)
            return 1;
        fav.pin = an;
    }
    gibAlteKlaengeFrei();
    if (meldeKlang)
        meldeKlang();
    return 0;
}

// Sets one control bit of a layer: typ 0 is mute, 1 is solo, anything else is pin; schicht counts
// from 1. True only when the mask really changed. A refused change puts the old mask back, so mask
// and sound stay in step.
bool Tauchgang::setzeSchicht (int schicht, int typ, bool an, int spur)
{
    const bool aufSpur = spurenModus && spur >= 0 && spur < zonenZahl;
    if (aufSpur && ! spuren[static_cast<std::size_t> (spur)].aktiv)
        return false;
    if (! aufSpur && hoerLaeuft())
        return false;
    auto& l = aufSpur ? spuren[static_cast<std::size_t> (spur)].level : aktuell();
    const auto zahl = schichtZahl (l);
    if (l.ebene == nullptr || l.gedruckt != nullptr || schicht < 1 || schicht > zahl)
        return false;

    auto& maske = typ == 0 ? l.muteMaske : typ == 1 ? l.soloMaske : l.pinMaske;
    const auto vorher = maske;
    // Layer 3 is bit 2: switching it on turns mask 1 into 5, switching it off again gives 1.
    const auto bit = static_cast<std::uint8_t> (1u << (schicht - 1));
    maske = static_cast<std::uint8_t> (an ? maske | bit : maske & ~bit);
    if (maske == vorher)
        return false;

    // Pins do not alter the sound, so they return without a new mix or order. A fourth pin is
    // taken back.
    if (typ != 0 && typ != 1)
    {
        if (std::popcount (static_cast<unsigned> (maske)) <= maxSchichtPins)
            return true;
        maske = vorher;
        return false;
    }

    const auto wirksam = l.wirksameMaske();
    // One bit per existing layer, 7 for three layers. An effective mask that covers them all would
    // leave nothing to hear, so the change is undone.
    const auto alle = static_cast<unsigned> ((1u << zahl) - 1u);
    if ((wirksam & alle) == alle)
    {
        maske = vorher;
        return false;
    }

    // A new buffer is made every time because sounds are shared and never changed in place. With
    // nothing masked, the layer's finished sound is used instead of a mix of its parts.
    l.klang = std::make_shared<const juce::AudioBuffer<float>> (
        wirksam != 0 ? mischeTeile (*l.ebene, wirksam) : l.ebene->klang);

    if (aufSpur)
    {
        streicheSpurAuftraege (spur);
        gleicheSpurenAb();
        if (meldeKlang)
            meldeKlang();
    }
    else
    {
        // The next level grows from the masked layer.
        bestelleFrisch();
    }
    return true;
}

// A key for noticing changes: it differs when the level gets another layer object or when a mask,
// the printed state or the listening state changes. The first part is a memory address, so a key
// means nothing outside the running program.
juce::String Tauchgang::schichtText() const
{
    const auto& l = aktuell();
    const auto kennung = static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (l.ebene.get()));
    return juce::String (static_cast<juce::uint64> (kennung)) + "/" + juce::String (l.muteMaske) + "/"
           + juce::String (l.soloMaske) + "/" + juce::String (l.pinMaske) + "/" + (l.gedruckt != nullptr ? "1" : "0")
           + (hoerLaeuft() ? "1" : "0");
}

// Describes the current level's layers from their separate parts, so a muted layer still shows its
// own envelope and level. The list is empty when the layer controls do not apply.
std::vector<Tauchgang::SchichtInfo> Tauchgang::schichtBeschreibung() const
{
    std::vector<SchichtInfo> liste;
    const auto& l = aktuell();
    if (l.ebene == nullptr || l.ebene->teile.empty() || l.gedruckt != nullptr || hoerLaeuft())
        return liste;

    const auto& ebene = *l.ebene;
    const auto zahl = schichtZahl (l);
    double summe = 0.0;
    std::vector<double> anteile;
    for (int i = 0; i < zahl; ++i)
    {
        const auto& teil = ebene.teile[static_cast<std::size_t> (i)];
        // The plan may list fewer copies than there are parts; such a part gets a numbered name
        // and origin 0.
        const auto* rezept = i < static_cast<int> (ebene.plan.kopien.size())
                                 ? &ebene.plan.kopien[static_cast<std::size_t> (i)]
                                 : nullptr;
        SchichtInfo info;
        info.name = rezept != nullptr
                        ? juce::String (kvo::rek::aufgabeName (std::clamp (rezept->aufgabe, 0, 7)))
                              .toUpperCase()
                              .replaceCharacter ('_', ' ')
                        : "LAYER " + juce::String (i + 1);
        info.herkunft = rezept != nullptr ? static_cast<std::int32_t> (rezept->herkunft) : 0;

        const auto n = teil.getNumSamples();
        const auto kanaele = teil.getNumChannels();
        const bool leer = teil.hasBeenCleared();
        double q = 0.0;
        // A part without samples keeps an empty envelope, while a cleared one gets 48 zeros
        // without its samples being read.
        if (n > 0 && kanaele > 0)
        {
            info.huelle.assign (huellPunkte, 0.0f);
            if (! leer)
            {
                for (int j = 0; j < huellPunkte; ++j)
                {
                    // Splits the part into 48 windows, computed in 64 bits because n * j can
                    // exceed an int for long parts. With 1000 samples window 1 runs from 20 to 41.
                    // For parts shorter than 48 samples the lower bound of one sample keeps a
                    // window from being empty: with 10 samples window 0 covers just sample 0.
                    const auto von = static_cast<int> (static_cast<std::int64_t> (n) * j / huellPunkte);
                    const auto bis = std::max (von + 1, static_cast<int> (static_cast<std::int64_t> (n) * (j + 1) / huellPunkte));
                    float spitze = 0.0f;
                    for (int c = 0; c < kanaele; ++c)
                        spitze = std::max (spitze, teil.getMagnitude (c, von, bis - von));
                    info.huelle[static_cast<std::size_t> (j)] = spitze;
                }
                for (int c = 0; c < kanaele; ++c)
                {
                    const auto* d = teil.getReadPointer (c);
                    for (int s = 0; s < n; ++s)
                        q += static_cast<double> (d[s]) * d[s];
                }
                // Mean square over all samples and channels, so parts of different length or
                // channel count can be compared.
                q /= static_cast<double> (n) * kanaele;
            }
        }
        // A mean square of 0.25 is an RMS of 0.5, about -6 dB.
        info.pegelDb = q > 0.0 ? std::max (tiefsterPegelDb, static_cast<float> (20.0 * std::log10 (std::sqrt (q))))
                               : tiefsterPegelDb;
        anteile.push_back (q);
        summe += q;
        const auto bit = 1u << i;
        info.stumm = (l.muteMaske & bit) != 0;
        info.solo = (l.soloMaske & bit) != 0;
        info.pin = (l.pinMaske & bit) != 0;
        liste.push_back (std::move (info));
    }
    // The shares need the sum over all layers, hence a second pass. Mean squares of 0.3 and 0.1
    // give 0.75 and 0.25; when everything is silent each share is 0 instead of a division by zero.
    for (std::size_t i = 0; i < liste.size(); ++i)
        liste[i].anteil = summe > 0.0 ? static_cast<float> (anteile[i] / summe) : 0.0f;
    return liste;
}
} // namespace tvn
