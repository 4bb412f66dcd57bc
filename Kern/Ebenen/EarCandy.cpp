// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EarCandy.h"

#include "Kern/Ebenen/KopiePuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo::rek::wz
{
namespace
{
// Adds a stereo echo with a pitch shifter in its loop, plus a shimmering halo, on top of the audio
// in place. setWerte turns settings into targets and coefficients, and verarbeite cuts the audio
// into blocks that pass through vorn, mitte and hinten in that order. vorn runs the delay ring and
// its feedback, mitte the second shifter, hinten the two line networks, the third shifter and the
// output. The stages hand signals on in a Block, and the reset methods are split the same way so
// that each stage clears its own state. bereite must have run first, or verarbeite returns without
// touching the audio.
constexpr float zweiPi = 6.28318530717958647692f;

float winzigNull (float x) noexcept
{
    // Decaying feedback would otherwise sink into denormal numbers, which many processors handle
    // slowly.
    return std::abs (x) < 1e-25f ? 0.0f : x;
}

// Clamped setting; a non-finite one counts as the lower end.
float halte (float x, float lo, float hi) noexcept
{
    // std::clamp hands a NaN straight through because its comparisons are false, so the finite
    // test has to come first. Plus infinity also ends at lo, not at hi.
    return std::isfinite (x) ? std::clamp (x, lo, hi) : lo;
}

float weiter (float phase, float schritt) noexcept
{
    // One subtraction is enough only while phase starts below a full turn and schritt is less than
    // a turn.
    phase += schritt;
    return phase >= zweiPi ? phase - zweiPi : phase;
}

// Linear interpolation verz samples behind the write position of a circular line.
float lies (const std::vector<float>& linie, int schreib, float verz) noexcept
{
    const int n = static_cast<int> (linie.size());
    // With 100 slots, write position 3 and a delay of 10.25, pos is -7.25 and wraps to 92.75: a
    // quarter of slot 92 and three quarters of slot 93. The delay must stay below the length of
    // the line, or the read wraps round into newer samples.
    float pos = static_cast<float> (schreib) - verz;
    while (pos < 0.0f)
        pos += static_cast<float> (n);
    int i0 = static_cast<int> (pos);
    const float anteil = pos - static_cast<float> (i0);
    // Adding n to a tiny negative pos can round to exactly n, which would index one past the end.
    if (i0 >= n)
        i0 -= n;
    const int i1 = i0 + 1 == n ? 0 : i0 + 1;
    return linie[(size_t) i0] + anteil * (linie[(size_t) i1] - linie[(size_t) i0]);
}

// Keeps the sizes and allocates nothing, so the resets can call it during processing, unlike
// bemesse.
void nullen (std::array<std::vector<float>, 2>& k) noexcept
{
    for (auto& v : k)
        std::fill (v.begin(), v.end(), 0.0f);
}

void bemesse (std::array<std::vector<float>, 2>& k, int laenge)
{
    for (auto& v : k)
        v.assign (static_cast<size_t> (laenge), 0.0f);
}
} // namespace

//==============================================================================
void Rampe::setZiel (float neu) noexcept
{
    const float abstand = std::abs (neu - ziel);
    // setWerte may repeat the same target for every block. Restarting the ramp each time would
    // stretch it over and over, so a target equal to within rounding is ignored.
    if (abstand <= std::numeric_limits<float>::min()
        || abstand <= std::numeric_limits<float>::epsilon() * std::max (std::abs (neu), std::abs (ziel)))
        return;
    ziel = neu;
    if (laenge == 0)
    {
        wert = ziel;
        rest = 0;
        schritt = 0.0f;
        return;
    }
    rest = laenge;
    // Starts from the current value, not the old target, so a change in mid-ramp does not jump.
    // From 0.2 to 0.7 over 100 samples the step is 0.005.
    schritt = (ziel - wert) / static_cast<float> (laenge);
}

float Rampe::naechster() noexcept
{
    if (rest > 0)
    {
        wert += schritt;
        // The summed steps carry rounding errors, so the last one lands on the target exactly.
        if (--rest == 0)
            wert = ziel;
    }
    else
        wert = ziel;
    return wert;
}

//==============================================================================
void HaloNetz::bereite (double rate)
{
    static constexpr std::array<double, linien> nennMs { 19.7, 24.3, 30.1, 34.9, 41.3, 46.7, 53.9, 59.3 };
    // Room for the 3 ms of modulation plus a few samples for interpolation, so that the longest
    // delay, nenn + spanne, still fits in the line.
    const int rand = static_cast<int> (0.003 * rate) + 8;
    for (int i = 0; i < linien; ++i)
    {
        auto& l = linie[(size_t) i];
        l.nenn = static_cast<int> (nennMs[(size_t) i] * 0.001 * rate);
        l.puffer.assign (static_cast<size_t> (l.nenn + rand), 0.0f);
        // Start phases about an eighth of a turn apart (the last is 5.53, still below a full
        // turn), so that the lines do not swing together. The rates below differ too, from 0.07 to
        // 0.161 Hz.
        l.phaseStart = 0.79f * static_cast<float> (i);
        l.phasenSchritt = static_cast<float> (2.0 * juce::MathConstants<double>::pi * (0.07 + 0.013 * i) / rate);
    }
    spanne = static_cast<float> (0.003 * rate);
    // Coefficient of a one-pole low-pass at 4500 Hz; at a rate of 48000 it is about 0.445.
    daempfKoeff = static_cast<float> (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 4500.0 / rate));
    leere();
}

