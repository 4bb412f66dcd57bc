// The five state values the publisher hands off: randomizer locks, level favourites, the one-shot
// slots, the zones of multilevel mode and the layers of the current sound with their share per
// zone. Zones and layers keep a signature of their inputs and give their last value while it
// stands, because they are the dearest work of a tick. Message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Stimmen/SampleDaten.h"
#include "content/OneShot.h"
#include "dive/Tauchgang.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TesselAudioProcessor;

namespace kvo::web
{
// The five lock groups in their order: level, mode, fx, mix, shots.
juce::var schloesserZustand (const std::array<bool, 5>& sperren);

// One entry per level favourite; the current one shows the level number, live mode choice and
// seed the page shows for the current level.
juce::var favoritenZustand (tvn::Tauchgang& dive, int ebene, int modusIndex, int saat);

// Exactly five entries: null for an empty slot, else {name, welle}.
juce::var slotsZustand (const kvo::Anzeige& anzeige);
// The slot's name as the page shows it: the file name without its extension, upper case.
juce::String slotName (const kvo::Anzeige::Platz& platz);

// 48 peaks of |sample| over every channel relative to the buffer's peak; empty without audio.
juce::var zonenWelle (const juce::AudioBuffer<float>* puffer);

// One track's settings as the page shows them.
struct SpurEinstellung
{
    int rueck = -1, loop = -1, multi = -1; // -1 follow the global switch
    double von = -1.0, bis = -1.0;         // -1 unset
    double pan = 0.0;
    double laut = 0.0;                     // dB
    int okt = 0;
};

// One entry of the dive's zone list.
struct ZoneEintrag
{
    int nr = 0;
    int herkunft = 1; // below 0: from the history
    bool gesperrt = false, luecke = false, ersatz = false;
};
// The entry the page shows for one zone record of the dive: a zone that comes from no favourite
// comes from the history.
ZoneEintrag zoneEintrag (const tvn::Tauchgang::Zone& zone);

// Everything the zones are built from, read once per tick.
struct ZonenEingaben
{
    bool multiAus = false;
    int ebene = 0; // the level number the page shows
    std::vector<ZoneEintrag> zonen;
    std::array<bool, 5> mute {}, solo {};
    bool vorwaerts = false;   // the processor's tracks-mode flag
    bool spurenModus = false; // the dive's
    struct Spur
    {
        bool aktiv = false, gesperrt = false, wartet = false;
        int erwartetId = 0;
        bool hatKlang = false;
        tvn::Ebene ebene;
        std::uint8_t mute = 0, solo = 0;
        double rate = 48000.0;
    };
    std::array<Spur, 5> spuren {};
    std::array<std::shared_ptr<const kvo::SampleDaten>, 5> puffer {};
    std::array<SpurEinstellung, 5> einstellungen {};
    std::array<int, 5> bibIndex { -1, -1, -1, -1, -1 };
    std::array<int, 5> originalNr {};
};

// The zones' inputs from the processor and its dive; `ebene` is the shown level number.
ZonenEingaben zonenEingabenLesen (TesselAudioProcessor& p, int ebene);

// One layer of the current sound as the dive describes it (zone mask in herkunft, bit i: zone i + 1).
using SchichtBeschreibung = tvn::Tauchgang::SchichtInfo;

class ZustandsBauer
{
public:
    // Null while multilevel is off, else the five zone objects; the last value while no input moved.
    juce::var zonenZustand (const ZonenEingaben& e);
    // The layers; refreshes herkunftAnteil. `beschreibung` is asked only when `text` changed.
    juce::var schichtenZustand (const juce::String& text, const std::function<std::vector<SchichtBeschreibung>()>& beschreibung);

    juce::var herkunftAnteil;
    // How often the zones were built for real (the signature missed).
    int zonenBauten = 0;

private:
    std::uint8_t stilleMaske (int spur, const ZonenEingaben::Spur& s);

    juce::String zonenSignatur;
    juce::var zonenWert;
    std::array<std::shared_ptr<const kvo::SampleDaten>, 5> zonenPuffer {};
    struct Stille
    {
        std::weak_ptr<const kvo::rek::FertigeEbene> von;
        bool berechnet = false;
        std::uint8_t maske = 0;
    };
    std::array<Stille, 5> stille {};

    juce::String schichtenSignatur;
    bool schichtenGebaut = false;
    juce::var schichtenWert;
};
} // namespace kvo::web
