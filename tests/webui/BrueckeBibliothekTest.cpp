// SPDX-License-Identifier: GPL-3.0-or-later
// Level slots from the page: the commands reach the processor, a drawn level is announced at once,
// refused commands keep the zone list, and the zones carry the tracks' library marks.
#include "BrueckeStand.h"
#include "processor/EbenenPlaetzeEinblick.h"

#include "content/PoolTesthilfe.h"
#include "support/Testsignale.h"
#include "webui/KlangMerkmale.h"
#include "webui/ZustandsBauer.h"

namespace
{
struct BrueckeBibliothek : BrueckeStand
{
    // The base set-up has to run first, since the rest fills its prozessor. Two user presets with
    // one level each give the library the indices 0 and 1.
    void SetUp() override
    {
        BrueckeStand::SetUp();
        const auto ordner = kvo::preset::presetOrdner().nutzer;
        for (int i = 0; i < 2; ++i)
            testhilfe::legePoolPreset (ordner, { "Ebene" + juce::String (i), "2026-12-01",
                                                 { testhilfe::ebene ("gewaehlt", 2 + i, 300u + (unsigned) i) } });
        auto& t = prozessor->tauchgang();
        t.spurenModus = true;
        tvn::Tauchgang::Level l;
        l.id = 400;
        l.nr = 4;
        l.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 9600));
        t.levelListe.push_back (l);
        t.aktuellerIndex = 1;
        // Track 1 gets a level with its own number and sound, 3 and not the 4 of the level pushed
        // above. A test that finds 3 therefore knows that it came from the track.
        auto& s = t.spuren[1];
        s.aktiv = true;
        s.level.id = 401;
        s.level.nr = 3;
        s.level.klang = diveKlang;
    }

    // Whether the command left the zone list to be sent again.
    bool zonenVergessen (const juce::String& befehl)
    {
        // Plants an entry as if the zone list had been sent. A command that changes the zones
        // drops the entry, so that the list goes out again; a refused one leaves it in place.
        bruecke->merke ("zonen", "vorher");
        seite (befehl);
        return bruecke->gesendet.count ("zonen") == 0;
    }

    // Held by the fixture so that a test can compare the pointer: it shows that the very same
    // buffer came back, not an equal copy.
    tvn::Klang diveKlang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 9600));
};

TEST_F (BrueckeBibliothek, NehmenVorhoerenUndZurueck)
{
    auto& p = *prozessor;
    // Index -1 leaves the choice to the processor. The page can't know the result, so the index
    // that was drawn is announced to it.
    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekNehmen","spur":1,"index":-1})"));
    ASSERT_EQ (bruecke->gesendet.count ("bibliothekGezogen"), 1u);
    const auto wert = bruecke->gesendet["bibliothekGezogen"];
    const int gezogen = wert["index"];
    EXPECT_EQ ((int) wert["spur"], 1);
    EXPECT_GE (gezogen, 0);
    // The announced index, the processor's own record and the zone input below must agree on the
    // same level.
    EXPECT_EQ (p.ebenenPlaetze().bibliothekIndexVonSpur (1), gezogen);
    const auto zonen = kvo::web::zonenEingabenLesen (p, 4);
    EXPECT_EQ (zonen.bibIndex[1], gezogen);
    // The track remembers the number of the level it had before, which is what the way back and
    // its preview rely on.
    EXPECT_EQ (zonen.originalNr[1], 3);
    EXPECT_EQ (zonen.bibIndex[0], -1);

    // Removes the earlier announcement, so that the count below speaks only of the next command.
    bruecke->vergiss ("bibliothekGezogen");
    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekNehmen","spur":1,"index":0})"));
    EXPECT_EQ (bruecke->gesendet.count ("bibliothekGezogen"), 0u) << "only a drawn level is announced";
    EXPECT_FALSE (zonenVergessen (R"({"typ":"bibliothekNehmen","spur":7,"index":0})"));

    // A preview is not a take: it is bound to one zone, here 1, and is ended by index -1. The same
    // -1 means a draw in `bibliothekNehmen`.
    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekVorhoer","spur":1,"index":1})"));
    EXPECT_EQ (p.zonen().vorhoerZone(), 1);
    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekOriginalVorhoer","spur":1})"));
    // The name carries the 3 of the original level, although a library level occupies the track at
    // this point.
    EXPECT_TRUE (p.stimmen().klangIn (2)->name.startsWith ("Original LV3"));
    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekVorhoer","spur":1,"index":-1})"));
    EXPECT_EQ (p.zonen().vorhoerZone(), -1);

    ASSERT_TRUE (zonenVergessen (R"({"typ":"bibliothekOriginalNehmen","spur":1})"));
    // Same pointer as before the first take; with it the library index of the track falls back to
    // -1, the value for no library level.
    EXPECT_EQ (p.tauchgang().spuren[1].level.klang, diveKlang);
    EXPECT_EQ (kvo::web::zonenEingabenLesen (p, 4).bibIndex[1], -1);

    EXPECT_FALSE (zonenVergessen (R"({"typ":"schichtVorhoer","spur":1,"nr":3})")) << "the track's level has no layers";
}

