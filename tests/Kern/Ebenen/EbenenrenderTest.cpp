// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

namespace
{
using namespace kvo::rek;
using Puffer = juce::AudioBuffer<float>;

// The 288000 samples that the layer tests expect are 6 seconds at this rate.
constexpr double rate = 48000.0;

// The copies are default recipes, so a test changes just the fields it cares about. The fixed seed
// makes repeated renders comparable bit for bit.
FertigeEbene ebeneMit (int kopien)
{
    FertigeEbene e;
    e.plan.saat = 99u;
    e.plan.ebene = 2;
    e.plan.kopien.resize (static_cast<std::size_t> (kopien));
    return e;
}

// The thread count is passed in rather than asked of the machine, so the expected numbers of tasks
// hold on any hardware.
Rechenkontext kontextMit (bool aufThread, int faeden)
{
    Rechenkontext k;
    k.aufThread = aufThread;
    k.hardwareFaeden = faeden;
    k.rate = rate;
    return k;
}

// Every test leaves the process-wide count as it found it.
class EbenenrenderReserve : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT has left the test body early. A test that raises the count
    // itself has to lower it again before it ends.
    void TearDown() override { EXPECT_EQ (0, KernReserve::belegt().load()); }
};

TEST (EbenenrenderQuelle, WelcheQuelleEineKopieLiest)
{
    // The last source has 63 samples and counts as too short; the rows below use it to get a null
    // result.
    const std::vector<Puffer> quellen { testhilfe::sinus (200.0, rate, 1000), testhilfe::sinus (300.0, rate, 1000),
                                        testhilfe::sinus (400.0, rate, 63) };
    // Four kinds of parent: loud, nearly silent (amplitude 0.001), 64 samples long, and empty.
    // Just the first is taken as it is when the level check is on.
    const std::vector<Puffer> eltern { testhilfe::sinus (500.0, rate, 1000, 0.2f), testhilfe::sinus (600.0, rate, 1000, 0.001f),
                                       testhilfe::sinus (700.0, rate, 64), Puffer() };
    const struct
    {
        const char* name;
        int quelle, elternteil, platz;
        float leerDb;
        bool rueckfall;
        // Compared by address, so the function must hand back the very buffer from one of the two
        // lists. Null means there is nothing usable to read.
        const Puffer* erwartet;
    } faelle[] {
        { "lauter Elternteil", 1, 0, 1, 30.0f, true, &eltern[0] },
        { "leerer Elternteil, Platz", 1, 1, 0, 30.0f, false, &quellen[0] },
        { "leerer Elternteil, Rueckfall", 1, 1, 0, 30.0f, true, &quellen[1] },
        { "leerer Elternteil ohne Pruefung", 1, 1, 0, 0.0f, true, &eltern[1] },
        { "64 Samples sind zu kurz", 1, 2, 1, 30.0f, false, &quellen[1] },
        { "Rueckfall modulo, zu kurz", 1, 5, 0, 30.0f, true, nullptr },
        { "Elternteil ausserhalb", 1, 7, 1, 30.0f, false, &quellen[1] },
        { "One-Shot", 0, 0, 0, 30.0f, true, &quellen[0] },
        { "Platz unter 0", 0, -1, -4, 30.0f, true, &quellen[0] },
        { "Platz darueber", 0, -1, 9, 30.0f, true, nullptr },
        { "One-Shot zu kurz", 0, -1, 2, 30.0f, false, nullptr },
    };
    for (const auto& f : faelle)
    {
        KopieRezept k;
        k.quelle = f.quelle;
        k.elternteil = f.elternteil;
        k.quellePlatz = f.platz;
        EXPECT_EQ (f.erwartet, quelleFuer (k, quellen, eltern, f.leerDb, 0.16f, f.rueckfall)) << f.name;
    }
    KopieRezept k;
    // Without sources the result is null, although usable parents are on offer.
    EXPECT_EQ (nullptr, quelleFuer (k, {}, eltern, 30.0f, 0.16f, true));
    // Slot 7 % 3 = 1 by the fallback of a parent copy that is out of range.
    k.quelle = 1;
    k.elternteil = 7;
    EXPECT_EQ (&quellen[1], quelleFuer (k, quellen, eltern, 30.0f, 0.16f, true));
}

