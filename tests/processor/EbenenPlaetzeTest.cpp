// Level slots: library levels into tracks and back to their originals, the settings they bring,
// the undo of those settings, the audio cache and the previews.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"
#include "processor/EbenenPlaetzeEinblick.h"

#include "Kern/Rezept/ModusWahl.h"
#include "content/PoolTesthilfe.h"
#include "support/ErsatzWurzel.h"
#include "support/Messung.h"

#include <set>

namespace
{
using testhilfe::ebene;
using testhilfe::legePoolPreset;
using Einstellung = TesselAudioProcessor::SpurEinstellung;

// Compares the floats exactly. That works because the tests expect settings to be carried over
// unchanged; any rounding on the way would show as a difference. A new setting has to be added
// here and in text, or the tests will not notice it.
bool gleich (const Einstellung& a, const Einstellung& b)
{
    return a.rueck == b.rueck && a.loop == b.loop && a.multi == b.multi && a.von == b.von && a.bis == b.bis
           && a.pan == b.pan && a.laut == b.laut && a.okt == b.okt;
}

// Prints the fields in the order in which gleich compares them, so a failed comparison can be read
// off position by position.
juce::String text (const Einstellung& e)
{
    return juce::String (e.rueck) + "/" + juce::String (e.loop) + "/" + juce::String (e.multi) + "/" + juce::String (e.von)
           + "/" + juce::String (e.bis) + "/" + juce::String (e.pan) + "/" + juce::String (e.laut) + "/" + juce::String (e.okt);
}

// A new buffer per call, so two tones with equal content still count as different sounds. The
// default of 9600 frames is 0.2 seconds at 48000 Hz.
tvn::Klang ton (double hz, int frames = 9600)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, frames, 0.3f));
}

// A dive in tracks mode at level 5 whose track 1 plays level 3; the user presets hold the given
// number of plain levels plus, on request, one level that carries track settings.
struct Plaetze
{
    // The presets are written to disk first and then read through the normal loading path. Plain
    // level i has level number 2 + i, so Ebene0 is level 2 and Ebene2 is level 4.
    explicit Plaetze (int ebenen = 3, bool mitSpur = true, bool diveLevel = true)
    {
        const auto ordner = kvo::preset::presetOrdner().nutzer;
        for (int i = 0; i < ebenen; ++i)
            legePoolPreset (ordner, { "Ebene" + juce::String (i), "2026-12-01", { ebene ("gewaehlt", 2 + i, 100u + (unsigned) i) } });
        if (mitSpur)
        {
            testhilfe::PoolPreset mit { "MitSpur", "2026-12-01", { ebene ("spur", 9, 900u, 1) } };
            mit.spuren = juce::ValueTree ("Spuren");
            juce::ValueTree s ("Spur1");
            // The six values stored here all differ from the track's own settings set further
            // down, so each one taken over is visible. Pan and volume are left out of the preset.
            s.setProperty ("loop", 1, nullptr);
            s.setProperty ("okt", 2, nullptr);
            s.setProperty ("von", 0.25, nullptr);
            s.setProperty ("bis", 0.75, nullptr);
            s.setProperty ("rueck", 1, nullptr);
            s.setProperty ("multi", 0, nullptr);
            mit.spuren.appendChild (s, nullptr);
            legePoolPreset (ordner, mit);
        }
        // Has to come after the files are written, because the list is read from the folder at
        // this point.
        p().ebenenPlaetze().ebenenFavoritenLaden();

        auto& t = p().tauchgang();
        t.spurenModus = true;
        if (diveLevel)
        {
            tvn::Tauchgang::Level l;
            l.id = 500;
            l.nr = 5;
            l.klang = ton (330.0);
            t.levelListe.push_back (l);
            // Counts on the list already holding one level, so the one just pushed sits at index
            // 1.
            t.aktuellerIndex = 1;

            auto& s = t.spuren[1];
            s.aktiv = true;
            // The track's level differs from the dive's current one in id, number and sound: level
            // 3 here, level 5 there. A test that gets 3 back knows it came from the track.
            s.level.id = 501;
            s.level.nr = 3;
            s.level.saat = 33;
            s.level.vorschlag = 2;
            s.level.klang = diveKlang;
        }
        eigene.rueck = 0;
        eigene.loop = 0;
        eigene.multi = 1;
        eigene.von = 0.1f;
        eigene.bis = 0.9f;
        eigene.pan = 0.5f;
        eigene.laut = -3.0f;
        eigene.okt = -1;
        p().spuren().spurEinstellen (1, eigene);
    }

