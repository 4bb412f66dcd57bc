// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Granular.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/StreuWert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

using granular_detail::klemme;
using kvo::klemmeOder;

namespace
{
constexpr float grosseZahl = std::numeric_limits<float>::max();

// One output of the half-band low-pass over a 64-sample history whose newest sample sits at `index`.
inline float halbbandFilter (const float* h, int index) noexcept
{
    const int mitte = (index - 31) & (Granular::halbbandTaps - 1);
    float y = Granular::halbbandMitte * h[mitte];
    for (int i = 0; i < 16; ++i)
    {
        const int d = 2 * i + 1;
        y += Granular::halbbandTapsUngerade[(size_t) i]
             * (h[(mitte - d) & (Granular::halbbandTaps - 1)] + h[(mitte + d) & (Granular::halbbandTaps - 1)]);
    }
    return y;
}

// Outputs q = 0..ausgaben-1 of one half-band stage over `linear` (the stage's 63 values before the
// piece, then the piece's), at linear places 63 + erster + 2q: the same products summed in the
// same order as halbbandFilter, four outputs side by side. A tap pair lies at the output's
// parity, the middle at the other, so the taps are read from one parity's samples in a row.
void halbbandStufe (const float* linear, int laenge, int erster, int ausgaben, float* gerade, float* ungerade,
                    float* aus) noexcept
{
    for (int r = 0; 2 * r < laenge; ++r)
        gerade[r] = linear[2 * r];
    for (int r = 0; 2 * r + 1 < laenge; ++r)
        ungerade[r] = linear[2 * r + 1];
    const int mitte0 = Granular::halbbandTaps / 2 + erster; // the first output's middle
    const float* z = ((mitte0 & 1) != 0 ? ungerade : gerade) + (mitte0 >> 1);
    const float* t = (mitte0 & 1) != 0 ? gerade : ungerade;
    int q = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; q + 4 <= ausgaben; q += 4)
    {
        __m128 y = _mm_mul_ps (_mm_set1_ps (Granular::halbbandMitte), _mm_loadu_ps (z + q));
        for (int i = 0; i < 16; ++i)
        {
            const int d = 2 * i + 1;
            const __m128 paar = _mm_add_ps (_mm_loadu_ps (t + ((mitte0 - d) >> 1) + q), _mm_loadu_ps (t + ((mitte0 + d) >> 1) + q));
            y = _mm_add_ps (y, _mm_mul_ps (_mm_set1_ps (Granular::halbbandTapsUngerade[(size_t) i]), paar));
        }
        _mm_storeu_ps (aus + q, y);
    }
#endif
    for (; q < ausgaben; ++q)
    {
        float y = Granular::halbbandMitte * z[q];
        for (int i = 0; i < 16; ++i)
        {
            const int d = 2 * i + 1;
            y += Granular::halbbandTapsUngerade[(size_t) i] * (t[((mitte0 - d) >> 1) + q] + t[((mitte0 + d) >> 1) + q]);
        }
        aus[q] = y;
    }
}
// The pyramid's working space: two stage inputs, two outputs, a linear stage with its history and its two parities.
std::size_t pyramidenPlatzGroesse() noexcept
{
    return static_cast<std::size_t> (6 * Granular::pyramideStueck + 2 * Granular::halbbandTaps);
}

// n values into a ring of `laenge` from `pos` on, wrapping (n may exceed the ring: the last stay).
void schreibeImKreis (float* ring, int laenge, int pos, const float* werte, int n) noexcept
{
    while (n > 0)
    {
        const int stueck = std::min (n, laenge - pos);
        std::copy (werte, werte + stueck, ring + pos);
        werte += stueck;
        n -= stueck;
        pos = 0;
    }
}

// The pyramid's fields, of an engine or of a copy of its pyramid.
struct PyramidenSicht
{
    juce::AudioBuffer<float>* ringe;
    Granular::Halbband* halbband;
    std::int32_t ringLaenge, kanaele;
    std::int32_t& schreibPos;
    std::int32_t& gefuellt;
    float* platz;
};

