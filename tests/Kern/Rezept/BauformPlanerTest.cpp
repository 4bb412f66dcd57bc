// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Rezept/BauformPlaner.h"
#include "Kern/Rezept/KopieAufgaben.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "ZugZaehler.h"

namespace
{
using namespace kvo::rek;

// Checks the planners of the single build forms by calling them directly, without the layer
// planner around them. A test builds a small EbenenPlan with ebene(), takes a start state from
// hauptStrom and lets plane() route the call; the planner appends its copies to a list and moves
// the random state on. What comes out is compared with a table of copy counts, with the number of
// draws used up, or with the very draws the stream held at known places. The state is shared
// between calls through a reference, so a test that plans twice must set it back to the start
// first.
constexpr int solo = 0, chor = 1, rhythmus = 2, bassGlocke = 3, flaeche = 4, glitchForm = 5, ohneGran = 6, klassisch = 7;
// The values found in KopieRezept::aufgabe. They must agree with the planner's own numbering,
// because the tests compare the raw integers; anker is 0, which is also the default task of a
// fresh KopieRezept.
constexpr int anker = 0, schleife = 1, rueckDelay = 2, stotter = 4, granDelay = 5, knackig = 6, glitch = 7;

// Root given to every form planner here. Bounds that follow the root scale with it: the granular
// bell's high-pass bound of 1.4 times the root becomes 308 Hz.
constexpr float grundHz = 220.0f;
constexpr double bpm = 120.0;

// Builds the part of a layer plan that the form planners get to see, with fixed values so that the
// random state, n and g decide the outcome. A modus of -1 means no mode, the default of
// EbenenPlan.
EbenenPlan ebene (int modus)
{
    EbenenPlan p;
    p.ebene = 4;
    p.saat = 99;
    p.modusNr = modus;
    p.spielraum = 0.6f;
    p.trennTief = 500.0f;
    p.trennHoch = 3500.0f;
    return p;
}

/** Runs the planner of one build form as the layer planner would. */
std::vector<KopieRezept> plane (const MotorWerte& w, std::uint32_t& z, int form, const EbenenPlan& plan, int n, int g,
                                const EbenenPlan* eltern = nullptr)
{
    // Starts empty, so the size of the result is exactly the number of copies this one form added.
    std::vector<KopieRezept> liste;
    // The leeway goes in twice, once inside the plan and once as a parameter, and both carry the
    // same 0.6 here.
    const float s = plan.spielraum;
    switch (form)
    {
        case solo: planeSolo (w, z, plan, n, g, grundHz, s, liste); break;
        case chor: planeChor (w, z, plan, n, g, grundHz, s, liste); break;
        // The rhythm form is the one that also takes the tempo, since its onsets lie on a time
        // grid.
        case rhythmus: planeRhythmus (w, z, plan, n, g, grundHz, s, bpm, liste); break;
        case bassGlocke: planeBassGlocke (w, z, plan, n, g, grundHz, s, liste); break;
        case flaeche: planeFlaeche (w, z, plan, n, g, grundHz, s, liste); break;
        case glitchForm: planeGlitch (w, z, plan, n, g, grundHz, s, liste); break;
        // Takes both klassisch and ohneGran: they share one planner and differ in the flag that
        // forbids granular copies. Here alone the parent plan is handed on; the fixed forms know
        // nothing of it.
        default: planeKlassisch (w, z, plan, n, g, grundHz, s, eltern, form == ohneGran, liste); break;
    }
    return liste;
}

// Gives the number of copies a form must deliver for n requested and g granular ones; several
// forms bend the request. BASS+GLOCKE needs two copies at least and stops at three, so n = 1 gives
// 2 and n = 6 gives 3.
int erwarteteKopien (int form, int n, int g, bool glitchModus)
{
    switch (form)
    {
        // A granular request counts as a second layer even when one copy was asked for: n = 1 with
        // g = 1 gives 2.
        case solo: return n >= 2 || g > 0 ? 2 : 1;
        case chor: return n;
        case rhythmus: return std::min (n, 4);
        case bassGlocke: return n <= 2 ? 2 : 3;
        case flaeche: return n;
        // n is first brought into 2..4, then GLITCH mode adds its chopped copy while there is
        // room. In that mode n = 2 gives 2 + 1 = 3, n = 3 gives 4, and n = 4 stays at 4.
        case glitchForm: return std::min (n <= 2 ? 2 : n, 4) + (glitchModus && n <= 3 ? 1 : 0);
        default: return std::max (n, 1);
    }
}

/** Granular copies of the fixed forms: exactly where the form puts them. */
int erwarteteGranulare (int form, int n, int g)
{
    // Without a granular request none of the forms may add a granular copy, so this comes before
    // the forms are told apart.
    if (g <= 0)
        return 0;
    switch (form)
    {
        case solo: return 1;
        case chor: return n >= 2 ? 1 : 0;
        case rhythmus: return n >= 3 ? 1 : 0;
        case bassGlocke: return 1;
        // The anchor stays non-granular, which leaves n - 1 places: n = 1 with g = 2 gives 0, n =
        // 5 with g = 2 gives 2.
        case flaeche: return std::min (n - 1, g);
        case glitchForm: return n >= 3 ? 1 : 0;
        // The classic forms draw their tasks, so no fixed number exists for them. The caller
        // checks them by bounds and does not use this value.
        default: return -1;
    }
}

// Counts by the task number alone, through the same predicate the planner's header offers, so a
// new granular task is counted here as soon as istGranularAufgabe knows it.
int granulare (const std::vector<KopieRezept>& l)
{
    return static_cast<int> (std::count_if (l.begin(), l.end(), [] (const KopieRezept& k) { return istGranularAufgabe (k.aufgabe); }));
}

// Runs each form through 6 copy counts, 3 granular counts, 2 modes and 6 seeds, which makes 216
// plans a form. It checks counts, the anchor in front, index ranges and repeatability, but not the
// content of the copies.
TEST (BauformPlaner, KopienZahlAnkerUndGranular)
{
    const MotorWerte w;
    for (int form = 0; form < anzahlBauformen; ++form)
        for (int n = 1; n <= 6; ++n)
            for (int g = 0; g <= 2; ++g)
                for (const int modus : { 0, 2 })
                    for (std::uint32_t s = 0; s < 6; ++s)
                    {
                        const auto plan = ebene (modus);
                        // The third argument keeps the streams of the cases apart: form 2 with n =
                        // 3 and g = 1 gives 231. The mode is left out, so both modes of a case
                        // start from the same state.
                        const auto start = hauptStrom (s, 4, form * 100 + n * 10 + g);
                        // Two variables with one start: z is moved on by the first run, z2 by the
                        // repeat further down.
                        std::uint32_t z = start, z2 = start;
                        const auto liste = plane (w, z, form, plan, n, g);
                        // Names the case in a failure, for instance "2 n3 g1 m0", as the nested
                        // loops would not show which one broke.
                        const std::string fall = std::to_string (form) + " n" + std::to_string (n) + " g" + std::to_string (g)
                                                 + " m" + std::to_string (modus);

                        ASSERT_EQ (erwarteteKopien (form, n, g, modus == 2), static_cast<int> (liste.size())) << fall;
                        // The fixed forms put the anchor first and their granular copies at set
                        // places, so exact numbers can be asked for. ohneGran must stay at 0 for
                        // any g, and klassisch must give at least one granular copy once g is
                        // above 0, even for n = 1.
                        if (form < ohneGran)
                        {
                            ASSERT_EQ (anker, liste.front().aufgabe) << fall;
                            ASSERT_EQ (erwarteteGranulare (form, n, g), granulare (liste)) << fall;
                        }
                        else if (form == ohneGran || g == 0)
                        {
                            ASSERT_EQ (0, granulare (liste)) << fall;
                        }
                        else
                        {
                            ASSERT_GE (granulare (liste), 1) << fall;
                        }
                        for (const auto& k : liste)
                        {
                            // Both values must lie in the half-open range from 0 up to their
                            // count.
                            ASSERT_GE (k.lage, 0);
                            ASSERT_LT (k.lage, anzahlLagen);
                            ASSERT_GE (k.frequenzRolle, 0);
                            ASSERT_LT (k.frequenzRolle, anzahlFrequenzRollen);
                        }

                        // The same start gives the same copies and the same end state.
                        const auto nochmal = plane (w, z2, form, plan, n, g);
                        // Equal end states matter as much as equal copies: the steps after the
                        // form planner go on drawing from this state, so one extra draw would
                        // shift everything behind it.
                        ASSERT_EQ (z, z2) << fall;
                        ASSERT_TRUE (liste == nochmal) << fall;
                    }
}

//==============================================================================
/** A recipe whose helpers take fixed numbers of draws: no movement, one colouring block, no
    reverse grains, one glitch block, every gate step open and none accented. */
MotorWerte ruhig()
{
    // Chances of 0 keep the optional branches shut, since a branch taken would bring draws of its
    // own. Tests that count draws start from this recipe and open again just the branch they look
    // at.
    MotorWerte w;
    w.lfoChance = w.lfoChanceAnker = w.panChance = w.panChanceAnker = 0.0f;
    w.tremoloChance = w.tremoloChanceAnker = w.oktavsprungChance = 0.0f;
    w.ankerNEins = w.ankerNZwei = w.ankerNDrei = 0.0f;
    w.rueckKornChance = w.rueckKornTief = 0.0f;
    w.glitchZweiP = 0.0f;
    // With lower and upper bound equal, the drawn share of open steps has no room to vary,
    // whatever the random value is.
    w.gateAnMin = w.gateAnMax = 1.0f;
    w.gateAkzentP = 0.0f;
    return w;
}

// Reads from the finished copy whether colouring took place, by a strength other than 0. The draw
// tests need this because a coloured copy has used 3 draws more.
bool gefaerbt (const KopieRezept& k) { return k.faerbStaerke != 0.0f; }

// Holds the number of draws each fixed form uses, over 40 seeds a case. A planner change that
// adds, drops or makes conditional one draw fails here even when the copies still look right.
TEST (BauformPlaner, ZuegeDerFestenFormen)
{
    // Draws: a new non-granular copy 4 + 3 (anchor) or 4 + 4; a granular knackig copy 14 + 4;
    // roles 3 (body, bass), 1 (air), 2 (others); colouring 3; switches 3; gate pattern 33.
    const struct
    {
        const char* name;
        // A modus of -1 plans without a mode. One case sets 2, which makes the glitch form append
        // its chopped copy.
        int form, n, g, modus;
        // Changes the quiet recipe for this case, mostly by setting a chance to 0 or 1 so that the
        // branch is no longer left to the seed.
        std::function<void (MotorWerte&)> stelle;
        // Computes the expected draws from the finished copies, since some branches stay random: a
        // delay costs 2 draws, a colouring 3. In the solo form a plain anchor takes 18; a short
        // one with delay takes 18 + 2 + 2 = 22, and 25 if it is coloured as well.
        std::function<std::uint32_t (const std::vector<KopieRezept>&)> zuege;
    } faelle[] {
        { "SOLO allein", solo, 1, 0, -1, [] (MotorWerte& w) { w.soloKurzP = 0; w.soloDelayP = 0; },
          [] (const auto& l) { return 18u + (gefaerbt (l[0]) ? 3u : 0u); } },
        { "SOLO kurz mit Delay", solo, 1, 0, -1, [] (MotorWerte& w) { w.soloKurzP = 1; w.soloDelayP = 1; },
          [] (const auto& l) { return 22u + (gefaerbt (l[0]) ? 3u : 0u); } },
        { "SOLO Anschlag", solo, 3, 0, -1,
          [] (MotorWerte& w) { w.soloKurzP = 0; w.soloDelayP = 0; w.soloZweiOktave = w.soloZweiStotter = 0; },
          [] (const auto& l) { return 18u + (gefaerbt (l[0]) ? 3u : 0u) + 18u; } },
        { "SOLO Stotter", solo, 2, 0, -1,
          [] (MotorWerte& w) { w.soloKurzP = 0; w.soloDelayP = 0; w.soloZweiOktave = w.soloZweiAnschlag = 0; },
          [] (const auto& l) { return 18u + (gefaerbt (l[0]) ? 3u : 0u) + 1u + 8u + 1u + 2u + 2u + 5u; } },
        { "SOLO granular", solo, 1, 1, -1, [] (MotorWerte& w) { w.soloKurzP = 0; w.soloDelayP = 0; },
          [] (const auto& l) { return 18u + (gefaerbt (l[0]) ? 3u : 0u) + 26u; } },
        { "CHOR eine Stimme", chor, 1, 2, -1, [] (MotorWerte&) {},
          [] (const auto& l) { return 20u + (l[0].strecken ? 1u : 0u); } },
        { "RHYTHMUS Anker", rhythmus, 1, 0, -1, [] (MotorWerte&) {},
          [] (const auto& l) { return 51u + (l[0].delayAn ? 2u : 0u); } },
        { "BASS+GLOCKE", bassGlocke, 3, 0, -1, [] (MotorWerte&) {},
          [] (const auto& l) { return 45u + (gefaerbt (l[0]) ? 3u : 0u) + (l[1].delayAn ? 2u : 0u); } },
        { "BASS+GLOCKE granular", bassGlocke, 1, 1, -1, [] (MotorWerte&) {},
          [] (const auto& l) { return 15u + (gefaerbt (l[0]) ? 3u : 0u) + 14u + 4u + 2u + 3u; } },
        { "GLITCH", glitchForm, 2, 0, -1, [] (MotorWerte&) {},
          [] (const auto& l) { return 30u + (l[0].delayAn ? 2u : 0u); } },
        { "GLITCH im GLITCH-Modus", glitchForm, 2, 0, 2, [] (MotorWerte&) {},
          [] (const auto& l) { return 30u + (l[0].delayAn ? 2u : 0u) + 1u + (l[2].aufgabe == anker ? 15u : 16u) + 1u; } },
    };
    for (const auto& f : faelle)
    {
        // A fresh quiet recipe for each case, so that the settings of one case do not leak into
        // the next.
        auto w = ruhig();
        f.stelle (w);
        for (std::uint32_t s = 0; s < 40; ++s)
        {
            std::uint32_t z = hauptStrom (s, 3, 1);
            // Keeps the state from before the call, because the planner overwrites z.
            const auto start = z;
            const auto liste = plane (w, z, f.form, ebene (f.modus), f.n, f.g);
            // Counts the steps of the generator between the two states and compares them with the
            // sum for this outcome.
            ASSERT_EQ (f.zuege (liste), zugzaehler::zuege (start, z)) << f.name << " " << s;
        }
    }
}

// Looks ahead in the stream. The state comes in by value, so the caller's state stays where it is
// and the planner then meets exactly these numbers in this order.
std::vector<float> wuerfe (std::uint32_t zustand, int zahl)
{
    std::vector<float> r;
    for (int i = 0; i < zahl; ++i)
        r.push_back (ziehe (zustand));
    return r;
}

// Ties each value to the one draw it comes from. The index grows by the draws of the branches
// taken before it, so every optional branch gets its own offset, which is added to all later
// places.
TEST (BauformPlaner, WuerfeAnIhrenPlaetzen)
{
    // With the quiet recipe every helper takes a fixed number of draws, so each of the form's own
    // draws sits at a known place in the stream.
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        auto w = ruhig();
        // A chance of one half lets the seeds reach both the copy with delay and the one without,
        // and so both index offsets.
        w.soloDelayP = 0.5f;
        std::uint32_t z = hauptStrom (s, 2, 3);
        // 80 draws are more than any of these plans use, so the indexes below stay inside the
        // vector.
        const auto r = wuerfe (z, 80);
        const auto l = plane (w, z, solo, ebene (-1), 1, 0);
        const auto& a = l[0];
        // Draws 0 to 6 belong to creating the anchor, so the form's first own draw is number 7.
        // One draw picks among three octaves by stacked thresholds: below the first 0, below the
        // sum of both 12, above it -12.
        EXPECT_EQ (r[7] < w.soloOktNullP ? 0 : (r[7] < w.soloOktNullP + w.soloOktHochP ? 12 : -12), a.zutatOktave);
        const bool kurz = r[8] < w.soloKurzP;
        EXPECT_EQ (kurz ? 0 : 1, a.laengenArt);
        // A short anchor uses 2 more draws before the delay is decided. With k = 2 and dl = 2 the
        // onset sits at draw 14, the roles at 15 to 17, the movement at 18 and the colouring at
        // 21, the last of 22 if it misses.
        const std::size_t k = kurz ? 2 : 0;
        EXPECT_EQ (r[9 + k] < w.soloDelayP, a.delayAn);
        const std::size_t dl = a.delayAn ? 2 : 0;
        if (a.delayAn)
        {
            EXPECT_FLOAT_EQ (w.soloDelayFbMin + r[10 + k] * (w.soloDelayFbMax - w.soloDelayFbMin), a.delayFb);
            EXPECT_FLOAT_EQ (w.soloDelayMixMin + r[11 + k] * (w.soloDelayMixMax - w.soloDelayMixMin), a.delayMix);
        }
        // The onset spreads over 0 to 8 ms in a straight line with the draw.
        EXPECT_FLOAT_EQ (8.0f * r[10 + k + dl], a.versatzMs);
        EXPECT_EQ (r[11 + k + dl + 3] < 0.2f, a.lfoAn); // after the three role draws
        EXPECT_EQ (r[17 + k + dl] < 0.6f, gefaerbt (a));
    }

