// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/StimmenPruefstand.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>

using testhilfe::StimmenPruefstand;

namespace
{
// Checks the behaviour of the sampler voices from note on to silence: pitch, voice stealing,
// fades, release, blending, loops, trimmed ranges and the envelope. Most tests load a generated
// sine into a StimmenPruefstand, queue notes, render blocks and then measure the audio or read the
// voice records directly. Those records share one array, with playing voices at 0 to 31 and the
// pool of fading voices at 32 to 95. Queued events take effect when the next block is rendered,
// which is why state is read after a block, often one of a single sample.
constexpr double rate = 48000.0;

// Stereo sine one-shot of `sekunden` in slot 0.
void ladeSinus (StimmenPruefstand& p, double hz, double sekunden = 1.0, double quellRate = rate, float pegel = 0.5f,
                int slot = 0)
{
    // The length follows the source rate, so a sound lasts the same time whatever its rate: half a
    // second is 24000 samples at 48000 and 48000 at 96000.
    p.ladeKlang (slot, testhilfe::sinus (hz, quellRate, static_cast<int> (sekunden * quellRate), pegel), quellRate);
}

// Returns the first active voice with this note in the given index range, or null. The default
// range covers the playing voices; 32 to 96 searches the fade pool. The pointer leads into the
// live array, so later blocks change what it shows.
const kvo::StimmHalter* stimmeMitNote (const kvo::SampleStimmen& s, int note, int von = 0, int bis = 32)
{
    for (int i = von; i < bis; ++i)
        if (s.stimmen[(size_t) i].aktiv && s.stimmen[(size_t) i].note == note)
            return &s.stimmen[(size_t) i];
    return nullptr;
}
} // namespace

TEST (SampleStimmen, SpieltInDerTonhoeheDerNote)
{
    struct Fall
    {
        int note;
        int oktave;
        int slotOktave;
        float cent;
        double quellRate;
        // The source is a 440 Hz sine with root note 60, so this is 440 times 2 to the power of
        // the summed shift in octaves: note 72 gives 880, and an extra 100 cents give one semitone
        // more.
        double hz;
    };
    const Fall faelle[] = {
        { 72, 0, 0, 0.0f, rate, 880.0 },
        { 60, 0, 0, 0.0f, rate, 440.0 },
        { 48, 0, 0, 0.0f, rate, 220.0 },
        { 60, 1, 0, 0.0f, rate, 880.0 },
        { 60, 0, -1, 0.0f, rate, 220.0 },
        { 60, 0, 0, 100.0f, rate, 440.0 * std::pow (2.0, 1.0 / 12.0) },
        { 60, 0, 0, 0.0f, 44100.0, 440.0 }, // the sound's own rate is honoured
        { 72, 0, 0, 0.0f, 96000.0, 880.0 },
    };
    for (const auto& f : faelle)
    {
        StimmenPruefstand p;
        ladeSinus (p, 440.0, 1.0, f.quellRate);
        p.stimmen.oktave = f.oktave;
        p.stimmen.slots[0].oktave = f.slotOktave;
        p.stimmen.slots[0].cent.store (f.cent);
        p.noteAn (f.note);
        const auto aus = p.rendere (9600);
        // Measured from sample 2400 on, after the start of the note. The tolerance of 0.2 percent
        // is about 3.5 cents, far less than the semitone between neighbouring notes.
        EXPECT_NEAR (testhilfe::tonhoehe (aus, rate, 0, 2400, 4800), f.hz, f.hz * 0.002) << "note " << f.note;
    }
}

TEST (SampleStimmen, GrundtonUeberschreibtDenDesKlangs)
{
    StimmenPruefstand p;
    ladeSinus (p, 440.0);
    // The sound itself carries root 60, so without this override note 72 would play at 880 Hz.
    p.stimmen.grundton = 72;
    p.noteAn (72);
    EXPECT_NEAR (testhilfe::tonhoehe (p.rendere (9600), rate, 0, 2400, 4800), 440.0, 1.0);
}

