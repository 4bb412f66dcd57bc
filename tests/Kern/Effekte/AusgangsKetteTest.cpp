// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/AusgangsKette.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using testhilfe::AusgangsKette;
using testhilfe::KettenWerte;

constexpr double rate = 48000.0;
constexpr float keineZahl = std::numeric_limits<float>::quiet_NaN();
constexpr float unendlich = std::numeric_limits<float>::infinity();

juce::AudioBuffer<float> ton (float pegel, int frames, double hz = 330.0)
{
    return testhilfe::sinus (hz, rate, frames, pegel);
}

// Every effect audibly on; playback filters and bells only when asked for.
KettenWerte allesAn (bool mitFiltern)
{
    KettenWerte w;
    w.chorus = 0.5f;
    w.echo = 0.4f;
    w.echoRueck = 0.6f;
    w.echoNotenwert = 1;
    w.saettigung = 0.5f;
    w.hall = 0.5f;
    w.hallGroesse = 0.7f;
    if (mitFiltern)
    {
        w.hochpassHz = 40.0f;
        w.tiefpassHz = 12000.0f;
        w.glockeHz = { 300.0f, 3000.0f };
        w.glockeDb = { 4.0f, -3.0f };
    }
    return w;
}

void setze (AusgangsKette& k, const KettenWerte& w)
{
    k.werte = w;
    k.bereite();
}

void kopiereHinein (juce::AudioBuffer<float>& ziel, int position, const juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < 2; ++c)
        ziel.copyFrom (c, position, block, c, 0, block.getNumSamples());
}

juce::AudioBuffer<float> laufe (AusgangsKette& k, int bloecke, int frames)
{
    juce::AudioBuffer<float> alles (2, bloecke * frames), p (2, frames);
    for (int b = 0; b < bloecke; ++b)
    {
        k.verarbeite (p);
        kopiereHinein (alles, b * frames, p);
    }
    return alles;
}

bool abHierStill (const juce::AudioBuffer<float>& b, int ab)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = ab; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

// The cross-fade picks the source: with no sampler sound loaded, a held note is silent while the
// sampler is chosen and sounds once the granular voice is, and falls silent again on the way back.
TEST (AusgangsKette, KreuzblendeWaehltZwischenSamplerUndGranular)
{
    AusgangsKette k (rate, 512);
    k.ladeGranularQuelle (ton (0.5f, 48000, 220.0));
    k.stimmen.noteAn (60, 1.0f);
    EXPECT_EQ (testhilfe::spitze (laufe (k, 20, 512)), 0.0f);

    k.werte.granularAnteil = 1.0f;
    const auto granular = laufe (k, 20, 512);
    EXPECT_GT (testhilfe::rms (granular, -1, 5120), 0.01f);

    k.werte.granularAnteil = 0.0f;
    const auto zurueck = laufe (k, 20, 512);
    EXPECT_EQ (testhilfe::spitze (zurueck, -1, 4 * 512), 0.0f) << "25 ms after the switch only the sampler is heard";
}

// With every effect at zero and the filters off the chain is transparent: the output is the
// voice output, delayed by exactly the reported latency, for any block size.
TEST (AusgangsKette, OhneEffekteIstSieDieStimmeUmDieLatenzVerzoegert)
{
    for (const int block : { 512, 97 })
    {
        AusgangsKette k (rate, 512);
        testhilfe::StimmenPruefstand bezug (rate);
        for (auto* s : { &k.stimmen, &bezug })
        {
            s->ladeKlang (0, ton (0.4f, 9600), rate);
            s->noteAn (60, 0.9f, 30);
            s->noteAn (67, 0.7f, 31);
        }
        const int bloecke = 24000 / block;
        juce::AudioBuffer<float> aus (2, bloecke * block), erwartet (2, bloecke * block), p (2, block);
        for (int b = 0; b < bloecke; ++b)
        {
            if (b == 10)
                for (auto* s : { &k.stimmen, &bezug })
                    s->noteAus (60, 5);
            k.verarbeite (p);
            kopiereHinein (aus, b * block, p);
            kopiereHinein (erwartet, b * block, bezug.block (block));
        }
        const int d = k.latenz();
        ASSERT_GT (d, 0);
        ASSERT_GT (testhilfe::spitze (erwartet), 0.1f);
        ASSERT_LT (testhilfe::spitze (erwartet), kvo::Begrenzer::knie) << "the voices alone must stay linear";
        EXPECT_EQ (testhilfe::spitze (aus, -1, 0, d), 0.0f) << "block " << block;
        for (int c = 0; c < 2; ++c)
            for (int i = d; i < aus.getNumSamples(); ++i)
                ASSERT_EQ (aus.getSample (c, i), erwartet.getSample (c, i - d)) << "block " << block << " frame " << i;
    }
}