// 8 threads less 2 kept free less 5 already taken leaves 1, so the copies run one after another on
// the calling thread.
TEST_F (EbenenrenderReserve, BelegteKerneLassenNurEinenFaden)
{
    KernReserve::belegt() += 5;
    MotorWerte werte;
    werte.hintergrundKerneFrei = 2.0f;
    const auto kontext = kontextMit (true, 8);
    const auto ebene = ebeneMit (6);
    std::mutex m;
    std::set<std::thread::id> faeden;
    Puffer klang;
    std::vector<Puffer> teile;
    // The last argument stands in for the rendering of a copy. It reads no audio, which is why
    // sources and parents can be empty here.
    rendereEbene (kontext, ebene, werte, {}, {}, {}, 60, klang, teile, nullptr, [&] (const RenderLauf&, int) {
        const std::lock_guard<std::mutex> sperre (m);
        faeden.insert (std::this_thread::get_id());
    });
    EXPECT_EQ (std::set<std::thread::id> { std::this_thread::get_id() }, faeden);
    EXPECT_EQ (5, KernReserve::belegt().load());
    // The checks above are EXPECT, so a failure still reaches this line and the next test does not
    // inherit the 5.
    KernReserve::belegt() -= 5;
}

TEST_F (EbenenrenderReserve, ReservierteFaedenKommenZurueck)
{
    MotorWerte werte;
    werte.hintergrundKerneFrei = 2.0f;
    const struct
    {
        bool aufThread;
        int kopien;
        int hoechstBelegt;
        // With 8 threads and 2 kept free, 6 may be reserved; three copies reserve 3, as more would
        // idle. With aufThread false nothing is reserved, yet the six copies still spread over six
        // threads.
        std::size_t faeden;
    } faelle[] { { true, 6, 6, 6 }, { true, 3, 3, 3 }, { false, 6, 0, 6 } };
    for (const auto& f : faelle)
    {
        const auto kontext = kontextMit (f.aufThread, 8);
        const auto ebene = ebeneMit (f.kopien);
        std::mutex m;
        std::set<std::thread::id> faeden;
        std::atomic<int> gesehen { 0 };
        std::atomic<int> warten { f.kopien };
        Puffer klang;
        std::vector<Puffer> teile;
        rendereEbene (kontext, ebene, werte, {}, {}, {}, 60, klang, teile, nullptr, [&] (const RenderLauf&, int) {
            {
                const std::lock_guard<std::mutex> sperre (m);
                faeden.insert (std::this_thread::get_id());
            }
            const int jetzt = KernReserve::belegt().load();
            int bisher = gesehen.load();
            // Keeps the highest count seen by any copy. A failed exchange reloads bisher, so the
            // loop ends once another thread has stored an equal or larger value.
            while (jetzt > bisher && ! gesehen.compare_exchange_weak (bisher, jetzt))
            {
            }
            // Every copy waits for the others, so each runs on a task of its own.
            --warten;
            // With fewer threads than copies the wait could not be met. The deadline turns that
            // hang into a wrong thread count, which the check below reports.
            const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (warten.load() > 0 && std::chrono::steady_clock::now() < ende)
                std::this_thread::yield();
        });
        EXPECT_EQ (f.hoechstBelegt, gesehen.load()) << f.aufThread << " " << f.kopien;
        EXPECT_EQ (f.faeden, faeden.size()) << f.aufThread << " " << f.kopien;
        EXPECT_EQ (0, KernReserve::belegt().load());
        ASSERT_EQ (2, klang.getNumChannels());
        EXPECT_EQ (288000, klang.getNumSamples());
        EXPECT_EQ (static_cast<std::size_t> (f.kopien), teile.size());
    }
}

// An exception in one copy must not cut the call short: the other tasks hold references to locals
// of this function, so the call may throw only after they have finished.
TEST_F (EbenenrenderReserve, AusnahmeNachAllenAufgaben)
{
    MotorWerte werte;
    const auto kontext = kontextMit (true, 8);
    const auto ebene = ebeneMit (6);
    std::atomic<int> laufend { 0 };
    std::atomic<int> fertig { 0 };
    Puffer klang;
    std::vector<Puffer> teile;
    bool gefangen = false;
    try
    {
        rendereEbene (kontext, ebene, werte, {}, {}, {}, 60, klang, teile, nullptr, [&] (const RenderLauf&, int i) {
            if (i == 1)
                throw std::runtime_error ("Kopie 1");
            ++laufend;
            // The pause makes it likely that other copies are still running when copy 1 throws, so
            // an early return would show as laufend above 0.
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            --laufend;
            ++fertig;
        });
    }
    catch (const std::runtime_error& e)
    {
        gefangen = true;
        EXPECT_STREQ ("Kopie 1", e.what());
        EXPECT_EQ (0, laufend.load());
        // Six copies less the one that threw: the remaining five are completed, not cancelled.
        EXPECT_EQ (5, fertig.load());
        EXPECT_EQ (0, KernReserve::belegt().load());
    }
    // The checks sit in the catch block, so without this line a call that swallows the exception
    // would pass unnoticed.
    EXPECT_TRUE (gefangen);
}

