// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge's dive, favourite, listening-session and creature commands against a real processor
// and its dive, levels put in place directly.
#include "webui/Bruecke.h"
#include "processor/EbenenPlaetzeEinblick.h"

#include "content/OneShotTesthilfe.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "support/Testsignale.h"
#include "webui/Oberflaeche.h"
#include "webui/Sammlung.h"
#include "webui/SeitenKanal.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using kvo::web::Bruecke;

namespace
{
tvn::Klang sinusKlang() { return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 4800)); }

class BrueckeTauchen : public testing::Test
{
protected:
    void SetUp() override
    {
        wurzel = std::make_unique<ErsatzWurzel> ("_tauchen");
        prozessor = std::make_unique<TesselAudioProcessor>();
        bruecke = std::make_unique<Bruecke> (
            *prozessor, [this] (const juce::String& e, const juce::var& p) { kanal.send (e, p); }, [this] { return uhr; });
        // The processor starts in tracks mode; the tests that want it switch it on.
        prozessor->tauchgang().spurenModus = false;
    }

    void TearDown() override
    {
        bruecke.reset();
        prozessor.reset();
        wurzel.reset();
    }

    void seite (const char* text) { bruecke->ereignis (juce::JSON::parse (juce::String::fromUTF8 (text))); }

    tvn::Tauchgang& tauchgang() { return prozessor->tauchgang(); }

    /** A level with that number (and a sound when asked) becomes the current one. */
    tvn::Tauchgang::Level& aufLevel (int nr, bool mitKlang = true)
    {
        auto& t = tauchgang();
        auto l = t.neuerLevel (nr);
        if (mitKlang)
            l.klang = sinusKlang();
        t.levelListe.push_back (l);
        t.aktuellerIndex = (int) t.levelListe.size() - 1;
        return t.levelListe.back();
    }

    /** Tracks mode with one active track set in place, returned for the history. */
    tvn::Tauchgang::SpurStand inSpurenModus()
    {
        auto& t = tauchgang();
        t.spurenModus = true;
        tvn::Tauchgang::SpurStand stand;
        stand.aktiv[0] = true;
        stand.level[0] = t.neuerLevel (1);
        t.setzeSpurStand (stand);
        return stand;
    }

    /** The dive can order: a rate and a source of one one-shot. */
    void quelleGeben()
    {
        auto& t = tauchgang();
        auto q = std::make_shared<tvn::Quelle>();
        q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (220.0, 48000.0, 4800, 0.5f, 1)));
        q->klang = q->oneShots.front();
        t.standardQuelle = q;
        t.rateGesetzt = true;
    }

    void rundeOeffnen (tvn::Tauchgang::Level& l)
    {
        auto v = std::make_shared<kvo::rek::FertigeEbene>();
        v->klang = testhilfe::sinus (330.0, 48000.0, 4800);
        l.varianten = { v, v };
        auto& t = tauchgang();
        t.hoer.levelId = l.id;
        t.hoer.urteile = { 0, 0 };
        t.hoer.spielZaehler = { 0, 0 };
    }

    /** Every vornaZustand frame's key since the last call, the last value of each. */
    juce::NamedValueSet gesendeteSchluessel()
    {
        juce::NamedValueSet werte;
        for (const auto& r : kanal.gesendet)
            if (r.id == "vornaZustand")
                if (auto* o = r.nutzlast.getDynamicObject())
                    for (const auto& e : o->getProperties())
                        werte.set (e.name, e.value);
        kanal.gesendet.clear();
        return werte;
    }

    std::unique_ptr<ErsatzWurzel> wurzel;
    double uhr = 1000.0;
    kvo::web::SpeicherKanal kanal;
    std::unique_ptr<TesselAudioProcessor> prozessor;
    std::unique_ptr<Bruecke> bruecke;
};