// The wet path of the saturation is aligned with its dry path, so the reported latency holds with
// saturation on at every oversampling factor: the output correlates best with the input at it.
TEST (AusgangsKette, LatenzGiltMitSaettigungBeiJederUeberabtastung)
{
    for (const int faktor : { 1, 2, 3 })
    {
        AusgangsKette k (rate, 512);
        auto w = KettenWerte {};
        w.saettigung = 0.7f;
        w.ueberabtastung = faktor;
        setze (k, w);
        const int frames = 512 * 40;
        const auto ein = testhilfe::rauschen (7, frames, 0.05f);
        auto aus = ein;
        for (int pos = 0; pos < frames; pos += 512)
        {
            juce::AudioBuffer<float> stueck (aus.getArrayOfWritePointers(), 2, pos, 512);
            k.verarbeiteKette (stueck);
        }
        int besterVersatz = -1;
        double beste = -1.0;
        for (int versatz = 0; versatz < k.latenz() + 64; ++versatz)
        {
            double summe = 0.0;
            for (int i = 4800; i < frames - versatz; ++i)
                summe += static_cast<double> (ein.getSample (0, i)) * aus.getSample (0, i + versatz);
            if (summe > beste)
            {
                beste = summe;
                besterVersatz = versatz;
            }
        }
        // The curve's own anti-alias and emphasis filters add about a sample of group delay.
        EXPECT_NEAR (besterVersatz, k.latenz(), 2) << "factor " << faktor;
    }
}

// A non-finite sample in the voice output: that block is cleared behind the reverb, so after the
// limiter's delay it is silent and finite; chorus, delay, saturation and reverb are reset, so the
// delay and reverb tails are gone in the next block (a twin chain without the fault still rings);
// later notes sound again (a chorus left with a poisoned filter would stay silent).
TEST (AusgangsKette, NichtEndlicheStimmeLeertDenBlockUndSetztDieEffekteZurueck)
{
    struct Fall
    {
        const char* name;
        float wert;
        KettenWerte werte;
        bool schweifPruefen; // only where the twin keeps a tail to compare with
    };
    auto ohneSaettigung = allesAn (false);
    ohneSaettigung.saettigung = 0.0f;
    auto nurChorus = KettenWerte {};
    nurChorus.chorus = 0.6f;
    const std::vector<Fall> faelle {
        { "NaN, all effects", keineZahl, allesAn (false), true },
        { "+Inf, all effects", unendlich, allesAn (false), true },
        { "-Inf, no saturation", -unendlich, ohneSaettigung, true },
        { "NaN, no saturation", keineZahl, ohneSaettigung, true },
        { "NaN, chorus only", keineZahl, nurChorus, false },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.name);
        AusgangsKette k (rate, 512), zwilling (rate, 512);
        juce::AudioBuffer<float> p (2, 512), q (2, 512);
        for (auto* kette : { &k, &zwilling })
        {
            setze (*kette, fall.werte);
            kette->stimmen.ladeKlang (0, ton (0.5f, 2400), rate);
            kette->stimmen.noteAn (60, 1.0f, 10);
            laufe (*kette, 2, 512);
            kette->stimmen.noteAus (60);
            laufe (*kette, 18, 512);
        }

        k.rendereStimmen (p);
        zwilling.rendereStimmen (q);
        p.setSample (0, 100, fall.wert);
        p.setSample (1, 300, fall.wert);
        k.verarbeiteKette (p);
        zwilling.verarbeiteKette (q);

        EXPECT_EQ (k.nichtEndlichNachHall, 1u);
        EXPECT_EQ (k.nichtEndlichNachBegrenzer, 0u);
        EXPECT_EQ (zwilling.nichtEndlichNachHall, 0u);
        EXPECT_TRUE (testhilfe::alleEndlich (p));
        EXPECT_TRUE (abHierStill (p, k.begrenzer.getVerzoegerung()));

        k.verarbeite (p);
        zwilling.verarbeite (q);
        EXPECT_TRUE (testhilfe::alleEndlich (p));
        if (fall.schweifPruefen)
        {
            const float schweif = testhilfe::rms (q);
            ASSERT_GT (schweif, 1.0e-3f) << "the twin must still ring, or the test shows nothing";
            EXPECT_LT (testhilfe::rms (p), 1.0e-3f * schweif);
        }

        k.stimmen.noteAn (64, 1.0f);
        const auto spaeter = laufe (k, 8, 512);
        EXPECT_TRUE (testhilfe::alleEndlich (spaeter));
        EXPECT_GT (testhilfe::rms (spaeter), 0.02f) << "a later note must sound";
        EXPECT_EQ (k.nichtEndlichNachHall, 1u);
    }
}

