// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenAbschluss.h"

#include "Kern/Ebenen/Ausgleich.h"
#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Nachstimmen.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace kvo::rek
{
namespace
{
// A NaN switch fails the comparison and so reads as off, so the steps it guards need no check of
// their own.
bool an (float schalter) noexcept { return schalter > 0.5f; }

// A recipe value that is not finite reads as the factory value.
double endlichOder (float x, double ersatz) noexcept { return std::isfinite (x) ? static_cast<double> (x) : ersatz; }

// Amplitude, not power: 20 dB gives a factor of 10, 12 dB about 3.98, -6 dB about 0.5.
double ausDb (double db) noexcept { return std::pow (10.0, db / 20.0); }

bool hatSamples (const juce::AudioBuffer<float>& b) noexcept { return b.getNumChannels() > 0 && b.getNumSamples() > 0; }

void verstaerke (juce::AudioBuffer<float>& b, double g) noexcept
{
    if (hatSamples (b))
        b.applyGain (static_cast<float> (g));
}

// Gain onto layer and every part.
void verstaerkeAlle (juce::AudioBuffer<float>& klang, std::vector<juce::AudioBuffer<float>>& teile, double g) noexcept
{
    verstaerke (klang, g);
    for (auto& t : teile)
        verstaerke (t, g);
}

// Gain that brings the layer's active RMS to ziel, within [lo, hi]; 1 when it cannot be measured.
double lautGewinn (const juce::AudioBuffer<float>& klang, double ziel, double lo, double hi) noexcept
{
    std::int64_t zahl = 0;
    const double r = mess::effektivAktiv (klang, zahl);
    // The negated test also catches a NaN level. Nearly silent or very short material keeps its
    // gain of 1 instead of being pulled up to ziel.
    if (! (r > 1e-7) || zahl < 64)
        return 1.0;
    const double g = ziel / r;
    if (std::isnan (g))
        return 1.0;
    // With ziel 0.112 and a level of 0.01 the wanted gain is 11.2; a hi of 3.98 (12 dB) holds it
    // there. std::clamp would hand a NaN through, which is why it is caught above.
    return std::clamp (g, lo, hi);
}

// Measures the loudest copy that is not muted, sets a floor linienBodenDb below it and lifts
// quieter copies towards that floor. With the loudest at 0.2 and 20 dB the floor is 0.02: a copy
// at 0.01 gets a gain of 2, while one at 0.002 would need 10 and stops at the cap, 3.98 for 12 dB.
void hebeLinienBoden (std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, std::size_t zahl,
                      const MotorWerte& werte) noexcept
{
    double laut = 0.0;
    std::int64_t n = 0;
    for (std::size_t c = 0; c < zahl; ++c)
        if (! plan.kopien[c].stumm)
            laut = std::max (laut, mess::effektivAktiv (teile[c], n));
    if (! (laut > 1e-7))
        return;
    const double boden = laut * ausDb (-static_cast<double> (werte.linienBodenDb));
    const double deckel = ausDb (std::max (endlichOder (werte.linienBodenHubDb, 12.0), 0.0));
    for (std::size_t c = 0; c < zahl; ++c)
    {
        if (plan.kopien[c].stumm)
            continue;
        const double r = mess::effektivAktiv (teile[c], n);
        // The lower bound leaves silent copies silent and keeps the division below away from zero.
        if (r > 1e-9 && r < boden)
        {
            const double g = std::min (boden / r, deckel);
            if (g > 1.0001 && std::isfinite (g))
                verstaerke (teile[c], g);
        }
    }
}

// Under 64 samples a copy counts as silent, so it weighs nothing in the share sums.
double effektivOderNull (const juce::AudioBuffer<float>& b) noexcept
{
    return b.getNumSamples() < 64 ? 0.0 : mess::effektivwert (b);
}

// Compares the summed levels of the copies with aufgabe 0 (a) and of the others (o), and turns the
// others down until a makes up the share m. The anchors themselves are not touched, so this step
// cannot raise a peak.
void wahreAnkerAnteil (std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, std::size_t zahl,
                       const MotorWerte& werte) noexcept
{
    double a = 0.0, o = 0.0;
    for (std::size_t c = 0; c < zahl; ++c)
        if (! plan.kopien[c].stumm)
            (plan.kopien[c].aufgabe == 0 ? a : o) += effektivOderNull (teile[c]);
    if (! (a + o > 1e-9) || ! (o > 1e-9))
        return;
    const double anteil = a / (a + o);
    const double m = std::clamp (endlichOder (werte.ankerMindestAnteil, 0.84), 0.0, 1.0);
    // Passing this test means m is above a share that is at least 0, so the division by m below is
    // defined. A share of 1 would ask for a gain of 0 on the others and is skipped.
    if (! (m > anteil) || ! (m < 1.0))
        return;
    // Solves a / (a + g * o) = m for g. With a = 0.3, o = 0.3 and m = 0.84, g is about 0.19; the
    // others drop to 0.057 and 0.3 / 0.357 gives 0.84.
    const double g = (1.0 - m) * a / (m * o);
    if (g < 0.999)
        for (std::size_t c = 0; c < zahl; ++c)
            if (! plan.kopien[c].stumm && plan.kopien[c].aufgabe != 0)
                verstaerke (teile[c], g);
}

void korrigiereTonhoehe (juce::AudioBuffer<float>& klang, double rate, const MotorWerte& werte, int wurzel)
{
    NachstimmVorgabe v;
    // wurzel counts semitones with 69 at 440 Hz, so 57 gives 220 Hz.
    v.grundHz = 440.0 * std::pow (2.0, (wurzel - 69) / 12.0);
    v.minCent = static_cast<float> (std::max (endlichOder (werte.nachstimmCent, 4.0), 0.0));
    v.maxCent = 50.0f;
    v.maxStreuung = 15.0f;
    v.minKlarAnteil = 0.25f;
    v.erlaubt = an (werte.nachstimmQuinte) ? std::vector<std::int32_t> { 0, 700 } : std::vector<std::int32_t> { 0 };
    v.vocoder = an (werte.nachstimmVocoder);
    v.minKlar = 5;
    nachstimmen (klang, rate, v);
}

// Second-order high-pass, with coefficients worked out once and run over the layer and each
// non-empty part, so that both get the same phase shift.
void festerHochpass (juce::AudioBuffer<float>& klang, std::vector<juce::AudioBuffer<float>>& teile, double rate,
                     const MotorWerte& werte) noexcept
{
    const double q = std::clamp (endlichOder (werte.hochpassQ, 0.707), 0.3, 2.0);
    const double f = std::clamp (static_cast<double> (werte.hochpassHz), 5.0, 500.0);
    // The tangent warps the cutoff in advance, so that the digital filter has its corner at f and
    // not below it.
    const double k = std::tan (juce::MathConstants<double>::pi * f / rate);
    const double n = 1.0 / (1.0 + k / q + k * k);
    // Stored as float, as the filter always ran.
    const auto b0 = static_cast<double> (static_cast<float> (n));
    // Doubling is exact in float, so b0 + b1 + b0 stays exactly zero after the rounding and a
    // constant offset is removed completely.
    const auto b1 = static_cast<double> (static_cast<float> (-2.0 * n));
    const auto a1 = static_cast<double> (static_cast<float> (2.0 * (k * k - 1.0) * n));
    const auto a2 = static_cast<double> (static_cast<float> ((1.0 - k / q + k * k) * n));
    wz::iirJeKanal (b0, b1, b0, a1, a2, klang);
    for (auto& t : teile)
        if (hatSamples (t))
            wz::iirJeKanal (b0, b1, b0, a1, a2, t);
}

void raeumeAuf (juce::AudioBuffer<float>& b, double rate, const MotorWerte& werte) noexcept
{
    if (! hatSamples (b))
        return;
    // Has to come before the offset measure: one NaN would make the mean NaN, the comparison below
    // would be false and the high-pass would be left out.
    wz::nichtEndlicheNullen (b);
    if (std::abs (mess::gleichanteil (b)) > static_cast<double> (werte.dcGrenze))
        wz::gleichanteilHochpass (b, werte.dcHz, rate);
}

// Moves the audio forward by schnitt, fills the freed end with zeros and ramps both new edges. A
// buffer no longer than the cut stays as it is.
void schneideVorn (juce::AudioBuffer<float>& b, int schnitt, int blende) noexcept
{
    const int n = b.getNumSamples();
    if (! (schnitt > 0 && schnitt < n))
        return;
    for (int k = 0; k < b.getNumChannels(); ++k)
    {
        float* d = b.getWritePointer (k);
        // The target lies before the source, so a forward copy is correct although the ranges
        // overlap.
        std::copy (d + schnitt, d + n, d);
        std::fill (d + (n - schnitt), d + n, 0.0f);
    }
    wz::rampe (b, 0, blende, true);
    // The second ramp ends where the zeros begin. With n = 48000, schnitt = 1000 and blende = 96
    // it covers 46904 to 46999.
    if (n - blende - schnitt > 0)
        wz::rampe (b, n - blende - schnitt, blende, false);
}

// The cut is measured on the layer alone and applied unchanged to the parts; measuring each part
// by itself would shift them against each other.
void kuerzeStart (juce::AudioBuffer<float>& klang, std::vector<juce::AudioBuffer<float>>& teile, double rate,
                  const MotorWerte& werte) noexcept
{
    const auto fund = mess::findeAnschlag (klang, rate);
    const int start = fund.anschlagIndex >= 0 ? fund.anschlagIndex : fund.zehntelIndex;
    const int vorlauf = std::max (wz::samplesAus (endlichOder (werte.startMaxMs, 25.0) * 0.001, rate), 0);
    // Also returns when neither index was found, as start is then negative and vorlauf at least 0.
    // At 48 kHz and 25 ms vorlauf is 1200: an onset at 3000 cuts 1800 samples, one at 1000 cuts
    // none.
    if (! (start > vorlauf))
        return;
    const int schnitt = start - vorlauf;
    const int blende = std::max (wz::samplesAus (endlichOder (werte.startBlendMs, 2.0) * 0.001, rate), 1);
    schneideVorn (klang, schnitt, blende);
    for (auto& t : teile)
        schneideVorn (t, schnitt, blende);
}
} // namespace

void begrenzeAusgerichtet (juce::AudioBuffer<float>& klang, double rate)
{
    constexpr int blockLaenge = 512;
    const int n = klang.getNumSamples();
    const int kanaele = std::min (klang.getNumChannels(), 2);
    if (n < 1 || kanaele < 1)
        return;
    Begrenzer begrenzer;
    begrenzer.bereite (rate, 2);
    const int verzoegerung = begrenzer.getVerzoegerung();
    // The extra samples push the last input through the delay line. With n = 1000 and a delay of
    // 64 there are 1064 to run: blocks of 512, 512 and 40, the last fed with zeros only.
    const int gesamt = n + verzoegerung;
    juce::AudioBuffer<float> block (2, blockLaenge);
    // Output sample j belongs to input j - verzoegerung; writing it back lands before anything
    // still to be read, so the buffer can be processed in place.
    for (int s = 0; s < gesamt; s += blockLaenge)
    {
        const int m = std::min (blockLaenge, gesamt - s);
        // The block still holds the previous output; without clearing, that would be fed in again
        // past the end of klang, and in the second channel of a mono layer.
        block.clear();
        const int lesen = std::clamp (n - s, 0, m);
        for (int k = 0; k < kanaele; ++k)
            if (lesen > 0)
                block.copyFrom (k, 0, klang, k, s, lesen);
        // A view on the first m samples without a copy, so a short last block does not run the
        // limiter over samples that do not belong to it.
        juce::AudioBuffer<float> sicht (block.getArrayOfWritePointers(), 2, m);
        begrenzer.verarbeite (sicht);
        // With a delay of 64 the first block drops 64 samples and writes 0 to 447; the next starts
        // at 448. A delay longer than a block makes m - von negative, and that block writes
        // nothing.
        const int von = std::max (verzoegerung - s, 0);   // first block sample that is output
        for (int k = 0; k < kanaele; ++k)
            if (m - von > 0)
                klang.copyFrom (k, s + von - verzoegerung, block, k, von, m - von);
    }
}

void schliesseEbeneAb (const Rechenkontext& kontext, juce::AudioBuffer<float>& klang,
                       std::vector<juce::AudioBuffer<float>>& teile, const EbenenPlan& plan, const MotorWerte& werte,
                       int wurzel)
{
    const double rate = kontext.rate;
    // The smaller size keeps index c valid in both lists. Parts beyond it are not mixed, but still
    // get the later filters, gains and rounding.
    const auto zahl = std::min (plan.kopien.size(), teile.size());
    const std::span<juce::AudioBuffer<float>> stems (teile);

    // A non-finite sample would spread through the filters and the level measures and silence
    // the whole layer; it is one bad sample, so it goes before anything reads the parts.
    for (auto& t : teile)
        if (hatSamples (t))
            wz::nichtEndlicheNullen (t);

    // Lifting comes before the anchor share, because a lifted copy changes that share; the other
    // way round the share just set could be lost again.
    if (werte.linienBodenDb > 0.5f)
        hebeLinienBoden (teile, plan, zahl, werte);
    if (an (werte.ankerAnteilAn))
        wahreAnkerAnteil (teile, plan, zahl, werte);

    for (std::size_t c = 0; c < zahl; ++c)
        if (! plan.kopien[c].stumm)
            wz::mischeHinein (klang, teile[c]);

    if (an (werte.nachstimmAn) && klang.getNumSamples() > 64)
        korrigiereTonhoehe (klang, rate, werte, wurzel);

    // The rate test keeps the highest cutoff, 500 Hz, from lying above half the sample rate. A NaN
    // cutoff fails its comparison and skips the filter.
    if (an (werte.hochpassAn) && werte.hochpassHz > 1.0f && rate >= 1000.0 && klang.getNumSamples() >= 16)
        festerHochpass (klang, teile, rate, werte);

    if (an (werte.balanceAn))
        wz::balanciere (klang, endlichOder (werte.balanceTolDb, 1.5), endlichOder (werte.balanceMaxDb, 12.0), stems);

    double staerke = endlichOder (werte.tragenStaerke, 0.7);
    // The range check guards the index into md. The mode scales the strength: 0.7 with a factor of
    // 0.5 gives 0.35, and a negative factor counts as 0, which switches the step off.
    if (plan.modusNr >= 0 && plan.modusNr < anzahlRezeptModi)
        staerke *= std::max (endlichOder (werte.md[plan.modusNr].tragen, 1.0), 0.0);
    if (an (werte.tragenAn) && staerke > 1e-4)
        wz::trage (klang, rate, endlichOder (werte.tragenFensterMs, 120.0), staerke, endlichOder (werte.tragenMaxDb, 12.0),
                   endlichOder (werte.tragenBodenDb, -45.0), stems);

    // Declared outside the branch because the trim after the limiter aims at the same target.
    const double ziel = endlichOder (werte.lautEbeneZiel, 0.112);
    if (an (werte.lautEbeneAn))
    {
        const double lo = ausDb (-std::max (endlichOder (werte.lautEbeneMinDb, 24.0), 0.0));
        const double hi = ausDb (std::max (endlichOder (werte.lautEbeneMaxDb, 12.0), 0.0));
        const double g = lautGewinn (klang, ziel, lo, hi);
        if (g != 1.0)
            verstaerkeAlle (klang, teile, g);
    }

    begrenzeAusgerichtet (klang, rate);

    // Limiting can lower the loudness, so the level is measured again and corrected within a
    // narrower range of its own. With 6 dB, t is about 1.995 and the gain stays between 0.501 and
    // 1.995.
    if (an (werte.lautEbeneAn) && an (werte.lautTrimmAn))
    {
        const double t = ausDb (std::max (endlichOder (werte.lautTrimmMaxDb, 6.0), 0.0));
        const double g = lautGewinn (klang, ziel, 1.0 / t, t);
        if (std::abs (g - 1.0) > 1e-4)
        {
            verstaerkeAlle (klang, teile, g);
            // Only a raise can push peaks over the limit again; a layer turned down needs no
            // second pass.
            if (g > 1.0)
                begrenzeAusgerichtet (klang, rate);
        }
    }

    // Runs before the start is trimmed, so the onset search reads finite samples without a large
    // offset.
    raeumeAuf (klang, rate, werte);
    for (auto& t : teile)
        raeumeAuf (t, rate, werte);

    if (an (werte.startNetzAn))
        kuerzeStart (klang, teile, rate, werte);

    // Rounding has to stay last: a gain, filter or ramp after it would move the samples off the
    // 24-bit steps again.
    aufVierundzwanzigBit (klang);
    for (auto& t : teile)
        aufVierundzwanzigBit (t);
}
} // namespace kvo::rek