// Whether a press taps at once or starts a hold: the egg taps, a level above it holds unless the
// page still shows the egg, and a press the page releases itself always holds.
TEST_F (BrueckeTauchen, EvolveTipptAufDemEiUndHaeltDarueber)
{
    struct Fall
    {
        int level;
        int seiteZeigt; // -1: no level sent yet
        bool loslassen;
        bool tippt;
    };
    const Fall faelle[] { { 0, -1, false, true }, { 3, -1, false, false }, { 3, 3, false, false },
                          { 3, 0, false, true }, { 0, -1, true, false } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.level << " " << f.seiteZeigt << " " << f.loslassen);
        TearDown();
        SetUp();
        quelleGeben();
        if (f.level > 0)
            aufLevel (f.level);
        if (f.seiteZeigt >= 0)
            bruecke->merke ("level", f.seiteZeigt);
        seite (f.loslassen ? R"({"typ": "evolveDruck", "loslassen": true})" : R"({"typ": "evolveDruck"})");
        auto& t = tauchgang();
        EXPECT_EQ (t.offeneDruecke, f.tippt ? 1 : 0);
        EXPECT_EQ (t.tasteGedrueckt, ! f.tippt);
        EXPECT_TRUE (bruecke->nachfassen);
        EXPECT_EQ (bruecke->nachfassenUm, uhr + Bruecke::nachfassenMs);
        // The release after a tap is the tap's own; after a hold it taps.
        seite (R"({"typ": "evolveLoslassen", "gehalten": true})");
        EXPECT_FALSE (t.tasteGedrueckt);
        EXPECT_EQ (t.offeneDruecke, 1);
    }
}

TEST_F (BrueckeTauchen, EvolveImSpurenmodusUndMitOffenerRunde)
{
    quelleGeben();
    auto& l = aufLevel (2);
    rundeOeffnen (l);
    auto& t = tauchgang();
    ASSERT_TRUE (t.hoerLaeuft());
    t.spurenModus = true;
    bruecke->merke ("zonen", juce::var());
    seite (R"({"typ": "evolveDruck"})");
    EXPECT_FALSE (t.hoerLaeuft());
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);
    EXPECT_EQ (t.offeneDruecke, 0);
    EXPECT_FALSE (t.tasteGedrueckt);
}

TEST_F (BrueckeTauchen, SchluepfenNurVomEi)
{
    quelleGeben();
    aufLevel (1);
    seite (R"({"typ": "schluepfen"})");
    EXPECT_EQ (tauchgang().offeneDruecke, 0);
    EXPECT_FALSE (bruecke->nachfassen);

    tauchgang().aktuellerIndex = 0;
    seite (R"({"typ": "schluepfen"})");
    EXPECT_EQ (tauchgang().offeneDruecke, 1);
    EXPECT_TRUE (bruecke->nachfassen);
    // The page's release that follows is handled already.
    seite (R"({"typ": "evolveLoslassen"})");
    EXPECT_EQ (tauchgang().offeneDruecke, 1);
}

TEST_F (BrueckeTauchen, LevelSchritteOhneSpuren)
{
    auto& t = tauchgang();
    auto& eins = aufLevel (1);
    eins.modus = 4;
    eins.strange = 77;
    aufLevel (2);
    seite (R"({"typ": "levelVor", "level": 9})");
    EXPECT_EQ (t.aktuellerIndex, 2);
    EXPECT_TRUE (bruecke->nachfassen);
    EXPECT_EQ (bruecke->nachfassenUm, uhr + Bruecke::nachfassenMs);

    seite (R"({"typ": "levelZurueck"})");
    EXPECT_EQ (t.aktuellerIndex, 1);
    EXPECT_EQ (prozessor->regler().tvnVornaModus->getIndex(), 4);
    EXPECT_EQ (prozessor->regler().tvnStrange->get(), 77);
    seite (R"({"typ": "levelZurueck"})");
    seite (R"({"typ": "levelZurueck"})");
    EXPECT_EQ (t.aktuellerIndex, 0);
}

