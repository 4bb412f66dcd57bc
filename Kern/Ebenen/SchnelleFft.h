// The transform of juce::dsp::FFT's own engine (the one our JUCE builds use) computed stage by
// stage with SSE: every value goes through the same float operations in the same order, so the
// results are the same bits, without the engine's recursion, lock and set-up per object.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

namespace kvo::rek
{
class SchnelleFft
{
public:
    using Komplex = std::complex<float>;

    /** A transform of 2^ordnung points, ordnung 3..16. Tables are shared per order; an object
        holds only its scratch, so one object serves one thread at a time. */
    explicit SchnelleFft (int ordnung);

    int groesse() const noexcept { return n; }

    /** As juce::dsp::FFT::perform: ein and aus hold groesse() values each and do not overlap. */
    void komplex (const Komplex* ein, Komplex* aus, bool invers) noexcept;

    /** As performRealOnlyForwardTransform: d holds 2 * groesse() floats. */
    void reellVorwaerts (float* d) noexcept;

    /** As performRealOnlyInverseTransform. */
    void reellRueckwaerts (float* d) noexcept;

    /** As performFrequencyOnlyForwardTransform. */
    void nurBetraege (float* d, bool ohneNegative) noexcept;

    struct Tafeln;

private:
    void rechne (const Tafeln& t, Komplex* aus) noexcept;

    int n;
    const Tafeln& vor;
    const Tafeln& rueck;
    std::vector<float> reell;
    std::vector<Komplex> arbeit;
};
} // namespace kvo::rek
