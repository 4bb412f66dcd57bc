// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoerSitzung.h"

#include <set>

namespace
{
using HoerWiederholung = HoerSitzung;

// After a repetition the countdown lies within a fifth of the interval around it.
TEST_F (HoerWiederholung, AbstandNachEinerWiederholung)
{
    // Each case names the interval and the lowest and highest countdown allowed after it. A fifth
    // of 15 is 3, so 12 to 18 are allowed; a fifth of 3 is less than one whole offer, so 3 stays
    // exactly 3.
    struct Fall
    {
        int alle, von, bis;
    };
    for (const auto f : { Fall { 15, 12, 18 }, Fall { 3, 3, 3 } })
    {
        std::set<int> gesehen;
        // GoogleTest sets the fixture up once per test, so the second case has to rebuild it by
        // hand to start without the pool and log of the first.
        TearDown();
        SetUp();
        durchlauf ("{\"runde\": 2, \"wiederholenAlle\": " + juce::String (f.alle) + "}");
        // The entry reads: offer 1, variant 2 counted from one, judged yes, the run it belongs to,
        // and the judged variant itself.
        stand().geurteilte.push_back ({ 1, 2, 1, lauf (e()), variante (777) });
        for (int saat = 0; saat < 60; ++saat)
        {
            // With the counter at 3 the next offer is number 4, three after the entry's offer 1,
            // which is the earliest at which the entry may return.
            p->hoersitzung().protokoll().angebotNr = 3;
            // A countdown of 0 makes the repetition due at once; the offer then draws the new
            // countdown that is checked below.
            stand().wiederholungIn = 0;
            saeZufall (saat);
            angebot();
            ASSERT_TRUE (stand().offeneWiederholung.isObject());
            ASSERT_GE (stand().wiederholungIn, f.von);
            ASSERT_LE (stand().wiederholungIn, f.bis);
            gesehen.insert (stand().wiederholungIn);
        }
        // A std::set is sorted, so its first and last elements are the smallest and largest
        // countdown seen. Meeting both bounds exactly shows that the whole range is in use, not
        // just that it is respected.
        EXPECT_EQ (*gesehen.begin(), f.von);
        EXPECT_EQ (*gesehen.rbegin(), f.bis);
    }
}

// A variant judged in offer 7 may come back from offer 10 on, into a slot other than the heard one.
TEST_F (HoerWiederholung, FruehestensDreiAngeboteSpaeter)
{
    durchlauf ("{\"runde\": 2}");
    const auto alt = variante (777);
    stand().geurteilte.push_back ({ 7, 3, -1, lauf (e()), alt });
    stand().geurteilte.push_back ({ 7, 1, 1, "BODY|KEYS", variante (778) });  // another run: never
    // The count goes on from 7, so the loop makes offers 8, 9 and 10, and only 10 is at least 3
    // past the offer of the judgement.
    p->hoersitzung().protokoll().angebotNr = 7;
    for (int nr = 8; nr <= 10; ++nr)
    {
        angebot();
        EXPECT_EQ (stand().offeneWiederholung.isObject(), nr == 10) << nr;
    }
    const auto& h = t().hoer;
    // Slot 0 is ruled out, and so is the slot being heard, so the repetition has to sit in one of
    // the remaining slots.
    ASSERT_GE (h.waechterPos, 1);
    EXPECT_NE (h.waechterPos, h.gespielt);
    const auto& l = t().levelListe.back();
    EXPECT_EQ (l.varianten[static_cast<std::size_t> (h.waechterPos)], alt);
    // The expected length carries level number and slot: level 2, slot 1 would give 2000 + 20 + 1
    // = 2021 samples. A sound taken from another level or slot would therefore show up here.
    EXPECT_EQ (h.waechterOriginal->klang.getNumSamples(), 2000 + 10 * l.nr + h.waechterPos);

    const auto a = eintraege ("angebot");
    ASSERT_EQ (a.size(), 3u);
    const auto w = a[2]["wiederholung"];
    // The log counts variants from one while waechterPos counts from zero, hence the + 1. The
    // marker inside the "varianten" array below is found with the plain position.
    EXPECT_EQ ((int) w["variante"], h.waechterPos + 1);
    EXPECT_EQ ((int) w["vonAngebot"], 7);
    EXPECT_EQ ((int) w["vonVariante"], 3);
    EXPECT_EQ (w["frueheresUrteil"].toString(), "nein");
    EXPECT_TRUE ((bool) a[2]["varianten"][h.waechterPos]["wiederholung"]);
    // Offer 9 came too early for a repetition, and then the key is absent altogether, not present
    // with an empty value.
    EXPECT_FALSE (a[1].hasProperty ("wiederholung"));
}

// The whole road: judged variants fill the pool, one comes back, and the decision logs both
// judgements; choosing the repeated slot is turned to another variant.
TEST_F (HoerWiederholung, UrteilHinUndZurueck)
{
    durchlauf ("{\"runde\": 2, \"wiederholenAlle\": 3}");
    for (int n = 1; n <= 3; ++n)
    {
        angebot();
        // One yes and two noes settle each offer, and all three judged variants go into the pool,
        // so three offers leave 9 entries in the order they were judged.
        p->hoersitzung().hoerUrteil (0, -1);
        p->hoersitzung().hoerUrteil (1, 1);
        p->hoersitzung().hoerUrteil (2, -1);
    }
    ASSERT_EQ (stand().geurteilte.size(), 9u);
    EXPECT_EQ (stand().geurteilte.front().angebot, 1);
    EXPECT_EQ (stand().geurteilte.front().urteil, -1);

    // This is offer 4, three after offer 1, so the variants judged in offer 1 are now old enough
    // to return.
    angebot();
    ASSERT_TRUE (stand().offeneWiederholung.isObject());
    const int platz = t().hoer.waechterPos;
    // This has to be read before the judgements: once the decision is made, offeneWiederholung is
    // no longer an object and the earlier judgement is gone from it.
    const auto frueher = stand().offeneWiederholung["frueheresUrteil"].toString();
    EXPECT_EQ (stand().wiederholungIn, 3);
    // The repeated slot gets the only yes, so simply following the yes would lead to it. That is
    // what forces the decision to be turned.
    for (int i = 0; i < 3; ++i)
        p->hoersitzung().hoerUrteil (i, i == platz ? 1 : -1);

    const auto w = eintraege ("weiter").back();
    EXPECT_EQ (w["entscheidung"].toString(), "einJa");
    EXPECT_EQ ((int) w["gewaehlt"], 2) << "the repeated slot is not dived on: the dive's own choice";
    const auto r = w["wiederholung"];
    // Joining the keys checks their names, their number and their order in one comparison.
    EXPECT_EQ (schluessel (r).joinIntoString (","), "variante,vonAngebot,frueheresUrteil,jetzigesUrteil,gleich,umgelenkt");
    EXPECT_EQ ((int) r["variante"], platz + 1);
    EXPECT_EQ (r["jetzigesUrteil"].toString(), "ja");
    EXPECT_EQ ((bool) r["gleich"], frueher == "ja");
    EXPECT_TRUE ((bool) r["umgelenkt"]);
    // The offer had set the countdown to 3; by the time its decision is complete it has moved on
    // to 2.
    EXPECT_EQ (stand().wiederholungIn, 2);
    EXPECT_FALSE (stand().offeneWiederholung.isObject());
    // The nine earlier entries plus the two slots that were not repeated make 11.
    EXPECT_EQ (stand().geurteilte.size(), 11u) << "the repeated slot does not go back into the pool";
}

TEST_F (HoerWiederholung, PoolHoechstensVierzig)
{
    durchlauf ("{\"runde\": 2, \"wiederholenAlle\": 0}");
    for (int n = 1; n <= 15; ++n)
    {
        angebot();
        for (int i = 0; i < 3; ++i)
            p->hoersitzung().hoerUrteil (i, i == 0 ? 1 : -1);
    }
    // Fifteen offers of three variants make 45 entries, so five have to go: all three of offer 1
    // and the first two of offer 2. That leaves variant 3 of offer 2 in front. The sum only works
    // out because an interval of 0 brings no repetition, whose slot would be missing from the
    // pool.
    ASSERT_EQ (stand().geurteilte.size(), 40u);
    EXPECT_EQ (stand().geurteilte.front().angebot, 2) << "the oldest go first";
    EXPECT_EQ (stand().geurteilte.front().variante, 3);
}

// The ceiling position is drawn once per run, 3..jeDurchlauf - 2; below 6 decisions never.
TEST_F (HoerWiederholung, DeckenPosition)
{
    // For 5 the range would still hold the single value 3, but the minimum of 6 decisions comes
    // first and the position is -1. For 6 it is 3 to 4, for 9 it is 3 to 7.
    for (const int je : { 5, 6, 9 })
    {
        std::set<int> gesehen;
        TearDown();
        SetUp();
        durchlauf ("{\"decke\": true, \"jeDurchlauf\": " + juce::String (je) + "}");
        for (int saat = 0; saat < 40; ++saat)
        {
            // Without clearing the remembered run, later offers would count as part of the same
            // run and keep the first position, so the set would hold a single value.
            stand().deckeDurchlauf = {};  // as at a run's first offer
            saeZufall (saat);
            angebot (2, true);
            gesehen.insert (stand().deckePosition);
        }
        if (je == 5)
            EXPECT_EQ (gesehen, std::set<int> { -1 });
        else if (je == 6)
            EXPECT_EQ (gesehen, (std::set<int> { 3, 4 }));
        else
            EXPECT_EQ (gesehen, (std::set<int> { 3, 4, 5, 6, 7 }));
    }
}

// With "vielfalt" no judgement repetition, but a due ceiling repetition presents the old offer
// again, and its decision brings the level's own round back as a new offer.
TEST_F (HoerWiederholung, VielfaltNurDeckenWiederholung)
{
    durchlauf ("{\"runde\": 2, \"kriterium\": \"vielfalt\", \"decke\": true, \"jeDurchlauf\": 8}");
    const std::vector<tvn::Ebene> alt { variante (501), variante (502) };
    // This entry is old enough to return in offer 4, so its absence below comes from the
    // "vielfalt" criterion and not from an empty pool.
    stand().geurteilte.push_back ({ 1, 1, 1, lauf (e()), variante (777) });
    // Marking the current run as already drawn keeps the offer from drawing a position of its own
    // over the 0 set below.
    stand().deckeDurchlauf = lauf (e());
    // A finished ceiling step: offer 1, level 5, the run, the two variants and their order. This
    // is what the repetition presents again.
    stand().tiefenSchritte.push_back ({ 1, 5, lauf (e()), alt, { 0, 1 } });
    stand().deckePosition = 0;
    p->hoersitzung().protokoll().angebotNr = 3;
    angebot (2, true);

    EXPECT_FALSE (stand().offeneWiederholung.isObject());
    EXPECT_EQ (t().hoer.waechterPos, -1);
    ASSERT_TRUE (t().hoer.wiederholung);
    EXPECT_EQ (stand().deckePosition, -1);
    const auto& l = t().levelListe.back();
    // The old pair may come back in either order, so both arrangements are accepted.
    EXPECT_TRUE ((l.varianten[0] == alt[0] && l.varianten[1] == alt[1]) || (l.varianten[0] == alt[1] && l.varianten[1] == alt[0]));
    auto a = eintraege ("angebot");
    ASSERT_EQ (a.size(), 1u);
    EXPECT_EQ ((int) a[0]["wiederholungVon"], 1);
    EXPECT_EQ ((int) a[0]["wiederholungEbene"], 5);
    EXPECT_TRUE ((bool) a[0]["deckeVergleich"]);
    // The log has to follow the variant and not the slot: "offen" belongs to alt[1], wherever it
    // now sits.
    EXPECT_EQ (a[0]["varianten"][0]["decke"].toString(), l.varianten[0] == alt[1] ? "offen" : "zu");

    // A judgement of -2 is logged as "zu_weit", distinct from the plain no of -1.
    p->hoersitzung().hoerUrteil (0, -2);
    p->hoersitzung().hoerUrteil (1, 1);
    const auto w = eintraege ("weiter");
    ASSERT_EQ (w.size(), 1u);
    EXPECT_EQ ((int) w[0]["wiederholungVon"], 1);
    EXPECT_EQ ((int) w[0]["gewaehlt"], 2);
    EXPECT_EQ (w[0]["urteile"][0].toString(), "zu_weit");
    EXPECT_TRUE (stand().tiefenSchritte.size() == 1u) << "a ceiling repetition is no dive step of its own";

    // The test does not call angebot() again: the decision on the repetition itself starts offer
    // 5, following the repetition's own number 4.
    EXPECT_TRUE (t().hoerLaeuft()) << "the level's own round is offered again";
    EXPECT_FALSE (t().hoer.wiederholung);
    a = eintraege ("angebot");
    ASSERT_EQ (a.size(), 2u);
    EXPECT_EQ ((int) a[1]["angebot"], 5);
    EXPECT_FALSE (a[1].hasProperty ("wiederholungVon"));
}

TEST_F (HoerWiederholung, DeckenRundeMerktIhrenSchritt)
{
    durchlauf ("{\"decke\": true, \"jeDurchlauf\": 8}");
    angebot (2, true);
    p->hoersitzung().hoerUrteil (0, 1);
    p->hoersitzung().hoerUrteil (1, -1);
    // A decided ceiling round leaves exactly one step with its offer, level, order and both
    // variants, the same data a later repetition presents again.
    ASSERT_EQ (stand().tiefenSchritte.size(), 1u);
    EXPECT_EQ (stand().tiefenSchritte[0].angebot, 1);
    EXPECT_EQ (stand().tiefenSchritte[0].ebene, 1);
    EXPECT_EQ (stand().tiefenSchritte[0].reihenfolge, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (stand().tiefenSchritte[0].varianten.size(), 2u);
}
} // namespace