TEST_F (BrueckeTauchen, ZehnSchritteZurueckHaltenAchtVorwaerts)
{
    auto& t = tauchgang();
    const auto stand = inSpurenModus();
    for (int i = 0; i < 10; ++i)
        t.spurVerlauf.push_back (stand);
    for (int i = 0; i < 10; ++i)
        seite (R"({"typ": "levelZurueck"})");
    EXPECT_TRUE (t.spurVerlauf.empty());
    EXPECT_EQ (t.spurVorwaerts.size(), tvn::Tauchgang::maxSpurStaende);
    seite (R"({"typ": "levelVor"})");
    EXPECT_EQ (t.spurVerlauf.size(), 1u);
    EXPECT_EQ (t.spurVorwaerts.size(), tvn::Tauchgang::maxSpurStaende - 1);
}

// A library swap made after the second track set goes back when the step back leaves that set.
TEST_F (BrueckeTauchen, SchrittZurueckNimmtDieSpurEinstellungenDerTieferenSaetzeMit)
{
    auto& t = tauchgang();
    const auto stand = inSpurenModus();
    t.spurVerlauf.assign (2, stand);
    auto alt = prozessor->spuren().spurEinstellungen (3);
    alt.okt = -1;
    prozessor->ebenenPlaetze().spurRueckgaengigMerken (3, alt); // at depth 2
    auto neu = alt;
    neu.okt = 2;
    prozessor->spuren().spurEinstellen (3, neu);

    bruecke->merke ("zonen", "vorher");
    seite (R"({"typ": "levelZurueck"})");
    EXPECT_EQ (t.spurVerlauf.size(), 1u);
    EXPECT_EQ (prozessor->spuren().spurEinstellungen (3).okt, -1);
    EXPECT_TRUE (EbenenPlaetzeEinblick::spurRueckgaengig (*prozessor).empty());
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u) << "the zones go to the page again";

    // Forward steps leave the log alone.
    prozessor->ebenenPlaetze().spurRueckgaengigMerken (3, neu); // at depth 1
    seite (R"({"typ": "levelVor"})");
    EXPECT_EQ (EbenenPlaetzeEinblick::spurRueckgaengig (*prozessor).size(), 1u);
    EXPECT_EQ (prozessor->spuren().spurEinstellungen (3).okt, -1);
}

TEST_F (BrueckeTauchen, ModusBegrenztUndDieSitzungHaeltIhn)
{
    seite (R"({"typ": "modus", "nr": 9})");
    EXPECT_EQ (prozessor->regler().tvnVornaModus->getIndex(), 5);
    auto werte = gesendeteSchluessel();
    EXPECT_EQ ((int) werte["modus"], 5);

    tauchgang().hoerModus = true;
    seite (R"({"typ": "modus", "nr": 2})");
    EXPECT_EQ (prozessor->regler().tvnVornaModus->getIndex(), 5);
    EXPECT_EQ (bruecke->hinweisText, "The mode is set by the listening session.");
    werte = gesendeteSchluessel();
    EXPECT_EQ ((int) werte["modus"], 5);
}