TEST (EbenenrenderTeile, LeereQuelleUndTeilweiseNeu)
{
    const std::vector<Puffer> quellen { testhilfe::sinus (220.0, rate, 12000, 0.3f), testhilfe::sinus (330.0, rate, 63) };
    auto ebene = ebeneMit (3);
    // Place 1 is the source with 63 samples, so this copy has nothing to read and its part stays
    // empty.
    ebene.plan.kopien[1].quellePlatz = 1;
    ebene.plan.kopien[2].stumm = true;
    MotorWerte werte;
    const auto kontext = kontextMit (false, 4);
    Puffer klang;
    std::vector<Puffer> teile;
    rendereEbene (kontext, ebene, werte, quellen, {}, {}, 60, klang, teile);
    ASSERT_EQ (3u, teile.size());
    EXPECT_EQ (288000, teile[0].getNumSamples());
    EXPECT_EQ (0, teile[1].getNumSamples());
    EXPECT_EQ (288000, teile[2].getNumSamples());
    // Rules out silence, for which the bit comparison below would hold trivially.
    EXPECT_GT (testhilfe::spitze (teile[0]), 0.1f);
    // The silent-source copy leaves nothing and the muted one is not mixed: the layer is copy 0.
    EXPECT_TRUE (testhilfe::bitgleich (teile[0], klang));

    // Only copy 2 again: copy 0 keeps its buffer, the layer is mixed anew from all parts.
    teile[0].applyGain (0.5f);
    // Halving makes the part differ from a fresh render, and rounding it beforehand means the
    // final rounding of the layer has nothing left to change.
    kvo::aufVierundzwanzigBit (teile[0]);
    const auto behalten = teile[0];
    std::mutex m;
    std::vector<int> neu;
    const auto merke = [&] (int i) {
        const std::lock_guard<std::mutex> sperre (m);
        neu.push_back (i);
    };
    // A null list renders the three copies again and overwrites the altered part 0, which is why
    // it is put back from behalten afterwards.
    rendereEbene (kontext, ebene, werte, quellen, {}, {}, 60, klang, teile, nullptr,
                  [&] (const RenderLauf& l, int i) { merke (i); rendereKopie (l, i); });
    // Copies may finish in any order across threads, so the indices are sorted before comparing.
    std::sort (neu.begin(), neu.end());
    EXPECT_EQ ((std::vector<int> { 0, 1, 2 }), neu);
    neu.clear();
    teile[0] = behalten;
    // With the finishing down to mix, limiter and rounding the kept part shows through unchanged.
    auto nurMischen = werte;
    for (auto feld : { &MotorWerte::nachstimmAn, &MotorWerte::hochpassAn, &MotorWerte::balanceAn, &MotorWerte::tragenAn,
                       &MotorWerte::lautEbeneAn, &MotorWerte::startNetzAn })
        nurMischen.*feld = 0.0f;
    // Indices outside 0 to 2 are ignored, leaving copy 2 as the one to render.
    const std::vector<int> nurZwei { 2, 7, -1 };
    rendereEbene (kontext, ebene, nurMischen, quellen, {}, {}, 60, klang, teile, &nurZwei,
                  [&] (const RenderLauf& l, int i) { merke (i); rendereKopie (l, i); });
    EXPECT_EQ ((std::vector<int> { 2 }), neu);
    EXPECT_TRUE (testhilfe::bitgleich (behalten, teile[0]));
    // The layer equals the halved part, so it was mixed from the kept buffer and is not left over
    // from the previous call.
    EXPECT_TRUE (testhilfe::bitgleich (behalten, klang));

    // A list that does not fit the parts renders the whole layer.
    teile.pop_back();
    neu.clear();
    rendereEbene (kontext, ebene, werte, quellen, {}, {}, 60, klang, teile, &nurZwei,
                  [&] (const RenderLauf& l, int i) { merke (i); rendereKopie (l, i); });
    std::sort (neu.begin(), neu.end());
    EXPECT_EQ ((std::vector<int> { 0, 1, 2 }), neu);
    // Two parts against three copies made the list unusable; the full render brings the vector
    // back to one part per copy.
    EXPECT_EQ (3u, teile.size());
}

TEST (EbenenrenderTeile, HaltZwischenDenKopien)
{
    // One thread makes the copies run in sequence, so the exact number rendered before the stop is
    // predictable.
    auto kontext = kontextMit (false, 1);
    std::atomic<int> gerendert { 0 };
    // Turns true once two copies are done. The query is answered before the third starts, so three
    // of the five are left out.
    kontext.stopAbfrage = [&] { return gerendert.load() >= 2; };
    const auto ebene = ebeneMit (5);
    Puffer klang;
    std::vector<Puffer> teile;
    rendereEbene (kontext, ebene, MotorWerte(), {}, {}, {}, 60, klang, teile, nullptr,
                  [&] (const RenderLauf&, int) { ++gerendert; });
    EXPECT_EQ (2, gerendert.load());
    EXPECT_TRUE (kontext.angehalten());
}
} // namespace
