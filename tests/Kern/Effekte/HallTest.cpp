// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Effekte/Hall.h"
#include "support/Bloecke.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Runs the buffer through the reverb in blocks, as the audio callback would.
void inBloecken (Hall& h, juce::AudioBuffer<float>& b, int block = 512)
{
    testhilfe::inBloecken (b, block, [&] (juce::AudioBuffer<float>& teil) { h.verarbeite (teil); });
}

// The targets are set before bereite, so the reverb starts directly at this mix and size. A target
// set afterwards is approached gradually, which the fade-out and size-jump tests rely on.
Hall bereiterHall (float mix, float groesse)
{
    Hall h;
    h.setMixZiel (mix);
    h.setGroesseZiel (groesse);
    h.bereite (rate);
    return h;
}

// Wet impulse response of the left channel.
std::vector<double> impulsantwort (float groesse, int frames)
{
    auto h = bereiterHall (1.0f, groesse);
    auto b = testhilfe::impuls (frames);
    inBloecken (h, b);
    std::vector<double> nass (static_cast<size_t> (frames));
    // The dry signal stays at full level even with the mix at 1, so the unit impulse at frame 0 is
    // subtracted to leave the reverb alone.
    for (int i = 0; i < frames; ++i)
        nass[static_cast<size_t> (i)] = b.getSample (0, i) - (i == 0 ? 1.0 : 0.0);
    return nass;
}

// One RBJ biquad in double, for band-limiting the measured response.
std::vector<double> biquad (const std::vector<double>& x, double f, double q, bool bandpass)
{
    const double w0 = 2.0 * M_PI * f / rate, alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    // All coefficients are divided by a0 here, so the loop needs no division. The band-pass form
    // has a gain of 1 at its centre, the other form is a low-pass.
    const double a0 = 1.0 + alpha;
    const double b0 = bandpass ? alpha / a0 : (1.0 - c) / 2.0 / a0;
    const double b1 = bandpass ? 0.0 : (1.0 - c) / a0;
    const double b2 = bandpass ? -alpha / a0 : (1.0 - c) / 2.0 / a0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y (x.size());
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double v = b0 * x[i] + s1;
        // The new s1 needs s2 from the previous sample, so it has to be updated before s2 is
        // overwritten.
        s1 = b1 * x[i] - a1 * v + s2;
        s2 = b2 * x[i] - a2 * v;
        y[i] = v;
    }
    return y;
}

// Decay time to -60 dB from the slope of the backward-integrated energy between two times.
double nachhallzeit (const std::vector<double>& x, double vonS, double bisS)
{
    // rest[i] becomes the energy from sample i to the end. The extra last element stays 0 and lets
    // the backward loop read rest[i + 1] without a special case.
    std::vector<double> rest (x.size() + 1, 0.0);
    for (size_t i = x.size(); i-- > 0;)
        rest[i] = rest[i + 1] + x[i] * x[i];
    // The window has to end well before the response does: the energy sum runs towards 0 at the
    // end, which bends the curve and finally makes the logarithm infinite.
    const auto von = static_cast<size_t> (vonS * rate), bis = static_cast<size_t> (bisS * rate);
    double st = 0, sd = 0, stt = 0, std_ = 0;
    double n = 0;
    for (size_t i = von; i < bis; i += 64)
    {
        const double t = double (i) / rate, d = 10.0 * std::log10 (rest[i]);
        st += t;
        sd += d;
        stt += t * t;
        std_ += t * d;
        n += 1;
    }
    // Least-squares slope in dB per second. A slope of -7.69 dB/s, for example, gives -60 / -7.69
    // = 7.8 s.
    const double steigung = (n * std_ - st * sd) / (n * stt - st * st);
    return -60.0 / steigung;
}
} // namespace

TEST (Hall, LinienlaengenSindDiePrimzahlenBei48kHz)
{
    auto h = bereiterHall (0.5f, 0.5f);
    // Different primes share no factor, so the repeats of two lines rarely fall together: for 1931
    // and 2357 that takes their product, 4551367 frames or about 95 s.
    const int erwartet[] = { 1931, 2357, 2789, 3217, 3697, 4273, 4903, 5717 };
    for (int k = 0; k < Hall::anzahlLinien; ++k)
        EXPECT_EQ (h.linienLaenge (k), erwartet[k]) << "line " << k;
}

