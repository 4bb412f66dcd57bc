// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SampleStimmen.h"
#include "Kern/Stimmen/Befehlssatz.h"
#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/Paar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kvo
{
void SampleStimmen::setSampleDaten (int slot, std::shared_ptr<const SampleDaten> daten)
{
    if (slot < 0 || slot >= slotZahl)
        return;
    klaenge[(size_t) slot].setze (std::move (daten));
}

void SampleStimmen::setSliceSatz (std::shared_ptr<const SliceSatz> satz) { scheiben.setze (std::move (satz)); }

void SampleStimmen::setBlendSpuren (std::shared_ptr<const BlendSpuren> spuren)
{
    blendSpuren.setze (std::move (spuren));
}

void SampleStimmen::raeumeAuf()
{
    for (auto& k : klaenge)
        k.raeumeAuf();
    scheiben.raeumeAuf();
    blendSpuren.raeumeAuf();
}

std::shared_ptr<const SampleDaten> SampleStimmen::klangIn (int slot) const noexcept
{
    if (slot < 0 || slot >= slotZahl)
        return {};
    return klaenge[(size_t) slot].lade();
}

void SampleStimmen::bereite (double ausgabeRate)
{
    rate = ausgabeRate > 0.0 ? std::max (ausgabeRate, 1.0) : 48000.0;
    einblendStandard = std::max (static_cast<int> (std::floor (0.003 * rate)), 1);
    for (auto& v : stimmen)
        v = StimmHalter {};
    berechneBlendPegel();
}

int SampleStimmen::aktiveStimmen() const noexcept
{
    int n = 0;
    for (const auto& v : stimmen)
        n += v.aktiv ? 1 : 0;
    return n;
}

//==============================================================================================
void SampleStimmen::noteAn (int note, float anschlagWert, int gleitQuelle, double gleitZeit)
{
    // Bookkeeping that the voice choice does not read comes first.
    ++notenZaehler;
    vorigeNote = letzteNoteZeit >= 0 ? letzteNote : -1;
    letzteNote = std::clamp (note, 0, 127);
    ++notenRunde[(size_t) letzteNote];
    const bool warSchonGehalten = gehalten[(size_t) letzteNote];
    gehalten[(size_t) letzteNote] = true;
    letzteFrequenz.store (static_cast<float> (440.0 * std::pow (2.0, (note - 69) / 12.0)), std::memory_order_relaxed);

    const int suchbereich = festerSlot >= 0 ? spielStimmen : 16;
    int gewaehlt = -1;
    for (int i = 0; i < suchbereich && gewaehlt < 0; ++i)
        if (! stimmen[(size_t) i].aktiv)
            gewaehlt = i;
    if (gewaehlt < 0)
    {
        float leiseste = 0.0f;
        for (int i = 0; i < suchbereich; ++i)
        {
            const auto& v = stimmen[(size_t) i];
            if (v.losgelassen && v.gespielt >= 1 && (gewaehlt < 0 || v.lautheit() < leiseste))
            {
                gewaehlt = i;
                leiseste = v.lautheit();
            }
        }
    }
    if (gewaehlt < 0)
    {
        gewaehlt = 0;
        for (int i = 1; i < suchbereich; ++i)
            if (stimmen[(size_t) i].alter < stimmen[(size_t) gewaehlt].alter)
                gewaehlt = i;
    }

    auto& v = stimmen[(size_t) gewaehlt];
    if (v.aktiv && v.gespielt >= 1)
        zumAusblenden (v, 4.0);
    v = StimmHalter {};
    starteStimme (v, note, anschlagWert, gleitQuelle, gleitZeit, warSchonGehalten);
}

void SampleStimmen::noteAus (int note)
{
    const int k = std::clamp (note, 0, 127);
    bool nochGehalten = false;
    for (int i = 0; i < spielStimmen; ++i)
    {
        auto& v = stimmen[(size_t) i];
        if (! v.aktiv || v.note != k || v.losgelassen || v.ausblendRest != 0)
            continue;
        if (v.gespielt == 0 && v.warGehalten)
        {
            // The note-off belongs to the earlier strike of a repeated key.
            v.warGehalten = false;
            nochGehalten = true;
            continue;
        }
        v.losgelassen = true;
        if (v.freigabeMs < 20.0f)
        {
            const double ms = std::max (5.0, static_cast<double> (v.freigabeMs) * v.huelle.stand);
            v.ausblendLaenge = v.ausblendRest = std::max (static_cast<int> (std::lround (0.001 * ms * rate)), 1);
        }
        else if (v.huelle.offen)
        {
            v.huelle.stufe = Huellkurve::ausklang;
            v.huelle.offen = false;
        }
    }
    gehalten[(size_t) k] = nochGehalten;
}

void SampleStimmen::zumAusblenden (const StimmHalter& stimme, double ms) noexcept
{
    int ziel = -1;
    for (int i = spielStimmen; i < stimmZahl; ++i)
        if (! stimmen[(size_t) i].aktiv)
        {
            ziel = i;
            break;
        }
    if (ziel < 0)
    {
        ziel = spielStimmen;
        for (int i = spielStimmen + 1; i < stimmZahl; ++i)
            if (stimmen[(size_t) i].lautheit() < stimmen[(size_t) ziel].lautheit())
                ziel = i;
        if (stimmen[(size_t) ziel].lautheit() >= stimme.lautheit())
            return; // the pool is full of louder voices: this one is cut
    }
    auto& p = stimmen[(size_t) ziel];
    p.kopiereStimmWerte (stimme);
    if (p.ausblendRest <= 0)
        p.ausblendLaenge = p.ausblendRest = std::max (static_cast<int> (std::lround (ms * 0.001 * rate)), 1);
}

void SampleStimmen::alleAbblenden() noexcept
{
    gehalten.fill (false);
    const int d = std::max (static_cast<int> (std::lround (0.004 * rate)), 1);
    for (auto& v : stimmen)
    {
        if (! v.aktiv)
            continue;
        v.losgelassen = true;
        if (v.gespielt == 0)
            v.aktiv = false;
        else if (v.ausblendRest <= 0)
            v.ausblendLaenge = v.ausblendRest = d;
        else if (v.ausblendLaenge > d)
        {
            const double x = static_cast<double> (v.ausblendRest) / v.ausblendLaenge;
            v.ausblendLaenge = d;
            v.ausblendRest = std::max (static_cast<int> (std::lround (d * x)), 1);
        }
    }
}

//==============================================================================================
void SampleStimmen::blendPegelFuer (const std::array<float, 5>& gewichte, BlendZiel& ziel) noexcept
{
    float summe = 0.0f, groesstes = 0.0f;
    for (size_t k = 0; k < 5; ++k)
    {
        const float w = klemme (gewichte[k], 0.0f, 1.0f);
        ziel.spur[k] = w <= 0.0f ? 0.0f : std::sin (w * juce::MathConstants<float>::halfPi);
        summe += ziel.spur[k];
        groesstes = std::max (groesstes, w);
    }
    if (summe > 1.0f)
        for (auto& g : ziel.spur)
            g /= summe;
    ziel.trocken = groesstes > 0.0f ? std::max (std::cos (groesstes * juce::MathConstants<float>::halfPi), 0.3f) : 1.0f;
}

void SampleStimmen::berechneBlendPegel() noexcept
{
    BlendZiel z;
    blendPegelFuer (blendGewichte, z);
    blendPegel = z.spur;
    trockenPegel = z.trocken;
}

bool SampleStimmen::schleifeSchalter (int slot) const noexcept
{
    const int s = slot >= 0 && slot < slotZahl ? slots[(size_t) slot].schleife : -1;
    return s < 0 ? schleife : s != 0;
}

void SampleStimmen::rendere (juce::AudioBuffer<float>& ausgabe, int start, int anzahl) noexcept
{
    const juce::ScopedNoDenormals keineDenormalen;
    // Never write outside the host's buffer.
    start = std::max (start, 0);
    anzahl = std::min (anzahl, ausgabe.getNumSamples() - start);
    // Pitch targets are plain fields: NaN or infinity would stay in the glides for good.
    tonZiel = klemmeOder (tonZiel, -128.0, 128.0, 0.0);
    vibratoZiel = klemmeOder (vibratoZiel, -9600.0, 9600.0, 0.0);
    if (! std::isfinite (tonJetzt) || ! std::isfinite (vibratoJetzt) || ! std::isfinite (vibratoPhase))
    {
        tonJetzt = tonZiel;
        vibratoJetzt = vibratoZiel;
        vibratoPhase = 0.0;
    }
    bool ersterTeil = true;
    while (anzahl > 0)
    {
        // While the pitch moves, stretches fit the per-sample offset table.
        int zahl = 0;
        for (; anzahl > 0 && zahl < teileJeGruppe; ++zahl)
        {
            const int teil = tonPfadAktiv() && anzahl > tonBlock ? tonBlock : anzahl;
            planeTeil (gruppe[(size_t) zahl], start, teil, tonFaktoren.data() + zahl * tonBlock);
            start += teil;
            anzahl -= teil;
        }
        // Voice by voice over the group: every output sample lies in one stretch, so the voices
        // still add into it in their order.
        for (auto& v : stimmen)
            for (int t = 0; t < zahl && v.aktiv; ++t)
                rendereStimme (v, ausgabe, gruppe[(size_t) t], ersterTeil && t == 0);
        for (auto& s : slots)
            s.pegelVorher = s.pegel;
        ersterTeil = false;
    }
}

void SampleStimmen::planeTeil (Teil& t, int start, int n, float* tonFaktorTeil) noexcept
{
    uhr += n;
    t.start = start;
    t.anzahl = n;

    t.tonAktiv = tonPfadAktiv();
    t.tonFaktor = t.tonAktiv ? tonFaktorTeil : nullptr;
    if (t.tonAktiv)
    {
        const double kTon = 1.0 - std::exp (-1.0 / (0.005 * rate));
        const double kVib = 1.0 - std::exp (-1.0 / (0.12 * rate));
        for (int j = 0; j < n; ++j)
        {
            tonJetzt += (tonZiel - tonJetzt) * kTon;
            if (std::abs (tonZiel - tonJetzt) < 1e-7)
                tonJetzt = tonZiel;
            vibratoJetzt += (vibratoZiel - vibratoJetzt) * kVib;
            if (std::abs (vibratoZiel - vibratoJetzt) < 1e-5)
                vibratoJetzt = vibratoZiel;
            vibratoPhase += 5.5 / rate;
            if (vibratoPhase >= 1.0)
                vibratoPhase -= 1.0;
            const double versatz =
                std::sin (2.0 * juce::MathConstants<double>::pi * vibratoPhase) * vibratoJetzt * 0.01 + tonJetzt;
            tonVersatz[(size_t) j] = static_cast<float> (versatz);
            tonFaktorTeil[j] = static_cast<float> (std::exp2 (versatz / 12.0));
        }
    }

    t.vorher.spur = blendPegel;
    t.vorher.trocken = trockenPegel;
    BlendZiel ziel;
    blendPegelFuer (blendGewichte, ziel);
    const float schritt = static_cast<float> (n / (0.02 * rate));
    auto bewege = [schritt] (float jetzt, float z) {
        return jetzt < z ? std::min (jetzt + schritt, z) : std::max (jetzt - schritt, z);
    };
    for (size_t k = 0; k < 5; ++k)
        blendPegel[k] = bewege (blendPegel[k], ziel.spur[k]);
    trockenPegel = bewege (trockenPegel, ziel.trocken);
    t.nachher.spur = blendPegel;
    t.nachher.trocken = trockenPegel;

    t.blendAn = ! (t.vorher.trocken == 1.0f && t.nachher.trocken == 1.0f);
    for (size_t k = 0; k < 5 && ! t.blendAn; ++k)
        t.blendAn = t.vorher.spur[k] != 0.0f || t.nachher.spur[k] != 0.0f;
}

namespace
{
// Linear interpolation at `pos` of one channel, 0 outside [0, laenge - 1].
inline float lies (const float* d, int laenge, double pos) noexcept
{
    if (! (pos >= 0.0))
        return 0.0f;
    const int i = static_cast<int> (pos);
    if (i + 1 >= laenge)
        return i == laenge - 1 ? d[i] : 0.0f;
    const float f = static_cast<float> (pos - i);
    return d[i] + (d[i + 1] - d[i]) * f;
}
// Wraps a looping position back into the loop [S, S + L): one step for the common case, the
// remainder beyond, so the cost does not grow with the pitch; a non-finite position stays
// non-finite and ends the voice at the range test.
inline void wendeInSchleife (double& position, bool& geschleift, bool rw, double S, double L, double kehrL) noexcept
{
    if (! rw)
    {
        if (position >= S + L)
        {
            position -= L;
            if (position >= S + L)
                position = S + schnellerRest (position - S, L, kehrL);
            geschleift = true;
        }
    }
    else if (position < S)
    {
        position += L;
        if (position < S)
            position = S + schnellerRest (position - S, L, kehrL);
        geschleift = true;
    }
}

#if defined(__SSE2__)
// Linear interpolation at i + f of a and b (i + 1 must be inside both).
inline Paar zwischen (const float* a, const float* b, int i, Paar f) noexcept
{
    double x, y;
    std::memcpy (&x, a + i, sizeof (x));
    std::memcpy (&y, b + i, sizeof (y));
    const __m128 u = _mm_unpacklo_ps (_mm_castpd_ps (_mm_set_sd (x)), _mm_castpd_ps (_mm_set_sd (y)));
    const __m128 o = _mm_movehl_ps (u, u);
    return { _mm_add_ps (u, _mm_mul_ps (_mm_sub_ps (o, u), f.w)) };
}
#else
inline Paar zwischen (const float* a, const float* b, int i, Paar f) noexcept
{
    return { a[i] + (a[i + 1] - a[i]) * f.l, b[i] + (b[i + 1] - b[i]) * f.r };
}
#endif

// A voice's samples are worked out in two passes: the per-sample logic (loop, fades, envelope,
// read positions) first, then the reads and the mix. Samples the mix pass takes are noted here;
// the rare ones it does not (loop cross-fade, blend reads past a track's end) the logic pass
// renders itself. Each output sample is written once per voice, so the order of the additions
// into the output stays the same.
constexpr int mischBlock = 128;

struct MischPlan
{
    bool gemischt[mischBlock];
    int i[mischBlock];
    float frac[mischBlock];
    float gesamt[mischBlock];
    int bi[mischBlock];
    float bf[mischBlock];
};

struct MischWerte
{
    const float* d0;
    const float* d1;
    const float* dPaare; // d0, d1 side by side, or nullptr
    float* aus0;
    float* aus1; // nullptr for a mono output
    float links, rechts;
    float nKehrwert;
    bool blend;
    int spurZahl;
    const float* spur0[5];
    const float* spur1[5];
    const float* spurPaare[5]; // read only when the source and every track have them
    float spurBasis[5], spurZuwachs[5];
    float trockenVorher, trockenZuwachs;
    float klangPegel;
};

#if defined(__SSE2__)
// Linear interpolation of a and b at i0 + f (lanes 0, 1) and i1 + f (lanes 2, 3): two samples of
// the pair in one register, each lane with the operations of zwischen().
inline __m128 zwischenZwei (const float* a, const float* b, int i0, int i1, __m128 f) noexcept
{
    double x0, y0, x1, y1;
    std::memcpy (&x0, a + i0, sizeof (x0));
    std::memcpy (&y0, b + i0, sizeof (y0));
    std::memcpy (&x1, a + i1, sizeof (x1));
    std::memcpy (&y1, b + i1, sizeof (y1));
    const __m128 t0 = _mm_unpacklo_ps (_mm_castpd_ps (_mm_set_sd (x0)), _mm_castpd_ps (_mm_set_sd (y0)));
    const __m128 t1 = _mm_unpacklo_ps (_mm_castpd_ps (_mm_set_sd (x1)), _mm_castpd_ps (_mm_set_sd (y1)));
    const __m128 u = _mm_movelh_ps (t0, t1);
    const __m128 o = _mm_movehl_ps (t1, t0);
    return _mm_add_ps (u, _mm_mul_ps (_mm_sub_ps (o, u), f));
}

// The same from a pair stored side by side (left, right, left, right, ...): one load gives both
// channels at i and i + 1, in the lane order zwischenZwei builds.
inline __m128 zwischenZwei (const float* paare, int i0, int i1, __m128 f) noexcept
{
    const __m128 a = _mm_loadu_ps (paare + 2 * static_cast<std::ptrdiff_t> (i0));
    const __m128 c = _mm_loadu_ps (paare + 2 * static_cast<std::ptrdiff_t> (i1));
    const __m128 u = _mm_movelh_ps (a, c);
    const __m128 o = _mm_movehl_ps (c, a);
    return _mm_add_ps (u, _mm_mul_ps (_mm_sub_ps (o, u), f));
}

// Contribution of the noted samples k0 (lanes 0, 1) and k1 (lanes 2, 3), which are samples j0, j1
// of the render call.
template <bool paarweise>
forcedinline __m128 beitragZwei (const MischPlan& p, const MischWerte& m, int j0, int j1, int k0, int k1) noexcept
{
    const auto zwei = [] (float a, float b) { return _mm_setr_ps (a, a, b, b); };
    const auto lies = [&] (const float* a, const float* b, const float* paare, int i0, int i1, __m128 f) {
        if constexpr (paarweise)
            return zwischenZwei (paare, i0, i1, f);
        else
            return zwischenZwei (a, b, i0, i1, f);
    };
    __m128 wert = lies (m.d0, m.d1, m.dPaare, p.i[k0], p.i[k1], zwei (p.frac[k0], p.frac[k1]));
    if (m.blend)
    {
        const __m128 anteil = zwei (static_cast<float> (j0) * m.nKehrwert, static_cast<float> (j1) * m.nKehrwert);
        const __m128 bf = zwei (p.bf[k0], p.bf[k1]);
        __m128 summe = _mm_setzero_ps();
        for (int t = 0; t < m.spurZahl; ++t)
        {
            const __m128 gewicht =
                _mm_add_ps (_mm_set1_ps (m.spurBasis[t]), _mm_mul_ps (_mm_set1_ps (m.spurZuwachs[t]), anteil));
            const __m128 spur = lies (m.spur0[t], m.spur1[t], m.spurPaare[t], p.bi[k0], p.bi[k1], bf);
            summe = _mm_add_ps (summe, _mm_mul_ps (gewicht, spur));
        }
        const __m128 trocken =
            _mm_add_ps (_mm_set1_ps (m.trockenVorher), _mm_mul_ps (_mm_set1_ps (m.trockenZuwachs), anteil));
        wert = _mm_add_ps (_mm_mul_ps (trocken, wert), _mm_mul_ps (summe, _mm_set1_ps (m.klangPegel)));
    }
    const __m128 pan = _mm_setr_ps (m.links, m.rechts, m.links, m.rechts);
    return _mm_mul_ps (_mm_mul_ps (zwei (p.gesamt[k0], p.gesamt[k1]), wert), pan);
}

// Samples j, j + 1 of the render call, noted at k, k + 1.
template <bool paarweise>
forcedinline void mischeZwei (const MischPlan& p, const MischWerte& m, int j, int k) noexcept
{
    const __m128 beitrag = beitragZwei<paarweise> (p, m, j, j + 1, k, k + 1);
    // lanes 0, 2 to the left output, 1, 3 to the right
    const __m128 l = _mm_shuffle_ps (beitrag, beitrag, _MM_SHUFFLE (3, 1, 2, 0));
    addiereAuf (m.aus0 + j, { l });
    if (m.aus1 != nullptr)
        addiereAuf (m.aus1 + j, { _mm_movehl_ps (l, l) });
}

// One noted sample alone: lanes 2, 3 repeat lanes 0, 1 and are dropped.
template <bool paarweise>
forcedinline void mischeEins (const MischPlan& p, const MischWerte& m, int j, int k) noexcept
{
    const __m128 beitrag = beitragZwei<paarweise> (p, m, j, j, k, k);
    m.aus0[j] += _mm_cvtss_f32 (beitrag);
    if (m.aus1 != nullptr)
        m.aus1[j] += _mm_cvtss_f32 (_mm_shuffle_ps (beitrag, beitrag, _MM_SHUFFLE (1, 1, 1, 1)));
}

// Mixes the noted samples among [basis, basis + anzahl).
template <bool paarweise>
__attribute__ ((noinline)) void mische (const MischPlan& p, const MischWerte& werte, int basis, int anzahl) noexcept
{
    // A copy the output stores cannot alias, so its values stay in registers.
    const MischWerte m = werte;
    int k = 0;
    for (; k + 1 < anzahl; k += 2)
    {
        if (p.gemischt[k] && p.gemischt[k + 1])
            mischeZwei<paarweise> (p, m, basis + k, k);
        else
            for (int q = k; q < k + 2; ++q)
                if (p.gemischt[q])
                    mischeEins<paarweise> (p, m, basis + q, q);
    }
    if (k < anzahl && p.gemischt[k])
        mischeEins<paarweise> (p, m, basis + k, k);
}

#if defined(__x86_64__) || defined(__i386__)
#define VORNA_AVX_MISCHUNG 1
// The mix pass four samples at a time in 256-bit registers: lanes (L, R) of samples k .. k + 3,
// each lane with the operations and in the order of beitragZwei, so the bits stay the same.
// AVX alone, no FMA: a fused multiply-add would round once where the narrow path rounds twice.

// Both channels of a read at i and i + 1: (a[i], b[i], a[i + 1], b[i + 1]).
template <bool paarweise>
__attribute__ ((target ("avx"))) forcedinline __m128 nachbarn (const float* a, const float* b, const float* paare,
                                                                 int i) noexcept
{
    if constexpr (paarweise)
        return _mm_loadu_ps (paare + 2 * static_cast<std::ptrdiff_t> (i));
    else
    {
        double x, y;
        std::memcpy (&x, a + i, sizeof (x));
        std::memcpy (&y, b + i, sizeof (y));
        return _mm_unpacklo_ps (_mm_castpd_ps (_mm_set_sd (x)), _mm_castpd_ps (_mm_set_sd (y)));
    }
}

// zwischenZwei for four samples: lanes 0, 1 at i[0], lanes 2, 3 at i[1], and so on.
template <bool paarweise>
__attribute__ ((target ("avx"))) forcedinline __m256 zwischenVier (const float* a, const float* b, const float* paare,
                                                                     const int* i, __m256 f) noexcept
{
    const __m256 unten = _mm256_insertf128_ps (_mm256_castps128_ps256 (nachbarn<paarweise> (a, b, paare, i[0])),
                                               nachbarn<paarweise> (a, b, paare, i[2]), 1);
    const __m256 oben = _mm256_insertf128_ps (_mm256_castps128_ps256 (nachbarn<paarweise> (a, b, paare, i[1])),
                                              nachbarn<paarweise> (a, b, paare, i[3]), 1);
    const __m256 u = _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (unten), _mm256_castps_pd (oben)));
    const __m256 o = _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (unten), _mm256_castps_pd (oben)));
    return _mm256_add_ps (u, _mm256_mul_ps (_mm256_sub_ps (o, u), f));
}