    const auto w = ruhig();
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        std::uint32_t z = hauptStrom (s, 2, 4);
        const auto r = wuerfe (z, 80);
        const auto l = plane (w, z, bassGlocke, ebene (-1), 3, 0);
        // The bass takes draws 0 to 14, its length decided by 13 and its colouring by 14. A hit on
        // the latter moves everything after it by 3.
        EXPECT_EQ (r[13] < 0.4f ? 2 : 1, l[0].laengenArt);
        EXPECT_EQ (r[14] < 0.5f, gefaerbt (l[0]));
        const std::size_t c = gefaerbt (l[0]) ? 3 : 0;
        const auto& g = l[1];
        // The bell begins at draw 15 + c, and its first 7 draws again go into creating the copy.
        // That puts its octave at 22 + c.
        EXPECT_EQ (r[22 + c] < w.glockeOktHochP ? 12 : 24, g.zutatOktave);
        EXPECT_FLOAT_EQ (w.glockeMixMin + r[23 + c] * (w.glockeMixMax - w.glockeMixMin), g.glockeMix);
        EXPECT_FLOAT_EQ (w.glockeTauMin + r[24 + c] * (w.glockeTauMax - w.glockeTauMin), g.glockeTauS);
        EXPECT_EQ (r[27 + c] < 0.5f, g.delayAn);
        const std::size_t e = g.delayAn ? 2 : 0;
        if (g.delayAn)
        {
            EXPECT_FLOAT_EQ (0.3f + 0.2f * r[28 + c], g.delayFb);
            EXPECT_FLOAT_EQ (0.3f + 0.2f * r[29 + c], g.delayMix);
        }
        // Maps the draw to -4 to -1 dB. The same form with -11 gives the third copy -11 to -8 dB.
        EXPECT_FLOAT_EQ (3.0f * r[28 + c + e] - 4.0f, g.pegelDb);
        EXPECT_FLOAT_EQ (15.0f * r[29 + c + e], g.versatzMs);
        const float lage = r[30 + c + e];
        // One draw shared by three places, a little over a third for place 4, then a third each
        // for 5 and 3.
        EXPECT_EQ (lage < 0.34f ? 4 : (lage < 0.67f ? 5 : 3), g.lage);
        // This is the last draw of the plan. With a coloured bass and a delayed bell it is number
        // 44 + 3 + 2 = 49, which fits the 50 draws that ZuegeDerFestenFormen expects for the same
        // outcome.
        EXPECT_FLOAT_EQ (3.0f * r[44 + c + e] - 11.0f, l[2].pegelDb);
        EXPECT_EQ (3, l[2].lage);
        EXPECT_EQ (3, l[2].frequenzRolle); // Luft
    }

    for (std::uint32_t s = 0; s < 40; ++s)
    {
        std::uint32_t z = hauptStrom (s, 2, 5);
        const auto r = wuerfe (z, 80);
        const auto l = plane (w, z, chor, ebene (-1), 2, 0);
        ASSERT_EQ (2u, l.size());
        // The detune is drawn once for the whole choir, ahead of the voices. The first voice
        // therefore starts at draw 2 and reaches its own values from draw 9 on.
        const float innen = w.chorCtInnenMin + r[0] * (w.chorCtInnenMax - w.chorCtInnenMin);
        EXPECT_FLOAT_EQ (-innen, l[1].centSoll);
        EXPECT_FLOAT_EQ (w.chorAttackMin + r[9] * (w.chorAttackMax - w.chorAttackMin), l[0].attackS);
        EXPECT_FLOAT_EQ (2.0f * r[10] - 3.0f, l[0].pegelDb);
        EXPECT_FLOAT_EQ (r[11] * w.chorVersatzMsMax, l[0].versatzMs);
        // A stretched voice draws one number more, which moves the rest of that voice and all
        // voices after it.
        const std::size_t s0 = l[0].strecken ? 1 : 0;
        // One draw, three outcomes: hold below the first threshold, stretch up to the sum of both,
        // neither above.
        EXPECT_EQ (r[12] >= w.chorHaltenP && r[12] < w.chorHaltenP + w.chorStreckenP, l[0].strecken);
        EXPECT_EQ (r[16 + s0] < 0.3f, l[0].lfoAn);
        EXPECT_EQ (r[19 + s0] < w.chorWowP, l[0].faerbung[1]);
        EXPECT_FLOAT_EQ (w.chorAttackMin + r[27 + s0] * (w.chorAttackMax - w.chorAttackMin), l[1].attackS);
        const std::size_t s1 = l[1].strecken ? 1 : 0;
        const float oktav = r[37 + s0 + s1];
        // The octave is drawn after both voices are finished, so both stretch offsets count. With
        // two voices, voice 1 is the sole candidate, as voice 0 keeps its octave.
        const bool okt = oktav < w.chorOktHochP + w.chorOktTiefP;
        EXPECT_EQ (okt ? (oktav < w.chorOktHochP ? 12 : -12) : 0, l[1].zutatOktave);
        EXPECT_EQ (0, l[0].zutatOktave);
    }
}

