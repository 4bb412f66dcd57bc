// The polyphonic sample player: eight sound slots, 32 playing voices and 64 fade-out voices.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/Huellkurve.h"
#include "Kern/Stimmen/SampleDaten.h"
#include "Kern/Stimmen/Veroeffentlicht.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kvo
{
// Play settings of one sound slot. The processor writes them on the audio thread before each
// block, except `cent`, which zone building writes from the message thread.
struct SlotWerte
{
    int rueckwaerts = -1;  // -1 follow the global switch, 0 off, 1 on
    int schleife = -1;     // same for looping
    int zufallsStart = -1; // same for the random start
    float startAnteil = -1.0f; // play range; when either is negative the global pair applies
    float endeAnteil = -1.0f;
    float pan = 0.0f;
    float pegel = 1.0f;
    std::atomic<float> cent { 0.0f };
    float pegelVorher = 1.0f; // gain at the start of the current render call
    int oktave = 0;
};

// One voice.
struct StimmHalter
{
    bool aktiv = false;
    int slot = 0;
    bool losgelassen = false;
    int note = 60;
    float anschlag = 1.0f;
    float pegel = 1.0f;
    double position = 0.0;
    int gespielt = 0;
    int einblendLaenge = 0;
    bool einblendGlatt = false;
    bool schleifeAn = false;
    bool geschleift = false;
    int schleifenStart = 0;
    double schleifenLaenge = 1.0;
    double ueberblendLaenge = 0.0;
    float korrelation = 1.0f;
    int ausblendRest = 0;
    int ausblendLaenge = 0;
    float freigabeMs = 0.0f;
    bool warGehalten = false;
    double tonSprung = 0.0;
    float panVersatz = 0.0f;
    int wiederholungen = 0;
    int wiederholZaehler = 0;
    int wiederholPeriode = 0;
    double startPosition = 0.0;
    double wiederholPosition = 0.0;
    Huellkurve huelle;
    std::uint64_t alter = 0;
    bool scheibe = false;
    bool rueckwaerts = false;
    int scheibenAnfang = 0;
    int scheibenEnde = 0;
    int scheibenNummer = 0;
    double gleitRest = 0.0;
    double gleitSchritt = 0.0;
    float cent = 0.0f;
    int bereichAnfang = 0;
    int bereichEnde = 0;
    bool beschnitten = false;
    std::shared_ptr<const SampleDaten> klang;
    std::shared_ptr<const BlendSpuren> blend;
    int blendMaske = 31;

    // Every field; the shared pointers only change their counts (the records are kept alive by
    // the retirement lists, so this never frees on the audio thread).
    void kopiereStimmWerte (const StimmHalter& andere) { *this = andere; }

    // Loudness used to pick a victim.
    float lautheit() const noexcept
    {
        const float f = ausblendRest > 0 && ausblendLaenge > 0
                            ? glattStufe (static_cast<float> (ausblendRest) / static_cast<float> (ausblendLaenge))
                            : 1.0f;
        return huelle.stand * anschlag * f;
    }
};

class SampleStimmen
{
public:
    static constexpr int slotZahl = 8;
    static constexpr int spielStimmen = 32;
    static constexpr int stimmZahl = 96;
    static constexpr int tonBlock = 64;

    SampleStimmen() = default;
    SampleStimmen (const SampleStimmen&) = delete;
    SampleStimmen& operator= (const SampleStimmen&) = delete;

    // ---- message thread -------------------------------------------------------------------
    // Publish a record; the replaced one is retired and freed later on this thread.
    void setSampleDaten (int slot, std::shared_ptr<const SampleDaten> daten);
    void setSliceSatz (std::shared_ptr<const SliceSatz> satz);
    void setBlendSpuren (std::shared_ptr<const BlendSpuren> spuren);
    // Frees retired records that no voice holds any more (e.g. from a timer).
    void raeumeAuf();

    // ---- preparation (not concurrent with rendering) ---------------------------------------
    // Output rate, default fade-in, all voices to their default record, blend gains set at once.
    void bereite (double ausgabeRate);

    // ---- audio thread ----------------------------------------------------------------------
    void noteAn (int note, float anschlagWert, int gleitQuelle, double gleitZeit);
    // The note-off rule for note k.
    void noteAus (int note);
    // Adds every voice into `ausgabe` over [start, start + anzahl).
    void rendere (juce::AudioBuffer<float>& ausgabe, int start, int anzahl) noexcept;
    void alleAbblenden() noexcept;
    void berechneBlendPegel() noexcept;
    void zumAusblenden (const StimmHalter& stimme, double ms) noexcept;

    int belegteSlots (std::array<int, slotZahl>& liste) const noexcept;
    int slotFuerNote (int note) const noexcept;
    void schleifeVorbereiten (StimmHalter& v) const noexcept;
    void huellkurveFuerNote (StimmHalter& v, int note) const noexcept;

    // Any thread: the currently published records.
    std::shared_ptr<const SampleDaten> klangIn (int slot) const noexcept;
    std::shared_ptr<const SliceSatz> sliceSatz() const noexcept { return scheiben.lade(); }
    std::shared_ptr<const BlendSpuren> blendSpurenJetzt() const noexcept { return blendSpuren.lade(); }

    int aktiveStimmen() const noexcept;

    // ---- settings and state (fields as the processor writes and reads them) -----------------
    // Hosts and presets may carry NaN or infinities: every setting is read as a value inside its
    // range (envelope times at most a minute), so a voice always ends after its key is released.
    int grundton = -1;
    int oktave = 0;
    int blendZufallMaske = 0;
    float blendChance = 0.5f;
    float blendChanceMin = 0.2f;
    float blendWechsel = 4.0f;
    int blendMaskeZuletzt = 31;
    std::int64_t blendMaskeZeit = -1;
    std::array<float, 5> blendGewichte {};
    std::array<float, 5> blendPegel {};
    float trockenPegel = 1.0f;
    int notenZaehler = 0;
    std::array<int, 128> notenRunde {};
    int akkordPlatz = -1;
    int letzteNote = 60;
    int vorigeNote = -1;
    std::array<bool, 128> gehalten {};
    float startAnteil = 0.0f;
    float endeAnteil = 1.0f;
    bool rueckwaerts = false;
    bool schleife = false;
    bool zufallsStart = false;
    std::array<SlotWerte, slotZahl> slots;
    std::atomic<int> hoerbar { 0 }; // bit per slot; 0 means all
    std::atomic<int> stumm { 0 };   // bit per slot
    float zufall = 0.0f;
    // Chaos amount 0..1 from the processor. Kept for the engine; nothing draws on it yet, so
    // nothing raises the tape-stop request below.
    float chaos = 0.0f;
    // Tape-stop request for the output chain: the callback takes the flag by exchange and then
    // reads the duration (store the duration first, then the flag).
    std::atomic<bool> bandstoppAnfrage { false };
    std::atomic<float> bandstoppSekunden { 0.0f };
    std::int64_t uhr = 0;
    std::int64_t letzteNoteZeit = -1;
    double tempo = 0.0;
    float einblendMs = 5.0f;
    float ueberblendSamples = 480.0f;
    bool slicesAn = false;
    bool slicesNachNote = false;
    int sliceBasisNote = 60;
    int letzteScheibe = -1;
    int kantenSamples = 0;
    std::array<StimmHalter, stimmZahl> stimmen;
    std::uint64_t notenNummer = 0;
    double rate = 48000.0;
    float biegung = 0.0f;
    int biegeBereich = 12;
    double tonZiel = 0.0;
    double tonJetzt = 0.0;
    double vibratoZiel = 0.0;
    double vibratoJetzt = 0.0;
    double vibratoPhase = 0.0;
    float vibratoParameter = 0.0f;
    float modRad = 0.0f;
    std::array<float, tonBlock> tonVersatz {};
    int einblendStandard = 144;
    float attackMs = 0.0f;
    float decayMs = 0.0f;
    float sustain = 1.0f;
    float releaseMs = 50.0f;
    bool jeTaste = false;
    float streuung = 0.4f;
    std::uint64_t streuSaat = 1234;
    bool schichten = false;
    int festerSlot = -1;
    float schichtPegel = 1.0f;
    bool mehrfach = false;
    bool rundlauf = false;
    int slotAnzahl = 0;
    std::atomic<float> letzteFrequenz { 261.6256f };

private:
    struct BlendZiel
    {
        std::array<float, 5> spur {};
        float trocken = 1.0f;
    };
    static void blendPegelFuer (const std::array<float, 5>& gewichte, BlendZiel& ziel) noexcept;

    bool tonPfadAktiv() const noexcept
    {
        return tonZiel != 0.0 || tonJetzt != 0.0 || vibratoZiel != 0.0 || vibratoJetzt != 0.0;
    }
    // One render call's stretch between two moves of the pitch and blend gains: at most tonBlock
    // samples while the pitch moves.
    struct Teil
    {
        int start = 0, anzahl = 0;
        bool tonAktiv = false, blendAn = false;
        BlendZiel vorher, nachher;
        const float* tonFaktor = nullptr; // 2^(offset/12) per sample while the pitch moves
    };
    static constexpr int teileJeGruppe = 16;
    // Moves the pitch and blend gains over the stretch and notes what its voices read.
    void planeTeil (Teil& t, int start, int anzahl, float* tonFaktorTeil) noexcept;
    void rendereStimme (StimmHalter& v, juce::AudioBuffer<float>& ausgabe, const Teil& strecke, bool slotRampe) noexcept;
    void starteStimme (StimmHalter& v, int note, float anschlagWert, int gleitQuelle, double gleitZeit,
                       bool warSchonGehalten);
    bool slotHatKlang (int slot) const noexcept;
    bool schleifeSchalter (int slot) const noexcept;

    std::array<Veroeffentlicht<SampleDaten>, slotZahl> klaenge;
    Veroeffentlicht<SliceSatz> scheiben;
    Veroeffentlicht<BlendSpuren> blendSpuren;
    // A group of stretches: each voice renders all of them in a row, so it streams through its
    // sound once per group instead of once per stretch.
    std::array<Teil, teileJeGruppe> gruppe {};
    std::array<float, tonBlock * teileJeGruppe> tonFaktoren {};
};

// Position of the quietest zero crossing within `fenster` samples of x, limited to lo..hi.
double leisesterNulldurchgang (const SampleDaten& klang, double x, int fenster, int lo, int hi) noexcept;

// RMS of channel 0 over the `fenster` samples ahead of `position` in playing direction (0 when
// fewer than 16 samples).
double fensterPegel (const SampleDaten& klang, bool rueckwaerts, int fenster, double position) noexcept;
} // namespace kvo
