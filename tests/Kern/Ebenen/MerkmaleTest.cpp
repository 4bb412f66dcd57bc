// The sound features on signals whose features are known.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Merkmale.h"

#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace
{
using namespace kvo::rek::mk;
// Rate of every signal here. It turns the sample counts below into seconds: 96000 samples are 2 s,
// 144000 are 3 s.
constexpr double rate = 48000.0;

// A phase-continuous sine whose frequency and level follow functions of time in s.
juce::AudioBuffer<float> ton (double sekunden, const std::function<double (double)>& frequenz,
                              const std::function<double (double)>& pegel, int kanaele = 2)
{
    const int n = static_cast<int> (sekunden * rate);
    juce::AudioBuffer<float> b (kanaele, n);
    // The phase is summed step by step instead of being computed from t, so a change of frequency
    // bends the wave without a jump. A jump would add a click to the octave, fifth and vibrato
    // tests.
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        phase += 2.0 * std::numbers::pi * frequenz (t) / rate;
        const auto v = static_cast<float> (pegel (t) * std::sin (phase));
        for (int k = 0; k < kanaele; ++k)
            b.setSample (k, i, v);
    }
    return b;
}

// Turns a number into a function of time, for the calls of ton where frequency or level stays
// constant.
auto fest (double wert)
{
    return [wert] (double) { return wert; };
}

TEST (Merkmale, FelderUndListeFolgenDerFeldordnung)
{
    Merkmale m;
    // Numbers the fields from 1 to 19 through felder() and reads them back through the members and
    // liste(). A field that is missing, doubled or out of place in either list shows up as a wrong
    // number.
    int i = 0;
    for (auto& [name, feld] : m.felder())
        feld.get() = ++i;
    EXPECT_EQ (m.anstieg_ms, 1.0);
    EXPECT_EQ (m.ueber4k_anteil, 19.0);
    const auto l = m.liste();
    ASSERT_EQ (l.size(), 19u);
    // The order is spelled out here, so reordering the fields fails this test and not only the
    // readers of the report.
    const char* namen[] = { "anstieg_ms", "halten80_db", "korrelation_lr", "hoehen_dekorr", "klarer_ton",
                            "wow_cent", "tonwechsel_s", "tonklassen_streuung", "grundton_anteil",
                            "spitzenfaktor_db", "hell_schwanken", "am_langsam_db", "am_rhythmisch_db",
                            "am_koernig_db", "anschlaege_s", "schwerpunkt_hz", "schwerpunkt_zu_grundton",
                            "tonal_anteil", "ueber4k_anteil" };
    for (std::size_t k = 0; k < l.size(); ++k)
    {
        EXPECT_EQ (l[k].first, namen[k]);
        EXPECT_EQ (l[k].second, static_cast<double> (k + 1));
    }
}

TEST (Merkmale, ZuKurzOderStillIstNichtMessbar)
{
    // 43200 samples are 0.9 s. A sound that is too short is not measured at all, so even its
    // length stays 0, while the silent one below does report its 2 s.
    const auto kurz = messeKlang (testhilfe::sinus (440.0, rate, 43200), rate, 440.0, 8.0);
    EXPECT_FALSE (kurz.messbar);
    EXPECT_EQ (kurz.sek, 0.0);

    const auto still = messeKlang (testhilfe::stille (96000), rate, 440.0, 8.0);
    EXPECT_FALSE (still.messbar);
    EXPECT_DOUBLE_EQ (still.sek, 2.0);
    EXPECT_EQ (still.aktiv_sek, 0.0);
    for (const auto& [name, v] : still.liste())
        EXPECT_EQ (v, 0.0) << name;

    EXPECT_FALSE (messeKlang (juce::AudioBuffer<float>(), rate, 440.0, 8.0).messbar);
    // Rates or lengths that are not numbers measure nothing rather than misreading the buffer.
    EXPECT_EQ (messeKlang (testhilfe::sinus (440.0, rate, 96000), std::nan (""), 440.0, 8.0).sek, 0.0);
    EXPECT_EQ (messeKlang (testhilfe::sinus (440.0, rate, 96000), rate, 440.0, std::nan ("")).sek, 0.0);
}

TEST (Merkmale, SchnellesAusklingenFuelltNurDieErstenSchritte)
{
    // Independent noise per side, falling 40 dB within 0.3 s.
    auto b = testhilfe::rauschen (5, 72000, 0.8f);
    // The factor exp(-t / 0.065) reaches 0.01, which is -40 dB, at t = 0.065 * ln 100, or about
    // 0.3 s.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (k, i, b.getSample (k, i) * static_cast<float> (std::exp (-i / rate / 0.065)));
    const auto m = messeKlang (b, rate, 440.0, 8.0);
    // Not measurable does not mean all zero: the features that need little active sound are
    // already filled in, and the caller has to look at messbar.
    EXPECT_FALSE (m.messbar);
    EXPECT_DOUBLE_EQ (m.sek, 1.5);
    EXPECT_GT (m.aktiv_sek, 0.1);
    EXPECT_LT (m.aktiv_sek, 1.0);
    // These six must be filled in; the other thirteen features must have kept exactly 0.
    const std::set<std::string> gefuellt { "spitzenfaktor_db", "schwerpunkt_hz", "schwerpunkt_zu_grundton",
                                           "ueber4k_anteil", "korrelation_lr", "hoehen_dekorr" };
    for (const auto& [name, v] : m.liste())
    {
        if (gefuellt.count (name))
            EXPECT_NE (v, 0.0) << name;
        else
            EXPECT_EQ (v, 0.0) << name;
    }
    EXPECT_GT (m.hoehen_dekorr, 0.8); // the sides hardly agree
}