// Notes struck one after another: at most 16 voices play in normal mode and 32 when the slot is
// fixed; the voices they take over fade out in the pool without a click.
TEST (SampleStimmen, VierzigNotenStehlenOhneKnacks)
{
    // -1 stands for normal mode and 0 for a slot held fixed, which doubles the number of voices.
    for (const int fest : { -1, 0 })
    {
        StimmenPruefstand p;
        // A slow sine keeps the natural steps small, so a cut voice would stand out.
        p.ladeKlang (0, testhilfe::sinus (5.0, rate, 4 * 48000, 0.5f), rate);
        p.stimmen.festerSlot = fest;
        int hoechstens = 0;
        int imPool = 0;
        juce::AudioBuffer<float> alles (2, 40 * 256);
        for (int n = 0; n < 40; ++n)
        {
            p.noteAn (48 + n % 40, 1.0f, 0);
            // The counts are taken one sample after the strike, while the taken voice is still
            // fading. A steal fade lasts 192 samples and would be over by the end of the 256.
            const auto a = p.block (1);
            hoechstens = std::max (hoechstens, p.spielendeStimmen());
            imPool = std::max (imPool, p.aktiveImPool());
            const auto rest = p.block (255);
            for (int k = 0; k < 2; ++k)
            {
                alles.copyFrom (k, n * 256, a, k, 0, 1);
                alles.copyFrom (k, n * 256 + 1, rest, k, 0, 255);
            }
        }
        // The largest step between neighbouring samples across all the strikes; a voice cut at
        // full level would show up here.
        const float sprung = std::max (testhilfe::groessterSprung (alles, 0), testhilfe::groessterSprung (alles, 1));
        EXPECT_EQ (hoechstens, fest < 0 ? 16 : 32);
        EXPECT_GT (imPool, 0);
        EXPECT_LT (sprung, 0.06f) << "fixed slot " << fest;

        // Struck in one moment: the later notes take over voices that never sounded.
        StimmenPruefstand q;
        q.ladeKlang (0, testhilfe::sinus (5.0, rate, 4 * 48000, 0.5f), rate);
        q.stimmen.festerSlot = fest;
        for (int n = 0; n < 40; ++n)
            q.noteAn (48 + n);
        const auto akkord = q.rendere (4800);
        EXPECT_EQ (q.spielendeStimmen(), fest < 0 ? 16 : 32);
        EXPECT_LT (testhilfe::groessterSprung (akkord, 0), 0.06f);
    }
}

TEST (SampleStimmen, SiebzehnteNoteStiehltDieAeltesteMitVierMs)
{
    StimmenPruefstand p;
    ladeSinus (p, 220.0, 2.0);
    // The 64 samples between strikes give the notes different ages, so note 40 is clearly the
    // oldest.
    for (int n = 0; n < 16; ++n)
    {
        p.noteAn (40 + n);
        p.block (64);
    }
    p.noteAn (70);
    p.block (1);
    const auto* alt = stimmeMitNote (p.stimmen, 40, 32, 96);
    ASSERT_NE (alt, nullptr) << "the oldest voice moved to the pool";
    // 4 ms at 48 samples per ms.
    EXPECT_EQ (alt->ausblendLaenge, 192);
    EXPECT_EQ (stimmeMitNote (p.stimmen, 40), nullptr);
    EXPECT_NE (stimmeMitNote (p.stimmen, 70), nullptr);
    // With the single sample above this makes exactly the 192 of the fade, after which the place
    // in the pool must be free again.
    p.block (191);
    EXPECT_EQ (stimmeMitNote (p.stimmen, 40, 32, 96), nullptr);
}

TEST (SampleStimmen, VollerPoolSchneidetDieLeisere)
{
    StimmenPruefstand p;
    ladeSinus (p, 220.0, 2.0);
    p.noteAn (60, 1.0f);
    p.block (32);
    auto& s = p.stimmen;
    // A copy, not a reference, so the 64 fades start from the same state and have equal loudness.
    const auto laut = s.stimmen[0];
    for (int i = 0; i < 64; ++i)
        s.zumAusblenden (laut, 1000.0);
    EXPECT_EQ (p.aktiveImPool(), 64);

    // Differs from the pooled voices only in its velocity, so loudness alone decides which one is
    // cut.
    auto leise = laut;
    leise.anschlag = 0.1f;
    s.zumAusblenden (leise, 4.0); // quieter than everything in the pool: cut
    // The pool is full, and each entry still has velocity 1, so the quiet newcomer was dropped and
    // took no place.
    for (int i = 32; i < 96; ++i)
        EXPECT_EQ (s.stimmen[(size_t) i].anschlag, 1.0f);
}

