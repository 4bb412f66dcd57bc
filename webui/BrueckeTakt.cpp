// The bridge's tick and the state keys its builders make: favourites, layers, zones, locks and
// slots, and the waiting preset load.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

#include "dive/Zeitlog.h"
#include "webui/EditorTakt.h"
#include "processor/PluginProcessor.h"

namespace kvo::web
{
juce::var Bruecke::favoritenWert()
{
    return favoritenZustand (prozessor->tauchgang(), angezeigteEbene(), aktuellerModus(), aktuelleSaat());
}

juce::var Bruecke::schichtenWert()
{
    const auto& t = prozessor->tauchgang();
    auto wert = bauer.schichtenZustand (t.schichtText(), [&t] { return t.schichtBeschreibung(); });
    herkunftAnteil = bauer.herkunftAnteil;
    return wert;
}

juce::var Bruecke::zonenWert() { return bauer.zonenZustand (zonenEingabenLesen (*prozessor, angezeigteEbene())); }

// The mix lock is never stored: the dice do not read it.
juce::var Bruecke::schloesserWert()
{
    const auto& s = prozessor->wuerfelbecher().schloesser();
    return schloesserZustand ({ s.ebene, s.modus, s.fx, false, s.shots });
}

juce::var Bruecke::slotsWert (const kvo::Anzeige& anzeige) { return slotsZustand (anzeige); }

bool Bruecke::klangBereit() const { return ! presetWartet; }

void Bruecke::presetSchritt()
{
    if (! presetWartet || ! presetFaellig (true, presetSeit, jetzt(), vorladenLaeuft && vorladenLaeuft()))
        return;
    presetWartet = false;
    const auto [geladen, fehlend] = presetLader ? presetLader (presetPfad) : std::pair { false, 0 };
    if (const auto text = presetHinweis (geladen, fehlend); text.isNotEmpty())
        hinweis (text);
    bereit();
    if (! geladen)
        return;

    // The preset after it in the page's lists is the likely next one: its sounds are read ahead.
    std::vector<std::vector<juce::File>> listen;
    for (const auto& liste : presetTabelle)
    {
        auto& dateien = listen.emplace_back();
        for (const auto& e : liste)
            if (juce::File::isAbsolutePath (e.pfad))
                dateien.emplace_back (e.pfad);
    }
    if (const auto naechstes = naechstesPreset (listen, presetPfad); naechstes != juce::File())
    {
        prozessor->vorlader().vorladen (naechstes);
        prozessor->vorlader().ebenenDateienVorlesen (naechstes);
    }
}

void Bruecke::takt (bool sichtbar)
{
    const bool live = sichtbar && (! bereitVerlangt || bereitErhalten);
    const Zeitlog::Messung messung ("Bruecke.takt");
    auto& t = prozessor->tauchgang();
    t.spurAbgleichFaellig();
    presetSchritt();

    const double jetztMs = jetzt();
    if (live && zustandsGeneration() != stand)
        bereit();
    abbildung.gestenAltern();
    abbildung.einstellungenMerken (zustandsGeneration());
    // Timed notes end, stale file requests go and finished drops are taken over, visible or not.
    dateiPflege();
    if (nachfassenFaellig (nachfassen, nachfassenUm, jetztMs, t.beschaeftigt()))
    {
        for (const char* k : { "level", "bestLevel", "variante", "favoriten", "modus", "seed", "strange" })
            vergiss (k);
        nachfassen = false;
    }
    if (live)
    {
        sendeZustand (false);
        anzeigen.sendeHimmel();
        anzeigen.sendePlayheads (false);
        anzeigen.sendeWelle (false);
        if (mixAnsicht && sender)
            anzeigen.sendeSpektrum();
    }
}
} // namespace kvo::web
