// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoerSitzung.h"

#include "content/OneShotTesthilfe.h"
#include "session/DateiKennung.h"

namespace
{
using HoerLauf = HoerSitzung;

// Follows a listening run from its preparation through its start to the switch-off or the change
// of round. Tests build on the HoerSitzung fixture: durchlauf() supplies the settings,
// naechsterDurchlauf() clears the old sounds and leaves the run waiting, and the start comes from
// platzLaden or from durchlaufBeginnen itself. fuelle puts audio straight into a slot, past the
// loader, while wav writes a real file for tests that load one. Results are read from the log,
// from the message and, through laenge, from the voices. Tests with a table call TearDown and
// SetUp themselves, so each case starts on a newly set-up fixture.
void fuelle (kvo::OneShot& platz, const juce::File& datei)
{
    platz.roh = testhilfe::sinus (440.0, 48000.0, 480);
    platz.name = datei.getFileName();
    platz.pfad = datei.getFullPathName();
}

// The default of 24000 frames at 48000 Hz is half a second. A failed write is recorded and the
// file returned all the same; a fatal assertion is not possible in a function that returns a
// value.
juce::File wav (const juce::File& ordner, const juce::String& name, int frames = 24000)
{
    const auto d = ordner.getChildFile (name);
    EXPECT_TRUE (testhilfe::schreibeAudio (d, testhilfe::sinus (440.0, 48000.0, frames), 48000.0)) << name;
    return d;
}

// Gives 0 both for a voice slot without a sound and for one with an empty buffer, so a result
// above 0 proves that audio is installed.
int laenge (const TesselAudioProcessor& p, int stimmPlatz)
{
    const auto d = p.stimmen().klangIn (stimmPlatz);
    return d != nullptr ? d->puffer.getNumSamples() : 0;
}

// Switching off from every state: reasons held back are logged, the run ends, listening mode
// stays off and the current sound is installed again once.
TEST_F (HoerLauf, AusschaltenAusJedemZustand)
{
    // The states build on each other: angebotOffen goes through the set-up of wartet and the load
    // of gestartet before it opens an offer. That is why the conditions below overlap.
    enum class Zustand { aus, wartet, gestartet, angebotOffen };
    for (const auto z : { Zustand::aus, Zustand::wartet, Zustand::gestartet, Zustand::angebotOffen })
    {
        SCOPED_TRACE ((int) z);
        // The framework has already called SetUp once for this test, so each pass first closes
        // what is open. The framework's own TearDown closes the last pass.
        TearDown();
        SetUp();
        // The real handler behind the count, so the voices show what was installed.
        t().meldeKlang = [this] {
            ++klangMeldungen;
            // Counts only reports that arrive with listening mode already off. The single one
            // expected below therefore shows the order too: first the mode goes off, then the
            // sound is installed.
            if (! t().hoerModus)
                ++klangMeldungenAus;
            p->klangUebergabe().beiNeuemKlang();
        };
        if (z == Zustand::aus)
            t().hoerModus = false;
        else
        {
            durchlauf();
            p->hoersitzung().naechsterDurchlauf();
        }
        if (z == Zustand::gestartet || z == Zustand::angebotOffen)
        {
            juce::String fehler;
            ASSERT_TRUE (p->klangUebergabe().platzLaden (wav (wurzel, "a.wav"), fehler, 0)) << fehler;
            ASSERT_FALSE (e().wartetAufShot);
        }
        if (z == Zustand::angebotOffen)
        {
            angebot();
            // A note without reason tags is held back instead of logged, which leaves something
            // for the switch-off to write.
            p->hoersitzung().hoerGruende (0, 1, {}, "leise Notiz");
        }
        // Taken after the set-up, because loading a one-shot and opening an offer can report
        // sounds of their own.
        const int meldungenVorher = klangMeldungen;

        p->hoersitzung().hoerSessionBeenden();
        EXPECT_FALSE (t().hoerModus);
        EXPECT_FALSE (e().durchlaufGesetzt);
        EXPECT_FALSE (t().hoerLaeuft());
        EXPECT_EQ (p->hoersitzung().hoerMeldung(), "");
        if (z == Zustand::aus)
        {
            EXPECT_EQ (klangMeldungen, meldungenVorher) << "off already: nothing";
            continue;
        }
        EXPECT_EQ (klangMeldungenAus, 1);
        // Voice slot 0 plays the current level: the chosen variant after an offer, else the
        // fed one-shot, and nothing while the run still waits for one.
        const auto& aktuell = t().levelListe[static_cast<std::size_t> (t().aktuellerIndex)];
        if (z == Zustand::angebotOffen)
        {
            ASSERT_NE (aktuell.klang, nullptr);
            EXPECT_EQ (laenge (*p, 0), aktuell.klang->getNumSamples());
        }
        else if (z == Zustand::gestartet)
            EXPECT_GT (laenge (*p, 0), 0);
        else
            EXPECT_EQ (laenge (*p, 0), 0);
        // Only the open offer leaves records: the held-back note becomes a reason entry and the
        // offer is closed as skipped, not as decided. In the other two states there is nothing to
        // close.
        const auto gruende = eintraege ("grund");
        const auto weiter = eintraege ("weiter");
        if (z == Zustand::angebotOffen)
        {
            ASSERT_EQ (gruende.size(), 1u);
            EXPECT_EQ (gruende[0]["notiz"].toString(), "leise Notiz");
            ASSERT_EQ (weiter.size(), 1u);
            EXPECT_EQ (weiter[0]["entscheidung"].toString(), "uebersprungen");
        }
        else
        {
            EXPECT_TRUE (gruende.empty());
            EXPECT_TRUE (weiter.empty());
        }
        // Off, nothing more reaches the log.
        const int eintraegeAus = p->hoersitzung().protokoll().eintraege();
        // With the session on, playing a variant and opening an offer each add an entry; the count
        // must not move now.
        p->hoersitzung().hoerAnspielen (0, 2);
        t().angebot();
        EXPECT_EQ (p->hoersitzung().protokoll().eintraege(), eintraegeAus);
    }
}

TEST_F (HoerLauf, VorbereitenLeertDiePlaetzeUndSetztModusUndStrange)
{
    durchlauf (R"({"durchlaeufe": ["glitch|pad"], "strange": 70, "decke": true})");
    // Only the slot in memory is filled; alt.wav is never written, so the clearing cannot depend
    // on the file.
    fuelle (p->oneShots().plaetze[3], wurzel.getChildFile ("alt.wav"));
    p->hoersitzung().naechsterDurchlauf();
    EXPECT_EQ (p->oneShots().platz (3).roh.getNumSamples(), 0);
    EXPECT_TRUE (t().deckeSchalter);
    // The parameter holds a position in a list, which is first turned back into the mode number. 2
    // is the mode that the message calls GLITCH.
    EXPECT_EQ (tvn::Tauchgang::modusAusIndex (p->regler().tvnVornaModus->getIndex()), 2);
    EXPECT_EQ (p->regler().tvnStrange->get(), 70);
    EXPECT_TRUE (e().wartetAufShot);
    EXPECT_EQ (p->hoersitzung().hoerMeldung(),
               "Round 1 (judge: SOUND). Next run: GLITCH - feed ONE PAD one-shot to the egg (any you like).");
}

// Preparing a run takes the old one-shots out of the voices and the dive's source as well.
TEST_F (HoerLauf, VorbereitenNimmtDieAltenKlaengeAusStimmenUndQuelle)
{
    durchlauf();
    t().meldeKlang = [this] { p->klangUebergabe().beiNeuemKlang(); };
    // With listening mode on, the first load would start the run. Off, both one-shots simply go
    // into their slots.
    t().hoerModus = false;
    juce::String fehler;
    ASSERT_TRUE (p->klangUebergabe().platzLaden (wav (wurzel, "alt1.wav"), fehler, 1)) << fehler;
    ASSERT_TRUE (p->klangUebergabe().platzLaden (wav (wurzel, "alt2.wav", 12000), fehler, 4)) << fehler;
    ASSERT_GT (laenge (*p, 1), 0);
    // Makes sure that voices and source hold something beforehand; otherwise the checks for
    // emptiness below would prove nothing.
    ASSERT_EQ (t().standardQuelle->oneShots.size(), 2u);
    // The id is kept and not the address, since a new source could be given the address of a freed
    // one.
    const auto quelleVorher = t().standardQuelle->id;
    t().hoerModus = true;

    p->hoersitzung().naechsterDurchlauf();
    // The upper bound is included: slot 0 belongs to the current level, so there is one voice slot
    // more than there are one-shot slots.
    for (int stimmPlatz = 0; stimmPlatz <= kvo::OneShotPlaetze::anzahlPlaetze; ++stimmPlatz)
        EXPECT_EQ (laenge (*p, stimmPlatz), 0) << "voice slot " << stimmPlatz;
    ASSERT_NE (t().standardQuelle, nullptr);
    EXPECT_NE (t().standardQuelle->id, quelleVorher);
    EXPECT_TRUE (t().standardQuelle->oneShots.empty());
    // Level 0 must refer to the new source as well, or the dive would go on from the old sounds.
    EXPECT_EQ (t().levelListe.front().quelle, t().standardQuelle);
    EXPECT_EQ (t().levelListe.size(), 1u);
    EXPECT_TRUE (e().wartetAufShot);
}

// Loading a one-shot is what starts the run, and only in listening mode with a run picked.
TEST_F (HoerLauf, LadenStartetDenDurchlauf)
{
    // Each row after the first takes away exactly one condition, so every condition is shown to be
    // needed by itself.
    struct Fall
    {
        const char* name;
        bool hoerModus;
        bool gesetzt;
        bool kaputt;
        bool startet;
    };
    const Fall faelle[] {
        { "an", true, true, false, true },
        { "ohne Hoermodus", false, true, false, false },
        { "ohne Durchlauf", true, false, false, false },
        { "Datei kein Audio", true, true, true, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        TearDown();
        SetUp();
        durchlauf (R"({"durchlaeufe": ["BODY|KEYS"]})");
        p->hoersitzung().naechsterDurchlauf();
        const auto meldungVorher = p->hoersitzung().hoerMeldung();
        const int eintraegeVorher = p->hoersitzung().protokoll().eintraege();
        // Set after the preparation, so that the run is waiting in every case and only the named
        // condition differs.
        t().hoerModus = f.hoerModus;
        e().durchlaufGesetzt = f.gesetzt;
        auto datei = wurzel.getChildFile ("klavier.wav");
        if (f.kaputt)
            ASSERT_TRUE (datei.replaceWithText ("kein Klang"));
        else
            datei = wav (wurzel, "klavier.wav");

        juce::String fehler;
        // Loading and starting are separate results: without listening mode or without a run the
        // load still succeeds, and only the unreadable file makes it fail.
        EXPECT_EQ (p->klangUebergabe().platzLaden (datei, fehler, 2), ! f.kaputt) << fehler;
        EXPECT_EQ (e().wartetAufShot, ! f.startet);
        if (! f.startet)
        {
            EXPECT_EQ (p->hoersitzung().protokoll().eintraege(), eintraegeVorher);
            EXPECT_EQ (p->hoersitzung().hoerMeldung(), meldungVorher);
            EXPECT_EQ (e().shotPfad, "");
            continue;
        }
        const auto laeufe = eintraege ("durchlauf");
        // Loaded with 2 as the slot but found in voice slot 1: the two numberings do not run in
        // step.
        EXPECT_GT (laenge (*p, 1), 0) << "the one-shot is in the voices";
        EXPECT_EQ (e().shotPfad, datei.getFullPathName());
        EXPECT_EQ (e().shotName, "klavier.wav");
        EXPECT_EQ (e().shotKennung, dateiKennung (datei));
        ASSERT_EQ (laeufe.size(), 1u);
        EXPECT_EQ (laeufe[0]["name"].toString(), "klavier.wav");
        // The log keeps the file's mark as hex text, so the expected value goes through the same
        // conversion.
        EXPECT_EQ (laeufe[0]["kennung"].toString(), juce::String::toHexString ((juce::int64) dateiKennung (datei)));
        EXPECT_EQ (p->hoersitzung().hoerMeldung(), "Go! Tap EVOLVE and judge each variant (YES / NO).");
    }
}

TEST_F (HoerLauf, StartMitDemGeladenenOneShot)
{
    struct Fall
    {
        int startEbene;
        const char* meldung;
    };
    const Fall faelle[] {
        { 0, "Go! Tap EVOLVE and judge each variant (YES / NO)." },
        { 2, "Diving to level 2 first (this takes a while) - then tap EVOLVE and judge each variant." },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.startEbene);
        TearDown();
        SetUp();
        durchlauf ("{\"durchlaeufe\": [\"BODY|KEYS\"], \"startEbene\": " + juce::String (f.startEbene) + "}");
        // Pretends that four offers of this run were counted earlier; the start record must report
        // them under "bisher".
        e().zaehler["BODY|KEYS"] = 4;
        p->hoersitzung().naechsterDurchlauf();
        const auto datei = wurzel.getChildFile ("klavier.wav");
        // Plain text is enough here. The sound is already in the slot, and the start succeeds
        // without decoding the file, which is there for its name and mark.
        ASSERT_TRUE (datei.replaceWithText ("nicht wirklich Audio"));
        fuelle (p->oneShots().plaetze[1], datei);
        p->hoersitzung().durchlaufBeginnen (1);

        EXPECT_FALSE (e().wartetAufShot);
        EXPECT_EQ (e().shotName, "klavier.wav");
        EXPECT_EQ (e().shotKennung, dateiKennung (datei));
        EXPECT_EQ (p->hoersitzung().hoerMeldung(), f.meldung);
        const auto z = zeilen();
        // A start level above 0 adds a second record for the dive down to it. The record of the
        // run comes first in both cases.
        ASSERT_EQ (z.size(), f.startEbene > 0 ? 2u : 1u);
        EXPECT_EQ (schluessel (z[0]).joinIntoString (","), "typ,durchlauf,modusName,kategorie,name,pfad,kennung,bisher,zeit,sitzung");
        EXPECT_EQ (z[0]["durchlauf"].toString(), "BODY|KEYS");
        EXPECT_EQ (z[0]["kategorie"].toString(), "KEYS");
        EXPECT_EQ (z[0]["kennung"].toString(), juce::String::toHexString ((juce::int64) dateiKennung (datei)));
        EXPECT_EQ ((int) z[0]["bisher"], 4);
        if (f.startEbene > 0)
        {
            EXPECT_EQ (z[1]["typ"].toString(), "vortauchen");
            EXPECT_EQ ((int) z[1]["bis"], 2);
        }

        // A second one-shot during the run is only asked away.
        fuelle (p->oneShots().plaetze[4], wurzel.getChildFile ("noch.wav"));
        p->hoersitzung().durchlaufBeginnen (4);
        EXPECT_EQ (p->hoersitzung().hoerMeldung(), "Only ONE one-shot per run, please - remove the others.");
        // The extra one-shot changes the message only; the log keeps its one or two lines.
        EXPECT_EQ (p->hoersitzung().protokoll().eintraege(), static_cast<int> (z.size()));
    }
}

// A complete run moves on to the pending round when its runs are all done.
TEST_F (HoerLauf, VolleRundeWechseltZurNaechsten)
{
    // One run with one offer each makes the round complete after a single decision.
    durchlauf (R"({"durchlaeufe": ["BODY|KEYS"], "jeDurchlauf": 1})");
    // Capital letter and trailing blank are deliberate input: the criterion must come out as
    // "vielfalt", or the message would not find its name VARIETY.
    e().ausstehendeRunde = gelesen (R"({"runde": 2, "kriterium": "Vielfalt ", "durchlaeufe": ["AMBIENT|PAD"]})");
    angebot();
    p->hoersitzung().hoerUrteil (0, 1);
    p->hoersitzung().hoerUrteil (1, -1);
    // No variant is open any more and exactly one is a YES, so this call decides the offer and
    // with it the round.
    p->hoersitzung().hoerUrteil (2, -1);

    const auto z = zeilen();
    // One offer, three verdicts, the decision and the change of round, in that order; hence the
    // positions 4 and 5 below.
    ASSERT_EQ (z.size(), 6u);
    EXPECT_EQ (z[4]["typ"].toString(), "weiter");
    EXPECT_FALSE (z[4].hasProperty ("runde"));
    EXPECT_EQ (z[5]["typ"].toString(), "rundeGewechselt");
    EXPECT_EQ ((int) z[5]["vonRunde"], 1);
    EXPECT_EQ ((int) z[5]["runde"], 2);
    EXPECT_EQ (z[5]["kriterium"].toString(), "vielfalt");
    EXPECT_EQ (stand().wiederholungIn, 15);
    EXPECT_TRUE (stand().geurteilte.empty());
    EXPECT_TRUE (e().wartetAufShot);
    EXPECT_EQ (lauf (e()), "AMBIENT|PAD");
    EXPECT_EQ (p->hoersitzung().hoerMeldung(),
               "Round 2 (judge: VARIETY). Next run: AMBIENT - feed ONE PAD one-shot to the egg (any you like).");
}

TEST_F (HoerLauf, VolleRundeOhneNaechsteBleibt)
{
    // After one decided offer BODY|KEYS stands at 1 of 1 but BODY|PAD at 0 of 1, so the pending
    // round has to wait.
    durchlauf (R"({"durchlaeufe": ["BODY|KEYS", "BODY|PAD"], "jeDurchlauf": 1})");
    e().ausstehendeRunde = gelesen (R"({"runde": 2})");
    angebot();
    p->hoersitzung().hoerUrteil (0, 1);
    p->hoersitzung().hoerUrteil (1, -1);
    p->hoersitzung().hoerUrteil (2, -1);
    EXPECT_TRUE (eintraege ("rundeGewechselt").empty()) << "BODY|PAD is still open";
    EXPECT_EQ (e().runde, 1);
    EXPECT_EQ (lauf (e()), "BODY|PAD") << "the next run of the round";
}
} // namespace
