// The grain kernel: what one grain start decides and how grains play.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/GranularHilfe.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <set>

using namespace granularhilfe;

namespace
{
// The sample counts written out below hold for this rate: 150 ms is 6615 samples and 6 ms is
// 264.6. Changing it means working out those expected values again.
constexpr double rate = 44100.0;

// Starts one grain and returns its slot (the lowest free one), or -1 when none was started.
int starte (Granular& g)
{
    // The free slot has to be found before the start, because nothing is read back from
    // starteKorn. With every slot busy the search gives -1, and so does this function, whatever
    // the start did.
    const int slot = [&] {
        for (int i = 0; i < Granular::anzahlKoerner; ++i)
            if (! g.koerner[i].aktiv)
                return i;
        return -1;
    }();
    g.starteKorn();
    return slot >= 0 && g.koerner[slot].aktiv ? slot : -1;
}

// An engine with a loaded source of `sekunden` seconds of noise and neutral grain settings.
std::unique_ptr<Granular> mitQuelle (double sekunden = 4.0, bool quelleBenutzen = true)
{
    auto g = vorbereitet (rate);
    ladeQuelle (*g, testhilfe::rauschen (11, static_cast<int> (sekunden * rate), 0.5f));
    // The noise stays in the ring; only the length is cleared. Grains then take the path without a
    // source, where `tonhoehe` alone sets the ratio and note and root are ignored.
    if (! quelleBenutzen)
        g->quelleLaenge = 0;
    g->setWerte (0, 150.0f, 1.0f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.4f, 0);
    g->setArt (0.5f, 0.0f, 0, false, 0.0f);
    g->scanPos = 0.5;
    return g;
}

// Distance of a ring-0 position behind the write position, in (0, ringLaenge].
double hinterSchreibkopf (const Granular& g, double pos)
{
    // std::fmod keeps the sign of its first argument, so a position ahead of the write position
    // gives a negative rest. With write position 100 and a read 50 samples before the ring's end,
    // the rest is 150 - ringLaenge, and adding the ring gives 150. A rest of exactly 0 becomes a
    // full ring, the oldest place rather than the newest.
    double d = std::fmod (g.schreibPos - pos, double (g.ringLaenge));
    if (d <= 0.0)
        d += g.ringLaenge;
    return d;
}

// The whole read of the grain, with the cubic neighbours and the level's filter delay, stays in
// the written past: behind the write position and not wrapped round to it from the far side.
// Level s lags ring 0 by 31 * (s - 1) samples and its newest sample may be up to s - 1 old.
void pruefeSpanneHinterSchreibkopf (const Granular& g, const Korn& k)
{
    const double s = double (1 << k.stufe);
    // The first sample is read at the start position itself, so a grain of N whole samples moves N
    // - 1 steps. The magnitude is used because backwards grains have a negative step.
    const double weg = (std::trunc (k.laenge) - 1.0) * std::abs (k.schritt);
    const double d0 = hinterSchreibkopf (g, k.lesePos);
    // A forward grain closes in on the write position and is nearest to it at its end; a backwards
    // grain is nearest at its start and moves away. With step 2, 100 samples and a start 300
    // behind, the path is 198, so the read spans distances 300 down to 102.
    const double neueste = k.schritt >= 0.0 ? d0 - weg : d0;
    const double aelteste = k.schritt >= 0.0 ? d0 : d0 + weg;
    EXPECT_GT (neueste - 31.0 * (s - 1.0) - 3.0 * s, 0.0) << "p " << k.schritt << " Stufe " << k.stufe;
    EXPECT_LT (aelteste + 2.0 * s, g.ringLaenge + 31.0 * (s - 1.0)) << "p " << k.schritt << " Stufe " << k.stufe;
}

// Sum of squares of both channels over the whole life of the grain in `slot`.
double kornEnergie (Granular& g, int kanaele = 2)
{
    // Rendering uses up the grains, and the loop ends only when every slot is idle. All active
    // grains are summed, so the caller must have started just the one it wants to measure.
    double e = 0.0;
    while (aktiveKoerner (g) > 0)
    {
        const auto [l, r] = g.rendereKoerner (kanaele);
        e += double (l) * l + double (r) * r;
    }
    return e;
}
} // namespace

