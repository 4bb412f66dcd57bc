// The dive: its levels, the order in hand, the tracks and the members its parts share.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Rezept/MotorWerte.h"
#include "dive/Nachrechner.h"
#include "dive/Quelle.h"
#include "dive/Umgebung.h"

namespace tvn
{
using Klang = std::shared_ptr<const juce::AudioBuffer<float>>;
using Ebene = std::shared_ptr<const kvo::rek::FertigeEbene>;

/** One level of a level's chain, as favourites keep it. */
struct PfadSchritt
{
    std::int32_t nr = 0;
    std::int32_t vorschlag = 0;
    std::int32_t modus = 0;
    std::int32_t strange = 0;
    std::int32_t wurzel = 0;
    std::int32_t saat = 0;          // the level's seed, bit for bit
    double bpm = 0.0;
    bool richtung = true;
    std::uint8_t stummMaske = 0;    // the level's effective mute mask
    bool deckeOffen = false;        // the level's recipe had the ceiling open
};

/** The dive controller. So far it holds what its parts share: the level list, the order in
    hand, the tracks, the callbacks the processor installs and the source the orders start
    from. Message thread only. */
class Tauchgang
{
public:
    /** One level (a value: copies share layers, sounds and sources, which never change). */
    struct Level
    {
        std::int32_t id = 0;                // unique stamp, ids only grow
        std::int32_t nr = 0;                // level number; 0 = the source level
        std::int32_t anzeige = 0;           // display number of a favourite
        std::int32_t vorschlag = 0;         // variant number
        std::int32_t variantenZahl = 1;
        std::int32_t modus = 1;
        std::int32_t strange = 50;
        std::uint32_t saat = 0;
        std::int32_t wurzel = 60;
        double bpm = 120.0;
        double rate = 48000.0;              // rate of klang
        std::shared_ptr<const Quelle> quelle;
        std::shared_ptr<const kvo::rek::MotorWerte> motorWerte;
        std::int32_t hauptHerkunft = -1;    // cached dominant one-shot origin, -1 unknown
        Ebene ebene;                        // the chosen variant's layer
        Klang klang;                        // its audio
        std::vector<Ebene> varianten;
        Klang gedruckt;                     // printed sound
        double gedrucktRate = 48000.0;
        double klangBpm = 0.0;              // tempo of the printed sound
        Ebene gedrucktEbene;                // single-part layer built from the level's sound
        std::shared_ptr<const Quelle> gedrucktQuelle;
        bool fremdKlang = false;            // the sound came from outside, not from the chain
        bool richtung = true;
        std::vector<PfadSchritt> pfad;
        bool vomKlang = false;              // a missing layer is rebuilt from the sound
        std::uint32_t quellPruefwert = 0;   // check value of level 0's sound when pfad was built
        bool pin = false;
        std::uint8_t muteMaske = 0;
        std::uint8_t soloMaske = 0;
        std::uint8_t pinMaske = 0;
        Ebene maskenKopie;                  // ebene mixed without the masked layers
        std::uint8_t maskenKopieMaske = 0;
        std::weak_ptr<const kvo::rek::FertigeEbene> maskenKopieVon;
        std::uint32_t pruefwertWert = 0;
        std::weak_ptr<const juce::AudioBuffer<float>> pruefwertKlang;
        std::int32_t vorschlagBasis = 0;
        std::int32_t befund = 0;
        std::weak_ptr<const juce::AudioBuffer<float>> befundKlang;

        /** soloMaske inverted when a layer is soloed, else muteMaske. */
        std::uint8_t wirksameMaske() const noexcept
        {
            return soloMaske != 0 ? static_cast<std::uint8_t> (~soloMaske) : muteMaske;
        }

        /** The current sound: the printed one when set, else the variant's. */
        Klang aktuellerKlang() const { return gedruckt != nullptr ? gedruckt : klang; }
        double aktuelleRate() const noexcept { return gedruckt != nullptr ? gedrucktRate : rate; }

        /** The current sound passes the audio check (checked once per buffer object); without
            a sound only the source level counts as sound. */
        bool klangGesund();

        /** Audio check value of the current sound (computed once per buffer object); 0 without. */
        std::uint32_t pruefwert();

        /** Fills hauptHerkunft from the layer's part origins when it is still unknown. */
        void bestimmeHauptHerkunft();
    };

    /** The order in hand; levelId 0 means none. */
    struct Bestellung
    {
        std::int32_t levelId = 0;
        std::int32_t nr = 0;
        std::int32_t vorschlagBasis = 0;
        bool gehalten = false;              // placed during a hold, run-out or depth run: one variant
        std::shared_ptr<const kvo::rek::MotorWerte> motorWerte;
        std::int32_t saat = 1234;
        std::int32_t wurzel = 60;
        double bpm = 120.0;
        std::int32_t modus = 1;
        std::int32_t strange = 50;
        std::shared_ptr<const Quelle> quelle;
    };

