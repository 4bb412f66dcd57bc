// VORNA! - the zones of the current level in voice slots 1..7.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Kern/Rezept/MotorWerte.h"
#include "Kern/Stimmen/SampleStimmen.h"
#include "content/OneShotPlaetze.h"
#include "dive/Tauchgang.h"
#include "processor/PoolZone.h"
#include "processor/Regler.h"
#include "processor/SampleGedaechtnis.h"

/** Zones at a common loudness, tuned, muted and soloed, and the pool and chaos sounds of slots 6
    and 7. Message thread; the static measurements run on any thread. */
class Zonen
{
public:
    /** What the zones need of the sound hand-over and the audio side. */
    struct Anbindung
    {
        /** True on the message thread; elsewhere asks for a voice reload and answers false. */
        std::function<bool()> namenAktualisierenAnstossen;
        /** Whether the dive's source was built from other slots than these (check value, count). */
        std::function<bool (std::uint32_t pruefwert, int anzahl)> quelleVeraltet;
        std::function<void()> quelleBauen;
        /** The tempo-synced form of a sound and its tempo. */
        std::function<std::pair<tvn::Klang, double> (const tvn::Klang& klang, double rate, double bpm)> synchronisierterKlang;
        /** The rate the message thread builds sounds at. */
        std::function<double()> eigeneRate;
    };

    using PoolZone = ::PoolZone;
    /** One earlier level for voice slot 6 or 7. */
    struct ChaosKlang
    {
        tvn::Klang klang;
        int nr = 0;
        double rate = 48000.0;
        std::uint32_t saat = 0;
        int vorschlag = 0;
    };

    Zonen (kvo::SampleStimmen& stimmen, tvn::Tauchgang& tauchgang, kvo::OneShotPlaetze& oneShots,
           const ReglerSatz& regler, const kvo::rek::MotorWerte& rezept, SampleGedaechtnis& gedaechtnis,
           Anbindung anbindung);

    /** The zones into voice slots 1..7; with nurWennGeaendert only when their buffers changed. */
    void zonenBauen (bool nurWennGeaendert);
    void zonenNeuBauen();
    /** The solo and mute masks into the voices. */
    void zonenMaskeAnwenden();
    /** Tuning correction of voice slot 1..7, measured once per buffer (and per key when not 0). */
    void zoneStimmen (int slot, const juce::AudioBuffer<float>& puffer, double rate, const void* kennung, int schluessel);
    /** Loudness over the 50 ms blocks within 20 dB of the loudest one (rate 1000 or less: ours). */
    float gegateteLautheit (const juce::AudioBuffer<float>& puffer, double rate) const;
    /** RMS of the first channel; 0 without samples or for a buffer marked clear. */
    static double ersterKanalRms (const juce::AudioBuffer<float>& puffer);
    /** Deviation in cents from the nearest note, measured by autocorrelation; 0 when unsure. */
    static float stimmAbweichung (const juce::AudioBuffer<float>& puffer, double rate);

    /** What slots 6 and 7 play where no pool level stands: the lowest and the highest level number
        no active track plays, of the level list, the tracks' history and the restored ones. */
    std::vector<ChaosKlang> chaosKlaenge() const;
    /** Earlier levels a restore brought back for slots 6 and 7: the tracks' history they came
        from is not saved. */
    void chaosAusZustandSetzen (std::vector<ChaosKlang> liste);
    const std::array<PoolZone, 2>& poolZonen() const noexcept { return poolBelegung; }
    /** Pool zone 0 or 1 (others ignored); takes effect at the next build. */
    void poolZoneSetzen (int n, PoolZone zone);

    const std::array<bool, 5>& zonenStumm() const noexcept { return stummFlaggen; }
    const std::array<bool, 5>& zonenSolo() const noexcept { return soloFlaggen; }
    /** Zone 0..4's flag (others ignored); the masks follow at zonenMaskeAnwenden or a build. */
    void zoneStummSetzen (int zone, bool an);
    void zoneSoloSetzen (int zone, bool an);

    /** Zone 0..4's sound and rate as last built. */
    const tvn::Klang& zonenKlang (int zone) const { return klaenge[static_cast<std::size_t> (zone)]; }
    double zonenRate (int zone) const { return raten[static_cast<std::size_t> (zone)]; }
    /** Zone 0..4's sound without a build (tests stand in for the dive this way). */
    void zoneSetzen (int zone, tvn::Klang klang, double rate);

    /** 1..7 RMS per slot, 9..15 gated loudness, 17..23 gain (dB), 24 mean RMS, 25 mean gated
        loudness, 26 clamped gains, 27 number of zones. */
    const std::array<float, 28>& zonenStatistik() const noexcept { return statistik; }
    void zonenStatistikSetzen (int index, float wert);

    /** The track 0..4 a preview solos, -1 for none. */
    int vorhoerZone() const noexcept { return vorhoer; }
    void vorhoerZoneSetzen (int zone) noexcept { vorhoer = zone; }

    /** Whether the zones play (multi on at the last build) and the buffers they were built from. */
    bool multiAktiv() const noexcept { return multi; }
    const std::vector<const void*>& zonenSignatur() const noexcept { return gebautAus; }

private:
    void soloMaskeSetzen (int zonenZahl);

    kvo::SampleStimmen& stimmen;
    tvn::Tauchgang& tauchgang;
    kvo::OneShotPlaetze& oneShots;
    const ReglerSatz& regler;
    const kvo::rek::MotorWerte& rezept;
    SampleGedaechtnis& gedaechtnis;
    Anbindung anbindung;

    std::array<bool, 5> stummFlaggen {};
    std::array<bool, 5> soloFlaggen {};
    std::array<float, 28> statistik {};
    bool multi = false;
    std::vector<const void*> gebautAus;
    std::array<tvn::Klang, 5> klaenge {};
    std::array<double, 5> raten {};
    std::array<PoolZone, 2> poolBelegung {};
    std::vector<ChaosKlang> chaosAusZustand;
    int vorhoer = -1;
    struct StimmMerker
    {
        const void* kennung = nullptr;
        float cent = 0.0f;
    };
    std::array<StimmMerker, kvo::SampleStimmen::slotZahl> stimmMerker {};
    std::map<int, float> stimmSchluessel;
    /** Shared copies of the filled slots' buffers for the zones, remade when the slots change. */
    std::shared_ptr<const kvo::Anzeige> zonenSlotAnzeige;
    std::vector<tvn::Klang> zonenSlotKlaenge;
};