    TesselAudioProcessor& p() { return *a.p; }

    // Looks a level up by preset name, so the tests do not depend on the order in which the folder
    // was read. A missing name is recorded as a failure; the -1 returned then would mean a random
    // pick to bibliothekNehmen and the end of a preview to bibliothekVorhoeren.
    int index (const juce::String& preset) const
    {
        for (size_t i = 0; i < EbenenPlaetzeEinblick::nutzerEbenen (*a.p).size(); ++i)
            if (EbenenPlaetzeEinblick::nutzerEbenen (*a.p)[i].preset == preset)
                return (int) i;
        ADD_FAILURE() << preset;
        return -1;
    }

    // Must stay above the processor: members are built in this order and destroyed in reverse, so
    // the replacement root is in place before the processor starts and outlives it.
    ErsatzWurzel wurzel;
    testhilfe::KlangAufbau a;
    // Shared with track 1, so a test can check by pointer whether the track has its first sound
    // back.
    tvn::Klang diveKlang = ton (220.0);
    Einstellung eigene;
};

// Taking a library level and giving the original back: the track's sound, the settings the
// level brings (not pan and volume), and the settings as before once the original is back.
TEST (EbenenPlaetze, NehmenUndOriginalZurueck)
{
    for (const bool mitSpur : { false, true })
    {
        SCOPED_TRACE (mitSpur);
        Plaetze f;
        auto& p = f.p();
        const int i = f.index (mitSpur ? "MitSpur" : "Ebene1");
        // A copy, so the expected values do not depend on what the calls below do to the list.
        const auto e = EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i];

        ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, i));
        EXPECT_FALSE (p.klangUebergabe().neuerKlangGesperrt());
        const auto& spur = p.tauchgang().spuren[1].level;
        EXPECT_EQ (spur.nr, e.level);
        EXPECT_EQ (spur.saat, e.saat);
        ASSERT_NE (spur.klang, nullptr);
        EXPECT_NE (spur.klang, f.diveKlang);
        EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (1), i);
        EXPECT_EQ (p.ebenenPlaetze().originalNummer (1), 3) << "the dive level it replaced";
        // The original keeps the dive's sound together with index -1, which marks it as coming
        // from the dive and not from the library.
        EXPECT_EQ (EbenenPlaetzeEinblick::originalSpuren (p)[1].klang, f.diveKlang);
        EXPECT_EQ (EbenenPlaetzeEinblick::originalSpuren (p)[1].bibliothekIndex, -1);

        // Starts from the track's own settings and overwrites what the level brings. Pan 0.5 and
        // volume -3 therefore have to survive in both runs.
        auto erwartet = f.eigene;
        if (mitSpur)
        {
            erwartet.loop = 1;
            erwartet.okt = 2;
            erwartet.von = 0.25f;
            erwartet.bis = 0.75f;
            erwartet.rueck = 1;
            erwartet.multi = 0;
        }
        EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), erwartet)) << text (p.spuren().spurEinstellungen (1));

        // A second library level keeps the dive's level as the original.
        ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, f.index ("Ebene0")));
        EXPECT_EQ (EbenenPlaetzeEinblick::originalSpuren (p)[1].klang, f.diveKlang);

        ASSERT_TRUE (p.ebenenPlaetze().originalNehmen (1));
        EXPECT_FALSE (p.klangUebergabe().neuerKlangGesperrt());
        EXPECT_EQ (p.tauchgang().spuren[1].level.klang, f.diveKlang);
        EXPECT_EQ (p.tauchgang().spuren[1].level.nr, 3);
        EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));
        EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (1), -1);
        EXPECT_FALSE (EbenenPlaetzeEinblick::originalSpuren (p)[1].vorhanden);
        EXPECT_EQ (p.ebenenPlaetze().originalNummer (1), 3) << "now from the dive's track";
        // Two library levels taken and one original given back: each of the three changes left one
        // undo entry.
        EXPECT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (p).size(), 3u);

        // Nothing left to give back: true, nothing changes.
        EXPECT_TRUE (p.ebenenPlaetze().originalNehmen (1));
        EXPECT_EQ (p.tauchgang().spuren[1].level.klang, f.diveKlang);
    }
}

