// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Hall.h"

#include "Kern/Stimmen/Klemme.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adds reverb to the dry signal with eight delay lines that feed back into each other through a
// lossless mixing matrix. The input passes a pre-delay and optional allpass diffusers, then feeds
// both the early reflections and the lines; their sum is high-passed and scaled by the mix.
// setGroesse turns one size value into decay gains, damping, pre-delay and reflection spacing.
// bereite sizes the buffers for the largest size, so verarbeite can glide the size without
// allocating. bereite must run before any sound is processed.
constexpr std::array<float, Hall::anzahlLinien> basisMs { 40.0f, 49.0f, 58.0f, 67.0f, 77.0f, 89.0f, 102.0f, 119.0f };
constexpr std::array<float, Hall::anzahlLinien> eingangL { 1.0f, 0.7f, -0.4f, 0.9f, -0.8f, 0.5f, 0.6f, -0.3f };
constexpr std::array<float, Hall::anzahlLinien> eingangR { 0.3f, -0.6f, 0.9f, 0.4f, 0.8f, -0.9f, 0.5f, 1.0f };
// Left and right weight the lines differently, so even a mono input gives two different reverb
// channels.
constexpr std::array<float, Hall::anzahlLinien> ausgangL { 0.9f, -0.5f, 0.8f, 0.3f, -0.7f, 1.0f, -0.4f, 0.6f };
constexpr std::array<float, Hall::anzahlLinien> ausgangR { 0.4f, 0.9f, -0.6f, 1.0f, 0.5f, -0.3f, 0.8f, -0.7f };
constexpr std::array<float, Hall::anzahlLinien> modRateHz { 0.91f, 1.079f, 1.248f, 1.417f, 1.586f, 1.755f, 1.924f, 2.093f };
constexpr int modulierteLinien = 4;

constexpr std::array<float, Hall::anzahlFruehe> fruehMsL { 4.3f, 9.7f, 16.1f, 23.3f, 31.7f, 41.3f, 52.9f, 66.1f };
// The last value, 71.3 ms, is also the basis of fruehGroesse in bereite. A longer tap would need a
// bigger buffer, as the read index wraps only once.
constexpr std::array<float, Hall::anzahlFruehe> fruehMsR { 6.1f, 12.3f, 19.7f, 27.1f, 36.1f, 46.9f, 58.7f, 71.3f };
constexpr std::array<float, Hall::anzahlFruehe> fruehGain { 1.0f, -0.82f, 0.71f, -0.60f, 0.52f, -0.44f, 0.36f, -0.29f };

constexpr std::array<float, Hall::anzahlDiffusoren> diffMsL { 1.7f, 3.1f, 5.3f, 8.9f, 13.7f, 21.1f };
constexpr std::array<float, Hall::anzahlDiffusoren> diffMsR { 2.3f, 3.7f, 6.1f, 10.3f, 15.1f, 23.9f };
// Has to stay below 1 in magnitude, or the allpass feedback would grow.
constexpr float allpassGain = 0.62f;

// Trial division by odd numbers up to the square root; t <= n / t avoids the overflow that t * t
// could cause. For 49 the loop reaches t = 7 and finds the divisor.
bool istPrim (int n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    for (int t = 3; t <= n / t; t += 2)
        if (n % t == 0)
            return false;
    return true;
}

// Prime lengths keep the echo patterns of the lines from lining up.
int naechstePrimzahl (int start)
{
    // At 48 kHz the 40 ms line starts at 1920 and ends up at 1931, the next prime.
    for (int i = 0; i < 512; ++i)
        if (istPrim (start + i))
            return start + i;
    return start;
}

// Coefficient of a one-pole smoother, for x = 1 / (time constant in samples) or 2 pi * cutoff /
// rate.
float einsMinusExp (float x) { return 1.0f - std::exp (-x); }

float zwischen (float von, float bis, float u) { return von + (bis - von) * u; }

float zehnHoch (float x) { return std::pow (10.0f, x); }
} // namespace