TEST_F (BrueckeTauchen, DruckRuecknahmeUndAbschluss)
{
    auto& t = tauchgang();
    aufLevel (1);
    seite (R"({"typ": "zurueck"})");
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());

    tvn::Tauchgang::DruckSicherung fremd;
    fremd.id = 999;
    t.druckSicherungen.push_back (fremd);
    seite (R"({"typ": "zurueck"})");
    EXPECT_EQ (bruecke->hinweisText, "Undo print only works on the printed level.");
    EXPECT_EQ (t.druckSicherungen.size(), 1u);

    t.druckSicherungen.back().id = t.levelListe.back().id;
    // The print's settings snapshot comes back with it.
    juce::ValueTree vorher ("Vorher");
    vorher.setProperty ("fx_hall", 0.25, nullptr);
    prozessor->druck().druckVorherMerken (vorher);
    seite (R"({"typ": "zurueck"})");
    EXPECT_EQ (bruecke->hinweisText, "Print undone.");
    EXPECT_TRUE (t.druckSicherungen.empty());
    EXPECT_TRUE (prozessor->druck().druckVorher().empty());
    EXPECT_FLOAT_EQ (prozessor->parameter().getParameter ("fx_hall")->getValue(), 0.25f);

    bruecke->hinweisText = {};
    bruecke->seitenWerte["fx.sat"] = 0.5;
    bruecke->merke ("prints", 0);
    auto fertig = bruecke->druckAbschluss();
    fertig (true, "ignored");
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());
    EXPECT_TRUE (bruecke->seitenWerte.empty());
    EXPECT_EQ (bruecke->gesendet.count ("prints"), 0u);
    fertig (false, "Nothing to print yet - feed the egg first.");
    EXPECT_EQ (bruecke->hinweisText, "Nothing to print yet - feed the egg first.");

    // The editor closed while the print ran: the completion finds nothing to touch.
    bruecke.reset();
    fertig (false, "late");
}

// "print" starts the processor's print; while it runs the dispatcher refuses a second one, and the
// outcome comes back to the page.
TEST_F (BrueckeTauchen, PrintStartetDenDruckDesProzessors)
{
    seite (R"({"typ": "print"})");
    EXPECT_EQ (bruecke->hinweisText, "Nothing to print yet - feed the egg first.");
    EXPECT_FALSE (prozessor->druck().druckLaeuft());

    aufLevel (2);
    bruecke->hinweisText = {};
    bruecke->seitenWerte["fx.sat"] = 0.5;
    bruecke->merke ("prints", 0);
    seite (R"({"typ": "print"})");
    ASSERT_TRUE (prozessor->druck().druckLaeuft());
    seite (R"({"typ": "print"})");
    EXPECT_EQ (bruecke->hinweisText, Bruecke::druckHinweis);

    bruecke->hinweisText = {};
    ASSERT_TRUE (testhilfe::warteAuf ("the print's end", [&] { return ! prozessor->druck().druckLaeuft(); },
                                      [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); },
                                      testhilfe::warteGrenzeMs (30000.0)));
    EXPECT_NE (tauchgang().levelListe.back().gedruckt, nullptr);
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());
    EXPECT_TRUE (bruecke->seitenWerte.empty());
    EXPECT_EQ (bruecke->gesendet.count ("prints"), 0u);
}

TEST_F (BrueckeTauchen, FavoritVerweigerungen)
{
    struct Fall
    {
        int level;
        bool klang;
        bool voll;
        const char* text;
    };
    const Fall faelle[] { { 0, false, false, "Level 0 cannot be a favorite." },
                          { 2, true, true, "50 favorites at most - remove one first." },
                          { 2, false, false, "Still computing this level - try again in a moment." },
                          { 2, true, false, "" } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.text);
        TearDown();
        SetUp();
        auto& t = tauchgang();
        if (f.level > 0)
            aufLevel (f.level, f.klang);
        if (f.voll)
            for (int i = 0; i < tvn::Tauchgang::maxFavoriten; ++i)
            {
                auto l = t.neuerLevel (7);
                l.klang = sinusKlang();
                t.favoriten.push_back (l);
            }
        const auto vorher = t.favoriten.size();
        bruecke->merke ("level", 4);
        bruecke->merke ("favoriten", juce::var());
        seite (R"({"typ": "favorit", "an": true})");
        EXPECT_EQ (bruecke->hinweisText, f.text);
        EXPECT_EQ (bruecke->gesendet.count ("favoriten"), 0u);
        if (juce::String (f.text).isEmpty())
        {
            ASSERT_EQ (t.favoriten.size(), vorher + 1);
            EXPECT_EQ (t.favoriten.back().anzeige, 4); // the number the page shows
            seite (R"({"typ": "favorit", "an": false})");
            EXPECT_EQ (t.favoriten.size(), vorher);
        }
        else
            EXPECT_EQ (t.favoriten.size(), vorher);
    }
}

