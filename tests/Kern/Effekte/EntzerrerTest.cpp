// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Entzerrer.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using kvo::Entzerrer;
constexpr double rate = 48000.0;

juce::AudioBuffer<float> durch (Entzerrer& e, const juce::AudioBuffer<float>& ein)
{
    auto aus = ein;
    e.verarbeite (aus);
    return aus;
}

TEST (Entzerrer, NeutralIstBitgleich)
{
    Entzerrer e;
    e.bereite (rate, 2);
    const auto ein = testhilfe::rauschen (21, 4096, 0.9f);
    struct Fall
    {
        float hz, tief, hoch;
    };
    // -0.005 dB lies inside the dead band; 0.5 Hz is not above the high-pass threshold.
    const Fall faelle[] = { { 0.0f, 0.0f, 0.0f }, { 0.5f, -0.005f, 0.005f }, { -50.0f, 0.0f, 0.0f } };
    for (const auto& f : faelle)
    {
        e.setWerte (f.hz, f.tief, f.hoch);
        EXPECT_FALSE (e.tiefAktiv());
        EXPECT_FALSE (e.hochAktiv());
        EXPECT_TRUE (testhilfe::bitgleich (durch (e, ein), ein)) << f.hz << " " << f.tief << " " << f.hoch;
    }
}

TEST (Entzerrer, GemesseneAntwort)
{
    struct Fall
    {
        float hz, tief, hoch;
        double f, erwartetDb, toleranz;
    };
    // Shelves reach half their gain at the corner; the 4th-order high-pass is 3 dB down at its
    // cutoff and falls 24 dB per octave below it.
    const Fall faelle[] = {
        { 0, 6, 0, 120, 3.0, 0.1 },       { 0, 6, 0, 20, 6.0, 0.4 },    { 0, 6, 0, 10000, 0.0, 0.05 },
        { 0, -12, 0, 120, -6.0, 0.1 },    { 0, 0, 6, 6000, 3.0, 0.1 },  { 0, 0, 6, 100, 0.0, 0.05 },
        { 0, 0, -24, 6000, -12.0, 0.15 }, { 100, 0, 0, 100, -3.01, 0.1 }, { 100, 0, 0, 50, -24.1, 0.4 },
        { 100, 0, 0, 2000, 0.0, 0.05 },   { 100, 6, 6, 1000, 0.0, 0.3 },
    };
    for (const auto& f : faelle)
    {
        Entzerrer e;
        e.bereite (rate, 2);
        e.setWerte (f.hz, f.tief, f.hoch);
        const auto ein = testhilfe::sinus (f.f, rate, 48000, 0.25f);
        const auto aus = durch (e, ein);
        EXPECT_NEAR (testhilfe::pegelDb (ein, aus, 24000), f.erwartetDb, f.toleranz)
            << f.hz << " Hz / " << f.tief << " dB / " << f.hoch << " dB at " << f.f << " Hz";
        // The second channel gets the same filters.
        EXPECT_EQ (std::memcmp (aus.getReadPointer (0), aus.getReadPointer (1), sizeof (float) * 48000), 0);
    }
}

TEST (Entzerrer, GrenzenDerVerstaerkung)
{
    const auto ein = testhilfe::rauschen (4, 8192, 0.2f);
    auto lauf = [&] (float tief, float hoch)
    {
        Entzerrer e;
        e.bereite (rate, 2);
        e.setWerte (0.0f, tief, hoch);
        return durch (e, ein);
    };
    EXPECT_TRUE (testhilfe::bitgleich (lauf (30.0f, 0.0f), lauf (12.0f, 0.0f)));
    EXPECT_TRUE (testhilfe::bitgleich (lauf (0.0f, -60.0f), lauf (0.0f, -24.0f)));

    // A NaN gain leaves its shelf off instead of filling the coefficients with NaN.
    Entzerrer e;
    e.bereite (rate, 2);
    e.setWerte (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 3.0f);
    EXPECT_FALSE (e.tiefAktiv());
    EXPECT_TRUE (e.hochAktiv());
    EXPECT_TRUE (testhilfe::alleEndlich (durch (e, ein)));
}

TEST (Entzerrer, LeereUndBereiteSetzenZurueck)
{
    Entzerrer e;
    e.bereite (rate, 2);
    e.setWerte (200.0f, 9.0f, -6.0f);
    durch (e, testhilfe::rauschen (8, 2048, 0.9f));
    e.leere();
    EXPECT_EQ (testhilfe::spitze (durch (e, testhilfe::stille (256))), 0.0f) << "state left after leere";

    // Preparing again keeps the cutoff but returns both shelves to neutral.
    e.bereite (44100.0, 2);
    EXPECT_FALSE (e.tiefAktiv());
    EXPECT_FALSE (e.hochAktiv());
    EXPECT_TRUE (e.hochpass (0).aktiv);
    EXPECT_EQ (e.hochpass (1).rate, 44100.0);

    // A one-channel preparation leaves the second channel of a block alone.
    e.bereite (rate, 1);
    const auto ein = testhilfe::rauschen (2, 1024, 0.5f);
    const auto aus = durch (e, ein);
    EXPECT_EQ (std::memcmp (aus.getReadPointer (1), ein.getReadPointer (1), sizeof (float) * 1024), 0);
    EXPECT_NE (std::memcmp (aus.getReadPointer (0), ein.getReadPointer (0), sizeof (float) * 1024), 0);
}

TEST (Entzerrer, EchtzeitSicher)
{
    Entzerrer e;
    e.bereite (rate, 2);
    auto puffer = testhilfe::rauschen (6, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 8; ++i)
        {
            e.setWerte (40.0f + (float) i, (float) i - 4.0f, 2.0f);
            e.verarbeite (puffer);
        }
    });
}
} // namespace

// The high shelf sits at 6 kHz: below a 12 kHz host rate that is at or past the Nyquist
// frequency, where its biquad turned unstable. Every gain at every rate decays after an impulse.
TEST (Entzerrer, RegalBleibtBeiNiedrigenRatenStabil)
{
    for (const double r : { 8000.0, 11025.0, 12000.0, 13000.0, 16000.0, 22050.0, 48000.0 })
        for (const float db : { -24.0f, -6.0f, 6.0f, 12.0f })
        {
            Entzerrer e;
            e.bereite (r, 2);
            e.setWerte (0.0f, db, db);
            const int frames = static_cast<int> (r);
            auto b = testhilfe::impuls (frames, 0, 0.5f);
            e.verarbeite (b);
            EXPECT_TRUE (testhilfe::alleEndlich (b)) << r << " Hz, " << db << " dB";
            EXPECT_LT (testhilfe::spitze (b, -1, frames / 2, frames / 2), 1.0e-4f) << r << " Hz, " << db << " dB";
        }
}