// False when nothing could be written.
bool pyramideSchreiben (const PyramidenSicht& p, const juce::AudioBuffer<float>& block) noexcept
{
    constexpr int halbbandTaps = Granular::halbbandTaps;
    constexpr int pyramideStueck = Granular::pyramideStueck;
    const std::int32_t ringLaenge = p.ringLaenge;
    if (ringLaenge < 1 || p.kanaele < 1 || p.platz == nullptr)
        return false;
    const int genommen = std::min (block.getNumChannels(), static_cast<int> (p.kanaele));
    if (genommen < 1)
        return false;

    // A one-channel source fills both ring channels, so the right side never plays stale material.
    const float* ein[2] = { block.getReadPointer (0), genommen > 1 ? block.getReadPointer (1) : block.getReadPointer (0) };
    const int n = block.getNumSamples();
    const int start = p.schreibPos;
    for (int c = 0; c < 2; ++c)
    {
        schreibeImKreis (p.ringe[0].getWritePointer (c), ringLaenge, start, ein[c], n);
    }

    // Stage by stage, a piece of the block at a time: each stage sees the values arriving at the
    // level below in the order the sample-by-sample cascade gives them, so every output is the
    // same sum. A value arrives at level j - 1 where its level-0 position is a multiple of
    // 2^(j - 1); the ring length is a multiple of 32, so that holds across the wrap.
    constexpr int verlaufRest = halbbandTaps - 1;
    float* platz = p.platz;
    float* stufenEin[2] = { platz, platz + pyramideStueck };
    float* stufenAus[2] = { platz + 2 * pyramideStueck, platz + 3 * pyramideStueck };
    float* linear = platz + 4 * pyramideStueck;
    float* gerade = linear + pyramideStueck + verlaufRest;
    float* ungerade = gerade + (pyramideStueck + halbbandTaps) / 2;
    for (int stueckAnfang = 0; stueckAnfang < n; stueckAnfang += pyramideStueck)
    {
        int m = std::min (pyramideStueck, n - stueckAnfang);
        for (int c = 0; c < 2; ++c)
            std::copy (ein[c] + stueckAnfang, ein[c] + stueckAnfang + m, stufenEin[c]);
        int erstePos = static_cast<int> ((static_cast<std::int64_t> (start) + stueckAnfang) % ringLaenge);
        for (int j = 1; j < Granular::anzahlStufen && m > 0; ++j)
        {
            const int schritt = 1 << (j - 1);
            const int erster = erstePos % (2 * schritt) == 0 ? 0 : 1;
            const int ausgaben = m > erster ? (m - erster + 1) / 2 : 0;
            auto& hb = p.halbband[j - 1];
            const int ringJ = ringLaenge >> j;
            const int ersteAusgabe = (erstePos + erster * schritt) % ringLaenge;
            for (int c = 0; c < 2; ++c)
            {
                for (int r = 0; r < verlaufRest; ++r)
                    linear[r] = hb.verlauf[c][(hb.index - (verlaufRest - 1) + r) & (halbbandTaps - 1)];
                std::copy (stufenEin[c], stufenEin[c] + m, linear + verlaufRest);
                halbbandStufe (linear, verlaufRest + m, erster, ausgaben, gerade, ungerade, stufenAus[c]);

                // The history as the last pushes left it.
                for (int k = m - std::min (m, halbbandTaps); k < m; ++k)
                    hb.verlauf[c][(hb.index + 1 + k) & (halbbandTaps - 1)] = stufenEin[c][k];

                schreibeImKreis (p.ringe[j].getWritePointer (c), ringJ, ersteAusgabe >> j, stufenAus[c], ausgaben);
            }
            hb.index = (hb.index + m) & (halbbandTaps - 1);
            erstePos = ersteAusgabe;
            m = ausgaben;
            std::swap (stufenEin[0], stufenAus[0]);
            std::swap (stufenEin[1], stufenAus[1]);
        }
    }

    p.gefuellt = static_cast<std::int32_t> (std::min<std::int64_t> (static_cast<std::int64_t> (p.gefuellt) + n, ringLaenge));
    p.schreibPos = static_cast<std::int32_t> ((static_cast<std::int64_t> (start) + n) % ringLaenge);
    return true;
}
} // namespace

Granular::Granular() = default;