// A favourite keeps the five tracks as they were set when it was marked; jumping to it brings
// them back, and unmarking it forgets them.
TEST_F (BrueckeTauchen, FavoritBehaeltDieSpurEinstellungen)
{
    const auto panVon = [this] (int spur) { return prozessor->spuren().spurEinstellungen (spur).pan; };
    const int drei = aufLevel (3).id;
    seite (R"({"typ": "spurPan", "nr": 1, "pan": 0.5})");
    seite (R"({"typ": "favorit", "an": true})");
    ASSERT_EQ (tauchgang().favoriten.size(), 1u);

    seite (R"({"typ": "spurPan", "nr": 1, "pan": -0.5})");
    aufLevel (5);
    bruecke->merke ("zonen", "vorher");
    seite (R"({"typ": "levelSpringen", "level": 3})");
    ASSERT_EQ (tauchgang().levelListe[(std::size_t) tauchgang().aktuellerIndex].nr, 3);
    EXPECT_FLOAT_EQ (panVon (1), 0.5f);
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 0u);

    // A level that is no favourite leaves the tracks alone.
    seite (R"({"typ": "spurPan", "nr": 1, "pan": -0.5})");
    tauchgang().favoriten.push_back (tauchgang().levelListe.back());
    bruecke->merke ("zonen", "vorher");
    seite (R"({"typ": "levelSpringen", "level": 5})");
    EXPECT_FLOAT_EQ (panVon (1), -0.5f);
    EXPECT_EQ (bruecke->gesendet.count ("zonen"), 1u);

    // Unmarked, level 3's tracks are forgotten.
    tauchgang().favoriten.pop_back();
    seite (R"({"typ": "levelSpringen", "level": 3})");
    seite (R"({"typ": "favorit", "an": false})");
    EXPECT_TRUE (tauchgang().favoriten.empty());
    EXPECT_FALSE (prozessor->spuren().favoritSpurenHerstellen (drei));
}

TEST_F (BrueckeTauchen, HoechstensFuenfGepinnt)
{
    auto& t = tauchgang();
    for (int i = 0; i < 7; ++i)
    {
        auto l = t.neuerLevel (i < 2 ? 3 : 5);
        l.vorschlag = i;
        l.saat = (std::uint32_t) (100000 + i);
        l.klang = sinusKlang();
        t.favoriten.push_back (l);
    }
    // Level 3 without variant and seed: its first favourite.
    seite (R"({"typ": "favoritPin", "level": 3, "an": true})");
    EXPECT_TRUE (t.favoriten[0].pin);
    EXPECT_FALSE (t.favoriten[1].pin);
    for (int i = 2; i < 6; ++i)
        seite (("{\"typ\": \"favoritPin\", \"level\": 5, \"an\": true, \"variante\": " + juce::String (i + 1)
                + ", \"seed\": " + juce::String (i) + "}")
                   .toRawUTF8());
    EXPECT_EQ (t.gepinnteFavoriten(), 5);
    EXPECT_TRUE (bruecke->hinweisText.isEmpty());
    seite (R"({"typ": "favoritPin", "level": 5, "an": true, "variante": 7})");
    EXPECT_FALSE (t.favoriten[6].pin);
    EXPECT_EQ (bruecke->hinweisText, "Five pinned at most - unpin one first.");
    // A seed that does not match finds nothing; unpinning always works.
    seite (R"({"typ": "favoritPin", "level": 3, "an": false, "seed": 99})");
    EXPECT_TRUE (t.favoriten[0].pin);
    seite (R"({"typ": "favoritPin", "level": 3, "an": false, "seed": 0})");
    EXPECT_FALSE (t.favoriten[0].pin);
    EXPECT_EQ (t.gepinnteFavoriten(), 4);
}

