// VORNA! - the listening session: offers, judgements, reasons, decisions, runs and rounds, the
// two kinds of repetition, and every step written to the session log.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "content/OneShotPlaetze.h"
#include "dive/Tauchgang.h"
#include "processor/Regler.h"
#include "session/HoerEinstellungen.h"
#include "session/HoerProtokoll.h"
#include "session/HoerWiederholung.h"

/** The listening session beside the dive. Called on the message thread; the tester's message
    (hoerMeldungSetzen, hoerMeldung, hoerMeldungStand) from any thread. */
class Hoersitzung
{
public:
    /** What the session asks of the sound hand-over, the preset side and the zones. */
    struct Anbindung
    {
        std::function<void (int platz)> fehlendesSampleVergessen;
        std::function<void()> ladeEbenenInStimmen;
        std::function<void()> quelleBauen;
        /** Forgets the earlier levels a restore brought back: a run starts with a fresh history. */
        std::function<void()> chaosVergessen;
        /** Hands the audio side an audition style; the request it replaced (-1: taken). */
        std::function<int (int art)> anspielArtTauschen;
    };

    /** The offer the session closed last, for reasons given afterwards. */
    struct VorigesAngebot
    {
        int angebot = 0;
        int varianten = 0;
        int ebene = 0;
        std::vector<int> urteile;
    };

    /** What the judgement and the ceiling repetitions remember between offers. */
    struct Wiederholungsstand
    {
        std::vector<HoerUrteilEintrag> geurteilte;
        std::vector<TiefenSchritt> tiefenSchritte;
        int wiederholungIn = 0;
        juce::var offeneWiederholung;
        juce::String deckeDurchlauf;
        int deckePosition = -1;
        int wiederholtesAngebot = 0;
        int wiederholteEbene = 0;
    };

    /** `spurenModus` is the mode the dive returns to when the session ends; `parameterListe` the
        processor's parameters in their order. */
    Hoersitzung (tvn::Tauchgang& tauchgang, kvo::OneShotPlaetze& oneShots, ReglerSatz& regler, juce::Random& zufall,
                 const bool& spurenModus,
                 const juce::Array<juce::AudioProcessorParameter*>& parameterListe, Anbindung anbindung);

    /** Switches the session on with a round object (its `danach` waits as the next round): the
        counts resume from the logs, the first run is picked and prepared. The page never calls it. */
    void hoerSessionBeginnen (const juce::var& rundenObjekt);
    /** Switches the session off from any state; the page's switch never turns it on. */
    void hoerSessionBeenden();
    /** Sets the audition style 0..4 (after playing variant `variante`, 1-based, when above 0);
        returns the previous style's word. */
    juce::String hoerAnspielen (int variante, int art);
    /** Plays variant i of the round. */
    bool hoerAnhoeren (int i);
    /** Plays the previous level's sound instead of a variant. */
    bool hoerVorige();
    /** Judges variant i (rating -2..1); decides once no variant is open and at most one liked. */
    bool hoerUrteil (int i, int bewertung);
    /** Reasons for a variant of the current or the previous offer (offer 0 or less: the open one). */
    bool hoerGruende (int angebot, int variante, const juce::StringArray& gruende, const juce::String& notiz);
    /** Chooses a liked variant i; -1 when i is not liked or no round runs. */
    int hoerWaehlen (int i);
    /** Skips the open offer; the dive picks among the liked variants. Returns the chosen one or -1. */
    int angebotAbschliessen();
    /** Closes the offer with variant a (below 0: all rejected) and moves the run on. */
    int entscheiden (int a, const juce::String& wort);
    /** Prepares the picked run: ceiling switch, empty slots, mode and STRANGE, fresh history. */
    void naechsterDurchlauf();
    /** Starts the waiting run with the one-shot just loaded into slot `platz`. */
    void durchlaufBeginnen (int platz);
    /** Moves to the pending round when the current one is complete. */
    void rundeWechseln();
    /** Logs the reasons whose note changed and were held back. */
    void offeneGruendeLoggen();
    /** Plans a judgement repetition for the offer being logged. */
    void wiederholungEinplanen();
    /** Starts the run's ceiling repetition when it is due. */
    void deckeWiederholungPruefen();
    /** The tester's message; any thread. */
    void hoerMeldungSetzen (const juce::String& text);
    juce::String hoerMeldung() const;
    int hoerMeldungStand() const noexcept { return hoerMeldungZaehler.load (std::memory_order_acquire); }
    /** The offer callback's body: logs the offer the dive presents. */
    void angebotLoggen();

    /** The session log (its offer number, file and line count). */
    HoerProtokoll& protokoll() noexcept { return hoerProtokoll; }
    const HoerProtokoll& protokoll() const noexcept { return hoerProtokoll; }
    /** The rounds, runs and counts. */
    HoerEinstellungen& einstellungen() noexcept { return hoerEinstellungen; }
    const HoerEinstellungen& einstellungen() const noexcept { return hoerEinstellungen; }
    const VorigesAngebot& vorherigesAngebot() const noexcept { return vorigesAngebot; }
    /** Reasons by "angebot|variante". */
    const std::map<juce::String, GrundEintrag>& gruendeListe() const noexcept { return hoerGruendeListe; }
    /** The tester's ratings (-2..1) of the open offer. */
    const std::vector<int>& bewertungen() const noexcept { return hoerBewertungen; }
    /** Tests plant judged variants and dive steps here. */
    Wiederholungsstand& wiederholungsstand() noexcept { return stand; }

private:
    void vorigesAngebotMerken();
    void grundLoggen (int angebot, int variante);
    void tiefeNeuPruefen();
    juce::String hoerWort (const tvn::Tauchgang::HoerStand& runde, int i) const;
    /** The round's words, play counts and duration, as both kinds of "weiter" carry them. */
    void rundeEintragen (juce::DynamicObject& eintrag, const tvn::Tauchgang::HoerStand& runde) const;
    void hoerLoggen (juce::var eintrag, HoerProtokoll::Fueller fueller = {});

    tvn::Tauchgang& tauchgang;
    kvo::OneShotPlaetze& oneShots;
    ReglerSatz& regler;
    juce::Random& zufall;
    const bool& spurenModus;
    const juce::Array<juce::AudioProcessorParameter*>& parameterListe;
    Anbindung anbindung;

    // Drains its queue when the session goes, before the dive controller it stands behind.
    HoerProtokoll hoerProtokoll;
    HoerEinstellungen hoerEinstellungen;
    VorigesAngebot vorigesAngebot;
    std::map<juce::String, GrundEintrag> hoerGruendeListe;
    juce::String offenerGrund;
    /** The tester's ratings (-2..1) of the open offer beside the round's votes (-1..1). */
    std::vector<int> hoerBewertungen;
    Wiederholungsstand stand;
    /** The audition style last asked for (0 "tief" .. 4 "akkordTief"); the request itself goes
        to the audio side, whose note handling takes it. */
    int letzteAnspielArt = 1;
    std::atomic<std::shared_ptr<const juce::String>> hoerMeldungText { std::make_shared<const juce::String>() };
    std::atomic<int> hoerMeldungZaehler { 0 };

    JUCE_DECLARE_NON_COPYABLE (Hoersitzung)
};
