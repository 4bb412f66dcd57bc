// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Bewegung.h"
#include "Kern/Ebenen/Glitch.h"
#include "Kern/Ebenen/Zerhacken.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Rezept/ZugZaehler.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace kvo::rek;

// Checks the glitch events, first each effect on its own and then through wz::glitch, which picks
// the effects from the recipe, passes the generator state along and takes an event back if too
// little sound is left. Inputs are chosen so the output can be read directly: a constant shows
// fades, a rising line shows playback speed, and noise shows any changed sample. Draw counts are
// checked apart from the sound, because a later stage goes on from the state left here. The last
// test runs a longer chain on eight threads.
constexpr double rate = 48000.0;
constexpr int zweiSekunden = 96000;

// The recipe holds two event kinds, so a count above 2 has no further entry to read. The start is
// a fraction of the sounding length: 0.2 of 96000 samples is 19200.
KopieRezept ereignisse (int zahl, int art0, int art1 = 0, float start = 0.2f)
{
    KopieRezept r;
    r.glitchZahl = zahl;
    r.glitchArt = { art0, art1 };
    r.glitchStart = start;
    return r;
}

// A rising line: a piece read at speed v rises v times as steeply.
juce::AudioBuffer<float> linie (int n)
{
    // The line starts at 1e-5 and not at 0, so an exact zero in the output can only come from a
    // fade and marks where a piece begins.
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 1e-5f * static_cast<float> (i + 1));
    return b;
}

std::vector<int> nullstellen (const juce::AudioBuffer<float>& b, int von)
{
    // Compares with exact zero in the left channel, which works because a fade-in starts with a
    // gain of exactly 0.
    std::vector<int> z;
    for (int i = von; i < b.getNumSamples(); ++i)
        if (b.getSample (0, i) == 0.0f)
            z.push_back (i);
    return z;
}

TEST (Glitch, ZuegeJeEreignis)
{
    // Pins the draws per effect, including cases where nothing is heard. Snippets that do not fit
    // still use their 7 draws, and an event taken back keeps its draw. Three requested events run
    // as two, and 9599 samples, one under 0.2 s, run none.
    MotorWerte drei;
    drei.schnipselNLo = drei.schnipselNHi = 3.0f;
    MotorWerte zuLang = drei; // every snippet runs past the end and is skipped
    zuLang.schnipselMsMin = zuLang.schnipselMsMax = 5000.0f;
    MotorWerte fuenf; // 0.48 s in pieces of 100 ms: five pieces, the last one shorter
    fuenf.sprungBereichSMin = fuenf.sprungBereichSMax = 0.48f;
    fuenf.sprungStueckMsMin = fuenf.sprungStueckMsMax = 100.0f;
    MotorWerte streng; // a short tape stop right at the start silences the copy: taken back
    streng.glitchStoppRest = 1.0f;
    streng.glitchBandMsMin = streng.glitchBandMsMax = 100.0f;
    using Stufe = std::function<void (juce::AudioBuffer<float>&, std::uint32_t&)>;
    // Captures recipe and values by copy, since the recipes passed in are temporaries that are
    // gone before the stage runs.
    auto ganz = [] (const KopieRezept& r, const MotorWerte& w) {
        return Stufe ([r, w] (juce::AudioBuffer<float>& b, std::uint32_t& z) { wz::glitch (b, r, w, z, rate); });
    };
    struct Fall
    {
        const char* name;
        int laenge;
        Stufe stufe;
        std::uint32_t zuege;
    };
    const MotorWerte werk;
    const Fall faelle[] = {
        { "zuKurz", 9599, ganz (ereignisse (2, 0, 4), werk), 0 },
        { "wirbel", zweiSekunden, [&] (auto& b, auto& z) { wz::wirbel (b, 1000, werk, z, rate); }, 4 },
        { "bandstopp", zweiSekunden, [&] (auto& b, auto& z) { wz::bandstopp (b, 1000, werk, z, rate); }, 1 },
        { "bandstart", zweiSekunden, [&] (auto& b, auto& z) { wz::bandstart (b, 1000, werk, z, rate); }, 1 },
        { "schnipsel", zweiSekunden, [&] (auto& b, auto& z) { wz::rueckschnipsel (b, 40000, drei, z, rate); }, 7 },
        { "schnipselUebersprungen", zweiSekunden,
          [&] (auto& b, auto& z) { wz::rueckschnipsel (b, 40000, zuLang, z, rate); }, 7 },
        { "tonsprung", zweiSekunden, [&] (auto& b, auto& z) { wz::tonsprung (b, 0, fuenf, z, rate); }, 11 },
        { "zweiEreignisse", zweiSekunden, ganz (ereignisse (2, 1, 2), werk), 2 },
        { "dreiWerdenZwei", zweiSekunden, ganz (ereignisse (3, 1, 2), werk), 2 },
        { "keins", zweiSekunden, ganz (ereignisse (-1, 1, 2), werk), 0 },
        { "verworfen", zweiSekunden, ganz (ereignisse (1, 1, 0, 0.0f), streng), 1 },
        { "fremdeArtIstWirbel", zweiSekunden, ganz (ereignisse (2, 9, -3), werk), 8 },
    };
    for (const auto& f : faelle)
    {
        auto b = testhilfe::rauschen (21, f.laenge);
        const auto vorher = b;
        std::uint32_t z = 4242u;
        f.stufe (b, z);
        EXPECT_EQ (zugzaehler::zuege (4242u, z), f.zuege) << f.name;
        EXPECT_EQ (b.getNumSamples(), f.laenge) << f.name;
        // No draws must also mean no change to the samples. The event taken back is the one case
        // that draws and still returns the input bit for bit.
        if (f.zuege == 0 || std::string (f.name) == "verworfen")
        {
            EXPECT_TRUE (testhilfe::bitgleich (b, vorher)) << f.name;
        }
    }
}

