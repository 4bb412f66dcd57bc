// The page bridge: takes the page's "vorna" events, refuses navigation while a print runs, runs
// the matching command and publishes the instrument's state back to the page as keys that changed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Tauchgang.h"
#include "webui/EditorRueckrufe.h"
#include "webui/LiveAnzeigen.h"
#include "webui/ParameterAbbildung.h"
#include "webui/PresetListe.h"
#include "webui/ZustandsBauer.h"
#include "webui/Sammlung.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TesselAudioProcessor;
namespace kvo
{
struct Anzeige;
}

namespace kvo::web
{
class DateiAblage;

/** The creature stage a level number stands for: 0 up to level 0, then one more every 8 levels, 6 from 40. */
int kobbelStufeFuerLevel (int level);
/** The event's "bauform" trimmed and upper case; "RANDOM" when empty or missing. */
juce::String bauformAusNachricht (const juce::var& event);

/** The value as JSON text on one line, numbers with at most 15 decimals. */
juce::String jsonEinzeilig (const juce::var& v);
/** True when both values give the same one-line JSON text. */
bool jsonGleich (const juce::var& a, const juce::var& b);

/** Payload fields as the page value converts them; a missing field or an event that is no
    object gives the default. Numbers outside the int range are clamped before they become ints. */
int feldInt (const juce::var& event, const char* name, int vorgabe);
double feldZahl (const juce::var& event, const char* name, double vorgabe);
bool feldBool (const juce::var& event, const char* name, bool vorgabe);
juce::String feldText (const juce::var& event, const char* name, const juce::String& vorgabe = {});

/** Message thread only; a plain class the editor owns for its whole life. */
class Bruecke
{
public:
    using Sender = std::function<void (const juce::String& event, const juce::var& wert)>;
    /** Milliseconds of a monotonic counter; one clock for every time of the bridge. */
    using Uhr = std::function<double()>;
    using LinkHaken = std::function<void (const juce::String& adresse)>;

    static constexpr double hinweisDauerMs = 3500.0;
    static constexpr double nachfassenMs = 600.0;
    static constexpr double rechnetGnadeMs = 10000.0;
    static constexpr const char* druckHinweis = "Printing - one moment.";
    /** The one address "einfuehrungVideo" may open; never one from the page. */
    static constexpr const char* produktAdresse = "https://ploveraudio.com/vorna";

    /** Empty uhr: the high-resolution counter. */
    Bruecke (TesselAudioProcessor& prozessor, Sender sender, Uhr uhr = {});
    ~Bruecke();

    Bruecke (const Bruecke&) = delete;
    Bruecke& operator= (const Bruecke&) = delete;

    /** The dispatcher of the page's "vorna" events. */
    void ereignis (const juce::var& event);

    void hinweis (const juce::String& text);
    void beruehrt();
    /** The ready reset: the page is given everything anew. */
    void bereit();
    /** The editor's periodic work: the waiting preset, gestures, the settings history, the
        navigation refresh and, while the page is live, the state and the live displays. */
    void takt (bool sichtbar);

    /** Builds the state object; sends only changed keys unless voll. */
    void sendeZustand (bool voll);
    /** Sends one key at once and keeps it as sent. */
    void sendeSchluessel (const juce::String& key, const juce::var& wert);
    /** The diff step: puts key into objekt unless the page already shows that value. */
    void schluesselSetzen (juce::DynamicObject& objekt, const juce::String& key, const juce::var& wert, bool voll);
    /** The next publication sends the key whether or not it changed. */
    void vergiss (const juce::String& key) { gesendet.erase (key); }
    /** The page has just set this value itself; it is not echoed back. */
    void merke (const juce::String& key, const juce::var& wert) { gesendet[key] = wert; }

    /** The process-wide hook "einfuehrungVideo" calls with produktAdresse; nothing installs one. */
    static LinkHaken& linkHaken();

    double jetzt() const { return uhr(); }

    EditorRueckrufe rueckrufe;
    TesselAudioProcessor* const prozessor;
    Sender sender;

    std::map<juce::String, juce::var> gesendet;
    std::map<juce::String, double> seitenWerte;
    bool bereitVerlangt = false;
    bool bereitErhalten = false;
    int stand = 0;
    int rechnetStand = 0;
    double rechnetFrist = 0.0; // 0: no grace time
    juce::String hinweisText;
    double hinweisBis = 0.0;
    bool nachfassen = false;
    double nachfassenUm = 0.0;
    bool mixAnsicht = false;
    std::shared_ptr<bool> lebt = std::make_shared<bool> (true);
    /** Whether a print runs, for tests; empty: the processor says. */
    std::function<bool()> druckLaeuftAbfrage;

