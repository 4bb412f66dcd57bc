// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/HoerRundenHilfe.h"
#include "dive/Steuerstand.h"

#include <gtest/gtest.h>

using namespace steuerstand;
using tvn::Ebene;

namespace
{
using hoerrunde::variante;

/** A dive of levels 0..ebenen with a round of `positionen` variants open on the last one:
    variant base 10, position 1 ranked best, each computed variant with its own recipe. */
struct Runde
{
    Stand s;
    // The same pointers the level gets, kept here so a test can still tell which variant was
    // chosen after the level has dropped its list.
    std::vector<Ebene> varianten;
    // Indexed by computed variant and not by position: with three positions in reversed order,
    // position 2 uses rezepte[0].
    std::vector<std::shared_ptr<const kvo::rek::MotorWerte>> rezepte;
    // Counts the calls of the dive's angebot callback.
    int angebote = 0;

    explicit Runde (int positionen = 3, int ebenen = 2)
    {
        s.schritt();    // the rate is taken over
        auto& t = *s.t;
        // Level 0 is already there, so the new levels start at 1 and a level's number is also its
        // index in the list.
        for (int nr = 1; nr <= ebenen; ++nr)
        {
            auto l = t.neuerLevel (nr);
            l.ebene = variante (1000 + nr);
            // A copy of the sound, as on a level in use: klang is what plays, ebene is the layer
            // it came from.
            l.klang = std::make_shared<const juce::AudioBuffer<float>> (l.ebene->klang);
            t.levelListe.push_back (std::move (l));
        }
        t.aktuellerIndex = ebenen;
        for (int i = 0; i < positionen; ++i)
        {
            varianten.push_back (variante (2000 + i));
            rezepte.push_back (tauchstand::rezept (static_cast<float> (i + 1)));
        }
        // Taken after the last push_back, because a growing vector would leave the reference
        // dangling.
        auto& l = t.levelListe.back();
        l.varianten = varianten;
        // The level holds the standard variant, but its klang is still the one of length 1000 +
        // ebenen, so spielt() shows a variant only after one was played.
        l.ebene = varianten[1];
        // Neither mask is zero, so a test can see them being reset.
        l.muteMaske = 3;
        l.soloMaske = 4;
        auto& h = t.hoer;
        hoerrunde::oeffnen (h, l.id, positionen);
        h.rezepte = rezepte;
        // The callback holds this, so a Runde has to stay where it was built.
        t.angebot = [this] { ++angebote; };
    }

