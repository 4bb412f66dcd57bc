// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/SyncDehnung.h"
#include "Kern/Ebenen/Frequenz.h"
#include "Kern/Ebenen/Rechenstand.h"
#include "support/Zeitgrenze.h"
#include "support/FadenAbbrueche.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace
{
using tvn::SyncDehnung;
using Puffer = SyncDehnung::Puffer;
using ebenentest::cent;
using ebenentest::nulldurchgangHz;

constexpr double rate = 48000.0;

// Wraps a buffer as a shared, read-only source. Each call makes a new buffer object, so two
// sources with equal samples still differ as pointers, which the nearest-ratio test relies on.
Puffer geteilt (juce::AudioBuffer<float> b)
{
    return std::make_shared<const juce::AudioBuffer<float>> (std::move (b));
}

/** Delivers posted calls until bedingung holds, at most ten times ruhigMs. */
bool liefereBis (const std::function<bool()>& bedingung, int ruhigMs = 20000)
{
    // Callbacks arrive through the message queue, so waiting without running the dispatch loop
    // would never see one. The loop runs in slices of 5 ms and tests the condition between them.
    const testhilfe::Frist frist (testhilfe::warteGrenzeMs (ruhigMs));
    while (! bedingung() && frist.laeuft())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Asked once more after the deadline, so a call delivered in the last slice still counts.
    return bedingung();
}

// Highest magnitude over all channels in [von, bis). Both ends are clamped to the buffer, so a
// range wholly outside it gives 0 and fails a lower bound instead of reading past the end.
float spitze (const juce::AudioBuffer<float>& b, int von, int bis)
{
    float s = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = std::max (von, 0); i < std::min (bis, b.getNumSamples()); ++i)
            s = std::max (s, std::abs (b.getSample (c, i)));
    return s;
}

// The ratio is the first tempo over the second. A gap of 0.4 BPM counts as equal and gives 1, a
// gap of 0.5 no longer does. Results are held between 0.25 and 4: 30 / 140 is about 0.21 and
// becomes 0.25, 200 / 40 is 5 and becomes 4. A tempo that is zero, negative or NaN gives 1.
TEST (SyncDehnung, Verhaeltnis)
{
    const struct
    {
        double a, b, erwartet;
    } faelle[] {
        { 120.0, 120.4, 1.0 }, { 120.0, 120.5, 120.0 / 120.5 }, { 0.0, 120.0, 1.0 }, { 120.0, 0.0, 1.0 },
        { -90.0, 120.0, 1.0 }, { 30.0, 140.0, 0.25 },           { 200.0, 40.0, 4.0 }, { 90.0, 120.0, 0.75 },
        { std::nan (""), 120.0, 1.0 },
    };
    for (const auto& f : faelle)
        EXPECT_DOUBLE_EQ (SyncDehnung::verhaeltnis (f.a, f.b), f.erwartet) << f.a << " / " << f.b;
}

