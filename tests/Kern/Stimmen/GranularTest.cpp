// The granular voice's object: preparation, settings, source pyramid and random source.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/GranularHilfe.h"
#include "support/Allokationswaechter.h"
#include "support/StilleVergleich.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

using namespace granularhilfe;

// Checks a granular engine's state directly after construction, preparation, setter calls and
// source writes, and compares rendered blocks in the last tests. Written input goes into a pyramid
// of rings, where ring k holds every 2^k-th step of the source after half-band filtering, and all
// levels share one write position counted in full-rate samples. Most tests start from a prepared
// engine and read its fields; those that render also need settings, a loaded source and a held
// note first. The later tests cover swapping a pyramid copy into a live engine and skipping silent
// blocks, both judged bit for bit.
TEST (Granular, KonstruktionIstBilligUndOhneRinge)
{
    // The layer renderer builds one per granular copy: construction must not allocate.
    VORNA_ERWARTE_ECHTZEITSICHER ({ Granular probe; (void) probe.ringLaenge; });
    Granular g;
    EXPECT_EQ (g.ringLaenge, 0);
    EXPECT_EQ (g.kanaele, 1);
    EXPECT_DOUBLE_EQ (g.kurzeFlanke, 96.0);
    for (const auto& ring : g.ringe)
        EXPECT_EQ (ring.getNumSamples(), 0);
    EXPECT_EQ (aktiveKoerner (g), 0);
    EXPECT_FLOAT_EQ (g.kornLaenge, 5292.0f);
    EXPECT_EQ (g.endArt, 2);
    EXPECT_EQ (g.gesehenerAnschlag, -1);
    EXPECT_EQ (g.letzteNote, 60);

    // An unprepared engine leaves every block alone.
    auto block = testhilfe::gleichspannung (64, 0.25f);
    // With settings and a held voice in place, the missing preparation is the one thing left that
    // can keep the block untouched.
    g.setWerte (0, 150, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    g.gehalteneStimmen = 1;
    g.verarbeite (block);
    EXPECT_FLOAT_EQ (testhilfe::spitze (block), 0.25f);
    // Peak and RMS together pin the constant block: the peak alone would still pass if part of the
    // block had been zeroed.
    EXPECT_FLOAT_EQ (testhilfe::rms (block), 0.25f);
}

TEST (Granular, BereiteBemisstDieRinge)
{
    struct Fall
    {
        double rate, erwarteteRate;
        int ringLaenge;
    };
    // Each ring holds 8 seconds plus 32 samples: 8 * 44100 + 32 = 352832. A rate of zero or below
    // falls back to 44100.
    const Fall faelle[] = { { 44100.0, 44100.0, 352832 }, { 48000.0, 48000.0, 384032 },
                            { 0.0, 44100.0, 352832 },     { -96000.0, 44100.0, 352832 },
                            { 96000.0, 96000.0, 768032 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.rate);
        auto g = vorbereitet (f.rate);
        EXPECT_DOUBLE_EQ (g->rate, f.erwarteteRate);
        EXPECT_EQ (g->kanaele, 2);
        EXPECT_DOUBLE_EQ (g->kurzeFlanke, 0.002 * f.erwarteteRate);
        EXPECT_EQ (g->ringLaenge, f.ringLaenge);
        for (int k = 0; k < Granular::anzahlStufen; ++k)
        {
            EXPECT_EQ (g->ringe[k].getNumChannels(), 2);
            // The expected lengths are multiples of 32, so five halvings leave no remainder and a
            // wrap at the end of ring 0 falls on a wrap of every smaller ring.
            EXPECT_EQ (g->ringe[k].getNumSamples(), f.ringLaenge >> k);
        }
    }
    // 384032 / 32 = 12001, written out so that the shift in the loop above is not its own only
    // witness.
    EXPECT_EQ (vorbereitet (48000.0)->ringe[5].getNumSamples(), 12001);
}

TEST (Granular, SetzerBegrenzenIhreWerte)
{
    auto g = vorbereitet (44100.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Nearly every value lies outside its range. Times arrive in milliseconds and are stored in
    // samples, so 10 ms gives 441 and 2 ms gives 88.2. Pitch arrives in semitones: 60 would be a
    // ratio of 32 and stops at 16.
    g->setWerte (0, 10.0f, 0.1f, 2.0f, 5.0f, -1.0f, 2.0f, 3.0f, -4.0f, 9.0f, 60.0f, -1.0f, 7.0f, 2.0f);
    EXPECT_FLOAT_EQ (g->kornLaenge, 441.0f);
    EXPECT_FLOAT_EQ (g->dichte, 0.25f);
    EXPECT_FLOAT_EQ (g->versatzStreuung, 88.2f);
    EXPECT_FLOAT_EQ (g->abstandZufall, 1.0f);
    EXPECT_FLOAT_EQ (g->nass, 0.0f);
    EXPECT_FLOAT_EQ (g->panBreite, 1.0f);
    EXPECT_FLOAT_EQ (g->rueckwaertsP, 1.0f);
    EXPECT_DOUBLE_EQ (g->tonhoehe, 16.0);
    EXPECT_FLOAT_EQ (g->kante, 1.0f);
    EXPECT_FLOAT_EQ (g->rueckkopplung, 0.85f);
    EXPECT_TRUE (g->werteGesetzt);

    // The opposite ends: 0.5 ms would be 22.05 samples and is raised to the shortest grain of 32,
    // and -60 semitones would be 1/32 and stops at 1/16.
    g->setWerte (0, 0.5f, 100.0f, -3.0f, 0, 0, 0, 0, 0, 0, -60.0f, 0, 0, -1.0f);
    EXPECT_FLOAT_EQ (g->kornLaenge, 32.0f);
    EXPECT_FLOAT_EQ (g->dichte, 32.0f);
    EXPECT_FLOAT_EQ (g->versatzStreuung, 0.0f);
    EXPECT_DOUBLE_EQ (g->tonhoehe, 1.0 / 16.0);
    EXPECT_FLOAT_EQ (g->rueckkopplung, 0.0f);

    // A damaged parameter value must not carry NaN into the engine.
    g->setWerte (nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan);
    // NaN ends at the lower limit of each setting checked here. Every ordered comparison with NaN
    // is false, so a clamp rewritten with its comparisons the other way round could let it
    // through.
    EXPECT_FLOAT_EQ (g->kornLaenge, 32.0f);
    EXPECT_FLOAT_EQ (g->dichte, 0.25f);
    EXPECT_DOUBLE_EQ (g->tonhoehe, 1.0 / 16.0);
    EXPECT_FLOAT_EQ (g->nass, 0.0f);

    // Position, end mode and spread are clamped, while the scan speed keeps its value and sign,
    // since negative speeds run backwards.
    g->setArt (1.5f, -0.7f, 7, true, 3.0f);
    EXPECT_FLOAT_EQ (g->position, 1.0f);
    EXPECT_FLOAT_EQ (g->scan, -0.7f);
    EXPECT_EQ (g->endArt, 2);
    EXPECT_TRUE (g->neuJeAnschlag);
    EXPECT_FLOAT_EQ (g->streuung, 1.0f);
    g->setArt (-0.5f, 0.0f, -1, false, -1.0f);
    EXPECT_FLOAT_EQ (g->position, 0.0f);
    EXPECT_EQ (g->endArt, 0);
    EXPECT_FLOAT_EQ (g->streuung, 0.0f);

    // The order is level spread, low-pass frequency, low-pass spread, least reverse chance and
    // octave chance. The two chances are held to 0..1; the others are checked here for their floor
    // of zero.
    g->setModWerte (-1.0f, -5.0f, -2.0f, 3.0f, -1.0f);
    EXPECT_FLOAT_EQ (g->pegelZufallDb, 0.0f);
    EXPECT_FLOAT_EQ (g->tiefpassHz, 0.0f);
    EXPECT_FLOAT_EQ (g->tiefpassStreuung, 0.0f);
    EXPECT_FLOAT_EQ (g->rueckwaertsMin, 1.0f);
    EXPECT_FLOAT_EQ (g->oktavChance, 0.0f);
    g->setModWerte (8.0f, 1200.0f, 2.0f, 0.2f, 2.0f);
    EXPECT_FLOAT_EQ (g->pegelZufallDb, 8.0f);
    EXPECT_FLOAT_EQ (g->tiefpassHz, 1200.0f);
    EXPECT_FLOAT_EQ (g->oktavChance, 1.0f);

    // Twelve notes are offered and eight kept, in the order given, so index 7 holds 65. The first
    // two lie outside the MIDI range and become 127 and 0.
    const std::int32_t viele[12] = { 200, -5, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69 };
    g->setNoten (viele, 12, 300, 42);
    EXPECT_EQ (g->notenZahl, 8);
    EXPECT_EQ (g->noten[0], 127);
    EXPECT_EQ (g->noten[1], 0);
    EXPECT_EQ (g->noten[7], 65);
    EXPECT_EQ (g->letzteNote, 127);
    EXPECT_EQ (g->anschlagZaehler, 42);
    // A negative count means no notes. The strike counter is stored unclamped, even when negative,
    // because it is compared for change and is not used as a quantity.
    g->setNoten (viele, -3, -1, -7);
    EXPECT_EQ (g->notenZahl, 0);
    EXPECT_EQ (g->letzteNote, 0);
    EXPECT_EQ (g->anschlagZaehler, -7);

    struct FormFall
    {
        int ein, aus;
    };
    for (const auto f : { FormFall { -3, 0 }, FormFall { 3, 3 }, FormFall { 5, 5 }, FormFall { 9, 5 } })
    {
        // Set to a non-zero value before each call, so the check below proves that choosing a
        // window shape also cancels the alternative shape's chance.
        g->fensterAltChance = 0.5f;
        g->setFensterform (f.ein);
        EXPECT_EQ (g->fensterForm, f.aus);
        EXPECT_EQ (g->fensterFormAlt, f.aus);
        EXPECT_FLOAT_EQ (g->fensterAltChance, 0.0f);
    }

    // Unison stays within 1 to 8 voices; a count of zero still leaves one.
    g->setUnison (0, -1.0f);
    EXPECT_EQ (g->unisono, 1);
    EXPECT_FLOAT_EQ (g->verstimmung, 0.0f);
    g->setUnison (12, 4.0f);
    EXPECT_EQ (g->unisono, 8);
    EXPECT_FLOAT_EQ (g->verstimmung, 1.0f);
}

TEST (Granular, KornZufallIstFestUndGleichverteilt)
{
    Granular g;
    // A pinned value: any change to the mixing function shows here, and would also change how
    // every stored seed sounds.
    EXPECT_NEAR (g.kornZufall (0), 0.9491981f, 1e-7f);
    // Reading draws nothing from a running generator. The value depends on the seeds, the grain
    // count and the slot, so the order of reads does not matter.
    EXPECT_EQ (g.kornZufall (0), g.kornZufall (0));

    // Seed words, grain count and slot number each change the value.
    const float basis = g.kornZufall (3);
    // The changes pile up: saatA stays 7 while saatB and then the counter move, so each step
    // differs from the one before in a single input.
    g.saatA = 7;
    const float mitSaatA = g.kornZufall (3);
    g.saatB = 9;
    const float mitSaatB = g.kornZufall (3);
    g.kornZaehler = 1;
    const float mitZaehler = g.kornZufall (3);
    // A set drops duplicates, so a size of five proves that all five values differ from one
    // another.
    const std::set<float> verschieden { basis, mitSaatA, mitSaatB, mitZaehler, g.kornZufall (4) };
    EXPECT_EQ (verschieden.size(), 5u);

    double summe = 0.0;
    int unterHalb = 0;
    constexpr int n = 20000;
    for (int i = 0; i < n; ++i)
    {
        g.kornZaehler = static_cast<std::uint64_t> (i);
        const float r = g.kornZufall (201);
        ASSERT_GE (r, 0.0f);
        // One itself is excluded, so a value multiplied by a count and cut to an integer stays a
        // valid index.
        ASSERT_LT (r, 1.0f);
        summe += r;
        unterHalb += r < 0.5f ? 1 : 0;
    }
    // For 20000 even draws the mean scatters by about 0.002 and the share below one half by about
    // 0.0035, so both limits lie roughly five deviations out.
    EXPECT_NEAR (summe / n, 0.5, 0.01);
    EXPECT_NEAR (unterHalb / double (n), 0.5, 0.02);
}

TEST (Granular, GleichspannungStehtAufJederStufe)
{
    auto g = vorbereitet (44100.0);
    g->schreibeEingang (testhilfe::gleichspannung (8192, 1.0f));
    // Writing input resets the count of silent samples.
    EXPECT_EQ (g->stilleEingang, 0);
    for (int k = 0; k < Granular::anzahlStufen; ++k)
    {
        SCOPED_TRACE (k);
        // The newest settled sample of ring k: well past the filters' start-up.
        const int neueste = ((g->schreibPos - 1) >> k) - 2;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (g->ringe[k].getSample (ch, neueste), 1.0f, 1e-6f);
    }
}

TEST (Granular, StufenSindBandbegrenztUndZeitlichAusgerichtet)
{
    constexpr double rate = 44100.0;
    auto g = vorbereitet (rate);
    // A slow sine (both channels different) reads the same on every level at the same position.
    auto quelle = testhilfe::sinus (50.0, rate, 3 * 44100, 0.5f);
    // An inverted copy at half level makes the channels distinct, so reading the wrong side cannot
    // pass.
    for (int i = 0; i < quelle.getNumSamples(); ++i)
        quelle.setSample (1, i, -0.5f * quelle.getSample (1, i));
    g->schreibeEingang (quelle);
    const double neu = g->schreibPos - 1;
    for (int k = 1; k < Granular::anzahlStufen; ++k)
        for (double abstand : { 2000.0, 5000.0, 20011.5, 60000.25 })
            for (int ch = 0; ch < 2; ++ch)
            {
                // Positions count in full-rate samples on every level; the reader does the scaling
                // itself. The fractional distances also exercise the interpolation.
                const double pos = neu - abstand;
                // At its steepest the sine moves about 0.0036 per sample, so a shift of one level
                // 5 sample, which is 32 full-rate samples, would be off by about 0.11 and fail.
                EXPECT_NEAR (g->leseKubisch (ch, pos, k), g->leseKubisch (ch, pos, 0), 0.01f)
                    << "Stufe " << k << " Abstand " << abstand;
            }

    // A tone above a level's band is removed on that level; below it passes.
    struct Fall
    {
        double hz;
        int stufe;
        bool durch;
    };
    // Level k runs at rate / 2^k, so its band ends at 11025 Hz on level 1, about 2756 Hz on level
    // 3 and 689 Hz on level 5. Unfiltered, 15000 Hz would fold down to 7050 Hz on level 1.
    const Fall faelle[] = { { 15000.0, 1, false }, { 3000.0, 1, true }, { 4000.0, 3, false },
                            { 1500.0, 3, true },   { 1000.0, 5, false }, { 200.0, 5, true } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.hz);
        auto h = vorbereitet (rate);
        h->schreibeEingang (testhilfe::sinus (f.hz, rate, 44100, 0.5f));
        const int s = 1 << f.stufe;
        const int n = h->ringLaenge >> f.stufe;
        juce::AudioBuffer<float> stufe (1, 512);
        // Reads 512 samples starting 600 before the write position, which leaves out both the
        // filters' start-up and the newest samples. Adding n before the modulo keeps the index
        // from going negative.
        for (int i = 0; i < 512; ++i)
            stufe.setSample (0, i, h->ringe[f.stufe].getSample (0, ((h->schreibPos / s) - 600 + i + n) % n));
        // Relative to the RMS of a sine with amplitude 0.5, so 1 means passed unchanged and 0.01
        // means 40 dB down.
        const float pegel = testhilfe::rms (stufe) / (0.5f / std::sqrt (2.0f));
        if (f.durch)
            EXPECT_NEAR (pegel, 1.0f, 0.02f);
        else
            EXPECT_LT (pegel, 0.01f);
    }
}

TEST (Granular, RingBehaeltDieNeuestenSamples)
{
    auto g = vorbereitet (44100.0);
    // Ten seconds into a ring of about eight forces one wrap. Every ramp value is below 2^24, so a
    // float holds it exactly and the value names its sample.
    const int n = 441000;
    juce::AudioBuffer<float> rampe (2, n);
    for (int i = 0; i < n; ++i)
    {
        rampe.setSample (0, i, static_cast<float> (i));
        rampe.setSample (1, i, -static_cast<float> (i));
    }
    // Written in chunks, as a host's blocks would arrive.
    for (int start = 0; start < n; start += 10000)
    {
        const int laenge = std::min (10000, n - start);
        // A view into the ramp's memory, not a copy. Chunks of 10000 are no multiple of 32, so the
        // smaller levels must carry their phase across calls, and one chunk straddles the ring's
        // end at 352832.
        juce::AudioBuffer<float> stueck (rampe.getArrayOfWritePointers(), 2, start, laenge);
        g->schreibeEingang (stueck);
    }
    EXPECT_EQ (g->gefuellt, 352832);
    EXPECT_EQ (g->schreibPos, n % 352832);
    const int neueste = (g->schreibPos + g->ringLaenge - 1) % g->ringLaenge;
    EXPECT_FLOAT_EQ (g->ringe[0].getSample (0, neueste), float (n - 1));
    EXPECT_FLOAT_EQ (g->ringe[0].getSample (1, neueste), -float (n - 1));
    // Once the ring is full, the write position points at the oldest sample: 441000 - 352832 =
    // 88168, the first value the second lap has not overwritten.
    EXPECT_FLOAT_EQ (g->ringe[0].getSample (0, g->schreibPos), float (n - 352832));
}

TEST (Granular, EinkanaligeQuelleFuelltBeideSeiten)
{
    auto g = vorbereitet (44100.0);
    g->schreibeEingang (testhilfe::gleichspannung (4096, 0.5f, 2)); // a stereo source first
    auto mono = testhilfe::sinus (440.0, 44100.0, 8192, 0.3f, 1);
    g->schreibeEingang (mono);
    for (int k = 0; k < Granular::anzahlStufen; ++k)
    {
        const int n = g->ringLaenge >> k;
        // On level 5 the mono source starts at index 4096 / 32 = 128, while the window covers 281
        // to 380, so the samples compared are from well inside it.
        const int neu = (g->schreibPos >> k) - 3;
        for (int i = neu - 100; i < neu; ++i)
            ASSERT_EQ (g->ringe[k].getSample (0, (i + n) % n), g->ringe[k].getSample (1, (i + n) % n)) << k;
    }
}

TEST (Granular, LeereBehaeltEinstellungenUndQuelle)
{
    auto g = vorbereitet (44100.0);
    processorWerte (*g);
    ladeQuelle (*g, testhilfe::rauschen (3, 44100));
    halteNote (*g, 64);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    g->verarbeite (block);
    // Fatal checks, because the zeros expected after emptying would prove nothing if no grain had
    // started.
    ASSERT_GT (aktiveKoerner (*g), 0);
    ASSERT_GT (g->kornZaehler, 0u);

    g->leere();
    EXPECT_EQ (aktiveKoerner (*g), 0);
    EXPECT_EQ (g->schreibPos, 0);
    EXPECT_EQ (g->gefuellt, 0);
    EXPECT_EQ (g->kornZaehler, 0u);
    EXPECT_FALSE (g->glattBereit);
    EXPECT_EQ (testhilfe::spitze (g->ringe[0]), 0.0f);
    EXPECT_EQ (testhilfe::spitze (g->ringe[5]), 0.0f);
    // The source's flag and length survive although the rings now read zero, so audio has to be
    // written again before grains can sound.
    EXPECT_TRUE (g->quelleGeladen);
    EXPECT_EQ (g->quelleLaenge, 44100);
    // 150 ms at 44100 Hz, as set before emptying.
    EXPECT_FLOAT_EQ (g->kornLaenge, 6615.0f);
    EXPECT_EQ (g->noten[0], 64);
}

TEST (Granular, SchreibenUndSetzerSindEchtzeitsicher)
{
    auto g = vorbereitet (48000.0);
    // Built outside the guarded block, since creating the buffer allocates.
    const auto quelle = testhilfe::rauschen (5, 4096);
    const std::int32_t noten[3] = { 48, 55, 60 };
    VORNA_ERWARTE_ECHTZEITSICHER ({
        g->schreibeEingang (quelle);
        processorWerte (*g);
        g->setNoten (noten, 3, 60, 1);
        g->setFensterform (3);
        g->setUnison (4, 0.5f);
        (void) g->kornZufall (7);
        g->leere();
    });
}

// The hand-over writes a new source into a copy of the engine's pyramid off the owner's thread
// and swaps it in: the engine must end bit for bit as writing in place leaves it, whatever the
// engine held before (nothing, a source ending off the stage grid, one that wrapped the ring).
TEST (Granular, KopieBeschriebenUndGetauschtGleichtDemSchreibenAmOrt)
{
    const struct
    {
        const char* name;
        std::vector<int> vorher; // lengths of the sources written before
    } faelle[] { { "leer", {} }, { "ungerade Laenge", { 44101 } }, { "Ring umlaufen", { 300007, 200000 } } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        auto amOrt = vorbereitet (48000.0), getauscht = vorbereitet (48000.0);
        for (auto* g : { amOrt.get(), getauscht.get() })
        {
            processorWerte (*g);
            for (std::size_t i = 0; i < f.vorher.size(); ++i)
                g->schreibeEingang (testhilfe::rauschen (static_cast<int> (11 + i), f.vorher[i]));
            // A non-zero count shows whether the swap resets it just as a write in place does.
            g->stilleEingang = 5000;
        }
        // 288000 is shorter than the ring, so 96032 older samples stay in it. That is why the new
        // source goes into a copy and not into an empty pyramid.
        const auto neu = testhilfe::rauschen (3, 288000);

        Granular::Pyramide p;
        const auto stand = getauscht->pyramidenStandLesen();
        getauscht->pyramideKopieren (p);
        EXPECT_EQ (getauscht->pyramidenStandLesen(), stand) << "a copy changes nothing";
        Granular::schreibeEingang (p, neu);
        // Copying and writing may take their time elsewhere; the swap alone runs where audio is
        // rendered, so it alone is held to the real-time rule.
        VORNA_ERWARTE_ECHTZEITSICHER (getauscht->pyramideTauschen (p));
        EXPECT_NE (getauscht->pyramidenStandLesen(), stand);
        amOrt->schreibeEingang (neu);

        EXPECT_EQ (std::tie (getauscht->schreibPos, getauscht->gefuellt, getauscht->stilleEingang),
                   std::tie (amOrt->schreibPos, amOrt->gefuellt, amOrt->stilleEingang));
        for (int k = 0; k < Granular::anzahlStufen; ++k)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (getauscht->ringe[k].getReadPointer (c), amOrt->ringe[k].getReadPointer (c),
                                        sizeof (float) * static_cast<std::size_t> (amOrt->ringe[k].getNumSamples())),
                           0)
                    << "ring " << k << " channel " << c;
        // The filters' history has to travel with the rings, or the next source would begin with a
        // different transient.
        for (int j = 0; j < 5; ++j)
            ASSERT_EQ (std::memcmp (&getauscht->halbband[j], &amOrt->halbband[j], sizeof (Granular::Halbband)), 0) << j;

        // The next source continues from the swapped pyramid as from the one written in place.
        const auto danach = testhilfe::rauschen (4, 9001);
        amOrt->schreibeEingang (danach);
        getauscht->schreibeEingang (danach);
        for (auto* g : { amOrt.get(), getauscht.get() })
        {
            g->quelleGeladen = true;
            g->quelleLaenge = 9001;
            halteNote (*g, 60);
        }
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        for (int block = 0; block < 40; ++block)
        {
            a.clear();
            b.clear();
            amOrt->verarbeite (a);
            getauscht->verarbeite (b);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * 512), 0) << block;
        }
        // Looks at the last block; two silent engines would also have matched bit for bit.
        EXPECT_GT (testhilfe::spitze (a), 0.0f) << "grains played";
    }
}

