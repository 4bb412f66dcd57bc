// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/GranularKopie.h"

#include "Kern/Ebenen/KopieKette.h"
#include "Kern/Ebenen/Messen.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Stimmen/Granular.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace kvo::rek
{
namespace
{
    // Renders one copy through a private grain engine. granularVerlauf decides how many leading
    // samples of the source become the grain history, using aktivesEnde when the trim is on.
    // granularKopie copies that history into a stereo buffer, hands it to the engine with its
    // level, note and seeds, and then pulls the output block by block into aus. Each refusal
    // returns after aus was cleared, so the caller gets silence.
    constexpr int kleinsterVerlauf = 64;
    constexpr int block = 512;

    // A NaN sample does not count: std::max keeps its first argument when the comparison fails.
    float groessterBetrag (const juce::AudioBuffer<float>& puffer, int i) noexcept
    {
        float g = 0.0f;
        for (int k = 0; k < puffer.getNumChannels(); ++k)
            g = std::max (g, std::abs (puffer.getSample (k, i)));
        return g;
    }

    // End of the audible part within the first n samples.
    int aktivesEnde (const juce::AudioBuffer<float>& quelle, int n, float schwelleDb)
    {
        const float thr = granular_detail::klemme (schwelleDb, -80.0f, -20.0f);
        // Settings closer than 0.5 dB to -40 (say -40.3, but not -39.5) use the shared
        // measurement. It looks at the whole source and letzter is inclusive, hence the + 1 and
        // the limit to n.
        if (std::abs (thr + 40.0f) < 0.5f)
        {
            int erster = 0, letzter = 0;
            return mess::aktiverBereich (quelle, erster, letzter) ? std::min (n, letzter + 1) : n;
        }
        float spitze = 0.0f;
        for (int i = 0; i < n; ++i)
            spitze = std::max (spitze, groessterBetrag (quelle, i));
        // A silent source has no end to find, so it is not trimmed.
        if (! (spitze > 1e-7f))
            return n;
        // The threshold is relative to the peak: a peak of 0.5 at -60 dB gives 0.0005.
        const float grenze = spitze * std::pow (10.0f, thr / 20.0f);
        for (int i = n - 1; i >= 0; --i)
            if (groessterBetrag (quelle, i) >= grenze)
                return i + 1;
        return n;
    }
} // namespace

namespace wz
{
    int granularVerlauf (const juce::AudioBuffer<float>& quelle, const MotorWerte* werte, double rate)
    {
        // At 48 kHz the cap is 360000 samples: a source of 400000 gives 360000, one of 1000 gives
        // 992, one of 8 or fewer gives 0.
        int n = std::clamp (quelle.getNumSamples() - 8, 0, wz::geprueft (7.5 * rate, 0, quelle.getNumSamples()));
        if (quelle.getNumChannels() < 1 || quelle.hasBeenCleared())
            return 0;
        if (werte == nullptr || ! ueberHalb (werte->granAktivAn))
            return n;
        if (n < kleinsterVerlauf)
            return 0;
        const int ende = aktivesEnde (quelle, n, werte->granAktivDb);
        // The trim never goes below granAktivMinS or 64 samples, and the floor itself never
        // exceeds n. With 0.5 s at 48 kHz, an end found at 9000 becomes 24000.
        const int boden = std::min (n, std::max (kleinsterVerlauf, wz::geprueft (werte->granAktivMinS * rate, 0, n)));
        return ende < boden ? boden : std::min (n, ende);
    }
} // namespace wz

void granularKopie (const Rechenkontext& kontext, const juce::AudioBuffer<float>& quelle, const KopieRezept& rezept,
                    std::uint32_t ebenenSaat, std::uint32_t granularSaat, int note, juce::AudioBuffer<float>& aus,
                    const MotorWerte* werte)
{
    aus.clear();
    const double rate = kontext.rate;
    // Written as a negated range so that a NaN rate is refused too.
    if (! (rate >= 1.0 && rate <= 1.0e6))
        return;
    const int n = wz::granularVerlauf (quelle, werte, rate);
    if (n < kleinsterVerlauf)
        return;

    juce::AudioBuffer<float> verlauf (2, n);
    verlauf.copyFrom (0, 0, quelle, 0, 0, n);
    // A mono source fills both sides. It then counts twice in quadrate as well, and the division
    // by 2n still gives its plain RMS.
    verlauf.copyFrom (1, 0, quelle, std::min (1, quelle.getNumChannels() - 1), 0, n);
    double quadrate = 0.0;
    for (int k = 0; k < 2; ++k)
        for (const float x : std::span<const float> (verlauf.getReadPointer (k), static_cast<std::size_t> (n)))
            quadrate += static_cast<double> (x) * x;
    const double effektiv = std::sqrt (quadrate / (2.0 * n));

    auto motor = std::make_unique<Granular>();
    // Layers keep the bits they were rendered with.
    motor->rechenart = kvo::Rechenart::genau;
    motor->bereite (rate);
    motor->saatA = ebenenSaat;
    motor->saatB = granularSaat;
    motor->schreibeEingang (verlauf);
    motor->quelleGrundton = std::clamp (note, 0, 127);
    // Non-finite input samples would make the RMS non-finite; the engine then gets level 0.
    motor->quellePegel = static_cast<float> (std::isfinite (effektiv) ? std::max (effektiv, 0.0) : 0.0);
    motor->quelleLaenge = n;
    motor->quelleGeladen = true;

    const std::int32_t kornNote = std::clamp (rezept.kornNote, 0, 127);
    motor->setNoten (&kornNote, 1, kornNote, 1);
    motor->setWerte (0.0f, rezept.kornMs, rezept.dichte, 0.0f, rezept.streuung, 1.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f,
                     0.0f, rezept.kante, 0.0f);
    motor->setArt (rezept.pos, rezept.scan, rezept.kornEnde, true, rezept.streuung);
    motor->setModWerte (0.0f, 0.0f, 0.0f, rezept.kornRueck, 0.0f);
    motor->ausgleich = granular_detail::klemme (rezept.kornAusgleich, 0.0f, 1.0f);
    if (werte != nullptr && schalterAn (werte->kornFormAn))
        motor->setFensterform (rezept.kornForm);
    if (werte != nullptr && schalterAn (werte->kornUnisonAn))
        motor->setUnison (rezept.unison, werte->kornUnisonDrift);

    juce::AudioBuffer<float> stueck (2, block);
    for (int start = 0; start < aus.getNumSamples(); start += block)
    {
        const int m = std::min (block, aus.getNumSamples() - start);
        stueck.clear();
        // The view shares the memory of stueck and limits the engine to m samples, 176 in the last
        // block of a 1200-sample aus. It has to be made after clear(): fetching the write pointers
        // drops the cleared flag, without which copyFrom would take stueck for silent.
        juce::AudioBuffer<float> sicht (stueck.getArrayOfWritePointers(), 2, m);
        motor->verarbeite (sicht);
        for (int k = 0; k < aus.getNumChannels(); ++k)
            aus.copyFrom (k, start, stueck, std::min (k, 1), 0, m);
    }
}
} // namespace kvo::rek