// Kinds outside the known range run as kind 0 and must match it in both the samples and the state
// they leave behind.
TEST (Glitch, FremdeArtenLaufenAlsWirbel)
{
    const MotorWerte werte;
    const auto quelle = testhilfe::rauschen (23, zweiSekunden);
    auto a = quelle;
    std::uint32_t za = 99u;
    wz::glitch (a, ereignisse (1, 0), werte, za, rate);
    for (const int art : { 5, -1, INT_MAX })
    {
        auto b = quelle;
        std::uint32_t zb = 99u;
        wz::glitch (b, ereignisse (1, art), werte, zb, rate);
        EXPECT_TRUE (testhilfe::bitgleich (a, b)) << art;
        EXPECT_EQ (za, zb);
    }
}

TEST (Glitch, WirbelSetztStueckeAbDemStartEin)
{
    // Short first pieces, so every piece reads inside the constant source: the only silent
    // samples after the start are the first samples of the pieces (fade-ins) and of the tail.
    MotorWerte werte;
    werte.wirbelStueckMsMin = werte.wirbelStueckMsMax = 20.0f;
    auto b = testhilfe::gleichspannung (zweiSekunden, 0.5f);
    std::uint32_t z = 31u;
    wz::glitch (b, ereignisse (1, 0), werte, z, rate);
    ASSERT_EQ (b.getNumSamples(), zweiSekunden);
    const int s = zweiSekunden / 5; // 0.2 of the sounding end, the whole copy
    // The fade is 336 samples long, 7 ms at 48 kHz, and its last step has a gain of 1 / 336.
    EXPECT_EQ (b.getSample (0, s - 1), 0.5f / 336.0f) << "the head fades out over the stutter fade";
    const auto z0 = nullstellen (b, s - 1);
    ASSERT_GE (z0.size(), 3u);
    EXPECT_EQ (z0.front(), s);
    for (std::size_t i = 1; i < z0.size(); ++i)
        EXPECT_GE (z0[i] - z0[i - 1], 720) << "pieces last at least 15 ms";
    // The end of the buffer is faded over 64 samples, down to 1/64 of the level at the last one.
    // The sample just before the fade still has full level.
    for (int j = 0; j < 64; ++j)
        EXPECT_LE (std::abs (b.getSample (1, zweiSekunden - 64 + j)), 0.5f * (1.0f - j / 64.0f) + 1e-7f) << j;
    EXPECT_GT (std::abs (b.getSample (1, zweiSekunden - 65)), 0.49f);
}