TEST (SampleStimmen, NotenAusNachWiederholtemAnschlagImSelbenBlock)
{
    StimmenPruefstand p;
    ladeSinus (p, 220.0, 2.0);
    p.noteAn (60);
    p.block (128);
    // Strike and release share offset 10. The release has to end the voice of the first strike and
    // must leave the new one sounding.
    p.noteAn (60, 1.0f, 10);
    p.noteAus (60, 10); // belongs to the first strike
    p.block (128);

    int spielend = 0, losgelassen = 0;
    for (int i = 0; i < 32; ++i)
    {
        const auto& v = p.stimmen.stimmen[(size_t) i];
        if (! v.aktiv || v.note != 60)
            continue;
        (v.losgelassen ? losgelassen : spielend) += 1;
        if (! v.losgelassen)
        {
            // The new voice must not be marked as held before, or the release meant for the first
            // strike would reach it as well.
            EXPECT_FALSE (v.warGehalten);
        }
    }
    EXPECT_EQ (spielend, 1);
    EXPECT_EQ (losgelassen, 1);
    // The key still counts as held, because the second strike has not had its own release yet.
    EXPECT_TRUE (p.stimmen.gehalten[60]);

    p.noteAus (60);
    p.block (16);
    EXPECT_FALSE (p.stimmen.gehalten[60]);
}

TEST (SampleStimmen, KurzeFreigabeBlendetMitKurveAus)
{
    struct Fall
    {
        float releaseMs;
        int ausblendLaenge; // 0: the release stage runs instead
    };
    // Short releases run as a fade: 10 ms are 480 samples, and 2 ms and 0 are raised to 240, which
    // is 5 ms. At 50 ms no fade is set and the envelope's release stage does the work.
    const Fall faelle[] = { { 10.0f, 480 }, { 2.0f, 240 }, { 0.0f, 240 }, { 50.0f, 0 } };
    for (const auto& f : faelle)
    {
        StimmenPruefstand p;
        ladeSinus (p, 220.0, 2.0);
        p.stimmen.releaseMs = f.releaseMs;
        p.noteAn (60);
        p.block (256);
        p.noteAus (60);
        p.block (1);
        // A reference to the live record, so the check after the fade sees the voice's later
        // state.
        const auto& v = p.stimmen.stimmen[0];
        ASSERT_TRUE (v.losgelassen);
        EXPECT_EQ (v.ausblendLaenge, f.ausblendLaenge) << f.releaseMs;
        if (f.ausblendLaenge == 0)
        {
            EXPECT_EQ (v.huelle.stufe, kvo::Huellkurve::ausklang);
        }
        const int dauer = f.ausblendLaenge > 0 ? f.ausblendLaenge : static_cast<int> (f.releaseMs * 48);
        // Two samples beyond the nominal length leave room for the step that switches the voice
        // off.
        p.block (dauer + 2);
        EXPECT_FALSE (v.aktiv) << f.releaseMs;
    }
}

