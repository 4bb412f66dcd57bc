// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SitzungsWurzel.h"

#include "content/OneShotTesthilfe.h"
#include "processor/PluginProcessor.h"
#include "session/JsonHilfe.h"
#include "support/Testsignale.h"

#include <functional>
#include <map>
#include <vector>

namespace
{
using ProzessorSitzung = SitzungsWurzel;

// The offer callback the processor installs logs the dive's offer only in listening mode; the
// log is complete once the processor is gone.
TEST_F (ProzessorSitzung, AngebotsRueckrufSchreibtNurImHoermodus)
{
    // Outlives the processors. The listening pass runs last, so after the loop this is the log of
    // that pass.
    juce::File datei;
    for (const bool hoeren : { false, true })
    {
        TesselAudioProcessor p;
        auto& t = p.tauchgang();
        auto l = t.neuerLevel (1);
        auto v = std::make_shared<kvo::rek::FertigeEbene>();
        v->klang = testhilfe::sinus (330.0, 48000.0, 4800);
        // The same finished level twice: the offer needs two places, not two different sounds.
        l.varianten = { v, v };
        t.levelListe.push_back (l);
        // The level just added stands behind the one a new dive starts with, so it has index 1.
        t.aktuellerIndex = 1;
        t.hoer.levelId = l.id;
        // One judgement and one play counter for each variant, all still open.
        t.hoer.urteile = { 0, 0 };
        t.hoer.spielZaehler = { 0, 0 };
        t.hoerModus = hoeren;
        // Checked first, because calling an empty std::function throws.
        ASSERT_TRUE (t.angebot);
        t.angebot();
        // Without listening mode the callback still runs, but neither the offer number nor the
        // entry count may move.
        EXPECT_EQ (p.hoersitzung().protokoll().angebotNr, hoeren ? 1 : 0);
        EXPECT_EQ (p.hoersitzung().protokoll().eintraege(), hoeren ? 1 : 0);
        datei = p.hoersitzung().protokoll().datei();
    }
    juce::StringArray zeilen;
    zeilen.addLines (datei.loadFileAsString());
    zeilen.removeEmptyStrings();
    ASSERT_EQ (zeilen.size(), 1);
    // Compared as text, so the order of the keys and the spaces between them are part of the log's
    // format.
    EXPECT_TRUE (zeilen[0].startsWith ("{\"typ\": \"angebot\", \"angebot\": 1,"));
    EXPECT_TRUE (zeilen[0].contains ("\"varianten\": [{"));
}
// A listening session on the real dive and calculator: it resumes the run's count from an
// earlier log, a tap computes a level with the round's variants, the round is offered, the
// judgements decide, and the next tap offers the next level's round.
TEST_F (ProzessorSitzung, RundenAusDemErgebnisBisZurNaechsten)
{
    ASSERT_TRUE (ordner().createDirectory());
    // Two counted "weiter" lines for the same run, from which the session has to start at 2, not
    // at 0.
    ASSERT_TRUE (ordner().getChildFile ("sitzung-2020-01-01_00-00-00.jsonl")
                     .replaceWithText ("{\"typ\": \"weiter\", \"zaehlt\": true, \"durchlauf\": \"BODY|KEYS\"}\n"
                                       "{\"typ\": \"weiter\", \"zaehlt\": true, \"durchlauf\": \"BODY|KEYS\"}\n"));
    const auto shot = wurzel.getChildFile ("keys.wav");
    ASSERT_TRUE (testhilfe::schreibeAudio (shot, testhilfe::sinus (262.0, 48000.0, 12000), 48000.0));

    // Held by pointer so that the test can destroy the processor, and with it complete the log,
    // before reading the file.
    auto p = std::make_unique<TesselAudioProcessor>();
    p->setPlayConfigDetails (0, 2, 48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    auto& t = p->tauchgang();
    // The run is given in lower case but counted as "BODY|KEYS", the spelling in the log. With 2
    // rounds resumed and 2 played here the count reaches 4, below the 6 wanted, so the run does
    // not end during the test.
    p->hoersitzung().hoerSessionBeginnen (gelesen (R"({"durchlaeufe": ["body|keys"], "jeDurchlauf": 6})"));
    ASSERT_TRUE (t.hoerModus);
    EXPECT_EQ (p->hoersitzung().einstellungen().zaehler["BODY|KEYS"], 2) << "resumed from the earlier log";
    ASSERT_TRUE (p->hoersitzung().einstellungen().wartetAufShot);
    juce::String fehler;
    // The session waits for a one-shot, and loading one into place 0 ends that wait.
    ASSERT_TRUE (p->klangUebergabe().platzLaden (shot, fehler, 0)) << fehler;
    EXPECT_FALSE (p->hoersitzung().einstellungen().wartetAufShot);

    // The dive's steps, as its timer runs them, until the condition holds (at most five minutes).
    const auto arbeiteBis = [&] (const std::function<bool()>& bedingung) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The condition is tested before the first step, so a state that already holds costs no
        // time. The short sleep leaves the calculation time to get on between steps.
        while (! bedingung() && juce::Time::getMillisecondCounterHiRes() - start < 300000.0)
        {
            juce::Thread::sleep (5);
            t.arbeite();
        }
        // Asks once more, so running out of time returns false and the surrounding ASSERT stops
        // the test.
        return bedingung();
    };
    // The first tap has to wait until the dive reports ready after the shot was loaded.
    ASSERT_TRUE (arbeiteBis ([&] { return t.bereit(); }));

    std::vector<int> positionen;
    for (int angebot = 1; angebot <= 2; ++angebot)
    {
        SCOPED_TRACE (angebot);
        t.tippe();
        ASSERT_TRUE (arbeiteBis ([&] { return t.hoerLaeuft(); })) << "a round on a new level";
        const auto& l = t.levelListe[(std::size_t) t.aktuellerIndex];
        // The first tap leads to level 1 and the second to level 2, each with the offer of the
        // same number.
        EXPECT_EQ (l.nr, angebot);
        EXPECT_EQ (p->hoersitzung().protokoll().angebotNr, angebot);
        // Read before judging, because the judgements close the round. Three variants are wanted,
        // but two are enough, so the loops below use the real count.
        const int n = (int) t.hoer.urteile.size();
        ASSERT_GE (n, 2);
        positionen.push_back (n);
        EXPECT_EQ (t.bestellung.levelId, 0) << "nothing is ordered while the round is open";
        // YES to the first place, NO to the others: that decides.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (p->hoersitzung().hoerUrteil (i, i == 0 ? 1 : -1));
        // The last judgement closes the round at once, without another step of the dive.
        EXPECT_FALSE (t.hoerLaeuft());
        // Looks the level up again after the decision, which must have cleared its variants.
        EXPECT_TRUE (t.levelListe[(std::size_t) t.aktuellerIndex].varianten.empty());
    }
    // 2 from the earlier log plus the two rounds decided here.
    EXPECT_EQ (p->hoersitzung().einstellungen().zaehler["BODY|KEYS"], 4);
    // The path has to be fetched while the processor still exists.
    const auto log = p->hoersitzung().protokoll().datei();
    p.reset();

    juce::StringArray zeilen;
    zeilen.addLines (log.loadFileAsString());
    zeilen.removeEmptyStrings();
    std::map<juce::String, std::vector<juce::var>> art;
    for (const auto& z : zeilen)
    {
        const auto v = gelesen (z);
        // Groups the lines by type and keeps their order within each group, so entry 0 is the
        // earlier round.
        art[v["typ"].toString()].push_back (v);
    }
    ASSERT_EQ (art["durchlauf"].size(), 1u);
    EXPECT_EQ ((int) art["durchlauf"][0]["bisher"], 2);
    const auto& angebote = art["angebot"];
    const auto& urteile = art["urteil"];
    ASSERT_EQ (angebote.size(), 2u);
    // One line for each judgement. With three variants in both rounds, for example, that makes
    // six.
    ASSERT_EQ (urteile.size(), (std::size_t) (positionen[0] + positionen[1]));
    // Runs on across both rounds, because the judgements of the second follow those of the first
    // in one list.
    std::size_t u = 0;
    for (std::size_t a = 0; a < 2; ++a)
    {
        SCOPED_TRACE ((int) a);
        const auto& o = angebote[a];
        EXPECT_EQ ((int) o["angebot"], (int) a + 1);
        EXPECT_EQ ((int) o["ebene"], (int) a + 1);
        EXPECT_EQ ((int) o["variantenGewuenscht"], 3);
        // The log keeps wanted and delivered apart: 3 were asked for, and what arrived must match
        // the count seen during the round.
        EXPECT_EQ ((int) o["variantenGeliefert"], positionen[a]);
        EXPECT_EQ (o["reihenfolge"].size(), positionen[a]);
        EXPECT_EQ (o["varianten"].size(), positionen[a]);
        EXPECT_FALSE ((bool) o["deckeVergleich"]);
        for (int i = 0; i < positionen[a]; ++i, ++u)
        {
            EXPECT_EQ ((int) urteile[u]["angebot"], (int) a + 1);
            EXPECT_EQ (urteile[u]["urteil"].toString(), i == 0 ? "ja" : "nein");
        }
    }
    ASSERT_EQ (art["weiter"].size(), 2u);
    for (const auto& w : art["weiter"])
    {
        // One YES and otherwise NO leads to this decision, and the round counts towards the run.
        EXPECT_EQ (w["entscheidung"].toString(), "einJa");
        EXPECT_TRUE ((bool) w["zaehlt"]);
        // The YES went to index 0, and the log says 1.
        EXPECT_EQ ((int) w["gewaehlt"], 1);
        EXPECT_EQ (w["durchlauf"].toString(), "BODY|KEYS");
    }
}

// In a listening run the environment takes the run's mode, and a ceiling comparison hears the
// layers without the stand-in.
TEST (ProzessorSitzungUmgebung, HoermodusUndDecke)
{
    struct Fall
    {
        bool hoeren, decke;
        float ersatz;
        int modus;
    };
    const Fall faelle[] { { false, false, 1.0f, 4 }, { false, true, 1.0f, 4 }, { true, false, 1.0f, 1 }, { true, true, 0.0f, 1 } };
    TesselAudioProcessor p;
    // Set to 0 although the first three rows expect 1, so those rows also show that this value
    // does not come through there.
    p.rezept().ersatzStummAn = 0.0f;
    auto& t = p.tauchgang();
    auto l = t.neuerLevel (1);
    l.modus = 4;
    l.varianten = { std::make_shared<kvo::rek::FertigeEbene>() };
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;
    auto* m = p.regler().tvnVornaModus;
    ASSERT_NE (m, nullptr);
    // Host parameters take values from 0 to 1, so the plain mode 1 has to be converted first.
    m->setValueNotifyingHost (m->convertTo0to1 (1.0f));
    for (const auto& f : faelle)
    {
        // One processor serves all rows, so both switches are set in each pass and nothing carries
        // over from the row before.
        t.hoerModus = f.hoeren;
        t.deckeSchalter = f.decke;
        // Built anew after the switches are set, since the environment is what carries their
        // effect.
        const auto u = p.umgebungBauen();
        EXPECT_EQ (u.motorWerte->ersatzStummAn, f.ersatz) << f.hoeren << f.decke;
        EXPECT_EQ (u.modus, f.modus) << f.hoeren << f.decke;
    }
}
} // namespace