// The state is searched so that the interval draw lands on the fifth, yet with the octave setting
// at 1 the pieces may only play at speed 1 or 2.
TEST (Glitch, GanzeOktavenSpielenNurEinsUndZwei)
{
    MotorWerte werte;
    werte.wirbelStufenOktav = 1.0f;
    werte.sprungNurOktaven = 0.0f;
    werte.wirbelNLo = werte.wirbelNHi = 8.0f;
    werte.wirbelStueckMsMin = werte.wirbelStueckMsMax = 60.0f;
    // A state whose fourth draw picks the fifth from the interval table.
    std::uint32_t start = 1u;
    for (;; ++start)
    {
        std::uint32_t z = start;
        // Three draws are thrown away so the fourth can be tested. The loop works on a copy, so
        // start stays the state before all of them.
        ziehe (z), ziehe (z), ziehe (z);
        if (indexAusWurf (ziehe (z), 5) == 1)
            break;
    }
    auto b = linie (zweiSekunden);
    const int s = 2000;
    std::uint32_t z = start;
    wz::wirbel (b, s, werte, z, rate);
    const auto grenzen = nullstellen (b, s);
    // Eight pieces and the tail each begin with a zero, which makes nine borders.
    ASSERT_GE (grenzen.size(), 9u);
    std::set<long> tempi;
    for (std::size_t k = 0; k + 1 < 9; ++k)
    {
        // 400 samples on each side is more than the 336 of the stutter fade, so the slope is taken
        // from unfaded sound.
        const int a = grenzen[k] + 400, e = grenzen[k + 1] - 400; // clear of the fades
        ASSERT_GT (e, a);
        // Dividing by the input slope of 1e-5 gives the playback speed; it is stored in
        // thousandths, so 1000 is normal speed and 2000 an octave up.
        const double steigung = (b.getSample (0, e) - b.getSample (0, a)) / (e - a) / 1e-5;
        tempi.insert (std::lround (steigung * 1000.0));
    }
    EXPECT_EQ (tempi, (std::set<long> { 1000, 2000 }));
}

// With no rest the stop is moved to the end of the buffer, whatever start was passed. 500 ms are
// 24000 samples, so the first 72000 stay as they were and the middle of the last 24000 differs.
TEST (Glitch, BandstoppOhneRestEndetAmPufferende)
{
    MotorWerte werte;
    werte.glitchStoppRest = 0.0f;
    werte.glitchBandMsMin = werte.glitchBandMsMax = 500.0f;
    const auto quelle = testhilfe::rauschen (29, zweiSekunden);
    auto b = quelle;
    std::uint32_t z = 5u;
    wz::bandstopp (b, 0, werte, z, rate);
    const int m = 24000;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < zweiSekunden - m; ++i)
            ASSERT_EQ (b.getSample (c, i), quelle.getSample (c, i)) << i;
    EXPECT_NE (b.getSample (0, zweiSekunden - m / 2), quelle.getSample (0, zweiSekunden - m / 2));
}

TEST (Glitch, BandstartAmAnfangBlendetEin)
{
    const MotorWerte werte;
    auto b = testhilfe::gleichspannung (zweiSekunden, 1.0f);
    std::uint32_t z = 5u;
    wz::bandstart (b, 0, werte, z, rate);
    const int blende = 192; // 4 ms
    for (const int j : { 0, 1, 96, 191 })
        EXPECT_FLOAT_EQ (b.getSample (0, j), static_cast<float> (j) / blende) << j;
    EXPECT_EQ (b.getSample (1, blende), 1.0f);

    // Later in the copy the segment is crossfaded in from the buffer instead.
    auto c = testhilfe::gleichspannung (zweiSekunden, 1.0f);
    // On a constant input a crossfade of equal values stays at 1.0, while a fade from silence
    // would show a dip at sample 1000.
    wz::bandstart (c, 1000, werte, z, rate);
    EXPECT_EQ (c.getSample (0, 1000), 1.0f);
    EXPECT_EQ (c.getSample (0, 999), 1.0f);
}

