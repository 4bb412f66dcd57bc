// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/ModMatrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Layer depth on a logarithmic scale: layer 1 gives 0, layer 10 gives 0.5, and layer 100 and
// beyond give 1.
float tiefeDerEbene (int ebene) noexcept
{
    return std::clamp (std::log (static_cast<float> (std::max (ebene, 1))) / std::log (100.0f), 0.0f, 1.0f);
}

const KornZeile& kornZeile (const MotorWerte& w, const KopieRezept& k) noexcept
{
    return w.gran[std::clamp (k.granCharakter, 0, anzahlKornCharaktere - 1)];
}

float anteil (float v, float lo, float hi) noexcept
{
    // An empty or reversed range, or one with NaN, counts as the middle, which also avoids
    // dividing by zero.
    if (! (hi > lo))
        return 0.5f;
    return (v - lo) / (hi - lo);
}

// The values that target 10 of kornWert can choose from; the count of 6 passed there must match
// this size.
constexpr std::array<int, 6> raster { 6, 8, 12, 16, 24, 32 };

/** The copy a connection with frequency role s reads: the first with that role, else the first
    of those nearest to it. */
const KopieRezept& quellKopie (const EbenenPlan& plan, int s) noexcept
{
    // Needs at least one copy, which planeMatrix checks before it gets here. A distance of -1
    // means none seen yet, and the strict comparison keeps the earlier copy on a tie: roles 0 and
    // 2 with s 1 give the first.
    std::size_t beste = 0;
    long long besterAbstand = -1;
    for (std::size_t i = 0; i < plan.kopien.size(); ++i)
    {
        const long long abstand = std::llabs (static_cast<long long> (plan.kopien[i].frequenzRolle) - s);
        if (besterAbstand < 0 || abstand < besterAbstand)
        {
            beste = i;
            besterAbstand = abstand;
        }
    }
    return plan.kopien[beste];
}

// Row values read as whole numbers; the bounds only keep odd recipe values away from overflow.
int rolleVon (const MatrixZeile& z) noexcept { return rezeptAnzahl (z.rolle, -1000, 1000); }
int quelleVon (const MatrixZeile& z) noexcept { return rezeptAnzahl (z.quelle, -1, 1000); }
// The result indexes the belegt array in planeMatrix, so it has to stay below anzahlMatrixZiele.
int zielVon (const MatrixZeile& z) noexcept { return rezeptAnzahl (z.ziel, 0, anzahlMatrixZiele - 1); }
} // namespace

float zielWert (const MotorWerte& w, const KopieRezept& k, int art, int ebene) noexcept
{
    // Scales the chosen field of the copy to 0..1 by its usual range, the grain fields by the row
    // of the copy's grain character. These source numbers are not the target numbers of kornWert:
    // kornMs is 1 here and 0 there.
    const auto& g = kornZeile (w, k);
    float v = 0.0f;
    switch (art)
    {
        case 1: v = anteil (k.kornMs, g.kornMin, g.kornMax); break;
        case 2: v = anteil (k.dichte, g.dichteMin, g.dichteMax); break;
        case 3: v = anteil (k.streuung, g.streuMin, g.streuMax); break;
        case 4: v = anteil (k.scan, g.scanMin, g.scanMax); break;
        case 5: v = k.delayFb / 0.95f; break;
        case 6: v = k.delayMix; break;
        case 7: v = k.delayMs / 1000.0f; break;
        case 8: v = k.delayViertel * 0.25f; break;
        case 9:
            // Logarithmic between 200 and 8000, so about 1265 lands at 0.5. The floor of 20 keeps
            // the logarithm away from zero and negative input.
            v = (std::log (std::max (k.echoFilterHz, 20.0f)) - std::log (200.0f)) / (std::log (8000.0f) - std::log (200.0f));
            break;
        case 10: v = (k.pegelDb + 18.0f) / 24.0f; break;
        // -18 dB maps to 0, 0 dB to 0.75 and +6 dB to 1.
        case 11: v = k.versatzMs / 800.0f; break;
        case 12: v = (k.streckFaktor - 0.5f) / 1.5f; break;
        case 13: v = k.attackS * 2.0f; break;
        case 14: v = k.hackRueckP; break;
        default: v = tiefeDerEbene (ebene); break;
    }
    return std::clamp (v, 0.0f, 1.0f);
}