TEST (GranularKorn, StufeUndSchutzabstandFolgenDerTonhoehe)
{
    struct Fall
    {
        double p;
        int stufe;
    };
    // The level is the smallest whose factor 2^level reaches the ratio: 2.0 still fits level 1,
    // while 2.01 needs level 2. Ratios up to 1 stay on level 0, and 40 stops at level 5 although
    // its factor is only 32.
    const Fall faelle[] = { { 0.25, 0 }, { 1.0, 0 }, { 1.5, 1 }, { 2.0, 1 }, { 2.01, 2 }, { 16.0, 4 }, { 40.0, 5 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.p);
        auto g = mitQuelle (8.0, false);
        g->tonhoehe = f.p;
        const int slot = starte (*g);
        ASSERT_GE (slot, 0);
        const auto& k = g->koerner[slot];
        EXPECT_EQ (k.stufe, f.stufe);
        EXPECT_DOUBLE_EQ (k.schritt, f.p);
        const double s = double (1 << k.stufe);
        // The distance uses the length stored in the grain, not the 150 ms asked for, since high
        // ratios shorten it. For ratio 2 with 6615 samples it comes to 32 + 13230 + 31 = 13293.
        // The start may lie up to 5 ms, or 220.5 samples, further back.
        const double schutz = 16.0 * s + std::max (f.p, 1.0) * k.laenge + 31.0 * (s - 1.0);
        const double d = hinterSchreibkopf (*g, k.lesePos);
        EXPECT_GE (d, schutz - 1e-6);
        EXPECT_LE (d, schutz + 0.005 * rate + 1e-6);
        pruefeSpanneHinterSchreibkopf (*g, k);
    }
}

TEST (GranularKorn, TonhoeheAusNoteGrundtonUndOktaven)
{
    struct Fall
    {
        int note, grundton, oktavVersatz;
        float halbtoene, oktavChance;
        bool quelle;
        double p;
    };
    const double grenze = 352832.0 * 0.25 / 32.0;
    // Note minus root, semitones and octaves add up in the exponent. In the third row, 12
    // semitones up and one octave down cancel to 1. In the fifth, two octaves give 4 and a certain
    // octave jump doubles that to 8. The seventh would reach about 196,000 and is held at
    // `grenze`, 2756.5.
    const Fall faelle[] = {
        { 60, 60, 0, 0.0f, 0.0f, true, 1.0 },
        { 72, 60, 0, 0.0f, 0.0f, true, 2.0 },
        { 60, 48, -1, 0.0f, 0.0f, true, 1.0 },
        { 60, 60, 0, 7.0f, 0.0f, true, std::exp2 (7.0 / 12.0) },
        { 60, 60, 2, 0.0f, 1.0f, true, 8.0 },
        { 0, 127, -3, -48.0f, 0.0f, true, std::exp2 (-127.0 / 12.0 - 3.0 - 4.0) },
        { 127, 0, 3, 48.0f, 1.0f, true, grenze }, // far beyond what the ring can carry
        { 90, 60, 3, 12.0f, 1.0f, false, 2.0 },   // without a source only the pitch setting counts
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.note << " " << f.grundton << " " << f.oktavVersatz);
        auto g = mitQuelle (4.0, f.quelle);
        g->setWerte (0, 150.0f, 1.0f, 0, 0, 1, 0, 0, 0, 0, f.halbtoene, 0, 0.4f, 0);
        g->setModWerte (0, 0, 0, 0, f.oktavChance);
        // With no held notes the grain falls back on the third argument as its note.
        g->setNoten (nullptr, 0, f.note, 0);
        g->quelleGrundton = f.grundton;
        g->oktavVersatz = f.oktavVersatz;
        const int slot = starte (*g);
        ASSERT_GE (slot, 0);
        // The quotient makes the tolerance relative. The smallest expected ratio is about 5e-6,
        // where an absolute 1e-9 would already allow an error of 0.02 percent.
        EXPECT_NEAR (g->koerner[slot].schritt / f.p, 1.0, 1e-9);
        pruefeSpanneHinterSchreibkopf (*g, g->koerner[slot]);
    }
}