TEST_F (BrueckeTauchen, HoerWertOhneSitzung)
{
    const auto hoer = bruecke->hoerZustand();
    EXPECT_FALSE ((bool) hoer["moeglich"]);
    EXPECT_FALSE ((bool) hoer["an"]);
    EXPECT_FALSE ((bool) hoer["offen"]);
    EXPECT_EQ ((int) hoer["angebote"], 0);
    EXPECT_EQ (hoer["gruendeListe"].size(), 12);
    EXPECT_TRUE (hoer["gruendeListe"][0].hasProperty ("kuerzel"));
    EXPECT_TRUE (hoer.hasProperty ("datei"));
    EXPECT_TRUE (hoer.hasProperty ("fehler"));
    for (const char* fehlt : { "varianten", "phase", "jetzt", "urteile", "gruendeFuer", "letztes", "durchlauf" })
        EXPECT_FALSE (hoer.hasProperty (fehlt)) << fehlt;
    // The publisher sends it once, then only when it changes.
    bruecke->sendeZustand (false);
    EXPECT_TRUE (gesendeteSchluessel().contains ("hoer"));
    bruecke->sendeZustand (false);
    EXPECT_FALSE (gesendeteSchluessel().contains ("hoer"));
    seite (R"({"typ": "hoerSession", "an": true})");
    bruecke->sendeZustand (false);
    EXPECT_TRUE (gesendeteSchluessel().contains ("hoer"));
}

TEST_F (BrueckeTauchen, HoerWertMitLaufendemDurchlauf)
{
    auto& e = prozessor->hoersitzung().einstellungen();
    e.durchlaufGesetzt = true;
    e.kriterium = "vielfalt";
    e.modus = 3;
    e.kategorie = 1;
    e.wartetAufShot = true;
    e.nr = 4;
    e.ziel = 10;
    e.runde = 2;
    e.strange = 70;
    e.gesamt = 37;
    // Only while the session is on.
    EXPECT_FALSE (bruecke->hoerZustand().hasProperty ("durchlauf"));
    tauchgang().hoerModus = true;
    const auto hoer = bruecke->hoerZustand();
    ASSERT_TRUE (hoer.hasProperty ("durchlauf"));
    const auto d = hoer["durchlauf"];
    EXPECT_EQ (d["text"].toString(), e.text());
    EXPECT_EQ (d["kriterium"].toString(), "vielfalt");
    EXPECT_EQ (d["kriteriumText"].toString(), kriteriumName ("vielfalt"));
    EXPECT_TRUE ((bool) d["wartetAufShot"]);
    EXPECT_EQ ((int) d["nr"], 4);
    EXPECT_EQ ((int) d["ziel"], 10);
    EXPECT_EQ ((int) hoer["gesamt"], 37);
    EXPECT_EQ ((int) hoer["zielGesamt"], 300);
    EXPECT_EQ ((int) hoer["strange"], 70);
    tauchgang().hoerModus = false;
}

TEST_F (BrueckeTauchen, HoerUrteilUndWeiterInEinerOffenenRunde)
{
    auto& t = tauchgang();
    rundeOeffnen (aufLevel (2));
    const std::pair<const char*, int> faelle[] { { "ja", 1 }, { "zu_aehnlich", -1 }, { "zu_weit", -2 }, { "vielleicht", 0 } };
    for (const auto& [wort, zahl] : faelle)
    {
        seite (("{\"typ\": \"hoerUrteil\", \"variante\": 2, \"urteil\": \"" + juce::String (wort) + "\"}").toRawUTF8());
        ASSERT_EQ (prozessor->hoersitzung().bewertungen().size(), 2u);
        EXPECT_EQ (prozessor->hoersitzung().bewertungen()[1], zahl) << wort;
    }
    const auto hoer = bruecke->hoerZustand();
    EXPECT_TRUE ((bool) hoer["offen"]);
    EXPECT_EQ ((int) hoer["varianten"], 2);
    EXPECT_EQ (hoer["urteile"].size(), 2);
    EXPECT_TRUE (hoer.hasProperty ("gruendeFuer"));

    seite (R"({"typ": "hoerWeiter"})");
    EXPECT_FALSE (t.hoerLaeuft());
    EXPECT_TRUE (bruecke->nachfassen);
}