void kornWert (const MotorWerte& w, KopieRezept& k, int art, float x, float gewicht) noexcept
{
    const float gw = std::min (gewicht, 1.0f);
    // A zero, negative or NaN weight leaves the copy as it was; weights above 1 count as 1.
    if (gewicht < 0.0f || ! (gw > 0.0f))
        return;

    if (art == 10)
    {
        // A grid value from a list cannot be blended like the other targets, so it switches
        // outright from half weight on and otherwise stays.
        if (gw >= 0.5f)
            k.zerhackRaster = raster[static_cast<std::size_t> (indexAusWurf (std::min (x, 0.999f), 6))];
        return;
    }

    const float p = std::clamp (x, 0.0f, 1.0f);
    const auto& g = kornZeile (w, k);
    // Moves a field the share gw of the way to its goal. A streckFaktor of 1 with p at 1 has the
    // goal 2, so a weight of 0.25 gives 1.25.
    const auto ziehHin = [gw] (float& feld, float ziel) { feld += gw * (ziel - feld); };
    switch (art)
    {
        case 0: ziehHin (k.kornMs, g.kornMin + (g.kornMax - g.kornMin) * p); break;
        case 1: ziehHin (k.dichte, g.dichteMin + (g.dichteMax - g.dichteMin) * p); break;
        case 2: ziehHin (k.streuung, g.streuMin + (g.streuMax - g.streuMin) * p); break;
        case 3: ziehHin (k.scan, g.scanMin + (g.scanMax - g.scanMin) * p); break;
        case 4: ziehHin (k.pos, g.posMin + (g.posMax - g.posMin) * p); break;
        case 5: ziehHin (k.kornAusgleich, w.ausgleichMin + (w.ausgleichMax - w.ausgleichMin) * p); break;
        case 6: ziehHin (k.kurzSchnitt, 0.3f + 0.3f * p); break;
        case 7: ziehHin (k.kurzAusblendeMs, 60.0f * p); break;
        case 8: ziehHin (k.streckFaktor, 0.5f + 1.5f * p); break;
        case 9: ziehHin (k.versatzMs, 800.0f * p); break;
        case 11: ziehHin (k.hackUmstellP, p); break;
        case 12: ziehHin (k.hackRueckP, p); break;
        case 13: ziehHin (k.hackSprungP, p); break;
        case 14: ziehHin (k.hackRolle, 0.5f + 0.5f * p); break;
        case 15: ziehHin (k.tpHz, 1000.0f + 19000.0f * p); break;
        case 16: ziehHin (k.panTiefe, p); break;
        case 17: ziehHin (k.gateRasterS, 0.02f + 0.23f * p); break;
        default: break;
    }
}

