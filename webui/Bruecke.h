// The page bridge: takes the page's "vorna" events, refuses navigation while a print runs, runs
// the matching command and publishes the instrument's state back to the page as keys that changed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dive/Tauchgang.h"
#include "webui/EditorRueckrufe.h"
#include "webui/Sammlung.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TesselAudioProcessor;
namespace kvo
{
struct Anzeige;
}

namespace kvo::web
{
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
    /** Whether a print runs, until the processor reports it itself; empty: none runs. */
    std::function<bool()> druckLaeuftAbfrage;

    // Caches of the publisher.
    juce::String hoerText;
    int meldungsZaehler = 0;
    juce::var herkunftAnteil;
    std::shared_ptr<const kvo::Anzeige> letzteAnzeige;
    std::int64_t sammlungZeit = 0;
    double sammlungPruefung = 0.0;

    /** One row of the page's message table. */
    struct Zeile
    {
        const char* typ;
        bool druckGesperrt;
        void (Bruecke::*aktion) (const juce::var& event);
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

    /** A row whose command comes with its own change; routed, no effect yet. */
    void offen (const juce::var&) {}

    void druckVerweigern();

    // Keys whose builders come with their own changes (BrueckeVorgaben.cpp holds the defaults).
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
    bool kannUpdate() const;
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
