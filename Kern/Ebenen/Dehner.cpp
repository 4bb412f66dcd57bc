// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Dehner.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo::rek
{
namespace
{
using RubberBand::RubberBandStretcher;

constexpr int abholLaenge = 4096;

RubberBandStretcher::Options optionen (Dehner::Einsatz e, Dehner::Motor m)
{
    RubberBandStretcher::Options o = RubberBandStretcher::OptionThreadingNever;
    o |= m == Dehner::Motor::schnell ? RubberBandStretcher::OptionEngineFaster : RubberBandStretcher::OptionEngineFiner;
    if (m == Dehner::Motor::feinKurz)
        o |= RubberBandStretcher::OptionWindowShort;
    if (e == Dehner::Einsatz::schieber)
        // Consistency lets the pitch move between calls without a jump.
        o |= RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionPitchHighConsistency;
    else if (e == Dehner::Einsatz::tempo)
        // Without consistency the library skips its resampler at the original pitch: the tempo
        // stretch runs twice as fast (SyncDehnungBench).
        o |= RubberBandStretcher::OptionProcessRealTime;
    else
        o |= RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionPitchHighQuality;
    return o;
}
} // namespace

Dehner::Motor Dehner::standardMotor (Einsatz e) noexcept
{
    // Measured at 48 kHz (DehnerBench, BM_MotorWahl): R2 misses by 1.3 to 11 cents in every use;
    // R3 with its short window stays within 0.001 cent and is the fastest of the three.
    switch (e)
    {
        case Einsatz::tonhoehe:
        case Einsatz::dehnung:
        case Einsatz::schieber:
        case Einsatz::tempo: return Motor::feinKurz;
    }
    return Motor::feinKurz;
}

Dehner::Dehner() = default;
Dehner::~Dehner() = default;

void Dehner::konfiguriere (double r, int k, int block, int intervall, Einsatz e)
{
    konfiguriere (r, k, block, intervall, e, standardMotor (e));
}

void Dehner::konfiguriere (double r, int k, int block, int /*intervall*/, Einsatz e, Motor m)
{
    rate = r > 0.0 && std::isfinite (r) ? r : 48000.0;
    kanaele = std::clamp (k, 1, 64);
    einsatz = e;
    motor = m;
    verhaeltnis = 1.0;
    baue();
    einZeiger.assign (static_cast<size_t> (kanaele), nullptr);
    ausZeiger.assign (static_cast<size_t> (kanaele), nullptr);
    latenz = std::max (block, 0);
    if (istStrom())
    {
        // The library lags behind its input by up to its start delay plus a hop, and we hold
        // back up to one block: the latency we report must cover that or the output would gap.
        // The start delay is the library's base delay over the transposition (it resamples):
        // cover an octave down and everything up. Lower factors start late (unterlaeufe).
        int verzoegerung = 0;
        for (const double f : { 0.5, 1.0, 2.0 })
        {
            rb->setPitchScale (f);
            verzoegerung = std::max (verzoegerung, static_cast<int> (rb->getStartDelay()));
        }
        baue();
        const int bedarf = verzoegerung + 4 * stueck + 1024;
        latenz = std::max (latenz, bedarf);
        sammler.assign (static_cast<size_t> (kanaele), std::vector<float> (static_cast<size_t> (stueck), 0.0f));
        abholung.assign (static_cast<size_t> (kanaele), std::vector<float> (abholLaenge, 0.0f));
        ringLaenge = latenz + 8 * stueck + 4 * abholLaenge;
        ring.assign (static_cast<size_t> (kanaele), std::vector<float> (static_cast<size_t> (ringLaenge), 0.0f));
    }
    else
    {
        sammler.clear();
        abholung.clear();
        ring.clear();
        ringLaenge = 0;
    }
    leere();
}

void Dehner::setTransponierFaktor (double f) noexcept
{
    if (! std::isfinite (f) || f <= 0.0)
        return;
    faktor = std::clamp (f, 1.0 / 16.0, 16.0);
}

void Dehner::setTransponierHalbtoene (double halbtoene) noexcept
{
    if (std::isfinite (halbtoene))
        setTransponierFaktor (std::exp2 (halbtoene / 12.0));
}

void Dehner::setVerhaeltnis (double v) noexcept
{
    if (std::isfinite (v) && v > 0.0)
        verhaeltnis = v;
}

void Dehner::baue()
{
    rb = std::make_unique<RubberBandStretcher> (static_cast<size_t> (std::lround (rate)), static_cast<size_t> (kanaele),
                                                optionen (einsatz, motor), 1.0, 1.0);
    if (istStrom())
        rb->setMaxProcessSize (stueck);
    angewandtFaktor = 1.0;
    angewandtVerhaeltnis = 1.0;
    verstellt = false;
    seitWechsel = 0;
}

void Dehner::wendeAn() noexcept
{
    // Applied only when input goes in, so the order of setter calls between two process calls
    // does not matter.
    if (faktor != angewandtFaktor)
    {
        rb->setPitchScale (faktor);
        angewandtFaktor = faktor;
        seitWechsel = 0;
    }
    if (verhaeltnis != angewandtVerhaeltnis)
    {
        rb->setTimeRatio (verhaeltnis);
        angewandtVerhaeltnis = verhaeltnis;
        seitWechsel = 0;
    }
    if (faktor != 1.0 || verhaeltnis != 1.0)
        verstellt = true;
}

void Dehner::frisch (bool mitVorlauf)
{
    if (rb == nullptr)
        return;
    if (! istStrom())
    {
        nullstellen (mitVorlauf);
        rb->reset();
        return;
    }
    // The library's reset keeps traces of an earlier transposition or speed: only a new
    // instance gives the same bits as a fresh one.
    if (verstellt)
        baue();
    else
        rb->reset();
    seitWechsel = 0;
    nullstellen (mitVorlauf);
}

void Dehner::nullstellen (bool mitVorlauf) noexcept
{
    fehlend = 0;
    lesePos = 0;
    fuellung = 0;
    verwerfen = 0;
    gesammelt = 0;
    eingespeist = 0;
    stilleIn = std::numeric_limits<std::int64_t>::max() / 2;   // a fresh library remembers nothing
    if (! istStrom())
        return;
    // The library's start pad goes in with the first input, at the transposition then in force,
    // so a factor set after leere acts as one set before it.
    vorlaufOffen = true;
    if (mitVorlauf)
    {
        // The reported latency as silence ahead of the library's output.
        for (auto& kanal : ring)
            std::fill (kanal.begin(), kanal.end(), 0.0f);
        fuellung = latenz;
    }
}

void Dehner::leereImStrom() noexcept
{
    if (rb == nullptr || ! istStrom())
        return;
    // Longer than anything the library remembers: its latency and two analysis windows. Silence
    // that already went in counts; the resampler must have run at the transposition in force.
    const std::int64_t spuelen = latenz + spuelZugabe;
    if (stilleIn >= spuelen && eingeschwungen())
        return;
    // The stream then goes on where a fresh instance's would stand on the library's frame grid
    // (a whole number of rasters since its start), so sounds come out where they would after a
    // fresh start.
    std::int64_t entnommen = 0, gespuelt = 0;
    while (((stilleIn < spuelen || ! eingeschwungen()) && gespuelt < 2 * spuelen + 8 * stueck)
           || eingespeist % raster != 0)
    {
        const int k = static_cast<int> (std::min<std::int64_t> (stueck, raster - eingespeist % raster));
        gespuelt += k;
        fuettere (nullptr, 0, k, true);
        // The ring is emptied as it fills, so the library never has to hold output back.
        entnommen += fuellung;
        lesePos = 0;
        fuellung = 0;
    }
    // As if the stream had gone on for `spuelen` samples of silence: that much output is
    // consumed; what the ring gave beyond it comes back as silence, what it lacked is dropped
    // from the library's next output.
    const std::int64_t rest = entnommen - gespuelt;
    for (auto& kanal : ring)
        std::fill (kanal.begin(), kanal.end(), 0.0f);
    if (rest >= 0)
        fuellung = static_cast<int> (rest);
    else
        verwerfen += static_cast<int> (-rest);
}

void Dehner::leere()
{
    if (istStrom())
        setVerhaeltnis (1.0);
    frisch (true);
}

void Dehner::hole() noexcept
{
    for (;;)
    {
        const int da = rb->available();
        if (da <= 0)
            return;
        const int frei = ringLaenge - fuellung;
        const int m = std::min ({ da, abholLaenge, verwerfen + frei });
        if (m <= 0)
            return;   // the ring is full: the rest waits in the library
        for (int c = 0; c < kanaele; ++c)
            ausZeiger[(size_t) c] = abholung[(size_t) c].data();
        const int n = static_cast<int> (rb->retrieve (ausZeiger.data(), static_cast<size_t> (m)));
        if (n <= 0)
            return;
        const int von = std::min (verwerfen, n);
        verwerfen -= von;
        const int neu = n - von;
        for (int c = 0; c < kanaele; ++c)
        {
            const float* q = abholung[(size_t) c].data() + von;
            float* r = ring[(size_t) c].data();
            int pos = (lesePos + fuellung) % ringLaenge;
            for (int i = 0; i < neu; ++i)
            {
                const float x = q[i];
                r[pos] = std::isfinite (x) ? x : 0.0f;
                if (++pos == ringLaenge)
                    pos = 0;
            }
        }
        fuellung += neu;
    }
}

void Dehner::fuettere (const float* const* ein, int ab, int anzahl, bool stille) noexcept
{
    if (vorlaufOffen)
    {
        // The library wants this much silence first and gives that much too early output back;
        // both depend on the transposition and speed in force.
        vorlaufOffen = false;
        wendeAn();
        verwerfen = static_cast<int> (rb->getStartDelay());
        const int vorlauf = static_cast<int> (rb->getPreferredStartPad());
        fuettere (nullptr, 0, vorlauf, true);
        eingespeist -= vorlauf;
    }
    eingespeist += anzahl;
    // The library always gets whole blocks of `stueck`: its output then does not depend on how
    // the caller cuts the stream.
    int p = 0;
    while (p < anzahl)
    {
        const int k = std::min (stueck - gesammelt, anzahl - p);
        bool laut = false;
        for (int c = 0; c < kanaele; ++c)
        {
            float* z = sammler[(size_t) c].data() + gesammelt;
            if (stille)
                std::fill (z, z + k, 0.0f);
            else
                // One non-finite sample would ring on in the library's state.
                for (int i = 0; i < k; ++i)
                {
                    const float x = ein[c][ab + p + i];
                    z[i] = std::isfinite (x) ? x : 0.0f;
                    laut = laut || z[i] != 0.0f;
                }
        }
        stilleIn = laut ? 0 : stilleIn + k;
        gesammelt += k;
        p += k;
        if (gesammelt == stueck)
        {
            wendeAn();
            for (int c = 0; c < kanaele; ++c)
                einZeiger[(size_t) c] = sammler[(size_t) c].data();
            rb->process (einZeiger.data(), static_cast<size_t> (stueck), false);
            seitWechsel += stueck;
            gesammelt = 0;
            hole();
        }
    }
}

void Dehner::gib (float* const* aus, int offset, int anzahl) noexcept
{
    const int da = std::min (anzahl, fuellung);
    for (int c = 0; c < kanaele; ++c)
    {
        const float* r = ring[(size_t) c].data();
        float* z = aus[c] + offset;
        int pos = lesePos;
        for (int i = 0; i < da; ++i)
        {
            z[i] = r[pos];
            if (++pos == ringLaenge)
                pos = 0;
        }
        std::fill (z + da, z + anzahl, 0.0f);
    }
    lesePos = (lesePos + da) % ringLaenge;
    fuellung -= da;
    fehlend += anzahl - da;
}

void Dehner::suche (const float* const* ein, int anzahl, double tempo)
{
    if (rb == nullptr || ! istStrom())
        return;
    if (std::isfinite (tempo) && tempo > 0.0)
        setVerhaeltnis (1.0 / tempo);
    frisch (false);
    if (ein != nullptr && anzahl > 0)
        fuettere (ein, 0, anzahl, false);
}

void Dehner::verarbeite (const float* const* ein, int nEin, float* const* aus, int nAus) noexcept
{
    nEin = std::max (nEin, 0);
    nAus = std::max (nAus, 0);
    if (rb == nullptr)
    {
        for (int c = 0; aus != nullptr && c < kanaele; ++c)
            std::fill (aus[c], aus[c] + nAus, 0.0f);
        return;
    }
    if (! istStrom())
    {
        try
        {
            ganzerPuffer (ein, nEin, aus, nAus);
        }
        catch (...)
        {
            // Out of memory in the library: silence rather than a half-written buffer.
            for (int c = 0; c < kanaele; ++c)
                std::fill (aus[c], aus[c] + nAus, 0.0f);
        }
        return;
    }
    if (nEin > 0 && nAus > 0)
        setVerhaeltnis (static_cast<double> (nAus) / static_cast<double> (nEin));
    // Feed and hand out in step, so the ring never holds more than a few blocks.
    int i = 0, o = 0;
    while (i < nEin || o < nAus)
    {
        const int k = std::min (stueck, nEin - i);
        const int ziel = nEin > 0 ? static_cast<int> ((static_cast<std::int64_t> (nAus) * (i + k)) / nEin) : nAus;
        if (k > 0)
            fuettere (ein, i, k, false);
        gib (aus, o, ziel - o);
        i += k;
        o = ziel;
    }
}

void Dehner::spuele (float* const* aus, int nAus) noexcept
{
    nAus = std::max (nAus, 0);
    if (rb == nullptr || ! istStrom())
    {
        for (int c = 0; rb != nullptr && c < kanaele; ++c)
            std::fill (aus[c], aus[c] + nAus, 0.0f);
        return;
    }
    // Silence behind the input at the running speed pushes the pending output out.
    const int nEin = static_cast<int> (std::ceil (nAus / verhaeltnis));
    int i = 0, o = 0;
    while (i < nEin || o < nAus)
    {
        const int k = std::min (stueck, nEin - i);
        const int ziel = nEin > 0 ? static_cast<int> ((static_cast<std::int64_t> (nAus) * (i + k)) / nEin) : nAus;
        if (k > 0)
            fuettere (nullptr, 0, k, true);
        gib (aus, o, ziel - o);
        i += k;
        o = ziel;
    }
}

void Dehner::ganzerPuffer (const float* const* ein, int nEin, float* const* aus, int nAus)
{
    for (int c = 0; c < kanaele; ++c)
        std::fill (aus[c], aus[c] + nAus, 0.0f);
    if (nEin <= 0 || nAus <= 0)
        return;
    // Non-finite input would spread through the library's frames: a cleaned copy goes in.
    std::vector<std::vector<float>> sauber;
    std::vector<const float*> sauberZeiger;
    for (int c = 0; c < kanaele; ++c)
        if (! std::all_of (ein[c], ein[c] + nEin, [] (float x) { return std::isfinite (x); }))
        {
            sauber.resize (static_cast<size_t> (kanaele));
            break;
        }
    if (! sauber.empty())
    {
        for (int c = 0; c < kanaele; ++c)
        {
            sauber[(size_t) c].resize (static_cast<size_t> (nEin));
            std::transform (ein[c], ein[c] + nEin, sauber[(size_t) c].begin(),
                            [] (float x) { return std::isfinite (x) ? x : 0.0f; });
            sauberZeiger.push_back (sauber[(size_t) c].data());
        }
        ein = sauberZeiger.data();
    }

    // A new instance per buffer: the same call gives the same bits every time.
    baue();
    rb->setTimeRatio (static_cast<double> (nAus) / static_cast<double> (nEin));
    rb->setPitchScale (faktor);
    rb->setExpectedInputDuration (static_cast<size_t> (nEin));
    rb->study (ein, static_cast<size_t> (nEin), true);

    std::vector<std::vector<float>> rest (static_cast<size_t> (kanaele), std::vector<float> (abholLaenge));
    int w = 0;
    auto abholen = [&] {
        for (;;)
        {
            const int da = rb->available();
            if (da <= 0)
                return da;
            const int m = std::min (da, abholLaenge);
            // Past the goal the library's output is read and dropped.
            const bool passt = w + m <= nAus;
            for (int c = 0; c < kanaele; ++c)
                ausZeiger[(size_t) c] = passt ? aus[c] + w : rest[(size_t) c].data();
            const int n = static_cast<int> (rb->retrieve (ausZeiger.data(), static_cast<size_t> (m)));
            if (! passt)
                for (int c = 0; c < kanaele; ++c)
                    std::copy_n (rest[(size_t) c].data(), std::max (0, std::min (n, nAus - w)), aus[c] + w);
            w += n;
        }
    };
    constexpr int offlineStueck = 8192;
    for (int p = 0; p < nEin; p += offlineStueck)
    {
        const int k = std::min (offlineStueck, nEin - p);
        for (int c = 0; c < kanaele; ++c)
            einZeiger[(size_t) c] = ein[c] + p;
        rb->process (einZeiger.data(), static_cast<size_t> (k), p + k >= nEin);
        abholen();
    }
    // After the final block available() turns -1 once everything is out.
    for (int runde = 0; runde < 64 && abholen() == 0; ++runde)
        rb->process (einZeiger.data(), 0, true);
    for (int c = 0; c < kanaele; ++c)
        for (int i = 0; i < nAus; ++i)
            if (! std::isfinite (aus[c][i]))
                aus[c][i] = 0.0f;
}
} // namespace kvo::rek