TEST_F (BrueckeTauchen, KobbelNurVomEigenenKlang)
{
    const auto saat = bruecke->aktuelleSaat();
    const auto melde = [this] (int stufe, std::int64_t seed) {
        seite (("{\"typ\": \"kobbel\", \"seed\": " + juce::String (seed) + ", \"modus\": 1, \"art\": 2, \"variante\": 3, "
                "\"stufe\": " + juce::String (stufe) + ", \"selten\": false}")
                   .toRawUTF8());
    };
    melde (0, saat);
    EXPECT_EQ (bruecke->gezeigtesKobbel.stufe, 0);
    EXPECT_EQ (bruecke->gezeigtesKobbel.modus, 1);
    EXPECT_FALSE (kvo::web::sammlungsPfad().exists());

    melde (2, saat + 1);
    EXPECT_EQ (bruecke->gezeigtesKobbel.modus, -1);
    EXPECT_EQ (bruecke->gezeigtesKobbel.seed, -1);
    EXPECT_FALSE (kvo::web::sammlungsPfad().exists());

    bruecke->merke ("collection", juce::var());
    melde (2, saat);
    EXPECT_EQ (bruecke->gezeigtesKobbel.stufe, 2);
    EXPECT_EQ (bruecke->gesendet.count ("collection"), 0u);
    EXPECT_EQ (kvo::web::sammlungLesen().count ("1|2|3|2|0"), 1u);
    bruecke->sendeZustand (false);
    const auto werte = gesendeteSchluessel();
    ASSERT_TRUE (werte.contains ("collection"));
    EXPECT_EQ (werte["collection"].size(), 1);
}

TEST_F (BrueckeTauchen, EinfuehrungZuSchreibtDieMarkeEinmal)
{
    seite (R"({"typ": "einfuehrungZu", "art": "x"})");
    const auto marke = kvo::web::einfuehrungsMarke();
    ASSERT_TRUE (marke.existsAsFile());
    const auto text = marke.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("VORNA! - Einfuehrung gezeigt "));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    ASSERT_TRUE (marke.setLastModificationTime (juce::Time (2020, 1, 1, 0, 0)));
    seite (R"({"typ": "einfuehrungZu"})");
    EXPECT_EQ (marke.loadFileAsString(), text);
    EXPECT_EQ (marke.getLastModificationTime(), juce::Time (2020, 1, 1, 0, 0));
}

// Right after the handshake (as after a preset load) the dive's own re-computation does not show
// as computing for 10000 ms; a pending EVOLVE press does at once.
TEST_F (BrueckeTauchen, RechnetMitGnadenfrist)
{
    auto& t = tauchgang();
    // Busy from the start: the first look at an idle dive ends the grace.
    t.nachrechenLevelId = 1;
    bruecke->ereignis (juce::JSON::parse (R"({"typ": "bereit"})"));
    EXPECT_FALSE (bruecke->rechnet());
    uhr += Bruecke::rechnetGnadeMs - 1.0;
    EXPECT_FALSE (bruecke->rechnet());
    t.offeneDruecke = 1;
    EXPECT_TRUE (bruecke->rechnet());
    t.offeneDruecke = 0;
    EXPECT_FALSE (bruecke->rechnet());
    uhr += 1.0;
    EXPECT_TRUE (bruecke->rechnet());
    t.nachrechenLevelId = -1;
    EXPECT_FALSE (bruecke->rechnet());
}

