// The page's live displays: the sky (scope), the play and track heads, the main level's
// waveform and the MIX view's spectrum. Each sends only what changed; silence is sent once (the
// sky at most once a second). Message thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Stimmen/SampleDaten.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TesselAudioProcessor;

namespace kvo::web
{
class LiveAnzeigen
{
public:
    using Sender = std::function<void (const juce::String& ereignis, const juce::var& wert)>;
    using Uhr = std::function<double()>;

    // Where the displays read from; the processor's lock-free paths in the product.
    struct Quelle
    {
        std::function<int (float* aus128)> oszilloskop;
        // Count of fresh positions (0..1) with their track numbers; 0 once the record is stale.
        std::function<int (float* pos, int* spur)> spielPositionen;
        std::function<void (float* aus4096)> spektrumRing; // oldest first
        std::function<double()> rate;
        std::function<std::shared_ptr<const kvo::SampleDaten>()> hauptKlang;
        std::function<bool()> rueckwaerts;
    };
    static Quelle ausProzessor (TesselAudioProcessor& p);

    static constexpr int baender = 120;
    static constexpr int welleMax = 800;
    static constexpr double himmelRuheMs = 1000.0;

    LiveAnzeigen (Quelle quelle, Sender sender, Uhr uhr = {});

    void sendeHimmel();
    // Also the track heads.
    void sendePlayheads (bool voll);
    void sendeWelle (bool voll);
    // One frame of the MIX view's spectrum.
    void sendeSpektrum();
    void spektrumLeeren();
    // The ready reset: the waveform counts as changed, the sky's silence mark is cleared.
    void vergiss();

    // The waveform as it would be sent, for the audio and direction given.
    static juce::var welleAus (const kvo::SampleDaten* klang, bool rueck);

private:
    void sende (const char* ereignis, const juce::var& wert)
    {
        if (sender)
            sender (ereignis, wert);
    }

    Quelle quelle;
    Sender sender;
    Uhr uhr;

    bool himmelStill = false;
    double himmelStillZeit = 0.0;
    juce::var letztePlayheads, letzteSpurKoepfe;
    bool koepfeGesendet = false;
    std::shared_ptr<const kvo::SampleDaten> letzteWelle;
    bool letzteWelleReverse = false;
    bool welleGesendet = false;

    std::unique_ptr<juce::dsp::FFT> spektrumFft;
    std::vector<float> spektrumPuffer, spektrumFenster;
    std::array<float, baender> spektrum {};
    bool spektrumStill = false;
};
} // namespace kvo::web
