// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SampleStimmen.h"
#include "processor/Ausgabekette.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/StilleVergleich.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr float keineZahl = std::numeric_limits<float>::quiet_NaN();
constexpr float unendlich = std::numeric_limits<float>::infinity();

float pegelDb (float rms) { return 20.0f * std::log10 (std::max (rms, 1.0e-12f)); }

// Runs `eingang` (or silence) through the chain block by block; the output, as long as the input.
juce::AudioBuffer<float> laufe (Ausgabekette& k, const juce::AudioBuffer<float>& eingang, int stueck = block,
                                const std::function<void (int)>& vorBlock = {})
{
    const juce::ScopedNoDenormals ohneDenormale;
    const int n = eingang.getNumSamples();
    juce::AudioBuffer<float> aus (2, n), p (2, stueck);
    for (int start = 0, b = 0; start < n; start += stueck, ++b)
    {
        const int m = std::min (stueck, n - start);
        for (int c = 0; c < 2; ++c)
            p.copyFrom (c, 0, eingang, std::min (c, eingang.getNumChannels() - 1), start, m);
        if (vorBlock)
            vorBlock (b);
        k.verarbeite (p, m);
        for (int c = 0; c < 2; ++c)
            aus.copyFrom (c, start, p, c, 0, m);
    }
    return aus;
}

juce::AudioBuffer<float> stille (double sekunden) { return testhilfe::stille (static_cast<int> (sekunden * rate)); }

int ersteStelleUeber (const juce::AudioBuffer<float>& b, int ab, float schwelle)
{
    for (int i = ab; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > schwelle)
            return i;
    return -1;
}

std::shared_ptr<const juce::AudioBuffer<float>> gleich (float wert, int frames)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::gleichspannung (frames, wert));
}
} // namespace

// The delay follows the note value and the tempo: the echo of an impulse lands that far behind it.
TEST (Ausgabekette, EchoZeitFolgtNotenwertUndTempo)
{
    struct Fall
    {
        int notenwert;
        double bpm;
        double ms;
    };
    for (const auto& f : { Fall { 2, 120.0, 500.0 }, Fall { 4, 20.0, 2000.0 }, Fall { 0, 300.0, 50.0 } })
    {
        SCOPED_TRACE (f.ms);
        Ausgabekette k;
        k.werte.echo = 1.0f;
        k.werte.echoRueck = 0.0f;
        k.werte.echoNotenwert = f.notenwert;
        k.werte.tempo = f.bpm;
        k.bereite (rate, block);
        laufe (k, stille (1.0)); // the delay time glides into place
        const auto aus = laufe (k, testhilfe::impuls (static_cast<int> (2.5 * rate), 0, 0.5f));
        const int direkt = ersteStelleUeber (aus, 0, 0.1f);
        ASSERT_EQ (direkt, k.latenz());
        const int echo = ersteStelleUeber (aus, direkt + 200, 0.05f);
        EXPECT_NEAR (echo - direkt, f.ms * rate / 1000.0, 2.0);
    }
}

// Every effect off: the chain is the fixed trim, delayed by the reported latency.
TEST (Ausgabekette, OhneEffekteVierDezibelLeiserUmDieLatenzVerzoegert)
{
    Ausgabekette k;
    k.bereite (rate, block);
    const auto ein = testhilfe::sinus (440.0, rate, 48000, 0.3f);
    const auto aus = laufe (k, ein);
    const int d = k.latenz();
    ASSERT_GT (d, 0);
    const int von = 4800, n = 38400;
    juce::AudioBuffer<float> verschoben (2, n);
    for (int c = 0; c < 2; ++c)
        verschoben.copyFrom (c, 0, aus, c, von + d, n);
    EXPECT_NEAR (pegelDb (testhilfe::rms (verschoben)) - pegelDb (testhilfe::rms (ein, -1, von, n)), -4.0f, 0.01f);
    float abweichung = 0.0f;
    for (int i = 0; i < n; ++i)
        abweichung = std::max (abweichung, std::abs (verschoben.getSample (0, i) - Ausgabekette::trim() * ein.getSample (0, von + i)));
    EXPECT_LT (abweichung, 1.0e-4f);
}

