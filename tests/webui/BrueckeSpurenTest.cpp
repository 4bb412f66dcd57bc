// SPDX-License-Identifier: GPL-3.0-or-later
// Layers, zones and tracks from the page: refused numbers change nothing, zone flags are clamped
// to the five zones, and "zonenAlle" locks only zones that play their own level.
#include "BrueckeStand.h"
#include "processor/EbenenPlaetzeEinblick.h"

#include <cmath>
#include <limits>

using BrueckeSpuren = BrueckeStand;

// Layer numbers from the page that lie outside the valid range are refused, not clamped, unlike
// the zone numbers in the next test. All three mask commands are tried with 0, -1 and 9.
TEST_F (BrueckeSpuren, SchichtNummernAusserhalbAendernNichts)
{
    for (const char* typ : { "schichtMute", "schichtSolo", "schichtPin" })
        for (const int nr : { 0, -1, 9 })
        {
            // Puts a remembered entry for "zonen" into gesendet. A handler that wants the zone
            // list sent again drops the entry, so a count of 1 after the event means it was
            // refused and 0 means the list is due again.
            bruecke->merke ("zonen", "vorher");
            seite (juce::String (R"({"typ":")") + typ + R"(","an":true,"spur":-1,"nr":)" + juce::String (nr) + "}");
            const auto& t = prozessor->tauchgang();
            const auto& l = t.levelListe[(std::size_t) t.aktuellerIndex];
            // The OR is 0 only if all three masks are empty, so a command that set a bit in
            // another command's mask would show here too.
            EXPECT_EQ (l.muteMaske | l.soloMaske | l.pinMaske, 0) << typ << " " << nr;
            EXPECT_EQ (bruecke->gesendet.count ("zonen"), 1u) << typ << " " << nr;
        }
    // Without a field the page's default nr 0 is refused as well.
    seite (R"({"typ":"schichtMute","an":true})");
    EXPECT_EQ (prozessor->tauchgang().levelListe[0].muteMaske, 0);
}

TEST_F (BrueckeSpuren, ZonenStummUndSoloAufDieFuenfZonenBegrenzt)
{
    struct Fall
    {
        const char* typ;
        int nr, zone;
    };
    // Zone numbers are clamped to 0..4: 9 and 77 land on zone 4, -3 on zone 0, and 2 stays as it
    // is.
    const Fall faelle[] { { "zoneMute", 9, 4 }, { "zoneMute", -3, 0 }, { "zoneSolo", 2, 2 }, { "zoneSolo", 77, 4 } };
    for (const auto& f : faelle)
    {
        // Clears both flags on all zones before each case; otherwise zone 4 from the first case
        // would still be set when the second one expects zone 0 alone.
        for (int z = 0; z < 5; ++z)
        {
            prozessor->zonen().zoneStummSetzen (z, false);
            prozessor->zonen().zoneSoloSetzen (z, false);
        }
        for (int z = 0; z < 5; ++z)
            prozessor->spuren().zoneStummSolo (z);
        bruecke->merke ("zonen", "vorher");
        seite (juce::String (R"({"typ":")") + f.typ + R"(","an":true,"nr":)" + juce::String (f.nr) + "}");
        const auto& flaggen = juce::String (f.typ) == "zoneMute" ? prozessor->zonen().zonenStumm() : prozessor->zonen().zonenSolo();
        for (int z = 0; z < 5; ++z)
            EXPECT_EQ (flaggen[(std::size_t) z], z == f.zone) << f.typ << " " << f.nr << " zone " << z;
        EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);
        // The flag is in the stored state: read back from it, it is the same.
        for (int z = 0; z < 5; ++z)
        {
            // Wipes the live flags so that only stummSoloLaden can bring the expected one back.
            // Without this the second check would pass on what the event itself had set.
            prozessor->zonen().zoneStummSetzen (z, false);
            prozessor->zonen().zoneSoloSetzen (z, false);
        }
        prozessor->spuren().stummSoloLaden();
        for (int z = 0; z < 5; ++z)
            EXPECT_EQ (flaggen[(std::size_t) z], z == f.zone) << f.typ << " " << f.nr << " zone " << z << " stored";
    }
    seite (R"({"typ":"zoneMute","an":false,"nr":9})");
    EXPECT_FALSE (prozessor->zonen().zonenStumm()[4]);
}

TEST_F (BrueckeSpuren, ZonenAlleLoestFavoritenUndSperrtNurEigeneZonen)
{
    auto& t = prozessor->tauchgang();
    t.spurenModus = true;
    t.favoriten.resize (2);
    for (auto& f : t.favoriten)
        f.pin = true;
    // Only four entries for five tracks: zones 0 and 3 play their own level, 1 is a gap, 2 a
    // substitute, and track 4 has no zone at all.
    t.zonen.assign (4, {});
    t.zonen[1].luecke = true;
    t.zonen[2].ersatz = true;

    seite (R"({"typ":"zonenAlle"})");
    for (const auto& f : t.favoriten)
        EXPECT_FALSE (f.pin);
    // Follows from the zones above: tracks 0 and 3 are locked, 1 and 2 are left out because of
    // luecke and ersatz, and 4 because the zone list ends before it.
    const bool erwartet[] { true, false, false, true, false };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t.spuren[(std::size_t) i].gesperrt, erwartet[i]) << i;
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);
}

