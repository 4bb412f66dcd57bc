// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/LiveAnzeigen.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "webui/Bruecke.h"
#include "webui/Seitenwert.h"

#include <algorithm>
#include <cmath>

namespace kvo::web
{
namespace
{
// Reads the processor's live values through a set of replaceable functions, shapes them for the
// page and sends them as named messages. Each sender keeps what it last sent, or whether it was
// silent, so unchanged or quiet data does not flood the page. The spectrum also carries its band
// levels from call to call, so its fall speed depends on how often it is called.
constexpr int fftOrdnung = 12;
constexpr int fftPunkte = 1 << fftOrdnung;
} // namespace

// The functions hold the processor by reference, so it must outlive the returned source.
LiveAnzeigen::Quelle LiveAnzeigen::ausProzessor (TesselAudioProcessor& p)
{
    Quelle q;
    q.oszilloskop = [&p] (float* aus) { return p.audioseite().anzeigen().leseOszilloskop (aus); };
    // Sound slots 1..5 are the five tracks; the main sound and the rest are no track.
    q.spielPositionen = [&p] (float* pos, int* spur) {
        const int n = p.audioseite().anzeigen().spielPositionen (pos, nullptr, spur);
        for (int i = 0; i < n; ++i)
            if (spur[i] < 1 || spur[i] > 5)
                spur[i] = 0;
        return n;
    };
    q.spektrumRing = [&p] (float* aus) { p.audioseite().anzeigen().spektrumLesen (aus); };
    q.rate = [&p] { return p.audioseite().rateFuerNachricht(); };
    q.hauptKlang = [&p] { return p.stimmen().klangIn (0); };
    q.rueckwaerts = [&p] {
        auto* r = p.parameter().getParameter (pid::smpReverse);
        // getValue is normalised to 0..1; it is converted to the parameter's own range before the
        // on/off threshold.
        return r != nullptr && r->convertFrom0to1 (r->getValue()) >= 0.5f;
    };
    return q;
}

LiveAnzeigen::LiveAnzeigen (Quelle q, Sender s, Uhr u)
    : quelle (std::move (q)), sender (std::move (s)),
      uhr (u ? std::move (u) : Uhr (&juce::Time::getMillisecondCounterHiRes))
{
    spektrum.fill (-90.0f);
}

// Clearing the sent flag matters as well as the pointer: with no sound loaded, null would equal
// null and the wave would not be sent again.
void LiveAnzeigen::vergiss()
{
    letzteWelle.reset();
    welleGesendet = false;
    himmelStill = false;
}

void LiveAnzeigen::sendeHimmel()
{
    if (! quelle.oszilloskop)
        return;
    // The source must write at most 128 values; the minimum below limits only what is read back.
    std::array<float, 128> werte {};
    const int n = std::min (128, quelle.oszilloskop (werte.data()));
    float spitze = 0.0f;
    for (int i = 0; i < n; ++i)
        spitze = std::max (spitze, std::abs (werte[(std::size_t) i]));
    const double jetzt = uhr();
    if (! (spitze >= 1e-4f))
    {
        // The first silent call sends at once, later ones only after himmelRuheMs has passed.
        // Silence goes out as a plain 0 instead of a list.
        if (himmelStill && jetzt - himmelStillZeit < himmelRuheMs)
            return;
        himmelStill = true;
        himmelStillZeit = jetzt;
        sende ("vornaHimmel", 0);
        return;
    }
    himmelStill = false;
    juce::Array<juce::var> liste;
    liste.ensureStorageAllocated (n);
    for (int i = 0; i < n; ++i)
        liste.add (rundeAuf (werte[(std::size_t) i], 3));
    sende ("vornaHimmel", liste);
}

void LiveAnzeigen::sendePlayheads (bool voll)
{
    std::array<float, 32> pos {};
    std::array<int, 32> spur {};
    const int zahl = quelle.spielPositionen ? juce::jlimit (0, 32, quelle.spielPositionen (pos.data(), spur.data())) : 0;
    const bool rueck = quelle.rueckwaerts && quelle.rueckwaerts();

    juce::Array<juce::var> koepfe;
    std::array<juce::Array<juce::var>, 5> spuren;
    for (int i = 0; i < zahl; ++i)
    {
        const double p = pos[(std::size_t) i];
        // Every head lands in this list, those of tracks included, and is mirrored in reverse:
        // 0.25 becomes 0.75.
        koepfe.add (rundeAuf (rueck ? 1.0 - p : p, 3));
        const int t = spur[(std::size_t) i];
        if (t >= 1 && t <= 5)
            spuren[(std::size_t) t - 1].add (rundeAuf (p, 3)); // track heads are never mirrored
    }
    // There are always five inner lists, empty ones included, because the position tells the
    // track.
    juce::Array<juce::var> spurListe;
    for (auto& s : spuren)
        spurListe.add (s);
    const juce::var spurWert (spurListe), kopfWert (koepfe);

    if (voll || ! koepfeGesendet || ! jsonGleich (spurWert, letzteSpurKoepfe))
    {
        letzteSpurKoepfe = spurWert;
        sende ("vornaSpurKoepfe", spurWert);
    }
    if (voll || ! koepfeGesendet || ! jsonGleich (kopfWert, letztePlayheads))
    {
        letztePlayheads = kopfWert;
        sende ("vornaPlayheads", kopfWert);
    }
    koepfeGesendet = true;
}

juce::var LiveAnzeigen::welleAus (const kvo::SampleDaten* klang, bool rueck)
{
    juce::Array<juce::var> liste;
    if (klang == nullptr || klang->puffer.getNumSamples() == 0 || klang->puffer.getNumChannels() == 0)
        return liste;
    const auto& puffer = klang->puffer;
    const int laenge = puffer.getNumSamples();
    const int n = std::min (laenge, welleMax);
    liste.ensureStorageAllocated (n);
    // Silence returns zeros before the scaling below could blow tiny residue up to full height.
    if (kvo::pruefeKlang (puffer, klang->rate > 0.0 ? klang->rate : 48000.0).zustand == kvo::KlangBefund::still)
    {
        for (int k = 0; k < n; ++k)
            liste.add (0.0);
        return liste;
    }
    const double spitze = std::max ((double) puffer.getMagnitude (0, laenge), 1e-9);
    for (int k = 0; k < n; ++k)
    {
        // In reverse the same slices are read from the back.
        const int m = rueck ? n - 1 - k : k;
        // The product is formed in 64 bits because length times index can exceed an int. Slices
        // join without gaps: 1000 samples in 300 points give 3..5 for m = 1 and 996..999 for the
        // last.
        const int a = (int) ((long long) laenge * m / n);
        const int b = std::min (laenge, std::max ((int) ((long long) laenge * (m + 1) / n), a + 1));
        // Keeps the sign of the strongest sample over all channels, so the result lies in -1..1.
        float bester = 0.0f;
        for (int c = 0; c < puffer.getNumChannels(); ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (puffer.getReadPointer (c, a), b - a);
            if (std::abs (r.getStart()) > std::abs (bester))
                bester = r.getStart();
            if (std::abs (r.getEnd()) > std::abs (bester))
                bester = r.getEnd();
        }
        liste.add (rundeAuf (bester / spitze, 3));
    }
    return liste;
}

void LiveAnzeigen::sendeWelle (bool voll)
{
    auto klang = quelle.hauptKlang ? quelle.hauptKlang() : nullptr;
    const bool rueck = quelle.rueckwaerts && quelle.rueckwaerts();
    // Compares the sound by pointer, not by content, and the direction, since either changes the
    // drawn wave.
    if (! voll && welleGesendet && klang == letzteWelle && rueck == letzteWelleReverse)
        return;
    letzteWelle = klang;
    letzteWelleReverse = rueck;
    welleGesendet = true;
    sende ("vornaWelle", welleAus (klang.get(), rueck));
}

void LiveAnzeigen::spektrumLeeren() { spektrum.fill (-90.0f); }

void LiveAnzeigen::sendeSpektrum()
{
    if (spektrumFft == nullptr)
    {
        spektrumFft = std::make_unique<juce::dsp::FFT> (fftOrdnung);
        // The frequency-only transform works in place and needs twice as many floats as points.
        spektrumPuffer.assign (2 * fftPunkte, 0.0f);
        spektrumFenster.resize (fftPunkte);
        for (int i = 0; i < fftPunkte; ++i)
            spektrumFenster[(std::size_t) i] =
                (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftPunkte));
        spektrumLeeren();
    }
    // The last call left its magnitudes here, and the upper half is work space. With no source
    // set, the zeros read as silence.
    std::fill (spektrumPuffer.begin(), spektrumPuffer.end(), 0.0f);
    if (quelle.spektrumRing)
        quelle.spektrumRing (spektrumPuffer.data());
    juce::FloatVectorOperations::multiply (spektrumPuffer.data(), spektrumFenster.data(), fftPunkte);
    spektrumFft->performFrequencyOnlyForwardTransform (spektrumPuffer.data());
    const float* betrag = spektrumPuffer.data();