// (x[0], x[0], x[1], x[1], ..., x[3], x[3]): one value per sample for both of its lanes.
__attribute__ ((target ("avx"))) forcedinline __m256 doppelt (__m128 x) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_unpacklo_ps (x, x)), _mm_unpackhi_ps (x, x), 1);
}

// Samples j .. j + 3 of the render call, noted at k .. k + 3.
template <bool paarweise>
__attribute__ ((target ("avx"))) forcedinline void mischeVier (const MischPlan& p, const MischWerte& m, __m256 pan,
                                                                int j, int k) noexcept
{
    __m256 wert = zwischenVier<paarweise> (m.d0, m.d1, m.dPaare, p.i + k, doppelt (_mm_loadu_ps (p.frac + k)));
    if (m.blend)
    {
        const __m128 jj = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (j), _mm_setr_epi32 (0, 1, 2, 3)));
        const __m256 anteil = doppelt (_mm_mul_ps (jj, _mm_set1_ps (m.nKehrwert)));
        const __m256 bf = doppelt (_mm_loadu_ps (p.bf + k));
        __m256 summe = _mm256_setzero_ps();
        for (int t = 0; t < m.spurZahl; ++t)
        {
            const __m256 gewicht =
                _mm256_add_ps (_mm256_set1_ps (m.spurBasis[t]), _mm256_mul_ps (_mm256_set1_ps (m.spurZuwachs[t]), anteil));
            const __m256 spur = zwischenVier<paarweise> (m.spur0[t], m.spur1[t], m.spurPaare[t], p.bi + k, bf);
            summe = _mm256_add_ps (summe, _mm256_mul_ps (gewicht, spur));
        }
        const __m256 trocken =
            _mm256_add_ps (_mm256_set1_ps (m.trockenVorher), _mm256_mul_ps (_mm256_set1_ps (m.trockenZuwachs), anteil));
        wert = _mm256_add_ps (_mm256_mul_ps (trocken, wert), _mm256_mul_ps (summe, _mm256_set1_ps (m.klangPegel)));
    }
    const __m256 beitrag = _mm256_mul_ps (_mm256_mul_ps (doppelt (_mm_loadu_ps (p.gesamt + k)), wert), pan);
    // (L0, L1, R0, R1 | L2, L3, R2, R3), then the lefts and the rights of all four
    const __m256 s = _mm256_shuffle_ps (beitrag, beitrag, _MM_SHUFFLE (3, 1, 2, 0));
    const __m128 vorn = _mm256_castps256_ps128 (s), hinten = _mm256_extractf128_ps (s, 1);
    _mm_storeu_ps (m.aus0 + j, _mm_add_ps (_mm_loadu_ps (m.aus0 + j), _mm_movelh_ps (vorn, hinten)));
    if (m.aus1 != nullptr)
        _mm_storeu_ps (m.aus1 + j, _mm_add_ps (_mm_loadu_ps (m.aus1 + j), _mm_movehl_ps (hinten, vorn)));
}

