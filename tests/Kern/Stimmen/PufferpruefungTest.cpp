// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Checks the helpers that judge and repair finished audio: a hash over the sample bytes, rounding
// to 24 bits, a verdict on silence, DC and non-finite samples, their replacement, and the level of
// the loud part. Small buffers are built here from nested lists, one inner list per channel; the
// first list sets the length, so there must be at least one and they should be equally long.
// Rounding and replacement work in place, so the tests take hashes or keep copies beforehand. The
// hash then stands in for comparing whole buffers, as in the FLAC round trip.
juce::AudioBuffer<float> ausWerten (std::initializer_list<std::initializer_list<float>> kanaele)
{
    const int n = static_cast<int> (kanaele.begin()->size());
    juce::AudioBuffer<float> b (static_cast<int> (kanaele.size()), n);
    int k = 0;
    for (const auto& kanal : kanaele)
    {
        int i = 0;
        for (float x : kanal)
            b.setSample (k, i++, x);
        ++k;
    }
    return b;
}

// Compares floats by pattern, because == treats 0.0 and -0.0 as equal and a NaN as different from
// itself.
std::uint32_t bits (float x)
{
    std::uint32_t w;
    std::memcpy (&w, &x, 4);
    return w;
}
} // namespace

// Expected values from an independent script over the byte definition:
//   h = 0x811c9dc5
//   for ch in chs: for x in ch: for b in struct.pack('<f', x): h = ((h ^ b) * 16777619) & 0xffffffff
TEST (Pruefwert, StimmtMitDerBytedefinitionUeberein)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    juce::AudioBuffer<float> ohneKanaele;
    juce::AudioBuffer<float> ohneSamples (2, 0);
    // With no bytes to mix in, the start value of the hash comes back unchanged, whether channels
    // or samples are lacking.
    EXPECT_EQ (kvo::audioPruefwert (ohneKanaele), 0x811c9dc5u);
    EXPECT_EQ (kvo::audioPruefwert (ohneSamples), 0x811c9dc5u);
    EXPECT_EQ (kvo::audioPruefwert (ausWerten ({ { 0.0f } })), 0x4b95f515u);
    // Differs from the line above in the sign bit alone, which an ordinary float comparison would
    // miss.
    EXPECT_EQ (kvo::audioPruefwert (ausWerten ({ { -0.0f } })), 0xcb952b95u);

    const auto stereo = ausWerten ({ { 0.5f, -0.25f, 1.0f }, { -0.0f, 0.125f, -1.0f } });
    // The same samples in swapped channels must give another hash, since the channels are read one
    // after the other.
    const auto getauscht = ausWerten ({ { -0.0f, 0.125f, -1.0f }, { 0.5f, -0.25f, 1.0f } });
    EXPECT_EQ (kvo::audioPruefwert (stereo), 0x8869af88u);
    EXPECT_EQ (kvo::audioPruefwert (getauscht), 0x858fa538u);

    // Different NaN patterns are different bits.
    auto n1 = ausWerten ({ { nan } });
    auto n2 = n1;
    const std::uint32_t andererNaN = 0x7fc00001u;
    // Copying the bytes puts exactly this pattern into the sample, with no float arithmetic that
    // might change it.
    std::memcpy (n2.getWritePointer (0), &andererNaN, 4);
    EXPECT_NE (kvo::audioPruefwert (n1), kvo::audioPruefwert (n2));
}

