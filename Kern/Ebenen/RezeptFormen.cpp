// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/RezeptFormen.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Kern/Rezept/ModusWahl.h"
#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
bool traegtModus (int modus) noexcept
{
    return modus == rezeptModus::movement || modus == rezeptModus::ambient || modus == rezeptModus::body
           || modus == rezeptModus::weird;
}

// What the presets of all users lean to, as factors on the weights.
void alleRezepte (MotorWerte& w)
{
    const float s = std::clamp (w.rezeptAlleStaerke, 0.0f, 3.0f);
    // Tested as a negation so that a NaN strength, which clamp lets through, leaves the weights
    // alone too.
    if (! (s > 0.001f))
        return;
    // The strength is an exponent: 1 applies a factor as written, 2 squares it, so 0.4 becomes
    // 0.16 and 1.8 becomes 3.24. A weight of zero stays zero.
    const auto mal = [s] (float& wert, float faktor) { wert *= std::pow (faktor, s); };
    mal (w.gen[1].gewicht, 1.8f);  // dunkel
    mal (w.gen[2].gewicht, 1.6f);  // tief
    mal (w.gen[3].gewicht, 0.4f);  // metall
    mal (w.gen[7].gewicht, 0.4f);  // vintage
    mal (w.gen[4].gewicht, 0.8f);  // rhythmus
    mal (w.gen[5].gewicht, 0.65f); // swell
    mal (w.bf[bauform::chor].gewicht, 0.75f);
    mal (w.bf[bauform::rhythmus].gewicht, 0.7f);
    mal (w.bf[bauform::bassGlocke].gewicht, 0.85f);
    mal (w.bf[bauform::flaeche].gewicht, 2.0f);
    mal (w.bf[bauform::glitch].gewicht, 0.55f);
    mal (w.bf[bauform::ohneGranular].gewicht, 0.4f);
    mal (w.bf[bauform::klassisch].gewicht, 1.4f);
    mal (w.gewFilter, 0.7f);
    mal (w.gewWow, 1.15f);
    mal (w.gewSaett, 0.6f);
    mal (w.gewOktave, 0.6f);
    mal (w.gewDelay, 1.65f);
    mal (w.fx.chance[3], 1.35f); // pumpen
    mal (w.origAnteilFlach, 2.4f);
    mal (w.origAnteilTief, 2.4f);
}
} // namespace

bool rezeptFormen (const MotorWerte& werte) noexcept
{
    return schalterAn (werte.modiNeuAn) || schalterAn (werte.rezeptAlleAn) || schalterAn (werte.zutatenHalbAn);
}

std::uint32_t gruppenStrom (std::uint32_t saat, int ebene) noexcept
{
    // Levels below 1 share the stream of level 1, so callers may pass the level as it is.
    return hashWeg ({ wortMischen (saat), wortMischen (static_cast<std::uint32_t> (std::max (ebene, 1))), 0x03899716u });
}

std::optional<GruppenModi> mischeGruppen (const MotorWerte& werte, std::uint32_t saat, int ebene, int modus)
{
    // Truncation follows the clamp, so 0.9 counts as 0 and nothing mixes.
    const int k = static_cast<int> (std::clamp (werte.mischRezeptZahl, 0.0f, 6.0f));
    if (! schalterAn (werte.mischRezeptAn) || k < 1 || ! traegtModus (modus))
        return std::nullopt;

    // traegtModus has let only the four modes listed below through, so exactly one of them is
    // skipped and three slots suffice. Another carrying mode would need this size, the list and
    // the 3 of the index draw changed together.
    int andere[3] {};
    int zahl = 0;
    for (const int m : { rezeptModus::movement, rezeptModus::ambient, rezeptModus::body, rezeptModus::weird })
        if (m != modus)
            andere[zahl++] = m;

    const float p = static_cast<float> (k) / 6.0f;
    auto zustand = gruppenStrom (saat, ebene);
    GruppenModi gruppen {};
    bool gemischt = false;
    for (auto& g : gruppen)
    {
        g = modus;
        // A kept group uses one draw and a changed one two, so a change in one group shifts the
        // draws of the groups after it.
        if (ziehe (zustand) >= p)
            continue;
        g = andere[indexAusWurf (ziehe (zustand), 3)];
        gemischt = true;
    }
    if (! gemischt)
        return std::nullopt;
    return gruppen;
}