void HaloNetz::leere() noexcept
{
    for (auto& l : linie)
    {
        std::fill (l.puffer.begin(), l.puffer.end(), 0.0f);
        l.schreib = 0;
        l.phase = l.phaseStart;
        l.tp = 0.0f;
    }
}

// Reads all eight lines, mixes them with one another, then writes each result back with new input.
// The reads are finished before the first write, so no line sees a value from the current step.
void HaloNetz::schritt (float inL, float inR, float g, float f, float tiefe, float& ausL, float& ausR) noexcept
{
    // The mixing below keeps the energy unchanged, so g is the gain of the loop. Held below 1, it
    // makes the tail die away.
    g = halte (g, 0.0f, 0.92f);
    f = halte (f, 0.0f, 0.9f);
    tiefe = halte (tiefe, 0.0f, 1.0f);
    std::array<float, linien> t {};
    for (int i = 0; i < linien; ++i)
    {
        const auto& l = linie[(size_t) i];
        // The sine is mapped to 0..1, so modulation only lengthens a line, from nenn up to nenn +
        // tiefe * spanne.
        const float verz = static_cast<float> (l.nenn) + (0.5f * std::sin (l.phase) + 0.5f) * tiefe * spanne;
        t[(size_t) i] = lies (l.puffer, l.schreib, verz);
    }
    std::array<float, linien> h = t;
    // Walsh-Hadamard transform in place: three passes over pairs 1, 2 and 4 apart, 24 additions
    // and subtractions in all. Each output holds all eight inputs with differing signs, which also
    // carries left into right.
    for (int schrittweite = 1; schrittweite < linien; schrittweite *= 2)
        for (int i = 0; i < linien; i += 2 * schrittweite)
            for (int j = i; j < i + schrittweite; ++j)
            {
                const float a = h[(size_t) j], b = h[(size_t) (j + schrittweite)];
                h[(size_t) j] = a + b;
                h[(size_t) (j + schrittweite)] = a - b;
            }
    for (int i = 0; i < linien; ++i)
    {
        auto& l = linie[(size_t) i];
        const float x = (i % 2 == 0) ? inL : inR;
        // 0.35355338 is 1/sqrt(8) and undoes the growth of the transform. The input shrinks as g
        // rises, to 0.108 of x at g = 0.88, so a long tail does not pile up in level.
        const float ein = g * h[(size_t) i] * 0.35355338f + x * (1.0f - g) * 0.9f;
        l.tp += daempfKoeff * (ein - l.tp);
        // f blends between the undamped value (0) and its low-passed copy (1).
        float v = falte (ein + f * (l.tp - ein));
        // The mixing would spread one bad value to all lines within a round, so both the slot and
        // the filter memory are zeroed.
        if (! std::isfinite (v))
        {
            v = 0.0f;
            l.tp = 0.0f;
        }
        l.puffer[(size_t) l.schreib] = winzigNull (v);
        if (++l.schreib == static_cast<int> (l.puffer.size()))
            l.schreib = 0;
        l.phase = weiter (l.phase, l.phasenSchritt);
    }
    ausL = 0.5f * (t[0] + t[2] + t[4] + t[6]);
    ausR = 0.5f * (t[1] + t[3] + t[5] + t[7]);
}

