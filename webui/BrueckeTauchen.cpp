// The page's dive commands: EVOLVE, the first dive from the egg, level steps and jumps, variants,
// the sound mode, print undo and the level favourites with their pins.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "processor/PluginProcessor.h"
#include "processor/ReglerLesen.h"

#include <algorithm>

namespace kvo::web
{
namespace
{
const tvn::Tauchgang::Level& aktuellerLevel (const tvn::Tauchgang& t)
{
    return t.levelListe[(std::size_t) t.aktuellerIndex];
}

// The tracks take the newest state of von; what they held goes onto nach, both at most 8 deep.
bool spurSchritt (tvn::Tauchgang& t, std::vector<tvn::Tauchgang::SpurStand>& von,
                  std::vector<tvn::Tauchgang::SpurStand>& nach)
{
    if (von.empty())
        return false;
    t.stoppeNachrechnung();
    t.spurBefehle.clear();
    t.durchgangLaeuft = false;
    auto jetzt = t.spurStand();
    const auto ziel = std::move (von.back());
    von.pop_back();
    if (std::any_of (jetzt.aktiv.begin(), jetzt.aktiv.end(), [] (bool a) { return a; }))
    {
        nach.push_back (std::move (jetzt));
        if (nach.size() > tvn::Tauchgang::maxSpurStaende)
            nach.erase (nach.begin());
    }
    t.setzeSpurStand (ziel);
    t.gleicheSpurenAb();
    return true;
}
} // namespace

const tvn::Tauchgang::Level& Bruecke::gespielterLevel() const
{
    const auto& t = prozessor->tauchgang();
    if (t.spurenModus)
        if (const int s = t.neuesteSpur(); s >= 0)
            return t.spuren[(std::size_t) s].level;
    return aktuellerLevel (t);
}

void Bruecke::levelWerteUebernehmen()
{
    const auto& l = aktuellerLevel (prozessor->tauchgang());
    if (l.nr <= 0)
        return;
    regler::inGeste (prozessor->regler().tvnVornaModus, (float) l.modus);
    regler::inGeste (prozessor->regler().tvnStrange, (float) l.strange);
}

void Bruecke::beiEvolveDruck (const juce::var& event)
{
    auto& t = prozessor->tauchgang();
    const auto& aktuell = aktuellerLevel (t);
    bool tippen = aktuell.nr == 0;
    if (! tippen)
        if (const auto it = gesendet.find ("level"); it != gesendet.end())
            tippen = ! it->second.isVoid() && (int) it->second == 0; // the page still shows the egg
    if (t.hoerLaeuft() && aktuell.nr != 0)
        prozessor->hoersitzung().angebotAbschliessen();
    if (t.evolveIstDurchgang())
    {
        t.evolveSpuren();
        vergiss ("zonen");
    }
    else
    {
        t.druecke (tippen && ! feldBool (event, "loslassen", false));
    }
    beruehrt();
}

void Bruecke::beiEvolveLoslassen (const juce::var&)
{
    // The dive knows whether the press was a tap or a hold; the page's word is not needed.
    prozessor->tauchgang().loslassen();
    beruehrt();
}

void Bruecke::beiSchluepfen (const juce::var&)
{
    auto& t = prozessor->tauchgang();
    if (aktuellerLevel (t).nr != 0)
        return;
    // An immediate press: it also marks the page's release that follows as handled.
    t.druecke (true);
    beruehrt();
}

bool Bruecke::levelVorSchritt()
{
    auto& t = prozessor->tauchgang();
    if (t.spurenModus)
        return spurSchritt (t, t.spurVorwaerts, t.spurVerlauf);
    if (t.aktuellerIndex + 1 >= (int) t.levelListe.size())
        return false;
    t.geheZu (t.aktuellerIndex + 1);
    return true;
}

bool Bruecke::levelZurueckSchritt()
{
    auto& t = prozessor->tauchgang();
    if (t.spurenModus)
    {
        const bool geschritten = spurSchritt (t, t.spurVerlauf, t.spurVorwaerts);
        // Settings changed by library or original swaps above this depth go back with the tracks.
        if (prozessor->ebenenPlaetze().spurEinstellungenZurueckrollen())
            vergiss ("zonen");
        return geschritten;
    }
    if (t.aktuellerIndex <= 0)
        return false;
    t.geheZu (t.aktuellerIndex - 1);
    return true;
}

void Bruecke::levelSchritt (int schritt)
{
    const int vorher = aktuellerLevel (prozessor->tauchgang()).nr;
    if (schritt < 0)
        levelZurueckSchritt();
    else
        levelVorSchritt();
    if (aktuellerLevel (prozessor->tauchgang()).nr != vorher)
        levelWerteUebernehmen();
    beruehrt();
}

void Bruecke::beiVariante (const juce::var& event)
{
    prozessor->tauchgang().wechsleVariante (feldInt (event, "richtung", 1));
    vergiss ("variante");
}

void Bruecke::beiLevelSpringen (const juce::var& event)
{
    auto& t = prozessor->tauchgang();
    const int vorher = aktuellerLevel (t).nr;
    t.springeZu (feldInt (event, "level", 0), feldInt (event, "variante", 0), feldInt (event, "seed", -1));
    if (aktuellerLevel (t).nr != vorher)
        levelWerteUebernehmen();
    // A favourite brings back the track settings it was kept with.
    if (prozessor->spuren().favoritSpurenHerstellen (gespielterLevel().id))
        vergiss ("zonen");
    beruehrt();
}

void Bruecke::beiModus (const juce::var& event)
{
    auto& t = prozessor->tauchgang();
    if (t.hoerModus)
    {
        hinweis ("The mode is set by the listening session.");
        sendeSchluessel ("modus", aktuellerModus());
        return;
    }
    vergiss ("favoriten");
    regler::inGeste (prozessor->regler().tvnVornaModus, (float) juce::jlimit (0, 5, feldInt (event, "nr", 1)));
    t.umgebungGeaendert();
    sendeSchluessel ("modus", aktuellerModus());
}

void Bruecke::beiZurueck (const juce::var&)
{
    auto& t = prozessor->tauchgang();
    // The processor takes the sound back together with the settings the print reset.
    if (prozessor->druck().printZuruecknehmen())
    {
        hinweis ("Print undone.");
        return;
    }
    vergiss ("prints");
    if (! t.druckSicherungen.empty())
        hinweis ("Undo print only works on the printed level.");
}

void Bruecke::beiPrint (const juce::var&) { prozessor->druck().druckStarten (druckAbschluss()); }

std::function<void (bool, const juce::String&)> Bruecke::druckAbschluss()
{
    std::weak_ptr<bool> schwach = lebt;
    return [this, schwach] (bool erfolg, const juce::String& text) {
        if (const auto l = schwach.lock(); l != nullptr && *l)
            druckFertig (erfolg, text);
    };
}

void Bruecke::druckFertig (bool erfolg, const juce::String& text)
{
    if (! erfolg)
        hinweis (text);
    // Every FX and MIX value and the prints go to the page again.
    seitenWerte.clear();
    vergiss ("prints");
}

void Bruecke::beiFavorit (const juce::var& event)
{
    auto& t = prozessor->tauchgang();
    const bool an = feldBool (event, "an", false);
    const auto level = gespielterLevel();
    const auto vorher = t.favoriten.size();
    if (t.favorit (an))
    {
        if (an && t.favoriten.size() > vorher)
            if (const auto it = gesendet.find ("level"); it != gesendet.end() && (int) it->second > 0)
                t.favoriten.back().anzeige = (int) it->second;
        // The favourite keeps the five tracks as they are set now; unmarked, they are forgotten.
        if (an)
            prozessor->spuren().favoritSetzen (level.id);
        else
            prozessor->spuren().favoritEntfernen (level.id);
    }
    else if (level.nr == 0)
        hinweis ("Level 0 cannot be a favorite.");
    else if (level.aktuellerKlang() != nullptr)
        hinweis ("50 favorites at most - remove one first.");
    else
        hinweis ("Still computing this level - try again in a moment.");
    vergiss ("favoriten");
    // Favourites travel with the preset.
    prozessor->presetVerwaltung().schnappschussBauen();
}

void Bruecke::beiFavoritPin (const juce::var& event)
{
    auto& t = prozessor->tauchgang();
    vergiss ("favoriten");
    const int nr = feldInt (event, "level", 0);
    const int variante = feldInt (event, "variante", 0);
    const int saat = feldInt (event, "seed", -1);
    const bool an = feldBool (event, "an", false);
    const auto it = std::find_if (t.favoriten.begin(), t.favoriten.end(), [&] (const tvn::Tauchgang::Level& f) {
        return f.nr == nr && (variante <= 0 || f.vorschlag + 1 == variante)
               && (saat < 0 || (int) (f.saat % 100000u) == saat);
    });
    if (it == t.favoriten.end() || it->pin == an)
        return;
    if (an && t.gepinnteFavoriten() >= tvn::Tauchgang::maxGepinnte)
    {
        hinweis ("Five pinned at most - unpin one first.");
        return;
    }
    it->pin = an;
    t.gibAlteKlaengeFrei();
    if (t.meldeKlang)
        t.meldeKlang();
}
} // namespace kvo::web