//==============================================================================
TEST (BauformPlaner, SoloZweiteSchicht)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        std::uint32_t z = hauptStrom (s, 2, 0);
        const auto l = plane (w, z, solo, ebene (-1), 1, 1);
        ASSERT_EQ (2u, l.size());
        EXPECT_EQ (knackig, l[1].aufgabe);
        EXPECT_EQ (0, l[1].granCharakter);
        EXPECT_GE (l[1].pegelDb, -11.0f);
        EXPECT_LE (l[1].pegelDb, -8.0f);
        EXPECT_TRUE (l[1].lage == 4 || l[1].lage == 5);
        EXPECT_LE (l[0].versatzMs, 8.0f);
        EXPECT_LE (l[1].versatzMs, 12.0f);

        // The octave layer takes the octave the anchor leaves.
        MotorWerte o;
        // With the other two kinds at weight 0, the octave layer is the one left to be picked.
        o.soloZweiAnschlag = o.soloZweiStotter = 0.0f;
        z = hauptStrom (s, 2, 0);
        const auto m = plane (o, z, solo, ebene (-1), 2, 0);
        ASSERT_EQ (schleife, m[1].aufgabe);
        // An anchor at 0 or -12 leaves +12 free for the layer, while an anchor already at +12
        // sends the layer to 0. The two never sound in the same octave.
        EXPECT_EQ (m[0].zutatOktave <= 0 ? 12 : 0, m[1].zutatOktave);
        EXPECT_EQ (0, m[1].laengenArt);
    }
}