// A unit behind the first check turning non-finite (here a filter state): the second check
// clears the whole block and resets equaliser, playback filters and limiter; the held note is
// heard again right after.
TEST (AusgangsKette, NichtEndlicherFilterzustandLeertDenBlockHinterDemBegrenzer)
{
    struct Fall
    {
        const char* name;
        std::function<void (Filterpaar&)> vergifte;
    };
    const std::vector<Fall> faelle {
        { "high-pass state NaN", [] (Filterpaar& f) { f.hochpass.sektion[0].s1 = keineZahl; } },
        { "bell state +Inf", [] (Filterpaar& f) { f.glocken[1].sektion[1].s2 = unendlich; } },
        { "low-pass state NaN", [] (Filterpaar& f) { f.tiefpass.sektion[1].s2 = keineZahl; } },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.name);
        AusgangsKette k (rate, 512);
        setze (k, allesAn (true));
        k.stimmen.ladeKlang (0, ton (0.4f, 96000), rate);
        k.stimmen.noteAn (60, 1.0f);
        ASSERT_GT (testhilfe::rms (laufe (k, 10, 512)), 0.02f);

        fall.vergifte (k.filter);
        juce::AudioBuffer<float> p (2, 512);
        k.verarbeite (p);
        EXPECT_EQ (k.nichtEndlichNachBegrenzer, 1u);
        EXPECT_EQ (k.nichtEndlichNachHall, 0u);
        EXPECT_TRUE (abHierStill (p, 0));

        const auto danach = laufe (k, 4, 512);
        EXPECT_TRUE (testhilfe::alleEndlich (danach));
        EXPECT_GT (testhilfe::rms (danach, -1, 512), 0.02f) << "the held note must be heard again";
        EXPECT_EQ (k.nichtEndlichNachBegrenzer, 1u);
    }
}

// However hot the voices and however high the output gain, nothing leaves the chain above the
// limiter's ceiling; each case drives the limiter well into gain reduction.
TEST (AusgangsKette, AusgangBleibtUnterDerDecke)
{
    struct Fall
    {
        const char* name;
        float pegel, saettigung, hall, echo, rueck;
    };
    const std::vector<Fall> faelle {
        { "dry, unity gain", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "saturated, gain 4", 4.0f, 1.0f, 0.3f, 0.3f, 0.5f },
        { "full reverb and delay, gain 16", 16.0f, 0.0f, 1.0f, 1.0f, 0.98f },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.name);
        AusgangsKette k (rate, 512);
        auto w = allesAn (true);
        w.ausgangsPegel = fall.pegel;
        w.saettigung = fall.saettigung;
        w.hall = fall.hall;
        w.echo = fall.echo;
        w.echoRueck = fall.rueck;
        w.glockeDb = { 18.0f, 12.0f };
        setze (k, w);
        k.stimmen.ladeKlang (0, ton (1.0f, 48000, 110.0), rate);
        for (int n = 0; n < 32; ++n)
            k.stimmen.noteAn (36 + n, 1.0f, n);

        float spitze = 0.0f, kleinsteVerstaerkung = 1.0f;
        juce::AudioBuffer<float> p (2, 512);
        for (int b = 0; b < 200; ++b)
        {
            if (b == 100)
                for (int n = 0; n < 32; ++n)
                    k.stimmen.noteAus (36 + n);
            k.verarbeite (p);
            ASSERT_TRUE (testhilfe::alleEndlich (p));
            spitze = std::max (spitze, testhilfe::spitze (p));
            kleinsteVerstaerkung = std::min (kleinsteVerstaerkung, k.begrenzer.getKleinsteVerstaerkung());
        }
        EXPECT_LE (spitze, kvo::Begrenzer::decke);
        EXPECT_LT (kleinsteVerstaerkung, 0.5f) << "the case must push the limiter";
    }
}

