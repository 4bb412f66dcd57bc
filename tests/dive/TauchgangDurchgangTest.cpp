// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"
#include "support/Zeitgrenze.h"

#include <array>
#include <functional>
#include <set>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
/** FNV-1a over the little-endian words a, b, a ^ 0x9e3779b9, written out apart from the code. */
std::uint32_t fnv (std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = 2166136261u;
    for (const auto wort : { a, b, a ^ 0x9e3779b9u })
        for (int byte = 0; byte < 4; ++byte)
        {
            // The lowest byte goes in first, and the XOR comes before the multiplication; the
            // other order would be FNV-1 and give different values. The product wraps at 32 bits,
            // as unsigned arithmetic does.
            h ^= (wort >> (8 * byte)) & 0xffu;
            h *= 16777619u;
        }
    return h;
}

/** Tracks mode with all five tracks active at level numbers 1..5, and a re-render thread that
    answers every step at once with a healthy layer carrying the step's numbers. */
struct Passstand
{
    // Declared before s because s is built on ns.wege(); members are destroyed in reverse order,
    // so ns outlives the stand.
    tauchstand::Stand ns;
    std::unique_ptr<Stand> s;

    Passstand()
    {
        // Replaces the real computation: the marked answer gets 480 samples at 48000 Hz, which is
        // 10 ms of a sine, as its sound.
        ns.rechnung = [] (const Rechenkontext&, const tauchstand::Aufruf& a) {
            auto e = tauchstand::markiert (a);
            e.klang = testhilfe::sinus (220.0, 48000.0, 480);
            return e;
        };
        s = std::make_unique<Stand> (1.0f, ns.wege());
        aufQuelle (*s);
        s->t->pruefeRate();
        s->t->spurenModus = true;
        // Track i plays level i + 1, so track 4 with level 5 is the deepest, which the tests below
        // rely on.
        for (int i = 0; i < 5; ++i)
            aktiviere (i, i + 1);
    }

    ~Passstand() { s.reset(); }

    Tauchgang& t() { return *s->t; }

    void aktiviere (int spur, int nr) { aktiviereSpur (t(), spur, nr); }

    /** A finished stock entry for the track's current level. */
    void bevorrate (int spur)
    {
        Tauchgang::VorratEintrag e;
        e.spur = spur;
        e.fertig = true;
        // The entry is tied to the level the track plays now, so a later change of that level
        // leaves it based on an old id. Call this after aktiviere.
        e.basisId = t().spuren[static_cast<std::size_t> (spur)].level.id;
        e.level = t().spuren[static_cast<std::size_t> (spur)].level;
        // Entry and level share one fresh id, and the level lies one deeper: for track 1, playing
        // number 2, the stocked level is number 3.
        e.level.id = e.id = ++t().levelZaehler;
        e.level.nr += 1;
        t().vorrat.push_back (e);
    }

    // Steps the stand until the pass has closed. It also returns when the time limit runs out,
    // without reporting that, so a caller that depends on the end has to check durchgangLaeuft
    // itself.
    void sammle()
    {
        for (const testhilfe::Frist frist (testhilfe::warteGrenzeMs (600.0)); t().durchgangLaeuft && frist.laeuft();)
        {
            // The sleep gives the re-render thread real time to answer, while the step moves the
            // scripted clock and collects what has come in.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            s->schritt (1.0);
        }
    }
};

TEST (TauchgangDurchgang, MischeReihenfolge)
{
    const std::uint32_t s = 0x12345678u;
    // A single element has no partner to swap with and must come back as it was, whatever the
    // salt.
    std::vector<int> eins { 4 };
    Tauchgang::mischeReihenfolge (eins, 17, s);
    EXPECT_EQ (eins, std::vector<int> { 4 });
    for (const int salz : { 17, 34, 51 })
    {
        SCOPED_TRACE (salz);
        // By hand: FNV-1a over (salz ^ s, 1 * 7 + 3, salz ^ s ^ 0x9e3779b9); j = h mod 2.
        const auto h = fnv (static_cast<std::uint32_t> (salz) ^ s, 10u);
        std::vector<int> zwei { 0, 1 };
        Tauchgang::mischeReihenfolge (zwei, salz, s);
        // With two elements there is one draw, for i = 1: j = 0 swaps them, j = 1 swaps the second
        // with itself and changes nothing. For salt 17 the first hashed word is 17 ^ 0x12345678 =
        // 0x12345669.
        EXPECT_EQ (zwei, h % 2 == 0 ? (std::vector<int> { 1, 0 }) : (std::vector<int> { 0, 1 }));
    }
}