TEST (BauformPlaner, ChorStimmen)
{
    // One voice: detune 0 and nothing of the extras, granular or not.
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 20; ++s)
    {
        std::uint32_t a = hauptStrom (s, 2, 0), b = a;
        const auto ohne = plane (w, a, chor, ebene (-1), 1, 0);
        const auto mit = plane (w, b, chor, ebene (-1), 1, 2);
        // g = 2 changes neither the copies nor the number of draws, since a single voice has no
        // place to give away.
        ASSERT_EQ (a, b);
        ASSERT_TRUE (ohne == mit);
        EXPECT_EQ (0.0f, ohne[0].centSoll);
        EXPECT_EQ (anker, ohne[0].aufgabe);
    }

    // The voice tables: four voices below five, five entries from five on (the sixth repeats the
    // last); every extra hits, but never voice 0.
    MotorWerte x;
    x.chorOktHochP = 1.0f;
    x.chorDelayP = 1.0f;
    x.chorDropP = 1.0f;
    for (const int n : { 4, 6 })
        for (std::uint32_t s = 0; s < 20; ++s)
        {
            std::uint32_t z = hauptStrom (s, 2, 0);
            const auto l = plane (x, z, chor, ebene (-1), n, 0);
            ASSERT_EQ (static_cast<std::size_t> (n), l.size());
            // Voices 1 and 2 carry the inner detune, 3 and 4 the outer one, the odd ones
            // downwards. The outer value is read from voice 3 with its sign turned, so that it
            // works for n = 4 too, where voice 4 is missing.
            const float innen = l[2].centSoll, aussen = -l[3].centSoll;
            EXPECT_GE (innen, x.chorCtInnenMin);
            EXPECT_LE (innen, x.chorCtInnenMax);
            EXPECT_GE (aussen, x.chorCtAussenMin);
            EXPECT_LE (aussen, x.chorCtAussenMax);
            // Compared exactly, because both voices get the same drawn number and differ in sign
            // alone.
            EXPECT_EQ (-innen, l[1].centSoll);
            const std::vector<int> lagen = n == 4 ? std::vector<int> { 0, 6, 7, 4 } : std::vector<int> { 0, 4, 5, 6, 7, 7 };
            for (int i = 0; i < n; ++i)
                EXPECT_EQ (lagen[static_cast<std::size_t> (i)], l[static_cast<std::size_t> (i)].lage) << n << " " << i;
            if (n == 6)
            {
                EXPECT_EQ (aussen, l[4].centSoll);
                EXPECT_EQ (l[4].centSoll, l[5].centSoll);
            }
            EXPECT_EQ (anker, l[0].aufgabe);
            EXPECT_EQ (0, l[0].zutatOktave);
            EXPECT_FALSE (l[0].zerhacken);
            // With the chance at 1 the octave must be handed out once, not to each voice.
            EXPECT_EQ (1, std::count_if (l.begin() + 1, l.end(), [] (const KopieRezept& k) { return k.zutatOktave == 12; }));
            EXPECT_EQ (1, std::count_if (l.begin() + 1, l.end(), [] (const KopieRezept& k) { return k.zerhacken && k.zerhackRaster == 16; }));
            EXPECT_EQ (1, std::count_if (l.begin(), l.end(), [] (const KopieRezept& k) { return k.delayAn && k.pingPong && k.echoFilter == 0; }));
        }
}

