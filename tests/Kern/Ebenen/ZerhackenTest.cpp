// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/Zerhacken.h"
#include "Kern/Rezept/ZugZaehler.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace kvo::rek;

// Exercises zerhacke, which cuts a buffer into slices and drops, repeats or rearranges them in
// place, and leseMitTempo, which reads a source at a given speed. The slicing tests set fields of
// a Hack, pass a generated buffer to lauf, then judge the samples, the returned generator state or
// both. Noise serves bit-exact comparisons, while constant signals make fades and silence show up
// as exact zeros. Expected positions are counted in slices of d samples, so d must agree with the
// default scheibeMs at this rate.
constexpr double rate = 48000.0;
constexpr int d = 480; // 10 ms slices

// All chop settings, with a plain default: 10 ms slices, 1-sample fades, no arrangement.
struct Hack
{
    float scheibeMs = 10.0f, weg = 0.0f, stottern = 0.0f;
    int wdhMin = 1, wdhMax = 1, luecken = 0;
    // At 48 kHz, 1/48 ms is exactly one sample, the shortest fade that still leaves a visible
    // mark.
    float schnittMs = 1.0f / 48.0f, stotterMs = 1.0f / 48.0f;
    // 0 leaves the arrangement off, so umstellen, rueck and sprung have no effect until a test
    // sets a seed.
    std::uint32_t saat = 0;
    float umstellen = 0.0f, rueck = 0.0f, sprung = 0.0f, rolle = 1.0f, rolleMinMs = 1.0f;

    // Works on its own copy of the state, so the advanced generator is visible only through the
    // return value. Comparing that with the starting 77 tells how much was drawn.
    std::uint32_t lauf (juce::AudioBuffer<float>& b, std::uint32_t zustand = 77u) const
    {
        zerhacke (b, scheibeMs, weg, stottern, wdhMin, wdhMax, luecken, schnittMs, stotterMs, rate, zustand, saat,
                  umstellen, rueck, sprung, rolle, rolleMinMs);
        return zustand;
    }
};

// Collects the indices in [von, bis) where channel 0 is exactly zero; near-silent samples don't
// count.
std::vector<int> nullstellen (const juce::AudioBuffer<float>& b, int von, int bis)
{
    std::vector<int> z;
    for (int i = von; i < bis; ++i)
        if (b.getSample (0, i) == 0.0f)
            z.push_back (i);
    return z;
}

TEST (Zerhacken, KuerzerAlsZweiScheibenBleibtUnberuehrt)
{
    // 959 samples, one short of two slices. The returned state must still be 77, so not even a
    // draw may happen.
    auto b = testhilfe::rauschen (3, 2 * d - 1);
    const auto vorher = b;
    Hack h;
    h.weg = 1.0f;
    EXPECT_EQ (h.lauf (b), 77u);
    EXPECT_TRUE (testhilfe::bitgleich (b, vorher));
}

TEST (Zerhacken, ZuegeJeScheibe)
{
    constexpr int scheiben = 10;
    struct Fall
    {
        const char* name;
        Hack h;
        // Draws expected between state 77 and the returned one. Slice 0 takes none, hence the
        // factor scheiben - 1.
        std::uint32_t zuege;
    };
    Hack weg;
    weg.weg = 1.0f;
    Hack stotter;
    stotter.stottern = 1.0f;
    Hack doppelt = stotter; // every kept slice fills two: slices 1..5 are reached, then the buffer is full
    // Slice 0 fills one place, and slices 1 to 4 fill eight more. Slice 5 finds a single place
    // left but still takes its three draws, giving 15.
    doppelt.wdhMin = doppelt.wdhMax = 2;
    Hack luecken;
    luecken.luecken = 3;
    Hack ohneRaum = luecken; // a gap needs more than two cut fades: the first attempt stops
    // 6 ms is 288 samples, so two fades need 576 and a slice has only 480.
    ohneRaum.schnittMs = 6.0f;
    Hack geordnet = stotter; // the arrangement has its own generator
    geordnet.saat = 12345u;
    geordnet.umstellen = geordnet.rueck = geordnet.sprung = 1.0f;
    Hack wegUndLuecken = weg; // dropped slices count as gaps already
    wegUndLuecken.luecken = 4;
    // With ten slices the counts are 18, 9, 27, 15, 21, 19, 27 and 9. The last stays at 9 because
    // nine dropped slices already exceed the four gaps asked for.
    for (const Fall& f : { Fall { "behalten", Hack {}, 2 * (scheiben - 1) }, Fall { "weg", weg, scheiben - 1 },
                           Fall { "gestottert", stotter, 3 * (scheiben - 1) }, Fall { "doppelt", doppelt, 3 * 5 },
                           Fall { "luecken", luecken, 2 * (scheiben - 1) + 3 },
                           Fall { "ohneRaum", ohneRaum, 2 * (scheiben - 1) + 1 },
                           Fall { "geordnet", geordnet, 3 * (scheiben - 1) },
                           Fall { "wegUndLuecken", wegUndLuecken, scheiben - 1 } })
    {
        auto b = testhilfe::rauschen (5, scheiben * d);
        EXPECT_EQ (zugzaehler::zuege (77u, f.h.lauf (b)), f.zuege) << f.name;
        EXPECT_EQ (b.getNumSamples(), scheiben * d) << f.name;
        EXPECT_EQ (b.getNumChannels(), 2) << f.name;
    }
}

