// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"
#include "dive/Tauchstand.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

using tvn::Tauchgang;
using namespace tauchstand;

namespace
{
// Checks the dive's data model without running a calculator: its initial state, seed mixing, the
// choice of source and layer, the replay path and the callbacks to the processor. The helpers make
// sources, sounds and a chain of levels that can be replayed, and the path tests then alter single
// properties of that chain. Many checks compare shared pointers, because which object is handed
// out matters as much as what it contains.
std::shared_ptr<const tvn::Quelle> quelle (bool ausKlang, int id = 1)
{
    auto q = std::make_shared<tvn::Quelle>();
    q->ausKlang = ausKlang;
    q->id = id;
    return q;
}

// Each call allocates a new buffer, so two sounds differ by pointer even at the same level. 4800
// samples at 48000 Hz last a tenth of a second.
tvn::Klang klang (float pegel = 0.5f)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 4800, pegel));
}

/** A dive of levels 0..tiefe on one source, the last one current; level i has vorschlag 10 + i. */
void baueKette (Tauchgang& t, int tiefe)
{
    // All levels share this one source object, since bauePfad gives no path when a level in the
    // chain has a different source.
    auto q = quelle (false);
    t.levelListe.front().quelle = q;
    // Level 0 needs a sound because the path's source checksum is computed from it.
    t.levelListe.front().klang = klang();
    for (int i = 1; i <= tiefe; ++i)
    {
        Tauchgang::Level l;
        l.id = ++t.levelZaehler;
        l.nr = i;
        l.vorschlag = 10 + i;
        // These seeds lie above the range of a signed 32-bit integer, so the path test also covers
        // the conversion: level 4 has 0xfffffff4, which becomes -12.
        l.saat = 0xfffffff0u + static_cast<std::uint32_t> (i);
        l.quelle = q;
        t.levelListe.push_back (l);
    }
    t.aktuellerIndex = tiefe;
}
} // namespace

TEST (Tauchgang, BeginntMitLevelNull)
{
    Tauchgang t;
    ASSERT_EQ (t.levelListe.size(), 1u);
    EXPECT_EQ (t.levelListe[0].id, 1);
    EXPECT_EQ (t.levelListe[0].nr, 0);
    EXPECT_EQ (t.levelListe[0].rate, 48000.0);
    EXPECT_EQ (t.aktuellerIndex, 0);
    EXPECT_EQ (t.levelZaehler, 1);
    // Level ids start at 1, so 0 can stand for no order.
    EXPECT_EQ (t.bestellung.levelId, 0);
    EXPECT_EQ (t.bestellung.saat, 1234);
    EXPECT_EQ (t.rate, 48000.0);
    // Both callbacks start out empty and have to be set before they are called.
    EXPECT_FALSE (t.umgebung);
    EXPECT_FALSE (t.meldeKlang);
    EXPECT_EQ (t.spuren[4].letzterDurchgang, -99);
    EXPECT_EQ (t.hoer.waechterPos, -1);
    EXPECT_EQ (t.nachrechner->getThreadName(), "VORNA Nachrechner");
    // The re-render thread object exists from the start but is not running in a new dive.
    EXPECT_FALSE (t.nachrechner->isThreadRunning());
}

// The expected numbers are fixed, so a change to the hash or to its input order shows up here
// instead of silently giving different seeds.
TEST (Tauchgang, MischeSaat)
{
    // FNV-1a over 00 00 00 00 | 00 00 00 00 | b9 79 37 9e.
    EXPECT_EQ (Tauchgang::mischeSaat (0, 0), 2243827354u);
    // All eight input bytes differ, so swapped arguments or another byte order would change the
    // result.
    EXPECT_EQ (Tauchgang::mischeSaat (0x01020304u, 0xa0b0c0d0u), 937362898u);
    EXPECT_EQ (Tauchgang::mischeSaat (0xffffffffu, 7u), 2263851277u);
}

// A printed source comes first, then the level's own source if it was made from a sound. In the
// remaining cases the dive's standard source applies, even when the level carries a source built
// from the slots.
TEST (Tauchgang, QuelleVon)
{
    Tauchgang t;
    t.standardQuelle = quelle (false, 9);
    const auto eigene = quelle (true, 2);
    const auto gedruckte = quelle (true, 3);
    const auto slots = quelle (false, 4);

    struct Fall
    {
        const char* was;
        std::shared_ptr<const tvn::Quelle> quelle, gedrucktQuelle, erwartet;
    };
    const Fall faelle[] = {
        { "nichts: die Standardquelle", nullptr, nullptr, t.standardQuelle },
        { "aus den Slots: die Standardquelle", slots, nullptr, t.standardQuelle },
        { "aus einem Klang: die eigene", eigene, nullptr, eigene },
        { "gedruckt geht vor", eigene, gedruckte, gedruckte },
    };
    for (const auto& f : faelle)
    {
        Tauchgang::Level l;
        l.quelle = f.quelle;
        l.gedrucktQuelle = f.gedrucktQuelle;
        EXPECT_EQ (t.quelleVon (l), f.erwartet) << f.was;
    }
}