TEST_F (BrueckeSpuren, SpurenModusGehtAnProzessorUndTauchgang)
{
    // The mode is held twice, in the processor and in the dive, so both are checked after each
    // switch. Going off and then on shows that they follow in both directions.
    seite (R"({"typ":"spurenModus","an":false})");
    EXPECT_FALSE (prozessor->spurenModus());
    EXPECT_FALSE (prozessor->tauchgang().spurenModus);
    seite (R"({"typ":"spurenModus","an":true})");
    EXPECT_TRUE (prozessor->spurenModus());
    EXPECT_TRUE (prozessor->tauchgang().spurenModus);
    // Tracks that do not exist are refused by the dive; the list is sent again either way.
    for (const char* typ : { "spurErsetzen", "spurEntwickeln", "zoneSchloss" })
    {
        // Set again for each event, as the one before has already dropped it. Number 12 is no
        // track, yet the entry must be gone afterwards.
        bruecke->merke ("zonen", "vorher");
        seite (juce::String (R"({"typ":")") + typ + R"(","nr":12,"an":true})");
        EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u) << typ;
    }
}

// The page and the slot panel number their replacements in one count: two replacements never
// get the same number, so never the same seed for the fresh level.
TEST_F (BrueckeSpuren, SpurErsetzenZaehltMitDemSlotFeld)
{
    prozessor->tauchgang().spurenModus = true;
    // Starts at 5, not 0, so that a path keeping a count of its own would show. The page takes it
    // to 6, the slot panel to 7, and the page again to 8.
    EbenenPlaetzeEinblick::spurErsetzZaehler (*prozessor) = 5;
    seite (R"({"typ":"spurErsetzen","nr":0})");
    EXPECT_EQ (EbenenPlaetzeEinblick::spurErsetzZaehler (*prozessor), 6);
    prozessor->ebenenPlaetze().bibliothekNehmen (1, -1);
    EXPECT_EQ (EbenenPlaetzeEinblick::spurErsetzZaehler (*prozessor), 7);
    seite (R"({"typ":"spurErsetzen","nr":2})");
    EXPECT_EQ (EbenenPlaetzeEinblick::spurErsetzZaehler (*prozessor), 8);
}

namespace
{
using Einstellung = TesselAudioProcessor::SpurEinstellung;

// Exact float comparison works here because the values used, such as 0.125, 0.5625 or -3.5, have
// an exact binary form. A field left out of this comparison could be overwritten without a test
// noticing.
bool gleich (const Einstellung& a, const Einstellung& b)
{
    return a.rueck == b.rueck && a.loop == b.loop && a.multi == b.multi && a.von == b.von && a.bis == b.bis
           && a.pan == b.pan && a.laut == b.laut && a.okt == b.okt;
}

juce::String text (const Einstellung& e)
{
    return juce::String::formatted ("rueck %d loop %d multi %d von %g bis %g pan %g laut %g okt %d", e.rueck, e.loop,
                                    e.multi, (double) e.von, (double) e.bis, (double) e.pan, (double) e.laut, e.okt);
}

// Every track set apart from the defaults, so that a member written by mistake shows.
Einstellung vorbelegt (int spur)
{
    Einstellung e;
    e.rueck = 0;
    e.loop = 1;
    e.multi = 0;
    e.von = 0.125f;
    // The end differs per track, from 0.5 on track 0 to 0.75 on track 4, so a record that lands on
    // the wrong track does not compare equal.
    e.bis = 0.5f + 0.0625f * (float) spur;
    e.pan = -0.25f;
    e.laut = -6.0f;
    e.okt = 1;
    return e;
}

const char* const spurBefehle[] { "spurSchalter", "spurAusschnitt", "spurAusschnittLive",
                                  "spurPan",      "spurOktave",     "spurLaut" };
} // namespace