TEST (Merkmale, MisstHoechstensAchtSekunden)
{
    // The sine lasts 12 s and the last argument allows 8, so sek reports the part that was
    // measured and not the buffer's length.
    const auto m = messeKlang (testhilfe::sinus (440.0, rate, 12 * 48000), rate, 440.0, 8.0);
    EXPECT_TRUE (m.messbar);
    EXPECT_DOUBLE_EQ (m.sek, 8.0);
}

TEST (Merkmale, MonoIstVollKorreliert)
{
    // With one channel there is no second side to compare. The result must read as two identical
    // sides, not as zero correlation.
    auto b = testhilfe::rauschen (9, 96000, 0.5f, 1);
    const auto m = messeKlang (b, rate, 440.0, 8.0);
    EXPECT_TRUE (m.messbar);
    EXPECT_NEAR (m.korrelation_lr, 1.0, 1e-12);
    EXPECT_NEAR (m.hoehen_dekorr, 0.0, 1e-12);
    EXPECT_GT (m.ueber4k_anteil, 0.6); // white noise: most of its power lies above 4 kHz
}

TEST (Merkmale, StetigerSinusIstEinKlarerTonAufDemGrundton)
{
    const auto m = messeKlang (testhilfe::sinus (880.0, rate, 144000), rate, 880.0, 8.0);
    ASSERT_TRUE (m.messbar);
    EXPECT_NEAR (m.aktiv_sek, 3.0, 0.002);
    // Compared exactly: the whole tonal share falls into the pitch class of the root, so both
    // features come out as the same number.
    EXPECT_EQ (m.grundton_anteil, m.tonal_anteil);
    EXPECT_GT (m.grundton_anteil, 0.99);
    EXPECT_LT (m.tonklassen_streuung, 0.1);
    EXPECT_GT (m.klarer_ton, 0.99);
    EXPECT_EQ (m.tonwechsel_s, 0.0);
    EXPECT_LT (m.wow_cent, 0.1);
    EXPECT_NEAR (m.schwerpunkt_hz, 880.0, 5.0);
    EXPECT_NEAR (m.schwerpunkt_zu_grundton, 1.0, 0.01);
    // The peak of a sine is the square root of 2 times its RMS value, and 20 * log10 (1.4142) is
    // 3.01 dB.
    EXPECT_NEAR (m.spitzenfaktor_db, 3.01, 0.05);
    // Millisecond frames hold less than a period at 880 Hz, so the loudest one lies a little above the rest.
    EXPECT_LE (m.halten80_db, 0.0);
    EXPECT_GT (m.halten80_db, -1.0);
    EXPECT_LT (m.hell_schwanken, 0.01);
    EXPECT_LT (m.am_langsam_db, 0.1);
}

TEST (Merkmale, MittleresCVerteiltSichAufNachbarklassen)
{
    const double c4 = 261.626;
    const auto m = messeKlang (testhilfe::sinus (c4, rate, 144000), rate, c4, 8.0);
    ASSERT_TRUE (m.messbar);
    // A steady tone on its own root can read far below 1: the 880 Hz sine above gives more than
    // 0.99, middle C only 0.58. Thresholds on grundton_anteil have to allow for this.
    EXPECT_NEAR (m.grundton_anteil, 0.58, 0.01);
}

TEST (Merkmale, OktavsprungZaehltNichtQuintsprungEinmal)
{
    struct Fall
    {
        double ziel;
        int spruenge;
    };
    // 440 to 880 Hz stays in the same pitch class and counts as no change; 440 to 660 Hz is a
    // fifth up and counts once.
    for (const Fall f : { Fall { 880.0, 0 }, Fall { 660.0, 1 } })
    {
        const auto m = messeKlang (ton (3.0, [&] (double t) { return t < 1.5 ? 440.0 : f.ziel; }, fest (0.5)), rate, 440.0, 8.0);
        ASSERT_TRUE (m.messbar);
        // tonwechsel_s is a rate per active second, so multiplying by the active time gives back
        // the number of changes.
        EXPECT_NEAR (m.tonwechsel_s * m.aktiv_sek, f.spruenge, 1e-9) << f.ziel;
    }
}