// The nominal length is the source length over the ratio, and each upper bound except that of
// silence is the nominal length plus 24000 samples for the tail. Stereo at 2 may thus take 24000
// to 48000 samples. The last row has a nominal length of 240000 / 8 = 30000 and must end at
// exactly 54000, because its sound is still playing there.
TEST (SyncDehnung, LaengeStilleUndAusblende)
{
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> quelle;
        double verhaeltnis;
        int kanaele, minLaenge, maxLaenge;
        bool ausgeblendet;      // the sound still plays at the end: the fade shows
    } faelle[] {
        { "stereo at 2", testhilfe::sinus (440.0, rate, 48000), 2.0, 2, 24000, 48000, false },
        { "silence keeps the nominal length", testhilfe::stille (48000), 2.0, 2, 24000, 24000, false },
        { "three channels become two", testhilfe::sinus (440.0, rate, 24000, 0.5f, 3), 0.5, 2, 48000, 72000, false },
        { "mono stays mono", testhilfe::sinus (440.0, rate, 24000, 0.5f, 1), 0.5, 1, 48000, 72000, false },
        // Beyond the fastest speed the render ends while the sound plays.
        { "cut at its render length", testhilfe::sinus (440.0, rate, 240000, 0.5f, 1), 8.0, 1, 54000, 54000, true },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        const auto aus = SyncDehnung::dehne (f.quelle, rate, f.verhaeltnis);
        EXPECT_EQ (aus.getNumChannels(), f.kanaele);
        EXPECT_GE (aus.getNumSamples(), f.minLaenge);
        EXPECT_LE (aus.getNumSamples(), f.maxLaenge);
        const int n = aus.getNumSamples();
        if (! f.ausgeblendet)
            continue;
        // Smootherstep over the last 240 samples (5 ms at 48 kHz).
        EXPECT_GT (spitze (aus, n - 480, n - 240), 0.45f);
        for (int i = 0; i < 240; ++i)
        {
            const double u = (240.0 - i) / 240.0;
            // The gain falls from 1 at i = 0 through 0.5 at i = 120 (u = 0.5: 0.125 * 4) to nearly
            // 0 at the last sample. The factor 0.55 leaves some room above the sine's 0.5
            // amplitude, and 1e-6 covers rounding where the gain is almost 0.
            const double g = u * u * u * (u * (6.0 * u - 15.0) + 10.0);
            ASSERT_LE (std::abs (aus.getSample (0, n - 240 + i)), g * 0.55 + 1e-6) << i;
        }
        // The bound above would also hold for silence; this shows that the fade starts from the
        // full level.
        EXPECT_GT (spitze (aus, n - 240, n - 200), 0.4f);
    }
}

TEST (SyncDehnung, TonhoeheBleibtUndZweiLaeufeGleichen)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 96000);
    for (const double v : { 0.5, 2.0 })
    {
        SCOPED_TRACE (v);
        const auto aus = SyncDehnung::dehne (sinus, rate, v);
        // 192000 samples at ratio 0.5 and 48000 at 2. The pitch is measured from a quarter of that
        // length on, clear of the onset and the tail, and may be off by one cent at most.
        const int soll = static_cast<int> (96000 / v);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (cent (nulldurchgangHz (aus, rate, c, soll / 4, soll / 2), 440.0), 0.0, 1.0) << "kanal " << c;
        // No lead-in silence: the stretched sound starts at once.
        EXPECT_GT (spitze (aus, 0, 480), 0.2f);

        // A second run must match bit for bit, which memcmp checks more strictly than comparing
        // floats would. The lengths are asserted first because the byte count is taken from the
        // first run and applied to both buffers.
        const auto nochmal = SyncDehnung::dehne (sinus, rate, v);
        ASSERT_EQ (nochmal.getNumSamples(), aus.getNumSamples());
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (nochmal.getReadPointer (c), aus.getReadPointer (c),
                                    sizeof (float) * static_cast<std::size_t> (aus.getNumSamples())),
                       0);
    }
}

TEST (SyncDehnung, LetzterSchlagNachPauseBleibtBeiLangsamemTempo)
{
    // A hit at the very end of the source, after a pause: at quarter speed it comes out long after
    // the read position passed the end, and must not be cut as trailing silence.
    juce::AudioBuffer<float> quelle (1, 48000);
    // A freshly sized JUCE buffer holds undefined samples, so the pause must be cleared before the
    // two hits are copied in.
    quelle.clear();
    const auto ton = testhilfe::sinus (440.0, rate, 960, 0.5f, 1);
    quelle.copyFrom (0, 0, ton, 0, 0, 960);
    quelle.copyFrom (0, 48000 - 960, ton, 0, 0, 960);
    const auto aus = SyncDehnung::dehne (quelle, rate, 0.25);
    // 48000 / 0.25 = 192000. The second hit starts at source sample 47040, nominally 188160 in the
    // output, so it lies within the last 4000 samples checked below.
    ASSERT_GE (aus.getNumSamples(), 192000);
    EXPECT_GT (spitze (aus, 192000 - 4000, 192000), 0.2f);
}