    // The floor of 8000 keeps a rate of 0 from giving a zero bin width. At 48000 Hz a bin is about
    // 11.72 Hz.
    const double binHz = std::max (quelle.rate ? quelle.rate() : 48000.0, 8000.0) / fftPunkte;
    const double r = std::pow (2.0, 1.0 / 12.0);
    bool still = true;
    juce::Array<juce::var> werte;
    werte.ensureStorageAllocated (baender);
    for (int j = 0; j < baender; ++j)
    {
        // Bands are spaced evenly by ratio: j = 0 is 20 Hz, j = 119 is 20000 Hz.
        const double f = 20.0 * std::pow (1000.0, j / 119.0);
        // Covers one semitone to each side, without the DC bin and up to half the rate. At 48000
        // Hz, 1000 Hz takes bins 81 to 90.
        const int lo = std::max ((int) std::ceil (f / r / binHz), 1);
        const int hi = std::min ((int) std::floor (f * r / binHz), fftPunkte / 2);
        double leistung = 0.0;
        if (hi >= lo)
        {
            for (int k = lo; k <= hi; ++k)
                leistung += juce::square (betrag[k] / 1024.0);
            // The mean, not the sum, so bands with many bins do not look louder.
            leistung /= (hi - lo + 1);
        }
        else
        {
            // Low bands can fall between bins: 20 Hz at 48000 gives lo 2 and hi 1, so bins 1 and 2
            // are blended at 1.71. The limit 2047 keeps i + 1 within the result.
            const double x = juce::jlimit (1.0, 2047.0, f / binHz);
            const int i = (int) x;
            const double t = x - i;
            leistung = juce::square ((betrag[i] * (1.0 - t) + betrag[i + 1] * t) / 1024.0);
        }
        // A full-scale sine peaks at 1024 (4096 / 4 under this window), which the division makes 0
        // dB. The tiny addend keeps the logarithm finite at zero power.
        const float pegel = (float) std::max (10.0 * std::log10 (leistung + 1e-12), -90.0);
        auto& band = spektrum[(std::size_t) j];
        // Rises at once but falls by at most 1.2 dB a call: -20 dB followed by silence shows
        // -21.2. A non-finite level counts as -90.
        band = std::max (band - 1.2f, std::isfinite (pegel) ? pegel : -90.0f);
        still = still && band <= -89.5f;
        werte.add (rundeGanzGerade (band));
    }
    // The first silent frame still goes out, so the page ends on the floor; repeats are held back.
    if (! (still && spektrumStill))
        sende ("vornaSpektrum", werte);
    spektrumStill = still;
}
} // namespace kvo::web