TEST (GranularKorn, JedesKornWaehltEineDerGehaltenenNoten)
{
    auto g = mitQuelle();
    const std::int32_t noten[3] = { 48, 55, 60 };
    // 72 is the fallback note and is not among the held ones. If a grain took it while notes are
    // held, +1200 cents would turn up in the set.
    g->setNoten (noten, 3, 72, 1);
    std::set<double> gesehen;
    for (int i = 0; i < 90; ++i)
    {
        g->kornZaehler = std::uint64_t (i);
        const int slot = starte (*g);
        ASSERT_GE (slot, 0);
        // Rounding to whole cents lets the doubles be compared exactly in a set; 55 against root
        // 60 gives -500.
        gesehen.insert (std::round (1200.0 * std::log2 (g->koerner[slot].schritt)));
        g->koerner[slot].aktiv = false;
    }
    EXPECT_EQ (gesehen, (std::set<double> { -1200.0, -500.0, 0.0 }));
}

TEST (GranularKorn, UnisonoVerstimmtVerzoegertUndVerteilt)
{
    auto g = mitQuelle();
    g->setUnison (8, 1.0f);
    // Voices 1 to 7 alternate in sign and widen by a quarter of 50 cents per pair. Their pan
    // starts at 0.85 and grows by 0.15 / 4 per pair, so voice 1 sits at 0.8875 and voice 7 at 1.
    const double cents[8] = { 0.0, 12.5, -12.5, 25.0, -25.0, 37.5, -37.5, 50.0 };
    const double pan[8] = { 0.0, 0.8875, -0.8875, 0.925, -0.925, 0.9625, -0.9625, 1.0 };
    const double ms[7] = { 1.1, 2.3, 3.1, 4.3, 5.3, 6.7, 7.9 };
    const double anteil[7] = { 0.4, 0.75, 0.55, 1.0, 0.3, 0.85, 0.6 };
    double abstand0 = 0.0;
    for (int u = 0; u < 8; ++u)
    {
        SCOPED_TRACE (u);
        g->unisonoIndex = u;
        const int slot = starte (*g);
        ASSERT_GE (slot, 0);
        const auto& k = g->koerner[slot];
        EXPECT_NEAR (1200.0 * std::log2 (k.schritt), cents[u], 1e-6);
        const double abstand = hinterSchreibkopf (*g, k.lesePos);
        if (u == 0)
        {
            // Voice 0 has no extra delay and serves as the reference, so the common start distance
            // drops out. Voice 1 must then lie 1.1 + 0.4 * 30 = 13.1 ms further back, which is
            // 577.71 samples.
            abstand0 = abstand;
            continue;
        }
        // The pan law is linear in power, so the squares give the pan back and the common level
        // cancels. At 0.8875 the powers stand as 0.1125 to 1.8875.
        const double lL = double (k.pegelL) * k.pegelL, lR = double (k.pegelR) * k.pegelR;
        EXPECT_NEAR ((lR - lL) / (lR + lL), pan[u], 1e-5);
        EXPECT_NEAR (abstand - abstand0, (ms[u - 1] * 0.001 + anteil[u - 1] * 0.03) * rate, 1e-6);
    }

    // Every grain of a start time carries 1/sqrt(U), the main grain included.
    auto einzeln = mitQuelle();
    einzeln->panBreite = 0.7f;
    auto acht = mitQuelle();
    acht->panBreite = 0.7f;
    acht->setUnison (8, 0.3f);
    const int a = starte (*einzeln), b = starte (*acht);
    EXPECT_NEAR (einzeln->koerner[a].pegelL / acht->koerner[b].pegelL, std::sqrt (8.0), 1e-5);
    EXPECT_NEAR (einzeln->koerner[a].pegelR / acht->koerner[b].pegelR, std::sqrt (8.0), 1e-5);
}

TEST (GranularKorn, FlankenFolgenFormKanteUndLaenge)
{
    struct Fall
    {
        int form;
        float kante, laenge, flanke;
    };
    // For form 0 the edge runs from half the grain at `kante` 0 down to 6 ms at 1: 3307.5 - 0.4 *
    // (3307.5 - 264.6) = 2090.34. For form 2 it runs from 6 ms down to 2 ms, 88.2 samples. Half
    // the grain is the upper limit, which gives 150 for 300 samples and 50 for 100.
    const Fall faelle[] = {
        { 0, 0.4f, 6615.0f, 2090.34f }, { 0, 1.0f, 6615.0f, 264.6f }, { 0, 0.0f, 300.0f, 150.0f },
        { 2, 1.0f, 1000.0f, 88.2f },    { 2, 0.0f, 1000.0f, 264.6f }, { 5, 0.5f, 100.0f, 50.0f },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.form << " " << f.kante << " " << f.laenge);
        auto g = mitQuelle (8.0, false);
        g->setFensterform (f.form);
        g->kante = f.kante;
        // A very long grain at this ratio is cut to exactly `laenge` by the quarter-ring limit.
        g->kornLaenge = 1.0e7f;
        g->tonhoehe = g->ringLaenge * 0.25 / f.laenge;
        const int slot = starte (*g);
        ASSERT_GE (slot, 0);
        const auto& k = g->koerner[slot];
        ASSERT_NEAR (k.laenge, f.laenge, 1e-2f);
        EXPECT_EQ (k.form, f.form);
        EXPECT_NEAR (k.einblenden, f.flanke, 0.02f);
        EXPECT_EQ (k.ausblenden, k.einblenden);
    }
}