void Hall::bereite (double neueRate)
{
    rate = neueRate > 0.0 ? static_cast<float> (neueRate) : 48000.0f;
    modTiefe = 0.0022f * rate;
    const int modGanz = static_cast<int> (modTiefe);

    for (std::size_t k = 0; k < anzahlLinien; ++k)
    {
        const int gerundet = static_cast<int> (std::lround (basisMs[k] * 0.001f * rate));
        const int l = naechstePrimzahl (std::max (2, std::max (16, gerundet)));
        laenge[k] = static_cast<float> (l);
        // Room for the length plus the largest modulation: at 48 kHz 1931 + 105 + 8 = 2044, while
        // the furthest read lies about 2036.6 samples back.
        linienGroesse[k] = l + modGanz + 8;
        linie[k].assign (static_cast<std::size_t> (linienGroesse[k]), 0.0f);
    }

    // Fits the longest pre-delay that setGroesse can choose, 28 ms.
    vorGroesse = 4 + static_cast<int> (0.028f * rate);
    vorL.assign (static_cast<std::size_t> (vorGroesse), 0.0f);
    vorR.assign (static_cast<std::size_t> (vorGroesse), 0.0f);
    fruehGroesse = 8 + static_cast<int> (0.0713f * rate);
    fruehL.assign (static_cast<std::size_t> (fruehGroesse), 0.0f);
    fruehR.assign (static_cast<std::size_t> (fruehGroesse), 0.0f);

    auto diffusorLaenge = [this] (float ms)
    { return std::max (1, naechstePrimzahl (std::max (2, static_cast<int> (ms * 0.001f * rate)))); };
    for (std::size_t s = 0; s < anzahlDiffusoren; ++s)
    {
        diffLaengeL[s] = diffusorLaenge (diffMsL[s]);
        diffLaengeR[s] = diffusorLaenge (diffMsR[s]);
        diffL[s].assign (static_cast<std::size_t> (diffLaengeL[s]), 0.0f);
        diffR[s].assign (static_cast<std::size_t> (diffLaengeR[s]), 0.0f);
    }

    constexpr float zweiPi = 6.283185307f;
    mixGlaettung = einsMinusExp (1.0f / (0.08f * rate));
    nassHpKoeff = einsMinusExp (zweiPi * 110.0f / rate);
    tiefEinpol = einsMinusExp (zweiPi * 45.0f / rate);
    modGlaettung = einsMinusExp (1.0f / (0.05f * rate));
    for (std::size_t k = 0; k < anzahlLinien; ++k)
        modSchritt[k] = modRateHz[k] / rate;

    leere();
    // Both glides jump to their targets, so the first block starts at the set values. setGroesse
    // has to follow the sizing above because it uses laenge, rate and vorGroesse.
    mixIst = mixZiel;
    groesseIst = groesseZiel;
    setGroesse (groesseIst);
    leere();
}

// NaN keeps the previous target: the glides would carry it into the network for good.
void Hall::setMixZiel (float mix) { mixZiel = kvo::klemmeOder (mix, 0.0f, 1.0f, mixZiel); }

void Hall::setGroesseZiel (float groesse) { groesseZiel = kvo::klemmeOder (groesse, 0.0f, 1.0f, groesseZiel); }

// Time in seconds in which the tail falls by 60 dB: 1.15 s at size 0, 2.99 s at 0.5 and 7.8 s at
// 1.
float Hall::nachhallzeit() const { return std::max (abklingBasis * abklingFaktor, 0.05f); }