//==============================================================================
EarCandy::EarCandy() = default;
EarCandy::~EarCandy() = default;

// Coefficient of a one-pole low-pass with its corner at hz; 150 Hz at a rate of 48000 gives about
// 0.0194. Uses r, so bereite must set the rate before calling it.
float EarCandy::koeff (double hz) const noexcept
{
    return static_cast<float> (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * hz / r));
}

void EarCandy::bereite (double rate)
{
    // If an allocation below throws, the flag stays false and verarbeite does nothing until a
    // later call gets through.
    bereit = false;
    r = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    // Keeps the four-second ring's indices within an int.
    r = std::min (r, 1.0e6);
    L = 4 + static_cast<int> (4.0 * r);
    bemesse (ring, L);
    for (auto* k : { &tap, &haloMix, &netz2, &rueck, &send })
        bemesse (*k, maxBlock);
    eigener = Block (maxBlock);

    // The seeds are kept for the record; the library has no randomness.
    const int blockLaenge = static_cast<int> (0.1 * r), intervall = static_cast<int> (0.04 * r);
    schieber1.konfiguriere (r, 2, blockLaenge, intervall, Dehner::Einsatz::schieber);
    schieber1.setSaat (20261012);
    schieber1.setTransponierFaktor (2.0);
    // The first shifter delays the echo by this many samples, and setWerte takes them off the tap
    // distance. The target dZiel is in samples and is not worked out again here, so setWerte has
    // to follow a change of rate.
    lambda = schieber1.eingangsLatenz() + schieber1.ausgangsLatenz();
    schieber2.konfiguriere (r, 2, blockLaenge, intervall, Dehner::Einsatz::schieber);
    schieber2.setSaat (20261013);
    // The chosen interval outlives a new bereite: seven semitones are a factor of about 1.498.
    schieber2.setTransponierFaktor (stackModus == 2 ? std::exp2 (7.0 / 12.0) : 2.0);
    schieber3.konfiguriere (r, 2, blockLaenge, intervall, Dehner::Einsatz::schieber);
    schieber3.setSaat (20261014);
    schieber3.setTransponierFaktor (std::exp2 (halbtoene3 / 12.0));

    rampe[rFb].setLaenge (static_cast<int> (0.03 * r));
    rampe[rMix].setLaenge (static_cast<int> (0.03 * r));
    rampe[rSh].setLaenge (static_cast<int> (0.05 * r));
    rampe[rWd].setLaenge (static_cast<int> (0.05 * r));
    dKoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * r)));

    netzA.bereite (r);
    netzB.bereite (r);
    // 60 ms of line for a delay that reaches at most 18 + 10 = 28 ms.
    bemesse (chorus, 4 + static_cast<int> (0.06 * r));
    chorusBasis = static_cast<float> (0.018 * r);
    chorusTiefe = static_cast<float> (0.01 * r);
    bemesse (breite, 4 + static_cast<int> (0.05 * r));
    breiteBasis = static_cast<float> (0.012 * r);
    breiteTiefe = static_cast<float> (0.004 * r);
    thetaSchritt = static_cast<float> (2.0 * juce::MathConstants<double>::pi * 0.6 / r);

    c150 = koeff (150.0);
    c8000 = koeff (8000.0);
    c7200 = koeff (7200.0);
    c6500 = koeff (6500.0);
    c220 = koeff (220.0);
    c10500 = koeff (10500.0);
    c12500 = koeff (12500.0);
    c4000 = koeff (4000.0);
    c12000 = koeff (12000.0);
    e5 = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * r)));
    e200 = static_cast<float> (1.0 - std::exp (-1.0 / (0.2 * r)));
    e30 = static_cast<float> (1.0 - std::exp (-1.0 / (0.03 * r)));
    // The chain's fixed settings until setWerte says otherwise.
    tonHz = static_cast<float> (500.0 * std::sqrt (12.0));
    cTon = koeff (tonHz);
    hpHz = 120.0f;
    cHp = koeff (hpHz);
    aktivAn = e5;
    aktivAb = static_cast<float> (1.0 - std::exp (-1.0 / (0.3 * r)));
    bereit = true;
    // Must come last, since it resets the shifters and lines set up above.
    leere();
}