// A track whose level changed by other means no longer holds the library level.
TEST (EbenenPlaetze, WeitergezogeneSpurHaeltKeinenBibliotheksLevel)
{
    Plaetze f;
    auto& p = f.p();
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, 0));
    ASSERT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (1), 0);
    // Changes the track behind the level slots' back. The next query already answers -1 without
    // any notice, so the slots look at the track's present sound when asked.
    p.tauchgang().spuren[1].level.klang = ton (550.0);
    EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (1), -1);
    EXPECT_EQ (p.ebenenPlaetze().originalNummer (1), 3) << "the track's own level number";
    // True means that no work was left, not that something was restored. The dive's earlier sound
    // must not come back over the newer one.
    EXPECT_TRUE (p.ebenenPlaetze().originalNehmen (1)) << "nothing to give back";
    EXPECT_NE (p.tauchgang().spuren[1].level.klang, f.diveKlang);
}

TEST (EbenenPlaetze, ZufallNieZweimalHintereinander)
{
    // Two levels are the tightest case: without repeats the picks must alternate, so twelve rounds
    // surely reach both.
    Plaetze f (2, false);
    auto& p = f.p();
    ASSERT_EQ (EbenenPlaetzeEinblick::nutzerEbenen (p).size(), 2u);
    std::set<int> gesehen;
    int vorher = -1;
    for (int n = 0; n < 12; ++n)
    {
        // Index -1 asks for a random level. The first pick cannot clash with the start value of
        // the comparison, since real indices begin at 0.
        ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, -1));
        const int jetzt = p.ebenenPlaetze().bibliothekIndexVonSpur (1);
        ASSERT_GE (jetzt, 0);
        EXPECT_NE (jetzt, vorher) << n;
        gesehen.insert (jetzt);
        vorher = jetzt;
    }
    EXPECT_EQ (gesehen.size(), 2u);
}

// With no user levels a random pick lets the dive replace the track; only a track that changed
// at once answers true.
TEST (EbenenPlaetze, LeererIndexErsetztDieSpur)
{
    for (const bool vorrat : { false, true })
    {
        SCOPED_TRACE (vorrat);
        Plaetze f (0, false);
        auto& p = f.p();
        ASSERT_TRUE (EbenenPlaetzeEinblick::nutzerEbenen (p).empty());
        // Set by hand so the test can see it cleared. It has to be -1 afterwards in both runs,
        // even when the dive refuses the change.
        EbenenPlaetzeEinblick::bibliothekSpuren (p)[1].index = 4;
        auto& t = p.tauchgang();
        if (vorrat)
        {
            // A finished spare level with the dive's current inputs, so the dive can put it into
            // the track at once. The number 777 serves to recognise it there.
            tvn::Tauchgang::VorratEintrag v;
            v.level.id = 777;
            v.level.nr = 4;
            v.level.klang = ton (660.0);
            v.id = 777;
            v.fertig = true;
            v.eingaben = t.aktuelleEingaben (-1);
            t.vorrat.push_back (v);
        }
        else
        {
            t.spurenModus = false; // the dive refuses
        }
        EXPECT_EQ (p.ebenenPlaetze().bibliothekNehmen (1, -1), vorrat);
        EXPECT_EQ (EbenenPlaetzeEinblick::bibliothekSpuren (p)[1].index, -1);
        EXPECT_EQ (t.spuren[1].level.id == 777, vorrat);
        // The dive's own replacement is not a library level, so there is no original to remember.
        EXPECT_FALSE (EbenenPlaetzeEinblick::originalSpuren (p)[1].vorhanden);
    }
}