TEST (TauchgangDurchgang, OhneVorratZweiSpurenMitDreiBereitenVier)
{
    // The rows follow two tracks plus one for each ready entry, up to four: 0 gives 2, 1 gives 3,
    // and 3 gives 4 rather than 5.
    for (const auto& [bereit, zahl] : { std::pair { 0, 2 }, std::pair { 3, 4 }, std::pair { 1, 3 } })
    {
        SCOPED_TRACE (bereit);
        Passstand p;
        for (int i = 0; i < bereit; ++i)
            p.bevorrate (i);
        p.t().evolveSpuren();
        int gewaehlt = 0;
        // Starting a pass raises durchgangNr and writes it into each chosen track, so equality
        // marks the choice of this pass.
        for (const auto& sp : p.t().spuren)
            gewaehlt += sp.letzterDurchgang == p.t().durchgangNr ? 1 : 0;
        EXPECT_EQ (gewaehlt, zahl);
        // The deepest track is always among them.
        EXPECT_EQ (p.t().spuren[4].letzterDurchgang, p.t().durchgangNr);
    }
}

TEST (TauchgangDurchgang, AlleNeuenLevelKommenZusammenMitEinerMeldung)
{
    Passstand p;
    // The ids before the pass are kept, since a changed id is how a new level is recognised at the
    // end.
    std::vector<std::int32_t> vorher;
    for (const auto& sp : p.t().spuren)
        vorher.push_back (sp.level.id);
    int meldungen = 0;
    int waehrendOffen = 0;
    // Counts the sound messages and, separately, those sent while the pass is still open. A
    // message per track would raise the first count; one sent before the pass closed would raise
    // the second.
    p.t().meldeKlang = [&] {
        ++meldungen;
        if (p.t().durchgangLaeuft)
            ++waehrendOffen;
    };
    p.t().evolveSpuren();
    EXPECT_TRUE (p.t().durchgangLaeuft);
    EXPECT_TRUE (p.t().hatSpurAuftraege());
    p.sammle();
    EXPECT_FALSE (p.t().durchgangLaeuft);
    EXPECT_EQ (meldungen, 1);
    EXPECT_EQ (waehrendOffen, 0);
    int neu = 0;
    for (std::size_t i = 0; i < 5; ++i)
    {
        // No track may be left with a next level set aside once the pass is closed.
        EXPECT_FALSE (p.t().spuren[i].hatNaechsten);
        neu += p.t().spuren[i].level.id != vorher[i] ? 1 : 0;
    }
    // Two evolved; the three others recalled earlier levels or kept theirs.
    EXPECT_GE (neu, 2);
    EXPECT_FALSE (p.t().hatSpurAuftraege());
}

TEST (TauchgangDurchgang, GreifeZurueckMeidetGespielteUndGemerkteNummern)
{
    Passstand p;
    auto& t = p.t();
    // Levels 1..8 in the list, each with a sound.
    tauche (*p.s, 8);
    // With one candidate left the seed must not matter, so all twenty values have to give the same
    // level.
    for (std::uint32_t saatWert = 0; saatWert < 20; ++saatWert)
    {
        SCOPED_TRACE (saatWert);
        auto& sp = t.spuren[0];
        // Set afresh each round because a recall changes it: the new number moves to the front, 6
        // moves back and 7 drops out, leaving { 8, 6 }.
        sp.gemerkt = { 6, 7 };
        ASSERT_TRUE (t.greifeZurueck (0, saatWert));
        const int nr = sp.level.nr;
        // The tracks play 1..5 and 6 and 7 were the last recalls: only 8 is left.
        EXPECT_EQ (nr, 8);
        EXPECT_EQ (sp.gemerkt[0], nr);
        EXPECT_EQ (sp.gemerkt[1], 6);
        // Puts track 0 back on level 1. Otherwise it would still play 8 in the next round, and 8
        // would no longer be the free number.
        p.aktiviere (0, 1);
    }
}

TEST (TauchgangDurchgang, NachViertausendMsErsetztEinRueckgriffDieNeueBestellung)
{
    Passstand p;
    auto& t = p.t();
    // Adds levels 6 to 8, which no track plays; they are what the recall can choose from.
    tauche (*p.s, 8);
    // The running pass is set up by hand, with its start at the present scripted time and one
    // waiting command for track 0 that carries the pass number.
    t.durchgangLaeuft = true;
    t.durchgangMisst = true;
    t.durchgangStartMs = p.s->zeit;
    t.spurBefehle = { { 0, false, t.durchgangNr, -1 } };
    // One millisecond past the 4000 ms limit, so the command must be met by a recall instead of a
    // new computation.
    p.s->zeit += 4001.0;
    t.arbeiteSpurBefehleAb();
    EXPECT_FALSE (t.spuren[0].wartet);             // nothing computed for it
    EXPECT_FALSE (t.durchgangLaeuft);              // committed at once
    EXPECT_TRUE (t.spuren[0].level.nr == 6 || t.spuren[0].level.nr == 7 || t.spuren[0].level.nr == 8);
}

