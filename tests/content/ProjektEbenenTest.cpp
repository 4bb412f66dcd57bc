// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/ProjektEbenen.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "support/Testsignale.h"

#include <thread>

namespace
{
// The noise goes through aufVierundzwanzigBit in place; for such audio the naming test expects
// .flac at a whole rate. Another saat gives other content of the same length.
juce::AudioBuffer<float> vierundzwanzigBit (int laenge, std::uint64_t saat = 3)
{
    auto b = testhilfe::rauschen (saat, laenge, 0.4f);
    kvo::aufVierundzwanzigBit (b);
    return b;
}

// Subfolders are neither listed nor entered. A leftover temporary file would be counted too, which
// the size checks below rely on.
juce::Array<juce::File> dateien (const juce::File& ordner)
{
    return ordner.findChildFiles (juce::File::findFiles, false, "*");
}

TEST (ProjektEbenen, NameNachInhaltLaengeUndGerundeterRate)
{
    const auto exakt = vierundzwanzigBit (1000);
    const auto krumm = testhilfe::rauschen (5, 1000, 0.4f); // off the 24-bit grid
    const struct
    {
        const juce::AudioBuffer<float>* audio;
        double rate;
        juce::String endung;
    } faelle[] = {
        { &exakt, 44100.4, "_1000_44100.wav" }, // not a whole rate: not exact, so no FLAC
        { &exakt, 44100.0, "_1000_44100.flac" },
        { &exakt, 47999.6, "_1000_48000.wav" },
        { &krumm, 48000.0, "_1000_48000.wav" },
    };
    for (const auto& f : faelle)
    {
        const auto pruef = kvo::audioPruefwert (*f.audio);
        EXPECT_EQ (kvo::preset::projektEbenenName (*f.audio, f.rate, pruef),
                   "Ebene_" + juce::String::toHexString ((juce::int64) pruef) + f.endung)
            << f.rate;
    }
    // Fixed checksums pin the text form: lowercase hex without padding, then 1000 samples, then
    // 44100.4 rounded to 44100.
    EXPECT_EQ (kvo::preset::projektEbenenName (exakt, 44100.4, 0xab12cd), "Ebene_ab12cd_1000_44100.wav");
    EXPECT_EQ (kvo::preset::projektEbenenName (exakt, 44100.4, 0), "Ebene_0_1000_44100.wav");
}

TEST (ProjektEbenen, GleicheEbeneZweimalGibtEineDateiUndFremderInhaltWirdNeuGeschrieben)
{
    ErsatzWurzel wurzel;
    const auto ordner = kvo::preset::projektEbenenOrdner();
    // If the folder lay outside the replacement root, the writes and counts below would touch
    // other data, so the test stops here.
    ASSERT_EQ (ordner.getParentDirectory(), wurzel.wurzel);
    const auto audio = vierundzwanzigBit (1000);

    std::uint32_t pruef = 0;
    const auto pfad = PresetVerwaltung::projektEbeneSpeichern (audio, 44100.4, pruef);
    ASSERT_TRUE (pfad.isNotEmpty());
    EXPECT_EQ (pruef, kvo::audioPruefwert (audio));
    EXPECT_EQ (juce::File (pfad).getParentDirectory(), ordner);

    std::uint32_t zweiter = 0;
    EXPECT_EQ (PresetVerwaltung::projektEbeneSpeichern (audio, 44100.4, zweiter), pfad);
    EXPECT_EQ (zweiter, pruef);
    EXPECT_EQ (dateien (ordner).size(), 1);

    // Same name, other content: it is written again and then holds this level.
    {
        // Seed 99 keeps the length at 1000 but changes the samples, so the file's name no longer
        // fits its content.
        juce::String meldung;
        ASSERT_TRUE (kvo::preset::schreibeWav (juce::File (pfad), vierundzwanzigBit (1000, 99), 44100.0, meldung));
    }
    // The returned path cannot tell whether the file was rewritten, so it is read back and its
    // checksum compared with the first one.
    EXPECT_EQ (PresetVerwaltung::projektEbeneSpeichern (audio, 44100.4, zweiter), pfad);
    juce::AudioBuffer<float> gelesen;
    double rate = 0.0;
    juce::String meldung;
    ASSERT_TRUE (kvo::preset::flacLesen24 (juce::File (pfad), gelesen, rate, meldung)) << meldung;
    EXPECT_EQ (kvo::audioPruefwert (gelesen), pruef);
    EXPECT_EQ (dateien (ordner).size(), 1); // no temporary file left beside it
}

TEST (ProjektEbenen, NichtsZuSpeichernGibtLeerenPfadUndDennochDenPruefwert)
{
    ErsatzWurzel wurzel;
    const juce::AudioBuffer<float> leer (2, 0);
    const auto audio = vierundzwanzigBit (64);
    const struct
    {
        const juce::AudioBuffer<float>* audio;
        double rate;
    } faelle[] = { { &leer, 48000.0 }, { &audio, 0.0 }, { &audio, std::nan ("") }, { &audio, 1.0e9 } };
    for (const auto& f : faelle)
    {
        // Starting at 1 shows up a call that returns early without setting the checksum.
        std::uint32_t pruef = 1;
        EXPECT_TRUE (PresetVerwaltung::projektEbeneSpeichern (*f.audio, f.rate, pruef).isEmpty()) << f.rate;
        EXPECT_EQ (pruef, kvo::audioPruefwert (*f.audio));
    }

    // A file where the folder should be: nothing stored, nothing lost.
    const auto ordner = kvo::preset::projektEbenenOrdner();
    // A plain file now occupies the folder's path, so no folder can be created there. The save
    // must return an empty path and leave this text alone.
    ASSERT_TRUE (ordner.replaceWithText ("kein Ordner"));
    std::uint32_t pruef = 0;
    EXPECT_TRUE (PresetVerwaltung::projektEbeneSpeichern (audio, 48000.0, pruef).isEmpty());
    EXPECT_EQ (ordner.loadFileAsString(), "kein Ordner");
}

TEST (ProjektEbenen, ZweiInstrumenteZugleichSchreibenEineDatei)
{
    ErsatzWurzel wurzel;
    const auto audio = testhilfe::rauschen (11, 48000, 0.3f); // WAV, large enough to overlap
    // Each thread writes its own element and shares the audio read-only, so no lock is needed. The
    // fixed size keeps the captured references valid.
    std::array<juce::String, 4> pfade;
    std::vector<std::thread> faeden;
    for (auto& pfad : pfade)
        faeden.emplace_back ([&audio, &pfad] {
            std::uint32_t pruef = 0;
            pfad = PresetVerwaltung::projektEbeneSpeichern (audio, 48000.0, pruef);
        });
    // The joins must come before pfade is read, and a thread still joinable when the vector is
    // destroyed would end the program.
    for (auto& f : faeden)
        f.join();
    // Four empty paths would be equal as well, so the file count that follows is needed to show
    // that something was stored.
    for (const auto& pfad : pfade)
        EXPECT_EQ (pfad, pfade[0]);
    EXPECT_EQ (dateien (kvo::preset::projektEbenenOrdner()).size(), 1);
}
} // namespace