TEST (EbenenPlaetze, ErsterLevelEinesLeerenTauchgangs)
{
    // Leaves out the dive level and the playing track, so there is no sound that could be kept as
    // an original.
    Plaetze f (2, false, false);
    auto& p = f.p();
    auto& t = p.tauchgang();
    // A source with one short tone gives the dive something to start from, since no file is loaded
    // in this test.
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (220.0, 48000.0, 4800, 0.5f, 1)));
    q->klang = q->oneShots.front();
    t.standardQuelle = q;
    t.rateGesetzt = true;
    // Pins down the starting state, so the flags found set below must come from taking the level.
    ASSERT_FALSE (t.eiGeholt);
    ASSERT_FALSE (EbenenPlaetzeEinblick::schluepfen (p));

    ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (0, 1));
    EXPECT_TRUE (t.sofortGetippt) << "EVOLVE pressed";
    EXPECT_TRUE (t.eiGeholt);
    EXPECT_TRUE (EbenenPlaetzeEinblick::schluepfen (p));
    // No dive sound to go back to: the original is the library level itself.
    EXPECT_TRUE (EbenenPlaetzeEinblick::originalSpuren (p)[0].vorhanden);
    EXPECT_EQ (EbenenPlaetzeEinblick::originalSpuren (p)[0].bibliothekIndex, 1);
    EXPECT_EQ (p.ebenenPlaetze().originalNummer (0), EbenenPlaetzeEinblick::nutzerEbenen (p)[1].level);

    // Taking another and giving the original back brings the first library level again.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (0, 0));
    ASSERT_TRUE (p.ebenenPlaetze().originalNehmen (0));
    EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (0), 1);
    // A dive original is dropped once it is back in the track. A library level standing in as the
    // original stays, so it can be given back again later.
    EXPECT_TRUE (EbenenPlaetzeEinblick::originalSpuren (p)[0].vorhanden);
}

TEST (EbenenPlaetze, UngueltigeEingabenOhneWirkung)
{
    Plaetze f;
    auto& p = f.p();
    // The tracks are numbered 0 to 4, so these are the nearest values outside on either side.
    for (const int spur : { -1, 5 })
    {
        SCOPED_TRACE (spur);
        EXPECT_FALSE (p.ebenenPlaetze().bibliothekNehmen (spur, 0));
        EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (spur), -1);
        EXPECT_EQ (p.ebenenPlaetze().originalNummer (spur), 0);
        EXPECT_FALSE (p.ebenenPlaetze().schichtVorhoeren (spur, 1));
        EXPECT_FALSE (p.ebenenPlaetze().bibliothekVorhoeren (spur, 0));
        // The two calls about the original answer true for a track that does not exist, because
        // there is nothing to give back. The calls that need a real track or level answer false.
        EXPECT_TRUE (p.ebenenPlaetze().originalNehmen (spur));
        EXPECT_TRUE (p.ebenenPlaetze().originalVorhoeren (spur));
    }
    // The size is the first index past the end. A negative index would not test this, since -1 has
    // a meaning of its own.
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekNehmen (1, (int) EbenenPlaetzeEinblick::nutzerEbenen (p).size()));
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekVorhoeren (1, (int) EbenenPlaetzeEinblick::nutzerEbenen (p).size()));

    // A level whose file changed fails its checks.
    const auto& kaputt = EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) f.index ("Ebene2")];
    // The file still exists after this, so checking for its presence would not be enough; its
    // content has to fail.
    ASSERT_TRUE (kaputt.datei.replaceWithText ("kein Klang"));
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekNehmen (1, f.index ("Ebene2")));
    EXPECT_FALSE (p.ebenenPlaetze().bibliothekVorhoeren (1, f.index ("Ebene2")));

    // After all these refusals the track, its settings, the original, the undo list, the preview
    // and the lock must be as they were at the start.
    EXPECT_EQ (p.tauchgang().spuren[1].level.klang, f.diveKlang);
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene));
    EXPECT_FALSE (EbenenPlaetzeEinblick::originalSpuren (p)[1].vorhanden);
    EXPECT_TRUE (EbenenPlaetzeEinblick::spurRueckgaengig (p).empty());
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_FALSE (p.klangUebergabe().neuerKlangGesperrt());
}