TEST (SampleStimmen, TonhoehenbeugungUndVibrato)
{
    struct Fall
    {
        // The 14-bit wheel position: 8192 is the centre, and the two ends reach an octave up and
        // down.
        int rad;
        double halbtoene;
    };
    for (const auto f : { Fall { 16383, 12.0 }, Fall { 0, -12.0 }, Fall { 8192, 0.0 } })
    {
        StimmenPruefstand p;
        ladeSinus (p, 440.0, 2.0);
        p.biegen (f.rad);
        p.noteAn (60);
        // The bend glides to its target, so the render is long enough for it to land exactly
        // there, and the pitch is measured from sample 14400 on.
        const auto aus = p.rendere (24000);
        EXPECT_DOUBLE_EQ (p.stimmen.tonJetzt, f.halbtoene);
        const double hz = 440.0 * std::pow (2.0, f.halbtoene / 12.0);
        EXPECT_NEAR (testhilfe::tonhoehe (aus, rate, 0, 14400, 4800), hz, hz * 0.003);
    }

    // The mod wheel sets the vibrato depth; the pitch then swings around the note.
    StimmenPruefstand p;
    ladeSinus (p, 440.0, 3.0);
    p.controller (1, 127);
    p.noteAn (60);
    // Stops 4800 samples short of the three-second sound, so its end stays out of the measurement.
    const auto aus = p.rendere (3 * 48000 - 4800);
    EXPECT_DOUBLE_EQ (p.stimmen.vibratoZiel, 50.0);
    double tiefste = 1e9, hoechste = 0.0;
    // Skips the first two seconds, in which the vibrato depth builds up, then measures overlapping
    // windows of 1200 samples, each holding about eleven periods.
    for (int start = 96000; start + 1200 < aus.getNumSamples(); start += 600)
    {
        const double hz = testhilfe::tonhoehe (aus, rate, 0, start, 1200);
        tiefste = std::min (tiefste, hz);
        hoechste = std::max (hoechste, hz);
    }
    // A depth of 50 cents each way spans 100 cents. A window averages over part of the swing and
    // sees less, so the range from 60 to 110 cents is accepted.
    EXPECT_GT (hoechste / tiefste, std::pow (2.0, 60.0 / 1200.0)); // swings of well over half a semitone
    EXPECT_LT (hoechste / tiefste, std::pow (2.0, 110.0 / 1200.0));
}

// While the pitch moves the engine works in sub-blocks; the host's block size must not change
// the sound.
TEST (SampleStimmen, BlockgroesseAendertDenKlangNicht)
{
    auto lauf = [] (int blockGroesse) {
        StimmenPruefstand p;
        ladeSinus (p, 330.0, 1.0);
        // Vibrato and pitch both start away from their targets, so the sub-blocks are in use. The
        // loop keeps the one-second sound playing through the two seconds rendered.
        p.stimmen.vibratoZiel = 30.0;
        p.stimmen.tonZiel = 2.0;
        p.stimmen.schleife = true;
        p.noteAn (60);
        p.noteAn (67);
        return p.rendere (96000, blockGroesse);
    };
    // 64 and 1000 divide the time differently from 512, so a result that depended on the host's
    // block boundaries would change the checksum.
    const auto a = lauf (512), b = lauf (64), c = lauf (1000);
    EXPECT_EQ (kvo::audioPruefwert (a), kvo::audioPruefwert (b));
    EXPECT_EQ (kvo::audioPruefwert (a), kvo::audioPruefwert (c));
}

