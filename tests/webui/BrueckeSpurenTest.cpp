// SPDX-License-Identifier: GPL-3.0-or-later
// Layers, zones and tracks from the page: refused numbers change nothing, zone flags are clamped
// to the five zones, and "zonenAlle" locks only zones that play their own level.
#include "BrueckeStand.h"

using BrueckeSpuren = BrueckeStand;

TEST_F (BrueckeSpuren, SchichtNummernAusserhalbAendernNichts)
{
    for (const char* typ : { "schichtMute", "schichtSolo", "schichtPin" })
        for (const int nr : { 0, -1, 9 })
        {
            bruecke->merke ("zonen", "vorher");
            seite (juce::String (R"({"typ":")") + typ + R"(","an":true,"spur":-1,"nr":)" + juce::String (nr) + "}");
            const auto& t = prozessor->tauchgang;
            const auto& l = t.levelListe[(std::size_t) t.aktuellerIndex];
            EXPECT_EQ (l.muteMaske | l.soloMaske | l.pinMaske, 0) << typ << " " << nr;
            EXPECT_EQ (bruecke->gesendet.count ("zonen"), 1u) << typ << " " << nr;
        }
    // Without a field the page's default nr 0 is refused as well.
    seite (R"({"typ":"schichtMute","an":true})");
    EXPECT_EQ (prozessor->tauchgang.levelListe[0].muteMaske, 0);
}

TEST_F (BrueckeSpuren, ZonenStummUndSoloAufDieFuenfZonenBegrenzt)
{
    struct Fall
    {
        const char* typ;
        int nr, zone;
    };
    const Fall faelle[] { { "zoneMute", 9, 4 }, { "zoneMute", -3, 0 }, { "zoneSolo", 2, 2 }, { "zoneSolo", 77, 4 } };
    for (const auto& f : faelle)
    {
        prozessor->zonenStumm = {};
        prozessor->zonenSolo = {};
        bruecke->merke ("zonen", "vorher");
        seite (juce::String (R"({"typ":")") + f.typ + R"(","an":true,"nr":)" + juce::String (f.nr) + "}");
        const auto& flaggen = juce::String (f.typ) == "zoneMute" ? prozessor->zonenStumm : prozessor->zonenSolo;
        for (int z = 0; z < 5; ++z)
            EXPECT_EQ (flaggen[(std::size_t) z], z == f.zone) << f.typ << " " << f.nr << " zone " << z;
        EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);
    }
    seite (R"({"typ":"zoneMute","an":false,"nr":9})");
    EXPECT_FALSE (prozessor->zonenStumm[4]);
}

TEST_F (BrueckeSpuren, ZonenAlleLoestFavoritenUndSperrtNurEigeneZonen)
{
    auto& t = prozessor->tauchgang;
    t.spurenModus = true;
    t.favoriten.resize (2);
    for (auto& f : t.favoriten)
        f.pin = true;
    t.zonen.assign (4, {});
    t.zonen[1].luecke = true;
    t.zonen[2].ersatz = true;

    seite (R"({"typ":"zonenAlle"})");
    for (const auto& f : t.favoriten)
        EXPECT_FALSE (f.pin);
    const bool erwartet[] { true, false, false, true, false };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.spuren[(std::size_t) i].gesperrt, erwartet[i]) << i;
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);
}

TEST_F (BrueckeSpuren, SpurenModusGehtAnProzessorUndTauchgang)
{
    seite (R"({"typ":"spurenModus","an":false})");
    EXPECT_FALSE (prozessor->spurenModus);
    EXPECT_FALSE (prozessor->tauchgang.spurenModus);
    seite (R"({"typ":"spurenModus","an":true})");
    EXPECT_TRUE (prozessor->spurenModus);
    EXPECT_TRUE (prozessor->tauchgang.spurenModus);
    // Tracks that do not exist are refused by the dive; the list is sent again either way.
    for (const char* typ : { "spurErsetzen", "spurEntwickeln", "zoneSchloss" })
    {
        bruecke->merke ("zonen", "vorher");
        seite (juce::String (R"({"typ":")") + typ + R"(","nr":12,"an":true})");
        EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u) << typ;
    }
}