// The new-sound handler's lock keeps the value it had before, after a swap and after a refusal.
TEST (EbenenPlaetze, KlangSperreBehaeltIhrenWert)
{
    for (const bool gesperrt : { false, true })
        for (const bool spurenModus : { false, true })
        {
            // Shows both switches in one number: 10 means locked outside tracks mode, 11 locked
            // within it.
            SCOPED_TRACE ((int) gesperrt * 10 + (int) spurenModus);
            Plaetze f (1, false);
            auto& p = f.p();
            p.tauchgang().spurenModus = spurenModus;
            p.klangUebergabe().neuerKlangSperren (gesperrt);
            EXPECT_EQ (p.ebenenPlaetze().bibliothekNehmen (1, 0), spurenModus) << "outside tracks mode the dive refuses";
            EXPECT_EQ (p.klangUebergabe().neuerKlangGesperrt(), gesperrt);
            // Switched on for a moment so that there is a library level to give back in every run.
            // The mode under test is restored before the original is requested.
            p.tauchgang().spurenModus = true;
            ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, 0));
            p.tauchgang().spurenModus = spurenModus;
            // Here an original exists but the dive will not take it, so the answer is false,
            // unlike the true given when there is nothing to return.
            EXPECT_EQ (p.ebenenPlaetze().originalNehmen (1), spurenModus);
            EXPECT_EQ (p.klangUebergabe().neuerKlangGesperrt(), gesperrt);
        }
}

TEST (EbenenPlaetze, VierterLevelVerdraengtDenErstenAusDemCache)
{
    Plaetze f (4, false);
    auto& p = f.p();
    ASSERT_EQ (EbenenPlaetzeEinblick::nutzerEbenen (p).size(), 4u);
    std::vector<tvn::Klang> geladen;
    for (int i = 0; i < 4; ++i)
    {
        // Filled by the call. The later loop starts from 0 again, which shows that a sound from
        // the cache brings its rate along too.
        double rate = 0.0;
        // Keeping the pointers lets the test tell the cached buffer from one read anew with the
        // same content.
        geladen.push_back (p.ebenenPlaetze().ebenenAudio (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i], rate));
        ASSERT_NE (geladen.back(), nullptr) << i;
    }
    // Without the files only what the cache still holds comes back.
    for (const auto& e : EbenenPlaetzeEinblick::nutzerEbenen (p))
        ASSERT_TRUE (e.datei.deleteFile());
    // Four levels were loaded and the cache holds three, so levels 1 to 3 must return the same
    // buffers. Level 0 is requested last, after those checks are done.
    for (int i = 1; i < 4; ++i)
    {
        double rate = 0.0;
        EXPECT_EQ (p.ebenenPlaetze().ebenenAudio (EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i], rate), geladen[(size_t) i]) << i;
        EXPECT_EQ (rate, 48000.0);
    }
    double rate = 0.0;
    EXPECT_EQ (p.ebenenPlaetze().ebenenAudio (EbenenPlaetzeEinblick::nutzerEbenen (p)[0], rate), nullptr) << "read again: the file is gone";
}

TEST (EbenenPlaetze, RueckgaengigHoechstens64UndZurueckrollen)
{
    Plaetze f (0, false);
    auto& p = f.p();
    // One entry more than the limit, with volumes 0 to -64. The entry with 0 drops out and -1
    // moves to the front. Spreading them over five tracks shows that the limit applies to all
    // tracks together.
    for (int n = 0; n < 65; ++n)
    {
        Einstellung e;
        e.laut = (float) -n;
        p.ebenenPlaetze().spurRueckgaengigMerken (n % 5, e);
    }
    ASSERT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (p).size(), 64u);
    EXPECT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (p).front().einstellung.laut, -1.0f) << "the oldest went";

    // Entries of track sets the dive still holds stay; the newer ones are applied, newest first.
    EbenenPlaetzeEinblick::spurRueckgaengig (p).clear();
    auto& t = p.tauchgang();
    t.spurVerlauf.assign (3, {});
    for (int n = 1; n <= 3; ++n)
    {
        Einstellung e;
        e.okt = n;
        // An entry holds the length of the history at the time, the track and the settings to put
        // back. The three entries therefore belong to history lengths 1, 2 and 3.
        EbenenPlaetzeEinblick::spurRueckgaengig (p).push_back ({ n, 2, e });
    }
    // With the history cut to length 1, entries 2 and 3 are newer than what the dive holds.
    // Rolling back applies octave 3 and then octave 2, leaving 2 on the track and entry 1 in the
    // list.
    t.spurVerlauf.resize (1);
    EXPECT_TRUE (p.ebenenPlaetze().spurEinstellungenZurueckrollen());
    ASSERT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (p).size(), 1u);
    EXPECT_EQ (p.spuren().spurEinstellungen (2).okt, 2) << "entry 3, then entry 2";
    // Entry 1 is not newer than the history, so a second call finds nothing to apply and says so
    // with false.
    EXPECT_FALSE (p.ebenenPlaetze().spurEinstellungenZurueckrollen());
    EXPECT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (p).size(), 1u);
}