TEST (Merkmale, AnstiegVomErstenAktivenBisZumLautestenMillisekundenrahmen)
{
    struct Fall
    {
        const char* was;
        std::function<double (double)> pegel;
        double anstieg, toleranz;
    };
    // Frame 100's window starts at 4777: a sound starting there is at full level in its first
    // active frame. A linear rise over 200 ms crosses -40 dB at 2 ms and -3 dB at 141.6 ms.
    const double einsatz = 4777.0 / rate;
    // The immediate start has a tolerance of 0, so even one millisecond frame of rise would fail.
    // The ramp expects 141.6 - 2, about 140 ms, give or take two frames.
    const Fall faelle[] = {
        { "sofort", [=] (double t) { return t < einsatz ? 0.0 : 0.5; }, 0.0, 0.0 },
        { "rampe", [] (double t) { return 0.5 * std::min (t / 0.2, 1.0); }, 140.0, 2.0 },
    };
    for (const auto& f : faelle)
    {
        const auto m = messeKlang (ton (3.0, fest (440.0), f.pegel), rate, 440.0, 8.0);
        ASSERT_TRUE (m.messbar) << f.was;
        EXPECT_NEAR (m.anstieg_ms, f.anstieg, f.toleranz) << f.was;
    }
}

TEST (Merkmale, PegelModulationLandetImRichtigenBand)
{
    // 8 Hz tremolo: rhythmic, neither slow nor grainy.
    const auto m = messeKlang (ton (4.0, fest (440.0), [] (double t) { return 0.5 * (1.0 + 0.5 * std::sin (2.0 * std::numbers::pi * 8.0 * t)); }),
                               rate, 440.0, 8.0);
    ASSERT_TRUE (m.messbar);
    // The level swings between 0.25 and 0.75, about 9.5 dB from bottom to top. The two comparisons
    // below make sure that this swing does not leak into the neighbouring bands.
    EXPECT_GT (m.am_rhythmisch_db, 2.0);
    EXPECT_GT (m.am_rhythmisch_db, 5.0 * m.am_langsam_db);
    EXPECT_GT (m.am_rhythmisch_db, 5.0 * m.am_koernig_db);
}

TEST (Merkmale, AnschlaegeProAktiverSekunde)
{
    // A click every 250 ms on a quiet bed: four onsets a second.
    const auto m = messeKlang (ton (4.0, fest (440.0), [] (double t) { return std::fmod (t, 0.25) < 0.05 ? 0.5 : 0.02; }),
                               rate, 440.0, 8.0);
    ASSERT_TRUE (m.messbar);
    // Four seconds hold 16 clicks, the first at time 0. The tolerance leaves room for one missed
    // onset, as 15 / 4 is 3.75.
    EXPECT_NEAR (m.anschlaege_s, 4.0, 0.3);
}

TEST (Merkmale, LeiernErscheintAlsWow)
{
    // 1 Hz vibrato of +-20 cent: the 1.5-s smoothing follows slower drift only, so most of the
    // wobble stays in the residual.
    const auto m = messeKlang (ton (6.0, [] (double t) { return 440.0 * std::pow (2.0, 20.0 / 1200.0 * std::sin (2.0 * std::numbers::pi * 1.0 * t)); }, fest (0.5)),
                               rate, 440.0, 8.0);
    ASSERT_TRUE (m.messbar);
    // The vibrato departs by at most 20 cents, which bounds the result from above. The lower limit
    // shows that the smoothing has not swallowed it.
    EXPECT_GT (m.wow_cent, 5.0);
    EXPECT_LT (m.wow_cent, 20.0);
    // A wobble of 20 cents stays well inside one semitone and must not count as a change of tone.
    EXPECT_EQ (m.tonwechsel_s, 0.0);
}

TEST (Merkmale, NichtEndlicheProbenZaehlenAlsStille)
{
    const auto sauber = messeKlang (testhilfe::sinus (440.0, rate, 96000), rate, 440.0, 8.0);
    const auto m = messeKlang (testhilfe::mitNichtEndlichen (testhilfe::sinus (440.0, rate, 96000)), rate, 440.0, 8.0);
    ASSERT_TRUE (m.messbar);
    for (const auto& [name, v] : m.liste())
        EXPECT_TRUE (std::isfinite (v)) << name;
    // The damaged samples may shift the centroid a little, but not replace it: the result is held
    // against the same sine without damage.
    EXPECT_NEAR (m.schwerpunkt_hz, sauber.schwerpunkt_hz, 10.0);
}

TEST (Merkmale, GrundtonNullLaesstDieTonklassenAus)
{
    const auto m = messeKlang (testhilfe::sinus (440.0, rate, 96000), rate, 0.0, 8.0);
    ASSERT_TRUE (m.messbar);
    // Dividing by a root of 0 gives infinity, and Merkmale keeps it. Turning it into 0 is left to
    // the report, which MessberichtTest checks.
    EXPECT_TRUE (std::isinf (m.schwerpunkt_zu_grundton));
    EXPECT_EQ (m.grundton_anteil, 0.0);
    EXPECT_EQ (m.tonal_anteil, 0.0);
    EXPECT_EQ (m.tonklassen_streuung, 0.0);
    // The clarity of the tone does not depend on the root, so it is still measured while the pitch
    // class features stay 0.
    EXPECT_GT (m.klarer_ton, 0.99);
}
} // namespace