// A printed layer goes before the computed one, and mute or solo masks replace the layer by a
// mixed copy. That copy is kept in the level and reused until the masks or the layer change.
TEST (Tauchgang, WirksameEbene)
{
    Tauchgang t;
    const tvn::Ebene ebene = ebeneMitTeilen (3);
    const tvn::Ebene gedruckt = ebeneMitTeilen (1);

    // Level 0 starts from an empty layer, even with a sound and a layer of its own.
    auto& null = t.levelListe.front();
    null.ebene = ebene;
    null.klang = klang();
    const auto leer = t.wirksameEbene (null);
    ASSERT_NE (leer, nullptr);
    EXPECT_NE (leer, ebene);
    EXPECT_TRUE (leer->teile.empty());
    EXPECT_EQ (leer->klang.getNumSamples(), 0);

    Tauchgang::Level l;
    l.nr = 2;
    // Apart from level 0, a level without any layer gives null, so callers must allow for that.
    EXPECT_EQ (t.wirksameEbene (l), nullptr);
    l.ebene = ebene;
    EXPECT_EQ (t.wirksameEbene (l), ebene);
    l.gedrucktEbene = gedruckt;
    EXPECT_EQ (t.wirksameEbene (l), gedruckt);
    l.gedrucktEbene = nullptr;

    // A muted part: the mixed copy, built once per mask and layer.
    l.muteMaske = 0b010;
    const auto kopie = t.wirksameEbene (l);
    ASSERT_NE (kopie, ebene);
    // Part 1 is muted, so the first sample is the sum of part 0 with 1 and part 2 with 4, which
    // makes 5.
    EXPECT_EQ (kopie->klang.getSample (0, 0), 1.0f + 4.0f);
    // The same pointer comes back, so the second call did not mix again.
    EXPECT_EQ (t.wirksameEbene (l), kopie);
    EXPECT_EQ (l.maskenKopie, kopie);

    // Solo of part 0 leaves parts 1 and 2 out.
    l.soloMaske = 0b001;
    // The mute mask is still set. Solo changes the mask in effect, so the kept copy no longer fits
    // and a new one is mixed.
    const auto solo = t.wirksameEbene (l);
    EXPECT_NE (solo, kopie);
    EXPECT_EQ (solo->klang.getSample (0, 0), 1.0f);
    EXPECT_EQ (t.wirksameEbene (l), solo);

    // Another layer with the same mask gets a copy of its own.
    l.ebene = ebeneMitTeilen (2);
    // The masks are unchanged and only the layer differs. A copy looked up by mask alone would
    // return the audio of the old layer.
    const auto andere = t.wirksameEbene (l);
    EXPECT_NE (andere, solo);
    EXPECT_EQ (andere->klang.getSample (0, 0), 1.0f);
    EXPECT_EQ (t.wirksameEbene (l), andere);
}