EarCandy::Block::Block (int kapazitaet)
{
    const int platz = std::max (kapazitaet, 0);
    for (auto* k : { &s1, &s2, &echo })
        bemesse (*k, platz);
    for (auto* v : { &vFb, &vMix, &vSh, &vWd, &vG })
        v->assign (static_cast<size_t> (platz), 0.0f);
}

// Full reset that keeps the settings: ramps and delay length jump to their targets, so the next
// block starts without a glide. leereKlang alone leaves the ramps, the delay length and the write
// position running.
void EarCandy::leere() noexcept
{
    leereKlang();
    for (auto* k : { &tap, &eigener.s1, &eigener.s2 })
        nullen (*k);
    w = 0;
    for (auto& rp : rampe)
        rp.aufZiel();
    dAkt = dZiel;
    nullen (breite);
    breiteSchreib = 0;
    theta = 0.0f;
}

void EarCandy::leereSchimmer() noexcept
{
    leereSchimmerVorn();
    leereSchimmerMitte();
    leereSchimmerHinten();
}

// The halo's state is cleared in three parts because vorn, mitte and hinten each clear their own
// part when their turn in the block comes.
void EarCandy::leereSchimmerVorn() noexcept
{
    huelle = 0.0f;
    gGlatt = 1.0f;
    aktiv = 0.0f;
}

void EarCandy::leereSchimmerMitte() noexcept
{
    schieber2.leereImStrom();
}

void EarCandy::leereSchimmerHinten() noexcept
{
    for (auto* k : { &haloMix, &netz2, &rueck, &send })
        nullen (*k);
    netzA.leere();
    netzB.leere();
    schieber3.leereImStrom();
    nullen (chorus);
    chorusSchreib = 0;
    phi1 = 0.0f;
    // The right channel's chorus starts 1.7 radians ahead of the left, so the two do not begin in
    // step.
    phi2 = 1.7f;
    for (auto* t : { &tp6500, &tpTon, &tp220, &tp10500, &tp12500, &tp4000, &tp12000 })
        t->leere();
}

void EarCandy::leereKlang() noexcept
{
    leereKlangVorn();
    leereKlangMitte();
    leereKlangHinten();
}

void EarCandy::leereKlangVorn() noexcept
{
    // The echo and the shifted blocks are written afresh before they are read in every block.
    nullen (ring);
    schieber1.leereImStrom();
    leereSchimmerVorn();
    // Everything of the halo is cleared along with this, so the next block must not see a
    // switch-off and clear it again.
    haloWarAktiv = false;
    dcX = {};
    dcY = {};
    tp150.leere();
    tp8000.leere();
    tp7200.leere();
}

void EarCandy::leereKlangMitte() noexcept
{
    leereSchimmerMitte();
}

void EarCandy::leereKlangHinten() noexcept
{
    leereSchimmerHinten();
    // A bad value may have reached the wet high-pass as well.
    hp1.leere();
    hp2.leere();
}

// Exact comparison with zero is meant: the resets write true zeros. It does not look inside the
// networks, the filters or the shifters.
bool EarCandy::schimmerLeer() const noexcept
{
    const auto leer = [] (const Kanaele& k) {
        return std::all_of (k[0].begin(), k[0].end(), [] (float x) { return x == 0.0f; })
               && std::all_of (k[1].begin(), k[1].end(), [] (float x) { return x == 0.0f; });
    };
    return leer (haloMix) && leer (netz2) && leer (rueck) && leer (send) && leer (chorus) && huelle == 0.0f
           && aktiv == 0.0f;
}