TEST (Glitch, ZuLeisesEreignisWirdZurueckgenommen)
{
    MotorWerte werte;
    werte.glitchStoppRest = 1.0f; // the tape stops at the start and most of the copy falls silent
    werte.glitchBandMsMin = werte.glitchBandMsMax = 100.0f;
    const auto quelle = testhilfe::rauschen (37, zweiSekunden);
    auto b = quelle;
    std::uint32_t z = 8u;
    wz::glitch (b, ereignisse (1, 1, 0, 0.0f), werte, z, rate);
    EXPECT_TRUE (testhilfe::bitgleich (b, quelle));
    // The samples are restored but the state is not: the one draw stays used.
    EXPECT_EQ (z, zugzaehler::vorgerueckt (8u, 1));

    // The buffer still equals the source after the first run, so the same event can be run on it
    // again. With a minimum rest of 0 it stays in, and the level falls below half.
    werte.glitchMindestRest = 0.0f; // nothing is ever taken back
    std::uint32_t z2 = 8u;
    wz::glitch (b, ereignisse (1, 1, 0, 0.0f), werte, z2, rate);
    EXPECT_LT (testhilfe::rms (b), 0.5f * testhilfe::rms (quelle));
}

// The parts lie end to end: 1.0 up to sample 99, silence up to 149, 0.5 up to 349, then zeros up
// to the requested 400. The target starts with 7 samples, so its old size must not matter.
TEST (Glitch, VerkettenFuegtAneinanderUndPasstEin)
{
    std::vector<juce::AudioBuffer<float>> teile;
    teile.push_back (testhilfe::gleichspannung (100, 1.0f, 1)); // mono: both channels take it
    teile.push_back (testhilfe::stille (50));                   // silent: only moves on
    teile.back().clear();
    teile.push_back (testhilfe::gleichspannung (200, 0.5f, 2));
    juce::AudioBuffer<float> ziel (2, 7);
    wz::verketten (ziel, 400, teile);
    ASSERT_EQ (ziel.getNumSamples(), 400);
    EXPECT_EQ (ziel.getSample (1, 99), 1.0f);
    EXPECT_EQ (ziel.getSample (1, 120), 0.0f);
    EXPECT_EQ (ziel.getSample (0, 150), 0.5f);
    EXPECT_EQ (ziel.getSample (0, 360), 0.0f);

    wz::verketten (ziel, 300, teile); // 350 samples cut to 300: the new end fades over 64
    ASSERT_EQ (ziel.getNumSamples(), 300);
    EXPECT_EQ (ziel.getSample (0, 235), 0.5f);
    EXPECT_FLOAT_EQ (ziel.getSample (0, 236), 0.5f);
    // The fade starts at 300 - 64 = 236 with full gain and leaves 1/64 at the last sample, so a
    // cut does not end in a step.
    EXPECT_FLOAT_EQ (ziel.getSample (0, 299), 0.5f / 64.0f);
}