// mische() with four samples per step where all four are noted.
template <bool paarweise>
__attribute__ ((target ("avx"), noinline)) void mischeAvx (const MischPlan& p, const MischWerte& werte, int basis,
                                                           int anzahl) noexcept
{
    const MischWerte m = werte; // as in mische()
    // Built once: put together in the loop, its halves would go through memory every step.
    const __m128 lr = _mm_setr_ps (m.links, m.rechts, m.links, m.rechts);
    const __m256 pan = _mm256_insertf128_ps (_mm256_castps128_ps256 (lr), lr, 1);
    int k = 0;
    for (; k + 3 < anzahl; k += 4)
    {
        if (p.gemischt[k] && p.gemischt[k + 1] && p.gemischt[k + 2] && p.gemischt[k + 3])
            mischeVier<paarweise> (p, m, pan, basis + k, k);
        else
            for (int q = k; q < k + 4; ++q)
                if (p.gemischt[q])
                    mischeEins<paarweise> (p, m, basis + q, q);
    }
    for (; k < anzahl; ++k)
        if (p.gemischt[k])
            mischeEins<paarweise> (p, m, basis + k, k);
}
#endif

// What the steady step loop of a voice reads, and the state it moves.
struct RuhigWerte
{
    double S, L, kehrL, X, b, startPosition, blendSkala;
    const float* tonFaktor; // nullptr while the pitch path rests
    int lo, hi, kuerzesteSpur, ausblendLaenge;
    bool mitSpuren, mitBlend, rw, losgelassen;
    float halten, nKehrwert, pegelVorher, pegelNachher, stimmPegel;
};