    /** Snapshot of the five track slots, for track undo and favourites. Shared immutable. */
    struct SpurStand
    {
        std::array<Level, 5> level {};
        std::array<bool, 5> aktiv {};
        std::array<bool, 5> gesperrt {};
        std::array<std::int32_t, 5> schritte {};
    };

    /** One track slot. */
    struct Spur
    {
        Level level;
        bool aktiv = false;
        bool wartet = false;                // a computation for this track is under way
        int schritte = 0;                   // evolutions since the level was set from outside
        Level naechster;                    // pending next level during an EVOLVE pass
        bool hatNaechsten = false;
        bool naechsterNeu = false;
        int letzterDurchgang = -99;
        std::array<int, 2> gemerkt {};      // nr of the last two levels recalled, newest first
        bool gesperrt = false;
        int erwartetId = 0;
        int erwartetNr = 0;
        int erwartetSaat = 0;
        bool erwartetErsetzt = false;
        std::shared_ptr<const Quelle> erwarteteQuelle;
    };

    /** One entry of the track sound list that presets store. */
    struct SpurKlang
    {
        int spur = 0;
        int nr = 0;
        int saat = 0;
        int vorschlag = 0;
        double rate = 48000.0;
        Klang klang;
    };

    /** The listening round of the current level. */
    struct HoerStand
    {
        int levelId = 0;                    // 0: no round
        int vorschlagBasis = 0;
        int standard = 0;                   // position the calculation ranked best
        int gespielt = 0;
        std::vector<int> spielZaehler;
        std::vector<int> urteile;           // 0 open, 1 liked, -1 rejected
        double startMs = 0.0;
        int waechterPos = -1;
        Ebene waechterOriginal;
        bool waechterGewaehlt = false;
        std::vector<int> reihenfolge;
        bool alleBewertbar = false;
        std::vector<std::shared_ptr<const kvo::rek::MotorWerte>> rezepte;
        bool wiederholung = false;
        std::vector<Ebene> gemerkteVarianten;
        std::vector<int> gemerkteReihenfolge;
        bool vorigeLaeuft = false;
        int vorigeZaehler = 0;
    };

    /** What one print replaced. */
    struct DruckSicherung
    {
        int id = 0;
        Klang gedruckt;
        double gedrucktRate = 48000.0;
        Ebene gedrucktEbene;
        std::shared_ptr<const Quelle> gedrucktQuelle;
        double klangBpm = 0.0;
    };

    /** Level 0 (id 1) in place, current; the re-render thread idle. Tests give their own
        computations for the re-render thread. */
    explicit Tauchgang (Nachrechner::Rechenwege nachrechenWege = Nachrechner::Rechenwege::standard());
    ~Tauchgang();

    /** The source an order from this level uses: its printed source, its own source when it was
        built from a sound, else the dive's default source (so a new one-shot takes effect). */
    std::shared_ptr<const Quelle> quelleVon (const Level& level) const;

    /** The layer an order or replay starts from: the printed layer; an empty layer for level 0;
        the layer mixed without its masked parts (cached in the level); else its layer. */
    Ebene wirksameEbene (Level& level) const;

    /** Stores the chain of the current level into ziel (pfad and quellPruefwert), or leaves
        ziel.pfad empty when the chain cannot be replayed from level 0. */
    void bauePfad (Level& ziel);

    /** FNV-1a over a, b and a ^ 0x9e3779b9 as little-endian words. */
    static std::uint32_t mischeSaat (std::uint32_t a, std::uint32_t b) noexcept;

    std::function<Umgebung()> umgebung;     // environment provider; may be empty
    std::function<void()> meldeKlang;       // the sound to play may have changed
    std::function<void()> angebot;          // a listening round offers variants

    std::vector<Level> levelListe;          // never empty: level 0 first
    std::int32_t aktuellerIndex = 0;
    std::vector<Level> favoriten;
    bool spurenModus = false;
    std::array<Spur, 5> spuren {};
    HoerStand hoer;
    HoerStand hoerVorher;
    std::vector<DruckSicherung> druckSicherungen;
    Bestellung bestellung;
    std::shared_ptr<const Quelle> standardQuelle;
    std::int32_t levelZaehler = 0;
    std::int32_t quellZaehler = 0;
    std::int32_t auftragZaehler = 0;
    std::vector<std::int32_t> nachrechenIds;
    std::int32_t beste = 0;
    std::int32_t tiefe = 0;
    double rate = 48000.0;

    /** The re-render thread; declared last, so it stops before anything it was given goes. */
    Nachrechner nachrechner;

private:
    JUCE_DECLARE_NON_COPYABLE (Tauchgang)
};
} // namespace tvn