void Hall::setGroesse (float groesse)
{
    // NaN would turn into lengths through float-to-int conversions.
    const float x = kvo::klemmeOder (groesse, 0.0f, 1.0f, groesseIst);
    // Two straight segments that share their values at 0.5, so nothing jumps there when the size
    // glides across. A size of 0.25 gives u = 0.5, and with it a base of 1.55 and a factor of 1.3.
    if (x < 0.5f)
    {
        const float u = 2.0f * x;
        abklingBasis = zwischen (1.44f, 1.66f, u);
        abklingFaktor = zwischen (0.8f, 1.8f, u);
        hochVerhaeltnis = zwischen (0.62f, 0.58f, u);
        vorVerzMs = zwischen (8.0f, 16.0f, u);
        fruehBreite = zwischen (0.45f, 0.7f, u);
        fruehPegel = zwischen (0.9f, 0.7f, u);
    }
    else
    {
        const float u = 2.0f * (x - 0.5f);
        abklingBasis = zwischen (1.66f, 1.95f, u);
        abklingFaktor = zwischen (1.8f, 4.0f, u);
        hochVerhaeltnis = zwischen (0.58f, 0.55f, u);
        vorVerzMs = zwischen (16.0f, 28.0f, u);
        fruehBreite = zwischen (0.7f, 1.0f, u);
        fruehPegel = zwischen (0.7f, 0.55f, u);
    }

    const float t = nachhallzeit();
    const float tHoch = std::max (hochVerhaeltnis * t, 0.02f);
    const float tTief = std::max (0.88f * t, 0.02f);
    float summe = 0.0f;
    for (std::size_t k = 0; k < anzahlLinien; ++k)
    {
        const float l = laenge[k];
        // Gain per pass that makes every line lose 60 dB in t seconds regardless of its length.
        // For 1931 samples at 48 kHz and t = 2.99 s it is about 0.911.
        const float g = zehnHoch (-3.0f * l / (t * rate));
        rueck[k] = g;
        summe += g;
        // r is the extra loss of the highs per pass. The one-pole with coefficient 2r / (r + 1)
        // has gain 1 at DC and exactly r at Nyquist; r = 0.5 gives 0.667.
        const float r = std::clamp (zehnHoch (-3.0f * l / (tHoch * rate)) / std::max (g, 1e-6f), 1e-4f, 0.999f);
        daempfKoeff[k] = 2.0f * r / (r + 1.0f);
        // Likewise for the lows: verarbeite subtracts 1 - q of the low band, which leaves a gain
        // of q at DC and lets the bass decay in 0.88 of the time.
        const float q = std::clamp (zehnHoch (-3.0f * l / (tTief * rate)) / std::max (g, 1e-6f), 1e-4f, 1.0f);
        tiefKoeff[k] = 1.0f - q;
    }
    const float mittel = summe / 8.0f;
    // Longer tails pile up more energy, so the input is turned down to balance it: a mean feedback
    // of 0.9 gives about 0.39.
    eingangsGain = 0.9f * std::sqrt (std::max (0.0f, 1.0f - mittel * mittel));

    // Kept below the buffer length so that a single wrap in verarbeite yields a valid index.
    vorVerz = std::max (0, std::min (vorGroesse - 2, static_cast<int> (vorVerzMs * 0.001f * rate)));

    const float breite = std::max (fruehBreite, 0.05f);
    for (std::size_t k = 0; k < anzahlFruehe; ++k)
    {
        fruehVerzL[k] = static_cast<int> (breite * fruehMsL[k] * 0.001f * rate);
        fruehVerzR[k] = static_cast<int> (breite * fruehMsR[k] * 0.001f * rate);
    }
}

void Hall::leere()
{
    for (std::size_t k = 0; k < anzahlLinien; ++k)
    {
        std::fill (linie[k].begin(), linie[k].end(), 0.0f);
        linienSchreib[k] = 0;
        daempfZustand[k] = 0.0f;
        tiefZustand[k] = 0.0f;
        modWert[k] = 0.0f;
        modZiel[k] = 0.0f;
        // Staggered phases make the modulated lines pick new targets at different moments, and
        // every call restarts the modulation from the same state.
        modPhase[k] = 0.17f * static_cast<float> (k);
        zufall[k] = static_cast<std::uint32_t> (k) * 0x9e3779b1u ^ 0x9e3779b9u;
    }
    std::fill (vorL.begin(), vorL.end(), 0.0f);
    std::fill (vorR.begin(), vorR.end(), 0.0f);
    vorSchreib = 0;
    std::fill (fruehL.begin(), fruehL.end(), 0.0f);
    std::fill (fruehR.begin(), fruehR.end(), 0.0f);
    fruehSchreib = 0;
    for (std::size_t s = 0; s < anzahlDiffusoren; ++s)
    {
        std::fill (diffL[s].begin(), diffL[s].end(), 0.0f);
        std::fill (diffR[s].begin(), diffR[s].end(), 0.0f);
        diffIndexL[s] = 0;
        diffIndexR[s] = 0;
    }
    nassHpL = 0.0f;
    nassHpR = 0.0f;
}

