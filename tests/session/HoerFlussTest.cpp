// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoerSitzung.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "processor/EvolveWort.h"
#include "processor/ParameterIds.h"

namespace
{
// Takes an offer of variants through listening, verdicts, reasons and closing, and checks what
// each step returns and logs. The fixture's angebot() opens an offer. hoerUrteil closes it by
// itself once no variant is open and at most one is liked; with several YES it waits for
// hoerWaehlen, and angebotAbschliessen or an EVOLVE press skips it. Tests read the parsed log
// back, with texte turning a JSON list into plain strings. Verdicts and choices count variants
// from 0, reasons and log entries from 1, so the same variant appears under two numbers.
juce::StringArray texte (const juce::var& liste)
{
    juce::StringArray s;
    if (const auto* a = liste.getArray())
        for (const auto& v : *a)
            s.add (v.toString());
    return s;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the call
// expects. A null pointer ends this function before it is used, but the calling test goes on.
void setze (juce::RangedAudioParameter* p, float wert)
{
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (wert));
}

using HoerFluss = HoerSitzung;

// An EVOLVE press through the parameter skips the open offer before it presses; a release
// leaves the offer open.
TEST_F (HoerFluss, EvolveDruckUeberspringtDasAngebotLoslassenNie)
{
    // The dive is ready only with a source that has sound and with a sample rate. Storing neueRate
    // merely announces the rate; pruefeRate takes it over.
    auto q = std::make_shared<tvn::Quelle>();
    q->oneShots.push_back (tvn::alsKlang (testhilfe::sinus (440.0, 48000.0, 2400)));
    q->klang = tvn::alsKlang (testhilfe::sinus (220.0, 48000.0, 2400));
    t().standardQuelle = q;
    t().neueRate.store (48000.0);
    t().pruefeRate();
    ASSERT_TRUE (t().bereit());

    angebot();
    // The step reads what to do from this word, so the word has to be stored before each call.
    p->schrittWort().store (evolvewort::losgelassen);
    p->evolveSchrittAusfuehren();
    EXPECT_TRUE (t().hoerLaeuft()) << "a release never closes an offer";
    EXPECT_TRUE (eintraege ("weiter").empty());

    p->schrittWort().store (evolvewort::gedrueckt);
    p->evolveSchrittAusfuehren();
    EXPECT_FALSE (t().hoerLaeuft());
    EXPECT_TRUE (t().tasteGedrueckt) << "the press is processed after the skip";
    const auto weiter = eintraege ("weiter");
    ASSERT_EQ (weiter.size(), 1u);
    EXPECT_EQ (weiter[0]["entscheidung"].toString(), "uebersprungen");
    EXPECT_EQ ((int) weiter[0]["angebot"], 1);
    // A decided offer carries both properties. A skip has neither, so it cannot count towards a
    // run.
    EXPECT_FALSE (weiter[0].hasProperty ("zaehlt"));
    EXPECT_FALSE (weiter[0].hasProperty ("durchlauf"));
}

// Judging decides once no variant is open: one YES at once, all NO at once, two YES wait for
// the tester's choice. The words keep the tester's rating.
TEST_F (HoerFluss, UrteileEntscheidenWennKeinesMehrOffenIst)
{
    struct Fall
    {
        const char* kriterium;
        // The sign is the verdict and 0 leaves the variant unjudged. The size only picks the word:
        // -2 is "nein" under "klang" but "zu_weit" under "vielfalt", where -1 is "zu_aehnlich".
        std::vector<int> bewertungen;
        const char* entscheidung;   // "" none yet
        // Counted from 1, so a YES at position 0 gives 1; void when everything is a NO.
        juce::var gewaehlt;
        juce::StringArray urteile;
    };
    const Fall faelle[] {
        { "klang", { 1, -1, -1 }, "einJa", 1, { "ja", "nein", "nein" } },
        { "klang", { -1, -2, -1 }, "alleNein", juce::var(), { "nein", "nein", "nein" } },
        { "vielfalt", { -2, 1, -1 }, "einJa", 2, { "zu_weit", "gut_anders", "zu_aehnlich" } },
        { "klang", { 1, 1, -1 }, "", juce::var(), {} },
        { "klang", { 1, 0, -1 }, "", juce::var(), {} },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (juce::String (f.kriterium) + " " + f.entscheidung);
        TearDown();
        SetUp();
        durchlauf ("{\"kriterium\": \"" + juce::String (f.kriterium) + "\"}");
        angebot();
        for (int i = 0; i < 3; ++i)
        {
            const int b = f.bewertungen[static_cast<std::size_t> (i)];
            // No call for a 0: in the last row the offer has a YES and a NO but one variant still
            // open, so nothing may be decided yet.
            if (b != 0)
            {
                EXPECT_TRUE (p->hoersitzung().hoerUrteil (i, b));
            }
        }
        const auto weiter = eintraege ("weiter");
        if (juce::String (f.entscheidung).isEmpty())
        {
            EXPECT_TRUE (weiter.empty());
            EXPECT_TRUE (t().hoerLaeuft());
            continue;
        }
        ASSERT_EQ (weiter.size(), 1u);
        EXPECT_EQ (weiter[0]["entscheidung"].toString(), f.entscheidung);
        // Compared as a whole value, so that the void of an offer with only NO matches as well.
        EXPECT_TRUE (weiter[0]["gewaehlt"] == f.gewaehlt) << weiter[0]["gewaehlt"].toString();
        EXPECT_EQ (texte (weiter[0]["urteile"]), f.urteile);
        EXPECT_TRUE ((bool) weiter[0]["zaehlt"]);
        EXPECT_EQ (weiter[0]["durchlauf"].toString(), "MOVEMENT|KEYS");
        EXPECT_FALSE (t().hoerLaeuft());
        // An offer with three NO counts just like one with a YES: in each decided case both
        // counters go from 0 to 1.
        EXPECT_EQ (e().nr, 1);
        EXPECT_EQ (e().zaehler["MOVEMENT|KEYS"], 1);
    }
}

TEST_F (HoerFluss, ZweiJaWartenAufDieWahl)
{
    durchlauf();
    angebot();
    p->hoersitzung().hoerUrteil (0, 1);
    p->hoersitzung().hoerUrteil (1, -1);
    // Nothing is open after this call, but two variants are liked, so the offer stays open for the
    // choice.
    p->hoersitzung().hoerUrteil (2, 1);
    const int vorher = p->hoersitzung().protokoll().eintraege();
    // Position 1 got a NO. The refused choice must leave the offer open, or the valid one two
    // lines further down would fail.
    EXPECT_EQ (p->hoersitzung().hoerWaehlen (1), -1) << "variant 2 is not liked";
    EXPECT_EQ (p->hoersitzung().protokoll().eintraege(), vorher);
    EXPECT_EQ (p->hoersitzung().hoerWaehlen (2), 2);
    const auto weiter = eintraege ("weiter");
    ASSERT_EQ (weiter.size(), 1u);
    EXPECT_EQ (weiter[0]["entscheidung"].toString(), "gewaehlt");
    // Position 2 in the call is variant 3 in the log.
    EXPECT_EQ ((int) weiter[0]["gewaehlt"], 3);
    // Stays at 2 although the tester took variant 3: the record keeps the two choices side by
    // side.
    EXPECT_EQ ((int) weiter[0]["waechterWahl"], 2);
}

// Without a round every operation answers -1 or false and logs nothing.
TEST_F (HoerFluss, OhneRundeGeschiehtNichts)
{
    durchlauf();
    angebot();
    p->hoersitzung().hoerUrteil (0, 1);
    p->hoersitzung().hoerUrteil (1, -1);
    p->hoersitzung().hoerUrteil (2, -1); // decided: the round is closed
    ASSERT_FALSE (t().hoerLaeuft());
    const int vorher = p->hoersitzung().protokoll().eintraege();
    EXPECT_FALSE (p->hoersitzung().hoerAnhoeren (0));
    EXPECT_FALSE (p->hoersitzung().hoerVorige());
    EXPECT_FALSE (p->hoersitzung().hoerUrteil (0, 1));
    EXPECT_EQ (p->hoersitzung().hoerWaehlen (0), -1);
    EXPECT_EQ (p->hoersitzung().angebotAbschliessen(), -1);
    EXPECT_EQ (p->hoersitzung().entscheiden (0, "gewaehlt"), -1);
    // Reasons are still taken for the offer closed last, so a refusal here needs input that is
    // wrong in itself: there is no offer 7, and offer 1 has three variants, not four.
    EXPECT_FALSE (p->hoersitzung().hoerGruende (7, 1, { "flach" }, {})) << "neither the current nor the previous offer";
    EXPECT_FALSE (p->hoersitzung().hoerGruende (1, 4, { "flach" }, {})) << "variant outside the previous offer";
    EXPECT_EQ (p->hoersitzung().protokoll().eintraege(), vorher);
}

// A note alone waits; it is logged before another variant's reasons, at a decision, or when the
// session is switched off.
TEST_F (HoerFluss, NotizWartetBisZumNaechstenAnlass)
{
    enum class Anlass { andereGruende, entscheidung, ausschalten };
    for (const auto anlass : { Anlass::andereGruende, Anlass::entscheidung, Anlass::ausschalten })
    {
        SCOPED_TRACE ((int) anlass);
        TearDown();
        SetUp();
        durchlauf();
        angebot();
        // New tags are logged at once, and the note goes with them. The unknown "quatsch" and the
        // second "hell" are dropped and the blanks around the note are trimmed.
        ASSERT_TRUE (p->hoersitzung().hoerGruende (0, 2, { "hell", "quatsch", "hell" }, "  zu hell  "));
        ASSERT_EQ (eintraege ("grund").size(), 1u);
        // The tags after filtering are the same as before, so this call adds no entry and the note
        // is held back.
        ASSERT_TRUE (p->hoersitzung().hoerGruende (1, 2, { "hell" }, "doch nicht so hell"));
        EXPECT_EQ (eintraege ("grund").size(), 1u) << "tags unchanged: only the note changed";

        if (anlass == Anlass::andereGruende)
            p->hoersitzung().hoerGruende (0, 3, { "richtiggut" }, {});
        else if (anlass == Anlass::entscheidung)
        {
            p->hoersitzung().hoerUrteil (0, 1);
            p->hoersitzung().hoerUrteil (2, -1); // variant 2 is a NO by its reasons: one YES decides
        }
        else
            p->hoersitzung().hoerSessionBeenden();

        const auto gruende = eintraege ("grund");
        // At least two, because reasons for variant 3 add a third entry. The held-back note must
        // be second whatever the occasion: it is written before the event that released it,
        // together with the tags it belongs to.
        ASSERT_GE (gruende.size(), 2u);
        EXPECT_EQ ((int) gruende[1]["variante"], 2);
        EXPECT_EQ (gruende[1]["notiz"].toString(), "doch nicht so hell");
        EXPECT_EQ (texte (gruende[1]["gruende"]), juce::StringArray ({ "hell" }));
        EXPECT_EQ (texte (gruende[0]["gruende"]), juce::StringArray ({ "hell" })) << "unknown and repeated tags dropped";
        EXPECT_EQ (gruende[0]["notiz"].toString(), "zu hell");
    }
}

// Reasons without "richtiggut" on an open variant of the current offer are a NO.
TEST_F (HoerFluss, GruendeOhneRichtigGutSindEinNein)
{
    durchlauf();
    angebot();
    // This tag alone turns the open variant 1 into a NO, without a call to hoerUrteil.
    p->hoersitzung().hoerGruende (0, 1, { "flach" }, {});
    // With "richtiggut" among the tags the variant stays open; the tag prevents the NO but does
    // not give a YES.
    p->hoersitzung().hoerGruende (0, 2, { "richtiggut", "hell" }, {});
    p->hoersitzung().hoerUrteil (2, 1);
    p->hoersitzung().hoerGruende (0, 3, { "knackt" }, {}); // already judged: stays YES
    EXPECT_EQ (t().hoer.urteile, (std::vector<int> { -1, 0, 1 }));
    const auto urteile = eintraege ("urteil");
    // The NO derived from reasons is logged like one given directly. With the YES for variant 3
    // that makes two; the other two calls for reasons add no verdict.
    ASSERT_EQ (urteile.size(), 2u);
    EXPECT_EQ ((int) urteile[0]["variante"], 1);
    EXPECT_EQ (urteile[0]["urteil"].toString(), "nein");
}

TEST_F (HoerFluss, GrundNachDemAngebotIstNachtraeglich)
{
    durchlauf();
    angebot();
    angebot();  // level 2, offer 2
    p->hoersitzung().angebotAbschliessen();
    angebot();  // level 3, offer 3
    // 0 as the offer number means the current one, which is offer 3 here and still open, so the
    // entry is not marked as late.
    ASSERT_TRUE (p->hoersitzung().hoerGruende (0, 1, { "leise" }, {}));
    p->hoersitzung().angebotAbschliessen();
    // The dive has moved on to a level without a round.
    t().levelListe.push_back (t().neuerLevel (4));
    // The current level now has no offer of its own, so the next call can only find offer 3 by
    // remembering it.
    t().aktuellerIndex = 4;
    ASSERT_TRUE (p->hoersitzung().hoerGruende (0, 2, { "schief" }, "nachher"))
        << "offer 0: the previous offer once closed";
    const auto gruende = eintraege ("grund");
    ASSERT_EQ (gruende.size(), 2u);
    EXPECT_FALSE ((bool) gruende[0]["nachtraeglich"]);
    EXPECT_EQ ((int) gruende[0]["ebene"], 3);
    EXPECT_TRUE ((bool) gruende[1]["nachtraeglich"]);
    EXPECT_EQ ((int) gruende[1]["angebot"], 3);
    // Still 3 although the dive stands at level 4: the level comes from the offer, not from the
    // current position.
    EXPECT_EQ ((int) gruende[1]["ebene"], 3);
    EXPECT_EQ (schluessel (gruende[1]).joinIntoString (","),
               "typ,angebot,variante,ebene,nachtraeglich,durchlauf,gruende,notiz,zeit,sitzung");
}

// The depth limit starts a new dive with a seed inside the parameter's range.
TEST_F (HoerFluss, TiefengrenzeSaetNeu)
{
    // Old seed and the seed that must follow it. The pairs are fixed, so the new seed has to be
    // computed and may not be random; 0 as the old seed must work as well.
    const std::pair<int, int> faelle[] { { 1234, 3301 }, { 0, 978 }, { 1, 5653 } };
    for (const auto& [alt, neu] : faelle)
    {
        SCOPED_TRACE (alt);
        TearDown();
        SetUp();
        // Set before the run begins, so that the dive and the later record both start out from
        // this seed.
        setze (p->regler().tvnSaat, (float) alt);
        durchlauf ("{\"tiefeBis\": 2, \"startEbene\": 0}");
        angebot();
        p->hoersitzung().hoerUrteil (0, -1);
        p->hoersitzung().hoerUrteil (1, 1);
        p->hoersitzung().hoerUrteil (2, -1);
        EXPECT_TRUE (eintraege ("tiefeNeu").empty()) << "level 1 is above the limit";
        angebot();
        p->hoersitzung().hoerUrteil (0, 1);
        p->hoersitzung().hoerUrteil (1, -1);
        p->hoersitzung().hoerUrteil (2, -1);
        // The second decision falls at level 2, which equals "tiefeBis", so it triggers the new
        // dive; the one at level 1 did not.
        const auto tiefe = eintraege ("tiefeNeu");
        ASSERT_EQ (tiefe.size(), 1u);
        EXPECT_EQ ((int) tiefe[0]["bis"], 2);
        EXPECT_EQ ((int) tiefe[0]["saatAlt"], alt);
        EXPECT_EQ ((int) tiefe[0]["saatNeu"], neu);
        EXPECT_EQ (p->regler().tvnSaat->get(), neu);
        EXPECT_EQ (t().aktuellerIndex, 0) << "a new dive from level 0";
        EXPECT_EQ (p->hoersitzung().hoerMeldung(), "Level 2 reached - new dive, diving to level 0 first.");
    }
}

// Every record's keys in their order; the writer's stamps follow.
TEST_F (HoerFluss, SchluesselInIhrerReihenfolge)
{
    durchlauf();
    angebot();
    // Naming a variant to play switches to it first, so this one call gives two records,
    // "anhoeren" and then "anspielen".
    p->hoersitzung().hoerAnspielen (2, 3);
    p->hoersitzung().hoerUrteil (0, -1);
    // Logs the reasons first and then the NO that follows from them for the open variant 2.
    p->hoersitzung().hoerGruende (0, 2, { "hell" }, "x");
    // Turns that NO into a YES, which is logged again. This is why four verdicts appear for three
    // variants. With the NO that follows, one YES is left and the offer is decided.
    p->hoersitzung().hoerUrteil (1, 1);
    p->hoersitzung().hoerUrteil (2, -1);
    angebot();
    p->hoersitzung().hoerVorige();
    // Skips the second offer. Its record has "entscheidung" ahead of "angebot" and lacks "zaehlt"
    // and "durchlauf", unlike the decided one.
    p->hoersitzung().angebotAbschliessen();

    juce::StringArray gesehen;
    for (const auto& z : zeilen())
        gesehen.add (z["typ"].toString() + ": " + schluessel (z).joinIntoString (","));
    const juce::String stempel = ",zeit,sitzung";
    const juce::StringArray erwartet {
        "angebot: typ,angebot,motor,motorBau,plugin,rate,ebene,saat,vorschlagAb,modus,modusName,motorModus,typWahl,"
        "strange,wurzel,bpm,ebene0Pruefwert,waechterWahl,variantenGewuenscht,variantenGeliefert,runde,durchlauf,"
        "kategorie,weg,wegVollstaendig,oneShots,einstellungen,deckeVergleich,sortiert,reihenfolge,varianten" + stempel,
        "anhoeren: typ,angebot,variante,mal" + stempel,
        "anspielen: typ,angebot,variante,art" + stempel,
        "urteil: typ,angebot,variante,urteil,mal" + stempel,
        "grund: typ,angebot,variante,ebene,nachtraeglich,durchlauf,gruende,notiz" + stempel,
        "urteil: typ,angebot,variante,urteil,mal" + stempel,
        "urteil: typ,angebot,variante,urteil,mal" + stempel,
        "urteil: typ,angebot,variante,urteil,mal" + stempel,
        "weiter: typ,angebot,entscheidung,gewaehlt,waechterWahl,zaehlt,durchlauf,urteile,angehoert,dauerMs" + stempel,
        "angebot: typ,angebot,motor,motorBau,plugin,rate,ebene,saat,vorschlagAb,modus,modusName,motorModus,typWahl,"
        "strange,wurzel,bpm,ebene0Pruefwert,waechterWahl,variantenGewuenscht,variantenGeliefert,runde,durchlauf,"
        "kategorie,weg,wegVollstaendig,oneShots,einstellungen,deckeVergleich,sortiert,reihenfolge,varianten" + stempel,
        "anhoeren: typ,angebot,variante,vorige,mal" + stempel,
        "weiter: typ,entscheidung,angebot,gewaehlt,waechterWahl,urteile,angehoert,dauerMs" + stempel,
    };
    // Joined into one text, so that the number and order of the records are compared along with
    // their keys.
    EXPECT_EQ (gesehen.joinIntoString ("\n"), erwartet.joinIntoString ("\n"));

    // A skip never counts when the counts are rebuilt from the log.
    e().fortsetzen();
    // The log holds two "weiter" records, one decided and one skipped, and only the first may
    // count.
    EXPECT_EQ (e().gesamt, 1);
    EXPECT_EQ (e().zaehler["MOVEMENT|KEYS"], 1);
}

TEST_F (HoerFluss, AngebotBeschreibtLevelWegUndRunde)
{
    durchlauf();
    p->oneShots().plaetze[2].roh = testhilfe::sinus (440.0, 48000.0, 480);
    p->oneShots().plaetze[2].name = "glocke.wav";
    // The folder does not exist, while the audio is in the slot. The mark of the file and the
    // check value of the sound must therefore come out independently.
    p->oneShots().plaetze[2].pfad = wurzel.getChildFile ("fehlt/glocke.wav").getFullPathName();
    angebot();
    auto a = eintraege ("angebot");
    ASSERT_EQ (a.size(), 1u);
    EXPECT_EQ ((int) a[0]["ebene"], 1);
    // The way lists the levels passed before the offered one: none for level 1, two for level 3,
    // the last of them number 2.
    EXPECT_EQ (a[0]["weg"].size(), 0);
    EXPECT_TRUE ((bool) a[0]["wegVollstaendig"]);
    // Compared as text, because 4000000000 is above 2147483647 and would not fit the int used for
    // the other numbers.
    EXPECT_EQ (a[0]["saat"].toString(), "4000000000");
    // Counted from 1: the leading 3 stands for order value 2, which makes the first variant below
    // proposal 10 + 2 = 12.
    EXPECT_EQ (texte (a[0]["reihenfolge"]), juce::StringArray ({ "3", "2", "1" }));
    EXPECT_EQ (a[0]["motorBau"].toString(), "037298b_2026-11-10");
    EXPECT_EQ (a[0]["plugin"].toString(), "1.0.1");
    // A listening run without the ceiling comparison asks for three.
    EXPECT_EQ ((int) a[0]["variantenGewuenscht"], 3);
    EXPECT_EQ ((int) a[0]["variantenGeliefert"], 3);
    EXPECT_EQ ((int) a[0]["waechterWahl"], 2);
    const auto shot = a[0]["oneShots"][0];
    // Slot position 2 is logged as 3.
    EXPECT_EQ ((int) shot["platz"], 3);
    EXPECT_EQ (shot["kennung"].toString(), "0") << "a missing file";
    // Computed from the samples in the slot, so the sound can still be identified when its file is
    // gone.
    EXPECT_EQ (shot["pruefwert"].toString(),
               juce::String::toHexString ((juce::int64) kvo::audioPruefwert (p->oneShots().plaetze[2].roh)));
    EXPECT_DOUBLE_EQ ((double) a[0]["einstellungen"][pid::tvnStrange], (double) p->regler().tvnStrange->get());
    ASSERT_EQ (a[0]["varianten"].size(), 3);
    EXPECT_EQ ((int) a[0]["varianten"][0]["variante"], 1);
    EXPECT_EQ ((int) a[0]["varianten"][0]["vorschlag"], 12) << "base 10 + order value 2";

    angebot();
    angebot();
    a = eintraege ("angebot");
    ASSERT_EQ (a.size(), 3u);
    EXPECT_EQ ((int) a[2]["ebene"], 3);
    ASSERT_EQ (a[2]["weg"].size(), 2);
    EXPECT_EQ ((int) a[2]["weg"][1]["nr"], 2);
    EXPECT_EQ (schluessel (a[2]["weg"][0]).joinIntoString (","), "nr,saat,vorschlag,modus,strange,richtung,decke,wurzel,bpm");
    EXPECT_TRUE ((bool) a[2]["wegVollstaendig"]);
}

// Recipes only when the round judges variety, spliced in as objects; "__roh" never reaches the file.
TEST_F (HoerFluss, RezepteNurBeiVielfalt)
{
    for (const juce::String kriterium : { "klang", "vielfalt" })
    {
        SCOPED_TRACE (kriterium);
        TearDown();
        SetUp();
        durchlauf ("{\"kriterium\": \"" + kriterium + "\"}");
        angebot();
        // The second offer is needed because its record can refer to the recipe of the level
        // before it.
        angebot();
        const auto a = eintraege ("angebot");
        ASSERT_EQ (a.size(), 2u);
        const auto text = p->hoersitzung().protokoll().datei().loadFileAsString(); // both lines are written now
        // Searched in the raw text and not in parsed entries, so a left-over marker is found
        // wherever it stands.
        EXPECT_FALSE (text.contains ("__roh"));
        EXPECT_FALSE (text.contains ("@@roh:"));
        if (kriterium == "klang")
        {
            EXPECT_FALSE (a[1].hasProperty ("rezeptVorige"));
            EXPECT_FALSE (a[1]["varianten"][0].hasProperty ("rezept"));
            continue;
        }
        EXPECT_TRUE (a[1]["rezeptVorige"].isObject());
        EXPECT_TRUE (a[1]["varianten"][2]["rezept"].isObject());
        EXPECT_DOUBLE_EQ ((double) a[1]["varianten"][2]["rezept"]["vorschlag"], 2000 + 20 + 2);
    }
}
} // namespace