// Master volume: -60 dB is silence, just above it a thousandth; the output gain likewise at -100.
TEST (Ausgabekette, LautstaerkeUndAusgabeGain)
{
    struct Fall
    {
        float lautDb, gainDb, faktor;
    };
    for (const auto& f : { Fall { -60.0f, 0.0f, 0.0f }, Fall { -59.9f, 0.0f, 0.0010116f }, Fall { 0.0f, -100.0f, 0.0f },
                           Fall { -6.0f, 6.0f, 1.0f } })
    {
        SCOPED_TRACE (f.lautDb);
        Ausgabekette k;
        k.werte.lautstaerkeDb = f.lautDb;
        k.werte.ausgabeGainDb = f.gainDb;
        k.bereite (rate, block);
        const auto aus = laufe (k, testhilfe::gleichspannung (24000, 0.5f));
        const float erwartet = 0.5f * Ausgabekette::trim() * f.faktor;
        for (int i : { 12000, 23999 })
            if (f.faktor == 0.0f)
                EXPECT_EQ (aus.getSample (0, i), 0.0f);
            else
                EXPECT_NEAR (aus.getSample (0, i), erwartet, 2.0e-3f * erwartet);
    }
}

// The high-pass switches on from 0.5 Hz and fades in over 5 ms; a bell band set from 0 dB starts
// at its new frequency and, set back, fades out and switches off.
TEST (Ausgabekette, HochpassUndGlockeSchaltenWieVerlangt)
{
    Ausgabekette k;
    k.bereite (rate, block);
    const auto ein = testhilfe::sinus (300.0, rate, 120, 0.2f);
    k.werte.hochpassHz = 0.4f;
    laufe (k, ein, 120);
    EXPECT_FALSE (k.filter.hochpass.an);
    EXPECT_EQ (k.filter.hochpass.mischung, 0.0f);
    k.werte.hochpassHz = 0.5f;
    laufe (k, ein, 120);
    EXPECT_TRUE (k.filter.hochpass.an);
    EXPECT_NEAR (k.filter.hochpass.mischung, 0.5f, 0.01f); // 120 of 240 samples
    laufe (k, ein, 120);
    EXPECT_NEAR (k.filter.hochpass.mischung, 1.0f, 1.0e-5f);

    auto& band = k.filter.glocken[0];
    k.werte.glockeHz[0] = 2000.0f;
    k.werte.glockeDb[0] = 6.0f;
    laufe (k, ein, 120);
    EXPECT_DOUBLE_EQ (band.aktLog, std::log2 (2000.0));
    EXPECT_TRUE (Filterpaar::istAktiv (band));
    k.werte.glockeDb[0] = 0.0f;
    laufe (k, ein, 120);
    EXPECT_GT (band.aktDb, 0.001) << "fades, no jump";
    laufe (k, testhilfe::sinus (300.0, rate, 24000, 0.2f));
    EXPECT_EQ (band.aktDb, 0.0);
    EXPECT_FALSE (Filterpaar::istAktiv (band));
}

// With fx_hall at 0 the reverb's mix decays below 1e-5 and is then exactly 0: skipped.
TEST (Ausgabekette, HallBeiNullWirdUebersprungen)
{
    Ausgabekette k;
    k.werte.hall = 0.5f;
    k.bereite (rate, block);
    laufe (k, testhilfe::rauschen (3, 9600, 0.2f));
    k.werte.hall = 0.0f;
    laufe (k, stille (2.0));
    EXPECT_EQ (k.hall.mixAktuell(), 0.0f);
}

// The voice engine's request starts a stop of its length; the chain ends it in silence and
// fades the live signal back in.
TEST (Ausgabekette, BandstoppAufAnfrageDerStimmen)
{
    Ausgabekette k;
    kvo::SampleStimmen stimmen;
    k.bereite (rate, block);
    laufe (k, testhilfe::gleichspannung (4800, 0.5f));
    stimmen.bandstoppSekunden.store (0.5f);
    stimmen.bandstoppAnfrage.store (true);
    k.bandstoppAnfrageNehmen (stimmen);
    EXPECT_FALSE (stimmen.bandstoppAnfrage.load());
    EXPECT_TRUE (k.bandstopp.laeuft());
    k.bandstoppAnfrageNehmen (stimmen); // no new request: nothing changes
    laufe (k, testhilfe::gleichspannung (24000, 0.5f), 24000);
    EXPECT_FALSE (k.bandstopp.laeuft());
    EXPECT_TRUE (k.bandstopp.blendetEin());
}