TEST (BauformPlaner, ChorKornStimmeErbtIhrenPlatz)
{
    // With every other extra off the granular voice is the only change: it takes the place,
    // detune, pan and onset of the voice it replaces.
    MotorWerte w;
    w.chorOktHochP = w.chorOktTiefP = w.chorDelayP = w.chorDropP = 0.0f;
    for (std::uint32_t s = 0; s < 20; ++s)
    {
        // Both runs start from one state, so any voice that is not replaced must come out the same
        // field for field.
        std::uint32_t a = hauptStrom (s, 2, 0), b = a;
        const auto ohne = plane (w, a, chor, ebene (-1), 5, 0);
        const auto mit = plane (w, b, chor, ebene (-1), 5, 1);
        int ersetzt = -1;
        for (int i = 0; i < 5; ++i)
            if (! (ohne[static_cast<std::size_t> (i)] == mit[static_cast<std::size_t> (i)]))
            {
                // A second differing voice fails here: the replacement may not disturb the draws
                // of its neighbours.
                ASSERT_EQ (-1, ersetzt);
                ersetzt = i;
            }
        // Rules out two things at once: -1, where no voice was replaced, and 0, where the anchor
        // was.
        ASSERT_GE (ersetzt, 1);
        const auto& k = mit[static_cast<std::size_t> (ersetzt)];
        EXPECT_TRUE (istGranularAufgabe (k.aufgabe));
        EXPECT_EQ (ohne[static_cast<std::size_t> (ersetzt)].lage, k.lage);
        EXPECT_EQ (ohne[static_cast<std::size_t> (ersetzt)].centSoll, k.centSoll);
        EXPECT_EQ (ohne[static_cast<std::size_t> (ersetzt)].versatzMs, k.versatzMs);
        EXPECT_GE (k.pegelDb, -7.0f);
        EXPECT_LE (k.pegelDb, -5.0f);
        EXPECT_TRUE (k.granCharakter == 1 || k.granCharakter == 2 || k.granCharakter == 3);
        EXPECT_EQ (4, k.frequenzRolle); // voll
    }
}

