// WAV export: which tracks are heard, how they are mixed, what a file is called and holds.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"
#include "support/ErsatzWurzel.h"

#include <cmath>

namespace
{
using testhilfe::KlangAufbau;
using Einstellung = TesselAudioProcessor::SpurEinstellung;

// Fills each channel with one constant, so a gain, pan or sum shows up as a plain product or sum
// in whichever sample a test reads.
juce::AudioBuffer<float> gleich (int kanaele, int n, float wert)
{
    juce::AudioBuffer<float> b (kanaele, n);
    for (int k = 0; k < kanaele; ++k)
        juce::FloatVectorOperations::fill (b.getWritePointer (k), wert, n);
    return b;
}

// Sample i holds i / n, so a value tells its own position: in a 1000-sample ramp 0.25 is index 250
// and the last sample is 0.999, not 1. The first sample of a result thus reveals both where
// playback began and its direction.
juce::AudioBuffer<float> rampe (int n)
{
    juce::AudioBuffer<float> b (1, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, (float) i / (float) n);
    return b;
}

// What a WAV file gave back. The zero defaults stay when no reader could be made, so the callers'
// checks on bits, rate and length fail instead of comparing stale data.
struct Gelesen
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    int bits = 0;
};

Gelesen lies (const juce::File& f)
{
    Gelesen g;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream. The true argument has the format delete the
    // stream itself when it cannot open it, so it does not leak on the early return below.
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (f.createInputStream().release(), true));
    if (r == nullptr)
        return g;
    // The size comes from the file, not from the test, so a wrong channel count or length is
    // visible to the caller.
    g.audio.setSize ((int) r->numChannels, (int) r->lengthInSamples);
    r->read (&g.audio, 0, (int) r->lengthInSamples, 0, true, true);
    g.rate = r->sampleRate;
    g.bits = (int) r->bitsPerSample;
    return g;
}

// A processor whose print step is plain (so the mix can be checked to the sample) and whose
// five tracks are set by the test.
struct Exportbank
{
    explicit Exportbank (double rate = 48000.0) : a (rate)
    {
        // The identity print leaves the samples untouched, so what a file holds comes from the
        // export's own steps alone. DurchDenEchtenDruck takes this hook out again.
        a.p->druck().exportDruckSetzen ([] (const juce::AudioBuffer<float>& k, double) { return k; });
    }

    // Puts a sound on track t together with its settings. Without an explicit e the track gets the
    // defaults of Einstellung, and the buffer is moved into shared const storage rather than
    // copied.
    void spur (int t, juce::AudioBuffer<float> klang, double rate = 48000.0, Einstellung e = {})
    {
        a.p->zonen().zoneSetzen (t, std::make_shared<const juce::AudioBuffer<float>> (std::move (klang)), rate);
        a.p->spuren().spurEinstellen (t, e);
    }

    // Hands the processor a level sound with its own number and rate. A second call replaces the
    // first for the export, which DurchDenEchtenDruck relies on.
    void ebene (juce::AudioBuffer<float> klang, int level = 7, double rate = 48000.0)
    {
        auto e = std::make_shared<kvo::preset::EbeneAudio>();
        e->level = level;
        e->rate = rate;
        e->audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (klang));
        a.p->klangUebergabe().presetEbeneSetzen (e);
    }

    juce::String ziel (const char* name) const { return wurzel.wurzel.getChildFile (name).getFullPathName(); }

    // Declared before the processor's fixture on purpose: members are built in this order and
    // destroyed in reverse, so the root exists before the processor starts and outlives it.
    ErsatzWurzel wurzel;
    KlangAufbau a;
};

Einstellung mitPan (float pan, float laut = 0.0f)
{
    Einstellung e;
    e.pan = pan;
    e.laut = laut;
    return e;
}
} // namespace