TEST_F (BrueckeSpuren, SpurBefehleBegrenzenUndSchreibenNurIhrenWert)
{
    struct Fall
    {
        // Bare JSON members without braces, because the loop below adds the track number and
        // closes the object.
        const char* felder; // the event's fields beside typ and nr
        // Applied to the track's preset record, so a case names only the fields that its event may
        // change; the rest must keep the values from vorbelegt.
        void (*erwartet) (Einstellung&);
    };
    // Limits covered: pan -1..1, switches -1..1, octave -3..3, level -24..6 dB. A missing pan
    // becomes 0, a missing switch value or range end becomes -1. An unknown switch name such as
    // "pan" leaves the record alone. The end 1e300 does not fit a float and comes out as -1, as if
    // it were missing.
    const Fall faelle[] {
        { R"("typ":"spurPan","pan":3)", [] (Einstellung& e) { e.pan = 1.0f; } },
        { R"("typ":"spurPan","pan":-7.5)", [] (Einstellung& e) { e.pan = -1.0f; } },
        { R"("typ":"spurPan","pan":0.75)", [] (Einstellung& e) { e.pan = 0.75f; } },
        { R"("typ":"spurPan")", [] (Einstellung& e) { e.pan = 0.0f; } },
        { R"("typ":"spurSchalter","was":"loop","wert":7)", [] (Einstellung& e) { e.loop = 1; } },
        { R"("typ":"spurSchalter","was":"rueck","wert":-9)", [] (Einstellung& e) { e.rueck = -1; } },
        { R"("typ":"spurSchalter","was":"multi","wert":1)", [] (Einstellung& e) { e.multi = 1; } },
        { R"("typ":"spurSchalter","was":"multi")", [] (Einstellung& e) { e.multi = -1; } },
        { R"("typ":"spurSchalter","was":"pan","wert":1)", [] (Einstellung&) {} },
        { R"("typ":"spurOktave","okt":5)", [] (Einstellung& e) { e.okt = 3; } },
        { R"("typ":"spurOktave","okt":-9)", [] (Einstellung& e) { e.okt = -3; } },
        { R"("typ":"spurOktave","okt":-2)", [] (Einstellung& e) { e.okt = -2; } },
        { R"("typ":"spurLaut","db":20)", [] (Einstellung& e) { e.laut = 6.0f; } },
        { R"("typ":"spurLaut","db":-30,"live":true)", [] (Einstellung& e) { e.laut = -24.0f; } },
        { R"("typ":"spurLaut","db":-3.5)", [] (Einstellung& e) { e.laut = -3.5f; } },
        { R"("typ":"spurAusschnitt","von":0.25,"bis":0.75)", [] (Einstellung& e) { e.von = 0.25f; e.bis = 0.75f; } },
        { R"("typ":"spurAusschnittLive","von":0.5,"bis":0.625)", [] (Einstellung& e) { e.von = 0.5f; e.bis = 0.625f; } },
        { R"("typ":"spurAusschnitt","von":-1,"bis":-1)", [] (Einstellung& e) { e.von = -1.0f; e.bis = -1.0f; } },
        { R"("typ":"spurAusschnitt")", [] (Einstellung& e) { e.von = -1.0f; e.bis = -1.0f; } },
        { R"("typ":"spurAusschnitt","von":0.25,"bis":1e300)", [] (Einstellung& e) { e.von = 0.25f; e.bis = -1.0f; } },
    };
    // Each case runs on the first and the last track, 0 and 4.
    for (const auto& f : faelle)
        for (const int nr : { 0, 4 })
        {
            SCOPED_TRACE (juce::String (f.felder) + " nr " + juce::String (nr));
            // All five records are reset before each event, so no case sees what an earlier one
            // wrote and a write to a neighbouring track shows.
            for (int s = 0; s < 5; ++s)
                prozessor->spuren().spurEinstellen (s, vorbelegt (s));
            seite ("{" + juce::String (f.felder) + R"(,"nr":)" + juce::String (nr) + "}");
            for (int s = 0; s < 5; ++s)
            {
                auto erwartet = vorbelegt (s);
                if (s == nr)
                    f.erwartet (erwartet);
                const auto ist = prozessor->spuren().spurEinstellungen (s);
                EXPECT_TRUE (gleich (ist, erwartet)) << "track " << s << ": " << text (ist) << " instead of "
                                                     << text (erwartet);
            }
            // The value is limited before it is stored: a saved state holds no out-of-range value.
            const auto knoten = prozessor->parameter().state.getChildWithName ("Spuren").getChildWithName (
                "Spur" + juce::String (nr));
            const auto ist = prozessor->spuren().spurEinstellungen (nr);
            // A missing node would read as 0 and fail at "laut", which is not 0 in any of the
            // cases.
            EXPECT_EQ ((double) knoten["pan"], (double) ist.pan);
            EXPECT_EQ ((double) knoten["laut"], (double) ist.laut);
            EXPECT_EQ ((int) knoten["okt"], ist.okt);
            EXPECT_EQ ((int) knoten["rueck"], ist.rueck);
            EXPECT_EQ ((int) knoten["loop"], ist.loop);
            // What the voices take follows the stored record.
            const auto& w = prozessor->spuren().spurWerte()[(std::size_t) nr];
            // The voices read their values from a separate set of atomics, so a change that
            // reached only the record would not be heard.
            EXPECT_EQ (w.okt.load(), prozessor->spuren().spurEinstellungen (nr).okt);
            EXPECT_EQ (w.loop.load(), prozessor->spuren().spurEinstellungen (nr).loop);
        }
}