// Non-finite samples at three places: the output stays finite, the counter rises, and the chain
// plays again within a few blocks.
TEST (Ausgabekette, NichtEndlicheWerdenRepariertUndGemeldet)
{
    struct Fall
    {
        const char* name;
        float wert;
        int ort; // 0 into the voices, 1 into the effect memories (max float), 2 the limiter's input
    };
    const std::vector<Fall> faelle {
        { "NaN, voices", keineZahl, 0 }, { "+Inf, voices", unendlich, 0 }, { "-Inf, voices", -unendlich, 0 },
        { "max float, chorus and delay", std::numeric_limits<float>::max(), 1 },
        { "NaN, limiter input", keineZahl, 2 }, { "+Inf, limiter input", unendlich, 2 }, { "-Inf, limiter input", -unendlich, 2 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Ausgabekette k;
        k.werte.chorus = 0.5f;
        k.werte.echo = 0.5f;
        k.werte.echoRueck = 0.9f;
        k.werte.saettigung = 0.3f;
        k.werte.hall = 0.4f;
        k.werte.hochpassHz = 30.0f;
        k.bereite (rate, block);
        const auto ton = testhilfe::sinus (220.0, rate, 9600, 0.3f);
        laufe (k, ton);
        auto gift = testhilfe::sinus (220.0, rate, block, 0.3f);
        if (f.ort == 2)
            k.filter.hochpass.sektion[0].s1 = static_cast<double> (f.wert);
        else
            for (int c = 0; c < 2; ++c)
                gift.setSample (c, 100, f.wert);
        const auto aus = laufe (k, gift);
        EXPECT_TRUE (testhilfe::alleEndlich (aus));
        EXPECT_GE (k.nichtEndlichZaehler.load(), 1u);
        const auto danach = laufe (k, testhilfe::sinus (220.0, rate, 4 * block, 0.3f));
        EXPECT_TRUE (testhilfe::alleEndlich (danach));
        EXPECT_GT (testhilfe::rms (danach, -1, 3 * block, block), 0.05f) << "plays again";
        const auto zahl = k.nichtEndlichZaehler.load();
        laufe (k, ton);
        EXPECT_EQ (k.nichtEndlichZaehler.load(), zahl) << "recovered";
    }
}

// The tape stage must not thump after the resets the processor triggers: with saturation on and
// silence in, the 60 ms after each are no louder than the steady output a second later.
TEST (Ausgabekette, ResetsKlopfenNicht)
{
    struct Fall
    {
        const char* name;
        std::function<void (Ausgabekette&)> ausloesen;
    };
    const std::vector<Fall> faelle {
        { "preparation", [] (Ausgabekette& k) { k.bereite (rate, block); } },
        { "sound-change mute", [] (Ausgabekette& k) { k.stummschalten(); } },
        { "non-finite reset",
          [] (Ausgabekette& k)
          {
              auto p = testhilfe::stille (block);
              for (int c = 0; c < 2; ++c)
                  p.setSample (c, 10, std::numeric_limits<float>::max());
              laufe (k, p);
              ASSERT_EQ (k.nichtEndlichNachHall, 1u);
          } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Ausgabekette k;
        k.werte.saettigung = 0.5f;
        k.werte.chorus = 0.5f;
        k.bereite (rate, block);
        laufe (k, testhilfe::sinus (200.0, rate, 24000, 0.4f));
        laufe (k, stille (1.5));
        f.ausloesen (k);
        const auto aus = laufe (k, stille (1.2));
        const float anfang = pegelDb (testhilfe::rms (aus, -1, 0, 2880));
        const float spaeter = pegelDb (testhilfe::rms (aus, -1, 48000, 2880));
        EXPECT_LE (anfang, spaeter + 1.0f);
    }
}

// The sound-change mute: the first block fades out, 12 ms of silence, then a 5 ms fade-in.
TEST (Ausgabekette, KlangwechselStummschaltung)
{
    Ausgabekette k;
    k.bereite (rate, block);
    const auto ein = testhilfe::gleichspannung (48000, 0.5f);
    laufe (k, ein, 64);
    const float voll = 0.5f * Ausgabekette::trim();
    k.stummschalten();
    const auto aus = laufe (k, ein, 64);
    EXPECT_LT (aus.getSample (0, 63), 0.05f * voll) << "first block fades out";
    for (int i = 64; i < 576; ++i)
        ASSERT_EQ (aus.getSample (0, i), 0.0f) << i;
    EXPECT_LT (aus.getSample (0, 640), 0.5f * voll);
    EXPECT_NEAR (aus.getSample (0, 576 + 240 + 64), voll, 1.0e-3f) << "back after the fade-in";
}

// Preview A fades out within 12 ms of a played note; preview B fades a playing buffer out before
// the next one starts.
TEST (Ausgabekette, VorhoerSpielerBlendenAus)
{
    const float voll = 0.5f * Ausgabekette::trim();
    {
        Ausgabekette k;
        k.bereite (rate, block);
        k.vorhoerSetzen (gleich (0.5f, 48000));
        auto aus = laufe (k, testhilfe::stille (block));
        EXPECT_NEAR (aus.getSample (0, block - 1), voll, 1.0e-4f);
        k.vorhoerAusblenden();
        const int d = k.latenz();
        aus = laufe (k, testhilfe::stille (2 * block), block);
        EXPECT_GT (aus.getSample (0, d + 100), 0.5f * voll);
        EXPECT_EQ (aus.getSample (0, d + 577), 0.0f);
    }
    {
        Ausgabekette k;
        k.bereite (rate, block);
        k.vorhoerSchacht.pufferSetzen (testhilfe::gleichspannung (48000, 0.5f));
        laufe (k, testhilfe::stille (block));
        EXPECT_TRUE (k.vorhoerSchacht.klingtGerade());
        k.vorhoerSchacht.pufferSetzen (testhilfe::gleichspannung (48000, -0.5f));
        const int d = k.latenz();
        const auto aus = laufe (k, testhilfe::stille (3 * block), block);
        // Block 0 fades the first out (240 samples), block 1 starts the second.
        EXPECT_GT (aus.getSample (0, d), 0.0f);
        EXPECT_EQ (aus.getSample (0, d + 241), 0.0f);
        EXPECT_NEAR (aus.getSample (0, block + d + 10), -voll, 1.0e-4f);
        k.vorhoerSchacht.wartendenPufferVerwerfen();
        laufe (k, testhilfe::stille (block));
        EXPECT_FALSE (k.vorhoerSchacht.klingtGerade());
    }
}

// Preview A replaced 1,000 times while another thread plays: that thread never frees a buffer;
// the retired ones go on the publisher's thread.
TEST (Ausgabekette, VorhoerPufferWerdenNichtImAudioThreadFreigegeben)
{
    Ausgabekette k;
    k.bereite (rate, block);
    std::atomic<bool> fertig { false };
    std::size_t freigaben = 0, allokationen = 0;
    int bloecke = 0;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> p (2, block);
        const juce::ScopedNoDenormals ohne;
        testhilfe::Allokationswaechter waechter;
        while (! fertig.load())
        {
            p.clear();
            k.vorhoerAusblenden();
            k.verarbeite (p, block);
            ++bloecke;
        }
        freigaben = waechter.freigaben();
        allokationen = waechter.allokationen();
    });
    for (int i = 0; i < 1000; ++i)
    {
        k.vorhoerSetzen (gleich (0.1f, 64 + i % 700));
        if (i % 50 == 0)
            std::this_thread::yield();
    }
    while (bloecke < 50)
        std::this_thread::yield();
    fertig.store (true);
    audio.join();
    EXPECT_EQ (freigaben, 0u);
    EXPECT_EQ (allokationen, 0u);
    k.vorhoerSetzen (nullptr);
    k.vorhoerAufraeumen();
    EXPECT_EQ (k.vorhoerImRuhestand(), 0u);
}