// The first wet sample is the first early tap behind the pre-delay; both follow the size.
TEST (Hall, VorverzoegerungUndErsteReflexionFolgenDerGroesse)
{
    struct Fall
    {
        float groesse;
        int vorverzoegerung, ersteLinks, ersteRechts;
    };
    // The pre-delays are 8, 16 and 28 ms at 48 kHz. The middle row matters because the mapping is
    // not a straight line: half-way between 384 and 1344 would be 864, not 768.
    const Fall faelle[] = { { 0.0f, 384, 384 + 92, 384 + 131 },
                            { 0.5f, 768, 768 + 144, 768 + 204 },
                            { 1.0f, 1344, 1344 + 206, 1344 + 292 } };
    for (const auto& f : faelle)
    {
        auto h = bereiterHall (1.0f, f.groesse);
        EXPECT_EQ (h.vorverzoegerung(), f.vorverzoegerung) << f.groesse;
        auto b = testhilfe::impuls (2048);
        inBloecken (h, b);
        for (int kanal = 0; kanal < 2; ++kanal)
        {
            int erste = -1;
            // Starts at frame 1 to skip the dry impulse. The latest expected tap, 1344 + 292 =
            // 1636, still lies inside the 2048 frames, and erste stays -1 if nothing arrives.
            for (int i = 1; i < b.getNumSamples() && erste < 0; ++i)
                if (b.getSample (kanal, i) != 0.0f)
                    erste = i;
            EXPECT_EQ (erste, kanal == 0 ? f.ersteLinks : f.ersteRechts) << "size " << f.groesse << " channel " << kanal;
        }
    }
}

TEST (Hall, AbklingzeitFolgtDerGroessenabbildung)
{
    struct Fall
    {
        float groesse;
        double t60, vonS, bisS, laengeS;
    };
    // Each response runs well past its fit window. For size 0 the window ends at 0.65 s of 1.6 s,
    // and by the end the level has dropped by a further 49 dB, so the cut-off tail hardly affects
    // the slope.
    const Fall faelle[] = { { 0.0f, 1.152, 0.15, 0.65, 1.6 }, { 1.0f, 7.8, 0.3, 3.3, 7.0 } };
    for (const auto& f : faelle)
    {
        EXPECT_NEAR (bereiterHall (1.0f, f.groesse).nachhallzeit(), f.t60, 1e-5);
        const auto ir = impulsantwort (f.groesse, static_cast<int> (f.laengeS * rate));
        const double gemessen = nachhallzeit (biquad (ir, 1000.0, 2.0, true), f.vonS, f.bisS);
        EXPECT_NEAR (gemessen, f.t60, 0.1 * f.t60) << "size " << f.groesse;
    }
}

// The low band has its own, shorter decay as soon as the unit is prepared.
TEST (Hall, TiefesBandKlingtNachBereiteSchnellerAb)
{
    const auto ir = impulsantwort (1.0f, static_cast<int> (7.0 * rate));
    const double mitte = nachhallzeit (biquad (ir, 1000.0, 2.0, true), 0.3, 3.3);
    // Two low-passes in series fall by 24 dB per octave, which keeps the slower middle band from
    // dominating the measured tail.
    const double tief = nachhallzeit (biquad (biquad (ir, 10.0, 0.707, false), 10.0, 0.707, false), 0.5, 3.5);
    // 0.88 of the middle band's decay, a little more where the band edge reaches into the middle.
    EXPECT_GT (tief, 0.82 * mitte);
    EXPECT_LT (tief, 0.93 * mitte);
}