void Granular::bereite (double neueRate)
{
    rate = neueRate > 0.0 ? neueRate : 44100.0;
    kanaele = 2;
    kurzeFlanke = 0.002 * rate;
    ringLaenge = ((static_cast<std::int32_t> (std::trunc (8.0 * rate)) + 4) / 32) * 32 + 32;
    for (int k = 0; k < anzahlStufen; ++k)
        ringe[k].setSize (2, ringLaenge >> k, false, false, true);
    pyramidePlatz.assign (pyramidenPlatzGroesse(), 0.0f);
    leere();
}

void Granular::leere()
{
    for (auto& ring : ringe)
        ring.clear();
    for (auto& hb : halbband)
        hb = Halbband {};
    for (auto& k : koerner)
        k.aktiv = false;
    hoechsterKorn = 0;
    schreibPos = 0;
    abstand = 0;
    gefuellt = 0;
    stilleEingang = 0;
    kornZaehler = 0;
    glattBereit = false;
    pyramidenStand.fetch_add (1, std::memory_order_acq_rel);
}

void Granular::setArt (float neuePosition, float neuerScan, std::int32_t neueEndArt, bool neuJe, float neueStreuung)
{
    position = klemme (neuePosition, 0.0f, 1.0f);
    scan = klemmeOder (neuerScan, -grosseZahl, grosseZahl, 0.0f);
    endArt = klemme<std::int32_t> (neueEndArt, 0, 2);
    neuJeAnschlag = neuJe;
    streuung = klemme (neueStreuung, 0.0f, 1.0f);
}

void Granular::setModWerte (float zufallDb, float hz, float streuungOktaven, float rueckMin, float oktav)
{
    pegelZufallDb = klemme (zufallDb, 0.0f, grosseZahl);
    tiefpassHz = klemme (hz, 0.0f, grosseZahl);
    tiefpassStreuung = klemme (streuungOktaven, 0.0f, grosseZahl);
    rueckwaertsMin = klemme (rueckMin, 0.0f, 1.0f);
    oktavChance = klemme (oktav, 0.0f, 1.0f);
}

void Granular::setNoten (const std::int32_t* neueNoten, std::int32_t zahl, std::int32_t letzte,
                         std::int32_t anschlag)
{
    notenZahl = neueNoten == nullptr || zahl < 0 ? 0 : std::min<std::int32_t> (zahl, 8);
    for (int i = 0; i < notenZahl; ++i)
        noten[i] = klemme<std::int32_t> (neueNoten[i], 0, 127);
    anschlagZaehler = anschlag;
    letzteNote = klemme<std::int32_t> (letzte, 0, 127);
}

void Granular::setWerte (float, float kornMs, float neueDichte, float versatzStreuungMs, float neuerAbstandZufall,
                         float neuesNass, float neueLfoTiefe, float neuePanBreite, float neuerTonZufall,
                         float neuesRueckwaertsP, float halbtoene, float neuerOktavZufall, float neueKante,
                         float neueRueckkopplung)
{
    const auto r = static_cast<float> (rate);
    tonhoehe = std::exp2 (static_cast<double> (klemme (halbtoene, -48.0f, 48.0f)) / 12.0);
    kornLaenge = klemme (kornMs * 0.001f * r, 32.0f, grosseZahl);
    dichte = klemme (neueDichte, 0.25f, 32.0f);
    versatzStreuung = klemme (versatzStreuungMs * 0.001f * r, 0.0f, grosseZahl);
    abstandZufall = klemme (neuerAbstandZufall, 0.0f, 1.0f);
    nass = klemme (neuesNass, 0.0f, 1.0f);
    lfoTiefe = klemme (neueLfoTiefe, 0.0f, 1.0f);
    panBreite = klemme (neuePanBreite, 0.0f, 1.0f);
    tonZufall = klemme (neuerTonZufall, 0.0f, 1.0f);
    rueckwaertsP = klemme (neuesRueckwaertsP, 0.0f, 1.0f);
    oktavZufall = klemme (neuerOktavZufall, 0.0f, 1.0f);
    kante = klemme (neueKante, 0.0f, 1.0f);
    rueckkopplung = klemme (neueRueckkopplung, 0.0f, 0.85f);
    werteGesetzt = true;
}

