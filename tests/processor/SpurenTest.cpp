// The "Spuren" tree: keys, ranges and defaults, what reaches the voice engine, favourites.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"

#include <cmath>

namespace
{
using testhilfe::KlangAufbau;
using Einstellung = TesselAudioProcessor::SpurEinstellung;

// Creates missing nodes, so a test can write settings before the processor has stored any. A
// ValueTree refers to shared data: a property set on the result lands in the processor's state.
juce::ValueTree spur (TesselAudioProcessor& p, int t)
{
    return p.parameter().state.getOrCreateChildWithName ("Spuren", nullptr).getOrCreateChildWithName ("Spur" + juce::String (t), nullptr);
}

// The settings as the audio callback hands them to voice slot t + 1.
const kvo::SlotWerte& imMotor (KlangAufbau& a, int t)
{
    // The settings reach the slot while a block is processed, so one short block is run first. The
    // returned reference points into the processor and is valid only while the KlangAufbau lives.
    juce::AudioBuffer<float> puffer (2, 64);
    juce::MidiBuffer midi;
    a.p->processBlock (puffer, midi);
    return a.p->stimmen().slots[(size_t) t + 1];
}

TEST (SpurEinstellungen, GainGanzeDezibelInDenGrenzen)
{
    // Values are rounded to whole decibels and held within -24..24: -3.6 becomes -4, 30.4 becomes
    // 24. Whole numbers are exact in float and double, which allows the plain comparison below.
    const struct
    {
        float ein, gespeichert;
    } faelle[] { { 30.4f, 24.0f }, { -3.6f, -4.0f }, { 2.4f, 2.0f }, { -99.0f, -24.0f } };
    for (const auto& f : faelle)
    {
        KlangAufbau a;
        a.p->spuren().gainSetzen (f.ein);
        // The tree and the audio side must agree straight after the call, without a block in
        // between.
        EXPECT_EQ ((double) a.p->parameter().state.getChildWithName ("Spuren").getProperty ("gain"), f.gespeichert) << f.ein;
        EXPECT_EQ (a.p->audioseite().ausgabeGainDb(), f.gespeichert);
    }
}

TEST (SpurEinstellungen, GespeicherteWerteGeklemmtGelesenUndAngewandt)
{
    // The order in gelesen is rueck, loop, multi, von, bis, pan, laut, okt, with -1 for a value
    // not set. The engine columns can differ from what is read: "nur von" reads 0.2, but without
    // an end the engine gets -1 for both; "ueber eins" reads 1.5 and 2.0, and the engine gets 1.0
    // twice. Loudness 9 is held at 6 dB, a factor of 10^(6/20), about 2.
    const struct
    {
        const char* fall;
        juce::NamedValueSet werte;
        Einstellung gelesen;
        float motorVon, motorBis, motorPegel;
    } faelle[] {
        { "nichts", {}, {}, -1.0f, -1.0f, 1.0f },
        { "laut -24", { { "laut", -24.0 } }, { -1, -1, -1, -1.0f, -1.0f, 0.0f, -24.0f, 0 }, -1.0f, -1.0f, std::pow (10.0f, -1.2f) },
        { "laut 9", { { "laut", 9.0 } }, { -1, -1, -1, -1.0f, -1.0f, 0.0f, 6.0f, 0 }, -1.0f, -1.0f, std::pow (10.0f, 0.3f) },
        { "nur von", { { "von", 0.2 } }, { -1, -1, -1, 0.2f, -1.0f, 0.0f, 0.0f, 0 }, -1.0f, -1.0f, 1.0f },
        { "von bis", { { "von", 0.2 }, { "bis", 0.8 } }, { -1, -1, -1, 0.2f, 0.8f, 0.0f, 0.0f, 0 }, 0.2f, 0.8f, 1.0f },
        { "ueber eins", { { "von", 1.5 }, { "bis", 2.0 } }, { -1, -1, -1, 1.5f, 2.0f, 0.0f, 0.0f, 0 }, 1.0f, 1.0f, 1.0f },
        { "okt rueck pan", { { "okt", 5 }, { "rueck", 2 }, { "loop", -7 }, { "pan", 3.0 } },
          { 1, -1, -1, -1.0f, -1.0f, 1.0f, 0.0f, 3 }, -1.0f, -1.0f, 1.0f },
        { "kein Zahlwert", { { "okt", "viel" }, { "multi", 1 } }, { -1, -1, 1, -1.0f, -1.0f, 0.0f, 0.0f, 0 }, -1.0f, -1.0f, 1.0f },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.fall);
        KlangAufbau a;
        // For the case without values the node exists but is empty, so every setting has to come
        // from its default.
        auto knoten = spur (*a.p, 2);
        for (const auto& w : f.werte)
            knoten.setProperty (w.name, w.value, nullptr);
        const auto e = a.p->spuren().spurEinstellungen (2);
        EXPECT_EQ (e.rueck, f.gelesen.rueck);
        EXPECT_EQ (e.loop, f.gelesen.loop);
        EXPECT_EQ (e.multi, f.gelesen.multi);
        EXPECT_FLOAT_EQ (e.von, f.gelesen.von);
        EXPECT_FLOAT_EQ (e.bis, f.gelesen.bis);
        EXPECT_FLOAT_EQ (e.pan, f.gelesen.pan);
        EXPECT_FLOAT_EQ (e.laut, f.gelesen.laut);
        EXPECT_EQ (e.okt, f.gelesen.okt);

        // Writing to the tree does not go through spurEinstellen, so the settings are applied
        // explicitly before the block that carries them into the slot.
        a.p->spuren().spurGainAnwenden();
        const auto& m = imMotor (a, 2);
        EXPECT_EQ (m.rueckwaerts, f.gelesen.rueck);
        EXPECT_EQ (m.schleife, f.gelesen.loop);
        EXPECT_EQ (m.zufallsStart, f.gelesen.multi);
        EXPECT_FLOAT_EQ (m.startAnteil, f.motorVon);
        EXPECT_FLOAT_EQ (m.endeAnteil, f.motorBis);
        EXPECT_NEAR (m.pegel, f.motorPegel, 1e-5);
        EXPECT_EQ (m.oktave, f.gelesen.okt);
        EXPECT_EQ (m.pan, 0.0f) << "pan is kept in the tree only";
    }
}

