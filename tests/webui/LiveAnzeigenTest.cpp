// SPDX-License-Identifier: GPL-3.0-or-later
// The live displays on a fed source and an injected clock.
#include "webui/LiveAnzeigen.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvo::web;

namespace
{
// Feeds the live displays with invented sound, play heads, scope values and spectrum samples and
// records each message they send. Aufbau owns both the input and the log; its source functions
// read the fields at the moment they are called, so a test changes a field and then calls a send
// method. The displays remember what they sent last and leave out repetitions, which makes the
// order and number of calls decisive. The last two tests replace the invented source with one made
// from a real processor.
struct Gesendet
{
    juce::String ereignis;
    juce::var wert;
};

// The source, the send function and the clock all keep a pointer to this object, so it must stay
// where it was built and must not be copied or moved.
struct Aufbau
{
    double uhr = 5000.0;
    std::vector<Gesendet> gesendet;
    std::vector<float> himmel = std::vector<float> (128, 0.0f);
    std::vector<std::pair<float, int>> koepfe;
    std::vector<float> ring = std::vector<float> (4096, 0.0f);
    std::shared_ptr<const kvo::SampleDaten> klang;
    bool rueck = false;
    // Declared last, so the fields its functions use are built before it and destroyed after it.
    LiveAnzeigen anzeigen { quelle(), [this] (const juce::String& e, const juce::var& v) { gesendet.push_back ({ e, v }); },
                            [this] { return uhr; } };

    LiveAnzeigen::Quelle quelle()
    {
        LiveAnzeigen::Quelle q;
        // Reports 128 values whatever the vector holds, so a test must keep himmel at that size.
        q.oszilloskop = [this] (float* aus) {
            std::copy (himmel.begin(), himmel.end(), aus);
            return 128;
        };
        // Fills two parallel arrays of the caller and returns the number of heads. Nothing checks
        // the arrays' room here, so koepfe has to stay short.
        q.spielPositionen = [this] (float* pos, int* spur) {
            for (std::size_t i = 0; i < koepfe.size(); ++i)
            {
                pos[i] = koepfe[i].first;
                spur[i] = koepfe[i].second;
            }
            return (int) koepfe.size();
        };
        q.spektrumRing = [this] (float* aus) { std::copy (ring.begin(), ring.end(), aus); };
        q.rate = [] { return 48000.0; };
        q.hauptKlang = [this] { return klang; };
        q.rueckwaerts = [this] { return rueck; };
        return q;
    }
    std::vector<Gesendet> nimm()
    {
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next round.
        auto g = std::move (gesendet);
        gesendet.clear();
        return g;
    }
    int zahl (const char* ereignis) const
    {
        int n = 0;
        for (const auto& g : gesendet)
            n += g.ereignis == ereignis;
        return n;
    }
};

// The ramp rises from -0.25 to just under 0.75. Being lopsided, it shows a lost sign, a wrong peak
// or a swapped direction.
std::shared_ptr<const kvo::SampleDaten> rampe (int laenge, int kanaele = 1)
{
    auto d = std::make_shared<kvo::SampleDaten>();
    d->puffer.setSize (kanaele, laenge);
    for (int i = 0; i < laenge; ++i)
        for (int k = 0; k < kanaele; ++k)
            d->puffer.setSample (k, i, (float) i / (float) laenge - 0.25f);
    return d;
}

juce::String json (const juce::var& v) { return juce::JSON::toString (v, true); }
} // namespace

TEST (LiveAnzeigen, WelleLaengeStilleUndUmkehr)
{
    struct Fall
    {
        int laenge;
        bool still;
        int punkte;
    };
    // A sound shorter than 800 samples gives one point per sample; longer ones are reduced to 800
    // points.
    for (const auto& f : { Fall { 300, false, 300 }, Fall { 480000, false, 800 }, Fall { 300, true, 300 },
                           Fall { 48000, true, 800 } })
    {
        auto d = std::make_shared<kvo::SampleDaten>();
        d->puffer.setSize (2, f.laenge);
        d->puffer.clear();
        // Only the first channel gets the ramp and the second stays silent, so sounds with one
        // empty channel are covered too.
        if (! f.still)
            d->puffer.copyFrom (0, 0, rampe (f.laenge)->puffer, 0, 0, f.laenge);
        const auto w = LiveAnzeigen::welleAus (d.get(), false);
        ASSERT_EQ (w.size(), f.punkte) << f.laenge;
        // Silence has a peak of 0, by which nothing may be divided; the points must be plain
        // zeros.
        if (f.still)
        {
            for (int i = 0; i < w.size(); ++i)
                EXPECT_EQ ((double) w[i], 0.0);
        }
    }
    EXPECT_EQ (LiveAnzeigen::welleAus (nullptr, false).size(), 0);

    // Signed, relative to the peak, and back to front with reverse.
    const auto d = rampe (300);
    // With 300 samples each point is one sample. The peak is 299 / 300 - 0.25 = 0.7467, so the
    // first point is -0.3348, rounded to three places, and the last is exactly 1.
    const auto vor = LiveAnzeigen::welleAus (d.get(), false);
    const auto rueck = LiveAnzeigen::welleAus (d.get(), true);
    EXPECT_EQ ((double) vor[0], -0.335); // -0.25 over the peak 0.7467
    EXPECT_EQ ((double) vor[299], 1.0);
    for (int k = 0; k < 300; ++k)
        EXPECT_EQ ((double) rueck[k], (double) vor[299 - k]);
}