TEST (GranularKorn, FensterFormen)
{
    struct Fall
    {
        int form;
        float mitte, ansatz; // w at N/2 and at t = F/2
    };
    constexpr float N = 1000.0f, F = 100.0f;
    // At t = F/2 the raised-cosine edge stands at 0.5 and multiplies the body of the form. With t
    // = 50 and N = 1000 the body is 50/500 = 0.1 for form 1, 1 - 0.05 for form 3, 0.05 for form 4
    // and exp(-6.908 * 0.05) for form 5.
    const Fall faelle[] = {
        { 0, 1.0f, 0.5f },         { 1, 1.0f, 0.5f * 0.1f },          { 2, 1.0f, 0.5f },
        { 3, 0.5f, 0.5f * 0.95f }, { 4, 0.5f, 0.5f * 0.05f }, { 5, std::exp (-3.454f), 0.5f * std::exp (-0.3454f) },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.form);
        EXPECT_NEAR (Granular::fenster (0.0f, N, F, f.form), 0.0f, 1e-6f);
        EXPECT_NEAR (Granular::fenster (N / 2.0f, N, F, f.form), f.mitte, 1e-5f);
        EXPECT_NEAR (Granular::fenster (F / 2.0f, N, F, f.form), f.ansatz, 1e-5f);
        EXPECT_LT (Granular::fenster (N - 1.0f, N, F, f.form), 0.01f);
    }
}

TEST (GranularKorn, JedeFormKlingtEtwaWieHann)
{
    double hann = 0.0;
    for (int form = 0; form <= 5; ++form)
    {
        SCOPED_TRACE (form);
        auto g = vorbereitet (rate);
        // A constant input makes the output follow the window alone, so the summed energy compares
        // the forms after their level correction. Form 0 has to run first because it supplies the
        // reference.
        g->schreibeEingang (testhilfe::gleichspannung (int (rate), 0.5f));
        g->setWerte (0, 100.0f, 1.0f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.4f, 0);
        g->setFensterform (form);
        ASSERT_GE (starte (*g), 0);
        const double e = kornEnergie (*g);
        if (form == 0)
            hann = e;
        else
            EXPECT_NEAR (10.0 * std::log10 (e / hann), 0.0, 1.0);
    }
}

TEST (GranularKorn, ZufallspegelBleibtInSeinerSpanne)
{
    auto mit = mitQuelle();
    auto ohne = mitQuelle();
    mit->setModWerte (8.0f, 0, 0, 0, 0);
    double kleinste = 0.0, groesste = 0.0;
    for (int i = 0; i < 300; ++i)
    {
        // Equal grain counts give both engines the same draws, so the quotient of their levels
        // leaves only the random level. Both slots are freed at the end of each round.
        mit->kornZaehler = ohne->kornZaehler = std::uint64_t (i);
        const int a = starte (*mit), b = starte (*ohne);
        ASSERT_GE (a, 0);
        ASSERT_GE (b, 0);
        const double db = 20.0 * std::log10 (mit->koerner[a].pegelL / ohne->koerner[b].pegelL);
        ASSERT_LE (std::abs (db), 8.0 + 1e-4);
        kleinste = std::min (kleinste, db);
        groesste = std::max (groesste, db);
        mit->koerner[a].aktiv = ohne->koerner[b].aktiv = false;
    }
    EXPECT_LT (kleinste, -7.0);
    EXPECT_GT (groesste, 7.0);
}