void planeMatrix (const MotorWerte& w, std::uint32_t saat, EbenenPlan& plan) noexcept
{
    // Returning here leaves the whole plan untouched, including the accumulators and mxAlter.
    if (! schalterAn (w.mxAn) || ! (w.mxStaerke > 0.0f) || plan.kopien.empty())
        return;

    const int ebene = std::max (plan.ebene, 1);
    const int halten = rezeptAnzahl (w.mxHalten, 1, 32);
    // Layers are grouped in blocks of halten: with 4, layers 1 to 4 share block 0 and layer 5
    // starts block 1. The rows are drawn from seed, block and slot only, so layers of one block
    // choose the same rows under the same settings.
    const int block = (ebene - 1) / std::max (halten, 1);
    const int n = rezeptAnzahl (w.mxGleichzeitig, 1, anzahlMatrixVerbindungen);

    const auto eingesteckt = [&w] (int r) { return schalterAn (w.mx[r].an); };
    std::array<int, anzahlMatrixVerbindungen> verbindung { -1, -1, -1, -1 };
    for (int i = 0; i < n; ++i)
    {
        // Each slot has its own stream, so the matrix takes nothing from the planner's running
        // generator and a change in n does not alter the rows of earlier slots.
        std::uint32_t z = matrixStrom (saat, block, i);
        const int gezogen = waehleIndex (z, anzahlMatrixZeilen);
        int r = gezogen;
        bool gefunden = false;
        // Walks from the drawn row, wrapping at the end, to the first plugged-in row that no
        // earlier slot holds. With rows 2 and 5 plugged in and 3 drawn, slot 0 takes 5; a second
        // slot drawing 3 goes on to 2.
        for (int schritt = 0; schritt < anzahlMatrixZeilen && ! gefunden; ++schritt)
        {
            r = (gezogen + schritt) % anzahlMatrixZeilen;
            gefunden = eingesteckt (r) && std::find (verbindung.begin(), verbindung.begin() + i, r) == verbindung.begin() + i;
        }
        if (! gefunden)
            r = gezogen; // a failed walk may repeat an earlier connection
        // After a failed walk the slot stays empty if the drawn row is not plugged in.
        verbindung[static_cast<std::size_t> (i)] = eingesteckt (r) ? r : -1;
        plan.mxZeilen[static_cast<std::size_t> (i)] = verbindung[static_cast<std::size_t> (i)];
    }

    // Source values are read before any copy is changed, so connections with a fixed role see the
    // layer as it was planned. A row with a negative role keeps 0.5, which gives no accumulator
    // step.
    std::array<float, anzahlMatrixVerbindungen> quellWert { 0.5f, 0.5f, 0.5f, 0.5f };
    for (int i = 0; i < n; ++i)
    {
        const int r = verbindung[static_cast<std::size_t> (i)];
        if (r < 0)
            continue;
        const int s = rolleVon (w.mx[r]);
        if (s >= 0)
            quellWert[static_cast<std::size_t> (i)] = zielWert (w, quellKopie (plan, s), quelleVon (w.mx[r]), ebene);
    }

    const float tempo = std::clamp (w.mxTempo, 0.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const int r = verbindung[static_cast<std::size_t> (i)];
        if (r < 0)
            continue;
        // A source at 0.5 stands still, higher values push up and lower ones down. A source of
        // 0.75 with tempo 0.5 and depth 1 adds 0.25.
        const float schritt = (quellWert[static_cast<std::size_t> (i)] - 0.5f) * 2.0f * tempo
                              * std::clamp (w.mx[r].tiefe, 0.0f, 1.0f);
        // Adds to whatever the plan already holds, so movement builds up. Rows with the same
        // remainder share one accumulator.
        plan.mxAkku[static_cast<std::size_t> (r % anzahlMatrixAkkus)] += std::clamp (schritt, -1.0f, 1.0f);
    }
    if (plan.mxAlter < INT32_MAX) // a stored parent may already stand at the top
        plan.mxAlter += 1;
    plan.mxGesetzt = true;

    const float staerke = std::clamp (w.mxStaerke, 0.0f, 1.0f);
    for (auto& k : plan.kopien)
    {
        // Tracks the targets taken on this copy: when two connections aim at the same target, the
        // one in the lower slot wins and the later one is skipped.
        std::array<bool, anzahlMatrixZiele> belegt {};
        for (int i = 0; i < n; ++i)
        {
            const int r = verbindung[static_cast<std::size_t> (i)];
            if (r < 0)
                continue;
            const auto& zeile = w.mx[r];
            const int t = zielVon (zeile);
            if (belegt[static_cast<std::size_t> (t)])
                continue;
            belegt[static_cast<std::size_t> (t)] = true;

            // A negative role makes each copy its own source. It is read inside the loop, so it
            // already includes changes made to this copy by earlier slots.
            const float d = zeile.rolle < 0.0f ? zielWert (w, k, quelleVon (zeile), ebene) : quellWert[static_cast<std::size_t> (i)];
            float y = std::fabs ((d - 0.5f) * 0.25f + plan.mxAkku[static_cast<std::size_t> (r % anzahlMatrixAkkus)]);
            // Folding makes the position bounce between 0 and 1 instead of sticking at an end or
            // jumping. With d at 0.5, an accumulator of 1.25 gives 0.75 and one of -0.25 gives
            // 0.25.
            y = y - 2.0f * std::floor (y / 2.0f);
            const float lage = y <= 1.0f ? y : 2.0f - y; // folded into 0..1
            kornWert (w, k, t, lage, staerke * zeile.tiefe);
        }
    }
}

void waehleAutomation (int zielZahl, std::uint32_t& z, const MotorWerte& w, int& ziel, int& form, float& tiefe,
                       float& wellen, int& stufen) noexcept
{
    constexpr int formZahl = 6;
    // Takes its five draws in a fixed order: target, form, depth, waves, steps. Reordering them
    // changes every result for a given state.
    ziel = waehleIndex (z, zielZahl);
    form = waehleIndex (z, formZahl);
    tiefe = zwischen (z, w.autoTiefeMin, w.autoTiefeMax);
    wellen = zwischen (z, w.autoWellenMin, w.autoWellenMax);
    // Counted in 64 bits because the difference of two extreme bounds can overflow an int. Bounds
    // 4 and 8 give a span of 5, both ends included; a reversed range is raised to 1.
    const long long spanne = static_cast<long long> (w.autoStufenMax) - w.autoStufenMin + 1;
    const int stufenZahl = static_cast<int> (std::clamp (spanne, 1LL, 1LL << 30));
    stufen = static_cast<int> (std::clamp (static_cast<long long> (w.autoStufenMin) + waehleIndex (z, stufenZahl),
                                           static_cast<long long> (INT32_MIN), static_cast<long long> (INT32_MAX)));
}
} // namespace kvo::rek