TEST (LiveAnzeigen, WelleNurBeiNeuemKlangOderUmkehr)
{
    Aufbau a;
    a.klang = rampe (1000);
    a.anzeigen.sendeWelle (false);
    a.anzeigen.sendeWelle (false);
    EXPECT_EQ (a.zahl ("vornaWelle"), 1);
    a.rueck = true;
    a.anzeigen.sendeWelle (false);
    // The argument true sends even without a change. Together with the message for the new
    // direction this makes three.
    a.anzeigen.sendeWelle (true);
    EXPECT_EQ (a.zahl ("vornaWelle"), 3);
    a.klang = rampe (1000); // the same audio in a new record
    // What counts is the record, not its content: equal samples in a new object are sent again.
    a.anzeigen.sendeWelle (false);
    EXPECT_EQ (a.zahl ("vornaWelle"), 4);
}

TEST (LiveAnzeigen, KoepfeSpiegelnNurDieSpielkoepfe)
{
    Aufbau a;
    a.rueck = true;
    // Each pair is a position and a track. Tracks 0 and 9 lie outside the five track lists, so
    // those heads appear only in the common list.
    a.koepfe = { { 0.25f, 0 }, { 0.1f, 2 }, { 0.9f, 2 }, { 0.5f, 9 } };
    a.anzeigen.sendePlayheads (false);
    auto g = a.nimm();
    ASSERT_EQ (g.size(), 2u);
    EXPECT_EQ (g[0].ereignis, "vornaSpurKoepfe");
    EXPECT_EQ (json (g[0].wert), "[[], [0.1, 0.9], [], [], []]");
    EXPECT_EQ (g[1].ereignis, "vornaPlayheads");
    // Reverse turns each position p into 1 - p here, so 0.25 becomes 0.75. The track lists above
    // keep 0.1 and 0.9 as they came in.
    EXPECT_EQ (json (g[1].wert), "[0.75, 0.9, 0.1, 0.5]");

    // Nothing moved, so neither of the two messages is repeated.
    a.anzeigen.sendePlayheads (false);
    EXPECT_TRUE (a.nimm().empty());

    // A stale record: one empty list and five empty track lists, once.
    a.koepfe.clear();
    a.anzeigen.sendePlayheads (false);
    a.anzeigen.sendePlayheads (false);
    g = a.nimm();
    ASSERT_EQ (g.size(), 2u);
    EXPECT_EQ (json (g[0].wert), "[[], [], [], [], []]");
    EXPECT_EQ (json (g[1].wert), "[]");
    // A forced call sends both lists even though they are empty and already known.
    a.anzeigen.sendePlayheads (true);
    EXPECT_EQ (a.nimm().size(), 2u);
}

TEST (LiveAnzeigen, StillerHimmelHoechstensEinmalProSekunde)
{
    Aufbau a;
    // The ticks run from 0 to 1980 ms. Silence goes out at 0 and again at 1023, the first tick
    // after a full second; the third would be due only after the loop.
    for (int t = 0; t < 61; ++t) // two seconds of ticks
    {
        a.anzeigen.sendeHimmel();
        a.uhr += 33.0;
    }
    EXPECT_EQ (a.zahl ("vornaHimmel"), 2);
    for (const auto& g : a.gesendet)
        EXPECT_EQ (g.wert, juce::var (0));
    // Called only to empty the log; the returned messages are not needed.
    a.nimm();

    a.himmel[5] = 0.12345f;
    a.anzeigen.sendeHimmel();
    // The clock stands still here. The limit of one per second holds for silence after silence,
    // while the change from sound to silence goes out at once.
    a.himmel.assign (128, 0.0f);
    a.anzeigen.sendeHimmel(); // silence again at once
    auto g = a.nimm();
    ASSERT_EQ (g.size(), 2u);
    ASSERT_EQ (g[0].wert.size(), 128);
    EXPECT_EQ ((double) g[0].wert[5], 0.123);
    EXPECT_EQ (g[1].wert, juce::var (0));
}