TEST (GranularKorn, StreuungWirdAnDenEndenGespiegelt)
{
    auto g = mitQuelle (4.0);
    g->setArt (0.5f, 0.0f, 0, false, 0.5f);
    g->scanPos = 0.9;
    // Find a grain count whose scatter draw lies near 1: q = 0.9 + 0.25 = 1.15 comes back as 0.85.
    std::uint64_t z = 0;
    // The draw depends on the grain count, so the count found here must still stand when the grain
    // starts and when the draw is read again below.
    while (g->kornZufall (201) < 0.995f)
        g->kornZaehler = ++z;
    const int slot = starte (*g);
    ASSERT_GE (slot, 0);
    const double r = g->kornZufall (201);
    // The source was just written, so its end is the write position and counts as 1. A grain 26460
    // samples behind it in a source of 176400 sits at 0.85. The smallest accepted draw, 0.995,
    // gives 1.1475 and comes back as 0.8525, hence the bound of 0.853.
    const double q = 1.0 - hinterSchreibkopf (*g, g->koerner[slot].lesePos) / g->quelleLaenge;
    EXPECT_NEAR (q, 2.0 - (0.9 + (r - 0.5) * 0.5), 1e-6);
    EXPECT_LT (q, 0.853);
}

TEST (GranularKorn, TiefpassDaempftHoheToene)
{
    struct Fall
    {
        double hz;
        double minDb, maxDb;
    };
    const Fall faelle[] = { { 100.0, -0.5, 0.5 }, { 10000.0, -200.0, -40.0 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.hz);
        double energie[2] {};
        for (int an = 0; an < 2; ++an)
        {
            auto g = vorbereitet (rate);
            ladeQuelle (*g, testhilfe::sinus (f.hz, rate, int (rate), 0.5f));
            g->setWerte (0, 200.0f, 1.0f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.4f, 0);
            // A cut-off of 0 switches the filter off, which gives the unfiltered energy to compare
            // with. At 500 Hz the 100 Hz tone must pass within half a decibel and the 10 kHz tone
            // must lose at least 40 dB.
            g->setModWerte (0, an == 1 ? 500.0f : 0.0f, 0, 0, 0);
            g->scanPos = 0.5;
            const int slot = starte (*g);
            ASSERT_GE (slot, 0);
            EXPECT_EQ (g->koerner[slot].tiefpassAn, an == 1);
            energie[an] = kornEnergie (*g);
        }
        const double db = 10.0 * std::log10 (energie[1] / energie[0]);
        EXPECT_GE (db, f.minDb);
        EXPECT_LE (db, f.maxDb);
    }

    // Cut-offs outside the audible band work at its edges.
    auto koeffizienten = [] (float hz) {
        auto g = mitQuelle();
        g->setModWerte (0, hz, 0, 0, 0);
        const auto& k = g->koerner[starte (*g)];
        return std::array<float, 3> { k.tpA1, k.tpA2, k.tpA3 };
    };
    // Limited cut-offs go through the same arithmetic as the limit itself, so the coefficients can
    // be compared exactly. The limits are 40 Hz and 0.45 times the rate, here 19845 Hz.
    EXPECT_EQ (koeffizienten (1.0f), koeffizienten (40.0f));
    EXPECT_EQ (koeffizienten (1.0e6f), koeffizienten (0.45f * 44100.0f));
}