TEST (SyncDehnung, AbbruchZwischenBloeckenUndUngueltigeWerte)
{
    const auto sinus = testhilfe::sinus (440.0, rate, 48000);
    int gefragt = 0;
    // The callback answers no three times and yes on the fourth call. An abort returns an empty
    // buffer, not the part stretched so far, and the count of 4 shows that nothing asks again
    // after the yes.
    const auto leer = SyncDehnung::dehne (sinus, rate, 0.5, [&] { return ++gefragt > 3; });
    EXPECT_EQ (leer.getNumSamples(), 0);
    EXPECT_EQ (gefragt, 4);

    // A rate that is no positive number is taken as 48 kHz, a ratio of that kind as 1.
    const auto bezug = SyncDehnung::dehne (sinus, rate, 1.0);
    for (const auto& [r, v] : { std::pair { 0.0, 1.0 }, std::pair { rate, 0.0 }, std::pair { rate, std::nan ("") } })
    {
        const auto aus = SyncDehnung::dehne (sinus, r, v);
        ASSERT_EQ (aus.getNumSamples(), bezug.getNumSamples()) << r << " " << v;
        EXPECT_EQ (std::memcmp (aus.getReadPointer (0), bezug.getReadPointer (0),
                                sizeof (float) * static_cast<std::size_t> (aus.getNumSamples())),
                   0);
    }
    // A buffer without channels still gives a result with one channel.
    EXPECT_EQ (SyncDehnung::dehne (juce::AudioBuffer<float>(), rate, 2.0).getNumChannels(), 1);
}

// For a ratio of 1, a null source or a ratio that is no positive number, hole hands back the very
// pointer it was given and passes the ratio through unchanged. No order is placed, nothing is
// stored and the thread is not even started.
TEST (SyncDehnungFaden, OhneDehnungGibtEsDieQuelleSelbst)
{
    SyncDehnung d;
    EXPECT_EQ (d.getThreadName(), "VORNA Sync-Dehnung");
    const auto quelle = geteilt (testhilfe::sinus (440.0, rate, 4800));
    const struct
    {
        Puffer quelle;
        double verhaeltnis;
    } faelle[] { { quelle, 1.0 }, { nullptr, 0.5 }, { quelle, 0.0 }, { quelle, -2.0 }, { quelle, std::nan ("") } };
    for (const auto& f : faelle)
    {
        // A value found in no row, so a factor that hole fails to write shows up.
        double faktor = -7.0;
        EXPECT_EQ (d.hole (f.quelle, rate, f.verhaeltnis, &faktor), f.quelle);
        // NaN is unequal to itself and needs its own test.
        EXPECT_TRUE (faktor == f.verhaeltnis || (std::isnan (faktor) && std::isnan (f.verhaeltnis)));
    }
    EXPECT_EQ (d.vorratGroesse(), 0);
    EXPECT_FALSE (d.auftragWartet());
    EXPECT_FALSE (d.isThreadRunning());
}

// On a miss hole returns null, reports the requested ratio and leaves the work to the thread;
// beiFertig then tells the message thread that asking again will hit.
TEST (SyncDehnungFaden, FehlgriffRechnetUndMeldetAufDemNachrichtenfaden)
{
    SyncDehnung d;
    int fertig = 0;
    bool aufNachrichtenfaden = true;
    d.beiFertig = [&] {
        ++fertig;
        // Joined with the earlier value, so one call on a wrong thread stays visible.
        aufNachrichtenfaden = aufNachrichtenfaden && juce::MessageManager::existsAndIsCurrentThread();
    };
    const auto quelle = geteilt (testhilfe::sinus (440.0, rate, 4800));
    double faktor = 0.0;
    EXPECT_EQ (d.hole (quelle, rate, 0.5, &faktor), nullptr);
    EXPECT_EQ (faktor, 0.5);
    ASSERT_TRUE (liefereBis ([&] { return fertig == 1; }));
    EXPECT_TRUE (aufNachrichtenfaden);

    faktor = 0.0;
    const auto gedehnt = d.hole (quelle, rate, 0.5, &faktor);
    ASSERT_NE (gedehnt, nullptr);
    EXPECT_EQ (faktor, 0.5);
    EXPECT_GE (gedehnt->getNumSamples(), 9600);
    // In steps of 1e-5 the ratio 0.500004 is 50000.4 and falls on the same key as 0.5, so the
    // stored buffer itself comes back and no second stretch is counted.
    EXPECT_EQ (d.hole (quelle, rate, 0.500004, nullptr), gedehnt) << "one key per 1e-5 of ratio";
    EXPECT_EQ (d.fertigeDehnungen(), 1);
    EXPECT_FALSE (d.auftragWartet());
}