TEST (TauchgangDurchgang, NutzloseVorratsarbeitWirdAmStartAbgebrochen)
{
    // An unfinished entry that belongs to no chosen track must be gone after the start of the
    // pass; one for a chosen track must stay.
    for (const bool fuerGewaehlte : { false, true })
    {
        SCOPED_TRACE (fuerGewaehlte);
        Passstand p;
        auto& t = p.t();
        Tauchgang::VorratEintrag e;
        e.id = 555;
        // Track 4 (the deepest) is always chosen; track 0 with nothing ready rarely is.
        e.spur = fuerGewaehlte ? 4 : -1;
        t.vorrat = { e };
        // Makes the invented id 555 count as awaited, as if a job for it were running.
        t.nachrechenIds = { 555 };
        t.evolveSpuren();
        const bool abgebrochen = std::none_of (t.vorrat.begin(), t.vorrat.end(), [] (const auto& v) { return v.id == 555; });
        EXPECT_EQ (abgebrochen, ! fuerGewaehlte);
        // No thread will answer the invented id, so it and the commands queued behind it are
        // removed before the stand is torn down.
        t.nachrechenIds.clear();
        t.spurBefehle.clear();
    }
}
// Shuffles from the back with the reference hash. For three elements it draws i = 2 with key 17
// modulo 3, then i = 1 with key 10 modulo 2. The condition compares before it decrements, so an
// empty or single-element list gets no draw.
std::vector<int> vonHandGemischt (std::vector<int> v, std::uint32_t salz, std::uint32_t s)
{
    for (auto i = static_cast<std::uint32_t> (v.size()); i-- > 1;)
        std::swap (v[i], v[fnv (salz ^ s, i * 7u + 3u) % (i + 1)]);
    return v;
}

// Reads the choice from the marks of the latest pass. The next evolveSpuren changes them, so a set
// needed for comparison must be taken before that call.
std::set<int> gewaehlteSpuren (const Tauchgang& t)
{
    std::set<int> g;
    for (int i = 0; i < 5; ++i)
        if (t.spuren[static_cast<std::size_t> (i)].letzterDurchgang == t.durchgangNr)
            g.insert (i);
    return g;
}

TEST (TauchgangDurchgang, ReihenfolgeDesDurchgangsFolgtDerDurchgangssaat)
{
    // Tracks 0 and 1 evolved in the previous pass (recent), 2..4 rested; the deepest (4) leads.
    struct Fall
    {
        int vorherigerDurchgang;
        std::array<int, 5> letzter;
    };
    // The first two rows have only rested tracks, in passes 1 and 7. In the third, pass 12, tracks
    // 0 and 1 carry 11 and are recent, while 3 counts as rested. In the last, pass 21, all five
    // are recent.
    for (const auto& f : { Fall { 0, { -99, -99, -99, -99, -99 } }, Fall { 6, { -99, -99, -99, -99, -99 } },
                           Fall { 11, { 11, 11, 3, 3, 3 } }, Fall { 20, { 20, 20, 20, 20, 20 } } })
    {
        SCOPED_TRACE (f.vorherigerDurchgang);
        // Both runs build a new stand from the same values, so a difference between the two sets
        // could only come from something besides the seed.
        std::set<int> ergebnis[2];
        for (auto& e : ergebnis)
        {
            Passstand p;
            auto& t = p.t();
            // Set before the start, because evolveSpuren counts on from here and the pass number
            // enters the seed.
            t.durchgangNr = f.vorherigerDurchgang;
            for (std::size_t i = 0; i < 5; ++i)
                t.spuren[i].letzterDurchgang = f.letzter[i];
            t.evolveSpuren();
            e = gewaehlteSpuren (t);

            const int nr = f.vorherigerDurchgang + 1;
            // The seed of the pass mixes the dive's seed with the pass number, so the order can
            // change from pass to pass and still be repeated.
            const auto s = fnv (static_cast<std::uint32_t> (t.saat()) ^ 0x7e1au, static_cast<std::uint32_t> (nr));
            std::vector<int> ausgeruht, kuerzlich;
            for (int i = 0; i < 5; ++i)
                (f.letzter[static_cast<std::size_t> (i)] < nr - 1 ? ausgeruht : kuerzlich).push_back (i);
            // Each group is shuffled on its own, with salt 17 for the rested and 34 for the recent
            // tracks, and the recent ones are appended behind.
            auto folge = vonHandGemischt (ausgeruht, 17u, s);
            for (const auto k : vonHandGemischt (kuerzlich, 34u, s))
                folge.push_back (k);
            // Track 4 is taken in any case, so it is removed; the front of what remains is the
            // second of the two places a pass without stock has.
            folge.erase (std::find (folge.begin(), folge.end(), 4));
            EXPECT_EQ (e, (std::set<int> { 4, folge.front() }));
            // With both groups present, a rested track comes before every recent one.
            const bool ausRuhe = std::find (ausgeruht.begin(), ausgeruht.end(), folge.front()) != ausgeruht.end();
            // If one group is empty there is nothing to put first, and the check passes whatever
            // ausRuhe says.
            EXPECT_TRUE (ausgeruht.empty() || kuerzlich.empty() || ausRuhe);
            p.sammle();
        }
        EXPECT_EQ (ergebnis[0], ergebnis[1]);     // the same seed gives the same order
    }
}

