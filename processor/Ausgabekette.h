// The processor's output chain, run by the audio callback on the mixed voices in place: gain
// stages, the effect units, playback filters, tape stop, the two preview players, compressor and
// limiter, master volume and the mute that hides sound swaps, with the non-finite checks between.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/Bandstopp.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Effekte/Chorus.h"
#include "Kern/Effekte/Echo.h"
#include "Kern/Effekte/Entzerrer.h"
#include "Kern/Effekte/Filterpaar.h"
#include "Kern/Effekte/Hall.h"
#include "Kern/Effekte/Saettiger.h"
#include "Kern/Stimmen/Veroeffentlicht.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Anzeigen;
class Resonatorbank;
namespace kvo
{
class SampleStimmen;
}

// The settings the callback writes before every block, in the units its parameters give them.
struct AusgabeWerte
{
    float ausgabeGainDb = 0.0f; // the sound's output gain; -100 dB and below is silence
    float lautstaerkeDb = 0.0f; // master volume, -60..0 dB
    float chorus = 0.0f;
    float echo = 0.0f;
    int echoNotenwert = 2; // 0 = 1/16 .. 4 = 1/1
    float echoRueck = 0.35f;
    bool pingPong = false;
    double tempo = 120.0;
    float saettigung = 0.0f;
    int ueberabtastung = 3; // 1 = 2x, 2 = 4x, 3 = 8x (the quality choice + 1)
    float hall = 0.0f;
    float hallGroesse = 0.5f;
    float eqHochpassHz = 0.0f; // the processor hands the equaliser 0 Hz, 0 dB, 0 dB
    float eqTiefDb = 0.0f;
    float eqHochDb = 0.0f;
    float hochpassHz = 0.0f; // on from 0.5 Hz
    float hochpassQ = 0.707f;
    float tiefpassHz = 20000.0f; // on below 19999 Hz
    float tiefpassQ = 0.707f;
    std::array<float, 2> glockeHz { 1000.0f, 1000.0f };
    std::array<float, 2> glockeDb { 0.0f, 0.0f };
    std::array<float, 2> glockeQ { 1.2f, 1.2f };
    float ausgangsPegel = 1.0f; // limiter output gain, linear 0..16 (pegelAusDb of the level)
    float schwelle = 1.0f;      // compressor threshold, linear 0.004..1
    float verhaeltnis = 1.0f;
};

// Preview player B's hand-over: the message thread fills the pending buffer under the lock, the
// audio thread only try-locks it and skips the player for the block when that fails.
class VorhoerSchacht
{
public:
    VorhoerSchacht();

    // ---- message thread --------------------------------------------------------------------
    // Plays `puffer` next: at once when nothing plays, else after the playing one faded out.
    void pufferSetzen (juce::AudioBuffer<float>&& puffer);
    // Stops the preview: a playing one fades out, a pending one is dropped.
    void wartendenPufferVerwerfen();
    // Fades the playing preview out, without the lock.
    void stoppen() noexcept { stopAnfrage.store (true, std::memory_order_release); }
    bool klingtGerade() const noexcept { return klingt.load (std::memory_order_acquire); }

    // ---- preparation ---------------------------------------------------------------------
    void bereite (double rate);

    // ---- audio thread --------------------------------------------------------------------
    // Adds the preview times `trim` into every channel of the block.
    void verarbeite (juce::AudioBuffer<float>& puffer, float trim) noexcept;

    int getBlendLaenge() const noexcept { return blendLaenge; }

private:
    juce::CriticalSection sperre;
    // Swapped, never freed, on the audio thread.
    std::unique_ptr<juce::AudioBuffer<float>> spielend, wartend;
    bool wartet = false;
    std::atomic<bool> stopAnfrage { false };
    bool stop = false;
    int zustand = 0; // 0 idle, 1 playing, 2 fading out
    int position = 0;
    float gain = 0.0f;
    int blendLaenge = 240;
    std::atomic<bool> klingt { false };
};

class Ausgabekette
{
public:
    using Vorhoer = juce::AudioBuffer<float>;

    Ausgabekette();
    Ausgabekette (const Ausgabekette&) = delete;
    Ausgabekette& operator= (const Ausgabekette&) = delete;

    // ---- preparation (not concurrent with verarbeite; the only place that allocates) --------
    // The units for the rate and block size, all tails at rest. The current `werte` are the
    // starting point of every glide.
    void bereite (double rate, int blockGroesse, int kanaele = 2);
    // Saturation latency plus the limiter's look-ahead: what the host is told.
    int latenz() const noexcept { return saettiger.getLatenz() + begrenzer.getVerzoegerung(); }
    double getRate() const noexcept { return rate; }

    // ---- audio thread ----------------------------------------------------------------------
    // The whole chain on the first n samples of `puffer`; `referenz` (the reference bus, when
    // the callback kept one) goes through the first gain stages with it.
    void verarbeite (juce::AudioBuffer<float>& puffer, int n, juce::AudioBuffer<float>* referenz = nullptr) noexcept;
    // Chorus to playback filters, with the non-finite check behind the reverb.
    void verarbeiteEffekte (juce::AudioBuffer<float>& puffer) noexcept;
    // Compressor and limiter, the spectrum ring, and the non-finite check behind them.
    void verarbeiteBegrenzer (juce::AudioBuffer<float>& puffer) noexcept;