    // The waiting preset load (set by the preset command) and what loads it until the processor
    // does: the loader answers whether it loaded and how many one-shots are missing.
    bool presetWartet = false;
    juce::File presetPfad;
    double presetSeit = 0.0;
    std::function<std::pair<bool, int> (const juce::File&)> presetLader;
    std::function<bool()> vorladenLaeuft;

    // Caches of the publisher.
    juce::String hoerText;
    int meldungsZaehler = 0;
    juce::var herkunftAnteil;
    std::shared_ptr<const kvo::Anzeige> letzteAnzeige;
    std::int64_t sammlungZeit = 0;
    double sammlungPruefung = 0.0;

    // ---- one-shot slots, file requests and intake from the page --------------------------------
    struct Anfrage
    {
        juce::String art; // "platz", "fuettern" or "bibliothek"
        int platz = 0;
        juce::String datei; // legal file name, as arrivals are keyed
        double zeit = 0.0;
    };
    struct Ankunft
    {
        juce::File datei;
        double ankunft = 0.0;
    };
    struct GehalteneNote
    {
        int note = 0;
        double aus = 0.0;
    };
    static constexpr double anfrageFensterMs = 2000.0;
    static constexpr double wartezeitMs = 60000.0;

    /** Library key to file; filled while the library list is built. */
    std::map<juce::String, juce::File> bibliothekIndex;
    /** The page's preset addresses: bank (0 factory, 1 user) x 3 + category; refilled by every
        preset list the page receives. */
    std::array<std::vector<PresetEintrag>, 6> presetTabelle;

    /** The value of "presets"; refills presetTabelle and drops stale favourites. */
    juce::var presetListe();
    /** The preset a page event addresses (bank, kategorie, nr; with the name check also name),
        or none; `nutzerBank` says whether the event addressed the user bank. */
    std::optional<PresetEintrag> presetFinden (const juce::var& event, bool nameVergleichen, bool* nutzerBank = nullptr) const;
    /** The value of "bibliothek"; refills bibliothekIndex. */
    juce::var bibliothekListe();
    std::vector<Anfrage> anfragen;
    std::map<juce::String, Ankunft> angekommen;
    std::vector<GehalteneNote> gehalteneNoten;
    /** The drop worker; none until the first drop. */
    std::shared_ptr<DateiAblage> ablage;

    static juce::String bibliothekSchluessel (const juce::String& quelle, const juce::String& kategorie,
                                              const juce::String& name);
    /** Loads a file into slot index 0..4 (stops the preview; adds it to the library on success). */
    void platzLaden (const juce::File& datei, int index);
    /** The number of the dive's current level; 0 before the first dive. */
    int aktuelleEbenenNummer() const;
    /** A new seed while nothing has been dived yet. */
    void saatErneuern();
    void dateiZufuehren (const juce::String& art, int platz, const juce::String& datei);
    /** Pairs waiting requests with arrived files. */
    void dateiUebernehmen();
    /** Tick part: note-offs that are due, requests and arrivals older than a minute, finished drops. */
    void dateiPflege();
    /** Note-off for every note still held. */
    void alleNotenLoslassen();

    /** Event "vornaDatei" {name, daten}: stored under Imports on the drop worker. */
    void vornaDatei (const juce::var& payload);
    /** The page's group label of a one-shot file for the library list. */
    juce::String importListe (const juce::File& datei);
    /** Runs the finished drops' results (message thread); the worker posts it itself. */
    void ablageAbholen();
    /** Tests: waits for the drop worker to be idle (ms at most), then takes its results. */
    bool ablageAbwarten (int ms);

    /** One row of the page's message table. */
    struct Zeile
    {
        const char* typ;
        bool druckGesperrt;
        void (Bruecke::*aktion) (const juce::var& event);
        /** The numeric fields the command reads: one that is there but no finite number drops the
            command. A name ending in '?' may also be null (read as missing). */
        std::vector<const char*> zahlen = {};
    };
    /** The table in dispatch order. */
    static const std::vector<Zeile>& tabelle();

    // ---- values of the publisher -----------------------------------------------------------
    int angezeigteEbene() const;
    int aktuellerModus() const;
    int aktuelleSaat() const;
    bool rechnet();
    juce::var hinweisWert() const;
    bool schalter (const char* id) const;
    ZustandsBauer bauer;
    ParameterAbbildung abbildung;
    LiveAnzeigen anzeigen;

    /** The processor's state generation (0 while the processor keeps none). */
    int zustandsGeneration() const;
    bool druckLaeuft() const;

    /** After a level change: the new level's mode and strange into the parameters. */
    void levelWerteUebernehmen();
    /** The print's completion; holds the bridge through lebt and does nothing once it is gone. */
    std::function<void (bool erfolg, const juce::String& text)> druckAbschluss();
    void druckFertig (bool erfolg, const juce::String& text);
    /** The value of the key hoer. */
    juce::var hoerZustand();
    /** smp_layer above 0.5. */
    bool schichtExportAn() const;

