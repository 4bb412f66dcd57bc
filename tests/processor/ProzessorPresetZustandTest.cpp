// The preset node through the processor: saved from a snapshot, restored into a fresh instance.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/ProjektEbenen.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "support/Testsignale.h"

namespace
{
// Gives 9600 samples of seeded noise, 0.2 s at the 48000 Hz used below. The tests pass a different
// seed for each sound, so that a mixed-up level, favourite or track shows.
kvo::preset::Ton ton (std::uint64_t saat)
{
    auto b = testhilfe::rauschen (saat, 9600, 0.4f);
    // Brought to 24 bits before anything is stored, so that the checksum of the restored audio can
    // be compared for exact equality further down.
    kvo::aufVierundzwanzigBit (b);
    return std::make_shared<const juce::AudioBuffer<float>> (std::move (b));
}

// Goes through real XML text, so numbers come back as strings and the loader has to convert them.
// The tree must be valid, because the parse result is dereferenced without a check.
juce::ValueTree ueberXml (const juce::ValueTree& v) { return juce::ValueTree::fromXml (*juce::parseXML (v.toXmlString())); }

TEST (ProzessorPresetZustand, GespeichertUndInNeueInstanzGeladen)
{
    // Declared before the processors and so destroyed after them. The file count below needs a
    // folder that holds nothing else.
    ErsatzWurzel wurzel;
    auto bild = std::make_shared<kvo::preset::PresetSchnappschuss>();
    bild->audio = ton (1);
    bild->nummer = 5;
    bild->saat = 77;
    bild->vorschlag = 1;
    // The third value is the track: -1 for a favourite that sits on none, while the 2 in the next
    // entry comes back as spuren[2].
    bild->favoriten.push_back ({ ton (2), 48000.0, -1, 3, 33u, 0 });
    bild->spuren.push_back ({ ton (3), 48000.0, 2, 4, 44u, 0 });
    bild->schloss = 31;
    juce::ValueTree motor ("Rekursion");
    // Above the upper limit on purpose: 250000 must come back as 99999.
    motor.setProperty ("kobbelSaat", 250000, nullptr);
    bild->motor = motor;

    juce::ValueTree zustand ("TESSEL");
    {
        // This instance is gone before q exists, so q can learn the state just from the tree and
        // the stored files.
        TesselAudioProcessor p;
        p.presetVerwaltung().fensterBreiteSetzen (1100);
        p.audioseite().lautstaerkeDbSetzen (-9.0f);
        p.presetVerwaltung().presetZustandSpeichern (zustand, bild);
        p.presetVerwaltung().presetZustandSpeichern (zustand, bild); // saved twice: one node, the same files
    }
    ASSERT_EQ (zustand.getNumChildren(), 1);
    // One file each for the level, the favourite and the track. A second set from the repeated
    // save would make it six.
    EXPECT_EQ (kvo::preset::projektEbenenOrdner().getNumberOfChildFiles (juce::File::findFiles), 3);

    TesselAudioProcessor q;
    // Set before the load, so that the check at the end notices a restore that clears the message
    // or adds to it.
    q.zustandsMeldungSetzen ("shot.wav fehlt");
    q.presetVerwaltung().presetZustandLaden (ueberXml (zustand));
    ASSERT_NE (q.klangUebergabe().presetEbene(), nullptr);
    EXPECT_EQ (q.klangUebergabe().presetEbene()->level, 5);
    EXPECT_EQ (kvo::audioPruefwert (*q.klangUebergabe().presetEbene()->audio), kvo::audioPruefwert (*bild->audio));
    EXPECT_FALSE (q.klangUebergabe().presetEbeneGespeichert());
    const auto& aktuell = q.tauchgang().levelListe[(std::size_t) q.tauchgang().aktuellerIndex];
    // The layer is tied to the id of the dive's level, which is a different value from its number
    // nr, checked next.
    EXPECT_EQ (q.klangUebergabe().presetEbeneNummer(), aktuell.id);
    EXPECT_EQ (aktuell.nr, 5);
    // Favourite and track levels went to the dive.
    EXPECT_TRUE (q.presetVerwaltung().presetFavoriten().empty());
    ASSERT_EQ (q.tauchgang().favoriten.size(), 1u);
    EXPECT_EQ (q.tauchgang().favoriten[0].nr, 3);
    EXPECT_TRUE (q.presetVerwaltung().presetSpuren().empty());
    EXPECT_TRUE (q.tauchgang().spuren[2].aktiv);
    EXPECT_EQ (q.tauchgang().spuren[2].level.nr, 4);
    // "schloss" 31: level, mode, fx and shots; the mix lock is never kept.
    const auto& schloss = q.wuerfelbecher().schloesser();
    EXPECT_TRUE (schloss.ebene && schloss.modus && schloss.fx && schloss.shots);
    EXPECT_EQ (q.presetVerwaltung().fensterBreite(), 1100);
    EXPECT_EQ (q.audioseite().lautstaerkeDb(), -9.0f);
    EXPECT_EQ (q.presetVerwaltung().kobbelSaat(), 99999);
    EXPECT_EQ (q.zustandsMeldung(), "shot.wav fehlt"); // nothing went wrong
    EXPECT_FALSE (q.klangUebergabe().neuerKlangGesperrt());
}

TEST (ProzessorPresetZustand, WiederherstellenBeginntImmerLeer)
{
    // Each field gets a value that differs from its empty state first. Otherwise a load that
    // resets nothing would pass as well.
    TesselAudioProcessor p;
    p.presetVerwaltung().presetDateiSetzen ("/irgendwo/alt.vorna");
    p.wuerfelbecher().schloesserSetzen ({ true, true, true, true });
    auto alt = std::make_shared<kvo::preset::EbeneAudio>();
    alt->audio = ton (4);
    alt->level = 3;
    p.klangUebergabe().presetEbeneSetzen (alt);
    p.klangUebergabe().presetEbeneNummerSetzen (8);
    p.presetVerwaltung().fehlendeSamplesSetzen ({ { 1, "", "", "a.wav" } });
    p.presetVerwaltung().presetSpurenSetzen ({ *alt });
    p.presetVerwaltung().kobbelSaatSetzen (5);

    juce::ValueTree zustand ("TESSEL");
    // A tree without the preset node must still reset everything, or the previous project's state
    // would leak into this one.
    p.presetVerwaltung().presetZustandLaden (zustand); // no node
    EXPECT_TRUE (p.presetVerwaltung().presetDatei().isEmpty());
    EXPECT_EQ (p.klangUebergabe().presetEbene(), nullptr);
    EXPECT_EQ (p.klangUebergabe().presetEbeneNummer(), -1);
    EXPECT_TRUE (p.presetVerwaltung().fehlendeSamples().empty());
    EXPECT_TRUE (p.presetVerwaltung().presetSpuren().empty());
    const auto& schloss = p.wuerfelbecher().schloesser();
    // Joined with "or", so a single lock left on fails the check.
    EXPECT_FALSE (schloss.ebene || schloss.modus || schloss.fx || schloss.shots);
    EXPECT_EQ (p.presetVerwaltung().kobbelSaat(), 0);

    // A lost level is reported after what the restore said before.
    juce::ValueTree knoten ("VORNA_PRESET");
    knoten.setProperty ("ebeneFehlt", 4, nullptr);
    zustand.appendChild (knoten, nullptr);
    p.zustandsMeldungSetzen ("a.wav fehlt");
    // The 4 arrives as text here. It must appear in the message, behind the older text and the
    // separator.
    p.presetVerwaltung().presetZustandLaden (ueberXml (zustand));
    EXPECT_EQ (p.zustandsMeldung(), "a.wav fehlt  |  The level of this project (4) could not be stored when it was saved - "
                                  "playing the level computed from the one-shots.");
}
} // namespace