TEST (LiveAnzeigen, SinusTrifftSeineBaender)
{
    Aufbau a;
    // A tone of 1000 Hz at half level. The 4096 samples hold 85.3 periods, not a whole number, so
    // its energy does not fall on one exact frequency step.
    for (int i = 0; i < 4096; ++i)
        a.ring[(std::size_t) i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
    a.anzeigen.sendeSpektrum();
    const auto g = a.nimm();
    ASSERT_EQ (g.size(), 1u);
    const auto& b = g[0].wert;
    ASSERT_EQ (b.size(), 120);
    int hoechstes = 0;
    for (int j = 0; j < 120; ++j)
        if ((int) b[j] > (int) b[hoechstes])
            hoechstes = j;
    // The tone lies where bands 67 and 68 meet, so either may be the highest. Both must be loud
    // and the bands beside them more than 20 dB lower, which also limits how far the tone may
    // spread.
    EXPECT_TRUE (hoechstes == 67 || hoechstes == 68) << hoechstes;
    EXPECT_GT ((int) b[67], -20);
    EXPECT_GT ((int) b[68], -20);
    EXPECT_LT ((int) b[66], (int) b[67] - 20);
    EXPECT_LT ((int) b[69], (int) b[68] - 20);
}

TEST (LiveAnzeigen, StillesSpektrumEinmal)
{
    Aufbau a;
    a.ring.assign (4096, 0.3f); // a DC step the window turns into low bands
    a.anzeigen.sendeSpektrum();
    a.ring.assign (4096, 0.0f);
    // The bands fall 1.2 dB per frame; once all are down, one silent frame, then nothing.
    for (int i = 0; i < 200; ++i)
        a.anzeigen.sendeSpektrum();
    // 200 frames at 1.2 dB are 240 dB, far more than the way down to -90, so the bands have come
    // to rest before this count is taken.
    const int gesendet = a.zahl ("vornaSpektrum");
    for (int i = 0; i < 50; ++i)
        a.anzeigen.sendeSpektrum();
    EXPECT_EQ (a.zahl ("vornaSpektrum"), gesendet);
    const auto& letzter = a.gesendet.back().wert;
    // The last frame sent must show every band at the floor; otherwise the page would keep a
    // remainder on display.
    for (int j = 0; j < 120; ++j)
        EXPECT_EQ ((int) letzter[j], -90);
    // Fewer than 150 messages for 201 calls shows that sending already stopped within the first
    // loop.
    EXPECT_LT (gesendet, 150);
}

TEST (LiveAnzeigen, AusDemProzessor)
{
    TesselAudioProcessor p;
    std::vector<Gesendet> g;
    LiveAnzeigen anz (LiveAnzeigen::ausProzessor (p), [&] (const juce::String& e, const juce::var& v) { g.push_back ({ e, v }); });
    anz.sendeWelle (true);
    anz.sendeHimmel();
    anz.sendePlayheads (true);
    // One message for the wave, one for the sky and two for the heads. The forced calls send even
    // though the new processor has nothing to show.
    ASSERT_EQ (g.size(), 4u);
    EXPECT_EQ (g[1].wert, juce::var (0));
}

// The processor's voices of sound slots 1..5 give the track heads; the main sound and the other
// slots only play heads.
TEST (LiveAnzeigen, SpurKoepfeAusDenSlotsDerStimmen)
{
    TesselAudioProcessor p;
    auto klang = std::make_shared<kvo::SampleDaten>();
    // With 101 samples the last index is 100, so a position of 50 reads as 0.5 and one of 100 as
    // exactly 1.
    klang->puffer.setSize (1, 101);
    klang->puffer.clear();
    struct Stimme
    {
        int slot;
        double position;
    };
    // Slot 2 appears twice and not in ascending order, which shows that its track list follows the
    // order of the voices. Slots 0 and 6 are the ones without a track list.
    const Stimme stimmen[] { { 0, 10.0 }, { 2, 50.0 }, { 6, 20.0 }, { 5, 100.0 }, { 2, 25.0 } };
    for (std::size_t i = 0; i < std::size (stimmen); ++i)
    {
        // The voices are filled in by hand, so no audio has to be rendered for them to have a
        // position.
        auto& v = p.stimmen().stimmen[i];
        v.aktiv = true;
        v.klang = klang;
        v.slot = stimmen[i].slot;
        v.position = stimmen[i].position;
    }
    // Stores the positions of the active voices; the displays later read this stored copy and not
    // the voices.
    p.audioseite().anzeigen().spielPositionenMerken (p.stimmen());
    for (std::size_t i = 0; i < std::size (stimmen); ++i)
    {
        // The voices are emptied before anything is sent, so the result below can come only from
        // the stored positions. This also gives up their share of the sound.
        p.stimmen().stimmen[i].aktiv = false;
        p.stimmen().stimmen[i].klang.reset();
    }

    std::vector<Gesendet> g;
    LiveAnzeigen anz (LiveAnzeigen::ausProzessor (p), [&] (const juce::String& e, const juce::var& v) { g.push_back ({ e, v }); });
    anz.sendePlayheads (true);
    ASSERT_EQ (g.size(), 2u);
    EXPECT_EQ (g[0].ereignis, "vornaSpurKoepfe");
    EXPECT_EQ (juce::JSON::toString (g[0].wert, true), "[[], [0.5, 0.25], [], [], [1.0]]");
    EXPECT_EQ (juce::JSON::toString (g[1].wert, true), "[0.1, 0.5, 0.2, 1.0, 0.25]");
}