void Hall::verarbeite (juce::AudioBuffer<float>& puffer)
{
    const int frames = puffer.getNumSamples();
    const int kanaele = puffer.getNumChannels();
    // Exact comparison with 0 works because verarbeite snaps mixIst to 0 at the end of a fade-out.
    if (frames <= 0 || kanaele <= 0 || (mixZiel == 0.0f && mixIst == 0.0f))
        return;
    // Not prepared: nothing to run the network on.
    if (linie[0].empty() || vorL.empty() || fruehL.empty())
        return;

    float* links = puffer.getWritePointer (0);
    float* rechts = kanaele > 1 ? puffer.getWritePointer (1) : nullptr;

    for (int n = 0; n < frames; ++n)
    {
        mixIst += (mixZiel - mixIst) * mixGlaettung;
        if (mixZiel == 0.0f && mixIst < 1e-5f)
            mixIst = 0.0f;

        // setGroesse is costly, so the size moves once every 32 samples and by at most 0.002. The
        // full range takes 500 steps, a third of a second at 48 kHz.
        if (zaehler % 32u == 0u && groesseIst != groesseZiel)
        {
            groesseIst += std::clamp (groesseZiel - groesseIst, -0.002f, 0.002f);
            if (std::abs (groesseZiel - groesseIst) < 1e-4f)
                groesseIst = groesseZiel;
            setGroesse (groesseIst);
        }
        ++zaehler;

        const float einL = links[n];
        // With one channel the right input is a copy of the left, and the right result is dropped
        // at the end.
        const float einR = rechts != nullptr ? rechts[n] : einL;

        // Pre-delay.
        const auto vi = static_cast<std::size_t> (vorSchreib);
        // Written before reading, so a pre-delay of 0 returns the current sample.
        vorL[vi] = einL;
        vorR[vi] = einR;
        int lese = vorSchreib - vorVerz;
        if (lese < 0)
            lese += vorGroesse;
        float l = vorL[static_cast<std::size_t> (lese)];
        float r = vorR[static_cast<std::size_t> (lese)];
        if (++vorSchreib >= vorGroesse)
            vorSchreib = 0;
        // Stops a bad sample before the diffusers, whose feedback would hold it indefinitely.
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            l = 0.0f;
            r = 0.0f;
        }

        if (diffusionAn)
        {
            for (std::size_t s = 0; s < anzahlDiffusoren; ++s)
            {
                auto& bl = diffL[s];
                auto& il = diffIndexL[s];
                // Each buffer is as long as its delay, so the slot at the index holds the value
                // from one full round ago and is then overwritten. An impulse of 1 leaves as -0.62
                // at once and as 0.6156 one round later.
                const float vl = bl[static_cast<std::size_t> (il)] - allpassGain * l;
                bl[static_cast<std::size_t> (il)] = l + allpassGain * vl;
                l = vl;
                if (++il >= diffLaengeL[s])
                    il = 0;

                auto& br = diffR[s];
                auto& ir = diffIndexR[s];
                const float vr = br[static_cast<std::size_t> (ir)] - allpassGain * r;
                br[static_cast<std::size_t> (ir)] = r + allpassGain * vr;
                r = vr;
                if (++ir >= diffLaengeR[s])
                    ir = 0;
            }
        }

        // Early reflections.
        fruehL[static_cast<std::size_t> (fruehSchreib)] = l;
        fruehR[static_cast<std::size_t> (fruehSchreib)] = r;
        float frL = 0.0f, frR = 0.0f;
        for (std::size_t k = 0; k < anzahlFruehe; ++k)
        {
            int pl = fruehSchreib - fruehVerzL[k];
            if (pl < 0)
                pl += fruehGroesse;
            int pr = fruehSchreib - fruehVerzR[k];
            if (pr < 0)
                pr += fruehGroesse;
            frL += fruehGain[k] * fruehL[static_cast<std::size_t> (pl)];
            frR += fruehGain[k] * fruehR[static_cast<std::size_t> (pr)];
        }
        if (++fruehSchreib >= fruehGroesse)
            fruehSchreib = 0;
        frL *= fruehPegel * 0.42f;
        frR *= fruehPegel * 0.42f;

        // Line reads with slow random modulation on the first four lines.
        std::array<float, anzahlLinien> o {};
        // All lines are read before any is written, since the matrix needs the outputs of all
        // eight from the same moment.
        for (std::size_t k = 0; k < anzahlLinien; ++k)
        {
            float versatz = 0.0f;
            if (k < modulierteLinien)
            {
                modPhase[k] += modSchritt[k];
                // The phase serves only as a timer: each overflow draws a new random target.
                if (modPhase[k] >= 1.0f)
                {
                    modPhase[k] -= 1.0f;
                    zufall[k] = zufall[k] * 0x19660du + 0x3c6ef35fu;
                    // The upper 24 bits fit a float exactly and are mapped to -1..1.
                    modZiel[k] = static_cast<float> (zufall[k] >> 8) / 16777215.0f * 2.0f - 1.0f;
                }
                // Glides with a 50 ms time constant, because a jump in the read position would
                // click.
                modWert[k] += (modZiel[k] - modWert[k]) * modGlaettung;
                versatz = modWert[k] * modTiefe;
            }
            const int groesse = linienGroesse[k];
            float pos = static_cast<float> (linienSchreib[k]) - laenge[k] - versatz;
            while (pos < 0.0f)
                pos += static_cast<float> (groesse);
            int i0 = static_cast<int> (pos);
            const float bruch = pos - static_cast<float> (i0);
            // A tiny negative pos plus groesse can round to groesse itself, one past the end.
            if (i0 >= groesse)
                i0 -= groesse;
            const int i1 = i0 + 1 >= groesse ? 0 : i0 + 1;
            const auto& b = linie[k];
            const float a = b[static_cast<std::size_t> (i0)];
            o[k] = a + (b[static_cast<std::size_t> (i1)] - a) * bruch;
        }

        // Fast Walsh-Hadamard transform, normalised to stay lossless.
        std::array<float, anzahlLinien> m = o;
        // Sums and differences over distances 1, 2 and 4 spread every line into all others. o
        // stays unmixed, as the outputs below tap it.
        for (std::size_t schritt = 1; schritt < anzahlLinien; schritt *= 2)
            for (std::size_t i = 0; i < anzahlLinien; i += 2 * schritt)
                for (std::size_t j = i; j < i + schritt; ++j)
                {
                    const float a = m[j];
                    const float b = m[j + schritt];
                    m[j] = a + b;
                    m[j + schritt] = a - b;
                }

        for (std::size_t k = 0; k < anzahlLinien; ++k)
        {
            // 0.35355338 is 1 / sqrt(8) and cancels the gain of the three stages, so that only
            // rueck and the two filters set the decay.
            const float x = 0.5f * eingangsGain * (eingangL[k] * l + eingangR[k] * r) + rueck[k] * (m[k] * 0.35355338f);
            daempfZustand[k] += (x - daempfZustand[k]) * daempfKoeff[k];
            tiefZustand[k] += (daempfZustand[k] - tiefZustand[k]) * tiefEinpol;
            float y = daempfZustand[k] - tiefZustand[k] * tiefKoeff[k];
            // The filter states are cleared too, or they would bring the bad value back with the
            // next sample. The test precedes the clamp, which would let a NaN through.
            if (! std::isfinite (y))
            {
                y = 0.0f;
                daempfZustand[k] = 0.0f;
                tiefZustand[k] = 0.0f;
            }
            y = std::clamp (y, -8.0f, 8.0f);
            // Keeps a fading tail from sinking into denormal numbers, which can be very slow to
            // compute.
            if (std::abs (y) < 1e-25f)
                y = 0.0f;
            auto& w = linienSchreib[k];
            linie[k][static_cast<std::size_t> (w)] = y;
            if (++w >= linienGroesse[k])
                w = 0;
        }

        float nassL = frL, nassR = frR;
        float summeL = 0.0f, summeR = 0.0f;
        for (std::size_t k = 0; k < anzahlLinien; ++k)
        {
            summeL += ausgangL[k] * o[k];
            summeR += ausgangR[k] * o[k];
        }
        nassL += 0.35f * summeL;
        nassR += 0.35f * summeR;
        // Tracks what lies below about 110 Hz and subtracts it, which amounts to a first-order
        // high-pass on the wet signal.
        nassHpL += (nassL - nassHpL) * nassHpKoeff;
        nassL -= nassHpL;
        nassHpR += (nassR - nassHpR) * nassHpKoeff;
        nassR -= nassHpR;

        // The reverb is added on top: the dry signal keeps its full level at any mix.
        links[n] += mixIst * 2.4f * nassL;
        if (rechts != nullptr)
            rechts[n] += mixIst * 2.4f * nassR;
    }
}
