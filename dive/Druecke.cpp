// The EVOLVE key: taps, holds and the per-tap timing line.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace tvn
{
void Tauchgang::druecke (bool sofort)
{
    if (! bereit())
        return;
    if (sofort)
    {
        sofortGetippt = true;
        if (bereit())
        {
            if (bestellung.levelId == 0)
                bestelle();
            merkeDruck();
            arbeite();
        }
        return;
    }
    sofortGetippt = false;
    tasteGedrueckt = true;
    haltenAktiv = false;
    halteSchritte = 0;
    druckZeit = jetzt();
    // The hold is timed by the tick; a resting one would start it up to 100 ms late.
    weckeTimer();
}

void Tauchgang::loslassen()
{
    if (sofortGetippt)
    {
        sofortGetippt = false;
        return;
    }
    if (! tasteGedrueckt)
        return;
    const bool warAktiv = haltenAktiv;
    tasteGedrueckt = false;
    haltenAktiv = false;
    if (! warAktiv)
    {
        tippe();
        return;
    }
    // The level the hold was computing is not waited for any more.
    rundeBestellt = std::max (0, rundeBestellt - 1);
    bestelleNeu();
    // A hold that produced no level still yields one.
    if (halteSchritte == 0)
        merkeDruck();
}

void Tauchgang::tippe()
{
    if (! bereit())
        return;
    if (bestellung.levelId == 0)
        bestelle();
    merkeDruck();
    arbeite();
}

void Tauchgang::merkeDruck()
{
    const auto& c = aktuell();
    const bool wartetAufNachrechnung = nachrechenLevelId == c.id;
    if (bestellung.levelId != c.id && ! wartetAufNachrechnung)
        return;
    if (offeneDruecke >= 2)
    {
        ++verworfeneDruecke;
        return;
    }
    if (offeneDruecke == 0)
        starteTippMessung();
    if (wartetAufNachrechnung)
    {
        tippMessung.gewartet = true;
        tippMessung.wartEbenen = std::max (tippMessung.wartEbenen, static_cast<std::int32_t> (nachrechenIds.size()));
    }
    ++offeneDruecke;
    ++rundeBestellt;
}

Tauchgang::Arbeit Tauchgang::arbeit() const
{
    // A press waits for its level, a hold for the one it computes; a pass for its queued
    // commands and for every computation it started.
    std::int32_t offen = offeneDruecke + (haltenAktiv ? 1 : 0);
    if (durchgangLaeuft)
    {
        offen += static_cast<std::int32_t> (nachrechenIds.size());
        for (const auto& b : spurBefehle)
            offen += spurGewicht (b);
    }
    const std::int32_t von = rundeBestellt + durchgangLast;
    if (von <= 0 || (offen == 0 && ! tasteGedrueckt))
        return {};
    return { von, std::min (von, offen) };
}

void Tauchgang::starteTippMessung()
{
    if (tippLaeuft)
        return;
    tippLaeuft = true;
    tippMessung = {};
    tippStart = jetzt();
}

juce::String Tauchgang::tippZeile (const TippMessung& m, std::int32_t verworfen)
{
    // The stream's default formatting: up to six significant digits, a point in every locale.
    std::ostringstream s;
    s.imbue (std::locale::classic());
    s << "tipp " << m.tippMs << " ms (rechnung " << m.rechnungMs << " ms, varianten " << m.varianten
      << ", bestellt " << m.bestellt << ", verworfen " << m.verworfen << ", aufgeschoben " << m.aufgeschoben
      << ", rettungen " << m.rettungen;
    if (m.gewartet)
        s << ", wartete auf Nachrechnung (" << m.wartEbenen << " Ebenen)";
    if (m.verfallen)
        s << ", VERFALLEN";
    s << ", verworfene Druecke " << verworfen << ")";
    return juce::String (s.str());
}

void Tauchgang::protokolliereTipp (bool verfallen)
{
    if (! tippLaeuft)
        return;
    tippLaeuft = false;
    tippMessung.verfallen = verfallen;
    tippMessung.tippMs = jetzt() - tippStart;
    if (log().istAn())
        log().vermerk (tippZeile (tippMessung, verworfeneDruecke));
}
} // namespace tvn
