// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Nachstimmen.h"

#include "Kern/Ebenen/SchnelleFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

namespace kvo::rek
{
// Measures how far a layer's pitch lies from its root note and transposes it back when the
// measurement is firm enough. nachstimmen hands the buffer to messeDrift, which takes the median
// over the clear frames found by abschnitte, and korrigiereDrift then passes the negated deviation
// to verschiebeCent. That function uses either the sinc table resampler or the stretcher. Frames
// are analysed by Erkenner objects, one per worker, so their scratch buffers are never shared.
// bereite has to run before an Erkenner is created, because its transform size comes from ordnung.
struct Tonhoehenmesser::Erkenner
{
    // The buffers hold twice the transform size because the spectrum stays in place as pairs of
    // real and imaginary parts: bin n / 2 ends at index n + 1.
    explicit Erkenner (int ordnung)
        : fft (ordnung),
          a (static_cast<size_t> (2 << ordnung)),
          b (static_cast<size_t> (2 << ordnung)),
          quadrate (),
          dStrich ()
    {
    }

    // YIN on x[0 .. w + lMax): hz, klarheit.
    void analysiere (const float* x, int w, int tauMin, int lMax, double rate, Abschnitt& ab)
    {
        // Set first, so a frame too quiet to analyse returns with no pitch.
        ab.hz = 0.0;
        ab.klarheit = 0.0f;
        const int n = fft.groesse();
        const int laenge = w + lMax;
        // Running sum of squares: the energy of any window is the difference of two entries,
        // without another loop per lag.
        quadrate.resize (static_cast<size_t> (laenge + 1));
        quadrate[0] = 0.0;
        for (int i = 0; i < laenge; ++i)
            quadrate[(size_t) i + 1] = quadrate[(size_t) i] + static_cast<double> (x[i]) * x[i];
        const double e0 = quadrate[(size_t) w];
        if (e0 <= 1e-12)
            return;

        // Cross term sum_j<w x[j] x[j+tau] as the correlation of the frame with its extension.
        std::fill (a.begin(), a.end(), 0.0f);
        // The zeros behind the copied samples matter, since the correlation is circular. The
        // highest index reached is w - 1 + lMax, which is below n, so no lag up to lMax wraps
        // round.
        std::fill (b.begin(), b.end(), 0.0f);
        std::copy_n (x, w, a.begin());
        std::copy_n (x, laenge, b.begin());
        fft.reellVorwaerts (a.data());
        fft.reellVorwaerts (b.data());
        for (size_t k = 0; k <= static_cast<size_t> (n / 2); ++k)
        {
            const float ar = a[2 * k], ai = a[2 * k + 1];
            const float br = b[2 * k], bi = b[2 * k + 1];
            // Conjugate of a times b, which gives a correlation; the plain product would give a
            // convolution.
            b[2 * k] = ar * br + ai * bi;
            b[2 * k + 1] = ar * bi - ai * br;
        }
        fft.reellRueckwaerts (b.data());

        dStrich.resize (static_cast<size_t> (lMax + 1));
        dStrich[0] = 1.0;
        double summe = 0.0;
        for (int tau = 1; tau <= lMax; ++tau)
        {
            // Energy of the window moved by tau. With e0 and the cross term it gives the sum of
            // squared differences (x[j] - x[j+tau])^2; rounding in the float transform can push
            // that just below zero, hence the clamp.
            const double et = quadrate[(size_t) (tau + w)] - quadrate[(size_t) tau];
            const double d = std::max (0.0, e0 + et - 2.0 * static_cast<double> (b[(size_t) tau]));
            summe += d;
            // Divides by the mean of all differences so far, which keeps small lags from winning
            // just because neighbouring samples are alike. Differences 4 and 2 at lags 1 and 2
            // give 1 and 2 * 2 / 6 = 0.67.
            dStrich[(size_t) tau] = summe > 0.0 ? d * tau / summe : 1.0;
        }

        int lag = -1;
        // Takes the first dip below the threshold, not the deepest one: multiples of the period
        // dip about as low and would read as a lower octave. The inner loop then walks down to the
        // bottom of that dip.
        for (int tau = tauMin; tau <= lMax; ++tau)
            if (dStrich[(size_t) tau] < 0.15)
            {
                lag = tau;
                while (lag + 1 <= lMax && dStrich[(size_t) lag + 1] < dStrich[(size_t) lag])
                    ++lag;
                break;
            }
        // No dip was low enough, so the best lag stands in. Its value is at least 0.15, which
        // holds the clarity to 0.85 at most.
        if (lag < 0)
        {
            lag = tauMin;
            for (int tau = tauMin; tau < lMax; ++tau)
                if (dStrich[(size_t) tau] < dStrich[(size_t) lag])
                    lag = tau;
        }
        double genau = lag;
        // Refines the lag with a parabola through the dip and its neighbours. Values 0.3, 0.1, 0.2
        // around lag 100 give 100 + 0.5 * 0.1 / 0.3 = 100.17, or 479.2 Hz instead of 480 at 48
        // kHz.
        if (tauMin < lag && lag + 1 < lMax)
        {
            const double l = dStrich[(size_t) lag - 1], m = dStrich[(size_t) lag], r = dStrich[(size_t) lag + 1];
            const double kruemmung = l - 2.0 * m + r;
            if (std::abs (kruemmung) >= 1e-12)
                genau = lag + 0.5 * (l - r) / kruemmung;
        }
        if (genau > 0.0)
            ab.hz = rate / genau;
        ab.klarheit = static_cast<float> (std::clamp (1.0 - dStrich[(size_t) lag], 0.0, 1.0));
    }

