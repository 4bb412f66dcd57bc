// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Ausgleich.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace wz = kvo::rek::wz;

namespace
{
// Windows of `fenster` samples, each holding one constant level on both channels.
juce::AudioBuffer<float> treppe (const std::vector<float>& stufen, int fenster)
{
    // The window count times the window length gives the size, so 5 levels of 480 samples make
    // 2400. The fills below cover that whole range on both channels, which is why the new buffer
    // needs no clearing first.
    juce::AudioBuffer<float> b (2, static_cast<int> (stufen.size()) * fenster);
    for (std::size_t w = 0; w < stufen.size(); ++w)
        for (int k = 0; k < 2; ++k)
            juce::FloatVectorOperations::fill (b.getWritePointer (k, static_cast<int> (w) * fenster), stufen[w], fenster);
    return b;
}

double db (double x) { return 20.0 * std::log10 (x); }
} // namespace

// Constant levels make the curve readable: output divided by input is the gain at that sample.
// Each case is checked by its counts, at the window centres, between them, and on the stems that
// are carried along.
TEST (Ausgleich, TrageHebtJedesFensterUeberDemBodenAufDasLauteste)
{
    const double rate = 48000.0;
    // Must match the 10.0 ms handed to trage below, since 480 samples at 48 kHz are one of its
    // windows. With another value the centres read further down would fall beside the points where
    // a window's own gain holds.
    const int h = 480; // 10 ms
    struct Fall
    {
        const char* was;
        double staerke, maxDb;
        std::vector<double> gains; // at the window centres
    };
    // The last window lies under the floor (-45 dB under the peak) and stays.
    const std::vector<float> stufen { 1.0f, 0.5f, 0.25f, 0.125f, 0.001f };
    // The strength scales the lift in dB, so half strength is the square root of the full gain:
    // level 0.25 needs 4 and gets 2. The cap of 6 dB is a factor of 10^0.3 = 1.995, just under the
    // 2.0 that level 0.5 needs, so all three lifted windows land on it.
    const Fall faelle[] = {
        { "volle Staerke", 1.0, 40.0, { 1.0, 2.0, 4.0, 8.0, 1.0 } },
        { "halbe Staerke", 0.5, 40.0, { 1.0, std::sqrt (2.0), 2.0, std::sqrt (8.0), 1.0 } },
        { "Deckel 6 dB", 1.0, 6.0, { 1.0, std::pow (10.0, 0.3), std::pow (10.0, 0.3), std::pow (10.0, 0.3), 1.0 } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        const auto vorher = treppe (stufen, h);
        auto b = vorher;
        std::vector<juce::AudioBuffer<float>> stems { vorher, juce::AudioBuffer<float> {} };
        const auto ergebnis = wz::trage (b, rate, 10.0, f.staerke, f.maxDb, -45.0, stems);

        // Windows 1 to 3 count as lifted. Window 0 already has the loudest level, and window 4 at
        // 0.001 is 60 dB below the peak.
        EXPECT_EQ (ergebnis.angehoben, 3);
        EXPECT_NEAR (ergebnis.groessteDb, db (f.gains[3]), 1e-4);
        double groessterSchritt = 0.0;
        double letzter = 1.0;
        for (int j = 0; j < b.getNumSamples(); ++j)
        {
            const double g = static_cast<double> (b.getSample (0, j)) / vorher.getSample (0, j);
            groessterSchritt = std::max (groessterSchritt, std::abs (g - letzter));
            letzter = g;
        }
        for (std::size_t w = 0; w < f.gains.size(); ++w)
        {
            // Window 1 is read at 480 + 240 = 720. Away from the centre the curve already leans
            // towards the neighbouring window, so its own gain can't be read there.
            const int mitte = static_cast<int> (w) * h + h / 2;
            EXPECT_NEAR (b.getSample (0, mitte) / vorher.getSample (0, mitte), f.gains[w], 1e-5) << "Fenster " << w;
        }
        // The curve runs linearly between centres: no step larger than one share of the widest jump.
        double weitesterSprung = 0.0;
        for (std::size_t w = 1; w < f.gains.size(); ++w)
            weitesterSprung = std::max (weitesterSprung, std::abs (f.gains[w] - f.gains[w - 1]));
        // At full strength the widest jump is the fall from 8 to 1 over 480 samples, about 0.0146
        // per sample. A gain switched at the window edge would show a step of 7 here.
        EXPECT_LE (groessterSchritt, weitesterSprung / h + 1e-5);
        // The stem took the same curve; an empty stem stays empty.
        EXPECT_TRUE (testhilfe::bitgleich (stems[0], b));
        EXPECT_EQ (stems[1].getNumSamples(), 0);
    }
}

TEST (Ausgleich, TrageLaesstKurzeUndSchwachePufferStehen)
{
    struct Fall
    {
        const char* was;
        int laenge;
        double staerke;
    };
    // 1439 samples are one short of three windows. A strength of 0.0001 counts as none, so the
    // buffer must come back bit for bit instead of with a tiny gain.
    const Fall faelle[] = { { "kuerzer als drei Fenster", 3 * 480 - 1, 1.0 }, { "Staerke 0", 4800, 0.0 },
                            { "Staerke 0.0001", 4800, 0.0001 } };
    for (const auto& f : faelle)
    {
        auto b = testhilfe::sinus (440.0, 48000.0, f.laenge);
        // The fade spreads the windows over 20 dB, all above the floor. Without it the windows
        // would be nearly equal, and the test would pass even if trage did its work.
        b.applyGainRamp (0, f.laenge, 1.0f, 0.1f);
        const auto vorher = b;
        std::vector<juce::AudioBuffer<float>> stems;
        const auto ergebnis = wz::trage (b, 48000.0, 10.0, f.staerke, 12.0, -45.0, stems);
        EXPECT_EQ (ergebnis.angehoben, 0) << f.was;
        EXPECT_EQ (ergebnis.groessteDb, 0.0) << f.was;
        EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f.was;
    }
}

TEST (Ausgleich, BalanciereGleichtLinksUndRechtsAus)
{
    struct Fall
    {
        const char* was;
        double rechtsDb, toleranz, maximum, korrektur;
    };
    // The correction is the difference less the tolerance, held to the maximum, with the sign of
    // the louder side: 6 - 1.5 = 4.5, and 20 - 1.5 = 18.5 becomes 12.
    const Fall faelle[] = {
        { "rechts 6 dB lauter", 6.0, 1.5, 12.0, 4.5 },
        { "links 6 dB lauter", -6.0, 1.5, 12.0, -4.5 },
        { "20 dB, hoechstens 12", 20.0, 1.5, 12.0, 12.0 },
        { "innerhalb der Toleranz", 1.0, 1.5, 12.0, 0.0 },
        { "genau ausgeglichen", 0.0, 0.0, 12.0, 0.0 },
        { "negative Toleranz zaehlt als 0", 3.0, -2.0, 12.0, 3.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        auto b = testhilfe::sinus (440.0, 48000.0, 4800, 0.25f);
        b.applyGain (1, 0, 4800, static_cast<float> (std::pow (10.0, f.rechtsDb / 20.0)));
        const auto vorher = b;
        std::vector<juce::AudioBuffer<float>> stems { vorher, testhilfe::sinus (440.0, 48000.0, 4800, 0.25f, 1) };
        const auto monoVorher = stems[1];

        const double e = wz::balanciere (b, f.toleranz, f.maximum, stems);
        EXPECT_NEAR (e, f.korrektur, 1e-4);
        // Half of the correction goes to each side: for 4.5 dB the left rises by 2.25 and the
        // right falls by 2.25.
        EXPECT_NEAR (db (testhilfe::rms (b, 0) / testhilfe::rms (vorher, 0)), f.korrektur / 2.0, 1e-4);
        EXPECT_NEAR (db (testhilfe::rms (b, 1) / testhilfe::rms (vorher, 1)), -f.korrektur / 2.0, 1e-4);
        EXPECT_TRUE (testhilfe::bitgleich (stems[0], b));
        EXPECT_TRUE (testhilfe::bitgleich (stems[1], monoVorher));
    }

    std::vector<juce::AudioBuffer<float>> keine;
    auto mono = testhilfe::sinus (440.0, 48000.0, 4800, 0.25f, 1);
    EXPECT_EQ (wz::balanciere (mono, 1.5, 12.0, keine), 0.0);
    // The right channel is 12 dB louder, far outside the tolerance, so it is the length of 63
    // samples that must hold the correction at 0.
    auto kurz = testhilfe::sinus (440.0, 48000.0, 63);
    kurz.applyGain (1, 0, 63, 4.0f);
    EXPECT_EQ (wz::balanciere (kurz, 1.5, 12.0, keine), 0.0);
}

TEST (Ausgleich, IirJeKanalVonNullAn)
{
    struct Fall
    {
        const char* was;
        double b0, b1, b2, a1, a2;
        std::vector<float> antwort;
    };
    // The a coefficients are subtracted, so a1 = -0.5 feeds back half of the last output: 1, 0.5,
    // 0.25, 0.125. Were that state carried into the second channel, its first sample would be
    // 1.0625 instead of 1.
    const Fall faelle[] = {
        { "Mittelwert zweier Samples", 0.5, 0.5, 0.0, 0.0, 0.0, { 0.5f, 0.5f, 0.0f, 0.0f } },
        { "Rueckkopplung", 1.0, 0.0, 0.0, -0.5, 0.0, { 1.0f, 0.5f, 0.25f, 0.125f } },
        { "zweite Ordnung", 1.0, 0.0, 0.0, 0.0, -0.25, { 1.0f, 0.0f, 0.25f, 0.0f } },
    };
    for (const auto& f : faelle)
    {
        auto b = testhilfe::impuls (4);
        wz::iirJeKanal (f.b0, f.b1, f.b2, f.a1, f.a2, b);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR (b.getSample (k, i), f.antwort[static_cast<std::size_t> (i)], 1e-7f) << f.was;
    }
}