TEST (VierundzwanzigBit, RundetAufDasRaster)
{
    // The highest 24-bit step. 1.0 would be step 8388608, one too many, while -1.0 is step
    // -8388608 and fits; this is why the two ends differ in the table.
    const float oben = 8388607.0f / 8388608.0f;
    const float inf = std::numeric_limits<float>::infinity();
    struct Fall
    {
        float ein, aus;
    };
    const Fall faelle[] = {
        { 1.0f, oben },
        { -1.0f, -1.0f },
        { 2.0f, oben },
        { -2.0f, -1.0f },
        { inf, oben },
        { -inf, -1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 0.5f / 8388608.0f, 1.0f / 8388608.0f },   // half away from zero
        { -0.5f / 8388608.0f, -1.0f / 8388608.0f },
        { 1.49f / 8388608.0f, 1.0f / 8388608.0f },
        { 0.25f, 0.25f },
        { 1e-9f, 0.0f },
        { -1e-9f, 0.0f },
        { -0.0f, 0.0f },
    };
    for (const auto& f : faelle)
    {
        auto b = ausWerten ({ { f.ein } });
        kvo::aufVierundzwanzigBit (b);
        // The bit comparison makes sure that -0.0 and tiny negative values come out as plain 0.0.
        EXPECT_EQ (bits (b.getSample (0, 0)), bits (f.aus)) << "input " << f.ein;
    }

    auto laerm = testhilfe::rauschen (7, 4096, 1.0f);
    kvo::aufVierundzwanzigBit (laerm);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < laerm.getNumSamples(); ++i)
        {
            // Scaling by 2^23 is exact in double, so a sample on the 24-bit grid yields a whole
            // number here.
            const double v = static_cast<double> (laerm.getSample (k, i)) * 8388608.0;
            ASSERT_EQ (v, std::floor (v));
            ASSERT_LE (v, 8388607.0);
            ASSERT_GE (v, -8388608.0);
        }
}

// Against the definition with the library's rounding, on values of every magnitude and on the
// float neighbours of every kind of half step.
TEST (VierundzwanzigBit, WieDieDefinitionAufJedemBetrag)
{
    const auto definition = [] (float x) {
        // NaN has to be caught first: it fails each comparison below and would pass through to the
        // end.
        if (x == 0.0f || std::isnan (x))
            return 0.0f;
        const double v = static_cast<double> (x) * 8388608.0;
        if (v > 8388608.0)
            return 8388607.0f / 8388608.0f;
        if (v < -8388608.0)
            return -1.0f;
        const double r = std::round (v);
        // Values just under full scale can still round up to the missing step: 8388607.5 becomes
        // 8388608 and is brought back to the highest one.
        if (r >= 8388608.0)
            return 8388607.0f / 8388608.0f;
        // Rounding a small negative value gives -0.0, which is replaced by 0.0.
        return r == 0.0 ? 0.0f : static_cast<float> (r / 8388608.0);
    };
    std::vector<float> werte;
    juce::Random zufall (5);
    // The exponent runs from 0 down to -39, so many of the values lie far below one 24-bit step of
    // 2^-23.
    for (int i = 0; i < 20000; ++i)
        werte.push_back ((zufall.nextBool() ? 1.0f : -1.0f) * std::ldexp (zufall.nextFloat(), -zufall.nextInt (40)));
    for (int k = -3; k < 4000; ++k)
    {
        const float halb = (static_cast<float> (k) + 0.5f) / 8388608.0f;
        // The exact half and its closest float neighbours show whether the rounding tips over at
        // precisely the right value.
        for (const float x : { halb, std::nextafter (halb, 0.0f), std::nextafter (halb, 1.0f) })
        {
            werte.push_back (x);
            werte.push_back (-x);
        }
    }
    // The ends and what is not a number, each beside an ordinary value and beside another one,
    // at even and odd places.
    const float sonder[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1.0f, -1.0f, 2.0f, -2.0f, 0.0f, -0.0f,
                             8388607.5f / 8388608.0f, std::nextafter (1.0f, 0.0f), -std::nextafter (1.0f, 0.0f),
                             -8388607.5f / 8388608.0f, 1e-40f, -1e-40f };
    // 15 by 15 pairs add 1350 values. Each group has six, an even number, so a stands once at an
    // even and once at an odd place in every group.
    for (const float a : sonder)
        for (const float z : sonder)
            for (const float x : { a, 0.3f, z, a, z, -0.7f })
                werte.push_back (x);
    juce::AudioBuffer<float> b (1, static_cast<int> (werte.size()));
    std::copy (werte.begin(), werte.end(), b.getWritePointer (0));
    kvo::aufVierundzwanzigBit (b);
    for (std::size_t i = 0; i < werte.size(); ++i)
        ASSERT_EQ (bits (definition (werte[i])), bits (b.getSample (0, static_cast<int> (i)))) << werte[i];
}