// The path describes levels 1 up to the current one. Level 0 has no entry and is represented by
// the checksum of its sound.
TEST (Tauchgang, BauePfadEinerKette)
{
    Tauchgang t;
    baueKette (t, 4);
    auto& l3 = t.levelListe[3];
    // Solo of parts 1 and 2 is stored in the path as its complement over eight bits, so 0000 0110
    // becomes the mute mask 1111 1001.
    l3.soloMaske = 0b0000'0110;
    l3.richtung = false;
    auto offen = std::make_shared<kvo::rek::MotorWerte>();
    offen->deckeOffenAn = 1.0f;
    l3.motorWerte = offen;
    // A level whose printed source was built from its own sound still replays.
    t.levelListe[2].vomKlang = true;
    t.levelListe[2].gedrucktQuelle = quelle (true);

    Tauchgang::Level ziel;
    t.bauePfad (ziel);
    ASSERT_EQ (ziel.pfad.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Entry i belongs to level i + 1, so its vorschlag is 10 + (i + 1) = 11 + i. Level 3 is
        // therefore found at index 2 in the checks below.
        EXPECT_EQ (ziel.pfad[static_cast<std::size_t> (i)].nr, i + 1);
        EXPECT_EQ (ziel.pfad[static_cast<std::size_t> (i)].vorschlag, 11 + i);
    }
    // The seed keeps its bits and changes only its type, so the expected value is -12.
    EXPECT_EQ (ziel.pfad[3].saat, static_cast<std::int32_t> (0xfffffff4u));
    EXPECT_EQ (ziel.pfad[2].stummMaske, 0b1111'1001);
    EXPECT_FALSE (ziel.pfad[2].richtung);
    EXPECT_TRUE (ziel.pfad[2].deckeOffen);
    EXPECT_FALSE (ziel.pfad[1].deckeOffen);
    EXPECT_EQ (ziel.quellPruefwert, kvo::audioPruefwert (*t.levelListe[0].klang));
}

// Each row starts from a chain of levels 0 to 4 and breaks one condition for a replay. A single
// level that cannot be derived from its predecessor empties the whole path, since a partial one
// would lead to a different sound.
TEST (Tauchgang, BauePfadBleibtLeer)
{
    struct Fall
    {
        const char* was;
        std::function<void (Tauchgang&)> stoer;
    };
    const Fall faelle[] = {
        { "Level 0 gedruckt", [] (Tauchgang& t) { t.levelListe[0].gedruckt = klang(); } },
        { "auf Level 0", [] (Tauchgang& t) { t.aktuellerIndex = 0; } },
        { "Index ausserhalb", [] (Tauchgang& t) { t.aktuellerIndex = 9; } },
        { "aktuelle Nummer weicht ab", [] (Tauchgang& t) { t.levelListe[4].nr = 5; } },
        { "Nummer in der Kette weicht ab", [] (Tauchgang& t) { t.levelListe[2].nr = 7; } },
        { "Level 3 fremd", [] (Tauchgang& t) { t.levelListe[3].fremdKlang = true; } },
        { "Level 2 gedruckt", [] (Tauchgang& t) { t.levelListe[2].gedruckt = klang(); } },
        { "Level 1 mit Druckebene", [] (Tauchgang& t) { t.levelListe[1].gedrucktEbene = ebeneMitTeilen (1); } },
        { "Druckquelle ohne vomKlang", [] (Tauchgang& t) { t.levelListe[4].gedrucktQuelle = quelle (true); } },
        { "andere Quelle", [] (Tauchgang& t) { t.levelListe[2].quelle = quelle (false, 5); } },
    };
    for (const auto& f : faelle)
    {
        Tauchgang t;
        baueKette (t, 4);
        f.stoer (t);
        Tauchgang::Level ziel;
        // The target starts with an old path and an old checksum. The path must be cleared, while
        // 77 stays, so an empty path is the sign that there is no replay and the checksum says
        // nothing about it.
        ziel.pfad.resize (2);
        ziel.quellPruefwert = 77;
        t.bauePfad (ziel);
        EXPECT_TRUE (ziel.pfad.empty()) << f.was;
        EXPECT_EQ (ziel.quellPruefwert, 77u) << f.was;
    }
}

// Copying a level copies its pointers and not its audio, which keeps track snapshots cheap. The
// shared layers are const, so no copy can change another's sound through them.
TEST (Tauchgang, LevelKopienTeilenIhreEbenen)
{
    Tauchgang::Level l;
    l.ebene = ebeneMitTeilen (2);
    l.klang = klang();
    l.varianten = { l.ebene };
    // The copy has to be made before the move below, which takes the pointers out of l.
    const Tauchgang::Level kopie = l;
    EXPECT_EQ (kopie.ebene, l.ebene);
    EXPECT_EQ (kopie.klang, l.klang);

    Tauchgang::Level bewegt = std::move (l);
    EXPECT_EQ (bewegt.ebene, kopie.ebene);
    EXPECT_EQ (bewegt.varianten.size(), 1u);

    std::array<Tauchgang::Level, 5> sicherung;
    Tauchgang t;
    t.spuren[2].level = kopie;
    for (std::size_t i = 0; i < 5; ++i)
        sicherung[i] = t.spuren[i].level;
    EXPECT_EQ (sicherung[2].klang, kopie.klang);

    // The members are filled by position, so the levels must stay first in SpurStand for this to
    // compile and mean the same.
    auto stand = std::make_shared<const Tauchgang::SpurStand> (Tauchgang::SpurStand { sicherung, {}, {}, {} });
    EXPECT_EQ (stand->level[2].ebene, kopie.ebene);
    EXPECT_EQ (stand->level[0].nr, 0);
}

// Tries out the test doubles that take the processor's place: one supplies the environment, the
// other records which sound is current at each announcement.
TEST (Tauchgang, AttrappenFuerProzessor)
{
    Tauchgang t;
    Umwelt umwelt;
    umwelt.werte.saat = 99;
    umwelt.werte.stummMaske = 0b10001;
    t.umgebung = umwelt.anbieter();
    KlangMelder melder { t };
    t.meldeKlang = melder.handler();

    EXPECT_EQ (t.umgebung().saat, 99);
    EXPECT_EQ (t.umgebung().stummMaske, 0b10001);
    // Each query asks the provider again, so two reads count as two calls and later changes to the
    // environment are seen.
    EXPECT_EQ (umwelt.aufrufe, 2);

    // Level 0 gives nothing to play; a computed level gives its sound, a printed one its print.
    t.meldeKlang();
    EXPECT_EQ (melder.gelesen, nullptr);
    Tauchgang::Level l;
    l.nr = 1;
    l.klang = klang();
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;
    t.meldeKlang();
    EXPECT_EQ (melder.gelesen, l.klang);
    // The computed sound stays in the level, so this shows that the print is preferred and not
    // merely the sound that is left.
    t.levelListe[1].gedruckt = klang (0.25f);
    t.meldeKlang();
    EXPECT_EQ (melder.gelesen, t.levelListe[1].gedruckt);
    // The announcement on level 0 counts too, although it had nothing to play.
    EXPECT_EQ (melder.aufrufe, 3);
}