// Every stage busy, previews starting, a mute and a tape stop: nothing allocates, frees or waits.
TEST (Ausgabekette, VerarbeitungIstEchtzeitsicher)
{
    Ausgabekette k;
    auto& w = k.werte;
    w.chorus = 0.5f;
    w.echo = 0.4f;
    w.echoRueck = 0.6f;
    w.pingPong = true;
    w.saettigung = 0.5f;
    w.hall = 0.5f;
    w.hochpassHz = 40.0f;
    w.tiefpassHz = 12000.0f;
    w.glockeDb = { 4.0f, -3.0f };
    w.ausgabeGainDb = -3.0f;
    w.lautstaerkeDb = -6.0f;
    k.bereite (rate, block);
    kvo::SampleStimmen stimmen;
    juce::AudioBuffer<float> p (2, block), referenz (2, block);
    const auto ton = testhilfe::sinus (330.0, rate, block, 0.4f);
    for (int b = 0; b < 200; ++b)
    {
        if (b % 40 == 5)
            k.vorhoerSetzen (gleich (0.2f, 4000));
        if (b % 40 == 25)
            k.vorhoerSchacht.pufferSetzen (testhilfe::gleichspannung (3000, 0.2f));
        if (b % 60 == 30)
        {
            stimmen.bandstoppSekunden.store (0.2f);
            stimmen.bandstoppAnfrage.store (true);
        }
        for (int c = 0; c < 2; ++c)
        {
            p.copyFrom (c, 0, ton, c, 0, block);
            referenz.copyFrom (c, 0, ton, c, 0, block);
        }
        w.hallGroesse = static_cast<float> (b % 10) / 10.0f;
        w.echoNotenwert = b % 5;
        VORNA_ERWARTE_ECHTZEITSICHER ({
            const juce::ScopedNoDenormals ohne;
            if (b % 50 == 10)
                k.stummschalten();
            if (b % 40 == 30)
                k.vorhoerAusblenden();
            k.bandstoppAnfrageNehmen (stimmen);
            k.verarbeite (p, b % 7 == 3 ? 100 : block, &referenz);
        });
        ASSERT_TRUE (testhilfe::alleEndlich (p));
    }
}