    // A sound swap: 12 ms of silence from the next block (its first block fades out), the units
    // reset, then a 5 ms fade-in.
    void stummschalten() noexcept;
    bool stummAktiv() const noexcept { return stummRest > 0 || einblendRest > 0; }
    // A played note fades preview A out within 12 ms.
    void vorhoerAusblenden() noexcept { vorhoerAusblendenAn = true; }
    // Takes the voice engine's tape-stop request (flag by exchange, then its duration).
    void bandstoppAnfrageNehmen (kvo::SampleStimmen& stimmen) noexcept;

    // Mean over the channels of x^2, per sample into the scratch when it holds the block; the
    // block mean.
    double referenzPegel (const juce::AudioBuffer<float>& puffer) noexcept;
    // Follows the reference loudness by `menge`; at 0 the gain stays 1 and the buffer untouched.
    void lautheitFolgen (juce::AudioBuffer<float>& puffer, double referenzQuadrat, float menge) noexcept;

    // ---- message thread --------------------------------------------------------------------
    // Preview A: publishes a buffer (empty stops it); the replaced one is freed here later.
    void vorhoerSetzen (std::shared_ptr<const Vorhoer> puffer);
    // Frees retired preview buffers that the audio thread no longer holds (from a timer).
    void vorhoerAufraeumen() { vorhoerPuffer.raeumeAuf(); }
    std::size_t vorhoerImRuhestand() { return vorhoerPuffer.imRuhestand(); }

    // 0 at -100 dB and below, else 10^(dB / 20); NaN counts as 0 dB.
    static float pegelAusDb (float db) noexcept;

    // The fixed output trim, 10^(-4 / 20).
    static constexpr float trimFaktor = 0.630957344480193f;
    static constexpr float trim() noexcept { return trimFaktor; }

    Chorus chorus;
    Echo echo;
    kvo::Saettiger saettiger;
    Hall hall;
    kvo::Entzerrer entzerrer;
    Filterpaar filter;
    Bandstopp bandstopp;
    kvo::Begrenzer begrenzer;
    VorhoerSchacht vorhoerSchacht;
    AusgabeWerte werte;

    // Units outside the chain that its resets take along, and the display rings (any may be
    // absent).
    Resonatorbank* resonator = nullptr;
    Anzeigen* anzeigen = nullptr;
    // Set where the chain's mute begins: the granular engine is to be emptied with it. Its owner
    // does that, since the engine's source may be being read or swapped on another thread.
    bool granularLeeren = false;

    // Blocks repaired or reset for non-finite samples (read from any thread).
    std::atomic<std::uint32_t> nichtEndlichZaehler { 0 };
    // Of them, the resets behind the reverb and behind the limiter.
    std::uint32_t nichtEndlichNachHall = 0;
    std::uint32_t nichtEndlichNachBegrenzer = 0;

private:
    void rampe (juce::AudioBuffer<float>& puffer, juce::AudioBuffer<float>* referenz, float von, float bis) noexcept;
    void setzeFilter() noexcept;
    void spieleVorhoerA (juce::AudioBuffer<float>& puffer) noexcept;
    void stummStufe (juce::AudioBuffer<float>& puffer) noexcept;
    void leereVorHall() noexcept;
    // After preparation the saturation's tape stage settles on silence, or it would thump; the
    // resets on the audio thread return it to that settled state.
    void saettigerBeruhigen() noexcept;
    void meldeNichtEndlich() noexcept { nichtEndlichZaehler.fetch_add (1, std::memory_order_relaxed); }
    // True when the loudness follow is off and its gain at 1, which it then keeps, with the
    // smoothing reset: the buffer stays untouched and needs no measuring.
    bool folgeRuht (float menge) noexcept;

    double rate = 48000.0;
    int blockGroesse = 512;
    int kanaele = 2;

    float ausgabeGainAlt = 1.0f;
    float lautstaerkeAlt = 1.0f;
    std::uint32_t saettigerGesehen = 0;
    std::uint32_t begrenzerGesehen = 0;

    // Preview A: published by the message thread; the callback's own copy and play state.
    kvo::Veroeffentlicht<Vorhoer> vorhoerPuffer;
    std::atomic<std::uint32_t> vorhoerGeneration { 0 };
    std::uint32_t vorhoerGenerationGesehen = 0;
    std::shared_ptr<const Vorhoer> vorhoerKopie;
    int vorhoerPosition = 0;
    float vorhoerGain = 1.0f;
    bool vorhoerAusblendenAn = false;

    // Sound-change mute.
    int stummRest = 0;
    bool stummBeginn = false;
    int einblendRest = 0;

    // Loudness follow.
    double referenzQuadratGlatt = 0.0, pufferQuadratGlatt = 0.0;
    float folgeGain = 1.0f;
    std::vector<float> quadrate;
    bool quadrateProSample = false;

    juce::AudioBuffer<float> stille; // silent scratch the tape stage settles on
};