namespace
{
using HoerAnhoeren = HoerSitzung;

TEST_F (HoerAnhoeren, SpielenStilUndVorigeEbene)
{
    durchlauf();
    angebot();
    angebot();  // level 2 above level 1, whose sound was set by the fixture
    // With 0 as the variant the log names variant 1 and gets no "anhoeren" record, since nothing
    // is switched.
    EXPECT_EQ (p->hoersitzung().hoerAnspielen (0, 9), "mittel") << "the style before, and 9 is clamped to akkordTief";
    // The request carries the clamped 4, not the 9 that was passed in.
    EXPECT_EQ (p->audioseite().anspielAnfrage(), 4);
    p->audioseite().anspielArtTauschen (-1); // the note handling took it
    // -1 is clamped to the other end and logged as "tief", while the return value is again the
    // style before. Variant 3 is switched to first, which is its first listening.
    EXPECT_EQ (p->hoersitzung().hoerAnspielen (3, -1), "akkordTief");
    // Counted from 0, unlike the variant in the call above: 2 is variant 3, now heard a second
    // time, and 3 is out of range.
    EXPECT_TRUE (p->hoersitzung().hoerAnhoeren (2));
    EXPECT_FALSE (p->hoersitzung().hoerAnhoeren (3));
    ASSERT_TRUE (p->hoersitzung().hoerVorige());
    const auto& vorher = t().levelListe[1];
    // The previous level is heard by putting its sound on the current level, so both entries share
    // the same object.
    EXPECT_EQ (t().levelListe[2].klang, vorher.klang);
    EXPECT_TRUE (t().hoer.vorigeLaeuft);
    // A repeated call plays it once more instead of switching back; the log shows variant 0 with
    // the count going from 1 to 2.
    ASSERT_TRUE (p->hoersitzung().hoerVorige());

    juce::StringArray gesehen;
    for (const auto& z : zeilen())
        if (z["typ"].toString() != "angebot")
            gesehen.add (z["typ"].toString() + " " + z["variante"].toString() + " " + z["art"].toString()
                         + z["mal"].toString() + (z.hasProperty ("vorige") ? " vorige" : ""));
    EXPECT_EQ (gesehen.joinIntoString (" | "),
               "anspielen 1 akkordTief | anhoeren 3 1 | anspielen 3 tief | anhoeren 3 2 | anhoeren 0 1 vorige | "
               "anhoeren 0 2 vorige");
}
} // namespace