// Units at rest may pass silence without running it. The judge is the output's bits: sound, a
// silence longer than every memory, sound again and a tail, once with skipping off and once on,
// for settings that keep different states moving through the silence, with changes and a tape
// stop inside it, and with odd block lengths.
TEST (Ausgabekette, StilleAuslassenAendertKeinBit)
{
    // Events by time: true for the block that holds the moment `sekunden`.
    struct Block
    {
        Ausgabekette& k;
        AusgabeWerte& w;
        kvo::SampleStimmen& stimmen;
        int start, laenge;
        bool bei (double sekunden) const
        {
            const auto t = static_cast<int> (sekunden * rate);
            return start <= t && t < start + laenge;
        }
        void bandstopp (float sekunden) const
        {
            stimmen.bandstoppSekunden.store (sekunden);
            stimmen.bandstoppAnfrage.store (true);
        }
    };
    struct Fall
    {
        const char* name;
        std::function<void (AusgabeWerte&)> setze;
        std::function<void (const Block&)> vorBlock = [] (const Block&) {};
        bool ohneDenormale = true;
        float stilleWert = 0.0f;
    };
    const std::vector<Fall> faelle {
        { "alles aus", [] (AusgabeWerte&) {} },
        { "echo ohne rueckkopplung", [] (AusgabeWerte& w) { w.echo = 0.5f; w.echoRueck = 0.0f; } },
        { "echo mit rueckkopplung, ping-pong", [] (AusgabeWerte& w) { w.echo = 0.6f; w.echoRueck = 0.5f; w.pingPong = true; w.echoNotenwert = 0; w.tempo = 300.0; } },
        { "echozeit springt in der ruhe", [] (AusgabeWerte& w) { w.echo = 0.5f; w.echoRueck = 0.0f; },
          [] (const Block& b) {
              if (b.bei (4.6))
                  b.w.echoNotenwert = 0;
          } },
        { "echo geht in der ruhe an", [] (AusgabeWerte& w) { w.echo = 0.0f; w.echoRueck = 0.0f; },
          [] (const Block& b) {
              if (b.bei (4.6))
                  b.w.echo = 0.8f, b.w.echoRueck = 0.5f;
          } },
        { "chorus", [] (AusgabeWerte& w) { w.chorus = 0.7f; } },
        { "saettigung", [] (AusgabeWerte& w) { w.saettigung = 0.6f; w.ueberabtastung = 1; } },
        { "saettigung kommt in der ruhe", [] (AusgabeWerte& w) { w.ueberabtastung = 3; },
          [] (const Block& b) {
              if (b.bei (4.7))
                  b.w.saettigung = 0.8f;
          } },
        { "begrenzer mit pegel und kompressor",
          [] (AusgabeWerte& w) { w.ausgangsPegel = 6.0f; w.schwelle = 0.05f; w.verhaeltnis = 4.0f; } },
        { "pegel gleitet in der ruhe", [] (AusgabeWerte& w) { w.ausgangsPegel = 3.0f; },
          [] (const Block& b) {
              if (b.bei (4.8))
                  b.w.ausgangsPegel = 0.5f;
          } },
        { "bandstopp im klang und in der ruhe", [] (AusgabeWerte&) {},
          [] (const Block& b) {
              if (b.bei (0.1) || b.bei (4.9))
                  b.bandstopp (0.3f);
          } },
        { "hall und filter",
          [] (AusgabeWerte& w) { w.hall = 0.5f; w.hochpassHz = 60.0f; w.tiefpassHz = 9000.0f; w.glockeDb = { 6.0f, -4.0f }; } },
        { "klangwechsel in der ruhe", [] (AusgabeWerte& w) { w.echo = 0.4f; w.echoRueck = 0.0f; w.saettigung = 0.3f; w.ueberabtastung = 1; },
          [] (const Block& b) {
              if (b.bei (5.0))
                  b.k.stummschalten();
          } },
        { "alles an",
          [] (AusgabeWerte& w) {
              w.chorus = 0.5f; w.echo = 0.5f; w.echoRueck = 0.8f; w.pingPong = true; w.saettigung = 0.5f; w.ueberabtastung = 1;
              w.hall = 0.3f; w.ausgangsPegel = 4.0f; w.schwelle = 0.2f; w.verhaeltnis = 2.0f; w.lautstaerkeDb = -3.0f;
          } },
        { "ohne denormalen-schutz", [] (AusgabeWerte& w) { w.echo = 0.5f; w.echoRueck = 0.0f; w.saettigung = 0.4f; w.ueberabtastung = 1; w.chorus = 0.3f; },
          [] (const Block&) {}, false },
        { "stille aus -0", [] (AusgabeWerte& w) { w.echo = 0.5f; w.echoRueck = 0.0f; }, [] (const Block&) {}, true, -0.0f },
    };

    // 0.3 s of sound, 5 s of silence, 0.2 s of sound, 0.5 s of tail; each sound ends 3 samples
    // before a block does, so the next silent block starts with sound still inside the delays.
    const int klang = 14506, ruhe = 240000, wieder = 9944, schwanz = 24000;
    const int gesamt = klang + ruhe + wieder + schwanz;
    const auto ton = testhilfe::rauschen (11, klang, 0.9f);
    const auto ton2 = testhilfe::sinus (440.0, rate, wieder, 0.8f);
    constexpr int laengen[] = { 512, 512, 100, 512, 37, 512, 512, 256 };

    const auto spiele = [&] (const Fall& f) {
        std::optional<juce::ScopedNoDenormals> schutz;
        if (f.ohneDenormale)
            schutz.emplace();
        Ausgabekette k;
        f.setze (k.werte);
        k.bereite (rate, block);
        kvo::SampleStimmen stimmen;
        juce::AudioBuffer<float> aus (2, gesamt), p (2, block);
        for (int start = 0, b = 0; start < gesamt; ++b)
        {
            const int m = std::min (laengen[b % 8], gesamt - start);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < m; ++i)
                {
                    const int t = start + i;
                    p.setSample (c, i, t < klang                   ? ton.getSample (c, t)
                                       : t < klang + ruhe          ? f.stilleWert
                                       : t < klang + ruhe + wieder ? ton2.getSample (c, t - klang - ruhe)
                                                                   : f.stilleWert);
                }
            f.vorBlock ({ k, k.werte, stimmen, start, m });
            VORNA_ERWARTE_ECHTZEITSICHER ({
                k.bandstoppAnfrageNehmen (stimmen);
                k.verarbeite (p, m);
            });
            for (int c = 0; c < 2; ++c)
                aus.copyFrom (c, start, p, c, 0, m);
            start += m;
        }
        return aus;
    };

    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        const auto v = testhilfe::vergleicheStilleAuslassen ([&] { return spiele (f); });
        ASSERT_EQ (v.stelle, -1) << "channel " << v.kanal << ": " << v.ohne << " against " << v.mit;
    }
}