void Granular::setFensterform (std::int32_t form)
{
    fensterForm = fensterFormAlt = klemme<std::int32_t> (form, 0, 5);
    fensterAltChance = 0.0f;
}

void Granular::setUnison (std::int32_t zahl, float neueVerstimmung)
{
    unisono = klemme<std::int32_t> (zahl, 1, 8);
    verstimmung = klemme (neueVerstimmung, 0.0f, 1.0f);
}

void Granular::schreibeEingang (const juce::AudioBuffer<float>& block)
{
    if (! pyramideSchreiben ({ ringe, halbband, ringLaenge, kanaele, schreibPos, gefuellt, pyramidePlatz.data() }, block))
        return;
    stilleEingang = 0;
    pyramidenStand.fetch_add (1, std::memory_order_acq_rel);
}

void Granular::schreibeEingang (Pyramide& p, const juce::AudioBuffer<float>& block)
{
    p.platz.resize (pyramidenPlatzGroesse());
    pyramideSchreiben ({ p.ringe, p.halbband, p.ringLaenge, p.kanaele, p.schreibPos, p.gefuellt, p.platz.data() }, block);
}

void Granular::pyramideKopieren (Pyramide& p) const
{
    for (int k = 0; k < anzahlStufen; ++k)
        p.ringe[k].makeCopyOf (ringe[k], true);
    std::copy (std::begin (halbband), std::end (halbband), std::begin (p.halbband));
    p.ringLaenge = ringLaenge;
    p.kanaele = kanaele;
    p.schreibPos = schreibPos;
    p.gefuellt = gefuellt;
}

void Granular::pyramideTauschen (Pyramide& p) noexcept
{
    jassert (p.ringLaenge == ringLaenge && p.kanaele == kanaele);
    for (int k = 0; k < anzahlStufen; ++k)
        std::swap (ringe[k], p.ringe[k]);
    std::swap (halbband, p.halbband);
    std::swap (schreibPos, p.schreibPos);
    std::swap (gefuellt, p.gefuellt);
    stilleEingang = 0;
    pyramidenStand.fetch_add (1, std::memory_order_acq_rel);
}

float Granular::kornZufall (std::uint64_t k) const noexcept
{
    const double wert = kvo::streuWert (saatA ^ saatB, static_cast<std::int64_t> (kornZaehler), k);
    // The nearest float of values just below 1 is 1 itself; keep the promise of [0, 1).
    const auto f = static_cast<float> (wert);
    return f < 1.0f ? f : std::nextafter (1.0f, 0.0f);
}

void Granular::scanWeiter() noexcept
{
    scanPos += scanRichtung * scanSchritt;
    if (scanPos > 1.0 || scanPos < 0.0)
    {
        if (endArtAktiv == 0)
        {
            scanPos = scanPos > 1.0 ? 1.0 : 0.0;
        }
        else if (endArtAktiv == 1)
        {
            scanPos -= std::floor (scanPos);
        }
        else
        {
            scanPos = scanPos > 1.0 ? 2.0 - scanPos : -scanPos;
            scanRichtung = -scanRichtung;
        }
        // A step longer than the whole source must not carry the position away.
        scanPos = klemme (scanPos, 0.0, 1.0);
    }
}