// The steps run in order on the copy w, each on weights the earlier ones may have changed, while
// the switches, the mode choice and the mixing read the untouched werte. The gene weights follow
// the wished mode; the chances after them follow the chosen mode c.
MotorWerte formeRezept (const MotorWerte& werte, std::uint32_t saat, int ebene)
{
    MotorWerte w = werte;
    if (! rezeptFormen (werte))
        return w;

    if (schalterAn (werte.rezeptAlleAn))
        alleRezepte (w);

    if (schalterAn (werte.zutatenHalbAn))
        w.annaehern();

    if (! schalterAn (werte.modiNeuAn))
        return w;

    // -1 (no mode) is not a carrying mode and takes the same road as GLITCH.
    const int c = waehleModus (werte, saat, std::max (ebene, 1));
    const std::optional<GruppenModi> gruppen = mischeGruppen (werte, saat, ebene, c);
    const int wunsch = schalterAn (werte.nurRandomAn) ? rezeptModus::random : werte.modus;

    const float s2 = std::clamp (w.modiNeuStaerke, 0.0f, 3.0f);
    if (! (s2 > 0.001f))
        return w;

    if (wunsch >= 0)
    {
        // Only the upper end needs a cap, as negative wishes skip this block; a number past the
        // last row uses the last row.
        const int zeile = std::min (wunsch, anzahlRezeptModi - 1);
        for (int k = 0; k < anzahlGene; ++k)
        {
            // A g of 0.5 at s2 = 2 leaves a quarter of the weight. Zero or less switches the gene
            // off without pow, which gives NaN for a negative base and a fractional exponent.
            const float g = modusGewicht (w, w.mr[zeile].wert (modusRezeptGen + k), modusRezeptGen + k);
            if (g > 0.0f)
                w.gen[k].gewicht *= std::pow (g, s2);
            else
                w.gen[k].gewicht = 0.0f;
        }
    }

    if (! traegtModus (c))
        return w;

    // The exponent x ends up in (0, 1]. With a = 0.5 and b = 3, skala is 2 and x is 0.5, so a
    // chance of 0.25 is stored as 0.5.
    const float a = std::clamp (w.modusStaerke, 0.0f, 1.0f);
    const float b = std::max (w.modusHub, 1.0f);
    const float skala = a > 0.0f && b > 1.0f ? 1.0f + a * (b - 1.0f) : 1.0f;
    const float x = 1.0f / skala;

    // The chances read the mode recipe rows and modiKontrast of w, which nothing here changes.
    const ModusChance chance (std::cref (gruppen), std::cref (c), std::cref (w), std::cref (s2));
    auto& zeile = w.md[c];
    // These entries and the delay of row c are overwritten, whereas the weights further down are
    // multiplied and keep their earlier shaping.
    for (int k = 0; k < anzahlBauformen; ++k)
        zeile.bf[k] = std::pow (chance (0, modusRezeptBauform + k), x);
    zeile.delay = std::pow (chance (5, modusRezeptDelay), x);

    // The order of the pointers must match the order of the columns from modusRezeptFaerbung on,
    // and anzahlAutomationsZiele must not exceed the six entries.
    float* faerbungen[] { &w.gewFilter, &w.gewWow, &w.gewSaett, &w.gewOktave, &w.gewHuelle, &w.gewDelay };
    for (int k = 0; k < anzahlAutomationsZiele; ++k)
        *faerbungen[k] *= chance (1, modusRezeptFaerbung + k);
    w.fx.chance[3] *= chance (2, modusRezeptPumpen); // pumpen
    // One chance scales both shares, so their ratio to each other is kept.
    const float original = chance (3, modusRezeptOriginal);
    w.origAnteilFlach *= original;
    w.origAnteilTief *= original;
    w.oktavChance *= chance (4, modusRezeptOktave);
    return w;
}
} // namespace kvo::rek