TEST (EbenenPlaetze, VorhoerenUndAufheben)
{
    Plaetze f;
    auto& p = f.p();
    const int mit = f.index ("MitSpur");

    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, mit));
    EXPECT_EQ (EbenenPlaetzeEinblick::vorhoerSpur (p), 1);
    EXPECT_EQ (p.zonen().vorhoerZone(), 1);
    // Zones start at voice slot 1, so track 1 is bit 2 of the mask and the value is 4. A mask of 0
    // means no preview is singled out.
    EXPECT_EQ (p.stimmen().hoerbar.load(), 1 << 2) << "the previewed zone alone";
    EXPECT_EQ (f.a.name (2), "Library LV9 MitSpur");
    EXPECT_EQ (p.spuren().spurEinstellungen (1).okt, 2) << "the level's settings for the preview";
    EXPECT_EQ (p.tauchgang().spuren[1].level.klang, f.diveKlang) << "the dive is not changed";

    // A second preview keeps the settings saved by the first.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, f.index ("Ebene0")));
    EXPECT_EQ (p.spuren().spurEinstellungen (1).okt, -1) << "a level without settings plays with the track's own";
    // The saved settings must still be the track's own. Saving again on the second preview would
    // store the first level's octave 2 and lose the -1 for good.
    EXPECT_TRUE (gleich (EbenenPlaetzeEinblick::vorhoerSicherung (p), f.eigene));
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, mit));
    ASSERT_TRUE (p.ebenenPlaetze().originalVorhoeren (1)) << "ends the preview: the track holds no library level";
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));

    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, mit));
    // The direct way to end a preview must leave the same state as the detour through the original
    // above: settings back, no preview track, nothing marked as saved.
    p.ebenenPlaetze().vorhoerAufheben();
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));
    EXPECT_EQ (EbenenPlaetzeEinblick::vorhoerSpur (p), -1);
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_FALSE (EbenenPlaetzeEinblick::vorhoerGesichert (p));
    EXPECT_EQ (p.stimmen().hoerbar.load(), 0);

    // A preview on another track gives the first track its settings back.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, mit));
    // Moving to track 3 has to restore track 1 first, as there is one place for saved settings.
    // The mask becomes 1 << 4, which is 16.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (3, mit));
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));
    EXPECT_EQ (p.stimmen().hoerbar.load(), 1 << 4);
    // For a preview, -1 means stop; for taking a level it means a random pick.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (3, -1));
    // The fixture sets no own settings for track 3, so it falls back to octave 0 and not to the -1
    // of track 1.
    EXPECT_EQ (p.spuren().spurEinstellungen (3).okt, 0);
    EXPECT_EQ (p.stimmen().hoerbar.load(), 0);
}

// Taking a level after previewing it: the track's own settings are what the original keeps.
TEST (EbenenPlaetze, NehmenNachVorhoerenMerktDieEigenenEinstellungen)
{
    Plaetze f;
    auto& p = f.p();
    // From here on the track carries the previewed level's octave 2. Taking a level has to end the
    // preview before it saves the settings, or the original would keep these borrowed values.
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekVorhoeren (1, f.index ("MitSpur")));
    ASSERT_TRUE (p.ebenenPlaetze().bibliothekNehmen (1, f.index ("Ebene0")));
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_FALSE (EbenenPlaetzeEinblick::vorhoerGesichert (p));
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));
    EXPECT_TRUE (gleich (EbenenPlaetzeEinblick::originalSpuren (p)[1].einstellung, f.eigene));

    // Now the track does hold a library level, so this call plays the saved original instead of
    // just ending a preview.
    ASSERT_TRUE (p.ebenenPlaetze().originalVorhoeren (1));
    EXPECT_EQ (f.a.name (2), "Original LV3");
    EXPECT_EQ (p.stimmen().hoerbar.load(), 1 << 2);
    // Ends the running preview as well as bringing the original back.
    ASSERT_TRUE (p.ebenenPlaetze().originalNehmen (1));
    EXPECT_TRUE (gleich (p.spuren().spurEinstellungen (1), f.eigene)) << text (p.spuren().spurEinstellungen (1));
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
}