// The whole block path, with every unit busy, voices stolen and released, the cross-fade to the
// granular voice and both non-finite repairs, neither allocates nor blocks.
TEST (AusgangsKette, VerarbeitungIstEchtzeitsicher)
{
    AusgangsKette k (rate, 512);
    setze (k, allesAn (true));
    k.werte.pingPong = true;
    k.stimmen.ladeKlang (0, ton (0.5f, 24000), rate);
    k.ladeGranularQuelle (ton (0.5f, 48000, 220.0));
    k.stimmen.midi.ensureSize (4096);
    juce::AudioBuffer<float> p (2, 512);

    for (int b = 0; b < 120; ++b)
    {
        if (b < 40)
            k.stimmen.noteAn (40 + b, 0.8f, (b * 37) % 512);
        if (b >= 20 && b < 60)
            k.stimmen.noteAus (40 + b - 20, (b * 11) % 512);
        if (b == 30)
            k.stimmen.biegen (12000, 100);
        if (b == 35)
            k.stimmen.controller (1, 90, 200);
        if (b == 50)
            k.werte.granularAnteil = 1.0f;
        if (b == 70)
            k.stimmen.noteAn (60, 1.0f, 0);
        if (b == 90)
            k.werte.granularAnteil = 0.0f;

        if (b == 80)
        {
            auto mitFehler = [&]
            {
                k.rendereStimmen (p);
                p.setSample (0, 10, keineZahl);
                k.verarbeiteKette (p);
            };
            VORNA_ERWARTE_ECHTZEITSICHER (mitFehler());
        }
        else
        {
            if (b == 100)
                k.filter.hochpass.sektion[1].s1 = keineZahl;
            VORNA_ERWARTE_ECHTZEITSICHER (k.verarbeite (p));
        }
    }
    EXPECT_EQ (k.nichtEndlichNachHall, 1u);
    EXPECT_EQ (k.nichtEndlichNachBegrenzer, 1u);
}

namespace
{
// Denormal-operand flag of the floating-point unit, cleared before and read after each block.
// Only raised when denormal inputs are not read as 0 (`AusgangsKette::denormaleAlsNull` off).
#if JUCE_USE_SSE_INTRINSICS
void loescheDenormalFlagge() { _mm_setcsr (_mm_getcsr() & ~0x3Fu); }
bool denormalFlagge() { return (_mm_getcsr() & 0x02u) != 0; }
#else
void loescheDenormalFlagge() {}
bool denormalFlagge() { return false; }
#endif

int subnormale (const juce::AudioBuffer<float>& p)
{
    int n = 0;
    for (int k = 0; k < p.getNumChannels(); ++k)
        for (int i = 0; i < p.getNumSamples(); ++i)
            n += std::fpclassify (p.getSample (k, i)) == FP_SUBNORMAL ? 1 : 0;
    return n;
}
}

// The denormal checks of the long runs must be able to fail: a denormal in the input shows in the
// flag when denormal inputs are not read as 0, and a denormal sample in a buffer is counted.
TEST (AusgangsKette, DenormalpruefungSchlaegtAn)
{
#if JUCE_USE_SSE_INTRINSICS
    for (const bool alsNull : { false, true })
    {
        AusgangsKette k (rate, 256);
        setze (k, allesAn (true));
        k.denormaleAlsNull = alsNull;
        auto p = testhilfe::gleichspannung (256, 1e-41f);
        loescheDenormalFlagge();
        k.verarbeiteKette (p);
        EXPECT_EQ (denormalFlagge(), ! alsNull) << alsNull;
    }
#endif
    EXPECT_EQ (subnormale (testhilfe::gleichspannung (16, 1e-41f)), 32);
    EXPECT_EQ (subnormale (testhilfe::gleichspannung (16, 1e-30f)), 0);
}