/** A stretcher kept busy with a long stretch, so requests made meanwhile only wait. */
struct Beschaeftigt
{
    SyncDehnung d;
    int fertig = 0;
    // Eight seconds at ratio 0.25 make 32 seconds of output, which keeps the thread occupied while
    // a test places its requests.
    Puffer lang = geteilt (testhilfe::sinus (220.0, rate, 8 * 48000));

    Beschaeftigt()
    {
        d.beiFertig = [this] { ++fertig; };
    }

    // Returns once the thread has taken the long order. Without that wait the next request could
    // replace it while it is still waiting. Call it before the requests that are meant to queue
    // up.
    void haeltAn()
    {
        d.hole (lang, rate, 0.25, nullptr);
        ASSERT_TRUE (rechenstand::warteBis ([this] { return ! d.auftragWartet(); }, 10000));
    }

    // Here zahl is the total since construction, with the long stretch included. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void warteAuf (int zahl) { ASSERT_TRUE (liefereBis ([&] { return fertig >= zahl; }, 120000)); }
};

// While the exact stretch is missing, hole lends the nearest finished one of the same source and
// reports that one's ratio through the factor, so the caller knows what it really got. The order
// for the exact ratio is placed all the same.
TEST (SyncDehnungFaden, NaechsteUebersetzungDerselbenQuelle)
{
    Beschaeftigt b;
    const auto quelle = geteilt (testhilfe::sinus (440.0, rate, 4800));
    // Same samples in another buffer: stretches belong to the buffer object, not to its content.
    const auto andere = geteilt (testhilfe::sinus (440.0, rate, 4800));
    for (const double v : { 0.5, 0.8 })
    {
        b.d.hole (quelle, rate, v, nullptr);
        // Each order is awaited before the next, since a newer request would replace one still
        // waiting. The count cannot change between the request and this line, because callbacks
        // run only while the message loop is run.
        b.warteAuf (b.fertig + 1);
    }
    const auto halb = b.d.hole (quelle, rate, 0.5, nullptr);
    const auto achtel = b.d.hole (quelle, rate, 0.8, nullptr);
    ASSERT_NE (halb, nullptr);
    ASSERT_NE (achtel, nullptr);

    b.haeltAn();
    const struct
    {
        Puffer quelle;
        double verhaeltnis;
        Puffer erwartet;
        double faktor;
    } faelle[] {
        { quelle, 0.7, achtel, 0.8 },   // closer
        { quelle, 0.65, achtel, 0.8 },  // as close: the one not below
        { quelle, 0.6, halb, 0.5 },
        { quelle, 0.3, halb, 0.5 },
        { quelle, 3.0, achtel, 0.8 },
        { andere, 0.7, nullptr, 0.7 },  // nothing of this source
    };
    for (const auto& f : faelle)
    {
        double faktor = 0.0;
        EXPECT_EQ (b.d.hole (f.quelle, rate, f.verhaeltnis, &faktor), f.erwartet) << f.verhaeltnis;
        EXPECT_EQ (faktor, f.faktor) << f.verhaeltnis;
        EXPECT_TRUE (b.d.auftragWartet());
    }
    EXPECT_EQ (b.d.vorratGroesse(), 2) << "nothing computed while the long stretch runs";
}

// Only one order can wait, and a newer one replaces it. Of the four requests only 0.8 is left when
// the long stretch ends. The count of two, the long one and 0.8, shows that the others were never
// computed, not merely dropped afterwards.
TEST (SyncDehnungFaden, EinSchwallRechnetNurSeinenLetzten)
{
    Beschaeftigt b;
    b.haeltAn();
    const auto quelle = geteilt (testhilfe::sinus (440.0, rate, 4800));
    for (const double v : { 0.5, 0.6, 0.7, 0.8 })
        b.d.hole (quelle, rate, v, nullptr);
    b.warteAuf (2);
    EXPECT_EQ (b.d.fertigeDehnungen(), 2);
    EXPECT_TRUE (b.d.vorraetig (b.lang, 0.25));
    EXPECT_TRUE (b.d.vorraetig (quelle, 0.8));
    for (const double v : { 0.5, 0.6, 0.7 })
        EXPECT_FALSE (b.d.vorraetig (quelle, v)) << v;
}