struct RuhigZustand
{
    double position;
    int gespielt;
    int ausblendRest;
    bool geschleift;
    bool aktiv;
};

// The steady state of a looping voice: no fade but the fade-out, the envelope holding, no glide or
// retrigger. Each sample does what the full steps would and is noted for the mix pass; the first
// sample it does not take (cross-fade, range end, a track's end) it leaves untouched but for the
// wrap, which the full steps then find done. Returns that sample (c1 when all are taken). Its own
// function, so the few values it moves stay in registers.
__attribute__ ((noinline)) int ruhigeSchritte (const RuhigWerte& w, RuhigZustand& z, MischPlan& plan, int j, int c0,
                                               int c1, int& fertig) noexcept
{
    // Locals: the plan's stores could otherwise alias every field of w.
    const double S = w.S, L = w.L, kehrL = w.kehrL, X = w.X, b = w.b, SL = S + L;
    const double lo = w.lo, hiMinus1 = w.hi - 1;
    const double startPosition = w.startPosition, blendSkala = w.blendSkala;
    const float* const tonFaktor = w.tonFaktor;
    const int kuerzesteSpur = w.kuerzesteSpur;
    const bool rw = w.rw, mitSpuren = w.mitSpuren;
    const float halten = w.halten;
    const double spurGrenze = static_cast<double> (kuerzesteSpur) - 1.0;
    double lage[mischBlock];
    double position = z.position;
    bool geschleift = z.geschleift;
    const int rest = z.ausblendRest;
    // The fade-out ends the voice after its last sample; so does a released voice at zero.
    int bis = c1;
    bool endet = false;
    if (rest > 0 && c1 - j >= rest)
    {
        bis = j + rest;
        endet = true;
    }
    else if (rest <= 0 && w.losgelassen && halten <= 0.0f)
    {
        bis = j + 1;
        endet = true;
    }

    // Read positions first; the gains, which need no position, after.
    const int anfang = j;
    // Four samples a step: the positions as partial sums of the increments (in an order of their
    // own, a few units in the last place from the running sum), tested together. A step with a
    // wrap, a range edge, a cross-fade or a track's end is left to the loop below.
    {
        const __m128d vSL = _mm_set1_pd (SL), vS = _mm_set1_pd (S), vLo = _mm_set1_pd (lo), vHi = _mm_set1_pd (hiMinus1),
                      vX = _mm_set1_pd (X), vStart = _mm_set1_pd (startPosition), vSkala = _mm_set1_pd (blendSkala),
                      vGrenze = _mm_set1_pd (spurGrenze),
                      vBetrag = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const bool ueberblendTest = X > 0.0 && geschleift;
        // all tests passed in both lanes of l
        const auto frei = [&] (__m128d l) {
            __m128d ok = _mm_and_pd (_mm_cmpge_pd (l, vLo), _mm_cmplt_pd (l, vHi));
            ok = _mm_and_pd (ok, rw ? _mm_cmpge_pd (l, vS) : _mm_cmplt_pd (l, vSL));
            if (ueberblendTest)
                ok = _mm_and_pd (ok, _mm_cmpge_pd (rw ? _mm_sub_pd (vSL, l) : _mm_sub_pd (l, vS), vX));
            if (mitSpuren)
                ok = _mm_and_pd (ok, _mm_cmplt_pd (_mm_mul_pd (_mm_and_pd (_mm_sub_pd (l, vStart), vBetrag), vSkala), vGrenze));
            return ok;
        };
        const __m128d vb = _mm_set1_pd (b), null = _mm_setzero_pd();
        for (; j + 4 <= bis; j += 4)
        {
            // increments (d0, d1) and (d2, d3)
            __m128d d01 = vb, d23 = vb;
            if (tonFaktor != nullptr)
            {
                const __m128 f = _mm_loadu_ps (tonFaktor + j);
                d01 = _mm_mul_pd (vb, _mm_cvtps_pd (f));
                d23 = _mm_mul_pd (vb, _mm_cvtps_pd (_mm_movehl_ps (f, f)));
            }
            const __m128d p = _mm_set1_pd (position);
            const __m128d s01 = _mm_add_pd (d01, _mm_shuffle_pd (d01, d01, 1)); // d0 + d1 in both
            const __m128d s23 = _mm_add_pd (d23, _mm_shuffle_pd (d23, d23, 1));
            const __m128d a = _mm_add_pd (p, _mm_unpacklo_pd (null, d01));                     // p, p + d0
            const __m128d c = _mm_add_pd (p, _mm_add_pd (s01, _mm_unpacklo_pd (null, d23))); // p + s01, p + (s01 + d2)
            if (_mm_movemask_pd (_mm_and_pd (frei (a), frei (c))) != 3)
                break;
            _mm_storeu_pd (lage + (j - anfang), a);
            _mm_storeu_pd (lage + (j - anfang) + 2, c);
            position += _mm_cvtsd_f64 (_mm_add_pd (s01, s23));
        }
    }
    for (; j < bis; ++j)
    {
        wendeInSchleife (position, geschleift, rw, S, L, kehrL);
        if (! (position >= lo && position < hiMinus1))
            break;
        if (X > 0.0 && geschleift && (rw ? SL - position : position - S) < X)
            break;
        // the test bi + 1 < kuerzesteSpur on bi = floor (bp), bp >= 0; NaN fails it
        if (mitSpuren && ! (std::abs (position - startPosition) * blendSkala < spurGrenze))
            break;
        lage[j - anfang] = position;
        position += tonFaktor != nullptr ? b * static_cast<double> (tonFaktor[j]) : b;
    }
    const int lauf = j - anfang;

    // Read indices and fractions of the run, two samples per register with the conversions of
    // the single-sample steps.
    const int erster = anfang - c0;
    std::memset (plan.gemischt + erster, 1, static_cast<size_t> (lauf));
    const __m128d betrag = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d start = _mm_set1_pd (startPosition), skala = _mm_set1_pd (blendSkala);
    const auto teile = [] (__m128d x, int* ganz, float* bruch) {
        const __m128i g = _mm_cvttpd_epi32 (x);
        const __m128 r = _mm_cvtpd_ps (_mm_sub_pd (x, _mm_cvtepi32_pd (g)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (ganz), g);
        _mm_storel_pi (reinterpret_cast<__m64*> (bruch), r);
    };
    int q = 0;
    for (; q + 1 < lauf; q += 2)
    {
        const __m128d x = _mm_loadu_pd (lage + q);
        teile (x, plan.i + erster + q, plan.frac + erster + q);
        if (mitSpuren)
            teile (_mm_mul_pd (_mm_and_pd (_mm_sub_pd (x, start), betrag), skala), plan.bi + erster + q,
                   plan.bf + erster + q);
    }
    if (q < lauf)
    {
        const __m128d x = _mm_load_sd (lage + q);
        int ganz[2];
        float bruch[2];
        teile (x, ganz, bruch);
        plan.i[erster + q] = ganz[0];
        plan.frac[erster + q] = bruch[0];
        if (mitSpuren)
        {
            teile (_mm_mul_pd (_mm_and_pd (_mm_sub_pd (x, start), betrag), skala), ganz, bruch);
            plan.bi[erster + q] = ganz[0];
            plan.bf[erster + q] = bruch[0];
        }
    }
    if (w.mitBlend && ! mitSpuren) // the mix pass reads them while blending; set so nothing reads garbage
        for (q = 0; q < lauf; ++q)
        {
            plan.bi[erster + q] = 0;
            plan.bf[erster + q] = 0.0f;
        }

    // Gain of each taken sample: envelope, fade-out, slot ramp; four lanes at a time, each with
    // the single-sample operations.
    const auto gewinn = [&] (int m) {
        float a = 1.0f;
        a *= halten;
        if (rest - m > 0)
            a *= glattStufe (static_cast<float> (rest - m) / static_cast<float> (w.ausblendLaenge));
        const float wiederhol = 1.0f;
        const float anteil = static_cast<float> (anfang + m) * w.nKehrwert;
        const float kSlot = w.pegelVorher + (w.pegelNachher - w.pegelVorher) * anteil;
        return a * w.stimmPegel * wiederhol * kSlot;
    };
    q = 0;
    float* const gesamt = plan.gesamt + (anfang - c0);
    // The run stops at the fade-out's end, so either every sample of it fades or none does.
    const bool blendet = rest > 0;
    const __m128 eins = _mm_set1_ps (1.0f), null = _mm_setzero_ps();
    const __m128 laenge = _mm_set1_ps (static_cast<float> (w.ausblendLaenge));
    const __m128 h = _mm_set1_ps (halten), sp = _mm_set1_ps (w.stimmPegel);
    const __m128 pv = _mm_set1_ps (w.pegelVorher), dp = _mm_set1_ps (w.pegelNachher - w.pegelVorher);
    const __m128 nk = _mm_set1_ps (w.nKehrwert);
    for (; q + 3 < lauf; q += 4)
    {
        __m128 a = _mm_mul_ps (eins, h);
        if (blendet)
        {
            const __m128i r = _mm_sub_epi32 (_mm_set1_epi32 (rest - q), _mm_setr_epi32 (0, 1, 2, 3));
            __m128 x = _mm_div_ps (_mm_cvtepi32_ps (r), laenge);
            x = _mm_min_ps (_mm_max_ps (x, null), eins);
            const __m128 x3 = _mm_mul_ps (_mm_mul_ps (x, x), x);
            const __m128 x6 = _mm_sub_ps (_mm_mul_ps (x, _mm_set1_ps (6.0f)), _mm_set1_ps (15.0f));
            const __m128 innen = _mm_add_ps (_mm_mul_ps (x, x6), _mm_set1_ps (10.0f));
            a = _mm_mul_ps (a, _mm_mul_ps (x3, innen));
        }
        const __m128i jj = _mm_add_epi32 (_mm_set1_epi32 (anfang + q), _mm_setr_epi32 (0, 1, 2, 3));
        const __m128 anteil = _mm_mul_ps (_mm_cvtepi32_ps (jj), nk);
        const __m128 kSlot = _mm_add_ps (pv, _mm_mul_ps (dp, anteil));
        _mm_storeu_ps (gesamt + q, _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (a, sp), eins), kSlot));
    }
    for (; q < lauf; ++q)
        gesamt[q] = gewinn (q);

    if (lauf > 0)
    {
        fertig = anfang + lauf;
        z.gespielt = std::min (z.gespielt + lauf, std::max (z.gespielt, 16777216));
    }
    if (rest > 0)
        z.ausblendRest = rest - lauf;
    if (endet && j == bis)
        z.aktiv = false;
    z.position = position;
    z.geschleift = geschleift;
    return j;
}
#endif
} // namespace

