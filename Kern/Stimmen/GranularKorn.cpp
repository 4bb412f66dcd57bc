// SPDX-License-Identifier: GPL-3.0-or-later
// The grain kernel of the granular voice: starting one grain and playing all grains for one sample.
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/Paar.h"
#include "Kern/Stimmen/Vektorfunktionen.h"

#include <algorithm>
#include <cmath>
#include <limits>

using granular_detail::klemme;
using kvo::umlauf;

namespace
{
constexpr float pi = 3.14159265358979323846f;
constexpr double unisonoMs[7] = { 1.1, 2.3, 3.1, 4.3, 5.3, 6.7, 7.9 };
constexpr double unisonoAnteil[7] = { 0.4, 0.75, 0.55, 1.0, 0.3, 0.85, 0.6 };
constexpr double stufenKehrwert[6] = { 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125 };

inline float kubisch (const float* d, int im1, int i0, int i1, int i2, float t) noexcept
{
    const float ym1 = d[im1], y0 = d[i0], y1 = d[i1], y2 = d[i2];
    const float a = y2 - y1 - ym1 + y0;
    return ((ym1 - y0 - a + a * t) * t + (y1 - ym1)) * t + y0;
}

// The raised cosine of the window's fades: the library's cosine in the exact form, the own
// polynomial in the fast one.
template <kvo::Rechenart art>
inline float hann (float x) noexcept
{
    if constexpr (art == kvo::Rechenart::genau)
        return 0.5f - 0.5f * std::cos (x);
    else
        return kvo::ersteSpur (kvo::hannVier (kvo::vier (x)));
}

// The Hann and the square window need no position.
inline bool mitLage (int form) noexcept { return form == 1 || form == 3 || form == 4 || form == 5; }

// The forms' shape over the grain at age t, applied to the fades' value w.
inline float formWert (float w, float t, float N, int form) noexcept
{
    const float g = N <= 1.0f ? 0.0f : klemme (t / N, 0.0f, 1.0f);
    switch (form)
    {
        case 1: return w * (1.0f - std::abs (2.0f * g - 1.0f));
        case 3: return w * (1.0f - g);
        case 4: return w * g;
        default: return w * std::exp (-6.908f * g);
    }
}

template <kvo::Rechenart art>
inline float fensterWert (float t, float N, float F, int form) noexcept
{
    float w = 1.0f;
    const float f = std::max (F, 1.0f);
    if (t < F)
        w = hann<art> (pi * t / f);
    else if (N - F < t)
        w = hann<art> (pi * (N - t) / f);
    return mitLage (form) ? formWert (w, t, N, form) : w;
}

// fensterWert for the ages alter .. alter + anzahl - 1 into w (room for anzahl rounded up to four);
// the fast form four ages at a time, each lane with the operations of the single value.
template <kvo::Rechenart art>
inline void fensterStrecke (std::int32_t alter, float N, float F, int form, int anzahl, float* w) noexcept
{
    if constexpr (art == kvo::Rechenart::genau)
    {
        for (int i = 0; i < anzahl; ++i)
            w[i] = fensterWert<art> (static_cast<float> (alter + i), N, F, form);
    }
    else
    {
        const float f = std::max (F, 1.0f);
        const kvo::Vier vf = kvo::vier (f), vF = kvo::vier (F), vN = kvo::vier (N), vNF = kvo::vier (N - F),
                        vpi = kvo::vier (pi), eins = kvo::vier (1.0f);
        for (int i = 0; i < anzahl; i += 4)
        {
            const kvo::Vier t = kvo::folge (alter + i);
            const kvo::Vier steigend = vpi * t / vf, fallend = vpi * (vN - t) / vf;
            const kvo::Vier h = kvo::hannVier (kvo::unter (t, vF, steigend, fallend));
            // t < F: the rise; N - F < t: the fall; else 1
            kvo::sichereVier (w + i, kvo::unter (t, vF, h, kvo::unter (vNF, t, h, eins)));
        }
        if (mitLage (form))
            for (int i = 0; i < anzahl; ++i)
                w[i] = formWert (w[i], static_cast<float> (alter + i), N, form);
    }
}
} // namespace

float Granular::fenster (float t, float N, float F, int form, kvo::Rechenart art) noexcept
{
    return art == kvo::Rechenart::genau ? fensterWert<kvo::Rechenart::genau> (t, N, F, form)
                                        : fensterWert<kvo::Rechenart::schnell> (t, N, F, form);
}