TEST (Export, AlleSpurenMischtWasZuHoerenIst)
{
    const struct
    {
        const char* fall;
        std::function<void (Exportbank&)> aufbau;
        // Length in samples at 48000 Hz. A 44100 Hz track of 1000 samples becomes 1000 * 48000 /
        // 44100 = 1088.4, so 1088, while a rate of 48000.4 counts as equal and keeps 1000.
        int laenge;
        // Pan lowers the far side linearly and leaves the near one alone: 0.5 at pan -0.5 gives
        // 0.5 left and 0.25 right. Track and zone level add in dB, so -3 and -3 scale by
        // 10^(-0.3), and -24 with -76 reaches -100 dB, which is silent yet still sets the length.
        // Two tracks of 0.75 sum to 1.5 and are scaled down to 0.999.
        float links, rechts; // first sample
        // Null marks a case that must succeed. With a text set, the length and sample columns are
        // not read.
        const char* fehler;
    } faelle[] {
        { "stumm bleibt draussen",
          [] (Exportbank& b) { b.spur (0, gleich (1, 1000, 0.1f)); b.spur (1, gleich (1, 1000, 0.2f)); b.a.p->zonen().zoneStummSetzen (1, true); },
          1000, 0.1f, 0.1f, nullptr },
        { "Solo allein",
          [] (Exportbank& b) { b.spur (0, gleich (1, 1000, 0.1f)); b.spur (1, gleich (1, 1000, 0.2f)); b.a.p->zonen().zoneSoloSetzen (1, true); },
          1000, 0.2f, 0.2f, nullptr },
        { "alle stumm",
          [] (Exportbank& b) { b.spur (0, gleich (1, 1000, 0.1f)); b.a.p->zonen().zoneStummSetzen (0, true); },
          0, 0.0f, 0.0f, "Nothing to export - every layer is muted or empty." },
        { "keine Spur", [] (Exportbank&) {}, 0, 0.0f, 0.0f, "Nothing to export - every layer is muted or empty." },
        { "pan 1 nur rechts", [] (Exportbank& b) { b.spur (2, gleich (1, 800, 0.5f), 48000.0, mitPan (1.0f)); }, 800, 0.0f, 0.5f, nullptr },
        { "pan 0 beide voll", [] (Exportbank& b) { b.spur (2, gleich (1, 800, 0.5f), 48000.0, mitPan (0.0f)); }, 800, 0.5f, 0.5f, nullptr },
        { "pan -0.5 rechts leiser", [] (Exportbank& b) { b.spur (2, gleich (1, 800, 0.5f), 48000.0, mitPan (-0.5f)); }, 800, 0.5f, 0.25f, nullptr },
        { "stereo bleibt getrennt",
          [] (Exportbank& b) {
              auto s = gleich (2, 600, 0.3f);
              // The second channel gets the opposite sign, so swapped or summed channels could not
              // pass for the expected pair.
              juce::FloatVectorOperations::fill (s.getWritePointer (1), -0.2f, 600);
              b.spur (0, std::move (s));
          },
          600, 0.3f, -0.2f, nullptr },
        { "-100 dB still, zaehlt aber",
          [] (Exportbank& b) { b.spur (0, gleich (1, 500, 0.5f), 48000.0, mitPan (0.0f, -24.0f)); b.a.p->zonen().zonenStatistikSetzen (17, -76.0f); },
          500, 0.0f, 0.0f, nullptr },
        { "Zonenpegel zaehlt mit",
          [] (Exportbank& b) { b.spur (3, gleich (1, 500, 0.4f), 48000.0, mitPan (0.0f, -3.0f)); b.a.p->zonen().zonenStatistikSetzen (20, -3.0f); },
          500, 0.4f * std::pow (10.0f, -0.3f), 0.4f * std::pow (10.0f, -0.3f), nullptr },
        { "44100 wird umgetastet",
          [] (Exportbank& b) { b.spur (0, gleich (1, 1000, 0.1f), 48000.0); b.spur (1, gleich (1, 1000, 0.1f), 44100.0); },
          1088, 0.2f, 0.2f, nullptr },
        { "48000.4 nicht",
          [] (Exportbank& b) { b.spur (0, gleich (1, 1000, 0.1f), 48000.0); b.spur (1, gleich (1, 1000, 0.1f), 48000.4); },
          1000, 0.2f, 0.2f, nullptr },
        { "Spitze 1.5 auf 0.999",
          [] (Exportbank& b) { b.spur (0, gleich (1, 400, 0.75f)); b.spur (4, gleich (1, 400, 0.75f)); },
          400, 0.999f, 0.999f, nullptr },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        // A new processor for each case keeps one case's mutes, solos and zone levels out of the
        // next.
        Exportbank b;
        f.aufbau (b);
        juce::String fehler;
        const auto pfad = b.a.p->druck().alleSpurenExportieren (b.ziel ("mix.wav"), fehler);
        // A refusal has three parts: an empty path, the exact message, and no file left at the
        // target.
        if (f.fehler != nullptr)
        {
            EXPECT_TRUE (pfad.isEmpty());
            EXPECT_EQ (fehler, f.fehler);
            EXPECT_FALSE (juce::File (b.ziel ("mix.wav")).exists());
            continue;
        }
        ASSERT_EQ (pfad, b.ziel ("mix.wav")) << fehler;
        const auto g = lies (juce::File (pfad));
        EXPECT_EQ (g.bits, 24);
        EXPECT_EQ (g.rate, 48000.0);
        // Mono tracks also end in a two-channel mix. This has to be an ASSERT, because channel 1
        // is read further down.
        ASSERT_EQ (g.audio.getNumChannels(), 2);
        ASSERT_EQ (g.audio.getNumSamples(), f.laenge);
        // A 24-bit step is 2^-23, about 1.2e-7, so the tolerance allows for rounding in the file
        // and the gain arithmetic but not for a wrong gain.
        EXPECT_NEAR (g.audio.getSample (0, 0), f.links, 2e-6f);
        EXPECT_NEAR (g.audio.getSample (1, 0), f.rechts, 2e-6f);
        EXPECT_LE (g.audio.getMagnitude (0, g.audio.getNumSamples()), 0.999f + 2e-6f);
    }
}