TEST (Hall, OhneMixBleibtDerPufferBitgleich)
{
    const auto quelle = testhilfe::rauschen (3, 4096);

    auto aus = bereiterHall (0.0f, 0.7f);
    auto b = quelle;
    inBloecken (aus, b);
    EXPECT_EQ (0, std::memcmp (b.getReadPointer (0), quelle.getReadPointer (0), 4096 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (b.getReadPointer (1), quelle.getReadPointer (1), 4096 * sizeof (float)));

    // Faded out from a running mix: once the smoothed mix reaches 0 the block passes untouched.
    auto h = bereiterHall (0.8f, 0.7f);
    auto laeuft = testhilfe::rauschen (4, 24000);
    inBloecken (h, laeuft);
    h.setMixZiel (0.0f);
    // Two seconds of silence give the mix time to fade out. It has to arrive at exactly 0, because
    // the smallest remaining mix would still add reverb and break the byte comparison.
    auto ausklang = testhilfe::stille (static_cast<int> (2.0 * rate));
    inBloecken (h, ausklang);
    EXPECT_EQ (h.mixAktuell(), 0.0f);
    auto danach = quelle;
    inBloecken (h, danach);
    EXPECT_EQ (0, std::memcmp (danach.getReadPointer (0), quelle.getReadPointer (0), 4096 * sizeof (float)));
}

TEST (Hall, MonoPufferBekommtDenLinkenNassanteil)
{
    const auto stereo = testhilfe::rauschen (5, 8192, 0.5f, 1);
    juce::AudioBuffer<float> zwei (2, 8192);
    zwei.copyFrom (0, 0, stereo, 0, 0, 8192);
    zwei.copyFrom (1, 0, stereo, 0, 0, 8192);
    auto mono = stereo;

    auto a = bereiterHall (0.6f, 0.4f);
    auto b = bereiterHall (0.6f, 0.4f);
    inBloecken (a, zwei);
    inBloecken (b, mono);
    EXPECT_EQ (0, std::memcmp (mono.getReadPointer (0), zwei.getReadPointer (0), 8192 * sizeof (float)));
    // Both input channels are identical, so a difference between the outputs comes from the
    // reverb. Only then does the match above show that mono receives the left part and not just
    // any channel.
    EXPECT_NE (0, std::memcmp (zwei.getReadPointer (0), zwei.getReadPointer (1), 8192 * sizeof (float)));
}

TEST (Hall, GroessensprungDauertFuenfhundertSchritte)
{
    auto h = bereiterHall (0.5f, 0.0f);
    h.setGroesseZiel (1.0f);
    // The size moves once every 32 frames. After 499 × 32 = 15968 frames the last step is still
    // due, and the single frame processed next triggers it and must land exactly on 1.
    auto b = testhilfe::stille (499 * 32);
    inBloecken (h, b);
    EXPECT_GT (h.groesseAktuell(), 0.99f);
    EXPECT_LT (h.groesseAktuell(), 1.0f);
    auto eins = testhilfe::stille (1);
    h.verarbeite (eins);
    EXPECT_EQ (h.groesseAktuell(), 1.0f);
    EXPECT_NEAR (h.nachhallzeit(), 7.8, 1e-5);
}

TEST (Hall, NichtEndlicheUndRiesigeEingaengeBleibenImHall)
{
    auto h = bereiterHall (1.0f, 1.0f);
    auto b = testhilfe::mitNichtEndlichen (testhilfe::rauschen (6, 8192));
    for (int i = 3000; i < 3100; ++i)
        b.setSample (0, i, 1000.0f);
    // The reverb overwrites b in place, so the input is kept to tell later which frames were
    // finite to begin with.
    const auto eingang = b;
    inBloecken (h, b);
    auto nachklang = testhilfe::stille (static_cast<int> (2.0 * rate));
    inBloecken (h, nachklang);
    EXPECT_TRUE (testhilfe::alleEndlich (nachklang));
    // A reverb that simply fell silent after bad input would pass the finiteness check too, so the
    // first second of the tail has to contain sound.
    EXPECT_GT (testhilfe::rms (nachklang, 0, static_cast<int> (rate)), 0.0f);
    // Lines are limited, so once the diffusers have rung out the tail stays within the bound that
    // the limit gives, however loud the input was.
    EXPECT_LT (testhilfe::spitze (nachklang, -1, static_cast<int> (rate)), 2.4f * 0.35f * 5.2f * 8.0f);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        // The output contains the dry input, so a frame that was non-finite on either channel is
        // left out. All others must be finite, including those right after a bad one.
        if (std::isfinite (eingang.getSample (0, i)) && std::isfinite (eingang.getSample (1, i)))
        {
            ASSERT_TRUE (std::isfinite (b.getSample (0, i)) && std::isfinite (b.getSample (1, i))) << i;
        }
    }

    h.leere();
    auto still = testhilfe::stille (4096);
    inBloecken (h, still);
    EXPECT_EQ (testhilfe::spitze (still), 0.0f);
}

TEST (Hall, AudiopfadIstEchtzeitsicher)
{
    auto h = bereiterHall (0.7f, 0.2f);
    auto b = testhilfe::rauschen (9, 512);
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int i = 0; i < 40; ++i)
        {
            // The size target turns round after 20 blocks or 10240 frames, in the middle of the
            // 16000-frame glide. The mix target drops to 0 at block 30, so changing size and
            // fading mix overlap inside the guarded block.
            h.setGroesseZiel (i < 20 ? 0.9f : 0.1f);
            h.setMixZiel (i < 30 ? 0.7f : 0.0f);
            h.verarbeite (b);
        }
        h.leere();
    });
}