// A library level as the first level of an empty dive: the next state says so, once.
TEST_F (BrueckeBibliothek, SchluepfenEinmal)
{
    auto& t = prozessor->tauchgang();
    // Undoes what the set-up placed: one level in the list, it is the current one, and track 1 is
    // empty again.
    t.aktuellerIndex = 0;
    t.levelListe.resize (1);
    t.spuren[1] = {};
    // Sends exactly one state and reports whether it carried the mark. The channel is cleared
    // first, so an earlier state can't answer for this one.
    const auto schluepft = [this] {
        kanal.gesendet.clear();
        bruecke->sendeZustand (false);
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaZustand" && r.nutzlast.hasProperty ("schluepfen"))
                return true;
        return false;
    };
    // The state before the take must lack the mark, or the next check would prove nothing.
    EXPECT_FALSE (schluepft());
    seite (R"({"typ":"bibliothekNehmen","spur":0,"index":0})");
    EXPECT_TRUE (schluepft());
    // Sending the state uses the mark up; otherwise the page would see the same event again with
    // each state.
    EXPECT_FALSE (schluepft());
}

// The listing: one entry per user level in index order; a favourite mark sends it again.
TEST_F (BrueckeBibliothek, ListeUndFavoriten)
{
    // Returns the last listing sent and empties the channel, so each call sees only what came
    // since the one before. With no listing the result is a void value, for which isArray() is
    // false.
    const auto liste = [this] {
        juce::var letzte;
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaBibliothek")
                letzte = r.nutzlast["ebenen"];
        kanal.gesendet.clear();
        return letzte;
    };
    seite (R"({"typ":"bibliothekHolen"})");
    auto ebenen = liste();
    ASSERT_TRUE (ebenen.isArray());
    ASSERT_EQ (ebenen.size(), 2);
    auto& p = *prozessor;
    for (int i = 0; i < 2; ++i)
    {
        const auto& e = ebenen[i];
        EXPECT_EQ ((int) e["i"], i);
        EXPECT_EQ ((int) e["nr"], EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i].level);
        EXPECT_EQ (e["preset"].toString(), EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i].preset);
        EXPECT_FALSE ((bool) e["favorit"]);
        EXPECT_FALSE ((bool) e["sicher"]) << "no stored layer mode";
        EXPECT_EQ (e["modus"].toString(), "");
        const auto& n = EbenenPlaetzeEinblick::nutzerEbenen (p)[(size_t) i];
        // The group is derived from the three stored measures, so the page and the processor must
        // reach the same one.
        EXPECT_EQ (e["gruppe"].toString(), kvo::web::klangGruppe (n.mhell, n.mcrest, n.mwechsel)) << "the level's measures";
        EXPECT_FALSE (e.hasProperty ("bauformId"));
    }

    seite (R"({"typ":"bibliothekFavorit","index":1,"an":true})");
    ASSERT_EQ (EbenenPlaetzeEinblick::bibliothekFavoriten (p).size(), 1u);
    ebenen = liste();
    ASSERT_EQ (ebenen.size(), 2);
    EXPECT_FALSE ((bool) ebenen[0]["favorit"]);
    EXPECT_TRUE ((bool) ebenen[1]["favorit"]);
    // Only the indices 0 and 1 exist, so 5 is refused.
    seite (R"({"typ":"bibliothekFavorit","index":5,"an":true})");
    EXPECT_FALSE (liste().isArray()) << "a refused mark sends nothing";
}
} // namespace
