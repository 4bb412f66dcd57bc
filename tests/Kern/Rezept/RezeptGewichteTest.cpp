// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/ModusChance.h"

namespace
{
using namespace kvo::rek;

// Checks the weights computed from a MotorWerte against worked numbers, and the ModusChance
// closure that combines them. The first part is data-driven: a Fall changes a factory recipe,
// evaluates one expression on it and states the result and its tolerance. The ModusChance tests
// then follow a lookup from group to mode, with a fallback, to an item of that mode's row, which
// is spread by modusGewicht and raised to an exponent. The closure holds references to its inputs,
// so the tests change those variables between calls and expect the next call to follow.
struct Fall
{
    std::string name;
    // Runs first, on a recipe made for this case alone.
    std::function<void (MotorWerte&)> einstellen;
    std::function<float (const MotorWerte&)> rechnen;
    float erwartet;
    // Largest allowed absolute difference; 0 demands the exact value.
    float toleranz;
};

// The worked values of the derived weights, each on a factory recipe with the stated changes.
const std::vector<Fall>& faelle()
{
    // For cases that use the factory recipe as it is. The std::function members keep their own
    // copies, so the static table does not depend on this local.
    const auto nichts = [] (MotorWerte&) {};
    // Sharpening raises a factor to a power: 0.4 to the 3.4 is about 0.0444. Strength is capped at
    // 1, where 0.5 becomes 0.0625, its fourth power; strength 0 or a hub of 1 or less leaves the
    // factor as it was. The STRANGE factors are powers of strange over its neutral value: 60 / 50
    // = 1.2, and with the exponent 9 capped at 3 that gives 1.728. The results are held between
    // 0.1 and 3 in the extreme cases. In the last STRANGE case exponent 0 makes the first factor 1
    // and the second stays 2, so 1 + 10 * 2 = 21.
    static const std::vector<Fall> f {
        // mode sharpening: exponent 3.4 with the factory values
        { "schaerfen 0.4", nichts, [] (const MotorWerte& w) { return w.modusSchaerfen (0.4f); }, 0.0444f, 0.0005f },
        { "schaerfen 2.2", nichts, [] (const MotorWerte& w) { return w.modusSchaerfen (2.2f); }, 14.6f, 0.05f },
        { "schaerfen 1", nichts, [] (const MotorWerte& w) { return w.modusSchaerfen (1.0f); }, 1.0f, 0.0f },
        { "schaerfen negativ", nichts, [] (const MotorWerte& w) { return w.modusSchaerfen (-0.3f); }, 0.0f, 0.0f },
        { "schaerfen Staerke 0", [] (MotorWerte& w) { w.modusStaerke = 0.0f; },
          [] (const MotorWerte& w) { return w.modusSchaerfen (0.4f); }, 0.4f, 0.0f },
        { "schaerfen Hub 1", [] (MotorWerte& w) { w.modusHub = 1.0f; },
          [] (const MotorWerte& w) { return w.modusSchaerfen (0.4f); }, 0.4f, 0.0f },
        { "schaerfen Hub 0.5", [] (MotorWerte& w) { w.modusHub = 0.5f; },
          [] (const MotorWerte& w) { return w.modusSchaerfen (2.2f); }, 2.2f, 0.0f },
        { "schaerfen Staerke 5 wie 1", [] (MotorWerte& w) { w.modusStaerke = 5.0f; },
          [] (const MotorWerte& w) { return w.modusSchaerfen (0.5f); }, 0.0625f, 1e-6f },

        // STRANGE factors
        { "Wurf neutral", [] (MotorWerte& w) { w.strange = 70.0f; w.strangeNeutral = 70.0f; w.strangeHubWurf = 2.5f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor(); }, 1.0f, 0.0f },
        { "Menge neutral", [] (MotorWerte& w) { w.strange = 30.0f; w.strangeNeutral = 30.0f; w.strangeHubMenge = 3.0f; },
          [] (const MotorWerte& w) { return w.strangeMengeFaktor(); }, 1.0f, 0.0f },
        { "Wurf 100", [] (MotorWerte& w) { w.strange = 100.0f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor(); }, 2.0f, 0.0f },
        { "Menge 0", [] (MotorWerte& w) { w.strange = 0.0f; },
          [] (const MotorWerte& w) { return w.strangeMengeFaktor(); }, 0.2f, 0.0f },
        { "Wurf 1000 hoch 3", [] (MotorWerte& w) { w.strange = 1000.0f; w.strangeHubWurf = 3.0f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor(); }, 3.0f, 0.0f },
        { "Menge 0 hoch 3", [] (MotorWerte& w) { w.strange = 0.0f; w.strangeHubMenge = 3.0f; },
          [] (const MotorWerte& w) { return w.strangeMengeFaktor(); }, 0.1f, 0.0f },
        { "Wurf Exponent 9 wie 3", [] (MotorWerte& w) { w.strange = 60.0f; w.strangeHubWurf = 9.0f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor(); }, 1.728f, 1e-5f },
        { "Menge Exponent negativ", [] (MotorWerte& w) { w.strange = 100.0f; w.strangeHubMenge = -1.0f; },
          [] (const MotorWerte& w) { return w.strangeMengeFaktor(); }, 1.0f, 0.0f },
        { "neutral unter 1 gilt als 1", [] (MotorWerte& w) { w.strange = 1.0f; w.strangeNeutral = 0.25f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor(); }, 1.0f, 0.0f },
        { "Wurf und Menge getrennt", [] (MotorWerte& w) { w.strange = 100.0f; w.strangeHubWurf = 0.0f; },
          [] (const MotorWerte& w) { return w.strangeWurfFaktor() + 10.0f * w.strangeMengeFaktor(); }, 21.0f, 0.0f },

        // depth curve
        { "extrem ohne Welle 1", [] (MotorWerte& w) { w.extremWelleAn = 0.0f; },
          [] (const MotorWerte& w) { return extremX (w, 1, 0); }, 0.0f, 0.0f },
        { "extrem ohne Welle 10", [] (MotorWerte& w) { w.extremWelleAn = 0.0f; },
          [] (const MotorWerte& w) { return extremX (w, 10, 2); }, 0.5f, 1e-6f },
        { "extrem ohne Welle 100", [] (MotorWerte& w) { w.extremWelleAn = 0.0f; },
          [] (const MotorWerte& w) { return extremX (w, 100, 0); }, 1.0f, 1e-6f },
        { "extrem ohne Welle 5000", [] (MotorWerte& w) { w.extremWelleStaerke = 0.0f; },
          [] (const MotorWerte& w) { return extremX (w, 5000, 4); }, 1.0f, 0.0f },
        { "extrem Welle f0 1", nichts, [] (const MotorWerte& w) { return extremX (w, 1, 0); }, 0.0f, 1e-6f },
        { "extrem Welle f0 5", nichts, [] (const MotorWerte& w) { return extremX (w, 5, 0); }, 0.72707f, 1e-4f },
        { "extrem Welle f0 10", nichts, [] (const MotorWerte& w) { return extremX (w, 10, 0); }, 0.15f, 1e-5f },
        { "extrem Welle f0 100", nichts, [] (const MotorWerte& w) { return extremX (w, 100, 0); }, 0.3f, 1e-5f },
        { "extrem Welle f3 1", nichts, [] (const MotorWerte& w) { return extremX (w, 1, 3); }, 0.7f, 1e-6f },
        { "extrem Familie -4 wie 0", nichts, [] (const MotorWerte& w) { return extremX (w, 5, -4) - extremX (w, 5, 0); }, 0.0f, 0.0f },
        { "extrem Familie 9 wie 5", nichts, [] (const MotorWerte& w) { return extremX (w, 7, 9) - extremX (w, 7, 5); }, 0.0f, 0.0f },
        { "extrem Ebene 0 wie 1", nichts, [] (const MotorWerte& w) { return extremX (w, 0, 2) - extremX (w, 1, 2); }, 0.0f, 0.0f },
        { "extrem kleinste Ebene", nichts, [] (const MotorWerte& w) { return extremX (w, INT_MIN, 3); }, 0.7f, 1e-6f },

        // spreading of the mode recipe factors
        { "Kontrast 1 unveraendert", nichts, [] (const MotorWerte& w) { return modusGewicht (w, 2.5f, 1); }, 2.5f, 0.0f },
        { "Kontrast 2 um das Mittel", [] (MotorWerte& w) { w.modiKontrast = 2.0f; },
          [] (const MotorWerte& w) { return modusGewicht (w, 2.5f, 1); }, 4.18094f, 1e-4f },
        { "Kontrast 10 wie 3", [] (MotorWerte& w) { w.modiKontrast = 10.0f; },
          [] (const MotorWerte& w) { return modusGewicht (w, 0.5f, 26); }, 0.125f, 1e-6f },
        { "Posten ausserhalb um 1", [] (MotorWerte& w) { w.modiKontrast = 2.0f; },
          [] (const MotorWerte& w) { return modusGewicht (w, 3.0f, -1); }, 9.0f, 1e-5f },
        { "Posten mit Mittel 1", [] (MotorWerte& w) { w.modiKontrast = 0.5f; },
          [] (const MotorWerte& w) { return modusGewicht (w, 4.0f, 0); }, 2.0f, 1e-6f },
        { "nicht positiv bleibt", [] (MotorWerte& w) { w.modiKontrast = 2.0f; },
          [] (const MotorWerte& w) { return modusGewicht (w, -0.5f, 3); }, -0.5f, 0.0f },
        // GLITCH and RANDOM rows stay out of the mean
        { "GLITCH und RANDOM ohne Einfluss",
          [] (MotorWerte& w) { w.modiKontrast = 2.0f; w.mr[2].gen[1] = 40.0f; w.mr[5].gen[1] = 0.01f; },
          [] (const MotorWerte& w) { return modusGewicht (w, 2.5f, 1); }, 4.18094f, 1e-4f },
    };
    return f;
}

// Without the wave the depth values follow log10 of the layer divided by 2: layer 10 gives 0.5,
// layer 100 gives 1, and larger layers stay at 1. Spreading works around the geometric mean m of
// an item over the four contributing rows, as m * (x / m) to the contrast. For item 1, m is about
// 1.495, so 2.5 at contrast 2 becomes 6.25 / 1.495, about 4.181. An item outside the row uses m =
// 1, so 3 becomes 9.
TEST (RezeptGewichte, DurchgerechneteWerte)
{
    for (const auto& f : faelle())
    {
        // A new recipe per case, so that one case's changes cannot leak into the next.
        MotorWerte w;
        f.einstellen (w);
        EXPECT_NEAR (f.rechnen (w), f.erwartet, f.toleranz) << f.name;
    }
}

TEST (RezeptGewichte, SchaerfenZiehtDieZeileAuseinander)
{
    const MotorWerte w;
    // Has to stay ascending and positive, because neighbours are compared and divided.
    const float werte[] { 0.1f, 0.4f, 0.9f, 1.0f, 1.3f, 2.2f };
    for (std::size_t i = 1; i < std::size (werte); ++i)
    {
        EXPECT_LT (w.modusSchaerfen (werte[i - 1]), w.modusSchaerfen (werte[i]));
        // With an exponent above 1 the ratio between neighbours must grow, not just their order
        // survive: from 0.9 to 1.0 the raw ratio is 1.11, the sharpened one about 1.43.
        EXPECT_GT (w.modusSchaerfen (werte[i]) / w.modusSchaerfen (werte[i - 1]), werte[i] / werte[i - 1]);
    }
}

// The closure keeps references: it must not take temporaries that are gone after construction.
static_assert (! std::is_constructible_v<ModusChance, const std::optional<GruppenModi>&, int, const MotorWerte&, const float&>);
// A plain type in is_constructible stands for a temporary, here the exponent.
static_assert (! std::is_constructible_v<ModusChance, const std::optional<GruppenModi>&, const int&, const MotorWerte&, float>);
// The same for a list passed as a temporary.
static_assert (! std::is_constructible_v<ModusChance, std::optional<GruppenModi>, const int&, const MotorWerte&, const float&>);
// The counterpart with four lasting objects. Without it the assertions above would also hold for a
// class that cannot be constructed at all.
static_assert (std::is_constructible_v<ModusChance, const std::optional<GruppenModi>&, const int&, const MotorWerte&, const float&>);

TEST (ModusChance, GruppenListeRueckfallUndExponent)
{
    MotorWerte w;
    std::optional<GruppenModi> liste;
    int rueckfall = 1;     // AMBIENT
    float exponent = 1.0f;
    // The arguments are named variables that outlive chance and are changed further down to see
    // the effect.
    const ModusChance chance (liste, rueckfall, w, exponent);

    // Without a list every group takes the fallback mode.
    EXPECT_FLOAT_EQ (chance (0, 12), w.mr[1].bf[4]);
    // The factory contrast of 1 and the exponent 1 leave the table value as it is.
    EXPECT_FLOAT_EQ (chance (3, modusRezeptOriginal), 2.35f);

    // With a list each group takes its listed mode; a listed mode outside 0..5 falls back.
    liste = GruppenModi { 3, 0, 4, 7, -2, 5 };
    // Items number the row's words: bf starts at 8 and fb at 16, so 12 is bf[4] and, in the next
    // line, 17 is fb[1].
    EXPECT_FLOAT_EQ (chance (0, 12), w.mr[3].bf[4]);
    EXPECT_FLOAT_EQ (chance (1, 17), w.mr[0].fb[1]);
    EXPECT_FLOAT_EQ (chance (2, modusRezeptPumpen), w.mr[4].pumpen);
    EXPECT_FLOAT_EQ (chance (3, modusRezeptOriginal), w.mr[1].original);
    EXPECT_FLOAT_EQ (chance (4, modusRezeptOktave), w.mr[1].oktave);
    EXPECT_FLOAT_EQ (chance (5, modusRezeptDelay), 1.0f);

    // The exponent is read at every call; the recipe as well.
    exponent = 2.0f;
    EXPECT_FLOAT_EQ (chance (2, modusRezeptPumpen), 1.0f);
    // Group 3 lists mode 7 and so uses fallback row 1: 2.35 squared is 5.5225.
    EXPECT_FLOAT_EQ (chance (3, modusRezeptOriginal), 2.35f * 2.35f);
    // Changing the fallback moves group 3 to row 3 without touching the list.
    rueckfall = 3;
    EXPECT_FLOAT_EQ (chance (3, modusRezeptOriginal), 2.9f * 2.9f);

    // A factor of 0 stays 0 whatever the exponent.
    w.mr[3].original = 0.0f;
    // std::pow gives 1 for 0 to the power 0, so a switched-off item would come back to life if a
    // zero factor were not handled separately.
    exponent = 0.0f;
    EXPECT_EQ (chance (3, modusRezeptOriginal), 0.0f);
}

TEST (ModusChance, SpreizungGehtVorDemExponenten)
{
    MotorWerte w;
    w.modiKontrast = 2.0f;
    const std::optional<GruppenModi> keine;
    const int modus = 1;
    const float exponent = 0.5f;
    const ModusChance chance (keine, modus, w, exponent);
    // The order matters: spreading first gives 4.181 and then its root, about 2.045. Taking the
    // root of 2.5 first and spreading that would give about 1.672.
    EXPECT_NEAR (chance (0, 1), std::sqrt (4.18094f), 1e-4f);
}

TEST (ModusChance, UngueltigeEingabenBleibenInDerTabelle)
{
    const MotorWerte w;
    // Every group names mode 0, so a lookup that ended up in the list would read row 0 instead of
    // the fallback row.
    std::optional<GruppenModi> liste = GruppenModi { 0, 0, 0, 0, 0, 0 };
    const int rueckfall = 99; // not a mode: taken as the last one
    const float exponent = 1.0f;
    const ModusChance chance (liste, rueckfall, w, exponent);
    // There are six groups, 0 to 5. An index on either side must not reach into the list and takes
    // the fallback, here 99 limited to mode 5.
    EXPECT_FLOAT_EQ (chance (-1, 23), w.mr[5].original);
    EXPECT_FLOAT_EQ (chance (6, 23), w.mr[5].original);
    // An item outside the row gives the neutral factor 1 instead of reading beyond it.
    EXPECT_FLOAT_EQ (chance (0, 40), 1.0f);
    EXPECT_FLOAT_EQ (chance (0, -3), 1.0f);
}
} // namespace