TEST (BauformPlaner, RhythmusUndGlitchAufbau)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        std::uint32_t z = hauptStrom (s, 5, 0);
        const auto r = plane (w, z, rhythmus, ebene (-1), 6, 0);
        // Six copies are asked for and four are delivered, the cap of this form.
        ASSERT_EQ (4u, r.size());
        EXPECT_EQ (0.0f, r[0].versatzMs);
        EXPECT_TRUE (r[0].gateAn);
        EXPECT_EQ (2, r[0].laengenArt);
        EXPECT_EQ (stotter, r[1].aufgabe);
        // The third copy comes in two kinds: a backward delay, or a gated anchor an octave up.
        EXPECT_TRUE (r[2].aufgabe == rueckDelay || (r[2].aufgabe == anker && r[2].gateAn && r[2].zutatOktave == 12));
        EXPECT_NE (r[1].lage, r[2].lage);
        EXPECT_TRUE (r[3].zerhacken);
        EXPECT_EQ (3, r[3].lage);
        for (const auto& k : r)
        {
            const float raster[] { 0.0f, 37.5f, 75.0f, 150.0f };
            // The search compares floats exactly, so an onset must be one of these grid values and
            // not merely near it.
            EXPECT_NE (std::end (raster), std::find (std::begin (raster), std::end (raster), k.versatzMs));
        }

        // In GLITCH mode two requested copies give anchor, glitch copy and the chopped copy.
        z = hauptStrom (s, 5, 0);
        // The mode number 2 sits in the plan, not in the recipe; it is what makes the form append
        // the chopped copy.
        const auto g = plane (w, z, glitchForm, ebene (2), 2, 0);
        ASSERT_EQ (3u, g.size());
        EXPECT_EQ (glitch, g[1].aufgabe);
        EXPECT_TRUE (g[1].zerhacken);
        EXPECT_EQ (w.gHackUmstellP, g[1].hackUmstellP);
        EXPECT_TRUE (g[2].aufgabe == anker || g[2].aufgabe == schleife);
        EXPECT_TRUE (g[2].zerhacken);
        EXPECT_EQ (w.gHackRolle, g[2].hackRolle);
        EXPECT_GE (g[2].glitchZahl, 1);
        EXPECT_EQ (3, g[2].lage);
        EXPECT_EQ (0.0f, g[0].versatzMs);

        // Outside GLITCH mode a third copy is granular with g, else a second glitch or a
        // reversed stutter copy, on the other side of the glitch copy.
        z = hauptStrom (s, 5, 0);
        const auto d = plane (w, z, glitchForm, ebene (0), 3, 0);
        ASSERT_EQ (3u, d.size());
        EXPECT_TRUE (d[2].aufgabe == glitch || (d[2].aufgabe == stotter && d[2].rueckwaerts));
        EXPECT_FALSE (d[1].zerhacken);
        // The glitch copy takes side 1 or 2, and the third copy must be on the other one.
        EXPECT_EQ (d[1].lage == 1 ? 2 : 1, d[2].lage);
    }
}