TEST (SpurEinstellungen, EinstellenSchreibtAlleSchluesselNurFuerGueltigeSpuren)
{
    KlangAufbau a;
    // Every field differs from its default, so a key that is not written would come back as a
    // different value.
    const Einstellung e { 1, 0, 1, 0.25f, 0.75f, -0.5f, -6.0f, -2 };
    a.p->spuren().spurEinstellen (4, e);
    a.p->spuren().spurEinstellen (5, { 1, 1, 1, 0.5f, 0.5f, 0.0f, 0.0f, 1 });
    a.p->spuren().spurEinstellen (-1, { 1, 1, 1, 0.5f, 0.5f, 0.0f, 0.0f, 1 });
    const auto baum = a.p->parameter().state.getChildWithName ("Spuren");
    // A rejected index must not leave an empty node behind either, which is why the children are
    // counted.
    EXPECT_EQ (baum.getNumChildren(), 1) << "indices outside 0..4 are ignored";
    const auto k = baum.getChildWithName ("Spur4");
    // The stored type matters as well as the value: switches are kept as integers, loudness as a
    // double.
    EXPECT_TRUE (k.getProperty ("rueck").isInt());
    EXPECT_TRUE (k.getProperty ("laut").isDouble());
    const auto zurueck = a.p->spuren().spurEinstellungen (4);
    EXPECT_EQ (zurueck.okt, -2);
    EXPECT_FLOAT_EQ (zurueck.pan, -0.5f);
    // Unlike the test before, no spurGainAnwenden: spurEinstellen and one block are enough. -6 dB
    // gives 10^(-0.3), about 0.5.
    const auto& m = imMotor (a, 4);
    EXPECT_NEAR (m.pegel, std::pow (10.0f, -0.3f), 1e-5);
    EXPECT_FLOAT_EQ (m.startAnteil, 0.25f);
    EXPECT_EQ (m.oktave, -2);
}