void Granular::verarbeite (juce::AudioBuffer<float>& block) noexcept
{
    const int c = std::min (block.getNumChannels(), static_cast<int> (kanaele));
    const int m = block.getNumSamples();
    if (c < 1 || ringLaenge < 1)
        return;

    scanAktiv = quelleLaenge > 1;
    if (scanAktiv)
    {
        endArtAktiv = klemme<std::int32_t> (endArt, 0, 2);
        scanSchritt = static_cast<double> (scan) / static_cast<double> (quelleLaenge);
        if (! std::isfinite (scanSchritt))
            scanSchritt = 0.0;
        const bool neu = gesehenerAnschlag < 0 || anschlagZaehler != gesehenerAnschlag;
        if (gesehenerAnschlag < 0 || (neu && neuJeAnschlag))
        {
            scanRichtung = 1;
            scanPos = klemme (static_cast<double> (position), 0.0, 1.0);
        }
        if (neu)
            gesehenerAnschlag = anschlagZaehler;
    }

    if (m < 1)
        return;

    const float pegelZiel = 1.0f / std::pow (klemme (dichte, 1.0f, grosseZahl), 0.35f);
    const float nassZiel = klemme (nass, 0.0f, 1.0f);
    if (! glattBereit)
    {
        pegelNorm = pegelZiel;
        nassGlatt = nassZiel;
        glattBereit = true;
    }
    const float dG = (pegelZiel - pegelNorm) / static_cast<float> (m);
    const float dW = (nassZiel - nassGlatt) / static_cast<float> (m);

    float* kanal0 = block.getWritePointer (0);
    float* kanal1 = c > 1 ? block.getWritePointer (1) : nullptr;
    const double stilleGrenze = 0.05 * rate;

    // No grain plays, none may start and the glides rest: a block of +0 stays so, and only the
    // silence counter and the scan move.
    bool keinKorn = true;
    for (int i = 0; i <= std::min<int> (hoechsterKorn, anzahlKoerner - 1) && keinKorn; ++i)
        keinKorn = ! koerner[i].aktiv;
    if (keinKorn && dG == 0.0f && dW == 0.0f && gehalteneStimmen <= 0
        && static_cast<double> (stilleEingang) >= stilleGrenze && kvo::stillAuslassbar (block, c, m))
    {
        stilleEingang = static_cast<std::int32_t> (
            std::min<std::int64_t> (std::numeric_limits<std::int32_t>::max(), static_cast<std::int64_t> (stilleEingang) + m));
        for (int i = 0; i < m && werteGesetzt && scanAktiv; ++i)
            scanWeiter();
        hoechsterKorn = 0;
        return;
    }

    // Pieces of the block: the grains play in stretches between two starts, grain by grain,
    // into the sums; then the mix.
    constexpr int stueck = 256;
    alignas (16) float summen[2 * stueck];
    for (int basis = 0; basis < m; basis += stueck)
    {
        const int ende = std::min (m, basis + stueck);
        int offen = basis;
        for (int i = basis; i < ende; ++i)
        {
            const float x0 = kanal0[i];
            const float x1 = kanal1 != nullptr ? kanal1[i] : 0.0f;

            const float spitze = std::max (std::abs (x0), std::abs (x1));
            if (spitze <= 1.0e-4f)
            {
                // Saturates: a wrapped counter would start grains with no note held.
                if (stilleEingang < std::numeric_limits<std::int32_t>::max())
                    ++stilleEingang;
            }
            else
            {
                stilleEingang = 0;
            }

            if (! werteGesetzt)
                continue;
            const bool startErlaubt = gehalteneStimmen > 0 || static_cast<double> (stilleEingang) < stilleGrenze;

            if (scanAktiv)
                scanWeiter();

            if (startErlaubt && --abstand <= 0)
            {
                // The grains up to here play first: a start takes the first slot free now.
                rendereKoernerStrecke (c, summen + 2 * (offen - basis), i - offen);
                offen = i;

                unisonoIndex = 0;
                starteKorn();

                const float basisLaenge = klemme (kornLaenge, 32.0f, grosseZahl);
                const float d = klemme (dichte, 0.05f, 64.0f);
                const float r = 2.0f * kornZufall (0) - 1.0f;
                const float intervall = (1.0f + r * abstandZufall) * basisLaenge / d;
                abstand = static_cast<std::int32_t> (klemme (intervall, 1.0f, 1.0e9f));
                ++kornZaehler;

                const int u = klemme<std::int32_t> (unisono, 1, 8);
                for (int k = 1; k < u; ++k)
                {
                    unisonoIndex = k;
                    starteKorn();
                    ++kornZaehler;
                }
                unisonoIndex = 0;
            }
        }
        rendereKoernerStrecke (c, summen + 2 * (offen - basis), ende - offen);

        for (int i = basis; i < ende; ++i)
        {
            pegelNorm += dG;
            nassGlatt += dW;
            const float x0 = kanal0[i];
            kanal0[i] = pegelNorm * summen[2 * (i - basis)] * nassGlatt + (1.0f - nassGlatt) * x0;
            if (kanal1 != nullptr)
                kanal1[i] = pegelNorm * summen[2 * (i - basis) + 1] * nassGlatt + (1.0f - nassGlatt) * kanal1[i];
        }
    }
}