// After rounding, a 24-bit FLAC file holds the audio exactly. The samples go in as integers:
// JUCE's float-to-int path scales by 2^31 - 1 and loses the lowest bit of loud samples.
TEST (VierundzwanzigBit, FlacHinUndZurueckBehaeltDenPruefwert)
{
    auto b = testhilfe::rauschen (3, 9000, 1.0f);
    // Puts both ends of the range into the file; the rounding below turns 1.0 into the highest
    // step.
    b.setSample (0, 10, 1.0f);
    b.setSample (1, 11, -1.0f);
    kvo::aufVierundzwanzigBit (b);
    const auto vorher = kvo::audioPruefwert (b);

    juce::MemoryBlock block;
    {
        // The inner scope destroys the writer, which completes the file in the memory block before
        // it is read back.
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> schreiber (
            flac.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (schreiber, nullptr);
        std::vector<int> l ((size_t) b.getNumSamples()), r ((size_t) b.getNumSamples());
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            // JUCE expects integer samples left-aligned in 32 bits, hence the factor 256. The ends
            // become 2147483392 and -2147483648, and both still fit an int.
            l[(size_t) i] = static_cast<int> (std::lround (b.getSample (0, i) * 8388608.0)) * 256;
            r[(size_t) i] = static_cast<int> (std::lround (b.getSample (1, i) * 8388608.0)) * 256;
        }
        // The null pointer marks the end of the channel list for the writer.
        const int* kanaele[] = { l.data(), r.data(), nullptr };
        ASSERT_TRUE (schreiber->write (kanaele, b.getNumSamples()));
    }

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> leser (
        flac.createReaderFor (new juce::MemoryInputStream (block, false), true));
    ASSERT_NE (leser, nullptr);
    ASSERT_EQ (leser->lengthInSamples, b.getNumSamples());
    juce::AudioBuffer<float> zurueck (2, b.getNumSamples());
    ASSERT_TRUE (leser->read (&zurueck, 0, b.getNumSamples(), 0, true, true));
    EXPECT_EQ (kvo::audioPruefwert (zurueck), vorher);
}

TEST (Klangpruefung, ErkenntStilleGleichspannungUndNichtEndliches)
{
    auto zweiProzentNaN = testhilfe::sinus (440.0, 48000.0, 4800);
    // Every 50th of 4800 samples makes 96 per channel, or 2 %, enough for the verdict to change.
    // The single infinity further down does not change it.
    for (int i = 0; i < 4800; i += 50)
        for (int k = 0; k < 2; ++k)
            zweiProzentNaN.setSample (k, i, std::numeric_limits<float>::quiet_NaN());
    auto wenigNaN = testhilfe::sinus (440.0, 48000.0, 4800);
    wenigNaN.setSample (0, 100, std::numeric_limits<float>::infinity());

    struct Fall
    {
        const char* name;
        juce::AudioBuffer<float> puffer;
        int zustand;
        const char* wort;
    };
    // The two DC rows set the order of the verdicts: a weak offset of 0.01 counts as silence and
    // not as DC. A buffer without samples is silent as well.
    const Fall faelle[] = {
        { "DC 0.1", testhilfe::gleichspannung (4800, 0.1f), kvo::KlangBefund::gleichspannung, "Gleichspannung" },
        { "DC 0.01", testhilfe::gleichspannung (4800, 0.01f), kvo::KlangBefund::still, "still" },
        { "silence", testhilfe::stille (4800), kvo::KlangBefund::still, "still" },
        { "empty", juce::AudioBuffer<float> (2, 0), kvo::KlangBefund::still, "still" },
        { "2 % NaN", zweiProzentNaN, kvo::KlangBefund::nichtEndlichZustand, "nicht endlich" },
        { "one Inf", wenigNaN, kvo::KlangBefund::ok, "ok" },
        { "sine", testhilfe::sinus (440.0, 48000.0, 4800), kvo::KlangBefund::ok, "ok" },
    };
    for (const auto& f : faelle)
    {
        const auto befund = kvo::pruefeKlang (f.puffer, 48000.0);
        EXPECT_EQ (befund.zustand, f.zustand) << f.name;
        EXPECT_STREQ (befund.wort(), f.wort) << f.name;
    }

    const auto befund = kvo::pruefeKlang (zweiProzentNaN, 48000.0);
    EXPECT_EQ (befund.nichtEndlich, 2 * 96);
    // The damaged samples must stay out of the sum, as a single NaN would make the whole level
    // NaN.
    EXPECT_TRUE (std::isfinite (befund.gesamtRms));
    EXPECT_NEAR (kvo::pruefeKlang (testhilfe::sinus (440.0, 48000.0, 48000, 0.5f), 48000.0).gesamtRms,
                 0.5 / std::sqrt (2.0), 1e-3);
}