TEST (SyncDehnungFaden, ZwoelfEintraegeDerAeltesteGeht)
{
    SyncDehnung d;
    int fertig = 0;
    d.beiFertig = [&] { ++fertig; };
    const auto quelle = geteilt (testhilfe::sinus (440.0, rate, 2400, 0.5f, 1));
    // Thirteen ratios for twelve places. 1.0 is left out because it would return the source at
    // once and never call back.
    const double verhaeltnisse[] { 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7 };
    for (int i = 0; i < 13; ++i)
    {
        if (i == 12)
        {
            // This hit makes 0.5 the entry used longest ago, so the thirteenth stretch pushes out
            // 0.5 and not 0.4. A hit brings no callback, so the count expected below stays i + 1.
            EXPECT_NE (d.hole (quelle, rate, verhaeltnisse[0], nullptr), nullptr) << "a hit renews the first";
        }
        d.hole (quelle, rate, verhaeltnisse[i], nullptr);
        ASSERT_TRUE (liefereBis ([&] { return fertig == i + 1; })) << i;
    }
    EXPECT_EQ (d.vorratGroesse(), 12);
    EXPECT_TRUE (d.vorraetig (quelle, 0.4));
    EXPECT_FALSE (d.vorraetig (quelle, 0.5)) << "used longest ago";
    for (int i = 2; i < 13; ++i)
        EXPECT_TRUE (d.vorraetig (quelle, verhaeltnisse[i])) << verhaeltnisse[i];
}

TEST (SyncDehnungFaden, NachDemEndeKommtKeinRueckruf)
{
    // Declared outside the block, so a callback that did come late would still write to a living
    // variable.
    int fertig = 0;
    {
        SyncDehnung d;
        d.beiFertig = [&] { ++fertig; };
        d.hole (geteilt (testhilfe::sinus (440.0, rate, 2400)), rate, 2.0, nullptr);
        // Waits on the finished count because liefereBis would run the message loop and deliver
        // the callback. Here it must still be pending when the stretcher ends.
        ASSERT_TRUE (rechenstand::warteBis ([&] { return d.fertigeDehnungen() == 1; }, 20000));
    }
    ASSERT_TRUE (testhilfe::nachrichtenDurch()) << "what the stretcher posted before its end";
    EXPECT_EQ (fertig, 0);
}

TEST (SyncDehnungFaden, EndeWaehrendLangerDehnungOhneTotschlag)
{
    // Compared with the count at the end, so aborts counted before this test do not matter.
    const int abbrueche = testhilfe::fadenAbbrueche();
    int fertig = 0;
    auto d = std::make_unique<SyncDehnung>();
    d->beiFertig = [&] { ++fertig; };
    // One minute at ratio 0.25 is four minutes of output, so the stretch is still running when the
    // stretcher is destroyed.
    d->hole (geteilt (testhilfe::sinus (220.0, rate, 60 * 48000)), rate, 0.25, nullptr);
    ASSERT_TRUE (rechenstand::warteBis ([&] { return ! d->auftragWartet(); }, 10000));
    // The order has been taken; the pause lets the stretch get under way, so the end meets it in
    // the middle of its work.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto t0 = std::chrono::steady_clock::now();
    d.reset();
    // A hang, not a speed: the stretch is asked to stop.
    EXPECT_LT (rechenstand::msSeit (t0), testhilfe::warteGrenzeMs (1000.0)) << "the end during a long stretch";
    ASSERT_TRUE (testhilfe::nachrichtenDurch()) << "what the stretcher posted before its end";
    EXPECT_EQ (fertig, 0);
    EXPECT_EQ (testhilfe::fadenAbbrueche(), abbrueche);
}
} // namespace
