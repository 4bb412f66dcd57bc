// Zones: common loudness, chaos levels, tuning, mute and solo masks, rebuild only on change.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"

#include "support/Messung.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
using testhilfe::KlangAufbau;

// The sound is shared and const, so tests can compare pointers to tell whether the same buffer
// came back.
tvn::Klang ton (float pegel, double hz = 220.0, int frames = 48000)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, frames, pegel));
}

tvn::Tauchgang::Level level (int id, int nr, tvn::Klang klang)
{
    tvn::Tauchgang::Level l;
    l.id = id;
    l.nr = nr;
    l.bpm = 0.0;
    l.rate = 48000.0;
    l.klang = std::move (klang);
    return l;
}

// Tracks 0.. play the given sounds; the others stay off.
void spuren (TesselAudioProcessor& p, const std::vector<tvn::Klang>& klaenge)
{
    // Goes over all five tracks so that those without a sound are switched off. Track i gets id
    // 100 + i and number 20 + i; with five sounds the numbers 20 to 24 are taken, which the chaos
    // level test uses.
    for (std::size_t i = 0; i < 5; ++i)
    {
        auto& s = p.tauchgang().spuren[i];
        s.aktiv = i < klaenge.size();
        if (s.aktiv)
            s.level = level (100 + (int) i, 20 + (int) i, klaenge[i]);
    }
}

TEST (Zonen, LautheitAufDasMittelHoechstensZwoelfDezibel)
{
    const struct
    {
        std::vector<float> pegel;
        int zone; // 0-based
        double gainDb;
        float geklemmt;
    } faelle[] {
        { { 0.4f, 0.1f, 0.1f }, 0, 20.0 * std::log10 (0.2 / 0.4), 0.0f },
        { { 0.4f, 0.1f, 0.1f }, 1, 20.0 * std::log10 (0.2 / 0.1), 0.0f },
        { { 0.5f, 0.5f, 0.5f, 0.5f, 0.05f }, 4, 12.0, 1.0f },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.zone);
        KlangAufbau a;
        std::vector<tvn::Klang> klaenge;
        for (const float g : f.pegel)
            klaenge.push_back (ton (g));
        spuren (*a.p, klaenge);
        a.p->zonen().zonenNeuBauen();

        // Zones count from 0, voice slots from 1. In the statistics, slot + 8 holds the loudness
        // and slot + 16 the gain in dB, while 26 counts clamped zones and 27 the zones built.
        const int slot = f.zone + 1;
        const auto& st = a.p->zonen().zonenStatistik();
        EXPECT_NEAR (st[(size_t) slot + 16], f.gainDb, 0.05);
        // A sine's RMS is its peak divided by the root of two: 0.4 gives about 0.283.
        EXPECT_NEAR (st[(size_t) slot + 8], f.pegel[(size_t) f.zone] / std::sqrt (2.0f), 1e-3) << "gated loudness";
        EXPECT_EQ (st[26], f.geklemmt);
        EXPECT_EQ (st[27], (float) f.pegel.size());
        ASSERT_NE (a.p->stimmen().klangIn (slot), nullptr);
        EXPECT_EQ (a.name (slot), "Zone " + juce::String (slot));
        // The gain is already in the slot's samples: at -6 dB their RMS is half that of the
        // source.
        EXPECT_NEAR (testhilfe::rms (a.p->stimmen().klangIn (slot)->puffer, 0) / testhilfe::rms (*klaenge[(size_t) f.zone], 0),
                     std::pow (10.0, f.gainDb / 20.0), 0.01);
        // The source itself stays unscaled; the zone hands back the very same buffer.
        EXPECT_EQ (a.p->zonen().zonenKlang (f.zone), klaenge[(size_t) f.zone]);
        for (int leer = (int) f.pegel.size() + 1; leer <= 5; ++leer)
            EXPECT_EQ (a.p->stimmen().klangIn (leer), nullptr) << leer;
    }
}

TEST (Zonen, StummSoloUndVorhoerMasken)
{
    KlangAufbau a;
    spuren (*a.p, { ton (0.3f), ton (0.3f), ton (0.3f) });
    a.p->zonen().zoneStummSetzen (1, true);
    a.p->zonen().zoneSoloSetzen (0, true);
    a.p->zonen().zonenNeuBauen();
    EXPECT_EQ (testhilfe::spitze (a.p->stimmen().klangIn (2)->puffer), 0.0f) << "muted zone at gain 0";
    // The masks use the slot number as bit, so bit 0 belongs to no zone: muted zone 1 is bit 2,
    // solo zone 0 is bit 1.
    EXPECT_EQ (a.p->stimmen().stumm.load(), 1 << 2);
    EXPECT_EQ (a.p->stimmen().hoerbar.load(), 1 << 1);

    a.p->zonen().vorhoerZoneSetzen (2);
    // Only the masks are refreshed here, without another rebuild. The preview of zone 2 wins over
    // the solo of zone 0, which is still set.
    a.p->zonen().zonenMaskeAnwenden();
    EXPECT_EQ (a.p->stimmen().hoerbar.load(), 1 << 3) << "the previewed zone alone";
    // -1 ends the preview.
    a.p->zonen().vorhoerZoneSetzen (-1);
    a.setze (pid::smpMulti, 0.0f);
    a.p->zonen().zonenMaskeAnwenden();
    EXPECT_EQ (a.p->stimmen().hoerbar.load(), 0) << "no solo outside multi mode";
}