TEST (EbenenPlaetze, SchichtVorhoeren)
{
    Plaetze f;
    auto& p = f.p();
    auto zwei = std::make_shared<kvo::rek::FertigeEbene>();
    // Two layers of equal level but different pitch, so layer numbers 1 and 2 are valid and 3 is
    // the first one too high.
    zwei->teile = { testhilfe::sinus (220.0, 48000.0, 4800, 0.3f), testhilfe::sinus (440.0, 48000.0, 4800, 0.3f) };
    zwei->klang = testhilfe::sinus (220.0, 48000.0, 4800, 0.3f);
    p.tauchgang().spuren[1].level.ebene = zwei;
    const auto vorher = p.stimmen().klangIn (2);

    // A refused layer must leave no trace: no preview zone, the same sound in the voice slot and
    // no change to the mask.
    EXPECT_FALSE (p.ebenenPlaetze().schichtVorhoeren (1, 3));
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_EQ (p.stimmen().klangIn (2), vorher);
    EXPECT_EQ (p.stimmen().hoerbar.load(), 0);

    ASSERT_TRUE (p.ebenenPlaetze().schichtVorhoeren (1, 2));
    // Layers and tracks are both counted from 1 in the name, so track index 1 reads as track 2.
    EXPECT_EQ (f.a.name (2), "Layer 2 of track 2");
    EXPECT_EQ (p.zonen().vorhoerZone(), 1);
    EXPECT_EQ (p.stimmen().hoerbar.load(), 1 << 2);
    const auto gehoert = p.stimmen().klangIn (2);
    ASSERT_NE (gehoert, nullptr);
    // Both layers mixed would be about 1.41 times as loud as one of them, far outside the
    // tolerance.
    EXPECT_NEAR (testhilfe::rms (gehoert->puffer, 0), testhilfe::rms (zwei->teile[1], 0), 1e-3) << "the layer alone";

    // Layers count from 1, which leaves 0 free to end the preview.
    ASSERT_TRUE (p.ebenenPlaetze().schichtVorhoeren (1, 0));
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);
    EXPECT_EQ (p.stimmen().hoerbar.load(), 0);
}

TEST (EbenenPlaetze, Beschreibung)
{
    Plaetze f (0, false);
    auto& p = f.p();
    kvo::preset::NutzerEbene e;
    e.bauform = "SOLO+CHOR";
    e.saat = 4242;
    // Set for the second case below, where the mode depends on the level number and 0 has to be
    // treated like 1.
    e.level = 0;

    // A stored recipe mode wins: it is passed on as it is and marked as stored.
    e.rezeptModus = 3;
    auto b = p.ebenenPlaetze().nutzerEbeneBeschreibung (e);
    EXPECT_EQ (b.modus, 3);
    EXPECT_TRUE (b.gespeichert);
    EXPECT_EQ (b.text, "SOLO+CHOR");

    // With -1 no recipe mode is stored, so the description works it out from the mode, the seed
    // and the level, and does not mark it as stored.
    e.rezeptModus = -1;
    e.modus = 1;
    b = p.ebenenPlaetze().nutzerEbeneBeschreibung (e);
    // The expected value is worked out with the same selection function and the same seed, so the
    // test does not depend on the tables behind it.
    const auto werte = tvn::Tauchgang::motorWerteFuer (p.tauchgang().umgebung().motorWerte, 1, 50, true);
    ASSERT_NE (werte, nullptr);
    EXPECT_EQ (b.modus, kvo::rek::waehleModus (*werte, 4242, 1)) << "level 0 counts as 1";
    EXPECT_FALSE (b.gespeichert);

    // With neither a recipe mode nor a mode there is nothing to derive from, and the result stays
    // at -1.
    e.modus = -1;
    b = p.ebenenPlaetze().nutzerEbeneBeschreibung (e);
    EXPECT_EQ (b.modus, -1);
    EXPECT_FALSE (b.gespeichert);
}
} // namespace