// The page's work display with the real dive: a tap on the egg is one unit until its level has
// come; a hold orders one level at a time and is done when released.
TEST_F (BrueckeTauchen, ArbeitMitDruckUndHalten)
{
    prozessor->setPlayConfigDetails (0, 2, 48000.0, 512);
    prozessor->prepareToPlay (48000.0, 512);
    const auto datei = wurzel->wurzel.getChildFile ("ton.wav");
    ASSERT_TRUE (testhilfe::schreibeAudio (datei, testhilfe::sinus (220.0, 48000.0, 12000, 0.5f, 2), 48000.0));
    juce::String fehler;
    ASSERT_TRUE (prozessor->klangUebergabe().platzLaden (datei, fehler, 0)) << fehler;
    auto& t = tauchgang();
    t.arbeite();
    ASSERT_TRUE (t.bereit());

    // The collection is left out: its timed lock is one GCC 12's ThreadSanitizer cannot see taken.
    bruecke->merke ("collection", juce::Array<juce::var>());
    // Every distinct {von, offen} the page is sent, in order.
    std::vector<std::pair<int, int>> gesehen;
    const auto sende = [&] {
        bruecke->sendeZustand (false);
        const auto a = bruecke->gesendet["arbeit"];
        const std::pair<int, int> paar { (int) a["von"], (int) a["offen"] };
        if (gesehen.empty() || gesehen.back() != paar)
            gesehen.push_back (paar);
    };
    // The dive's steps, as its timer runs them, until the condition holds (at most five minutes).
    const auto arbeiteBis = [&] (const std::function<bool()>& bedingung) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! bedingung() && juce::Time::getMillisecondCounterHiRes() - start < 300000.0)
        {
            juce::Thread::sleep (5);
            t.arbeite();
            sende();
        }
        return bedingung();
    };
    const auto nr = [&] { return t.levelListe[(std::size_t) t.aktuellerIndex].nr; };

    sende();
    seite (R"({"typ": "evolveDruck"})");
    sende();
    ASSERT_TRUE (arbeiteBis ([&] { return nr() == 1 && t.offeneDruecke == 0; })) << "the first level";
    seite (R"({"typ": "evolveLoslassen"})");
    sende();

    seite (R"({"typ": "evolveDruck"})");
    ASSERT_TRUE (t.tasteGedrueckt) << "above the egg a press holds";
    ASSERT_TRUE (arbeiteBis ([&] { return t.halteSchritte >= 1; })) << "a level of the hold";
    seite (R"({"typ": "evolveLoslassen"})");
    sende();
    EXPECT_EQ (nr(), 2);

    // The state is sent between the dive's steps only: when the hold's first level is finished
    // within the step that starts the hold, the page sees the second ordered at once.
    const std::vector<std::pair<int, int>> erwartet { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 2, 1 }, { 0, 0 } };
    const std::vector<std::pair<int, int>> ersterImSchritt { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 2, 1 }, { 0, 0 } };
    EXPECT_TRUE (gesehen == erwartet || gesehen == ersterImSchritt) << ::testing::PrintToString (gesehen);
    prozessor->releaseResources();
}

// "hoerWeiter" with a variant chooses that liked variant; the level keeps its layer.
TEST_F (BrueckeTauchen, HoerWeiterWaehltDieGenannteVariante)
{
    auto& t = tauchgang();
    auto& l = aufLevel (2);
    rundeOeffnen (l);
    auto zweite = std::make_shared<kvo::rek::FertigeEbene>();
    zweite->klang = testhilfe::sinus (440.0, 48000.0, 4800);
    l.varianten[1] = zweite;
    t.hoer.urteile = { 1, 1 };
    seite (R"({"typ": "hoerWeiter", "variante": 2})");
    EXPECT_FALSE (t.hoerLaeuft());
    EXPECT_EQ (t.levelListe[1].ebene, zweite);
    EXPECT_TRUE (bruecke->nachfassen);
}
} // namespace