// Earlier levels no track plays fill the two pool slots: the lowest and the highest number.
TEST (Zonen, ChaosLevelInDenPoolPlaetzen)
{
    KlangAufbau a;
    // All five tracks are in use, so slots 1 to 5 are taken and the levels below can only land in
    // the pool slots 6 and 7.
    spuren (*a.p, { ton (0.3f), ton (0.3f), ton (0.3f), ton (0.3f), ton (0.3f) });
    auto& liste = a.p->tauchgang().levelListe;
    // The ids run from 200 to 203, so the two levels numbered 9 are still separate entries. Both
    // lie between 4 and 12 and get no slot.
    for (const int nr : { 9, 4, 12, 9 })
        liste.push_back (level (200 + (int) liste.size(), nr, ton (0.2f, 110.0 * nr)));
    liste.push_back (level (300, 22, ton (0.2f))) /* a track plays number 22 */;
    // 60 frames are 1.25 ms. If length or playing tracks were ignored, 30 or 22 would take slot 7
    // from number 12.
    liste.push_back (level (301, 30, ton (0.2f, 220.0, 60))) /* too short */;
    a.p->zonen().zonenNeuBauen();
    EXPECT_EQ (a.name (6), "Chaos LV4");
    EXPECT_EQ (a.name (7), "Chaos LV12");

    // A pool zone set by hand at place 0 displaces the chaos level in slot 6 only; slot 7 keeps
    // its own.
    a.p->zonen().poolZoneSetzen (0, { ton (0.2f), 48000.0, 15, "Nacht", 77 });
    a.p->zonen().zonenNeuBauen();
    EXPECT_EQ (a.name (6), "Pool LV15 Nacht");
    EXPECT_EQ (a.name (7), "Chaos LV12");
}

TEST (Zonen, StimmkorrekturAbFuenfunddreissigCent)
{
    // 1200 cents are an octave: 40 cents above 440 Hz is about 450.3 Hz.
    const auto verstimmt = [] (double cent, int frames) {
        return testhilfe::sinus (440.0 * std::pow (2.0, cent / 1200.0), 48000.0, frames, 0.4f);
    };
    const struct
    {
        double cent;
        int frames;
        float korrektur;
    } faelle[] { { 40.0, 48000, -40.0f }, { -45.0, 48000, 45.0f }, { 30.0, 48000, 0.0f }, { 40.0, 1999, 0.0f } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.cent);
        EXPECT_NEAR (Zonen::stimmAbweichung (verstimmt (f.cent, f.frames), 48000.0), f.korrektur, 1.0);
    }

    KlangAufbau a;
    spuren (*a.p, { std::make_shared<const juce::AudioBuffer<float>> (verstimmt (40.0, 48000)) });
    a.p->zonen().zonenNeuBauen();
    EXPECT_NEAR (a.p->stimmen().slots[1].cent.load(), -40.0f, 1.0f);
}

// The pitch search's correlation sums run side by side; the found correction keeps its bits for
// any sound, rate and channel count (correlation lengths that do and do not fill the side-by-side runs).
TEST (Zonen, StimmkorrekturBitgenau)
{
    const struct
    {
        double cent, rate;
        int kanaele;
        std::uint32_t bits;
    } faelle[] { { 40.0, 48000.0, 2, 0xc221aa65u },
                   { -47.0, 44100.0, 1, 0x423c80ddu },
                   { 44.0, 96000.0, 2, 0xc230ff7bu },
                   { -38.0, 22050.0, 3, 0x4215634fu } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.rate);
        const int frames = static_cast<int> (0.7 * f.rate);
        juce::AudioBuffer<float> b (f.kanaele, frames);
        // The seed is fixed and the generator is made anew for each case. Noise is drawn channel
        // by channel, so swapping the loops below would change the samples and with them the
        // expected bits.
        juce::Random zufall (17);
        const double hz = 220.0 * std::pow (2.0, f.cent / 1200.0);
        for (int c = 0; c < f.kanaele; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / f.rate + c)
                                       + 0.05f * (zufall.nextFloat() - 0.5f));
        const float cent = Zonen::stimmAbweichung (b, f.rate);
        // Compared as bits, without tolerance: even another order of adding the sums can change
        // the last bit and fail here.
        EXPECT_EQ (std::bit_cast<std::uint32_t> (cent), f.bits);
    }
}

TEST (Zonen, NurBeiGeaendertenPufferNeu)
{
    KlangAufbau a;
    spuren (*a.p, { ton (0.3f), ton (0.2f) });
    a.p->zonen().zonenBauen (true);
    const auto erste = a.p->stimmen().klangIn (1);
    ASSERT_NE (erste, nullptr);
    a.p->zonen().zonenBauen (true);
    EXPECT_EQ (a.p->stimmen().klangIn (1), erste) << "same buffers: voices loaded once";
    // With false the zones are rebuilt although nothing changed; with true, equal buffers leave
    // the loaded sound in place.
    a.p->zonen().zonenBauen (false);
    EXPECT_NE (a.p->stimmen().klangIn (1), erste);

    a.setze (pid::smpMulti, 0.0f);
    a.p->zonen().zonenBauen (true);
    // Outside multi mode the build clears the signature instead of keeping that of the last zones.
    EXPECT_TRUE (a.p->zonen().zonenSignatur().empty());
    EXPECT_FALSE (a.p->zonen().multiAktiv());
}
} // namespace