void EarCandy::setWerte (float zeitMs, float fb, float mix, float shimmer, float width, float aktivZeit,
                         float modTiefe, float chorusRate, float daempfung, float sparkleWert, int stack,
                         float haloWert, float ton, int plus24, float hpWert) noexcept
{
    const float h = halte (hpWert, 10.0f, 400.0f);
    // Compares with the value last applied, so a slow drift still gets through once it adds up to
    // more than half a hertz, while unchanged settings cost no exponential.
    if (std::abs (h - hpHz) > 0.5f)
    {
        hpHz = h;
        cHp = koeff (h);
    }

    // With r = 48000, lambda = 4800 and 500 ms the tap sits 24000 - 4800 = 19200 samples back.
    // Times shorter than the shifter's delay end at 1, and vorn then raises that to the block
    // length.
    double ziel = r * static_cast<double> (std::isfinite (zeitMs) ? zeitMs : 0.0f) / 1000.0 - lambda;
    ziel = ziel < 1.0 ? 1.0 : std::min (ziel, std::max (1.0, static_cast<double> (L - maxBlock - 2)));
    dZiel = static_cast<float> (ziel);

    rampe[rFb].setZiel (halte (fb, 0.0f, 0.95f));
    rampe[rMix].setZiel (halte (mix, 0.0f, 1.0f));
    rampe[rSh].setZiel (halte (shimmer, 0.0f, 1.0f));
    rampe[rWd].setZiel (halte (width, 0.0f, 1.0f));

    // A shifter whose interval changes starts from silence here, between blocks, so that its
    // resampler is rebuilt now and not inside verarbeite.
    stackModus = std::clamp (stack, 0, 2);
    const double faktor2 = stackModus == 2 ? std::exp2 (7.0 / 12.0) : 2.0;
    // Without the comparison every call would silence the shifter.
    if (faktor2 != schieber2.getTransponierFaktor())
    {
        schieber2.setTransponierFaktor (faktor2);
        schieber2.leereImStrom();
    }

    halo = halte (haloWert, 0.0f, 1.0f);
    sparkle = halte (sparkleWert, 0.0f, 1.0f);
    const float tiefe = halte (modTiefe, 0.0f, 1.0f);
    netzTiefe = 0.3f + 0.7f * tiefe;
    chorusHz = 0.08f + 2.4f * halte (chorusRate, 0.0f, 1.0f);
    chorusFaktor = tiefe;
    // Runs backwards: the networks' damping blend falls from 0.45 to 0.10 as the setting rises.
    daempfMix = 0.45f - 0.35f * halte (daempfung, 0.0f, 1.0f);
    // Exponential, so equal steps sound alike: 0 gives 500 Hz, 0.5 about 1732 Hz, 1 gives 6000 Hz.
    const float tHz = static_cast<float> (500.0 * std::pow (12.0, static_cast<double> (halte (ton, 0.0f, 1.0f))));
    if (std::abs (tHz - tonHz) > 1.0f)
    {
        tonHz = tHz;
        cTon = koeff (tHz);
    }

    const float a = halte (aktivZeit, 0.0f, 1.0f);
    // The square gives fine control over short times: 0.5 means 0.63 s. The fall below takes twice
    // as long, and at least 0.3 s.
    const double t = std::clamp (2.5 * a * a + 0.005, 0.005, 2.5);
    aktivAn = static_cast<float> (1.0 - std::exp (-1.0 / (t * r)));
    aktivAb = static_cast<float> (1.0 - std::exp (-1.0 / (std::max (2.0 * t, 0.3) * r)));

    const int halbtoene = plus24 == 1 ? 24 : plus24 == 2 ? 19 : 12;
    if (halbtoene != halbtoene3)
    {
        halbtoene3 = halbtoene;
        ++wechsel3;
        schieber3.setTransponierFaktor (std::exp2 (halbtoene / 12.0));
        schieber3.leereImStrom();
    }
}

void EarCandy::verarbeite (juce::AudioBuffer<float>& audio, int start, int n, bool stereo) noexcept
{
    if (! bereit || audio.getNumChannels() < 1 || start < 0)
        return;
    // A start beyond the end makes n zero or negative, and the loop does not run.
    n = std::min (n, audio.getNumSamples() - start);
    stereo = stereo && audio.getNumChannels() >= 2;
    for (int p = 0; p < n; p += maxBlock)
        block (audio, start + p, std::min (maxBlock, n - p), stereo);
}

void EarCandy::block (juce::AudioBuffer<float>& audio, int start, int n, bool stereo) noexcept
{
    auto& b = eigener;
    b.start = start;
    b.n = n;
    b.stereo = stereo;
    vorn (audio, b);
    mitte (b);
    // hinten finds faults last, when the earlier stages are already through, so their parts are
    // cleared here after the fact.
    if (! hinten (audio, b))
    {
        leereKlangVorn();
        leereKlangMitte();
    }
}