TEST (GranularKorn, AusgleichZiehtZumQuellpegel)
{
    struct Fall
    {
        float amplitude, ausgleich;
        double db;
    };
    // The gain in dB is the distance to the target level times `ausgleich`, limited to +24 and
    // -12. Amplitude 0.01 would need 40 dB and gets 24; 8 would need -18.06 and gets -12; 0.25
    // needs 12.04, and half of that is 6.02.
    const Fall faelle[] = { { 0.5f, 1.0f, 6.0206 }, { 1.0f, 1.0f, 0.0 },    { 0.01f, 1.0f, 24.0 },
                            { 8.0f, 1.0f, -12.0 },  { 0.25f, 0.5f, 6.0206 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (testing::Message() << f.amplitude << " " << f.ausgleich);
        double pegel[2] {};
        for (int an = 0; an < 2; ++an)
        {
            auto g = vorbereitet (rate);
            ladeQuelle (*g, testhilfe::gleichspannung (int (2 * rate), f.amplitude));
            // This replaces the level that ladeQuelle measured, so it must come after it.
            // Otherwise the target would equal the source's own level and no gain would be needed.
            g->quellePegel = 1.0f;
            g->setWerte (0, 150.0f, 1.0f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.4f, 0);
            g->ausgleich = an == 1 ? f.ausgleich : 0.0f;
            g->scanPos = 0.5;
            pegel[an] = g->koerner[starte (*g)].pegelL;
        }
        EXPECT_NEAR (20.0 * std::log10 (pegel[1] / pegel[0]), f.db, 1e-3);
    }
}

TEST (GranularKorn, VolleSlotsNehmenNichtsAn)
{
    auto g = mitQuelle();
    for (int i = 0; i < Granular::anzahlKoerner; ++i)
        ASSERT_EQ (starte (*g), i);
    EXPECT_EQ (g->hoechsterKorn, Granular::anzahlKoerner - 1);
    // starte returns -1 for a full table even if a grain had been overwritten, and the active
    // count would not change either. Comparing a copy of one slot is what can show a running grain
    // was touched.
    const auto davor = g->koerner[17];
    g->kornZaehler = 99;
    EXPECT_EQ (starte (*g), -1);
    EXPECT_EQ (davor.lesePos, g->koerner[17].lesePos);
    EXPECT_EQ (davor.schritt, g->koerner[17].schritt);
    EXPECT_EQ (davor.laenge, g->koerner[17].laenge);
    EXPECT_EQ (davor.pegelL, g->koerner[17].pegelL);
    EXPECT_EQ (aktiveKoerner (*g), Granular::anzahlKoerner);
}

TEST (GranularKorn, KubischesLesenTrifftStuetzstellenUndGeraden)
{
    auto g = vorbereitet (rate);
    juce::AudioBuffer<float> rampe (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        rampe.setSample (0, i, 0.001f * float (i));
        rampe.setSample (1, i, std::sin (0.1f * float (i)));
    }
    g->schreibeEingang (rampe);
    // The four-point cubic meets a straight line at the nodes and half-way between them.
    for (double pos : { 10.0, 11.5, 500.5, 997.0 })
        EXPECT_NEAR (g->leseKubisch (0, pos, 0), 0.001 * pos, 1e-5) << pos;
    for (int i : { 3, 400, 997 })
        EXPECT_FLOAT_EQ (g->leseKubisch (1, double (i), 0), rampe.getSample (1, i));
}

TEST (GranularKorn, KeinKornLiestUeberDenSchreibkopf)
{
    const float halbtoene[] = { -48.0f, 0.0f, 7.0f, 48.0f };
    const int noten[] = { 0, 60, 127 };
    const int versatz[] = { -3, 0, 3, 60 };
    // One second leaves most of the ring unwritten, while ten seconds is longer than the ring and
    // wraps round it. Each engine serves all the combinations inside, so every setting that varies
    // is set again for each one.
    for (const double sekunden : { 1.0, 10.0 })
        for (const bool quelle : { true, false })
        {
            auto g = mitQuelle (sekunden, quelle);
            for (const float position : { 0.0f, 1.0f })
                for (const float h : halbtoene)
                    for (const int note : noten)
                        for (const int okt : versatz)
                            for (const float rueck : { 0.0f, 1.0f })
                            {
                                SCOPED_TRACE (testing::Message() << sekunden << "s quelle " << quelle << " pos "
                                                                 << position << " ht " << h << " note " << note
                                                                 << " okt " << okt << " rueck " << rueck);
                                g->setWerte (0, 2000.0f, 1.0f, 500.0f, 0, 1, 0, 1, 0, rueck, h, 0, 0.4f, 0);
                                g->setArt (position, 0, 0, false, 1.0f);
                                g->scanPos = position;
                                g->setModWerte (0, 0, 0, 0, 1.0f);
                                g->setNoten (nullptr, 0, note, 0);
                                // The root mirrors the note to reach both extremes: note 0 plays
                                // 127 semitones down, note 127 plays 127 up, and 60 plays 7 down.
                                g->quelleGrundton = 127 - note;
                                g->oktavVersatz = okt;
                                g->setUnison (8, 1.0f);
                                for (int u = 0; u < 8; ++u)
                                {
                                    g->unisonoIndex = u;
                                    g->kornZaehler = std::uint64_t (u);
                                    const int slot = starte (*g);
                                    ASSERT_GE (slot, 0);
                                    pruefeSpanneHinterSchreibkopf (*g, g->koerner[slot]);
                                    g->koerner[slot].aktiv = false;
                                }
                            }
        }
}
