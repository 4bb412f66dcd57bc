// Oversampled saturation stage: tape (hysteresis model), tube or transformer curve at 2x/4x/8x,
// latency-aligned dry/wet mix, then tape wow/flutter and hiss/crackle. Free of any processor
// state: the layer renderer runs bare instances off the audio thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Effekte/Bandrauschen.h"
#include "Kern/Effekte/Gleichlauf.h"
#include "Kern/Stimmen/Rechenart.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvo
{
class SaettigerStufe
{
public:
    enum Kurve : std::int32_t
    {
        band = 0,
        roehre = 1,
        trafo = 2
    };

    // Written by the owner before each call; a non-finite value is replaced by its range's bound
    // or its default when the block starts.
    struct Einstellungen
    {
        bool an = false;
        std::int32_t kurve = band;       // clamped to 0..2 when used
        float antrieb = 0.3f;            // 0..1, up to +18 dB of input gain
        float vorspannung = 0.3f;        // bias 0..1
        float mischung = 1.0f;           // share of the saturated signal
        float ausgangDb = 0.0f;          // -12..+12
        float tiefTrennung = 0.0f;       // Hz; above 1 Hz the band below bypasses the curve
        float ton = 20000.0f;            // Hz; below 19500 a one-pole low-pass follows the curve
        float bandMenge = 0.0f;          // scales wow and flutter
        float wow = 0.4f;
        float flattern = 0.25f;
        float tempo = 1.0f;              // modulation rate factor, 0.25..3
        float hiss = 0.0f;
        float crackle = 0.0f;
        std::int32_t ueberabtastung = 3; // 1 = 2x, 2 = 4x, 3 = 8x
    };

    SaettigerStufe();
    ~SaettigerStufe();
    SaettigerStufe (const SaettigerStufe&) = delete;
    SaettigerStufe& operator= (const SaettigerStufe&) = delete;

    // The only place that allocates. Ends with a full reset.
    void bereite (double rate, int maximalerBlock, int kanaele);
    // Selects the factor (index 0..2) and its coefficients; nothing happens when unchanged.
    void setFaktor (int index) noexcept;
    // Processes min(buffer channels, prepared channels) in place, in pieces of at most the
    // prepared block size.
    void verarbeite (juce::AudioBuffer<float>& puffer) noexcept;
    // Partial reset: ramps jump on their next target, wow delay flushed. Full: all filter and
    // tape states and the oversamplers as well.
    void leere (bool voll) noexcept;
    // Leaves the sleep state (the owner's reset does this).
    void wecke() noexcept;
    // Full reset into the state the stage last fell asleep in at this factor (settled on
    // silence), asleep, so a reset on silence stays silent instead of thumping while the bias
    // settles again. Without such a state: full reset and awake.
    void zurRuhe() noexcept;
    bool kenntRuhe() const noexcept { return ruhe.gueltig && ruhe.faktor == faktorIndex; }

    // Constant for a preparation, whatever curve or factor is selected.
    int getLatenz() const noexcept { return latenz; }
    int getFaktorIndex() const noexcept { return faktorIndex; }
    int getWachenResets() const noexcept { return wachenResets; }
    int getErsetzteNichtEndliche() const noexcept { return ersetzteNichtEndliche; }
    bool schlaeft() const noexcept { return eingeschlafen; }
    int getBegrenzungen (int kanal) const noexcept { return bandZustand[(size_t) juce::jlimit (0, 1, kanal)].begrenzungen; }

    Einstellungen einstellungen;
    // Uses the full reset instead of the partial one when the stage falls asleep.
    bool vollerResetBeimSchlaf = false;
    // The tape model and the tube curve exact (the bits stored layers were rendered with) or fast.
    Rechenart rechenart = Rechenart::schnell;

private:
    // A linear ramp that can tell how many steps it has left.
    struct Rampe : juce::SmoothedValue<float>
    {
        int rest() const noexcept { return this->countdown; }
    };

    // Linear ramp in double precision over a fixed number of frames.
    struct DoppelRampe
    {
        double start = 0.0, ziel = 0.0, schritt = 0.0;
        int position = 0, laenge = 0;
        bool springen = true;

        double aktuell() const noexcept { return position >= laenge ? ziel : start + position * schritt; }
        bool bewegt() const noexcept { return position < laenge; }
        void setZiel (double t) noexcept;
        double wertBei (int n) const noexcept
        {
            const int p = position + n + 1;
            return p >= laenge ? ziel : start + p * schritt;
        }
        void weiter (int frames) noexcept { position = std::min (laenge, position + frames); }
    };

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;
        double schritt (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct BandModell
    {
        double periode = 1.0 / 352800.0;  // sample period at the oversampled rate
        double abtastRate = 352800.0;     // its inverse
        double m = 0.0;                   // magnetisation
        double h = 0.0;                   // previous field
        double d = 0.0;                   // previous dH/dt
        double s = 0.0;                   // smoothed dH/dt
        double hVor = 0.0;                // the field before that
        std::int32_t begrenzungen = 0;    // slew-limit events
        double groessterSprung = 0.0;
    };

    // One-pole states per channel.
    enum Einpol
    {
        epTrennung,
        epTon,
        epTrafoVor,
        epTrafoNach,
        epBandVor,
        epBandNach,
        epBandBauch,
        epAnzahl
    };

    void verarbeiteStueck (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept;
    void merkeRuhe() noexcept;
    void kurvenPfad (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept;
    void durchTrockenLinie (juce::AudioBuffer<float>& puffer, int n, int frames) noexcept;
    void feldVerlaufLeeren() noexcept;
    // One tape-model step for each of the n channels: field in, magnetisation out.
    template <Rechenart form>
    void bandSchritte (int n, const double* feld, double antriebFeld, double vorFeld, double* aus) noexcept;
    // A moving drive rescales the field history; a no-op while the drive stays.
    void feldAntriebFolgen (int n, double antriebFeld, double vorFeld) noexcept;
    // One oversampled sample of the tape model, in `bandTeilschritte` steps along the field.
    template <Rechenart form>
    void bandProbe (int n, const double* feld, double antriebFeld, double vorFeld, double* aus) noexcept;
    // The fast form over a piece: the fields of each channel in, their magnetisations out.
    void bandStreckeSchnell (int n, double* const* feldKanal, int proben, const double* feldAntriebe, bool feldBewegt,
                             double feldFest, int verschiebung, double feldVor) noexcept;
    bool kurveHatArbeit() const noexcept;
    // Replaces non-finite settings by a bound or the default; finite ones stay as they are.
    void saeubereEinstellungen() noexcept;
    int wunschIndex() const noexcept { return juce::jlimit (0, 2, einstellungen.ueberabtastung - 1); }

    double rate = 44100.0;
    std::int32_t kanaele = 2;
    std::int32_t latenz = 0;
    std::int32_t maximalerBlock = 0;

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> ueber;
    std::array<std::int32_t, 3> ueberLatenz {};
    // What the oversamplers were made for; a repeated preparation keeps them.
    int ueberKanaele = 0, ueberBlock = 0;
    std::int32_t faktorIndex = -1;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> auffuellLinie;
    Rampe ueberblend;
    int ueberblendSchritte = 0;
    bool ersterAufruf = true;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> trockenLinie;
    std::int64_t trockenNullen = 0; // +0 samples pushed into every channel of it since anything else
    juce::AudioBuffer<float> trockenKopie;
    juce::AudioBuffer<float> ersatzKanal;   // stands in for channel 2 when a stereo stage gets mono

    std::array<std::array<float, epAnzahl>, 2> einpol {};
    // The tape's 8 Hz DC blocker runs in double: in float its state stalls about 1e-4 short of a
    // remanent magnetisation's offset, the output never falls silent and the stage never sleeps.
    std::array<double, 2> bandDc {};
    std::array<BandModell, 2> bandZustand {};
    // Steps of the tape model per oversampled sample: below 88.2 kHz its solver drifts from the
    // response it has at the usual rates (a 1.5 kHz tone at 8 kHz and 2x came out 3 dB loud), so
    // it runs finer there.
    std::int32_t bandTeilschritte = 1;
    // The model's rate allows its fast arithmetic.
    bool bandSchnellMoeglich = true;
    std::array<std::array<Biquad, 2>, 2> antiAlias {};
    std::array<Biquad, 2> praesenz {};

    juce::SmoothedValue<float> nass;

    std::int32_t schlafLaenge = 64;
    std::int32_t stilleFrames = 0;
    bool eingeschlafen = false;
    bool resetAnstehend = false;
    bool leerlaufResetErledigt = true;

    Gleichlauf gleichlauf;
    Bandrauschen rauschen;

    DoppelRampe feldRampe, antriebRampe, ausgleichRampe;
    std::vector<double> feldWerte;
    // Per channel and oversampled sample of a piece: the tape field, then its magnetisation.
    std::vector<double> bandFeld;
    // The tube curve's input and output over an oversampled piece.
    std::vector<float> kurvenWerte;
    std::vector<float> antriebWerte, ausgleichWerte;
    std::array<double, 2> letzterFeldAntrieb {};

    std::int32_t wachenResets = 0;
    std::int32_t ersetzteNichtEndliche = 0;

    // The plain states the stage had when it last fell asleep.
    struct Ruhe
    {
        bool gueltig = false;
        std::int32_t faktor = -1;
        std::array<std::array<float, epAnzahl>, 2> einpol {};
        std::array<double, 2> bandDc {};
        std::array<BandModell, 2> band {};
        std::array<std::array<Biquad, 2>, 2> antiAlias {};
        std::array<Biquad, 2> praesenz {};
        std::array<double, 2> letzterFeldAntrieb {};
    } ruhe;
};
} // namespace kvo
