// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/MotorWerte.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kern/Rezept/RezeptEintraege.h"
#include "Kern/Rezept/RezeptWerkswerte.h"

namespace kvo::rek
{
// Fills the recipe with factory values, applies bundled changes to it and turns its settings into
// factors. Construction runs werkseinstellung; annaehern and deckeOeffnen later overwrite members
// in place. The other functions only read, and limit the settings they use as they read them.
// modusGewicht compares one item across modes through wert, which maps an item number onto the
// row's arrays.
float ModusRezeptZeile::wert (int item) const noexcept
{
    if (item < 0 || item >= modusRezeptPosten)
        return 1.0f;
    if (item < modusRezeptBauform)
        return gen[item - modusRezeptGen];
    if (item < modusRezeptFaerbung)
        return bf[item - modusRezeptBauform];
    if (item < modusRezeptPumpen)
        return fb[item - modusRezeptFaerbung];
    switch (item)
    {
        case modusRezeptPumpen:   return pumpen;
        case modusRezeptOriginal: return original;
        case modusRezeptOktave:   return oktave;
        default:                  return delay;
    }
}

MotorWerte::MotorWerte()
{
    werkseinstellung();
}

void MotorWerte::werkseinstellung()
{
    for (int m = 0; m < anzahlRezeptModi; ++m)
    {
        md[m] = werkModi[m];
        mr[m] = werkModiRezept[m];
    }
    for (int f = 0; f < anzahlBauformen; ++f)
        bf[f] = werkBauformen[f];
    for (int a = 0; a < anzahlAufgaben; ++a)
        auf[a] = werkAufgaben[a];
    for (int c = 0; c < anzahlKornCharaktere; ++c)
        gran[c] = werkKorn[c];
    std::fill (std::begin (formErlaubt), std::end (formErlaubt), 1.0f);

    std::vector<RezeptEintrag> tabelle;
    tabelle.reserve (anzahlRezeptEintraege);
    rezeptEintraege (*this, tabelle);
    // Runs after the block copies, so an entry that points into a block overrides its table value.
    for (const auto& e : tabelle)
        *e.wert = e.standard;
}

// Each call covers the share t of the distance still left, so calls add up: with t = 0.5 a chance
// of 0.10 goes to 0.20, then to 0.25.
void MotorWerte::annaehern() noexcept
{
    float t = zutatenHalbTeil;
    if (t < 0.0f)
        return;
    t = std::min (t, 1.0f);
    if (t <= 0.001f)
        return;
    fx.chance[1] += (0.30f - fx.chance[1]) * t; // ENSEMBLE
    fx.chance[2] += (0.35f - fx.chance[2]) * t; // FILTER
    fx.chance[4] += (0.35f - fx.chance[4]) * t; // KREUZEN
    gen[6].gewicht += (0.90f - gen[6].gewicht) * t; // BREIT
}

bool MotorWerte::deckeOeffnen() noexcept
{
    if (deckeOffenAn > 0.5f)
        return false;
    lautMaxDb = 24.0f;
    balanceTolDb = 3.0f;
    rettungAn = 0.0f;
    kopieFilterAn = 0.0f;
    fx.abEbene[2] = 3.0f; // FILTER
    fx.abEbene[4] = 5.0f; // KREUZEN
    // Must be set before annaehern, which reads it; at 1 the four values reach their targets.
    zutatenHalbTeil = 1.0f;
    zutatenHalbAn = 1.0f;
    annaehern();
    deckeOffenAn = 1.0f;
    return true;
}

// With a hub of 3 and a strength of 0.5 the exponent is 2: 0.5 drops to 0.25, 1 stays and 2 rises
// to 4.
float MotorWerte::modusSchaerfen (float x) const noexcept
{
    if (x <= 0.0f)
        return 0.0f;
    const float a = std::clamp (modusStaerke, 0.0f, 1.0f);
    if (a <= 0.0f)
        return x;
    const float h = std::max (modusHub, 1.0f);
    if (h <= 1.0f)
        return x;
    return std::pow (x, (h - 1.0f) * a + 1.0f);
}

namespace
{
float strangeFaktor (const MotorWerte& w, float exponent) noexcept
{
    // An exponent of 0 gives 1 whatever strange is. With strange 100, neutral 50 and exponent 2
    // the power is 4, held at 3.
    const float e = std::clamp (exponent, 0.0f, 3.0f);
    const float q = std::clamp (w.strange / std::max (w.strangeNeutral, 1.0f), 0.2f, 3.0f);
    return std::clamp (std::pow (q, e), 0.1f, 3.0f);
}
} // namespace

float MotorWerte::strangeWurfFaktor() const noexcept
{
    return strangeFaktor (*this, strangeHubWurf);
}

float MotorWerte::strangeMengeFaktor() const noexcept
{
    return strangeFaktor (*this, strangeHubMenge);
}

float extremX (const MotorWerte& w, int ebene, int familie) noexcept
{
    const float mono = std::clamp (std::log (static_cast<float> (std::max (ebene, 1))) / std::log (100.0f), 0.0f, 1.0f);
    if (w.extremWelleAn < 0.5f || w.extremWelleStaerke <= 0.0f)
        return mono;
    const float tempo = std::max (w.extremWelleTempo, 1.0f);
    const int g = std::clamp (familie, 0, 5);
    // ebene - 1 as a wider type: the lowest int must not overflow.
    const float p = static_cast<float> (std::max (static_cast<long long> (ebene) - 1, 0LL)) / tempo
                    + static_cast<float> (g) / 6.0f;
    // Twice the distance from p to the nearest whole number, so one period takes tempo levels. At
    // level 1 family 0 starts at 0 and family 3 at the peak, 1.
    const float dreieck = std::fabs (2.0f * (p - std::floor (p + 0.5f)));
    const float s = std::clamp (w.extremWelleStaerke, 0.0f, 1.0f);
    return std::clamp (mono + (dreieck - mono) * s, 0.0f, 1.0f);
}

float modusGewicht (const MotorWerte& w, float x, int item) noexcept
{
    const float s = std::clamp (w.modiKontrast, 0.25f, 3.0f);
    if (std::fabs (s - 1.0f) < 0.0005f || x <= 0.0f)
        return x;
    float b = 1.0f;
    if (item >= 0 && item < modusRezeptPosten)
    {
        // The small floor keeps a single zero factor from pulling the whole mean to 0.
        const auto teil = [&] (int modus) { return static_cast<double> (std::max (w.mr[modus].wert (item), 0.000001f)); };
        // The carrying modes MOVEMENT, AMBIENT, BODY, WEIRD; GLITCH and RANDOM stay out.
        const double produkt = teil (1) * teil (0) * teil (3) * teil (4);
        b = static_cast<float> (std::pow (produkt, 0.25));
    }
    if (b <= 0.0f)
        return x;
    // A factor equal to the mean stays put; with mean 0.5 and contrast 2, 1 becomes 2 and 0.25
    // becomes 0.125.
    return std::pow (x / b, s) * b;
}
} // namespace kvo::rek