float Granular::leseKubisch (int kanal, double pos, int stufe) const noexcept
{
    stufe = klemme (stufe, 0, anzahlStufen - 1);
    kanal = klemme (kanal, 0, 1);
    const int s = 1 << stufe;
    const int n = ringLaenge >> stufe;
    if (n < 1)
        return 0.0f;
    const double c = umlauf ((pos + 31.0 * s - 31.0) / s, static_cast<double> (n));
    const int i = static_cast<int> (c);
    const auto t = static_cast<float> (c - i);
    const int im1 = i == 0 ? n - 1 : i - 1;
    const int i1 = i + 1 < n ? i + 1 : i + 1 - n;
    const int i2 = i + 2 < n ? i + 2 : (i + 2 - n) % n;
    return kubisch (ringe[stufe].getReadPointer (kanal), im1, i, i1, i2, t);
}

void Granular::starteKorn() noexcept
{
    if (ringLaenge < 1)
        return;
    int slot = -1;
    for (int i = 0; i < anzahlKoerner; ++i)
    {
        if (! koerner[i].aktiv)
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return;

    const bool mitQuelle = quelleLaenge > 1;
    const double ringL = static_cast<double> (ringLaenge);
    const auto rateF = static_cast<float> (rate);

    // Unison spread of this grain.
    const int U = klemme<std::int32_t> (unisono, 1, 8);
    const float v = klemme (verstimmung, 0.0f, 1.0f);
    const int u = unisonoIndex;
    float unisonoPegel = 1.0f;
    double verstimmungsFaktor = 1.0;
    double verzoegerung = 0.0;
    bool festesPan = false;
    float pan = 0.0f;
    if (U >= 2)
    {
        unisonoPegel = 1.0f / std::sqrt (static_cast<float> (U));
        if (u >= 1)
        {
            const int mU = std::min (u - 1, 6);
            const float H = static_cast<float> (mU / 2 + 1) / static_cast<float> (std::max (U / 2, 1));
            const float s = (mU % 2) != 0 ? -1.0f : 1.0f;
            verstimmungsFaktor = std::exp2 (static_cast<double> (v * 50.0f * s * H) / 1200.0);
            verzoegerung = (unisonoMs[mU] * 0.001 * rate + unisonoAnteil[mU] * 0.03 * rate) * v;
            festesPan = true;
            pan = s * (0.85f + 0.15f * H);
        }
    }

    Korn k;
    k.aktiv = true;
    k.alter = 0;

    float o = rueckwaertsP;
    if (mitQuelle)
        o = std::max (o, rueckwaertsMin);

    const float f = std::exp2 ((2.0f * kornZufall (10) - 1.0f) * 0.25f);
    const float laengenPegel = 1.0f / std::sqrt (std::max (f, 0.01f));
    const bool rueck = o > kornZufall (3);

    double p;
    if (mitQuelle)
    {
        const int zahl = klemme<std::int32_t> (notenZahl, 0, 8);
        std::int32_t note = letzteNote;
        if (zahl >= 1)
            note = noten[klemme (static_cast<int> (kornZufall (204) * static_cast<float> (zahl)), 0, zahl - 1)];
        p = std::exp2 (static_cast<double> (note - quelleGrundton) / 12.0 + static_cast<double> (oktavVersatz))
            * tonhoehe * verstimmungsFaktor;
        if (oktavChance > 0.0f && oktavChance > kornZufall (205))
            p *= 2.0;
    }
    else
    {
        p = tonhoehe * verstimmungsFaktor;
    }
    // Even the shortest grain must travel at most a quarter of the ring, or it would run into the
    // write position; ratios beyond that are far above anything audible anyway.
    const double pGrenze = ringL * 0.25 / 32.0;
    if (! (p <= pGrenze))
        p = pGrenze;
    if (! (p >= 0.0))
        p = 0.0;

    k.schritt = rueck ? -p : p;
    k.stufe = p <= 1.0 ? 0 : klemme (static_cast<int> (std::ceil (std::log2 (p) - 1.0e-6)), 0, 5);

    const double pMin1 = std::max (p, 1.0);
    double L = static_cast<double> (klemme (kornLaenge, 32.0f, std::numeric_limits<float>::max())) * f;
    if (L * pMin1 > ringL * 0.25)
        L = ringL * 0.25 / pMin1;
    k.laenge = static_cast<float> (std::max (L, 32.0));

    const int formAlt = klemme<std::int32_t> (fensterFormAlt, 0, 5);
    const int formHaupt = klemme<std::int32_t> (fensterForm, 0, 5);
    k.form = (fensterAltChance > 0.0f && fensterAltChance > kornZufall (8)) ? formAlt : formHaupt;

    float K, a;
    if (k.form == 0)
    {
        K = k.laenge / 2.0f;
        a = 0.006f * rateF;
    }
    else
    {
        K = std::min (0.006f * rateF, k.laenge / 2.0f);
        a = static_cast<float> (kurzeFlanke);
    }
    const float flanke = K <= a ? K : K - (K - a) * klemme (kante, 0.0f, 1.0f);
    k.einblenden = k.ausblenden = flanke;

    float e;
    if (k.form == 0)
    {
        e = 1.0f - (2.0f * flanke / k.laenge) * 0.625f;
    }
    else
    {
        float summe = 0.0f;
        for (int j = 0; j < 64; ++j)
        {
            const float w = fenster ((static_cast<float> (j) + 0.5f) / 64.0f * k.laenge, k.laenge, flanke, k.form, rechenart);
            summe += w * w;
        }
        e = summe / 64.0f;
    }
    const float energiePegel = klemme (std::sqrt (0.375f / std::max (e, 0.02f)), 0.25f, 2.5f);

    const float x = festesPan ? pan : klemme ((2.0f * kornZufall (4) - 1.0f) * panBreite, -1.0f, 1.0f);
    const float gesamt = std::sqrt (2.0f) * energiePegel * laengenPegel * unisonoPegel;
    k.pegelL = std::sqrt ((1.0f - x) / 2.0f) * gesamt;
    k.pegelR = std::sqrt ((1.0f + x) / 2.0f) * gesamt;
    k.tiefpassAn = false;

    if (mitQuelle)
    {
        if (pegelZufallDb > 0.0f)
        {
            // Held at +100 dB: a wider spread would overflow the gain; -100 dB and below is silence.
            const float g = std::min ((2.0f * kornZufall (202) - 1.0f) * pegelZufallDb, 100.0f);
            const float faktor = g <= -100.0f ? 0.0f : std::pow (10.0f, g / 20.0f);
            k.pegelL *= faktor;
            k.pegelR *= faktor;
        }
        if (tiefpassHz > 0.0f)
        {
            float fc = tiefpassHz * std::exp2 (tiefpassStreuung * (2.0f * kornZufall (203) - 1.0f));
            if (! (fc >= 40.0f))
                fc = 40.0f;
            else if (fc > 0.45f * rateF)
                fc = 0.45f * rateF;
            const double W = std::tan (3.14159265358979323846 * static_cast<double> (fc) / rate);
            const double d = 1.0 / ((W + 1.41421356) * W + 1.0);
            k.tpA1 = static_cast<float> (d);
            k.tpA2 = static_cast<float> (d * W);
            k.tpA3 = static_cast<float> (d * W * W);
            k.tiefpassAn = true;
        }
    }

    // Start position: far enough behind the write position that the whole span, the pyramid's
    // filter delay and the cubic read's neighbours stay inside written material.
    const double s2 = static_cast<double> (1 << k.stufe);
    const double weg = pMin1 * static_cast<double> (k.laenge);
    const double G = 16.0 * s2 + weg + 31.0 * (s2 - 1.0);
    if (G + weg > ringL - 4.0)
        return; // the grain cannot fit into this ring at all (absurdly low rates)

    double A;
    if (mitQuelle)
    {
        double q = scanPos + (static_cast<double> (kornZufall (201)) - 0.5) * static_cast<double> (streuung);
        if (q > 1.0)
            q = 2.0 - q;
        else if (q < 0.0)
            q = -q;
        q = klemme (q, 0.0, 1.0);
        A = (1.0 - q) * static_cast<double> (quelleLaenge);
    }
    else
    {
        A = G + (static_cast<double> (versatzStreuung) + 0.005 * rate) * static_cast<double> (kornZufall (5));
    }
    const double B = std::min (std::max (static_cast<double> (gefuellt), G), ringL - 4.0);
    double D = G > A ? G : std::min (B, A);

    // The unison delay and a backwards grain without source reach further into the past; neither
    // may wrap round to the newest material.
    D += verzoegerung;
    const double grenze = (rueck && ! mitQuelle) ? ringL - 4.0 - weg : ringL - 4.0;
    D = std::min (D, grenze);

    double start = umlauf (static_cast<double> (schreibPos) - D, ringL);
    if (rueck && mitQuelle)
        start = umlauf (start + static_cast<double> (k.laenge) * p, ringL);
    k.lesePos = start;

    const float ausgleichAnteil = klemme (ausgleich, 0.0f, 1.0f);
    if (mitQuelle && ausgleichAnteil > 0.0f && quellePegel > 0.0f)
    {
        const double spanne = static_cast<double> (k.laenge) * p * (rueck ? -1.0 : 1.0);
        const int kanaeleProbe = std::min<int> (kanaele, 2);
        float summe = 0.0f;
        for (int j = 0; j < 48; ++j)
        {
            const double pos = umlauf (start + (j + 0.5) / 48.0 * spanne, ringL);
            const int idx = std::min (static_cast<int> (pos), ringLaenge - 1);
            for (int ch = 0; ch < kanaeleProbe; ++ch)
            {
                const float y = ringe[0].getSample (ch, idx);
                summe += y * y;
            }
        }
        const float rms = std::sqrt (summe / static_cast<float> (std::max (kanaeleProbe, 1) * 48));
        if (rms > 1.0e-7f)
        {
            const float db = klemme (20.0f * std::log10 (quellePegel / rms), -12.0f, 24.0f);
            const float faktor = std::pow (10.0f, ausgleichAnteil * db / 20.0f);
            k.pegelL *= faktor;
            k.pegelR *= faktor;
        }
    }

    koerner[slot] = k;
    hoechsterKorn = std::max<std::int32_t> (hoechsterKorn, slot);
}

namespace
{
using kvo::Paar;
using kvo::paar;

// Where grain k reads this sample: its window value, the cubic's fraction and neighbours, and
// the ring channels (both channels share the ring position).
struct KornLesung
{
    float w, t;
    int im1, i0, i1, i2;
    const float* d0;
    const float* d1;
};

// What a grain's read needs each sample, its fixed values worked out once; kept apart from the
// grain so that a loop holding it in locals need not reload them after every store to the sums.
struct KornLauf
{
    double lesePos, schritt, versatz, kehrwert, n;
    const float* d0;
    const float* d1;
    int ganzN;
    std::int32_t alter, ende;
    float laenge, einblenden;
    int form;
};

forcedinline KornLauf lauf (const Korn& k, const juce::AudioBuffer<float>* ringe, int ringLaenge, bool stereo) noexcept
{
    KornLauf l;
    const int s = 1 << k.stufe;
    l.lesePos = k.lesePos;
    l.schritt = k.schritt;
    l.versatz = 31.0 * s;
    // 1/s is exact for a power of two, so the product equals the quotient.
    l.kehrwert = stufenKehrwert[k.stufe];
    l.ganzN = ringLaenge >> k.stufe;
    l.n = static_cast<double> (l.ganzN);
    const auto& ring = ringe[k.stufe];
    l.d0 = ring.getReadPointer (0);
    l.d1 = stereo ? ring.getReadPointer (1) : l.d0;
    l.alter = k.alter;
    l.ende = static_cast<std::int32_t> (k.laenge);
    l.laenge = k.laenge;
    l.einblenden = k.einblenden;
    l.form = k.form;
    return l;
}

// Where a held grain reads this sample, with its window value w.
forcedinline KornLesung lies (const KornLauf& k, float w) noexcept
{
    KornLesung l;
    l.w = w;
    const int n = k.ganzN;
    const double c = umlauf ((k.lesePos + k.versatz - 31.0) * k.kehrwert, k.n);
    l.i0 = static_cast<int> (c);
    l.t = static_cast<float> (c - l.i0);
    l.im1 = l.i0 == 0 ? n - 1 : l.i0 - 1;
    l.i1 = l.i0 + 1 < n ? l.i0 + 1 : l.i0 + 1 - n;
    l.i2 = l.i0 + 2 < n ? l.i0 + 2 : (l.i0 + 2 - n) % n;
    l.d0 = k.d0;
    l.d1 = k.d1;
    return l;
}

// Advances a held grain by one sample and tells whether it still plays.
forcedinline bool weiter (KornLauf& k, double ringL) noexcept
{
    k.lesePos = umlauf (k.lesePos + k.schritt, ringL);
    return ++k.alter < k.ende;
}

// Hands a held grain's moving values back; `spielt` false ends it.
forcedinline void uebernimm (Korn& k, const KornLauf& l, bool spielt) noexcept
{
    k.lesePos = l.lesePos;
    k.alter = l.alter;
    if (! spielt)
        k.aktiv = false;
}

// One sample of grain k, both channels in the lanes of `aus`; the low-pass state sits in z0 and
// z1 (s1 and s2 of each channel) so a caller can keep it in registers. Advances the grain and
// tells whether it still plays.
forcedinline bool kornSchritt (const Korn& k, KornLauf& lf, Paar& z0, Paar& z1, double ringL, float w, Paar& aus) noexcept
{
    const KornLesung l = lies (lf, w);

    // kubisch() for both channels.
    const Paar ym1 = paar (l.d0[l.im1], l.d1[l.im1]), y0 = paar (l.d0[l.i0], l.d1[l.i0]),
               y1 = paar (l.d0[l.i1], l.d1[l.i1]), y2 = paar (l.d0[l.i2], l.d1[l.i2]);
    const Paar tp = paar (l.t);
    const Paar a = y2 - y1 - ym1 + y0;
    const Paar wert = ((ym1 - y0 - a + a * tp) * tp + (y1 - ym1)) * tp + y0;

    Paar x = paar (l.w) * paar (k.pegelL, k.pegelR) * wert;
    if (k.tiefpassAn)
    {
        const Paar d = x - z1;
        const Paar bp = paar (k.tpA1) * z0 + paar (k.tpA2) * d;
        const Paar lp = z1 + paar (k.tpA2) * z0 + paar (k.tpA3) * d;
        z0 = paar (2.0f) * bp - z0;
        z1 = paar (2.0f) * lp - z1;
        x = lp;
    }
    aus = x;
    return weiter (lf, ringL);
}

#if defined(__SSE2__)
// Two grains with the same filter switch side by side: lanes (a left, a right, b left, b right),
// each lane doing exactly what kornSchritt does for its grain and channel.
struct KornPaar
{
    __m128 z0, z1;                    // low-pass state
    __m128 pegel, tpA1, tpA2, tpA3;   // per grain, fixed while it plays

    KornPaar (const Korn& a, const Korn& b) noexcept
        : z0 (_mm_setr_ps (a.tpZustand[0][0], a.tpZustand[1][0], b.tpZustand[0][0], b.tpZustand[1][0])),
          z1 (_mm_setr_ps (a.tpZustand[0][1], a.tpZustand[1][1], b.tpZustand[0][1], b.tpZustand[1][1])),
          pegel (_mm_setr_ps (a.pegelL, a.pegelR, b.pegelL, b.pegelR)),
          tpA1 (_mm_setr_ps (a.tpA1, a.tpA1, b.tpA1, b.tpA1)),
          tpA2 (_mm_setr_ps (a.tpA2, a.tpA2, b.tpA2, b.tpA2)),
          tpA3 (_mm_setr_ps (a.tpA3, a.tpA3, b.tpA3, b.tpA3))
    {
    }

    // The state of grain a (unten) or b as the lanes of one pair.
    void zustand (bool unten, Paar& s1, Paar& s2) const noexcept
    {
        s1.w = unten ? z0 : _mm_movehl_ps (z0, z0);
        s2.w = unten ? z1 : _mm_movehl_ps (z1, z1);
    }

    // One sample of both; `aus` holds a's pair in the low lanes, b's in the high ones.
    forcedinline void schritt (const KornLesung& la, const KornLesung& lb, bool tiefpass, __m128& aus) noexcept
    {
        __m128 ym1, y0, y1, y2;
        if (la.im1 + 1 == la.i0 && la.i0 + 2 == la.i2 && lb.im1 + 1 == lb.i0 && lb.i0 + 2 == lb.i2)
        {
            // No neighbour wraps: the four neighbours of each channel lie side by side, one load
            // each, turned into one vector per neighbour.
            ym1 = _mm_loadu_ps (la.d0 + la.im1);
            y0 = _mm_loadu_ps (la.d1 + la.im1);
            y1 = _mm_loadu_ps (lb.d0 + lb.im1);
            y2 = _mm_loadu_ps (lb.d1 + lb.im1);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);
        }
        else
        {
            auto vier = [&] (int ia, int ib) {
                return _mm_setr_ps (la.d0[ia], la.d1[ia], lb.d0[ib], lb.d1[ib]);
            };
            ym1 = vier (la.im1, lb.im1);
            y0 = vier (la.i0, lb.i0);
            y1 = vier (la.i1, lb.i1);
            y2 = vier (la.i2, lb.i2);
        }
        const __m128 tp = _mm_setr_ps (la.t, la.t, lb.t, lb.t);
        const __m128 a = _mm_add_ps (_mm_sub_ps (_mm_sub_ps (y2, y1), ym1), y0);
        __m128 wert = _mm_add_ps (_mm_sub_ps (_mm_sub_ps (ym1, y0), a), _mm_mul_ps (a, tp));
        wert = _mm_add_ps (_mm_mul_ps (wert, tp), _mm_sub_ps (y1, ym1));
        wert = _mm_add_ps (_mm_mul_ps (wert, tp), y0);

        __m128 x = _mm_mul_ps (_mm_mul_ps (_mm_setr_ps (la.w, la.w, lb.w, lb.w), pegel), wert);
        if (tiefpass)
        {
            const __m128 zwei = _mm_set1_ps (2.0f);
            const __m128 d = _mm_sub_ps (x, z1);
            const __m128 bp = _mm_add_ps (_mm_mul_ps (tpA1, z0), _mm_mul_ps (tpA2, d));
            const __m128 lp = _mm_add_ps (_mm_add_ps (z1, _mm_mul_ps (tpA2, z0)), _mm_mul_ps (tpA3, d));
            z0 = _mm_sub_ps (_mm_mul_ps (zwei, bp), z0);
            z1 = _mm_sub_ps (_mm_mul_ps (zwei, lp), z1);
            x = lp;
        }
        aus = x;
    }
};
#endif

inline void ladeZustand (const Korn& k, Paar& z0, Paar& z1) noexcept
{
    z0 = paar (k.tpZustand[0][0], k.tpZustand[1][0]);
    z1 = paar (k.tpZustand[0][1], k.tpZustand[1][1]);
}

inline void sichereZustand (Korn& k, Paar z0, Paar z1) noexcept
{
    k.tpZustand[0][0] = z0.links();
    k.tpZustand[1][0] = z0.rechts();
    k.tpZustand[0][1] = z1.links();
    k.tpZustand[1][1] = z1.rechts();
}
} // namespace