    /** The creature the page reported last; the default record (invalid) after a report of
        another sound. */
    KobbelEintrag gezeigtesKobbel;

    // ---- preset commands of the page (BrueckePresets.cpp) ----
    void presetLaden (const juce::var& event);
    void presetSpeichern (const juce::var& event);
    void presetAktualisieren (const juce::var& event);
    void presetUmbenennen (const juce::var& event);
    void presetKategorie (const juce::var& event);
    void presetLoeschen (const juce::var& event);
    void presetFavorit (const juce::var& event);
    /** "kobbelSaat" {saat}: the creature seed, 1..99999, into the processor. */
    void kobbelSaat (const juce::var& event);
    /** The value of "kannUpdate": a user preset file is current and has changed. */
    bool kannUpdate() const;
    /** After a rename or move: the favourite and the current preset follow the file. */
    void presetUmbenannt (const juce::File& alt, const juce::File& neu);
    /** The value of "kobbelSaat": the processor's creature seed, void below 1. */
    juce::var kobbelSaatWert() const;
    /** The value of "veraendert": the processor's change test. */
    bool veraendertWert() const;

private:
    // Commands of this file.
    void beiBereit (const juce::var&);
    void beiFokusZurueck (const juce::var&);
    void beiFokusHolen (const juce::var&);
    void beiEinfuehrungVideo (const juce::var&);
    void beiEinfuehrungHilfe (const juce::var&) {}
    void beiPresetInit (const juce::var&);
    void beiAnsicht (const juce::var&);
    void beiEntwicklerAnsicht (const juce::var&);
    void beiFenster (const juce::var&);
    void beiFensterZiehen (const juce::var&);
    void beiParam (const juce::var&);
    void beiBlend (const juce::var&);
    void beiSlotWuerfel (const juce::var&);
    void beiOffset (const juce::var&);
    void beiEinstellungUndo (const juce::var&);
    void beiEinstellungRedo (const juce::var&);
    void beiLautstaerke (const juce::var&);
    void beiGain (const juce::var&);
    void beiReverse (const juce::var&);
    void beiLoop (const juce::var&);
    void beiMultiPoint (const juce::var&);
    void beiMultilevel (const juce::var&);
    void beiLayer (const juce::var&);
    void beiSync (const juce::var&);
    void presetSchritt();
    // Dive navigation and EVOLVE (BrueckeTauchen.cpp).
    void beiEvolveDruck (const juce::var&);
    void beiEvolveLoslassen (const juce::var&);
    void beiSchluepfen (const juce::var&);
    void beiLevelZurueck (const juce::var&) { levelSchritt (-1); }
    void beiLevelVor (const juce::var&) { levelSchritt (1); }
    void beiVariante (const juce::var&);
    void beiLevelSpringen (const juce::var&);
    void beiModus (const juce::var&);
    void beiZurueck (const juce::var&);
    /** Starts a print; its outcome comes back through druckAbschluss. */
    void beiPrint (const juce::var&);
    void beiFavorit (const juce::var&);
    void beiFavoritPin (const juce::var&);
    /** One level back (schritt < 0) or forward. */
    void levelSchritt (int schritt);
    /** Whether a step of that direction is possible; in tracks mode through the track history. */
    bool levelVorSchritt();
    bool levelZurueckSchritt();
    /** The level that now plays: the current one, in tracks mode the newest active track's. */
    const tvn::Tauchgang::Level& gespielterLevel() const;

    // Listening session (BrueckeHoeren.cpp).
    void beiHoerSession (const juce::var&);
    void beiHoerAnhoeren (const juce::var&);
    void beiHoerUrteil (const juce::var&);
    void beiHoerVorige (const juce::var&);
    void beiHoerAnspielen (const juce::var&);
    void beiHoerGruende (const juce::var&);
    void beiHoerWeiter (const juce::var&);

    // Creature and introduction (BrueckeKobbel.cpp).
    void beiKobbel (const juce::var&);
    void beiEinfuehrungZu (const juce::var&);

    // ---- Dice and their locks (BrueckeWuerfel.cpp) ----
    /** "level", "mode", "fx" and "shots" take the value; "mix" stays off; other names do nothing. */
    void schlossSetzen (const juce::String& gruppe, bool wert);
    void beiSchloss (const juce::var&);
    void beiWuerfel (const juce::var&);
    void beiWuerfelZurueck (const juce::var&);