void SampleStimmen::rendereStimme (StimmHalter& v, juce::AudioBuffer<float>& ausgabe, const Teil& strecke, bool slotRampe) noexcept
{
    const int start = strecke.start, n = strecke.anzahl;
    const bool tonAktiv = strecke.tonAktiv, blendAn = strecke.blendAn;
    const BlendZiel& vorher = strecke.vorher;
    const BlendZiel& nachher = strecke.nachher;
    const float* const tonFaktor = strecke.tonFaktor;
    const SampleDaten* k = v.klang.get();
    if (k == nullptr || k->puffer.getNumSamples() < 1 || k->puffer.getNumChannels() < 1)
    {
        v.aktiv = false;
        return;
    }
    const int laenge = k->puffer.getNumSamples();
    const int klangKanaele = k->puffer.getNumChannels();
    const bool slotGueltig = v.slot >= 0 && v.slot < slotZahl;
    const SlotWerte* sw = slotGueltig ? &slots[(size_t) v.slot] : nullptr;

    int lo, hi;
    if (v.scheibe)
    {
        lo = std::clamp (v.scheibenAnfang, 0, laenge);
        hi = std::clamp (std::min (v.scheibenEnde, laenge), 0, laenge);
    }
    else
    {
        lo = std::clamp (v.bereichAnfang, 0, laenge);
        hi = std::clamp (v.bereichEnde, 0, laenge);
    }

    const int r = grundton >= 0 ? grundton : k->grundton;
    const bool scheibeNachNote = v.scheibe && slicesNachNote;
    const double halbtoene = v.cent / 100.0 + (sw != nullptr ? sw->oktave : 0) * 12.0
                             + (scheibeNachNote ? v.tonSprung + oktave * 12.0
                                                : v.note - r + oktave * 12.0 + v.tonSprung);
    double b = std::exp2 (halbtoene / 12.0) * k->rate / rate;
    if (v.rueckwaerts)
        b = -b;
    const double betragB = std::abs (b);

    float p = sw != nullptr ? klemmeOder (sw->pan, -1.0f, 1.0f, 0.0f) : 0.0f;
    if (v.panVersatz != 0.0f)
        p = std::clamp (p + v.panVersatz, -1.0f, 1.0f);
    const float links = p > 0.0f ? 1.0f - p : 1.0f;
    const float rechts = p < 0.0f ? 1.0f + p : 1.0f;

    bool schleifeAktiv = v.schleifeAn && ! v.scheibe && hi > lo + 16;
    const double L = v.schleifenLaenge;
    const double X = v.ueberblendLaenge;
    const double S = v.schleifenStart;
    const double kehrL = 1.0 / L;
    const bool schalterAn = schleifeSchalter (v.slot);

    const double H = std::max (static_cast<double> (kantenSamples), static_cast<double> (std::lround (0.003 * rate)));
    const int F = std::max (static_cast<int> (std::lround (0.005 * rate)), 16);
    // The slot gain ramps over the call's first stretch only.
    const float pegelVorher = sw != nullptr ? klemmeOder (slotRampe ? sw->pegelVorher : sw->pegel, 0.0f, 64.0f, 0.0f) : 1.0f;
    const float pegelNachher = sw != nullptr ? klemmeOder (sw->pegel, 0.0f, 64.0f, 0.0f) : 1.0f;

    const int ausKanaele = ausgabe.getNumChannels();
    float* const* aus = ausgabe.getArrayOfWritePointers();
    const float* quelle[2] = { k->puffer.getReadPointer (0), k->puffer.getReadPointer (std::min (1, klangKanaele - 1)) };

    const BlendSpuren* bs = blendAn ? v.blend.get() : nullptr;
    const double blendSkala = bs != nullptr ? bs->rate / k->rate : 1.0;
    // The tracks this voice mixes, compacted so the sample loop only visits those.
    int spurZahl = 0;
    int spurNummer[5] = {};
    const float* spurDaten[5][2] = {};
    const float* spurPaare[5] = {};
    int spurLaenge[5] = {};
    if (bs != nullptr)
        for (int m = 0; m < 5; ++m)
        {
            const auto& spur = bs->spuren[(size_t) m];
            if (bs->vorhanden[(size_t) m] && ((v.blendMaske >> m) & 1) != 0
                && (vorher.spur[(size_t) m] > 0.0f || nachher.spur[(size_t) m] > 0.0f) && spur.getNumSamples() > 1
                && spur.getNumChannels() >= 2)
            {
                spurNummer[spurZahl] = m;
                spurDaten[spurZahl][0] = spur.getReadPointer (0);
                spurDaten[spurZahl][1] = spur.getReadPointer (1);
                spurLaenge[spurZahl] = spur.getNumSamples();
                const auto& paare = bs->paare[(size_t) m];
                spurPaare[spurZahl] = paare.size() == 2 * (size_t) spur.getNumSamples() ? paare.data() : nullptr;
                ++spurZahl;
            }
        }

    const float nKehrwert = 1.0f / static_cast<float> (n);
    const double spanne = (hi - lo) / 3.0;

    // Weight ramps of the mixed tracks, prepared once per call.
    float spurBasis[5] = {}, spurZuwachs[5] = {};
    for (int t = 0; t < spurZahl; ++t)
    {
        const int m = spurNummer[t];
        spurBasis[t] = vorher.spur[(size_t) m];
        spurZuwachs[t] = nachher.spur[(size_t) m] - vorher.spur[(size_t) m];
    }
    int kuerzesteSpur = std::numeric_limits<int>::max();
    for (int t = 0; t < spurZahl; ++t)
        kuerzesteSpur = std::min (kuerzesteSpur, spurLaenge[t]);
    const float trockenVorher = vorher.trocken;
    const float trockenZuwachs = nachher.trocken - vorher.trocken;
    const float klangPegel = k->pegel;

    // The voice's state lives in locals during the loop (the output writes could otherwise alias
    // it) and goes back at the end.
    double position = v.position;
    int gespielt = v.gespielt;
    int einblendLaenge = v.einblendLaenge;
    bool geschleift = v.geschleift;
    int ausblendRest = v.ausblendRest;
    double gleitRest = v.gleitRest;
    int wiederholungen = v.wiederholungen;
    int wiederholZaehler = v.wiederholZaehler;
    Huellkurve huelle = v.huelle;
    bool aktiv = true;

    const bool rw = v.rueckwaerts;
    const bool einblendGlatt = v.einblendGlatt;
    const bool randBlende = v.scheibe || v.beschnitten || v.rueckwaerts;
    const bool randBeiNull = (v.scheibe || v.beschnitten) && kantenSamples >= 1;
    const bool vorneOffen = v.rueckwaerts || lo != 0;
    const bool losgelassen = v.losgelassen;
    const int ausblendLaenge = v.ausblendLaenge;
    const int wiederholPeriode = v.wiederholPeriode;
    const float stimmPegel = v.pegel;
    const float korrelation = v.korrelation;
    const double startPosition = v.startPosition;
    const double wiederholPosition = v.wiederholPosition;
    const double gleitSchritt = v.gleitSchritt;
    const double kehrB = 1.0 / betragB;
    const double Pmax = std::max (H, 1.0);
    const int Q = std::min (kantenSamples, std::max ((hi - lo) / 3, 1));

    const float* const d0 = quelle[0];
    const float* const d1 = quelle[1];
    float* const aus0 = ausKanaele > 0 ? aus[0] + start : nullptr;
    float* const aus1 = ausKanaele > 1 ? aus[1] + start : nullptr;

#if defined(__SSE2__)
    // Whether the mix pass may take this call's samples: stereo or mono output, and every blend
    // weight on or off for the whole call (the weights are monotonic in j, so the ends decide).
    bool mischbar = aus0 != nullptr && ausKanaele <= 2;
    MischWerte mw; // the track arrays are read up to spurZahl only
    mw.spurZahl = 0;
    mw.d0 = d0;
    mw.d1 = d1;
    mw.dPaare = k->paare.size() == 2 * (size_t) laenge ? k->paare.data() : nullptr;
    bool paarweise = mw.dPaare != nullptr;
    mw.aus0 = aus0;
    mw.aus1 = aus1;
    mw.links = links;
    mw.rechts = rechts;
    mw.nKehrwert = nKehrwert;
    mw.blend = bs != nullptr;
    mw.trockenVorher = trockenVorher;
    mw.trockenZuwachs = trockenZuwachs;
    mw.klangPegel = klangPegel;
    {
        const float letzterAnteil = static_cast<float> (n - 1) * nKehrwert;
        for (int t = 0; t < spurZahl && mischbar; ++t)
        {
            const bool amAnfang = spurBasis[t] + spurZuwachs[t] * 0.0f > 0.0f;
            const bool amEnde = spurBasis[t] + spurZuwachs[t] * letzterAnteil > 0.0f;
            if (amAnfang != amEnde)
                mischbar = false;
            else if (amAnfang)
            {
                const int q = mw.spurZahl++;
                mw.spur0[q] = spurDaten[t][0];
                mw.spur1[q] = spurDaten[t][1];
                mw.spurPaare[q] = spurPaare[t];
                paarweise = paarweise && spurPaare[t] != nullptr;
                mw.spurBasis[q] = spurBasis[t];
                mw.spurZuwachs[q] = spurZuwachs[t];
            }
        }
    }
    RuhigWerte ruhig {};
    ruhig.S = S;
    ruhig.L = L;
    ruhig.kehrL = kehrL;
    ruhig.X = X;
    ruhig.b = b;
    ruhig.startPosition = startPosition;
    ruhig.blendSkala = blendSkala;
    ruhig.tonFaktor = tonFaktor;
    ruhig.lo = lo;
    ruhig.hi = hi;
    ruhig.kuerzesteSpur = kuerzesteSpur;
    ruhig.mitSpuren = spurZahl > 0;
    ruhig.mitBlend = bs != nullptr;
    ruhig.ausblendLaenge = ausblendLaenge;
    ruhig.rw = rw;
    ruhig.losgelassen = losgelassen;
    ruhig.nKehrwert = nKehrwert;
    ruhig.pegelVorher = pegelVorher;
    ruhig.pegelNachher = pegelNachher;
    ruhig.stimmPegel = stimmPegel;
#endif
    MischPlan plan;
#if defined(VORNA_AVX_MISCHUNG)
    const bool breit = avxAn();
#endif

    // Once with the mix pass, once without, so the single pass keeps its own tight loop.
    const auto spiele = [&] (auto mitMischung) __attribute__ ((always_inline))
    {
        constexpr bool zweiLaeufe = decltype (mitMischung)::value;
        const int teil = zweiLaeufe ? mischBlock : n;
        for (int c0 = 0; c0 < n && aktiv; c0 += teil)
        {
            const int c1 = std::min (n, c0 + teil);
            [[maybe_unused]] int fertig = c0;
            for (int j = c0; j < c1; ++j)
            {
#if defined(__SSE2__)
                if constexpr (zweiLaeufe)
                {
                    // A looping voice in its steady state takes the lean loop; the sample it stops
                    // at goes through the full steps below.
                    if (schleifeAktiv && schalterAn && gespielt >= einblendLaenge && wiederholungen == 0
                        && gleitRest == 0.0 && huelle.stufe == Huellkurve::halten && std::isfinite (huelle.sustain)
                        && (einblendGlatt || geschleift || ! vorneOffen || ! randBlende || gespielt >= Pmax))
                    {
                        huelle.stand = huelle.sustain;
                        ruhig.halten = huelle.sustain;
                        RuhigZustand z { position, gespielt, ausblendRest, geschleift, true };
                        j = ruhigeSchritte (ruhig, z, plan, j, c0, c1, fertig);
                        position = z.position;
                        gespielt = z.gespielt;
                        ausblendRest = z.ausblendRest;
                        geschleift = z.geschleift;
                        aktiv = z.aktiv;
                        if (! aktiv || j == c1)
                            break;
                    }
                }
#endif
                // a. loop switch and wrap
                if (schleifeAktiv)
                {
                    const double seit = rw ? S + L - position : position - S;
                    if (! schalterAn)
                    {
                        const double bisEnde = rw ? position - lo : hi - 1 - position;
                        const double teiler = std::max (betragB, 1e-9);
                        if (L / betragB < 2.0 * H || ((! geschleift || X <= seit) && bisEnde / teiler > 1.5 * H))
                        {
                            v.schleifeAn = false;
                            schleifeAktiv = false;
                        }
                    }
                    if (schleifeAktiv)
                        wendeInSchleife (position, geschleift, rw, S, L, kehrL);
                }

                // b. range: written so that a NaN position fails it too (and never meets the cast); the
                // same test as floor(position) < lo or floor(position) + 1 >= hi for the integers lo, hi
                if (! (position >= lo && position < hi - 1))
                {
                    aktiv = false;
                    break;
                }
                // non-negative here, so the truncation is the floor
                const int i = static_cast<int> (position);

                // c. increment of this sample
                double schritt = b;
                bool schrittFest = true;
                if (tonAktiv || gleitRest != 0.0)
                {
                    const double g = scheibeNachNote ? 0.0 : gleitRest;
                    schritt = b * (tonAktiv ? static_cast<double> (tonFaktor[j]) : 1.0);
                    if (g != 0.0)
                        schritt *= std::exp2 (g / 12.0);
                    schrittFest = false;
                }
                // 1 / |increment| and the edge fade length, worked out only when a fade needs them.
                double kehrBetrag = 0.0, P = 0.0;
                auto randLaenge = [&] {
                    if (P == 0.0)
                    {
                        kehrBetrag = schrittFest ? kehrB : 1.0 / std::abs (schritt);
                        P = std::max (std::min (spanne * kehrBetrag, H), 1.0);
                    }
                };

                // d. fades at the start and at the range edges
                float a = 1.0f;
                if (gespielt < einblendLaenge)
                {
                    const float x = static_cast<float> (gespielt) / static_cast<float> (einblendLaenge);
                    a = einblendGlatt ? glattStufe (x) : x;
                }
                if (! einblendGlatt && ! geschleift)
                {
                    if (vorneOffen)
                    {
                        // P never exceeds max (H, 1)
                        if (randBlende && gespielt < Pmax)
                        {
                            randLaenge();
                            if (gespielt < P)
                                a *= glattStufe (static_cast<float> (gespielt / P));
                        }
                    }
                    else if (randBeiNull && ! schleifeAktiv)
                    {
                        if (i < Q)
                            a *= static_cast<float> (i) / static_cast<float> (Q);
                    }
                }
                if (! schleifeAktiv)
                {
                    randLaenge();
                    const double bisEnde = (rw ? position - lo : hi - 1 - position) * kehrBetrag;
                    if (bisEnde < P)
                        a *= glattStufe (static_cast<float> (bisEnde / P));
                }

                // e. envelope and fade-out
                // holding is by far the most common stage: skip the stage switch for it
                if (huelle.stufe == Huellkurve::halten)
                    huelle.stand = huelle.sustain;
                else
                    huelle.schritt();
                if (! std::isfinite (huelle.stand))
                {
                    aktiv = false;
                    break;
                }
                a *= huelle.stand;
                bool endetNachDiesem = losgelassen && huelle.stand <= 0.0f && ausblendRest <= 0;
                if (ausblendRest > 0)
                {
                    a *= glattStufe (static_cast<float> (ausblendRest) / static_cast<float> (ausblendLaenge));
                    if (--ausblendRest == 0)
                        endetNachDiesem = true;
                }

                // f. retrigger fade
                float wiederhol = 1.0f;
                if (wiederholungen > 0 && wiederholPeriode > 0)
                {
                    const int e = wiederholPeriode - wiederholZaehler;
                    if (e < F)
                        wiederhol = glattStufe (static_cast<float> (std::max (e, 0)) / static_cast<float> (F));
                }

                // g. slot gain ramp
                const float anteil = static_cast<float> (j) * nKehrwert;
                const float kSlot = pegelVorher + (pegelNachher - pegelVorher) * anteil;
                const float gesamt = a * stimmPegel * wiederhol * kSlot;

                // h. loop crossfade
                bool ueberblende = false;
                float wNeu = 1.0f, wAlt = 0.0f;
                double zweite = 0.0;
                if (schleifeAktiv && X > 0.0 && geschleift)
                {
                    const double seit = rw ? S + L - position : position - S;
                    if (seit < X)
                    {
                        const float x = static_cast<float> (std::clamp (seit / X, 0.0, 1.0));
                        wNeu = glattStufe (x);
                        wAlt = 1.0f - wNeu;
                        const float c = korrelation;
                        if (c < 0.999f)
                        {
                            const float winkel = wNeu * juce::MathConstants<float>::halfPi;
                            const float neu = std::sin (winkel) * (1.0f - c) + c * wNeu;
                            wAlt = std::cos (winkel) * (1.0f - c) + c * wAlt;
                            wNeu = neu;
                        }
                        zweite = rw ? position - L : position + L;
                        ueberblende = zweite >= 0.0 && static_cast<int> (zweite) + 1 < laenge;
                    }
                }

                // i. read, blend and add; both channels of a pair at once
                const float frac = static_cast<float> (position - i);
                // All tracks share one rate, so one read position serves them all.
                int bi = 0, bi2 = 0;
                float bf = 0.0f, bf2 = 0.0f;
                if (spurZahl > 0)
                {
                    const double bp = std::abs (position - startPosition) * blendSkala;
                    bi = static_cast<int> (bp);
                    bf = static_cast<float> (bp - bi);
                    if (ueberblende)
                    {
                        const double bp2 = std::abs (zweite - startPosition) * blendSkala;
                        bi2 = static_cast<int> (bp2);
                        bf2 = static_cast<float> (bp2 - bi2);
                    }
                }
                bool genommen = false;
                if constexpr (zweiLaeufe)
                {
                    const int platz = j - c0;
                    genommen = plan.gemischt[platz] = ! ueberblende && bi + 1 < kuerzesteSpur;
                    if (genommen)
                    {
                        plan.i[platz] = i;
                        plan.frac[platz] = frac;
                        plan.gesamt[platz] = gesamt;
                        plan.bi[platz] = bi;
                        plan.bf[platz] = bf;
                    }
                }
                if (! genommen)
                {
                    Paar wert = zwischen (d0, d1, i, paar (frac));
                    if (ueberblende)
                        wert = paar (lies (d0, laenge, zweite), lies (d1, laenge, zweite)) * paar (wAlt) + wert * paar (wNeu);
                    const float roh1 = wert.rechts();
                    float trocken = 1.0f;
                    Paar summe = paar (0.0f);
                    if (bs != nullptr)
                    {
                        trocken = trockenVorher + trockenZuwachs * anteil;
                        const Paar f = paar (bf), f2 = paar (bf2), alt = paar (wAlt), neu = paar (wNeu);
                        if (! ueberblende && bi + 1 < kuerzesteSpur)
                        {
                            // the common case: one read per track, all inside
                            for (int t = 0; t < spurZahl; ++t)
                            {
                                const float gewicht = spurBasis[t] + spurZuwachs[t] * anteil;
                                if (gewicht > 0.0f)
                                    summe = summe + paar (gewicht) * zwischen (spurDaten[t][0], spurDaten[t][1], bi, f);
                            }
                        }
                        else
                            for (int t = 0; t < spurZahl; ++t)
                            {
                                const float gewicht = spurBasis[t] + spurZuwachs[t] * anteil;
                                if (! (gewicht > 0.0f))
                                    continue;
                                const float* s0 = spurDaten[t][0];
                                const float* s1 = spurDaten[t][1];
                                const int sl = spurLaenge[t];
                                Paar w = bi + 1 < sl ? zwischen (s0, s1, bi, f) : paar (0.0f);
                                if (ueberblende)
                                    w = (bi2 + 1 < sl ? zwischen (s0, s1, bi2, f2) : paar (0.0f)) * alt + w * neu;
                                summe = summe + paar (gewicht) * w;
                            }
                    }
                    if (aus0 != nullptr)
                    {
                        if (bs != nullptr)
                            wert = paar (trocken) * wert + summe * paar (klangPegel);
                        const Paar beitrag = paar (gesamt) * wert * paar (links, rechts);
                        aus0[j] += beitrag.links();
                        if (aus1 != nullptr)
                            aus1[j] += beitrag.rechts();
                    }
                    // Further output channels repeat the pair: the source's second channel, tracks by parity.
                    for (int o = 2; o < ausKanaele; ++o)
                    {
                        const bool gerade = (o & 1) == 0;
                        const float zusatz = bs != nullptr ? trocken * roh1 + (gerade ? summe.links() : summe.rechts()) * klangPegel : roh1;
                        aus[o][start + j] += gesamt * zusatz * (gerade ? links : rechts);
                    }
                }
                fertig = j + 1;

                // j. advance
                if (gespielt < 16777216)
                    ++gespielt;
                position += schritt;
                if (gleitRest != 0.0)
                {
                    const double alt = gleitRest;
                    gleitRest -= gleitSchritt;
                    if ((alt < 0.0) != (gleitRest < 0.0) || gleitRest == 0.0)
                        gleitRest = 0.0;
                }

                // k. retrigger
                if (wiederholungen > 0)
                {
                    if (++wiederholZaehler >= wiederholPeriode)
                    {
                        wiederholZaehler = 0;
                        --wiederholungen;
                        position = wiederholPosition;
                        gespielt = 0;
                        einblendLaenge = F;
                    }
                }

                if (endetNachDiesem)
                {
                    aktiv = false;
                    break;
                }
            }
#if defined(__SSE2__)
            if constexpr (zweiLaeufe)
            {
#if defined(VORNA_AVX_MISCHUNG)
                if (breit)
                {
                    if (paarweise)
                        mischeAvx<true> (plan, mw, c0, fertig - c0);
                    else
                        mischeAvx<false> (plan, mw, c0, fertig - c0);
                }
                else
#endif
                if (paarweise)
                    mische<true> (plan, mw, c0, fertig - c0);
                else
                    mische<false> (plan, mw, c0, fertig - c0);
            }
#endif
        }
    };
#if defined(__SSE2__)
    if (mischbar)
        spiele (std::true_type {});
    else
#endif
        spiele (std::false_type {});

    v.position = position;
    v.gespielt = gespielt;
    v.einblendLaenge = einblendLaenge;
    v.geschleift = geschleift;
    v.ausblendRest = ausblendRest;
    v.gleitRest = gleitRest;
    v.wiederholungen = wiederholungen;
    v.wiederholZaehler = wiederholZaehler;
    v.huelle = huelle;
    v.aktiv = aktiv;
}
} // namespace kvo