TEST (BauformPlaner, BassGlockeUndFlaeche)
{
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 40; ++s)
    {
        std::uint32_t z = hauptStrom (s, 6, 1);
        const auto b = plane (w, z, bassGlocke, ebene (-1), 6, 0);
        ASSERT_EQ (3u, b.size());
        EXPECT_EQ (-12, b[0].zutatOktave);
        EXPECT_EQ (0, b[0].frequenzRolle);
        // The low-pass may rise above bassTpMax only to stay 1.2 times above the high-pass, so
        // that the band keeps some width: a high-pass at 200 Hz allows 240 Hz.
        EXPECT_LE (b[0].rolleTpHz, std::max (w.bassTpMax, 1.2f * b[0].rolleHpHz));
        EXPECT_TRUE (b[1].glockeAn);
        EXPECT_TRUE (b[1].zutatOktave == 12 || b[1].zutatOktave == 24);
        EXPECT_EQ (19, b[1].glockeHalbtoene);
        EXPECT_EQ (rueckDelay, b[2].aufgabe);
        EXPECT_EQ (3, b[2].zeitRolle);
        EXPECT_TRUE (b[2].delayAn);

        z = hauptStrom (s, 6, 1);
        // One copy asked for gives two, and with g above 0 the bell is replaced by a granular
        // delay copy.
        const auto g = plane (w, z, bassGlocke, ebene (-1), 1, 2);
        ASSERT_EQ (2u, g.size());
        EXPECT_EQ (granDelay, g[1].aufgabe);
        EXPECT_GE (g[1].rolleHpHz, 1.4f * grundHz);

        // FLAECHE: the stretched anchor keeps its own envelope off; at most one layer becomes
        // the pure tail, keeping its stretch.
        z = hauptStrom (s, 6, 1);
        const auto f = plane (w, z, flaeche, ebene (-1), 5, 2);
        ASSERT_EQ (5u, f.size());
        EXPECT_TRUE (f[0].strecken);
        EXPECT_FALSE (f[0].faerbung[4]);
        // min (5 - 1, 2) = 2 granular layers, placed directly behind the anchor.
        EXPECT_TRUE (istGranularAufgabe (f[1].aufgabe) && istGranularAufgabe (f[2].aufgabe));
        const int lagen[] { 3, 6, 7, 4 };
        for (std::size_t i = 1; i < f.size(); ++i)
        {
            EXPECT_EQ (2, f[i].laengenArt);
            // The places repeat after four layers; i = 1 takes 3 and i = 4 takes 4.
            EXPECT_EQ (lagen[(i - 1) % 4], f[i].lage);
            EXPECT_LE (f[i].versatzMs, w.flaecheVersatzMsMax);
            EXPECT_TRUE (f[i].frequenzRolle >= 1 && f[i].frequenzRolle <= 3);
        }
    }
}