TEST (TauchgangDurchgang, KuerzlichGewaehlteKommenNachDenAusgeruhten)
{
    Passstand p;
    auto& t = p.t();
    t.evolveSpuren();
    p.sammle();
    const auto erste = gewaehlteSpuren (t);
    ASSERT_EQ (erste.size(), 2u);
    for (int runde = 0; runde < 2; ++runde)
    {
        SCOPED_TRACE (runde);
        // Rested here means not chosen in the latest pass. It is worked out before evolveSpuren,
        // which raises the number and rewrites the marks.
        std::set<int> ausgeruht;
        for (int i = 0; i < 5; ++i)
            if (t.spuren[static_cast<std::size_t> (i)].letzterDurchgang < t.durchgangNr)
                ausgeruht.insert (i);
        const auto vorher = gewaehlteSpuren (t);
        t.evolveSpuren();
        const auto jetzt = gewaehlteSpuren (t);
        // Two tracks: the deepest leads wherever it stands; the other comes from the rested ones.
        ASSERT_EQ (jetzt.size(), 2u);
        int ausRuhe = 0;
        for (const auto g : jetzt)
            ausRuhe += ausgeruht.count (g) != 0 ? 1 : 0;
        // The deepest track may have been chosen last time too, so only the other place is sure to
        // hold a rested one. For the same reason at most one track may repeat.
        EXPECT_GE (ausRuhe, 1);
        int wieder = 0;
        for (const auto g : jetzt)
            wieder += vorher.count (g) != 0 ? 1 : 0;
        EXPECT_LE (wieder, 1);
        p.sammle();
    }
}

TEST (TauchgangDurchgang, SpaeterWirkungsloserBefehlWirdWieEineVerweigerungGemeldet)
{
    using A = Tauchgang::SpurAntwort;
    struct Fall
    {
        const char* name;
        bool ersetzen;
        // Runs after the command was queued and before it is worked off, and so creates the state
        // that makes it pointless or lets it succeed.
        std::function<void (Passstand&)> danach;
        bool gemeldet;
    };
    const std::vector<Fall> faelle {
        { "entwickeln, inzwischen gesperrt", false, [] (Passstand& p) { p.t().spuren[1].gesperrt = true; }, true },
        { "entwickeln, inzwischen inaktiv", false, [] (Passstand& p) { p.t().spuren[1].aktiv = false; }, true },
        { "ersetzen, inzwischen wartend", true, [] (Passstand& p) { p.t().spuren[1].wartet = true; }, true },
        { "entwickeln, aus dem Vorrat", false, [] (Passstand& p) { p.bevorrate (1); }, false },
        { "entwickeln, bestellt", false, [] (Passstand&) {}, false },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        Passstand p;
        auto& t = p.t();
        std::vector<std::pair<int, bool>> meldungen;
        t.spurVerweigert = [&] (int spur, bool ersetzen) { meldungen.emplace_back (spur, ersetzen); };
        // An awaited job makes the command wait in the queue; the call then answers eingereiht,
        // and its effect is decided later.
        t.nachrechenIds = { 9999 };     // another job is awaited
        ASSERT_EQ (f.ersetzen ? t.ersetzeSpur (1, 1, -1) : t.entwickleSpur (1), A::eingereiht);
        // Queuing alone reports nothing; a refusal may be reported only when the command is worked
        // off.
        EXPECT_TRUE (meldungen.empty());
        f.danach (p);
        // With nothing awaited any more, the next call can work off the queue.
        t.nachrechenIds.clear();
        t.arbeiteSpurBefehleAb();
        EXPECT_TRUE (t.spurBefehle.empty());
        using Meldungen = std::vector<std::pair<int, bool>>;
        // A refused command gives exactly one report, with track 1 and whether it was a
        // replacement; one that took effect gives none.
        EXPECT_EQ (meldungen, (f.gemeldet ? Meldungen { { 1, f.ersetzen } } : Meldungen {}));
        // One case set wartet by hand with no job behind it, and another may have placed a real
        // order, so both marks are cleared before the stand goes.
        t.spuren[1].wartet = false;
        t.spuren[1].erwartetId = 0;
    }
}
} // namespace