    SchnelleFft fft;
    std::vector<float> a, b;
    std::vector<double> quadrate;
    std::vector<double> dStrich;
};

Tonhoehenmesser::Tonhoehenmesser() = default;
Tonhoehenmesser::~Tonhoehenmesser() = default;

void Tonhoehenmesser::bereite (double rate)
{
    if (rate == fuerRate)
        return;
    fuerRate = rate;
    // Window of 46 ms, hop of a quarter of that, lags for 4200 Hz down to 40 Hz. At 48 kHz: w
    // 2208, hop 552, tauMin 11, lMax 1200, and a transform of 4096 for the 3408 samples needed.
    w = static_cast<int> (std::lround (0.046 * rate));
    hop = std::max (static_cast<int> (std::lround (0.0115 * rate)), 1);
    tauMin = std::max (static_cast<int> (std::floor (rate / 4200.0)), 2);
    lMax = static_cast<int> (std::ceil (rate / 40.0));
    ordnung = 1;
    while ((1 << ordnung) < w + lMax)
        ++ordnung;
    groesse = 1 << ordnung;
    // Existing analysers were sized for the previous ordnung.
    erkennerListe.clear();
}

Tonhoehenmesser::Erkenner& Tonhoehenmesser::erkenner (int index)
{
    // The list holds pointers, so references handed out earlier stay valid while it grows.
    while (static_cast<int> (erkennerListe.size()) <= index)
        erkennerListe.push_back (std::make_unique<Erkenner> (ordnung));
    return *erkennerListe[(size_t) index];
}

std::vector<Abschnitt> Tonhoehenmesser::abschnitte (const juce::AudioBuffer<float>& klang, double rate, int faeden)
{
    std::vector<Abschnitt> ergebnis;
    // Written as a negated comparison so that NaN is turned away too.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return ergebnis;
    bereite (rate);
    const int n = klang.getNumSamples();
    const int kanaele = klang.getNumChannels();
    if (n < w + lMax || kanaele == 0 || w <= 0)
        return ergebnis;

    mono.assign (static_cast<size_t> (n), 0.0f);
    if (! klang.hasBeenCleared())
        for (int i = 0; i < n; ++i)
        {
            double s = 0.0;
            for (int c = 0; c < kanaele; ++c)
                s += klang.getSample (c, i);
            // One NaN or infinity would spread through the running sums and the transform to every
            // lag of its frame, so it becomes silence here.
            const auto x = static_cast<float> (s / kanaele);
            mono[(size_t) i] = std::isfinite (x) ? x : 0.0f;
        }

    float oben = -200.0f;
    // Each frame needs lMax samples beyond its window for the longest lag.
    for (int start = 0; start + w + lMax <= n; start += hop)
    {
        Abschnitt ab;
        ab.start = start;
        double e = 0.0;
        for (int i = 0; i < w; ++i)
            e += static_cast<double> (mono[(size_t) (start + i)]) * mono[(size_t) (start + i)];
        // The small addend keeps the logarithm finite: digital silence reads as -200 dB.
        ab.pegelDb = static_cast<float> (10.0 * std::log10 (e / w + 1e-20));
        oben = std::max (oben, ab.pegelDb);
        ergebnis.push_back (ab);
    }
    // With the loudest frame at -12 dB the limit is -42 dB; with -50 dB the fixed floor of -70 dB
    // takes over.
    auto laut = [oben] (const Abschnitt& ab) { return ab.pegelDb >= oben - 30.0f && ab.pegelDb > -70.0f; };
    std::vector<int> laute;
    for (int i = 0; i < static_cast<int> (ergebnis.size()); ++i)
        if (laut (ergebnis[(size_t) i]))
            laute.push_back (i);

    const int k = static_cast<int> (laute.size());
    // One worker per 24 loud frames: 60 frames allow two, and fewer than 48 stay on the calling
    // thread.
    const int anteil = k / 24;
    const int arbeiter = anteil >= 2 ? std::min ({ anteil, std::clamp (faeden, 1, hoechsteFaeden) }) : 1;
    // Share j takes every schrittweite-th loud frame from j on. The shares don't overlap and
    // ergebnis keeps its size meanwhile, so the workers write without a lock.
    auto teil = [&] (Erkenner& e, int j, int schrittweite) {
        for (int f = j; f < k; f += schrittweite)
        {
            Abschnitt& ab = ergebnis[(size_t) laute[(size_t) f]];
            e.analysiere (mono.data() + ab.start, w, tauMin, lMax, rate, ab);
        }
    };
    if (arbeiter < 2)
        teil (erkenner (0), 0, 1);
    else
    {
        for (int j = 0; j < arbeiter; ++j)
            erkenner (j + 1);   // created up front: the workers only read the list
        std::vector<std::thread> faedenListe;
        std::vector<int> selbst;
        for (int j = 0; j < arbeiter; ++j)
        {
            try
            {
                faedenListe.emplace_back (teil, std::ref (*erkennerListe[(size_t) j + 1]), j, arbeiter);
            }
            catch (const std::system_error&)
            {
                selbst.push_back (j);   // no thread to be had: this share runs here
            }
        }
        for (int j : selbst)
            teil (*erkennerListe[(size_t) j + 1], j, arbeiter);
        // The workers hold references to locals of this function, and destroying a joinable thread
        // would end the program.
        for (auto& t : faedenListe)
            t.join();
    }
    for (auto& ab : ergebnis)
        ab.klar = ab.hz > 0.0 && ab.klarheit >= 0.8f && laut (ab);
    return ergebnis;
}

DriftMessung messeDrift (Tonhoehenmesser& m, const juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v,
                         int faeden)
{
    DriftMessung d;
    if (! (v.grundHz > 0.0) || ! std::isfinite (v.grundHz))
        return d;   // no root to measure against
    const auto liste = m.abschnitte (klang, rate, faeden);
    // Same loudness rule as in abschnitte. The two must stay equal, or the share of clear frames
    // below loses its meaning.
    float oben = -200.0f;
    for (const auto& ab : liste)
        oben = std::max (oben, ab.pegelDb);
    std::vector<double> abweichungen;
    for (const auto& ab : liste)
    {
        if (ab.pegelDb >= oben - 30.0f && ab.pegelDb > -70.0f)
            ++d.abschnittAnzahl;
        if (! ab.klar)
            continue;
        // Folds the interval into one octave, so the octave played doesn't count. 130 Hz against
        // 261.63 Hz is -1210.8 cents, becomes 1189.2 here and -10.8 after the wrap below.
        double c = std::fmod (1200.0 * std::log2 (ab.hz / v.grundHz), 1200.0);
        if (c < 0.0)
            c += 1200.0;
        // With an empty erlaubt this value remains, and korrigiereDrift rejects it as above its
        // limit.
        double beste = 1e9;
        bool gesetzt = false;
        for (const auto a : v.erlaubt)
        {
            double e = c - a;
            while (e > 600.0)
                e -= 1200.0;
            while (e <= -600.0)
                e += 1200.0;
            if (! gesetzt || std::abs (e) < std::abs (beste))
                beste = e;
            gesetzt = true;
        }
        abweichungen.push_back (beste);
    }
    d.klarAnzahl = static_cast<std::int32_t> (abweichungen.size());
    if (d.klarAnzahl < v.minKlar)
        return d;
    std::sort (abweichungen.begin(), abweichungen.end());
    const size_t n = abweichungen.size();
    d.abweichungCent = n % 2 == 1 ? abweichungen[n / 2] : 0.5 * (abweichungen[n / 2 - 1] + abweichungen[n / 2]);
    // Half the distance between the quartiles, so a few stray frames hardly widen it. With eight
    // values these are entries 6 and 2.
    d.streuungCent = 0.5 * (abweichungen[(3 * n) / 4] - abweichungen[n / 4]);
    const double anteil = d.abschnittAnzahl > 0 ? static_cast<double> (d.klarAnzahl) / d.abschnittAnzahl : 0.0;
    d.sicher = anteil >= v.minKlarAnteil && d.streuungCent <= v.maxStreuung;
    d.gemessen = true;
    return d;
}

void korrigiereDrift (juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v, const DriftMessung& d)
{
    if (! d.gemessen || ! d.sicher)
        return;
    const double betrag = std::abs (d.abweichungCent);
    // The comparison is false for a NaN maxCent, which then falls back to 50.
    const double grenze = v.maxCent < 50.0f ? static_cast<double> (v.maxCent) : 50.0;
    // NaN passes both comparisons, so the finite check is needed as well.
    if (betrag < v.minCent || betrag > grenze || ! std::isfinite (betrag))
        return;
    verschiebeCent (klang, rate, -d.abweichungCent, v.vocoder);
}

namespace
{
constexpr int phasen = 512;
constexpr int abgriffe = 32;

// Power series of the modified Bessel function of order zero; glied is (x/2)^m / m! and enters
// squared.
double besselNull (double x)
{
    double summe = 0.0, glied = 1.0;
    for (int m = 0; m < 29; ++m)
    {
        if (m > 0)
            glied *= (x / 2.0) / m;
        summe += glied * glied;
    }
    return summe;
}

using SincTafel = std::array<std::array<double, abgriffe>, phasen>;

// One row of 32 taps per fractional read position in steps of 1/512: a sinc with its cutoff at
// 0.95 of Nyquist under a Kaiser window.
const SincTafel& sincTafel()
{
    // Built on first use; the static initialisation is thread-safe.
    static const SincTafel tafel = [] {
        SincTafel t {};
        const double i8 = besselNull (8.0);
        for (int phi = 0; phi < phasen; ++phi)
        {
            double summe = 0.0;
            for (int k = 0; k < abgriffe; ++k)
            {
                // Distance of tap k from the read position. At phase 256, taps 15 and 16 lie at
                // -0.5 and +0.5.
                const double a = k - 15 - phi / static_cast<double> (phasen);
                const double pa = 0.95 * juce::MathConstants<double>::pi * a;
                const double sinc = std::abs (a) < 1e-12 ? 1.0 : std::sin (pa) / pa;
                const double u = a / 16.0;
                const double fenster = std::abs (u) < 1.0 ? besselNull (8.0 * std::sqrt (1.0 - u * u)) / i8 : 0.0;
                t[(size_t) phi][(size_t) k] = sinc * fenster;
                summe += sinc * fenster;
            }
            // Each row sums to 1, so a constant level passes unchanged at every phase.
            for (auto& c : t[(size_t) phi])
                c /= summe;
        }
        return t;
    }();
    return tafel;
}

void verschiebeResampling (juce::AudioBuffer<float>& klang, double q)
{
    const SincTafel& t = sincTafel();
    const int n = klang.getNumSamples();
    // Reads come from a copy, since the output overwrites samples that later taps still need.
    std::vector<float> quelle (static_cast<size_t> (n));
    for (int c = 0; c < klang.getNumChannels(); ++c)
    {
        float* x = klang.getWritePointer (c);
        std::copy_n (x, n, quelle.begin());
        for (int i = 0; i < n; ++i)
        {
            // Multiplied afresh each time, so no rounding error builds up. With q above 1 the
            // input runs out early and the tail turns silent.
            const double pos = i * q;
            auto h = static_cast<std::int64_t> (std::floor (pos));
            auto phi = static_cast<int> (std::floor ((pos - static_cast<double> (h)) * phasen + 0.5));
            // Rounding can reach the next whole sample: a fraction of 0.9995 gives 512, which is
            // phase 0 one sample on.
            if (phi >= phasen)
            {
                ++h;
                phi = 0;
            }
            const auto& zeile = t[(size_t) phi];
            double s = 0.0;
            const std::int64_t von = h - 15;
            // Away from the edges all taps lie inside the input; the other branch counts samples
            // outside as zero.
            if (von >= 0 && von + abgriffe <= n)
            {
                const float* q0 = quelle.data() + von;
                for (int k = 0; k < abgriffe; ++k)
                    s += zeile[(size_t) k] * q0[k];
            }
            else
                for (int k = 0; k < abgriffe; ++k)
                {
                    const std::int64_t j = von + k;
                    if (j >= 0 && j < n)
                        s += zeile[(size_t) k] * quelle[(size_t) j];
                }
            x[i] = static_cast<float> (s);
        }
    }
}

void verschiebeVocoder (juce::AudioBuffer<float>& klang, double rate, double q, Dehner::Motor motor)
{
    const int n = klang.getNumSamples();
    const double r = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
    const int block = static_cast<int> (0.12 * r);
    // Too short for the stretcher's latency: nothing usable would come out.
    if (n < block)
    {
        klang.clear();
        return;
    }
    Dehner dehner;
    dehner.setSaat (20261014);
    dehner.konfiguriere (r, klang.getNumChannels(), block, static_cast<int> (0.03 * r), Dehner::Einsatz::tonhoehe, motor);
    dehner.setTransponierFaktor (static_cast<float> (q));
    juce::AudioBuffer<float> aus (klang.getNumChannels(), n);
    dehner.verarbeite (klang.getArrayOfReadPointers(), n, aus.getArrayOfWritePointers(), n);
    klang = std::move (aus);
}
} // namespace

void verschiebeCent (juce::AudioBuffer<float>& klang, double rate, double cent, bool vocoder)
{
    verschiebeCent (klang, rate, cent, vocoder, Dehner::standardMotor (Dehner::Einsatz::tonhoehe));
}

void verschiebeCent (juce::AudioBuffer<float>& klang, double rate, double cent, bool vocoder, Dehner::Motor motor)
{
    if (klang.getNumSamples() == 0 || klang.getNumChannels() == 0 || cent == 0.0 || ! std::isfinite (cent))
        return;
    if (klang.hasBeenCleared())
        return;   // silence shifted is silence
    // Cents to a frequency ratio: -12 cents gives 0.9931.
    const double q = std::exp2 (cent / 1200.0);
    if (vocoder)
        verschiebeVocoder (klang, rate, q, motor);
    else
        verschiebeResampling (klang, q);
}

// The returned measurement describes the buffer before the correction.
DriftMessung nachstimmen (juce::AudioBuffer<float>& klang, double rate, const NachstimmVorgabe& v, int faeden)
{
    // A fresh analyser per call: two layers finished at once never share work buffers.
    Tonhoehenmesser m;
    const DriftMessung d = messeDrift (m, klang, rate, v, faeden);
    korrigiereDrift (klang, rate, v, d);
    return d;
}
} // namespace kvo::rek