TEST (Zerhacken, AllesWegLaesstNurScheibeNullMitEndblende)
{
    // The extra 100 samples form an incomplete slice at the end, which must fall silent too.
    auto b = testhilfe::rauschen (9, 7 * d + 100);
    const auto vorher = b;
    Hack h;
    h.weg = 1.0f;
    h.schnittMs = 2.0f; // 96 samples
    h.lauf (b);
    auto erwartet = testhilfe::stille (b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        erwartet.copyFrom (c, 0, vorher, c, 0, d);
    // The fade lies inside slice 0, over samples 384 to 479, so nothing spills into the silence
    // after it.
    wz::rampe (erwartet, d - 96, 96, false);
    EXPECT_TRUE (testhilfe::bitgleich (b, erwartet));
}

TEST (Zerhacken, RollenderStotterKuerztJedesStueck)
{
    // A constant input with 1-sample fades marks every piece by a silent first sample.
    auto b = testhilfe::gleichspannung (12 * d, 0.5f);
    Hack h;
    h.stottern = 1.0f;
    // Four repeats reserve slices 1 to 4, samples 480 to 2399, however short the single pieces
    // become.
    h.wdhMin = h.wdhMax = 4;
    h.rolle = 0.5f;
    h.lauf (b);
    std::vector<int> erwartet;
    int pos = d, stueck = d;
    const int rm = 48; // 1 ms
    while (pos < 5 * d)
    {
        erwartet.push_back (pos);
        pos += std::min (stueck, 5 * d - pos);
        // Lengths run 480, 240, 120, 60, then stay at 48 because half of 60 is below the minimum.
        // Pieces therefore start at 480, 960, 1200, 1320, 1380, 1428 and so on, the last at 2388
        // with only 12 samples left.
        stueck = std::max (rm, static_cast<int> (std::lround (stueck * 0.5)));
    }
    // Equality works both ways: a missing piece start fails, and so does any additional zero, such
    // as a silent last sample.
    EXPECT_EQ (nullstellen (b, d, 5 * d), erwartet);
    EXPECT_EQ (b.getSample (0, 5 * d), 0.0f) << "the next slice starts after four slice lengths";
    EXPECT_EQ (b.getSample (1, 5 * d + 1), 0.5f);
}

TEST (Zerhacken, OhneOrdnungssaatKeineUmordnung)
{
    const auto quelle = testhilfe::rauschen (11, 20 * d);
    Hack schlicht;
    schlicht.stottern = 0.5f;
    schlicht.wdhMin = 1;
    schlicht.wdhMax = 3;
    auto a = quelle;
    schlicht.lauf (a);

    Hack alles = schlicht;
    alles.umstellen = alles.rueck = alles.sprung = 1.0f;
    alles.rolle = 0.5f;
    auto b = quelle;
    alles.lauf (b);
    // Back to no shortening, so c differs from a only in the chances, and e below only in the
    // chances and the seed.
    alles.rolle = 1.0f;
    auto c = quelle;
    alles.lauf (c);
    EXPECT_TRUE (testhilfe::bitgleich (c, a)) << "chances without a seed change nothing";

    alles.saat = 99u;
    auto e = quelle;
    alles.lauf (e);
    EXPECT_FALSE (testhilfe::bitgleich (e, a)) << "with a seed they do";
    EXPECT_FALSE (testhilfe::bitgleich (b, a)) << "the roll works without a seed";
}

TEST (Zerhacken, LesenMitTempoEinsGibtDieQuelle)
{
    const auto quelle = testhilfe::rauschen (13, 1000);
    const std::vector<float> tempi (1000, 1.0f);
    // Deliberately the wrong length: the sample count must follow the tempo list, while the three
    // channels stay. The third repeats the source's last channel.
    juce::AudioBuffer<float> ziel (3, 5);
    leseMitTempo (quelle, 0, tempi, ziel);
    ASSERT_EQ (ziel.getNumSamples(), 1000);
    ASSERT_EQ (ziel.getNumChannels(), 3);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (ziel.getSample (c, i), quelle.getSample (std::min (c, 1), i)) << c << " " << i;

    // An empty target and an empty tempo list still yield one channel with one sample, the one at
    // the start position.
    juce::AudioBuffer<float> leer (0, 0);
    leseMitTempo (quelle, 0, std::span<const float> {}, leer);
    EXPECT_EQ (leer.getNumChannels(), 1);
    EXPECT_EQ (leer.getNumSamples(), 1);
    EXPECT_EQ (leer.getSample (0, 0), quelle.getSample (0, 0));
}

TEST (Zerhacken, LesenMitTempoInterpoliertUndSchweigtAusserhalb)
{
    auto quelle = testhilfe::gleichspannung (100, 1.0f, 1);
    for (int i = 0; i < 100; ++i)
        quelle.setSample (0, i, static_cast<float> (i + 1));
    juce::AudioBuffer<float> ziel (1, 1);
    // Read positions are -2, -1.5, -1, -0.5, 0 and 0.5. At -0.5 the result is halfway between
    // silence and the first sample, 1, hence 0.5.
    leseMitTempo (quelle, -2, 0.5f, 6, ziel);
    const std::vector<float> anfang { 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.5f };
    for (int j = 0; j < 6; ++j)
        EXPECT_FLOAT_EQ (ziel.getSample (0, j), anfang[static_cast<std::size_t> (j)]) << j;

    // At speed 2 from near the end the reader runs past the source into silence.
    leseMitTempo (quelle, 80, 2.0f, 20, ziel);
    // Position 80 + 2j holds the value 81 + 2j. j = 9 reads index 98, and j = 10 would read index
    // 100, past the end.
    for (int j = 0; j < 20; ++j)
        EXPECT_EQ (ziel.getSample (0, j), j < 10 ? static_cast<float> (81 + 2 * j) : 0.0f) << j;

    const std::vector<float> wild { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1e30f, 1.0f };
    leseMitTempo (quelle, 0, wild, ziel);
    EXPECT_TRUE (testhilfe::alleEndlich (ziel));
}

TEST (Zerhacken, OktavsprungAmEndeLaeuftInsStille)
{
    // Two slices; the second always jumps, by 2.0 or 0.5 as the arrangement draws. At 2.0 it
    // reads the source's last slice twice as fast and runs past its end halfway through.
    const auto quelle = testhilfe::gleichspannung (2 * d, 0.5f);
    int hoch = 0, tief = 0;
    // Starts at 1 because seed 0 would switch the jump off. Several seeds are needed for both
    // directions to turn up.
    for (std::uint32_t saat = 1; saat <= 24; ++saat)
    {
        auto b = quelle;
        Hack h;
        h.saat = saat;
        h.sprung = 1.0f;
        h.lauf (b);
        // Covers samples 721 to 959. Taking the peak keeps a faded last sample from hiding the
        // level of the slow reading.
        const float spaet = testhilfe::spitze (b, 0, d + d / 2 + 1, d / 2 - 1);
        // Sample 600 reads source position 720 at double speed or 540 at half speed, both inside
        // the source, so the level is the same either way.
        const float frueh = b.getSample (0, d + d / 4);
        EXPECT_EQ (frueh, 0.5f) << saat;
        if (spaet == 0.0f)
            ++hoch;
        else
        {
            EXPECT_EQ (spaet, 0.5f) << saat;
            ++tief;
        }
    }
    EXPECT_GT (hoch, 0);
    EXPECT_GT (tief, 0);
}

TEST (Zerhacken, WildeWerteBleibenEndlichUndBegrenzt)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Fall
    {
        const char* name;
        Hack h;
    };
    std::vector<Fall> faelle;
    // Every case starts with all features partly active, so an extreme value meets the other
    // stages as well. aendern runs last and overrides these defaults.
    auto fall = [&] (const char* name, auto aendern) {
        Hack h;
        h.stottern = 0.5f;
        h.weg = 0.2f;
        h.saat = 5u;
        h.umstellen = h.rueck = h.sprung = 0.5f;
        h.rolle = 0.7f;
        aendern (h);
        faelle.push_back ({ name, h });
    };
    for (const float w : { nan, inf, -inf, 1e30f, -1e30f })
    {
        fall ("scheibeMs", [w] (Hack& h) { h.scheibeMs = w; });
        fall ("chancen", [w] (Hack& h) { h.weg = h.stottern = h.umstellen = h.rueck = h.sprung = w; });
        fall ("blenden", [w] (Hack& h) { h.schnittMs = h.stotterMs = w; });
        fall ("rolle", [w] (Hack& h) { h.rolle = w; });
        fall ("rolleMinMs", [w] (Hack& h) { h.rolleMinMs = w; });
    }
    fall ("wdhGross", [] (Hack& h) { h.wdhMin = INT_MIN; h.wdhMax = INT_MAX; h.stottern = 1.0f; });
    // Minimum above maximum, at both ends of the int range, where a plain difference of the two
    // would overflow.
    fall ("wdhVerkehrt", [] (Hack& h) { h.wdhMin = INT_MAX; h.wdhMax = INT_MIN; h.stottern = 1.0f; });
    fall ("lueckenGross", [] (Hack& h) { h.luecken = INT_MAX; });
    fall ("lueckenNegativ", [] (Hack& h) { h.luecken = INT_MIN; });
    for (const auto& f : faelle)
    {
        auto b = testhilfe::rauschen (17, 6 * 48000);
        const std::uint32_t z = f.h.lauf (b);
        EXPECT_TRUE (testhilfe::alleEndlich (b)) << f.name;
        EXPECT_EQ (b.getNumSamples(), 6 * 48000) << f.name;
        // Bounds the work as well as the output: 288000 samples allow 72064 draws, so a huge gap
        // count or a tiny slice length can't keep the generator running.
        EXPECT_LE (zugzaehler::zuege (77u, z), 4u * 6u * 48000u / 16u + 64u) << f.name;
    }
}
} // namespace