std::pair<float, float> Granular::rendereKoerner (int kanaeleImBlock) noexcept
{
    return rechenart == kvo::Rechenart::genau ? rendereKoernerMit<kvo::Rechenart::genau> (kanaeleImBlock)
                                              : rendereKoernerMit<kvo::Rechenart::schnell> (kanaeleImBlock);
}

void Granular::rendereKoernerStrecke (int kanaeleImBlock, float* summen, int frames) noexcept
{
    if (rechenart == kvo::Rechenart::genau)
        rendereKoernerStreckeMit<kvo::Rechenart::genau> (kanaeleImBlock, summen, frames);
    else
        rendereKoernerStreckeMit<kvo::Rechenart::schnell> (kanaeleImBlock, summen, frames);
}

template <kvo::Rechenart art>
std::pair<float, float> Granular::rendereKoernerMit (int kanaeleImBlock) noexcept
{
    float summeL = 0.0f, summeR = 0.0f;
    int hoechster = 0;
    const double ringL = static_cast<double> (ringLaenge);
    const bool stereo = kanaeleImBlock > 1;

    const int bis = std::min<int> (hoechsterKorn, anzahlKoerner - 1);
    for (int i = 0; i <= bis; ++i)
    {
        Korn& k = koerner[i];
        if (! k.aktiv)
            continue;
        Paar z0, z1, x;
        ladeZustand (k, z0, z1);
        KornLauf lf = lauf (k, ringe, ringLaenge, stereo);
        const bool spielt =
            kornSchritt (k, lf, z0, z1, ringL, fensterWert<art> (static_cast<float> (lf.alter), lf.laenge, lf.einblenden, lf.form), x);
        uebernimm (k, lf, spielt);
        if (spielt)
            hoechster = i;
        sichereZustand (k, z0, z1);
        summeL += x.links();
        summeR += x.rechts();
    }

    hoechsterKorn = hoechster;
    return { summeL, summeR };
}