namespace
{
// Hours of offline audio, as fast as the machine runs: every effect on, mostly silence, a short
// note every ten minutes (two on a short run). Large blocks keep the per-block overhead out of the way. On a run of
// more than two hours the chorus, which holds no frame counter, rests between the first and the
// last hour: it costs a third of the time and its silent path only feeds its ring.
void dauerlauf (double stunden)
{
    constexpr int block = 8192;
    AusgangsKette k (rate, block);
    auto w = allesAn (true);
    w.pingPong = true;
    setze (k, w);
    k.stimmen.ladeKlang (0, ton (0.5f, 4800), rate);

    const auto bloecke = static_cast<std::int64_t> (std::llround (stunden * 3600.0 * rate / block));
    const double abstandS = stunden > 2.0 ? 600.0 : 120.0;
    const auto notenAbstand = static_cast<std::int64_t> (std::llround (abstandS * rate / block));
    juce::AudioBuffer<float> p (2, block);
    std::int64_t nichtEndlich = 0, zuLaut = 0, mitDenormalen = 0, subnormaleAusgabe = 0;
    // Flush to zero as in the callback, but denormal inputs not read as 0, so the flag shows
    // every denormal that reaches an operation (from a unit's state or from the output).
    k.denormaleAlsNull = false;
    std::vector<float> notenPegel;

    for (std::int64_t b = 0; b < bloecke; ++b)
    {
        if (stunden > 2.0)
        {
            const double stunde = static_cast<double> (b) * block / (3600.0 * rate);
            k.werte.chorus = stunde < 1.0 || stunde >= stunden - 1.0 ? w.chorus : 0.0f;
        }
        const auto phase = b % notenAbstand;
        if (phase == 0)
            k.stimmen.noteAn (60, 0.9f, 100);
        else if (phase == 1)
            k.stimmen.noteAus (60, 100);

        loescheDenormalFlagge();
        k.verarbeite (p);
        mitDenormalen += denormalFlagge() ? 1 : 0;
        subnormaleAusgabe += subnormale (p);
        nichtEndlich += testhilfe::alleEndlich (p) ? 0 : 1;
        zuLaut += testhilfe::spitze (p) > kvo::Begrenzer::decke ? 1 : 0;
        if (phase == 0)
            notenPegel.push_back (testhilfe::rms (p));
    }

    EXPECT_EQ (nichtEndlich, 0);
    EXPECT_EQ (zuLaut, 0);
    EXPECT_EQ (k.nichtEndlichNachHall, 0u);
    EXPECT_EQ (k.nichtEndlichNachBegrenzer, 0u);
    EXPECT_EQ (mitDenormalen, 0) << "blocks in which a denormal operand reached the FPU";
    EXPECT_EQ (subnormaleAusgabe, 0) << "denormal output samples";
    EXPECT_EQ (k.stimmen.stimmen.uhr, bloecke * block) << "the voices' clock";

    // After all those frames the counter-driven parts still work as on the first day: every note
    // sounds about as loud as the second (the first meets the level compensation still settling
    // from preparation; chorus, delay and reverb phases move each note by a dB or two), the
    // reverb size still glides, the limiter still limits.
    ASSERT_GE (notenPegel.size(), 3u);
    ASSERT_GT (notenPegel[1], 0.01f);
    for (size_t n = 2; n < notenPegel.size(); ++n)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (notenPegel[n] / notenPegel[1]), 0.0f, 3.0f) << "note " << n;

    k.werte.hallGroesse = 0.2f;
    laufe (k, 4, block);
    EXPECT_EQ (k.hall.groesseAktuell(), 0.2f);

    k.werte.ausgangsPegel = 8.0f;
    for (int n = 0; n < 8; ++n)
        k.stimmen.noteAn (48 + n * 3, 1.0f);
    float kleinste = 1.0f;
    for (int b = 0; b < 4; ++b)
    {
        k.verarbeite (p);
        EXPECT_LE (testhilfe::spitze (p), kvo::Begrenzer::decke);
        kleinste = std::min (kleinste, k.begrenzer.getKleinsteVerstaerkung());
    }
    EXPECT_LT (kleinste, 0.5f);
}
} // namespace

// Ten minutes in the normal suite; the full day (past 2^31 frames) is the test below.
TEST (AusgangsKette, DauerlaufOhneNaNUndDenormale)
{
    dauerlauf (1.0 / 6.0);
}

// 24 hours of audio at 48 kHz: about 4.1e9 frames, beyond every signed 32-bit frame counter.
// Takes minutes, so it carries its own name.
TEST (AusgangsKette, DauerlaufVierundzwanzigStundenLang)
{
    dauerlauf (24.0);
}