    // ---- WAV export and drag-out (BrueckeExport.cpp); zone -1 is every track ----
    void beiExport (const juce::var&);
    void beiExportZiehen (const juce::var&);
    void exportieren (int zone);
    void exportZiehen (int zone);
    /** The remembered export folder when it exists, else "Exports" in the data root. */
    juce::File exportZielOrdner() const;
    /** The processor's base name; for track n with "_TRACK" + (n + 1) before the extension. */
    juce::String exportName (int zone) const;
    /** Every exportable track into ordner; the number of files written. */
    int exportAlles (const juce::File& ordner);
    void exportGesamt (const juce::File& ziel);
    juce::File exportSpur (const juce::File& ordner, int zone);
    void beiSchichtExport (const juce::var&);
    /** Part buffer nr (from 1) of the current level's layer as a 24-bit WAV file; the file, or
        none with the reason in the status line. */
    juce::File schichtExport (int nr, bool ziehen);

    /** A row whose command comes with its own change; routed, no effect yet. */
    void offen (const juce::var&) {}

    void druckVerweigern();

    // Slot, file and track commands (BrueckePlaetze.cpp, BrueckeDateien.cpp, BrueckeSpuren.cpp).
    void oneShotLaden (const juce::var&);
    void oneShotVorhoeren (const juce::var&);
    void platzGewaehlt (const juce::var&);
    void oneShotEntfernen (const juce::var&);
    void beiFuettern (const juce::var&);
    void beiBibliothekHinzufuegen (const juce::var&);
    void taste (const juce::var&);
    void bibliothekOrdnerDatei (const juce::var&);
    void bibliothekOrdnerFertig (const juce::var&);
    void beiOneShotDateiDialog (const juce::var&) { oneShotDialog (false); }
    void beiOneShotOrdnerDialog (const juce::var&) { oneShotDialog (true); }
    void oneShotDialog (bool ordner);
    void beiSchicht (const juce::var&);
    void beiSchichtSolo (const juce::var&);
    void beiSchichtPin (const juce::var&);
    void beiZoneSchloss (const juce::var&);
    void beiZoneMute (const juce::var&);
    void beiZoneSolo (const juce::var&);
    void beiZonenAlle (const juce::var&);
    void beiSpurErsetzen (const juce::var&);
    void beiSpurEntwickeln (const juce::var&);
    void beiSpurenModus (const juce::var&);
    // ---- track settings (BrueckeSpuren.cpp) ----
    void beiSpurSchalter (const juce::var&);
    void beiSpurAusschnitt (const juce::var&);
    void beiSpurAusschnittLive (const juce::var&);
    void beiSpurPan (const juce::var&);
    void beiSpurOktave (const juce::var&);
    void beiSpurLaut (const juce::var&);
    void beiSpurKaputt (const juce::var&);
    void spurAusschnitt (const juce::var& event, bool live);
    /** After a track's record changed: zones sent again, or, while the page drags, kept as shown. */
    void spurGeaendert (bool live);
    // ---- Level slots (BrueckeBibliothek.cpp) ----
    /** Emits "vornaBibliothek": every user level with its description and favourite mark. */
    void bibliothekHolen();
    void beiBibliothekHolen (const juce::var&);
    void beiBibliothekNehmen (const juce::var&);
    void beiBibliothekFavorit (const juce::var&);
    void beiBibliothekVorhoer (const juce::var&);
    void beiBibliothekOriginalVorhoer (const juce::var&);
    void beiBibliothekOriginalNehmen (const juce::var&);
    void beiSchichtVorhoer (const juce::var&);
    void zoneStummOderSolo (const juce::var& event, bool solo);
    void beiZoneNochmal (const juce::var&);
    void schichtSetzen (const juce::var& event, int art);
    /** The processor's zone overview rebuilt. */
    void zonenNeu();
    /** The drop worker, started with the first drop. */
    DateiAblage& ablageFaden();

    // Keys of the publisher built in the files of their commands.
    juce::var platzWerte (const char* const* ids, double faktor) const;
    juce::var hoerWert();
    juce::var favoritenWert();
    juce::var schichtenWert();
    juce::var zonenWert();
    juce::var schloesserWert();
    juce::var presetWert() const;
    bool kannUndo() const;
    bool kannRedo() const;
    bool klangBereit() const;
    double welleStart() const;
    double welleEnde() const;
    /** Step of the page parameters: fx, mix and the ungrouped keys into objekt. */
    void seitenParameter (juce::DynamicObject& objekt, juce::DynamicObject& fx, juce::DynamicObject& mix, bool voll);
    juce::var slotsWert (const kvo::Anzeige& anzeige);
    juce::var presetsWert();
    juce::var bibliothekWert();
    /** The collection list; void when there is no file. */
    juce::var sammlungWert();
    /** Last write of the collection file, ms since 1970; 0 when it cannot be read. */
    std::int64_t sammlungDateiZeit() const;

    Uhr uhr;
};
} // namespace kvo::web
