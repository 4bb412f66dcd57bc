// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Rezept/PlanerZufall.h"
#include "dive/Teilmischung.h"

#include <utility>

namespace tvn
{
namespace
{
// Sets up the dive with its source level and answers what an order or a favourite needs from a
// level: the source, the starting layer, the chain of steps and a mixed seed. Solo and mute reach
// both the starting layer and the recorded chain through the same effective mask. The constructor
// must run first, since the chain and the current index rely on level 0 standing at the front of
// the list.
PfadSchritt schrittVon (const Tauchgang::Level& l)
{
    PfadSchritt s;
    s.nr = l.nr;
    s.vorschlag = l.vorschlag;
    s.modus = l.modus;
    s.strange = l.strange;
    s.wurzel = l.wurzel;
    // The cast keeps the bits, so seed 0xffffffff is stored as -1.
    s.saat = static_cast<std::int32_t> (l.saat);
    s.bpm = l.bpm;
    s.richtung = l.richtung;
    s.stummMaske = l.wirksameMaske();
    s.deckeOffen = l.motorWerte != nullptr && kvo::rek::ueberHalb (l.motorWerte->deckeOffenAn);
    s.ungerettet = l.ungerettet;
    return s;
}
} // namespace

Tauchgang::Tauchgang (Nachrechner::Rechenwege nachrechenWege) : Tauchgang (std::move (nachrechenWege), Dienste {})
{
}

Tauchgang::Tauchgang (Nachrechner::Rechenwege nachrechenWege, Dienste d)
    : dienste (std::move (d)), nachrechner (std::move (nachrechenWege))
{
    // jetzt() and log() use these services unchecked, so neither may stay empty.
    if (! dienste.uhr)
        dienste.uhr = Zeitlog::standardUhr;
    if (dienste.zeitlog == nullptr)
        dienste.zeitlog = &Zeitlog::instanz();
    if (! dienste.fabrik)
        dienste.fabrik = [] { return kvo::rek::Vorausrechner::erzeuge(); };
    rechner = neuerRechner();

    Level null;
    // The first id is 1, because a levelId of 0 means no order.
    null.id = ++levelZaehler;
    null.nr = 0;
    null.rate = rate;
    levelListe.push_back (std::move (null));
    aktuellerIndex = 0;
    startTimer (33);
}

std::shared_ptr<const Quelle> Tauchgang::quelleVon (const Level& level) const
{
    if (level.gedrucktQuelle != nullptr)
        return level.gedrucktQuelle;
    if (level.quelle != nullptr && level.quelle->ausKlang)
        return level.quelle;
    return standardQuelle;
}

Ebene Tauchgang::wirksameEbene (Level& level) const
{
    // A print comes before the mask, so muting has no effect on a printed layer.
    if (level.gedrucktEbene != nullptr)
        return level.gedrucktEbene;
    if (level.nr == 0)
        return std::make_shared<const kvo::rek::FertigeEbene>();

    const auto maske = level.wirksameMaske();
    if (maske == 0 || level.ebene == nullptr)
        return level.ebene;

    // Neither owner sorting before the other means both share one control block. The weak pointer
    // keeps that block alive, so a new layer at a freed address is not mistaken for the old one.
    const bool vonDieser = ! level.maskenKopieVon.owner_before (level.ebene)
                           && ! level.ebene.owner_before (level.maskenKopieVon) && ! level.maskenKopieVon.expired();
    if (level.maskenKopie == nullptr || level.maskenKopieMaske != maske || ! vonDieser)
    {
        level.maskenKopie = mischeKopie (level.ebene, maske);
        level.maskenKopieMaske = maske;
        level.maskenKopieVon = level.ebene;
    }
    return level.maskenKopie;
}

void Tauchgang::bauePfad (Level& ziel)
{
    ziel.pfad.clear();
    if (levelListe.empty() || levelListe.front().gedruckt != nullptr)
        return;
    // Index and number must agree: in a list numbered 0, 1, 3, index 2 holds level 3, and no chain
    // is stored.
    if (aktuellerIndex <= 0 || aktuellerIndex >= static_cast<std::int32_t> (levelListe.size())
        || levelListe[static_cast<std::size_t> (aktuellerIndex)].nr != aktuellerIndex)
        return;

    const auto& null = levelListe.front();
    // Collected locally, so a return halfway leaves ziel.pfad empty rather than cut short.
    std::vector<PfadSchritt> pfad;
    for (std::int32_t i = 1; i <= aktuellerIndex; ++i)
    {
        const auto& l = levelListe[static_cast<std::size_t> (i)];
        if (l.nr != i || l.fremdKlang || l.gedruckt != nullptr || l.gedrucktEbene != nullptr
            || (l.gedrucktQuelle != nullptr && ! l.vomKlang) || l.quelle != null.quelle)
            return;
        pfad.push_back (schrittVon (l));
    }
    const auto pruefwert = levelListe.front().pruefwert();
    ziel.pfad = std::move (pfad);
    ziel.quellPruefwert = pruefwert;
}

std::uint32_t Tauchgang::mischeSaat (std::uint32_t a, std::uint32_t b) noexcept
{
    std::uint32_t h = 2166136261u;
    for (const auto wort : { a, b, a ^ 0x9e3779b9u })
        for (int byte = 0; byte < 4; ++byte)
        {
            // Shifting takes the low byte first on any host, so equal inputs give equal seeds
            // everywhere.
            h ^= (wort >> (8 * byte)) & 0xffu;
            h *= 16777619u;
        }
    return h;
}
} // namespace tvn
