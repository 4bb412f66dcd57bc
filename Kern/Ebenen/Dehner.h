// Time stretch and pitch shift over Rubber Band, in the shape the renderer's stages expect.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace kvo::rek
{
class Dehner
{
public:
    // What an instance is used for; it fixes the mode of the library and the engine.
    enum class Einsatz
    {
        tonhoehe,   // whole buffer, pitch changed, length kept (drift vocoder)
        dehnung,    // whole buffer, length changed, pitch kept (copy stretch)
        schieber,   // streaming pitch shifter: n in, n out on every call
        tempo       // streaming variable speed: the ratio of each call sets the speed; meant
                    // for the original pitch (a transposition works, but a change of it mid-stream
                    // is not smoothed as the shifter's is)
    };

    // R2 ("faster"), R3 ("finer"), or R3 with its short window (faster, less latency).
    enum class Motor
    {
        schnell,
        fein,
        feinKurz
    };

    // The engine chosen per use by measurement: the faster one that keeps a 440 Hz sine within
    // one cent.
    static Motor standardMotor (Einsatz e) noexcept;

    Dehner();
    ~Dehner();
    Dehner (const Dehner&) = delete;
    Dehner& operator= (const Dehner&) = delete;

    // Allocates (so may leere and suche; verarbeite and spuele of a streaming instance never do).
    // block sets the reported latency (input plus output latency together, never below what the
    // library needs); the interval is accepted for the callers' sake, the library chooses its own
    // hop. Ends in the fresh state.
    void konfiguriere (double rate, int kanaele, int block, int intervall, Einsatz einsatz);
    void konfiguriere (double rate, int kanaele, int block, int intervall, Einsatz einsatz, Motor motor);

    // The library has no randomness: a seed is accepted and changes nothing.
    void setSaat (std::uint64_t) noexcept {}

    // Pitch factor (2 = an octave up); takes effect from the next call. Non-finite or
    // non-positive factors are ignored; the factor is held to 1/16..16. The first call after a
    // change allocates inside the library (its resampler rebuilds its filter): change it between
    // blocks, never on the audio thread.
    void setTransponierFaktor (double faktor) noexcept;
    void setTransponierHalbtoene (double halbtoene) noexcept;
    double getTransponierFaktor() const noexcept { return faktor; }

    // Back to the state right after konfiguriere (same factor): the same input gives the same bits.
    // Allocates when the instance ran transposed or at another speed since it was built (the
    // library's own reset does not clear everything then).
    void leere();

    // Streaming only: back to silence without building the library anew or resetting it (its
    // reset makes the resampler rebuild, and allocate, on the next call). Silence as long as the
    // stream's memory goes through and what comes out is dropped; the latency stays as it was,
    // and nothing of the earlier input comes out again. Allocates only when the transposition
    // changed since the library last ran (call it then between blocks: the calls after it stay
    // allocation-free).
    void leereImStrom() noexcept;

    // Input plus output latency is the delay of a streaming instance between a sample going in
    // and its shifted version coming out. It covers transpositions from an octave down
    // upwards; further down the library needs longer and the stream starts with a gap.
    int eingangsLatenz() const noexcept { return latenz / 2; }
    int ausgangsLatenz() const noexcept { return latenz - latenz / 2; }

    // Streaming only: starts afresh (as leere, without the latency's silence) with the given
    // input as lead-in, at `tempo` (input samples per output sample). The output of the next
    // calls starts with that input, no leading zeros, when the lead-in holds at least
    // eingangsLatenz() + tempo * ausgangsLatenz() samples.
    void suche (const float* const* ein, int anzahl, double tempo = 1.0);

    // Streaming: consumes nEin samples and writes exactly nAus (zeros until the latency has
    // passed); nEin != nAus stretches at nAus / nEin. Allocation-free while the transposition
    // stays as it was.
    // Whole buffer (tonhoehe, dehnung): `ein` is the whole sound; writes exactly nAus samples,
    // time-aligned with the input, stretched by nAus / nEin. Allocates.
    void verarbeite (const float* const* ein, int nEin, float* const* aus, int nAus) noexcept;

    // Streaming: writes the next nAus samples with silence fed behind the input. Whole buffer:
    // nothing is pending, writes zeros.
    void spuele (float* const* aus, int nAus) noexcept;

    // Output samples that had to be written as zeros because the library lagged behind (0 when
    // the latency covers the library's delay); counts since leere or suche.
    std::int64_t unterlaeufe() const noexcept { return fehlend; }

    bool istStrom() const noexcept { return einsatz == Einsatz::schieber || einsatz == Einsatz::tempo; }
    Motor getMotor() const noexcept { return motor; }

private:
    void frisch (bool mitVorlauf);
    void nullstellen (bool mitVorlauf) noexcept;
    void baue();
    void wendeAn() noexcept;
    void fuettere (const float* const* ein, int ab, int anzahl, bool stille) noexcept;
    void hole() noexcept;
    void gib (float* const* aus, int offset, int anzahl) noexcept;
    void ganzerPuffer (const float* const* ein, int nEin, float* const* aus, int nAus);
    void setVerhaeltnis (double v) noexcept;

    std::unique_ptr<RubberBand::RubberBandStretcher> rb;
    Einsatz einsatz = Einsatz::schieber;
    Motor motor = Motor::fein;
    double rate = 48000.0;
    int kanaele = 0;
    int latenz = 0;
    double faktor = 1.0;
    double verhaeltnis = 1.0;
    double angewandtFaktor = 1.0;
    double angewandtVerhaeltnis = 1.0;
    bool verstellt = false;
    // Input since the transposition or speed last changed; once it covers the latency, the
    // library's resampler has run at the values in force.
    std::int64_t seitWechsel = 0;
    bool eingeschwungen() const noexcept
    {
        return seitWechsel >= latenz && faktor == angewandtFaktor && verhaeltnis == angewandtVerhaeltnis;
    }

    // Streaming state: what the library produced and we have not yet handed out.
    static constexpr int stueck = 512;
    static constexpr int spuelZugabe = 8192;
    static constexpr int raster = 8192;
    std::vector<std::vector<float>> ring;
    int ringLaenge = 0;
    int lesePos = 0;
    int fuellung = 0;
    int verwerfen = 0;    // library output still to drop (its start delay)
    std::int64_t stilleIn = 0;   // silent input samples fed since the last sound
    std::int64_t eingespeist = 0;   // stream input since the fresh state
    bool vorlaufOffen = false;
    std::int64_t fehlend = 0;
    std::vector<std::vector<float>> sammler;    // input gathered to a whole block
    int gesammelt = 0;
    std::vector<std::vector<float>> abholung;   // retrieve scratch
    std::vector<const float*> einZeiger;
    std::vector<float*> ausZeiger;
};
} // namespace kvo::rek
