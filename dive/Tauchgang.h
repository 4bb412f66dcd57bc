// The dive: its levels, the order in hand, the tracks and the members its parts share.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Kern/Ebenen/FertigeEbene.h"
#include "Kern/Ebenen/Vorausrechner.h"
#include "Kern/Rezept/MotorWerte.h"
#include "dive/Nachrechner.h"
#include "dive/Quelle.h"
#include "dive/Umgebung.h"
#include "dive/Zeitlog.h"

namespace tvn
{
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
    bool ungerettet = false;        // the level kept an unrescued variant
};

/** The dive controller: a timer that turns EVOLVE presses into new levels. It keeps one order
    in hand, hands its job to the calculator thread, re-orders when the environment changes,
    buries stale calculators off the message thread and collects what the calculator and the
    re-render thread have finished. Message thread only. */
class Tauchgang : public juce::Timer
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
        bool ungerettet = false;            // an unrescued alternative replaced the rescued winner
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
        /** Tempo of the current sound: the printed tempo when known, 0 for the source level. */
        double aktuellesBpm() const noexcept
        {
            if (gedruckt != nullptr && klangBpm > 0.0)
                return klangBpm;
            return nr < 1 ? 0.0 : bpm;
        }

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

        /** Forgets the computation the track waits for: its result, should it still come, lands nowhere. */
        void vergissErwartung()
        {
            wartet = false;
            erwartetId = erwartetNr = erwartetSaat = 0;
            erwartetErsetzt = false;
            erwarteteQuelle = nullptr;
        }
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
        /** The sounds a ceiling comparison offers side by side; empty in an ordinary round. */
        std::vector<Ebene> deckeKlaenge;
        /** Per computed-variant index: it skipped the rescue (only the winner was rescued), so a
            replay of it must skip the rescue too. */
        std::vector<bool> ungerettet;
    };

    /** What a stock order is computed from. An entry whose inputs no longer hold is stale, and
        an order whose result came out silent is not placed again while they hold. */
    struct VorratEingaben
    {
        int spur = -1;
        int basisId = 0;                    // the track's level; level 0 for fresh levels
        std::uint8_t maske = 0;             // its effective mute mask
        int nr = 0;                         // level number; the chain's length for fresh levels
        std::uint32_t saat = 0;             // the step's seed; the dive seed for fresh levels
        int wurzel = 60;
        double bpm = 120.0;
        int meiden = 0;                     // build forms of the other tracks
        std::weak_ptr<const Quelle> quelle; // compared by identity, keeps nothing alive
        std::shared_ptr<const kvo::rek::MotorWerte> werte;  // compared by value

        bool operator== (const VorratEingaben& o) const noexcept;
    };

    /** One pre-computed level of the track stock. */
    struct VorratEintrag
    {
        Level level;                        // without sound until fertig
        int id = 0;                         // the level's id; 0: its computation failed
        int spur = -1;                      // track it was computed for; -1: fresh, for any track
        int basisId = 0;                    // id of the track level it grew from; 0 for fresh ones
        bool fertig = false;                // its result has arrived
        VorratEingaben eingaben;            // what it was computed from
    };

    /** A track snapshot stored with a track favourite. */
    struct FavoritSpurStand
    {
        int id = 0;
        std::shared_ptr<const SpurStand> stand;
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

    using Fabrik = std::function<std::unique_ptr<kvo::rek::Vorausrechner>()>;

    /** What the controller reads the time from, logs to and builds calculators with; tests
        put their own in. */
    struct Dienste
    {
        Zeitlog::Uhr uhr;           // ms of a monotonic counter; empty: the high-resolution counter
        Zeitlog* zeitlog = nullptr; // null: the process-wide log
        Fabrik fabrik;              // empty: Vorausrechner::erzeuge
    };

    /** What one measured tap did. */
    struct TippMessung
    {
        double tippMs = 0.0;
        double rechnungMs = 0.0;
        std::int32_t bestellt = 0;
        std::int32_t verworfen = 0;
        std::int32_t aufgeschoben = 0;
        std::int32_t rettungen = 0;
        std::int32_t varianten = 0;
        std::int32_t wartEbenen = 0;
        bool gewartet = false;
        bool verfallen = false;
    };

    /** Level 0 (id 1) in place, current; the re-render thread idle; the timer at 33 ms. Tests
        give their own computations for the re-render thread, their clock and calculators. */
    explicit Tauchgang (Nachrechner::Rechenwege wege = Nachrechner::Rechenwege::standard());
    Tauchgang (Nachrechner::Rechenwege wege, Dienste dienste);
    /** Asks every calculator (live and buried) and the re-render thread to exit and waits for
        their ends; nothing is killed. */
    ~Tauchgang() override;

    void timerCallback() override;

    /** One work step: the timer's body; also run directly after a tap. */
    void arbeite();

    /** Places an order for the current level when none matching is in hand. */
    void bestelle();

    /** Discards the calculator of the order in hand. */
    void verwirfLaufende();

    bool bereit();
    bool umgebungGeaendert();
    bool pruefeRate();
    bool wartet() const;
    bool umgebungWeichtAb() const noexcept { return quelleGeaendert || umgebungAnders; }
    bool beschaeftigt() const;

    // EVOLVE key and taps.
    void druecke (bool sofort);
    void loslassen();
    void tippe();
    void merkeDruck();
    void starteTippMessung();
    void protokolliereTipp (bool verfallen);
    /** The line a finished tap measurement writes. */
    static juce::String tippZeile (const TippMessung& m, std::int32_t verworfeneDruecke);

    /** Takes the finished calculator's result: a healthy variant becomes a new level. */
    bool uebernimmErgebnis();
    /** Drops layers and sounds of old levels that are not kept. */
    void raeumeAuf();
    /** Asks the re-render thread for level index; with warten the dive waits for it. */
    void rechneNach (int index, bool warten);
    bool rechneFavoritNach (int favorit);
    void wendeNachrechnungAn (const Nachrechenergebnis& r);
    void wendeAufLevelAn (const Nachrechenergebnis& r);
    /** Rebuilds the current level's layer and source from its sound. */
    void baueAusKlang();
    void setzeKlang (Level& level, Klang klang, double klangRate);
    /** The buffer at the dive rate (a plain copy within 0.5 of it). */
    juce::AudioBuffer<float> aufRate (const juce::AudioBuffer<float>& puffer, double quellRate) const;
    /** The sound at the dive rate: within 0.5 of it the sound itself, shared, not copied. */
    Klang aufRate (const Klang& klang, double quellRate) const;
    bool schonAufRate (double quellRate) const noexcept;
    static int modusAusIndex (int index) noexcept;
    static std::shared_ptr<const kvo::rek::MotorWerte> motorWerteFuer (
        std::shared_ptr<const kvo::rek::MotorWerte> werte, int modusIndex, int strange, bool richtung);
    static std::shared_ptr<const kvo::rek::MotorWerte> oeffneDecke (
        std::shared_ptr<const kvo::rek::MotorWerte> werte, bool an);
    Level neuerLevel (int nr);

    /** The calculator of the order in hand (for tests and the page). */
    kvo::rek::Vorausrechner& laufenderRechner() noexcept { return *rechner; }
    /** Burials that have not ended. */
    int offeneBegraebnisse() const { return friedhof.getNumJobs(); }
    /** How long the rate step waits for the re-render thread before it buries it. */
    static constexpr int nachrechnerGrenzeMs = 100;
    /** 33, 5 or 100: the interval the timer runs at. */
    int timerIntervall() const noexcept { return timerStufe == 200 ? 5 : timerStufe == 10 ? 100 : 33; }
    /** Nothing pressed or held, no order or re-render in flight, no pass, burial, stock
        re-synchronisation or tap measurement pending: a tick has nothing to collect. */
    bool ruht() const;
    /** After this long at rest the timer slows to 100 ms: each tick wakes two threads of an idle
        process, and at rest a tick only passes the audio side's flags and the environment test. */
    static constexpr double ruheBisSchlafMs = 1000.0;

    /** The source an order from this level uses: its printed source, its own source when it was
        built from a sound, else the dive's default source (so a new one-shot takes effect). */
    std::shared_ptr<const Quelle> quelleVon (const Level& level) const;

    /** The layer an order or replay starts from: the printed layer; an empty layer for level 0;
        the layer mixed without its masked parts (cached in the level); else its layer. */
    Ebene wirksameEbene (Level& level) const;

    /** Stores the chain of the list level at index (the current one when negative) into ziel
        (pfad and quellPruefwert), or leaves ziel.pfad empty when that chain cannot be replayed
        from level 0. */
    void bauePfad (Level& ziel, int index = -1);

    /** FNV-1a over a, b and a ^ 0x9e3779b9 as little-endian words. */
    static std::uint32_t mischeSaat (std::uint32_t a, std::uint32_t b) noexcept;

    std::function<Umgebung()> umgebung;     // environment provider; may be empty
    std::function<void()> meldeKlang;       // the sound to play may have changed
    /** For an order of level nr: what the calculator makes from its winner for the player. */
    std::function<kvo::rek::Vorausrechner::Nachbereiter (std::int32_t nr)> nachbereiterFuer;
    /** What the calculator made from the newest level's sound (empty when it made nothing). */
    std::shared_ptr<const kvo::rek::Vorausrechner::Nachbereitung> vorbereiteterKlang;
    std::function<void()> angebot;          // a listening round offers variants
    std::function<void()> imTakt;           // first thing in every tick; may be empty
    /** A queued track command (track, replace) was worked off without effect. */
    std::function<void (int spur, bool ersetzen)> spurVerweigert;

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

    // Controller state.
    bool rechnerLaeuft = false;
    bool rechnerAufgeschoben = false;
    bool bestellungWartet = false;
    std::int32_t letzteStrange = -1;
    double strangeZeit = 0.0;
    bool umgebungAnders = false;
    bool quelleGeaendert = false;
    std::atomic<double> neueRate { 0.0 };
    bool rateGesetzt = false;
    bool verlaufWartet = false;
    bool verlaufFlag = false;
    std::int32_t nachrechenLevelId = -1;
    std::int32_t timerStufe = 30;
    double ruheSeit = -1.0;             // when the controller came to rest; negative while busy
    std::vector<std::int32_t> spielplanIds;

    // Press and tap state.
    bool tasteGedrueckt = false;
    bool haltenAktiv = false;
    bool sofortGetippt = false;
    double druckZeit = 0.0;
    double letzterSchritt = 0.0;
    std::int32_t halteSchritte = 0;
    std::int32_t offeneDruecke = 0;
    std::int32_t verworfeneDruecke = 0;
    bool nachlauf = false;
    double nachlaufStart = 0.0;
    std::int32_t nachlaufZiel = 0;
    bool tiefenLauf = false;
    std::int32_t tiefenZiel = 0;
    std::int32_t fehlschlaege = 0;
    bool fehlschlagGemeldet = false;
    bool tippLaeuft = false;
    double tippStart = 0.0;
    double bestellZeit = 0.0;
    double fertigZeit = 0.0;
    TippMessung tippMessung;
    /** Jobs handed to a calculator so far. */
    std::int32_t rechnerAuftraege = 0;

    /** What the running EVOLVE round has ordered and what of it is still outstanding, in work
        units: a level per press or hold step, a track command by its weight (see arbeit()). */
    struct Arbeit
    {
        std::int32_t von = 0;
        std::int32_t offen = 0;
    };
    /** Levels the running round ordered outside a tracks pass (presses and hold steps); back to 0
        once nothing is outstanding and the key is up. */
    std::int32_t rundeBestellt = 0;
    /** {0, 0} without a running round; offen never exceeds von. */
    Arbeit arbeit() const;

    /** Called by loslassen after an active hold; a fresh non-held order. */
    void bestelleNeu();

    // ---- Listening round (Hoerrunde.cpp) ------------------------------------------------------
    // A round runs while hoer.levelId is the current level's id; everything below refuses
    // (false, -1, empty) otherwise. Positions are the entries of hoer.urteile; the level's
    // varianten hold the sounds in position order.

    bool hoerLaeuft() const;
    /** Plays position i: the level takes that variant's layer, sound and recipe. */
    bool hoerSpiele (int position);
    /** Verdicts and play counts back to 0, position 0 played without being counted. */
    void hoerNeustart();
    /** Presents earlier sounds again at the positions in an order shuffled from seed; refused
        during a repeat, with a guard planted, or when the counts do not match the positions. */
    bool hoerBeginne (const std::vector<Ebene>& klaenge, const std::vector<int>& kennungen, std::uint32_t saat);
    /** Ends a repeat: the level's own variants return; melden calls angebot. */
    bool hoerUebernimm (bool melden);
    /** Closes the round with the (a mod count)-th liked position, or the standard one. */
    int hoerNaechste (int a);
    /** Closes the round with a position (the guard's maps to a liked or the standard one) and
        evolves on from it; the closed round stays in hoerVorher. */
    int hoerWaehle (int position);
    /** Rejects the whole offer: back one level, which evolves again with fresh variant numbers. */
    bool hoerZurueck();
    bool hoerHatVorgaenger() const;
    /** "urteilen" while a verdict is open or at most one position is liked, else "waehlen". */
    juce::String hoerPhase() const;
    /** The previous level's layer during a round above level 0. */
    Ebene vorherigerKlang() const;

    /** The shuffle hoerBeginne uses: 0..n-1 permuted on std::mt19937 seeded with saat. */
    static std::vector<int> hoerMischung (int n, std::uint32_t saat);

    /** Opens the round of the current level, just appended from alle, when listening mode asks
        for it: a hold, a run-out or a depth run gets none, nor do fewer than two healthy variants.
        sieger is the index the level took, ohneRettung marks per index the variants that skipped
        the rescue; the positions show the variants in an order shuffled from the level's seed. */
    bool oeffneHoerRunde (const std::vector<kvo::rek::FertigeEbene>& alle, int sieger,
                          const std::vector<bool>& ohneRettung, std::int32_t vorschlagBasis,
                          const std::shared_ptr<const kvo::rek::MotorWerte>& rezept);

    // What the listening session asks of the dive (Sitzung.cpp).
    /** The session is on; while off nothing is offered for judging and orders leave the variant
        count to the recipe. */
    bool hoerModus = false;
    /** The round's ceiling comparison, set for each run of the session. */
    bool deckeSchalter = false;
    /** Dives ahead to level n (bestelleBisTiefe under the session's name). */
    void bestelleVarianten (int n);
    /** An empty history: level 0 alone under a new id with its source and sound, no round open,
        no favourites or tracks; a fresh order from level 0 (ladeVerlauf with nothing). */
    void setzeVerlaufZurueck();

    // ---- end of listening round ---------------------------------------------------------------

    // ---- Print undo, depth, recipe memory and history (Druck.cpp, Verlauf.cpp) ----------------

    /** One remembered recipe plan of a level number. */
    struct RezeptEintrag
    {
        kvo::rek::EbenenPlan plan;
        bool markiert = false;
        int spur = -1;              // track index, -1: not from a track
    };

    /** A stored favourite sound handed to ladeVerlauf. */
    struct LevelEintrag
    {
        Level level;
        Klang klang;
    };

    /** Takes a print for the level with that id; false when klang is empty or the dive moved on. */
    bool merkeGedruckt (Klang klang, int levelId, double klangRate, double neuerKlangBpm);
    bool kannDruckZuruecknehmen() const;
    /** 1 when the last print was taken back, 0 when refused. */
    int druckZuruecknehmen();
    /** Marks the egg as fetched and raises tiefe to the active tracks' levels. */
    void holeEi();
    /** Remembers the plan of the level's layer under its number (nothing for nr 0 or no layer). */
    void merkeRezept (const Level& level, int spur);

    /** The dive's essentials as a "Verlauf" tree; sounds are never part of it. */
    juce::ValueTree speichereVerlauf() const;
    /** Replaces the dive from a tree (which may be invalid or damaged), the stored sound of the
        current level and the stored favourite sounds. */
    void ladeVerlauf (const juce::ValueTree& verlauf, Klang klang, double klangRate, int nr, std::uint32_t saat,
                      int vorschlag, const std::vector<LevelEintrag>& favoritKlaenge);

    bool eiGeholt = false;
    std::map<int, RezeptEintrag> rezeptSpeicher;

    // ---- end of print undo and history -------------------------------------------------------

    // ---- Zones, layers and the play plan (Spielplan.cpp) --------------------------------------

    /** What one zone plays; an empty klang is a silent zone. */
    struct SpielplanEintrag
    {
        Klang klang;
        double rate = 48000.0;
        double bpm = 0.0;
    };

    /** What the page shows of one zone. */
    struct Zone
    {
        std::int32_t nr = 0;
        std::int32_t favorit = -1;          // index in favoriten, -1: not from a favourite
        std::int32_t level = -1;            // index in levelListe, -1: not from it
        bool schloss = false;               // pinned favourite; in tracks mode the track's lock
        bool luecke = false;                // nothing playable
        bool ersatz = false;                // plays a fallback level
        bool hatErgebnis = false;           // the values below come from the level's layer
        std::int32_t saat = 0;
        std::int32_t vorschlag = 0;
        float strafe = 0.0f;
        float guete = 0.0f;
        std::int32_t fehlerpunkte = -1;
        double centDaneben = 0.0;
        double spitzeDb = 0.0;
        double kontrast = 0.0;
        double resonanz = 0.0;
        double klarheit = 0.0;
        std::int32_t klick = 0;
    };

    /** One layer of the current level as the page lists it. */
    struct SchichtInfo
    {
        juce::String name;
        std::vector<float> huelle;          // 48 peak values; empty for an empty part
        bool stumm = false;
        bool solo = false;
        bool pin = false;
        std::int32_t herkunft = 0;
        float pegelDb = -150.0f;
        float anteil = 0.0f;
    };

    /** The sounds the five zones play, in zone order; rebuilds zonen and spielplanIds. */
    std::vector<SpielplanEintrag> baueSpielplan();
    /** A level to stand in for a silent zone whose check value is not in belegt; null when none. */
    Level* ersatzLevel (const std::vector<std::uint32_t>& belegt);
    /** Locks or unlocks a zone: 0 done or nothing to do, 1 too many pinned, 2 refused. */
    int setzeZonenSchloss (int zone, bool an);
    /** Mute (typ 0), solo (1) or pin (2) layer schicht (from 1) of the current level or, in tracks
        mode, of track spur; false when refused or nothing changed. */
    bool setzeSchicht (int schicht, int typ, bool an, int spur);
    /** Key of the current level's layer state; changes whenever the page must redraw it. */
    juce::String schichtText() const;
    std::vector<SchichtInfo> schichtBeschreibung() const;

    static constexpr int zonenZahl = 5;
    static constexpr int maxGepinnte = 5;
    std::vector<Zone> zonen;
    bool geladen = false;                   // a preset or host state was just loaded
    std::int32_t verteilteQuelle = -1;      // id of the default source last spread over the tracks
    std::array<std::int32_t, 5> zonenNochmal {};    // re-draw requests per zone position

    // ---- end of zones and play plan ------------------------------------------------------------

    // Reset, restart and backup.
    /** Drops queued re-computations and their results and cancels the running one; never waits. */
    void stoppeNachrechnung();
    void sichereLevel();
    /** Back to level 0 with a run-out of 5 to 25 levels, widening with weite (0..1). */
    void zuruecksetzen (float weite);
    /** Undoes the last reset; false without a backup. */
    bool stelleSicherungHer();
    /** Back to level 0; with bisNr 1 or more a depth run down to that level number. */
    void beginneNeu (int bisNr);
    void bestelleBisTiefe (int zielNr);
    /** Variants an order asks for: 0 (the recipe decides) outside listening mode and during a
        depth run; else 2 with the ceiling comparison on, 3 without. */
    int gewuenschteVarianten() const noexcept;

    std::vector<Level> sicherung;
    std::int32_t sicherungIndex = 0;
    bool sicherungGemacht = false;
    SpurStand spurSicherung;
    bool spurSicherungDa = false;
    std::int32_t spurSicherungTiefe = 0;
    std::int32_t ruecksetzZaehler = 0;

    // Level navigation.
    void geheZu (int index);
    /** Steps to the neighbouring variant (richtung < 0: previous); false when nothing changed. */
    bool wechsleVariante (int richtung);
    /** Place of the level's variant in its list: by its number, else by its layer; -1 when none. */
    static int variantenStelle (const Level& level);
    bool hatNaechsten() const;
    /** Jumps to the first favourite of level number nr; variante is 1-based (0 or less: any),
        saatKurz is its seed modulo 100000 (negative: any). False without match or sound. */
    bool springeZu (int nr, int variante, int saatKurz);
    /** Rebuilds a favourite's chain after level 0 and goes to its last level. */
    void springeZuFavorit (Level favorit);

    // Favourites.
    static constexpr int maxFavoriten = 50;
    /** Index of the favourite that is this level: the same id, else the same nr, vorschlag and
        saat with a sound of the same check value; -1 when none. */
    int favoritIndex (Level& level);
    /** Marks (an) or unmarks the current level; in tracks mode the newest active track's level. */
    bool favorit (bool an);
    bool favoritSpur (bool an);
    /** Unpinned favourites beyond the five newest lose their layers. */
    void gibAlteKlaengeFrei();
    int gepinnteFavoriten() const;
    /** The chain of the current level as a new favourite would record it. */
    std::vector<PfadSchritt> entwurfListe();

    std::vector<FavoritSpurStand> favoritSpurStaende;

    // Track slots (read here; they evolve elsewhere).
    /** The active track with the largest level number, ties to the lower index; -1 when none. */
    int neuesteSpur() const;
    SpurStand spurStand() const;

    // Sound queries and source takeover.
    Klang aktuellerKlang();
    Klang aktuellerKlangUngeprueft() const;
    double aktuelleRate() const;
    double aktuellesBpm() const;
    int saat() const;
    Level& gehoerterLevel();
    Klang gehoerterKlang() const;
    /** Makes the level's current sound the source (and single-part layer) its next order uses. */
    void setzeQuelleAus (Level& level);
    void merkeSpurAenderung();
    /** Drops queued track work none of the flagged tracks needs (see Abfragen.cpp). */
    void verwirfFremdeSpurArbeit (const std::array<bool, 5>& spurFlags);

    // Track slots.
    /** One queued evolve or replace command of the tracks EVOLVE pass. */
    struct SpurBefehl
    {
        int spur = 0;
        bool ersetzen = false;
        int zahl = 0;                       // pass number (evolve) or counter (replace)
        int oneShot = -1;
    };
    /** A command's work units: a replace computes a fresh level from scratch. */
    static int spurGewicht (const SpurBefehl& b) noexcept { return b.ersetzen ? 3 : 1; }

    void setzeSpurenModus (bool an);
    /** Puts a level into a track (during a pass: as its pending next level). */
    void setzeSpurLevel (int spur, Level level, bool neu);
    /** Puts a library sound into a track; false for a bad index, no sound or outside tracks mode. */
    bool setzeSpurKlang (int spur, const SpurKlang& k);
    std::vector<SpurKlang> spurKlaenge();
    void ladeSpuren (const std::vector<SpurKlang>& liste);
    void setzeSpurStand (const SpurStand& stand);
    void sichereSpuren();
    void leereSpuren();
    /** Re-bases the levels on the dive rate and refreshes the order; true once it re-ordered. */
    bool passeRateAn (bool umbauen);
    /** Removes the track's stock entries. */
    void streicheSpurAuftraege (int spur);

    std::array<std::int32_t, 5> gewaehlteId {};
    std::vector<SpurStand> spurVerlauf;
    std::vector<SpurStand> spurVorwaerts;
    static constexpr std::size_t maxSpurStaende = 8;
    std::vector<SpurBefehl> spurBefehle;
    bool durchgangLaeuft = false;
    std::int32_t durchgangLast = 0;     // work units of the pass: 1 per evolve, 3 per replace command
    bool abgleichFaellig = false;

    // Track computations and the stock.
    /** What an evolve or replace request on a track did. */
    enum class SpurAntwort
    {
        verweigert,     // nothing changed
        geaendert,      // the track took a stocked level at once
        gestartet,      // its computation was ordered
        eingereiht      // queued behind the awaited job
    };

    /** Re-synchronises the stock once 1200 ms have passed since the last track change. */
    void spurAbgleichFaellig();
    /** Cleans the stock and orders the next missing pre-computation. */
    void gleicheSpurenAb();
    void bestelleVorrat (int spur, int zaehler);
    /** Newest usable stock entry of the track, dropping stale ones; -1 when none. */
    int findeVorrat (int spur);
    /** What a stock order for track spur (-1: a fresh level) would be computed from now. */
    VorratEingaben aktuelleEingaben (int spur) const;
    SpurAntwort entwickleSpur (int spur);
    SpurAntwort ersetzeSpur (int spur, int zaehler, int oneShot);
    /** Build forms of the other unmuted active tracks' layers, one bit each. */
    std::uint32_t fremdeBauformen (int spur) const;
    /** Gives a result to its stock entry or waiting track; false when neither awaits it. */
    bool nimmSpurErgebnis (const Nachrechenergebnis& r);

    // Tracks EVOLVE pass.
    /** What an EVOLVE press means, wherever it comes from (page, classic editor, tvn_evolve): in
        tracks mode outside a listening session, above the egg, the tracks' pass. */
    bool evolveIstDurchgang() const;
    /** Starts a pass: fills, catches up, chooses the tracks to evolve, recalls for the others. */
    void evolveSpuren();
    /** Works off queued track commands until one of them orders a computation. */
    void arbeiteSpurBefehleAb();
    /** Commits the pending levels together once the pass has nothing queued or awaited. */
    void uebernimmNaechste();
    /** Puts an earlier level (of the list or the track history) into a track; false when none fits. */
    bool greifeZurueck (int spur, std::uint32_t saatWert);
    /** Seeded shuffle of the pass with seed s and salt. */
    static void mischeReihenfolge (std::vector<int>& liste, int salz, std::uint32_t s);
    void stempleDurchgang();
    bool hatSpurAuftraege() const;

    bool durchgangMisst = false;
    double durchgangStartMs = 0.0;
    static constexpr double durchgangGeduldMs = 4000.0;

    int vorratZaehler = 0;
    int durchgangNr = 0;
    static constexpr double spurRuheMs = 1200.0;
    static constexpr std::size_t maxFrischVorrat = 3;

    std::vector<VorratEintrag> vorrat;
    /** Inputs whose stock result came out silent: at most one per track and one for fresh levels. */
    std::vector<VorratEingaben> stillerVorrat;
    double spurAenderungMs = 0.0;
    std::int32_t spurArbeitVerworfen = 0;
    std::int32_t spurArbeitBehalten = 0;

private:
    using RechnerZeiger = std::unique_ptr<kvo::rek::Vorausrechner>;

    double jetzt() const { return dienste.uhr(); }
    Zeitlog& log() const { return *dienste.zeitlog; }
    RechnerZeiger neuerRechner();
    void verwirf (RechnerZeiger& slot, bool& laeuft, bool& aufgeschoben);
    void begrabe (RechnerZeiger r);
    void begrabe (std::unique_ptr<Nachrechner> n);
    void bestelleNochmal();
    void zaehleVerworfen();
    bool pruefeUmgebung();
    void sammle();
    void setzeTimer();
    /** A resting timer back to 33 ms, for work just started; a faster one stays. */
    void weckeTimer();
    /** Hands a job to the re-render thread; a resting timer wakes for its result. */
    void stelleNachrechnungEin (Nachrechenauftrag job);
    /** A source of the default one-shots with p as its sound; p joins the one-shots always, or
        only when there are none. */
    std::shared_ptr<const Quelle> klangQuelle (const Klang& p, bool immerDazu);
    /** A single-part layer of sound p that keeps the plan and result of von. */
    static Ebene klangEbene (const Ebene& von, const juce::AudioBuffer<float>& p);
    /** The move's common end: discard, fresh order, the sound announcement. */
    void bestelleFrisch();
    /** Index in liste of the level that is l (same id, else same numbers and sound); -1. */
    static int findeGleichen (std::vector<Level>& liste, Level& l);
    void kuerzeAufNull();
    Umgebung umwelt() const { return umgebung ? umgebung() : Umgebung {}; }
    /** The track's pending next level during a pass, else its level. */
    Level& basisLevel (int spur);
    const Level& basisLevel (int spur) const;
    /** The environment's recipe with its mode and strangeness; for background work right after a
        track change also with two cores left free. */
    std::shared_ptr<const kvo::rek::MotorWerte> spurRezept (const Umgebung& u, bool hintergrund) const;
    std::shared_ptr<const Quelle> spurQuelle (const Level& basis, const kvo::rek::MotorWerte* werte) const;
    /** A track's next level: the old one's values without its print, variants, masks and caches. */
    static Level naechsterSpurLevel (const Level& alt);
    /** The inputs of the step that evolves track spur from basis (same for the stock and a direct
        order); werte is the environment's recipe as spurRezept gives it without the free cores. */
    VorratEingaben spurEingaben (int spur, const Level& basis, const std::shared_ptr<const kvo::rek::MotorWerte>& werte,
                                 int stummMaske) const;
    /** The inputs of a fresh pre-order: everything but its counter. */
    VorratEingaben frischeEingaben (const std::shared_ptr<const kvo::rek::MotorWerte>& werte) const;
    /** Whether the entry's inputs still hold. */
    bool vorratGilt (const VorratEintrag& e, const Umgebung& u) const;
    /** The one step of those inputs, starting from basis's layer; with hintergrund two cores stay free. */
    Nachrechenauftrag spurAuftrag (const Level& basis, std::int32_t id, const VorratEingaben& eingaben, bool hintergrund);
    /** A stock order with these inputs came out silent. */
    bool stillGemerkt (const VorratEingaben& eingaben) const;
    std::uint32_t fremdeBauformen (int spur, int stummMaske) const;
    bool kuerzlichGeaendert() const;
    /** Ends every track wait and drops unfinished stock entries: their jobs are gone. */
    void vergissSpurArbeit();
    /** The track still plays the level last put in from outside (or its pending successor). */
    bool haeltGewaehlten (int spur) const;
    /** The stock holds a finished pre-computation for the track's current level. */
    bool vorratBereit (int spur) const;
    /** A level made from a library sound with the environment's values, source and layer built. */
    Level spurLevelAusKlang (const SpurKlang& k, const Umgebung& u);
    /** favorit's body on level l; spur: a track's level, its chain and track state recorded. */
    bool markiere (Level& l, bool an, bool spur);
    const Level& aktuell() const { return levelListe[static_cast<std::size_t> (aktuellerIndex)]; }
    Level& aktuell() { return levelListe[static_cast<std::size_t> (aktuellerIndex)]; }

    Dienste dienste;
    std::atomic<bool> friedhofEnde { false };
    std::atomic<bool> friedhofBenannt { false };
    juce::ThreadPool friedhof { 1 };
    RechnerZeiger rechner;
    const Nachrechner::Rechenwege nachrechenWege;

public:
    /** The re-render thread; declared last, so it stops before anything it was given goes. A
        rate change that it does not follow in time buries it and puts a fresh one here. */
    std::unique_ptr<Nachrechner> nachrechner;

private:
    JUCE_DECLARE_NON_COPYABLE (Tauchgang)
};
} // namespace tvn