TEST (Glitch, WildeWerteBleibenEndlichUndBegrenzt)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Fall
    {
        const char* name;
        // A pointer to a member lets one loop spoil a single field at a time while the others keep
        // their defaults.
        float MotorWerte::*feld;
    };
    const Fall felder[] = {
        { "blendeSchnittMs", &MotorWerte::blendeSchnittMs }, { "blendeStotterMs", &MotorWerte::blendeStotterMs },
        { "glitchMindestRest", &MotorWerte::glitchMindestRest }, { "wirbelNLo", &MotorWerte::wirbelNLo },
        { "wirbelNHi", &MotorWerte::wirbelNHi }, { "wirbelStueckMsMax", &MotorWerte::wirbelStueckMsMax },
        { "wirbelStufenOktav", &MotorWerte::wirbelStufenOktav }, { "glitchBandMsMax", &MotorWerte::glitchBandMsMax },
        { "glitchStoppRest", &MotorWerte::glitchStoppRest }, { "glitchStartMsMax", &MotorWerte::glitchStartMsMax },
        { "schnipselNHi", &MotorWerte::schnipselNHi }, { "schnipselMsMax", &MotorWerte::schnipselMsMax },
        { "sprungBereichSMax", &MotorWerte::sprungBereichSMax }, { "sprungStueckMsMin", &MotorWerte::sprungStueckMsMin },
    };
    constexpr int n = 12000; // a quarter second, above the 0.2 s floor
    const auto quelle = testhilfe::rauschen (41, n);
    for (const float w : { nan, inf, -inf, 1e30f, -1e30f })
    {
        for (const auto& f : felder)
            for (int art = 0; art <= 4; ++art)
            {
                MotorWerte werte;
                werte.*(f.feld) = w;
                auto b = quelle;
                std::uint32_t z = 3u;
                wz::glitch (b, ereignisse (2, art, art), werte, z, rate);
                ASSERT_TRUE (testhilfe::alleEndlich (b)) << f.name << " " << w << " kind " << art;
                // The length must also hold: a hostile duration or piece count must not grow or
                // shrink the copy.
                ASSERT_EQ (b.getNumSamples(), n) << f.name;
            }
        for (int art = 0; art <= 4; ++art)
        {
            auto b = quelle;
            std::uint32_t z = 3u;
            // Here the recipe is hostile instead of the engine values: a huge count, an invalid
            // second kind and a start that may be NaN or infinite.
            wz::glitch (b, ereignisse (INT_MAX, art, INT_MIN, w), MotorWerte(), z, rate);
            EXPECT_TRUE (testhilfe::alleEndlich (b)) << "glitchStart " << w;
        }
    }
}
// The drawing stages in chain order on one copy's buffer and state.
juce::AudioBuffer<float> stufenfolge (std::uint32_t zustand)
{
    // One number both seeds the noise and starts the draws, so a run depends on this argument
    // alone. The parameter is a copy, which lets several threads call the function at once.
    auto b = testhilfe::rauschen (zustand, zweiSekunden);
    zerhacke (b, 125.0f, 0.2f, 0.4f, 2, 4, 2, 4.0f, 7.0f, rate, zustand, zustand ^ 0x3A7B1BC4u, 0.5f, 0.3f, 0.3f, 0.7f,
              20.0f);
    wz::glitch (b, ereignisse (2, 0, 4, 0.3f), MotorWerte(), zustand, rate);
    KopieRezept r;
    r.gateMuster = { 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1 };
    wz::gate (b, 0.0625, r.gateMuster, 16, 4.0, rate);
    wz::pumpen (b, 0.5, 0.6, 0.25, 8.0, rate);
    r.lfoAn = r.panAn = r.tremAn = true;
    wz::bewegung (b, r, zustand, rate);
    // Keeps the old samples and adds one, so a bitwise comparison of two buffers also compares the
    // final states. A float holds 24 significant bits, so states that differ only in their lowest
    // bits can look equal here.
    b.setSize (2, b.getNumSamples() + 1, true, true); // the final state, as one more sample
    b.setSample (0, b.getNumSamples() - 1, static_cast<float> (zustand));
    return b;
}

// The serial runs are the reference. Seeds 1 to 4 occur twice, so equal seeds run side by side;
// state shared between calls, such as a static buffer or generator, could make the results differ.
TEST (Glitch, StufenfolgeGleichAufAchtFaeden)
{
    std::array<std::uint32_t, 8> saaten { 1u, 2u, 3u, 4u, 1u, 2u, 3u, 4u };
    std::array<juce::AudioBuffer<float>, 8> einzeln, parallel;
    for (std::size_t i = 0; i < 8; ++i)
        einzeln[i] = stufenfolge (saaten[i]);
    std::vector<std::thread> faeden;
    // The index is captured by value because the loop goes on while the thread runs. Each thread
    // writes its own array element, so no lock is needed.
    for (std::size_t i = 0; i < 8; ++i)
        faeden.emplace_back ([&, i] { parallel[i] = stufenfolge (saaten[i]); });
    // All threads must be joined before the results are read, and before the vector is destroyed:
    // a std::thread that is still joinable ends the program in its destructor.
    for (auto& f : faeden)
        f.join();
    for (std::size_t i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (testhilfe::bitgleich (einzeln[i], parallel[i])) << i;
        EXPECT_TRUE (testhilfe::bitgleich (einzeln[i], einzeln[i % 4])) << i;
        EXPECT_TRUE (testhilfe::alleEndlich (einzeln[i]));
    }
    // Different seeds must give different audio, or the equalities above would also hold for a
    // chain that ignores its seed.
    EXPECT_FALSE (testhilfe::bitgleich (einzeln[0], einzeln[1]));
}
} // namespace