TEST (BauformPlaner, KlassischErbtAufgabenUndKopfwerte)
{
    // The scratch plan hands the parent plan to the task step: from the second copy on a copy
    // keeps its parent's task.
    EbenenPlan eltern;
    // The parent's tasks are all different, so a copy that took its task from the wrong parent
    // copy would show.
    for (const int a : { anker, stotter, schleife, rueckDelay })
    {
        KopieRezept k;
        k.aufgabe = a;
        eltern.kopien.push_back (k);
    }
    const MotorWerte w;
    for (std::uint32_t s = 0; s < 30; ++s)
    {
        std::uint32_t z = hauptStrom (s, 7, 0);
        const auto l = plane (w, z, klassisch, ebene (-1), 4, 0, &eltern);
        ASSERT_EQ (4u, l.size());
        EXPECT_EQ (stotter, l[1].aufgabe);
        EXPECT_EQ (schleife, l[2].aufgabe);
        EXPECT_EQ (rueckDelay, l[3].aufgabe);
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            EXPECT_LT (l[i].lage, 5);
            // The form planner leaves bauformArt at its default; it is the finished layer plan
            // whose copies carry the form number.
            EXPECT_EQ (KopieRezept {}.bauformArt, l[i].bauformArt);
        }
    }

    // The bands come from the layer's split frequencies.
    auto tief = ebene (-1), hoch = ebene (-1);
    hoch.trennTief = 1500.0f;
    hoch.trennHoch = 9000.0f;
    // One start for both plans: the split frequencies may change the bands but not the number of
    // draws, so a and b must end equal.
    std::uint32_t a = hauptStrom (3, 7, 0), b = a;
    const auto lt = plane (w, a, klassisch, tief, 5, 0);
    const auto lh = plane (w, b, klassisch, hoch, 5, 0);
    EXPECT_EQ (a, b);
    // One copy with a moved high-pass is enough as proof that the split frequencies reach the
    // bands.
    bool anders = false;
    for (std::size_t i = 0; i < lt.size(); ++i)
        anders = anders || lt[i].rolleHpHz != lh[i].rolleHpHz;
    EXPECT_TRUE (anders);
}
} // namespace