// Every change of the pyramid moves its count, so a copy can tell whether it is still current.
TEST (Granular, PyramidenStandZaehltJedeAenderung)
{
    auto g = vorbereitet (48000.0);
    // The steps run in order on one engine, so each starts from the state the previous one left.
    const std::function<void (Granular&)> schritte[] {
        [] (Granular& x) { x.schreibeEingang (testhilfe::rauschen (1, 100)); },
        [] (Granular& x) { x.leere(); },
        [] (Granular& x) { x.bereite (44100.0); },
        [] (Granular& x) {
            Granular::Pyramide p;
            x.pyramideKopieren (p);
            // The copy is swapped back unaltered, and even that moves the count: it tracks
            // replacement, not a difference in content.
            x.pyramideTauschen (p);
        },
    };
    for (const auto& schritt : schritte)
    {
        const auto vorher = g->pyramidenStandLesen();
        schritt (*g);
        EXPECT_NE (g->pyramidenStandLesen(), vorher);
    }
}

// With no grain playing and none allowed to start, a silent block may be passed over. The judge
// is the output's bits over notes, a long silence and notes again (the later grains read where
// the scan went meanwhile), with skipping off and on; settings changed inside the silence.
TEST (Granular, StilleAuslassenAendertKeinBit)
{
    struct Fall
    {
        const char* name;
        std::function<void (Granular&)> setze;
        // Does nothing unless a case supplies it, so the first four cases can leave it out.
        std::function<void (Granular&)> inDerStille = [] (Granular&) {};
    };
    // The source lasts one second, so scan 3 from 0.2 reaches the end after 0.8 / 3, about 0.27 s,
    // and holds there. The faster cases wrap or turn many times during the silence, which a
    // skipped block must still account for.
    const std::vector<Fall> faelle {
        { "wie der prozessor", [] (Granular&) {} },
        { "scan haelt am ende", [] (Granular& g) { g.setArt (0.2f, 3.0f, 0, false, 0.0f); } },
        { "scan springt zurueck", [] (Granular& g) { g.setArt (0.6f, 7.0f, 1, false, 0.1f); } },
        { "scan pendelt, neu je anschlag", [] (Granular& g) { g.setArt (0.1f, 9.0f, 2, true, 0.0f); } },
        { "nass gleitet in der stille", [] (Granular&) {},
          [] (Granular& g) { g.setWerte (0.0f, 150.0f, 0.9f, 0.0f, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f); } },
        { "dichte springt in der stille", [] (Granular&) {},
          [] (Granular& g) { g.setWerte (0.0f, 80.0f, 6.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f); } },
    };
    constexpr double rate = 48000.0;
    const auto quelle = testhilfe::rauschen (5, 48000, 0.5f);
    // Uneven lengths keep the silence and the changes off any regular block grid.
    constexpr int laengen[] = { 512, 512, 100, 512, 37, 512 };
    // Notes for 0.4 s, 3 s without, a note for 0.3 s, 1 s without; the change at 2 s.
    const auto spiele = [&] (const Fall& f) {
        auto g = vorbereitet (rate);
        ladeQuelle (*g, quelle);
        processorWerte (*g);
        f.setze (*g);
        const int gesamt = static_cast<int> (4.7 * rate);
        juce::AudioBuffer<float> aus (2, gesamt), p (2, 512);
        for (int start = 0, b = 0; start < gesamt; ++b)
        {
            const int m = std::min (laengen[b % 6], gesamt - start);
            const double t = start / rate;
            const bool halten = t < 0.4 || (t >= 3.4 && t < 3.7);
            // The held-voice count serves as the state here, so each phase strikes once and not in
            // every block.
            if (halten && g->gehalteneStimmen == 0)
                halteNote (*g, t < 1.0 ? 60 : 67);
            else if (! halten && g->gehalteneStimmen > 0)
            {
                // The release passes on the last note and the unchanged strike counter, so it does
                // not look like a new strike. The null pointer goes with a count of zero.
                g->setNoten (nullptr, 0, g->letzteNote, g->anschlagZaehler);
                g->gehalteneStimmen = 0;
            }
            // True for exactly one block, the one containing the sample at 2 s. By then the grains
            // of the first note have long ended.
            if (start <= static_cast<int> (2.0 * rate) && static_cast<int> (2.0 * rate) < start + m)
                f.inDerStille (*g);
            juce::AudioBuffer<float> stueck (p.getArrayOfWritePointers(), 2, m);
            stueck.clear();
            VORNA_ERWARTE_ECHTZEITSICHER (g->verarbeite (stueck));
            for (int c = 0; c < 2; ++c)
                aus.copyFrom (c, start, stueck, c, 0, m);
            start += m;
        }
        return aus;
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        // Every call builds a fresh engine from the same source, so both renders start from equal
        // state and can differ only through the skipping.
        const auto v = testhilfe::vergleicheStilleAuslassen ([&] { return spiele (f); });
        ASSERT_GT (testhilfe::rms (v.voll), 1.0e-3) << "the grains must sound";
        // A position of -1 means no differing sample was found; otherwise the message names the
        // channel and both values.
        ASSERT_EQ (v.stelle, -1) << "channel " << v.kanal << ": " << v.ohne << " against " << v.mit;
    }
}