void EarCandy::vorn (juce::AudioBuffer<float>& audio, Block& b) noexcept
{
    const int n = b.n;
    const float* trockenL = audio.getReadPointer (0, b.start);
    const float* trockenR = audio.getReadPointer (b.stereo ? 1 : 0, b.start);

    // 1. Delay length glides once per block and never reaches into the block being written.
    dAkt += (dZiel - dAkt) * std::min (static_cast<float> (n) * dKoeff, 1.0f);
    // The tap is read before this block is written to the ring, so the delay must be at least n
    // samples; the shortest echo therefore depends on the block length.
    dAkt = std::max (static_cast<float> (n), std::min (dAkt, static_cast<float> (L - n - 2)));
    const int D = std::min (static_cast<int> (dAkt), L - 1);

    // 2. Tap.
    for (int k = 0; k < 2; ++k)
    {
        const float* q = ring[(size_t) k].data();
        float* z = tap[(size_t) k].data();
        // The remainder of a negative number is negative in C++: w = 10, D = 100, L = 1000 gives
        // -90, corrected to 910.
        int pos = (w - D) % L;
        if (pos < 0)
            pos += L;
        for (int i = 0; i < n; ++i)
        {
            z[i] = q[pos];
            if (++pos == L)
                pos = 0;
        }
    }

    // 3. Shifter 1 (it cleans non-finite samples on both sides itself).
    const float* tapZ[2] = { tap[0].data(), tap[1].data() };
    float* s1Z[2] = { b.s1[0].data(), b.s1[1].data() };
    schieber1.verarbeite (tapZ, n, s1Z, n);
    // Stays active while the shimmer ramp is still running, so the halo fades out before its state
    // is cleared.
    const bool haloAktiv = rampe[rSh].getZiel() > 0.001f || rampe[rSh].laeuft();
    b.schimmerLeeren = ! haloAktiv && haloWarAktiv;
    if (b.schimmerLeeren)
        leereSchimmerVorn();
    haloWarAktiv = haloAktiv;
    b.haloAktiv = haloAktiv;

    // 5. Feedback into the ring, echo signal and halo gain.
    bool fehlerHier = false;
    for (int i = 0; i < n; ++i)
    {
        const float fb = b.vFb[(size_t) i] = rampe[rFb].naechster();
        b.vMix[(size_t) i] = rampe[rMix].naechster();
        b.vSh[(size_t) i] = rampe[rSh].naechster();
        b.vWd[(size_t) i] = rampe[rWd].naechster();
        const int pos = (w + i) % L;
        float schreibe[2];
        for (int k = 0; k < 2; ++k)
        {
            const float x = b.s1[(size_t) k][(size_t) i];
            // Removes the constant offset, which would otherwise go round the loop with every
            // repeat.
            const float y = x - dcX[(size_t) k] + 0.995f * dcY[(size_t) k];
            dcX[(size_t) k] = x;
            dcY[(size_t) k] = winzigNull (y);
            const float hp = y - tp150.schritt (k, y, c150);
            const float bp = tp8000.schritt (k, hp, c8000);
            // tanh holds the repeats within -1..1 however high the feedback, and the dry input is
            // added outside it.
            schreibe[k] = std::tanh (fb * bp) + (k == 0 ? trockenL[i] : trockenR[i]);
            b.echo[(size_t) k][(size_t) i] = tp7200.schritt (k, 2.0f * x, c7200);
        }
        // A bad sample in the ring would come back with every repeat, so both channels get zero
        // here.
        if (! std::isfinite (schreibe[0]) || ! std::isfinite (schreibe[1]))
        {
            fehlerHier = true;
            schreibe[0] = schreibe[1] = 0.0f;
        }
        for (int k = 0; k < 2; ++k)
            ring[(size_t) k][(size_t) pos] = falte (winzigNull (schreibe[k]));

        float G = 0.0f;
        if (haloAktiv)
        {
            const float v = std::max (std::abs (b.echo[0][(size_t) i]), std::abs (b.echo[1][(size_t) i]));
            huelle += (v > huelle ? e5 : e200) * (v - huelle);
            float g = 0.0f;
            // Levels the echo towards 0.3 and closes in near silence. An envelope of 0.1 gives a
            // gain of 3; at 0.003 the gain is capped at 4 and the gate half open, which makes 2.
            if (huelle >= 1e-5f)
                g = std::clamp (0.3f / (huelle + 1e-6f), 0.25f, 4.0f)
                    * std::clamp ((huelle - 0.001f) / 0.004f, 0.0f, 1.0f);
            gGlatt += e30 * (g - gGlatt);
            // The halo is fed only while dry input is present; aktiv glides towards this switch at
            // the speeds set by aktivZeit.
            const float a = std::abs (trockenL[i]) + std::abs (trockenR[i]) > 0.005f ? 1.0f : 0.0f;
            aktiv += (a > aktiv ? aktivAn : aktivAb) * (a - aktiv);
            G = aktiv * gGlatt;
        }
        b.vG[(size_t) i] = G;
    }
    b.sigma = rampe[rSh].getWert();
    w = (w + n) % L;
    // The rest of the unit falls silent after this block, each part when it is through with it.
    b.fehlerVorn = fehlerHier;
    if (fehlerHier)
        leereKlangVorn();
}