TEST_F (BrueckeSpuren, SpurBefehleOhneGueltigeSpurAendernNichts)
{
    for (int s = 0; s < 5; ++s)
        prozessor->spuren().spurEinstellen (s, vorbelegt (s));
    // Track 5 is one past the end, 1e12 does not fit an int, and the empty string leaves the
    // number out. A missing number must not fall back to track 0.
    for (const char* typ : spurBefehle)
        for (const char* nr : { R"(,"nr":5)", R"(,"nr":-1)", R"(,"nr":1e12)", "" })
        {
            SCOPED_TRACE (juce::String (typ) + nr);
            bruecke->merke ("zonen", "vorher");
            // One payload carries the fields of all six commands. Each value is valid and differs
            // from the preset, for example loop 0 against 1 and level -12 against -6, so only the
            // track number can be the reason for a refusal.
            seite (juce::String (R"({"typ":")") + typ
                   + R"(","was":"loop","wert":0,"von":0.5,"bis":0.75,"pan":1,"okt":3,"db":-12)" + nr + "}");
            for (int s = 0; s < 5; ++s)
                EXPECT_TRUE (gleich (prozessor->spuren().spurEinstellungen (s), vorbelegt (s))) << "track " << s;
            EXPECT_EQ (bruecke->gesendet.count ("zonen"), 1u);
            EXPECT_EQ (hinweis(), "");
        }
}

// A change the page made by a click comes back in the next zone list; while the page drags a
// knob or a range flag, the zones it shows are not sent again until the release.
TEST_F (BrueckeSpuren, ZonenNachEinerSpurAenderung)
{
    *prozessor->regler().smpMulti = true;
    // Sends the state and returns the zone list from it, or a void var if none was sent. The
    // channel is cleared first so that a list from an earlier send is not taken for a new one.
    const auto zonenGesendet = [this] {
        kanal.gesendet.clear();
        bruecke->sendeZustand (false);
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaZustand" && r.nutzlast.hasProperty ("zonen"))
                return r.nutzlast["zonen"];
        return juce::var();
    };
    // The first case expects no zone list, so the list must have gone out once before the table
    // starts.
    bruecke->sendeZustand (true);

    struct Fall
    {
        const char* event;
        const char* feld;
        double wert; // in the zone list sent next; NaN: nothing is sent
    };
    // NaN cannot clash with a real value such as -1 or 0. It is not equal to itself, hence the
    // isnan check below.
    const double nichts = std::numeric_limits<double>::quiet_NaN();
    // The cases build on each other. The second drag step already leaves -5 in the record, so the
    // release with -5 changes no value and must still send the list. The last case expects the
    // rueck of 1 set by the case before it.
    const Fall faelle[] {
        { R"({"typ":"spurLaut","nr":2,"db":-4,"live":true})", "laut", nichts },
        { R"({"typ":"spurLaut","nr":2,"db":-5,"live":true})", "laut", nichts },
        { R"({"typ":"spurLaut","nr":2,"db":-5})", "laut", -5.0 },
        { R"({"typ":"spurAusschnittLive","nr":2,"von":0.25,"bis":0.5})", "von", nichts },
        { R"({"typ":"spurAusschnitt","nr":2,"von":0.25,"bis":0.5})", "bis", 0.5 },
        { R"({"typ":"spurPan","nr":2,"pan":-3})", "pan", -1.0 },
        { R"({"typ":"spurOktave","nr":2,"okt":2})", "okt", 2.0 },
        { R"({"typ":"spurSchalter","nr":2,"was":"rueck","wert":1})", "rueck", 1.0 },
        // The record is written back unchanged: the list goes again all the same.
        { R"({"typ":"spurSchalter","nr":2,"was":"nichts","wert":1})", "rueck", 1.0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.event);
        seite (f.event);
        const auto zonen = zonenGesendet();
        if (std::isnan (f.wert))
        {
            EXPECT_TRUE (zonen.isVoid());
            continue;
        }
        // These stop the test, since the index below needs an array with an entry for track 2.
        ASSERT_TRUE (zonen.isArray());
        ASSERT_EQ (zonen.size(), 5);
        EXPECT_DOUBLE_EQ ((double) zonen[2][f.feld], f.wert);
    }
}