TEST (Export, KlangMitBereichRueckwaertsUndOktave)
{
    const struct
    {
        const char* fall;
        std::function<void (Exportbank&)> aufbau;
        // 0 to 4 pick a track. Both -1 and 5 fall outside that range and must give the level's
        // sound.
        int index;
        // An octave up halves 1000 to 500. An octave down gives 1999, not 2000, which fits 999
        // gaps between samples doubled plus the last sample.
        int laenge;
        float erster; // first sample of the ramp 0..1
    } faelle[] {
        { "Ebene unveraendert", [] (Exportbank&) {}, -1, 1000, 0.0f },
        { "Index 5 auch die Ebene", [] (Exportbank&) {}, 5, 1000, 0.0f },
        { "Oktave hoch halbiert", [] (Exportbank& b) { b.a.setze ("smp_oktave", 1.0f); }, -1, 500, 0.0f },
        { "Oktave tief verdoppelt", [] (Exportbank& b) { b.a.setze ("smp_oktave", -1.0f); }, -1, 1999, 0.0f },
        { "Bereich aus den Reglern",
          [] (Exportbank& b) { b.a.setze ("smp_start", 0.25f); b.a.setze ("smp_ende", 0.5f); }, -1, 250, 0.25f },
        { "rueckwaerts aus dem Regler", [] (Exportbank& b) { b.a.setze ("smp_reverse", 1.0f); }, -1, 1000, 0.999f },
        { "Spur mit eigenem Bereich und Oktave",
          [] (Exportbank& b) {
              Einstellung e;
              e.von = 0.5f;
              // The range 0.5 to 0.1 is read as 0.1 to 0.5: 400 of 1000 samples, halved by the
              // octave to 200, starting at ramp value 0.1.
              e.bis = 0.1f; // either order
              e.okt = 1;
              b.spur (2, rampe (1000), 48000.0, e);
          },
          2, 200, 0.1f },
        { "Spur rueck 0 trotz Regler",
          [] (Exportbank& b) {
              b.a.setze ("smp_reverse", 1.0f);
              Einstellung e;
              // An explicit 0 on the track wins over the reverse control set just above, so the
              // ramp still starts at 0.
              e.rueck = 0;
              b.spur (1, rampe (1000), 48000.0, e);
          },
          1, 1000, 0.0f },
        { "leerer Bereich behaelt eine Probe",
          [] (Exportbank& b) { b.a.setze ("smp_start", 1.0f); b.a.setze ("smp_ende", 1.0f); }, -1, 1, 0.999f },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        Exportbank b;
        // Set in every case, before the case's own setup. Its 44100 Hz differs from the tracks'
        // 48000 Hz, so the rate that comes back shows which source was chosen.
        b.ebene (rampe (1000), 7, 44100.0);
        f.aufbau (b);
        double rate = 0.0;
        const auto k = b.a.p->druck().exportKlang (f.index, rate);
        EXPECT_EQ (rate, f.index >= 0 && f.index <= 4 ? 48000.0 : 44100.0);
        ASSERT_EQ (k.getNumSamples(), f.laenge);
        EXPECT_NEAR (k.getSample (0, 0), f.erster, 1e-6f);
    }
}