void EarCandy::mitte (Block& b) noexcept
{
    if (b.schimmerLeeren)
        leereSchimmerMitte();
    // 4. Shifter 2.
    if (b.haloAktiv && stackModus != 0)
    {
        const float* ein[2] = { b.s1[0].data(), b.s1[1].data() };
        float* aus[2] = { b.s2[0].data(), b.s2[1].data() };
        schieber2.verarbeite (ein, b.n, aus, b.n);
    }
    if (b.fehlerVorn)
        leereKlangMitte();
}

bool EarCandy::hinten (juce::AudioBuffer<float>& audio, Block& b) noexcept
{
    if (b.schimmerLeeren)
        leereSchimmerHinten();
    const int n = b.n;
    const bool haloAktiv = b.haloAktiv;
    const bool stereo = b.stereo;
    float* ausL = audio.getWritePointer (0, b.start);
    bool fehlerHier = false;

    // 6. Halo.
    if (haloAktiv)
    {
        const float sigma = b.sigma;
        const float H = stackModus == 2 ? 0.7f : 0.55f;
        const float norm = 1.0f / std::sqrt (1.0f + H * H);
        const float gA = std::clamp (0.6f + 0.28f * sigma, 0.0f, 0.9f);
        const float gB = std::clamp (0.8f + 0.12f * halo, 0.0f, 0.92f);
        for (int i = 0; i < n; ++i)
        {
            const float G = b.vG[(size_t) i];
            float m[2];
            for (int k = 0; k < 2; ++k)
            {
                const float e = b.echo[(size_t) k][(size_t) i];
                // Output of the third shifter from the previous block, since that shifter runs
                // only after this loop. The halo's own feedback thus lags by a block on top of the
                // shifter's latency.
                const float R = rueck[(size_t) k][(size_t) i];
                float v = stackModus == 0
                              ? G * e + 0.4f * sigma * R
                              : (H * G * tp6500.schritt (k, b.s2[(size_t) k][(size_t) i], c6500) + G * e) * norm
                                    + 0.4f * sigma * R;
                if (! std::isfinite (v))
                {
                    fehlerHier = true;
                    v = 0.0f;
                }
                m[k] = winzigNull (v);
            }
            float A[2], B[2], t[2];
            netzA.schritt (m[0], m[1], gA, daempfMix, netzTiefe, A[0], A[1]);
            // Taking the low-pass away leaves what lies above tonHz, so the second network gets
            // only the upper part of the first.
            for (int k = 0; k < 2; ++k)
                t[k] = A[k] - tpTon.schritt (k, A[k], cTon);
            netzB.schritt (t[0], t[1], gB, 0.05f, netzTiefe, B[0], B[1]);
            for (int k = 0; k < 2; ++k)
            {
                haloMix[(size_t) k][(size_t) i] = A[k];
                netz2[(size_t) k][(size_t) i] = B[k];
                const float band = A[k] - tp220.schritt (k, A[k], c220);
                // Bounds what enters the third shifter, so the loop through rueck cannot grow
                // without limit.
                send[(size_t) k][(size_t) i] = std::tanh (tp10500.schritt (k, band, c10500));
            }
        }
        const float* ein[2] = { send[0].data(), send[1].data() };
        float* aus[2] = { rueck[0].data(), rueck[1].data() };
        schieber3.verarbeite (ein, n, aus, n);
    }
    // 7. Output.
    const float chorusSchritt1 = zweiPi * chorusHz / static_cast<float> (r);
    // The slightly faster right channel keeps the two choruses drifting against each other.
    const float chorusSchritt2 = 1.18f * chorusSchritt1;
    const int chorusLaenge = static_cast<int> (chorus[0].size());
    const int breiteLaenge = static_cast<int> (breite[0].size());
    float* ausR = stereo ? audio.getWritePointer (1, b.start) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        float z[2] = { 0.0f, 0.0f };
        const float sh = b.vSh[(size_t) i];
        if (haloAktiv)
        {
            for (int k = 0; k < 2; ++k)
            {
                const float x = tp12500.schritt (
                    k, 2.2f * (halo * netz2[(size_t) k][(size_t) i] + haloMix[(size_t) k][(size_t) i]), c12500);
                chorus[(size_t) k][(size_t) chorusSchreib] = std::isfinite (x) ? x : 0.0f;
            }
            for (int k = 0; k < 2; ++k)
            {
                const float phi = k == 0 ? phi1 : phi2;
                const float q = lies (chorus[(size_t) k], chorusSchreib,
                                      chorusBasis + (0.5f + 0.5f * std::sin (phi)) * chorusFaktor * chorusTiefe);
                const float hell = q - tp4000.schritt (k, q, c4000);
                float v = tp12000.schritt (k, q + 1.5f * sparkle * hell, c12000);
                if (! std::isfinite (v))
                {
                    fehlerHier = true;
                    v = 0.0f;
                }
                z[k] = v;
            }
            if (++chorusSchreib == chorusLaenge)
                chorusSchreib = 0;
            phi1 = weiter (phi1, chorusSchritt1);
            phi2 = weiter (phi2, chorusSchritt2);
        }

        float o[2];
        for (int k = 0; k < 2; ++k)
        {
            // Offsets the level that the repeats build up: at a feedback of 0.95 the echo is
            // divided by 1.95.
            o[k] = b.echo[(size_t) k][(size_t) i] / (1.0f + b.vFb[(size_t) i]);
            if (haloAktiv)
                o[k] = z[k] * sh + o[k] * (1.0f - 0.4f * sh);
        }

        const float wd = b.vWd[(size_t) i];
        if (stereo && wd > 0.0001f)
        {
            breite[0][(size_t) breiteSchreib] = o[0];
            breite[1][(size_t) breiteSchreib] = o[1];
            for (int k = 0; k < 2; ++k)
            {
                const float th = k == 0 ? theta : theta + juce::MathConstants<float>::pi;
                const float q = lies (breite[(size_t) k], breiteSchreib,
                                      breiteBasis + (0.5f + 0.5f * std::sin (th)) * wd * breiteTiefe);
                o[k] = 0.35f * wd * q + (1.0f - 0.35f * wd) * o[k];
            }
            if (++breiteSchreib == breiteLaenge)
                breiteSchreib = 0;
            theta = weiter (theta, thetaSchritt);
            // The side signal is scaled by 2 * wd: 0.5 leaves it as it is, 1 doubles it. Left 1
            // and right 0 at wd = 1 become 1.5 and -0.5.
            const float mitte = (o[0] + o[1]) * 0.5f, seite = (o[0] - o[1]) * 0.5f * 2.0f * wd;
            o[0] = mitte + seite;
            o[1] = mitte - seite;
        }

        const float mix = b.vMix[(size_t) i];
        for (int k = 0; k < (stereo ? 2 : 1); ++k)
        {
            const float h1 = o[k] - hp1.schritt (k, o[k], cHp);
            const float h2 = h1 - hp2.schritt (k, h1, cHp);
            const float nass = mix * h2;
            float* aus = k == 0 ? ausL : ausR;
            // The wet signal is added to the dry one and softly limited to 1.2. A bad wet sample
            // is skipped, so the dry sound goes on through a fault.
            if (std::isfinite (nass))
                aus[i] += 1.2f * std::tanh (nass / 1.2f);
            else
                fehlerHier = true;
        }
    }


    if (b.fehlerVorn || fehlerHier)
        leereKlangHinten();
    // Reports only this stage's own fault; after one in vorn, the two earlier stages have already
    // cleared themselves.
    return ! fehlerHier;
}
} // namespace kvo::rek::wz