TEST_F (BrueckeSpuren, KaputteSpurMeldetDassNichtsGespeichertWurde)
{
    // The processor keeps no marks: the page hears that the mark was not saved.
    seite (R"({"typ":"spurKaputt","nr":1,"gruende":["knackt","zu leise"],"notiz":"ab der Mitte"})");
    EXPECT_EQ (hinweis(), "Could not save the mark");
    // An event without a track, reasons or a note ends in the same message.
    seite (R"({"typ":"spurKaputt"})");
    EXPECT_EQ (hinweis(), "Could not save the mark");
}

TEST_F (BrueckeSpuren, ZoneNochmalZiehtNurZonenDesVerlaufsNeu)
{
    auto& t = prozessor->tauchgang();
    t.zonen.assign (2, {});
    t.zonen[1].favorit = 0; // zone 1 plays a favourite
    int meldungen = 0;
    t.meldeKlang = [&] { ++meldungen; };
    struct Fall
    {
        int nr;
        bool neu;
    };
    // Zone 0 comes from the history, zone 1 from a favourite, zone 3 does not exist, 5 is no zone.
    for (const Fall f : { Fall { 0, true }, Fall { 1, false }, Fall { 3, true }, Fall { 5, false }, Fall { -1, false } })
    {
        SCOPED_TRACE (f.nr);
        // A copy taken before the event, so that the counters can be compared with their earlier
        // state: number 0 raises only counter 0 by one, and number 1 raises none.
        const auto vorher = t.zonenNochmal;
        const int meldungenVorher = meldungen;
        bruecke->merke ("zonen", "vorher");
        seite (R"({"typ":"zoneNochmal","nr":)" + juce::String (f.nr) + "}");
        for (int z = 0; z < 5; ++z)
            EXPECT_EQ (t.zonenNochmal[(std::size_t) z], vorher[(std::size_t) z] + (f.neu && z == f.nr ? 1 : 0));
        // The sound change is reported once per accepted redraw and not at all for a refused one,
        // while the zone list is due again in both cases.
        EXPECT_EQ (meldungen, meldungenVorher + (f.neu ? 1 : 0));
        EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u) << "zones are sent again";
    }
}

TEST_F (BrueckeSpuren, SpurBefehleMarkierenDasPresetAlsGeaendert)
{
    for (const char* typ : { "spurErsetzen", "spurEntwickeln", "zoneNochmal" })
    {
        SCOPED_TRACE (typ);
        prozessor->presetVerwaltung().presetDateiSetzen (wurzel->wurzel.getChildFile ("Presets/A.vorna").getFullPathName());
        // Reset in each round, so that every command has to set the mark itself and cannot pass on
        // the mark of the one before.
        prozessor->presetVerwaltung().presetVeraendertSetzen (false);
        seite (juce::String (R"({"typ":")") + typ + R"(","nr":0})");
        EXPECT_TRUE (prozessor->presetVerwaltung().presetVeraendert());
    }
    // Without a current preset there is nothing to mark.
    prozessor->presetVerwaltung().presetDateiSetzen ({});
    prozessor->presetVerwaltung().presetVeraendertSetzen (false);
    seite (R"({"typ":"spurEntwickeln","nr":0})");
    EXPECT_FALSE (prozessor->presetVerwaltung().presetVeraendert());
}