    Tauchgang& t() { return *s.t; }
    // Follows aktuellerIndex: after a step back it means the level below. The reference is good
    // only until levelListe changes.
    Tauchgang::Level& level() { return s.t->levelListe[static_cast<std::size_t> (s.t->aktuellerIndex)]; }
    /** Length of the sound the level plays now: which variant it is (2000 + position). */
    int spielt() { return level().klang != nullptr ? level().klang->getNumSamples() : -1; }
};

TEST (Hoerrunde, SpielenUebernimmtDieVarianteUndZaehlt)
{
    Runde r;
    // Building the round may already have sent messages, so only the difference counts.
    const int meldungen = r.s.meldungen;
    ASSERT_TRUE (r.t().hoerSpiele (2));
    auto& l = r.level();
    EXPECT_EQ (r.spielt(), 2002);
    EXPECT_EQ (l.ebene, r.varianten[2]);
    EXPECT_NE (l.klang.get(), &r.varianten[2]->klang) << "the level owns a copy";
    EXPECT_EQ (l.vorschlag, 10 + 0) << "position 2 shows computed variant 0";
    // The order is 2, 1, 0, so position 2 stands for computed variant 0, and both suggestion
    // number and recipe go by that variant. The play count below goes by position.
    EXPECT_EQ (l.motorWerte, r.rezepte[0]);
    // The masks were 3 and 4; playing a variant clears them.
    EXPECT_EQ (l.muteMaske, 0);
    EXPECT_EQ (l.soloMaske, 0);
    EXPECT_EQ (r.t().hoer.gespielt, 2);
    EXPECT_EQ (r.t().hoer.spielZaehler, (std::vector<int> { 0, 0, 1 }));
    EXPECT_EQ (r.s.meldungen, meldungen + 1);

    r.t().hoer.reihenfolge.clear();
    ASSERT_TRUE (r.t().hoerSpiele (1));
    EXPECT_EQ (r.level().vorschlag, 11) << "without an order the position is the variant";
    // Valid positions are 0 to 2. Anything outside is refused.
    EXPECT_FALSE (r.t().hoerSpiele (3));
    EXPECT_FALSE (r.t().hoerSpiele (-1));
}

TEST (Hoerrunde, NeustartZaehltDasErsteAbspielenNicht)
{
    Runde r;
    // Verdicts, counts and vorigeLaeuft all start out set, so each reset can be seen.
    r.t().hoer.urteile = { 1, -1, 1 };
    r.t().hoer.spielZaehler = { 4, 2, 1 };
    r.t().hoer.vorigeLaeuft = true;
    r.s.zeit = 5000.0;
    r.t().hoerNeustart();
    const auto& h = r.t().hoer;
    EXPECT_EQ (h.urteile, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (h.spielZaehler, (std::vector<int> { 0, 0, 0 }));
    EXPECT_FALSE (h.vorigeLaeuft);
    // The start time is read from the clock the test has set to 5000.
    EXPECT_EQ (h.startMs, 5000.0);
    EXPECT_EQ (h.gespielt, 0);
    // Position 0 plays at once, yet its count above stays 0: only later plays are counted.
    EXPECT_EQ (r.spielt(), 2000);
}

// With liked positions, a non-negative a picks the one at a modulo their number; with none, the
// standard at position 1 is taken. For a = 5 and likes at 1 and 3 the index is 1, so position 3.
// For a = 7 with one like the index is 0, so position 0.
TEST (Hoerrunde, NaechsteNimmtDieGemochtenReihumSonstDenStandard)
{
    const struct
    {
        int a;
        std::vector<int> urteile;
        int erwartet;
    } faelle[] {
        { -1, { 0, 0, 0, 0 }, 1 },
        { -1, { 0, 1, 0, 1 }, 1 },
        { 5, { 0, 1, 0, 1 }, 3 },       // 5 mod 2 = 1: the second liked one
        { 4, { 0, 1, 0, 1 }, 1 },
        { 2, { -1, -1, -1, -1 }, 1 },   // nothing liked
        { 7, { 1, 0, 0, 0 }, 0 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << "a " << f.a << " urteile " << testing::PrintToString (f.urteile));
        Runde r (4);
        r.t().hoer.urteile = f.urteile;
        // Kept beforehand, because choosing closes the round and sets its level id to 0.
        const int levelId = r.level().id;
        EXPECT_EQ (r.t().hoerNaechste (f.a), f.erwartet);
        EXPECT_EQ (r.spielt(), 2000 + f.erwartet);
        EXPECT_TRUE (r.level().varianten.empty()) << "the chosen variant stays as the level's layer only";
        EXPECT_EQ (r.t().hoer.levelId, 0);
        EXPECT_EQ (r.t().hoerVorher.levelId, levelId);
        EXPECT_EQ (r.t().bestellung.levelId, levelId) << "the dive evolves on from the choice";
        ASSERT_NE (r.s.auftrag(), nullptr);
        // The new job evolves from the chosen variant, which its length shows.
        EXPECT_EQ (r.s.auftrag()->eltern->klang.getNumSamples(), 2000 + f.erwartet);
    }
}

TEST (Hoerrunde, WaehlenZaehltNichtUndMerktDieRunde)
{
    Runde r;
    r.t().hoer.spielZaehler = { 2, 0, 1 };
    const int meldungen = r.s.meldungen;
    // Choosing plays the variant without counting it, so the closed round still shows 2, 0, 1 and
    // gespielt 0, as before the choice.
    EXPECT_EQ (r.t().hoerWaehle (0), 0);
    EXPECT_EQ (r.t().hoerVorher.spielZaehler, (std::vector<int> { 2, 0, 1 }));
    EXPECT_EQ (r.t().hoerVorher.gespielt, 0);
    EXPECT_GE (r.s.meldungen, meldungen + 2) << "played, then announced after the new order";
    EXPECT_EQ (r.t().hoerWaehle (0), -1) << "the round is closed";

    // A position outside 0 to 2 returns -1 and leaves the round open.
    Runde aus;
    EXPECT_EQ (aus.t().hoerWaehle (3), -1);
    EXPECT_EQ (aus.t().hoerWaehle (-1), -1);
    EXPECT_EQ (aus.t().hoer.levelId, aus.level().id);
}

// The guard is a foreign sound put in the place of a variant, whose own sound waits in
// waechterOriginal. Choosing it has to lead to something else: the first other liked position, or
// the standard if there is none. When the standard is the guard's own place, the position stays 2
// but the variant that belongs there is used.
TEST (Hoerrunde, DieWaechterPositionWirdErsetzt)
{
    const struct
    {
        const char* name;
        int standard;
        std::vector<int> urteile;
        int erwartet;
    } faelle[] {
        { "nothing liked: the standard", 0, { 0, 0, 0 }, 0 },
        { "the first other liked one", 0, { 0, 1, 1 }, 1 },
        { "the guard liked alone: the standard", 0, { -1, -1, 1 }, 0 },
        { "the standard is the guard's place: its own variant", 2, { 0, 0, 0 }, 2 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Runde r;
        auto waechter = variante (3000);
        // Only the level's list gets the guard; r.varianten keeps the computed ones for the
        // comparison.
        r.level().varianten[2] = waechter;
        r.t().hoer.waechterPos = 2;
        r.t().hoer.waechterOriginal = r.varianten[2];
        r.t().hoer.standard = f.standard;
        r.t().hoer.urteile = f.urteile;
        EXPECT_EQ (r.t().hoerWaehle (2), f.erwartet);
        EXPECT_TRUE (r.t().hoerVorher.waechterGewaehlt);
        EXPECT_EQ (r.level().ebene, r.varianten[static_cast<std::size_t> (f.erwartet)])
            << "the guard's sound is never kept";
    }

    // Choosing another position while a guard is planted is an ordinary choice, and
    // waechterGewaehlt stays false.
    Runde r;
    r.t().hoer.waechterPos = 2;
    r.t().hoer.waechterOriginal = r.varianten[2];
    EXPECT_EQ (r.t().hoerWaehle (1), 1);
    EXPECT_FALSE (r.t().hoerVorher.waechterGewaehlt);
}

// The expected orders come from this independent transcription (Python 3):
//   def mt19937(seed):
//       s = [seed]
//       for i in range(1, 624): s.append((1812433253 * (s[-1] ^ (s[-1] >> 30)) + i) & 0xffffffff)
//       i = 624
//       while True:
//           if i == 624:
//               for k in range(624):
//                   y = (s[k] & 0x80000000) | (s[(k + 1) % 624] & 0x7fffffff)
//                   s[k] = s[(k + 397) % 624] ^ (y >> 1) ^ (0x9908b0df if y & 1 else 0)
//               i = 0
//           y = s[i]; i += 1
//           y ^= y >> 11; y ^= (y << 7) & 0x9d2c5680; y ^= (y << 15) & 0xefc60000; y ^= y >> 18
//           yield y
//   def mische(n, seed):
//       g, p = mt19937(seed), list(range(n))
//       for k in range(1, n):
//           while True:
//               m = next(g) * (k + 1)
//               if m & 0xffffffff >= (2**32 - (k + 1)) % (k + 1): break
//           p[k], p[m >> 32] = p[m >> 32], p[k]
//       return p
// (its first output for seed 5489 is 3499211612, as the standard requires of std::mt19937).
TEST (Hoerrunde, MischungFolgtDemMersenneTwister)
{
    // The standard fixes the numbers std::mt19937 gives, and these orders also pin how they become
    // positions. For n = 3 and seed 7 both draws pick index 0: 0 1 2 becomes 1 0 2 after the first
    // swap and 2 0 1 after the second. With n of 1 or 0 nothing is drawn.
    const struct
    {
        int n;
        std::uint32_t saat;
        std::vector<int> erwartet;
    } faelle[] {
        { 8, 1u, { 6, 0, 7, 2, 4, 1, 5, 3 } },
        { 8, 20261231u, { 6, 5, 1, 7, 4, 2, 0, 3 } },
        { 5, 0xdeadbeefu, { 1, 0, 4, 3, 2 } },
        { 3, 7u, { 2, 0, 1 } },
        { 1, 9u, { 0 } },
        { 0, 9u, {} },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (Tauchgang::hoerMischung (f.n, f.saat), f.erwartet) << f.n << " " << f.saat;
}

TEST (Hoerrunde, WiederholungZeigtInGemischterFolgeUndKehrtZurueck)
{
    Runde r;
    const std::vector<Ebene> klaenge { variante (4000), variante (4001), variante (4002) };
    const std::vector<int> kennungen { 70, 71, 72 };
    const auto eigeneFolge = r.t().hoer.reihenfolge;
    r.t().hoer.urteile = { 1, 1, -1 };

    // The round's own variants and order are set aside, and the given sounds take their places in
    // shuffled order. Verdicts start again from 0.
    ASSERT_TRUE (r.t().hoerBeginne (klaenge, kennungen, 7u));
    const std::vector<int> p { 2, 0, 1 };   // hoerMischung (3, 7)
    // Sound and identifier are shuffled together, so the identifier in the order still names the
    // sound at that position.
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (r.level().varianten[k], klaenge[static_cast<std::size_t> (p[k])]);
        EXPECT_EQ (r.t().hoer.reihenfolge[k], kennungen[static_cast<std::size_t> (p[k])]);
    }
    EXPECT_TRUE (r.t().hoer.wiederholung);
    EXPECT_EQ (r.t().hoer.urteile, (std::vector<int> { 0, 0, 0 }));
    // Position 0 shows sound p[0] = 2, so length 4002 plays and the suggestion number is 10 + 72.
    EXPECT_EQ (r.spielt(), 4002);
    EXPECT_EQ (r.level().vorschlag, 10 + 72);
    EXPECT_FALSE (r.t().hoerBeginne (klaenge, kennungen, 7u)) << "a repeat is running";

    // The same seed and input give the same order again.
    Runde zweite;
    ASSERT_TRUE (zweite.t().hoerBeginne (klaenge, kennungen, 7u));
    EXPECT_EQ (zweite.t().hoer.reihenfolge, r.t().hoer.reihenfolge);

    Runde dritte;
    ASSERT_TRUE (dritte.t().hoerBeginne (klaenge, kennungen, 7u));
    // Ends the repeat: variants and order of the round return, the stored copies are emptied,
    // position 0 plays, and the angebot callback runs once.
    ASSERT_TRUE (dritte.t().hoerUebernimm (true));
    EXPECT_EQ (dritte.angebote, 1);
    EXPECT_EQ (dritte.level().varianten, dritte.varianten);
    EXPECT_EQ (dritte.t().hoer.reihenfolge, eigeneFolge);
    EXPECT_TRUE (dritte.t().hoer.gemerkteVarianten.empty());
    EXPECT_TRUE (dritte.t().hoer.gemerkteReihenfolge.empty());
    EXPECT_FALSE (dritte.t().hoer.wiederholung);
    EXPECT_EQ (dritte.spielt(), 2000);
    EXPECT_FALSE (dritte.t().hoerUebernimm (true)) << "no repeat left to end";
    EXPECT_EQ (dritte.angebote, 1);
}

TEST (Hoerrunde, NaechsteBeendetDieWiederholungZuerst)
{
    Runde r;
    const std::vector<Ebene> klaenge { variante (4000), variante (4001), variante (4002) };
    ASSERT_TRUE (r.t().hoerBeginne (klaenge, { 70, 71, 72 }, 7u));
    r.t().hoer.urteile = { 0, 1, 0 };   // judged during the repeat; the repeat's end clears them
    EXPECT_EQ (r.t().hoerNaechste (0), 1) << "the standard: verdicts were reset";
    EXPECT_EQ (r.level().ebene, r.varianten[1]);
    // The own order has 1 at position 1, hence 11. With the repeat's order still in place it would
    // be identifier 70, and so 80.
    EXPECT_EQ (r.level().vorschlag, 10 + 1) << "the round's own order is back";
    // Ending the repeat by going on does not call angebot, unlike hoerUebernimm (true) in the test
    // before.
    EXPECT_EQ (r.angebote, 0);
}

// Each case breaks one condition for a repeat. All of them must be checked before anything is
// changed, since a refusal halfway would leave the round with foreign sounds or a lost order.
TEST (Hoerrunde, BeginnenVerweigertOhneEtwasZuAendern)
{
    const std::vector<Ebene> drei { variante (4000), variante (4001), variante (4002) };
    // A layer that exists but whose klang has no samples: a pointer check alone would let it
    // through.
    auto leer = std::make_shared<FertigeEbene>();
    const struct
    {
        const char* name;
        std::function<void (Runde&)> vorbereitung;
        std::vector<Ebene> klaenge;
        std::vector<int> kennungen;
    } faelle[] {
        { "four sounds on three positions", {}, { drei[0], drei[1], drei[2], drei[0] }, { 1, 2, 3, 4 } },
        { "identifiers do not match", {}, drei, { 1, 2 } },
        { "a sound missing", {}, { drei[0], nullptr, drei[2] }, { 1, 2, 3 } },
        { "a sound without audio", {}, { drei[0], leer, drei[2] }, { 1, 2, 3 } },
        { "a guard planted", [] (Runde& r) { r.t().hoer.waechterPos = 1; }, drei, { 1, 2, 3 } },
        { "no round", [] (Runde& r) { r.t().hoer.levelId = 0; }, drei, { 1, 2, 3 } },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Runde r;
        // Most cases need no preparation, and calling an empty std::function would throw.
        if (f.vorbereitung)
            f.vorbereitung (r);
        // Not all zero, so a reset of the verdicts would show.
        r.t().hoer.urteile = { 1, 0, -1 };
        const auto vorher = r.t().hoer;
        const auto ebene = r.level().ebene;
        const int meldungen = r.s.meldungen;
        EXPECT_FALSE (r.t().hoerBeginne (f.klaenge, f.kennungen, 3u));
        EXPECT_EQ (r.level().varianten, r.varianten);
        EXPECT_EQ (r.level().ebene, ebene);
        EXPECT_EQ (r.t().hoer.reihenfolge, vorher.reihenfolge);
        EXPECT_EQ (r.t().hoer.urteile, vorher.urteile);
        EXPECT_FALSE (r.t().hoer.wiederholung);
        EXPECT_TRUE (r.t().hoer.gemerkteVarianten.empty());
        EXPECT_EQ (r.s.meldungen, meldungen);
    }
}

// Choosing opens once every position has a verdict and at least two are liked. 1, -1, 1 meets
// both; 1, -1, -1 has one like; 1, 0, 1 has two but leaves a position without a verdict.
TEST (Hoerrunde, Phase)
{
    const struct
    {
        std::vector<int> urteile;
        const char* phase;
    } faelle[] {
        { { 1, -1, 1 }, "waehlen" },
        { { 1, -1, -1 }, "urteilen" },
        { { 1, 0, 1 }, "urteilen" },
        { { -1, -1, -1 }, "urteilen" },
        { { 1, 1, 1 }, "waehlen" },
    };
    for (const auto& f : faelle)
    {
        Runde r;
        r.t().hoer.urteile = f.urteile;
        EXPECT_EQ (r.t().hoerPhase(), juce::String (f.phase)) << testing::PrintToString (f.urteile);
    }
    Runde r;
    r.t().hoer.levelId = 0;
    // With no round open the phase is an empty string.
    EXPECT_EQ (r.t().hoerPhase(), juce::String());
}

TEST (Hoerrunde, ZurueckVerwirftDasAngebotUndTauchtNeu)
{
    Runde r (3, 2);
    r.s.rs.frei.store (false);  // the new order keeps computing, so the press stays open
    // Both ids are read first, because the step back removes the upper level from the list.
    const int levelId = r.level().id;
    const auto eins = r.t().levelListe[1].id;
    ASSERT_TRUE (r.t().hoerZurueck());
    EXPECT_EQ (r.t().levelListe.size(), 2u);
    EXPECT_EQ (r.t().aktuellerIndex, 1);
    EXPECT_EQ (r.level().id, eins);
    // The offer used three suggestion numbers from base 10, so the level below goes on at 13 and
    // does not compute the same three again. The order and the job's seed offset further down
    // carry the same 13.
    EXPECT_EQ (r.level().vorschlagBasis, 10 + 3);
    EXPECT_EQ (r.t().hoer.levelId, 0);
    EXPECT_EQ (r.t().hoerVorher.levelId, levelId);
    EXPECT_EQ (r.t().bestellung.levelId, eins);
    EXPECT_EQ (r.t().bestellung.vorschlagBasis, 13);
    ASSERT_NE (r.s.auftrag(), nullptr);
    EXPECT_EQ (r.s.auftrag()->saatVersatz, 13);
    EXPECT_EQ (r.t().offeneDruecke, 1) << "one EVOLVE press registered";
    // Lets the held job finish before the round is taken down.
    r.s.rs.frei.store (true);
}

TEST (Hoerrunde, ZurueckOhneBereitschaftDruecktNicht)
{
    Runde r (3, 2);
    r.t().standardQuelle = nullptr;     // nothing to evolve from
    // The step back itself still succeeds; only the new order and its press are left out.
    ASSERT_TRUE (r.t().hoerZurueck());
    EXPECT_EQ (r.t().aktuellerIndex, 1);
    EXPECT_EQ (r.t().bestellung.levelId, 0);
    EXPECT_EQ (r.t().offeneDruecke, 0);

    // A round on level 0 runs like any other, but the step back is refused and the level stays in
    // the list.
    Runde null (3, 0);
    EXPECT_TRUE (null.t().hoerLaeuft());
    EXPECT_FALSE (null.t().hoerZurueck()) << "level 0 has nothing before it";
    EXPECT_EQ (null.t().levelListe.size(), 1u);
}

TEST (Hoerrunde, VorgaengerUndVorherigerKlang)
{
    Runde r (3, 2);
    EXPECT_TRUE (r.t().hoerHatVorgaenger());
    EXPECT_EQ (r.t().vorherigerKlang(), r.t().levelListe[1].ebene);
    // A level below is not enough: it also needs a klang to play.
    r.t().levelListe[1].klang = nullptr;
    EXPECT_FALSE (r.t().hoerHatVorgaenger());

    Runde null (3, 0);
    EXPECT_FALSE (null.t().hoerHatVorgaenger());
    EXPECT_EQ (null.t().vorherigerKlang(), nullptr);
}

TEST (Hoerrunde, AufAnderemLevelVerweigertAlles)
{
    Runde r (3, 2);
    r.t().aktuellerIndex = 1;   // moved away: the round belongs to level 2
    // Copied before the calls, so the checks at the end can show that none of them touched the
    // round or the level.
    const auto vorher = r.t().hoer;
    const auto ebene = r.level().ebene;
    auto& t = r.t();
    EXPECT_FALSE (t.hoerLaeuft());
    EXPECT_FALSE (t.hoerSpiele (0));
    // Returns nothing, so its refusal is checked through startMs and the level's layer further
    // down.
    t.hoerNeustart();
    EXPECT_FALSE (t.hoerBeginne (r.varianten, { 1, 2, 3 }, 1u));
    EXPECT_FALSE (t.hoerUebernimm (true));
    EXPECT_EQ (t.hoerNaechste (0), -1);
    EXPECT_EQ (t.hoerWaehle (0), -1);
    EXPECT_FALSE (t.hoerZurueck());
    EXPECT_FALSE (t.hoerHatVorgaenger());
    EXPECT_EQ (t.hoerPhase(), juce::String());
    EXPECT_EQ (t.vorherigerKlang(), nullptr);
    EXPECT_EQ (t.levelListe.size(), 3u);
    EXPECT_EQ (r.level().ebene, ebene);
    EXPECT_EQ (t.hoer.levelId, vorher.levelId);
    EXPECT_EQ (t.hoer.startMs, vorher.startMs);
    EXPECT_EQ (t.levelListe[2].varianten, r.varianten);
    EXPECT_EQ (r.angebote, 0);

    // Refusing is not closing: the round kept its level id and runs again as soon as that level is
    // the current one.
    t.aktuellerIndex = 2;       // back on its level, the round goes on
    EXPECT_TRUE (t.hoerLaeuft());
}
} // namespace