TEST (Export, EbeneInsExportsOrdnerMitFreiemNamen)
{
    Exportbank b (44100.0);
    b.a.setze ("tvn_vornaModus", 3.0f);
    // Kept as a named buffer because ebene takes its argument by value and receives a copy here.
    auto klang = gleich (1, 3000, 0.9995f); // above the mix limit: a single export keeps it
    b.ebene (klang, 7, 44100.0);
    EXPECT_EQ (b.a.p->druck().exportDateiName(), "VORNA_Ambient_E007.wav");

    const auto ordner = b.wurzel.wurzel.getChildFile ("Exports");
    juce::String fehler;
    // An empty target selects the Exports folder and the name from exportDateiName.
    const auto erster = b.a.p->druck().ebeneExportieren ({}, fehler, -1);
    ASSERT_EQ (erster, ordner.getChildFile ("VORNA_Ambient_E007.wav").getFullPathName()) << fehler;
    const auto g = lies (juce::File (erster));
    EXPECT_EQ (g.bits, 24);
    EXPECT_EQ (g.rate, 44100.0);
    EXPECT_EQ (g.audio.getNumChannels(), 1);
    EXPECT_EQ (g.audio.getNumSamples(), 3000);
    EXPECT_NEAR (g.audio.getSample (0, 100), 0.9995f, 2e-6f);

    // Taken before the second export, so the last check can show that the first file was not
    // rewritten.
    const auto vorher = juce::File (erster).getLastModificationTime();
    const auto zweiter = b.a.p->druck().ebeneExportieren ({}, fehler, -1);
    EXPECT_NE (zweiter, erster);
    EXPECT_EQ (juce::File (zweiter).getParentDirectory(), ordner);
    // Only the stem is fixed. How the second name is made unique is left open.
    EXPECT_TRUE (juce::File (zweiter).getFileName().startsWith ("VORNA_Ambient_E007"));
    EXPECT_TRUE (juce::File (erster).existsAsFile());
    EXPECT_EQ (juce::File (erster).getLastModificationTime(), vorher);
}

TEST (Export, DateiNamen)
{
    const struct
    {
        int modus;
        // The level is padded to three digits but not cut: 12 gives E012 and 1234 gives E1234.
        // Without a level the name falls back to E000.
        int level;
        bool mitEbene;
        const char* name;
    } faelle[] {
        { 0, 12, true, "VORNA_Glitch_E012.wav" },
        { 5, 1234, true, "VORNA_Weird_E1234.wav" },
        { 1, 0, false, "VORNA_Movement_E000.wav" },
    };
    for (const auto& f : faelle)
    {
        Exportbank b;
        b.a.setze ("tvn_vornaModus", (float) f.modus);
        if (f.mitEbene)
            b.ebene (gleich (1, 10, 0.1f), f.level);
        EXPECT_EQ (b.a.p->druck().exportDateiName(), f.name);
    }
}