TEST (SpurEinstellungen, StummUndSoloAusDemBaumInDieMasken)
{
    KlangAufbau a;
    // Three tracks get a sound and are active, so the masks are worked out with real tracks beside
    // the muted and the soloed one.
    for (int t = 0; t < 3; ++t)
    {
        auto& s = a.p->tauchgang().spuren[(size_t) t];
        s.aktiv = true;
        s.level.id = 500 + t;
        s.level.nr = 3 + t;
        s.level.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 24000, 0.3f));
    }
    spur (*a.p, 1).setProperty ("mute", true, nullptr);
    spur (*a.p, 2).setProperty ("solo", true, nullptr);
    a.p->spuren().stummSoloLaden();
    EXPECT_EQ (a.p->zonen().zonenStumm(), (std::array<bool, 5> { false, true, false, false, false }));
    EXPECT_EQ (a.p->zonen().zonenSolo(), (std::array<bool, 5> { false, false, true, false, false }));
    // The masks count voice slots, not tracks, so track t sets bit t + 1: the muted track 1 gives
    // 4, the soloed track 2 gives 8.
    EXPECT_EQ (a.p->stimmen().stumm.load(), 1 << 2);
    EXPECT_EQ (a.p->stimmen().hoerbar.load(), 1 << 3);

    // The other direction: the zone's state changes first, then zoneStummSolo copies it into the
    // track's node. Index 7 matches none of the five tracks.
    a.p->zonen().zoneStummSetzen (0, true);
    a.p->spuren().zoneStummSolo (0);
    a.p->spuren().zoneStummSolo (7);
    EXPECT_TRUE ((bool) spur (*a.p, 0).getProperty ("mute"));
    EXPECT_FALSE ((bool) spur (*a.p, 0).getProperty ("solo"));
    EXPECT_FALSE (a.p->spuren().spurKaputtMerken (0, "knackt"));
}

TEST (SpurEinstellungen, FavoritenMerkenIhreSpuren)
{
    KlangAufbau a;
    auto& favoriten = a.p->tauchgang().favoriten;
    // Every level here has number 4: the favourites are told apart by id alone.
    const auto favorit = [&] (int id) {
        tvn::Tauchgang::Level l;
        l.nr = 4;
        l.id = id;
        favoriten.push_back (l);
    };
    favorit (7);
    favorit (8);
    // Favourite 7 keeps octave 1 and -3 dB. Marking it a second time must replace its entry, not
    // add another. Favourite 8 then gets its own values, octave -1 and -6 dB.
    a.p->spuren().spurEinstellen (0, { 1, -1, -1, -1.0f, -1.0f, 0.0f, -3.0f, 1 });
    a.p->spuren().favoritSetzen (7);
    a.p->spuren().favoritSetzen (7);
    a.p->spuren().spurEinstellen (0, { 1, -1, -1, -1.0f, -1.0f, 0.0f, -6.0f, -1 });
    a.p->spuren().favoritSetzen (8);
    ASSERT_EQ (a.p->spuren().favoritenSpuren().size(), 2u) << "one entry per level";

    // Resets the track to its defaults, so the values checked next can come from nothing but the
    // favourite's entry.
    a.p->spuren().spurEinstellen (0, {});
    EXPECT_TRUE (a.p->spuren().favoritSpurenHerstellen (7));
    EXPECT_EQ (a.p->spuren().spurEinstellungen (0).okt, 1);
    EXPECT_FLOAT_EQ (a.p->spuren().spurEinstellungen (0).laut, -3.0f);
    EXPECT_TRUE (a.p->spuren().favoritSpurenHerstellen (8));
    EXPECT_EQ (a.p->spuren().spurEinstellungen (0).okt, -1);
    // An id without an entry returns false, so a caller can tell that nothing was restored.
    EXPECT_FALSE (a.p->spuren().favoritSpurenHerstellen (99));

    // Level 7 is no favourite of the dive any more: its entry goes with the next mark.
    favoriten.erase (favoriten.begin());
    favorit (9);
    a.p->spuren().favoritSetzen (9);
    // Marking 9 adds one entry and drops the one for 7, so the size stays at two. The remaining
    // entries keep their order, 8 before 9.
    ASSERT_EQ (a.p->spuren().favoritenSpuren().size(), 2u);
    EXPECT_EQ (a.p->spuren().favoritenSpuren()[0].levelId, 8);
    EXPECT_EQ (a.p->spuren().favoritenSpuren()[1].levelId, 9);
    // Removes the entry at once, although level 8 is still in the dive's own list of favourites.
    a.p->spuren().favoritEntfernen (8);
    ASSERT_EQ (a.p->spuren().favoritenSpuren().size(), 1u);
    EXPECT_EQ (a.p->spuren().favoritenSpuren()[0].levelId, 9);
}
} // namespace