TEST (SampleStimmen, BlendGewichteUndTrockenpegel)
{
    struct Fall
    {
        std::array<float, 5> gewichte;
        std::array<float, 5> spur;
        float trocken;
    };
    const float h = std::sqrt (0.5f);
    // A track level is the square root of its weight, so 0.5 gives 0.7071. Two such levels sum to
    // 1.414 and are brought down to 0.5 each. The dry level falls as the weight rises, to 0.7071
    // at 0.5, but stops at 0.3 for weight 1. Weights of 2 and -1 act like 1 and 0.
    const Fall faelle[] = {
        { { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, 1.0f },
        { { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, 0.3f },
        { { 0.5f, 0, 0, 0, 0 }, { h, 0, 0, 0, 0 }, h },
        { { 0.5f, 0.5f, 0, 0, 0 }, { 0.5f, 0.5f, 0, 0, 0 }, h }, // sum above 1 is normalised
        { { 2.0f, -1.0f, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, 0.3f },   // weights are clamped
    };
    for (const auto& f : faelle)
    {
        kvo::SampleStimmen s;
        s.blendGewichte = f.gewichte;
        s.berechneBlendPegel();
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (s.blendPegel[k], f.spur[k], 1e-6f);
        EXPECT_NEAR (s.trockenPegel, f.trocken, 1e-6f);
    }
}

TEST (SampleStimmen, BlendSpurMischtSichUnterDenKlang)
{
    const auto quelle = testhilfe::sinus (440.0, rate, 48000, 0.5f);
    // Both runs differ only in the tracks and the first weight, so any difference in the output
    // comes from the blend.
    auto lauf = [&] (bool mitSpuren, float gewicht) {
        StimmenPruefstand p;
        p.ladeKlang (0, quelle, rate);
        if (mitSpuren)
            p.stimmen.setBlendSpuren (kvo::baueBlendSpuren ({ &quelle, nullptr, nullptr, nullptr, nullptr }, rate, {}));
        p.stimmen.blendGewichte = { gewicht, 0, 0, 0, 0 };
        p.stimmen.berechneBlendPegel();
        p.noteAn (60);
        return p.rendere (24000);
    };
    const auto allein = lauf (false, 0.0f);
    // Weights 0: exactly the main sound.
    EXPECT_EQ (kvo::audioPruefwert (lauf (true, 0.0f)), kvo::audioPruefwert (allein));
    // Weight 1 on a copy of the sound: 0.3 dry plus the track at the sound's own loudness.
    const auto gemischt = lauf (true, 1.0f);
    // The track is in phase with the sound, so the levels add directly: 0.3 plus 1.0 gives 1.3. A
    // time shift between them would lower the sum.
    EXPECT_NEAR (testhilfe::rms (gemischt, 0, 4800, 9600) / testhilfe::rms (allein, 0, 4800, 9600), 1.3f, 0.01f);
}

TEST (SampleStimmen, RueckwaertsEndetAmBereichsanfang)
{
    StimmenPruefstand p;
    ladeSinus (p, 440.0, 0.5);
    p.stimmen.rueckwaerts = true;
    // Half of the 24000 samples, so the range runs from 12000 to the end and is played downwards
    // from there.
    p.stimmen.startAnteil = 0.5f;
    p.noteAn (60);
    p.block (512);
    const auto& v = p.stimmen.stimmen[0];
    ASSERT_TRUE (v.rueckwaerts);
    EXPECT_EQ (v.bereichAnfang, 12000);
    EXPECT_LT (v.position, 23999.0);
    // Together with the first 512 samples this is more than the 12000 in the range, so the voice
    // must have finished and its position must rest at the range start.
    const auto aus = p.rendere (12000);
    EXPECT_FALSE (v.aktiv);
    EXPECT_LT (v.position, 12001.0);
    EXPECT_GE (v.position, 11999.0);
    EXPECT_GT (testhilfe::rms (aus), 0.1f);
    // It fades into its end instead of stopping on a loud sample.
    EXPECT_LT (testhilfe::groessterSprung (aus, 0), 0.06f);
}

TEST (SampleStimmen, AlleAbblendenVerkuerztLaufendesAusblenden)
{
    StimmenPruefstand p;
    ladeSinus (p, 220.0, 2.0);
    p.noteAn (60);
    p.block (64);
    auto& s = p.stimmen;
    // Puts a copy into the pool while voice 0 plays on, so one call later has to handle both a
    // running fade and a sounding voice.
    s.zumAusblenden (s.stimmen[0], 20.0);
    const auto& pool = s.stimmen[32];
    ASSERT_EQ (pool.ausblendLaenge, 960);
    p.block (480);
    ASSERT_EQ (pool.ausblendRest, 480);
    s.noteAn (64, 1.0f, -1, 0.0);
    s.alleAbblenden(); // the new voice has not played yet: it goes at once
    EXPECT_EQ (pool.ausblendLaenge, 192);
    // The fade was half done, 480 of 960, and stays half done at 96 of 192. Keeping the proportion
    // keeps its level, so shortening it makes no click.
    EXPECT_EQ (pool.ausblendRest, 96);
    EXPECT_EQ (s.stimmen[0].ausblendLaenge, 192);
    EXPECT_FALSE (stimmeMitNote (s, 64) != nullptr);
    // Enough for both the shortened fade and the new one on voice 0.
    p.block (192);
    EXPECT_EQ (s.aktiveStimmen(), 0);
    EXPECT_FALSE (s.gehalten[60]);
}

TEST (SampleStimmen, SchleifeKlingtUeberDasEndeOhneKnacks)
{
    for (const bool rueckwaerts : { false, true })
    {
        StimmenPruefstand p;
        // 0.3 s of a sine whose period does not divide the loop: the wrap needs the crossfade.
        ladeSinus (p, 97.3, 0.3);
        p.stimmen.schleife = true;
        p.stimmen.rueckwaerts = rueckwaerts;
        p.noteAn (60);
        // The sound has 14400 samples, so this render passes the loop point several times.
        const auto aus = p.rendere (48000);
        const auto& v = p.stimmen.stimmen[0];
        EXPECT_TRUE (v.aktiv);
        EXPECT_TRUE (v.geschleift);
        // Looks at the last 8000 samples, long after a voice without a loop would have fallen
        // silent.
        EXPECT_GT (testhilfe::rms (aus, 0, 40000, 8000), 0.2f);
        EXPECT_LT (testhilfe::groessterSprung (aus, 0), 0.02f) << (rueckwaerts ? "backwards" : "forwards");

        // Switching the loop off lets the voice run out to the end of its range.
        p.stimmen.schleife = false;
        // Longer than the whole sound, so wherever the voice stands when the loop is switched off,
        // it reaches its end within this render.
        const auto rest = p.rendere (20000);
        EXPECT_FALSE (v.aktiv);
        EXPECT_LT (testhilfe::groessterSprung (rest, 0), 0.02f);
    }
}

TEST (SampleStimmen, BeschnittenerBereichBeginntUndEndetWeich)
{
    StimmenPruefstand p;
    ladeSinus (p, 440.0, 1.0, rate, 0.9f);
    p.stimmen.startAnteil = 0.2513f; // starts mid-cycle
    p.stimmen.endeAnteil = 0.4087f;
    // Without an attack the envelope opens at once, so the cut at mid-cycle has to be softened by
    // the short fade-in.
    p.stimmen.attackMs = 0.0f;
    p.stimmen.einblendStandard = 1;
    p.noteAn (60);
    // The range covers about 7555 samples, so the voice ends inside this render and both edges are
    // measured.
    const auto aus = p.rendere (12000);
    EXPECT_FALSE (p.stimmen.stimmen[0].aktiv);
    // The steepest step of the sine itself, 2 pi times 440 / 48000 times 0.9, about 0.052. The
    // edges may reach 1.5 times that, about 0.078.
    const float natuerlich = static_cast<float> (2.0 * juce::MathConstants<double>::pi * 440.0 / rate * 0.9);
    EXPECT_LT (testhilfe::groessterSprung (aus, 0), natuerlich * 1.5f);
}

TEST (SampleStimmen, HuellkurveFolgtIhrenStufen)
{
    struct Fall
    {
        float attack, decay, sustain;
        int nachSamples;
        float stand;
        int stufe;
    };
    // Times are in ms at 48 samples each. An attack of 0 still uses one step to reach 1, so 2401
    // steps are that one plus half of the 4800 in a 100 ms decay, which falls from 1 to 0.75 on
    // its way to 0.5.
    const Fall faelle[] = {
        { 0.0f, 0.0f, 1.0f, 1, 1.0f, kvo::Huellkurve::abfall },
        { 50.0f, 0.0f, 1.0f, 1200, 0.5f, kvo::Huellkurve::anstieg },  // linear above 20 ms
        { 10.0f, 0.0f, 1.0f, 240, 0.5f, kvo::Huellkurve::anstieg },   // smootherstep: half way is half
        { 10.0f, 0.0f, 1.0f, 48, 0.00856f, kvo::Huellkurve::anstieg }, // glattStufe (0.1)
        { 0.0f, 100.0f, 0.5f, 2401, 0.75f, kvo::Huellkurve::abfall },   // linear decay, half way
        { 0.0f, 10.0f, 0.5f, 241, 0.75f, kvo::Huellkurve::abfall },     // short decay is curved
        { 0.0f, 10.0f, 0.5f, 1000, 0.5f, kvo::Huellkurve::halten },
    };
    for (const auto& f : faelle)
    {
        kvo::Huellkurve h;
        h.attack = f.attack;
        h.decay = f.decay;
        h.sustain = f.sustain;
        h.stand = 0.0f;
        h.stufe = kvo::Huellkurve::anstieg;
        // Set by hand because the test puts the envelope into its attack stage itself; below 20 ms
        // the curved attack applies.
        h.attackGlatt = f.attack < 20.0f;
        for (int i = 0; i < f.nachSamples; ++i)
            h.schritt();
        EXPECT_NEAR (h.stand, f.stand, 2e-3f) << f.attack << "/" << f.decay << " after " << f.nachSamples;
        EXPECT_EQ (h.stufe, f.stufe);
    }

    kvo::Huellkurve aus;
    aus.sustain = 0.5f;
    aus.stand = 0.5f;
    aus.release = 100.0f;
    aus.stufe = kvo::Huellkurve::ausklang;
    // The release falls at the rate that would take full level to zero in 4800 samples, so from
    // 0.5 it needs 2400. One step earlier it is still above zero; the two further steps allow for
    // rounding before it rests.
    for (int i = 0; i < 2399; ++i)
        aus.schritt();
    EXPECT_GT (aus.stand, 0.0f);
    aus.schritt();
    aus.schritt();
    EXPECT_EQ (aus.stufe, kvo::Huellkurve::ruhe);
}

TEST (SampleStimmen, LeererSlotVerstummtSofort)
{
    StimmenPruefstand p;
    // Slot 0 holds no sound here. The strike must neither leave a voice occupied nor put anything
    // into the output.
    p.noteAn (60);
    const auto aus = p.block (256);
    EXPECT_EQ (p.stimmen.aktiveStimmen(), 0);
    EXPECT_EQ (testhilfe::spitze (aus), 0.0f);
}

TEST (SampleStimmen, RenderpfadOhneAllokationUndSperre)
{
    StimmenPruefstand p;
    const auto quelle = testhilfe::sinus (440.0, rate, 48000, 0.5f);
    p.ladeKlang (0, quelle, rate);
    p.ladeKlang (1, testhilfe::rauschen (4, 24000), rate);
    p.stimmen.setBlendSpuren (kvo::baueBlendSpuren ({ &quelle, &quelle, nullptr, nullptr, nullptr }, rate, { 10.0f, 0, 0, 0, 0 }));
    p.stimmen.setSliceSatz (kvo::baueSliceSatz (48000));
    p.stimmen.blendGewichte = { 0.5f, 0.7f, 0, 0, 0 };
    p.stimmen.blendZufallMaske = 3;
    p.stimmen.schleife = true;
    p.stimmen.zufall = 0.9f;
    p.stimmen.mehrfach = true;
    p.stimmen.slotAnzahl = 1;
    p.stimmen.vibratoZiel = 20.0;
    p.stimmen.tonZiel = 1.0;
    p.gleiten = 0.3f;
    // Allocated before the guarded section, like the sounds, tracks and slices above.
    juce::AudioBuffer<float> aus (2, 512);
    auto& s = p.stimmen;
    VORNA_ERWARTE_ECHTZEITSICHER ({
        for (int runde = 0; runde < 40; ++runde)
        {
            aus.clear();
            // Switching slices each round takes both kinds of note start through the guarded code.
            s.slicesAn = runde % 2 == 0;
            // The third argument is the note struck one round earlier, or -1 in the first round,
            // which has none.
            s.noteAn (40 + runde, 0.8f, runde > 0 ? 39 + runde : -1, 0.1);
            s.rendere (aus, 0, 256);
            // Releases the note struck two rounds before: round 3 ends note 41 from round 1. In
            // round 0 the note 38 was never struck, so a release without a matching voice is
            // covered too.
            if (runde % 3 == 0)
                s.noteAus (38 + runde);
            s.rendere (aus, 256, 256);
        }
        s.alleAbblenden();
        s.rendere (aus, 0, 512);
    });
}