TEST (NichtEndliche, WerdenGefundenUndNurSieErsetzt)
{
    const auto sauber = testhilfe::sinus (440.0, 48000.0, 1000);
    auto kaputt = testhilfe::mitNichtEndlichen (sauber);
    EXPECT_TRUE (kvo::alleEndlich (sauber));
    EXPECT_FALSE (kvo::alleEndlich (kaputt));
    EXPECT_TRUE (kvo::alleEndlich (juce::AudioBuffer<float>()));

    int erwartet = 0;
    // Counted independently with the standard library, to be compared with the number the
    // replacement reports.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 1000; ++i)
            erwartet += std::isfinite (kaputt.getSample (k, i)) ? 0 : 1;
    ASSERT_GT (erwartet, 0);

    // Changes the buffer in place; sauber stays as the reference for the samples that had to be
    // left alone.
    EXPECT_EQ (kvo::ersetzeNichtEndliche (kaputt), erwartet);
    EXPECT_TRUE (kvo::alleEndlich (kaputt));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 1000; ++i)
            if (kaputt.getSample (k, i) != 0.0f)
            {
                ASSERT_EQ (kaputt.getSample (k, i), sauber.getSample (k, i));
            }

    auto nochmal = sauber;
    // Without anything to replace, the buffer must remain identical down to the last bit, which
    // the hash comparison shows.
    EXPECT_EQ (kvo::ersetzeNichtEndliche (nochmal), 0);
    EXPECT_EQ (kvo::audioPruefwert (nochmal), kvo::audioPruefwert (sauber));
}

TEST (AktiverPegel, MisstNurDenLautenTeil)
{
    const double rate = 48000.0;
    const double sinusRms = 0.5 / std::sqrt (2.0);
    // The tone fills one of four seconds. An ordinary RMS over the whole length would be half the
    // tone's 0.354, about 0.177, and far outside the tolerance.
    auto mitPause = testhilfe::stille (4 * 48000);
    const auto ton = testhilfe::sinus (441.0, rate, 48000, 0.5f);
    for (int k = 0; k < 2; ++k)
        mitPause.copyFrom (k, 48000, ton, k, 0, 48000);

    EXPECT_NEAR (kvo::aktiverPegel (ton, rate), sinusRms, 0.01);
    EXPECT_NEAR (kvo::aktiverPegel (mitPause, rate), sinusRms, 0.01); // the pauses do not count
    // With no loud part, or no samples, the result is exactly 0 and not a NaN from an empty
    // average.
    EXPECT_EQ (kvo::aktiverPegel (testhilfe::stille (4800), rate), 0.0);
    EXPECT_EQ (kvo::aktiverPegel (juce::AudioBuffer<float>(), rate), 0.0);
}