TEST (Export, SpurMitPegelUndFehler)
{
    Exportbank b;
    b.spur (3, gleich (2, 800, 0.5f), 48000.0, mitPan (1.0f, -6.0f));
    // Entry 20 belongs to track 3, as 17 does to track 0 in the mix table. -6 dB on the track and
    // +2 dB here make -4 dB, a factor of 10^(-0.2), so 0.5 becomes about 0.315.
    b.a.p->zonen().zonenStatistikSetzen (20, 2.0f);
    juce::String fehler;
    const auto pfad = b.a.p->druck().ebeneExportieren (b.ziel ("spur.wav"), fehler, 3);
    ASSERT_FALSE (pfad.isEmpty()) << fehler;
    const auto g = lies (juce::File (pfad));
    ASSERT_EQ (g.audio.getNumChannels(), 2);
    // Gain, not pan: a single track keeps both channels.
    EXPECT_NEAR (g.audio.getSample (0, 10), 0.5f * std::pow (10.0f, -0.2f), 2e-6f);
    EXPECT_NEAR (g.audio.getSample (1, 10), 0.5f * std::pow (10.0f, -0.2f), 2e-6f);

    const struct
    {
        const char* fall;
        // A function rather than a string, since the path depends on the temporary root and one
        // case first has to put a plain file where a folder is needed.
        std::function<juce::String (Exportbank&)> ziel;
        // Track 0 was left empty, which gives the first refusal. The other cases use track 3,
        // which exported well above, so that their path is the sole cause of failure.
        int index;
        const char* anfang;
    } faelle[] {
        { "leere Spur", [] (Exportbank& x) { return x.ziel ("a.wav"); }, 0, "Nothing to export yet - feed the egg with a one-shot first." },
        { "relativer Pfad", [] (Exportbank&) { return juce::String ("nur/relativ.wav"); }, 3, "Cannot write nur/relativ.wav" },
        { "Ordner ist eine Datei",
          [] (Exportbank& x) {
              juce::File (x.ziel ("block")).replaceWithText ("x");
              return x.ziel ("block/drin.wav");
          },
          3, "Cannot write " },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        juce::String text;
        EXPECT_TRUE (b.a.p->druck().ebeneExportieren (f.ziel (b), text, f.index).isEmpty());
        EXPECT_TRUE (text.startsWith (f.anfang)) << text;
    }
}

TEST (Export, GedruckterKlangWirdGeschrieben)
{
    // The file holds the print's result at the processor's rate, not the sound that went in.
    Exportbank b (44100.0);
    double gesehen = 0.0;
    b.a.p->druck().exportDruckSetzen ([&gesehen] (const juce::AudioBuffer<float>& k, double rate) {
        gesehen = rate;
        // Two channels, 100 extra samples and a new value: each differs from the input, so the
        // file shows whether the print's result was written.
        auto aus = gleich (2, k.getNumSamples() + 100, 0.25f);
        return aus;
    });
    b.spur (0, gleich (1, 1000, 0.1f), 48000.0);
    b.spur (1, gleich (1, 900, 0.1f), 48000.0);
    juce::String fehler;
    const auto pfad = b.a.p->druck().alleSpurenExportieren (b.ziel ("gedruckt.wav"), fehler);
    ASSERT_FALSE (pfad.isEmpty()) << fehler;
    // The print is told the mix's rate, 48000, while the file below carries the processor's 44100.
    EXPECT_EQ (gesehen, 48000.0);
    const auto g = lies (juce::File (pfad));
    EXPECT_EQ (g.rate, 44100.0);
    // The longer track sets the mix at 1000 samples and the print adds 100. The samples are not
    // converted to the file's rate.
    EXPECT_EQ (g.audio.getNumSamples(), 1100);
    // Index 1050 lies beyond the 1000 samples that went in, so its value can come from the print
    // alone.
    EXPECT_NEAR (g.audio.getSample (1, 1050), 0.25f, 2e-6f);
}

TEST (Export, DurchDenEchtenDruck)
{
    // Without a stand-in the export goes through the instrument's print: a sound of 63 samples
    // comes back as it went in, a longer one as the print's two channels.
    Exportbank b;
    b.a.p->druck().exportDruckSetzen (nullptr);
    b.ebene (rampe (63), 3, 48000.0);
    juce::String fehler;
    auto pfad = b.a.p->druck().ebeneExportieren (b.ziel ("kurz.wav"), fehler, -1);
    ASSERT_FALSE (pfad.isEmpty()) << fehler;
    auto g = lies (juce::File (pfad));
    ASSERT_EQ (g.audio.getNumSamples(), 63);
    EXPECT_NEAR (g.audio.getSample (0, 40), 40.0f / 63.0f, 1e-6f);

    b.ebene (testhilfe::sinus (440.0, 48000.0, 4800, 0.5f), 3, 48000.0);
    pfad = b.a.p->druck().ebeneExportieren (b.ziel ("lang.wav"), fehler, -1);
    ASSERT_FALSE (pfad.isEmpty()) << fehler;
    g = lies (juce::File (pfad));
    EXPECT_EQ (g.bits, 24);
    EXPECT_EQ (g.audio.getNumChannels(), 2);
    // 512 samples is the shortest note a print holds, as the table in DruckTest shows for a sound
    // of 100.
    EXPECT_GE (g.audio.getNumSamples(), 512);
    EXPECT_GT (g.audio.getMagnitude (0, g.audio.getNumSamples()), 0.01f);
}