template <kvo::Rechenart art>
void Granular::rendereKoernerStreckeMit (int kanaeleImBlock, float* summen, int frames) noexcept
{
    if (frames < 1)
        return;
    std::fill (summen, summen + 2 * frames, 0.0f);
    int hoechster = 0;
    const double ringL = static_cast<double> (ringLaenge);
    const bool stereo = kanaeleImBlock > 1;

    // Grain by grain, each over the whole stretch: no grain starts inside it, so every sample
    // still adds its grains in slot order, exactly as rendereKoerner does.
    const int bis = std::min<int> (hoechsterKorn, anzahlKoerner - 1);
    // Grain k from sample `ab` on, alone; tells whether it still plays at the end.
    // The window values of a grain for the next samples of the stretch, worked out ahead.
    constexpr int fensterBlock = 64;
    const auto fensterVoraus = [frames] (const KornLauf& lf, int ab, float* w) {
        const int anzahl = std::min ({ fensterBlock, frames - ab, lf.ende - lf.alter });
        fensterStrecke<art> (lf.alter, lf.laenge, lf.einblenden, lf.form, anzahl, w);
        return ab + std::max (anzahl, 1);
    };
    auto allein = [&] (Korn& k, Paar z0, Paar z1, int ab) {
        bool spielt = true;
        KornLauf lf = lauf (k, ringe, ringLaenge, stereo);
        alignas (16) float w[fensterBlock];
        for (int j = ab; j < frames && spielt;)
        {
            const int blockEnde = fensterVoraus (lf, j, w);
            for (const int von = j; j < blockEnde && spielt; ++j)
            {
                Paar x;
                spielt = kornSchritt (k, lf, z0, z1, ringL, w[j - von], x);
                kvo::addiereAuf (summen + 2 * j, x);
            }
        }
        uebernimm (k, lf, spielt);
        sichereZustand (k, z0, z1);
        return spielt;
    };
    for (int i = 0; i <= bis; ++i)
    {
        if (! koerner[i].aktiv)
            continue;
        // A copy the sums cannot alias, so its state stays in registers.
        Korn k = koerner[i];
#if defined(__SSE2__)
        // The next playing grain with the same filter switch goes in the high lanes.
        int partner = i + 1;
        while (partner <= bis && ! koerner[partner].aktiv)
            ++partner;
        if (partner <= bis && koerner[partner].tiefpassAn == k.tiefpassAn)
        {
            Korn b = koerner[partner];
            KornPaar zwei (k, b);
            const bool tiefpass = k.tiefpassAn;
            bool spieltA = true, spieltB = true;
            KornLauf laufA = lauf (k, ringe, ringLaenge, stereo), laufB = lauf (b, ringe, ringLaenge, stereo);
            int j = 0;
            alignas (16) float wA[fensterBlock], wB[fensterBlock];
            while (j < frames && spieltA && spieltB)
            {
                // the first of the two to end bounds the run
                const int blockEnde = std::min (fensterVoraus (laufA, j, wA), fensterVoraus (laufB, j, wB));
                for (const int von = j; j < blockEnde && spieltA && spieltB; ++j)
                {
                    __m128 x;
                    zwei.schritt (lies (laufA, wA[j - von]), lies (laufB, wB[j - von]), tiefpass, x);
                    spieltA = weiter (laufA, ringL);
                    spieltB = weiter (laufB, ringL);
                    kvo::addiereAuf (summen + 2 * j, { x });
                    kvo::addiereAuf (summen + 2 * j, { _mm_movehl_ps (x, x) });
                }
            }
            uebernimm (k, laufA, spieltA);
            uebernimm (b, laufB, spieltB);
            Paar a0, a1, b0, b1;
            zwei.zustand (true, a0, a1);
            zwei.zustand (false, b0, b1);
            // At most one of them plays on.
            spieltA = spieltA ? allein (k, a0, a1, j) : (sichereZustand (k, a0, a1), false);
            spieltB = spieltB ? allein (b, b0, b1, j) : (sichereZustand (b, b0, b1), false);
            koerner[i] = k;
            koerner[partner] = b;
            if (spieltA)
                hoechster = i;
            if (spieltB)
                hoechster = partner;
            i = partner;
            continue;
        }
#endif
        Paar z0, z1;
        ladeZustand (k, z0, z1);
        const bool spielt = allein (k, z0, z1, 0);
        koerner[i] = k;
        if (spielt)
            hoechster = i;
    }

    hoechsterKorn = hoechster;
}
