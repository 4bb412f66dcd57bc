// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchfahrt.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

using namespace steuerstand;
using namespace tauchfahrt;

namespace
{
std::uint32_t startSaat()
{
    if (const char* s = std::getenv ("VORNA_SPUR_SAAT"))
        return static_cast<std::uint32_t> (std::strtoul (s, nullptr, 10));
    return std::random_device {}();
}

/** Random track commands while the re-render thread's variants are released job by job; after
    every command the track bookkeeping holds. VORNA_SPUR_SAAT replays a run. */
TEST (TauchgangSpurZufall, BefehlsfolgenHaltenDieSpurInvarianten)
{
    const auto saat = startSaat();
    std::printf ("VORNA_SPUR_SAAT=%u\n", saat);
    SCOPED_TRACE (testing::Message() << "VORNA_SPUR_SAAT=" << saat);
    std::mt19937 zufall (saat);
    auto wuerfel = [&zufall] (int n) { return static_cast<int> (zufall() % static_cast<unsigned> (n)); };

    // Each released permit lets one variant through; an exit request ends the wait.
    std::atomic<int> freigaben { 0 };
    std::atomic<bool> still { false };
    tauchstand::Stand ns;
    ns.rechnung = [&] (const Rechenkontext& k, const tauchstand::Aufruf& a) {
        for (;;)
        {
            int f = freigaben.load();
            if (f > 0 && freigaben.compare_exchange_weak (f, f - 1))
                break;
            if (k.sollHalten())
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        auto e = tauchstand::markiert (a);
        e.klang = testhilfe::sinus (220.0, 48000.0, 480, still.load() ? 0.0f : 0.5f);
        return e;
    };
    Stand s (1.0f, ns.wege());
    auto& t = *s.t;
    tauche (s, 3);
    t.spurenModus = true;
    int meldungen = 0;
    // The processor's handler re-synchronises the stock from inside the announcement.
    t.meldeKlang = [&] {
        ++meldungen;
        t.gleicheSpurenAb();
    };
    // Awaited when an undo, a load, a library sound or a catch-up dropped their owners: their
    // jobs still run and their results still come.
    std::set<std::int32_t> verwaist;

    auto klang = [&] (int spur) {
        Tauchgang::SpurKlang k;
        k.spur = spur;
        k.nr = 1 + wuerfel (4);
        k.saat = wuerfel (1000);
        k.rate = wuerfel (3) == 0 ? 0.0 : 48000.0;
        k.klang = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (330.0, 48000.0, 960));
        return k;
    };
    auto merkeVerwaiste = [&] {
        for (const auto id : t.nachrechenIds)
            verwaist.insert (id);
    };

    for (int schritt = 0; schritt < 1500; ++schritt)
    {
        SCOPED_TRACE (schritt);
        const bool warLaufend = t.durchgangLaeuft;
        const int meldungenVorher = meldungen;
        bool gearbeitet = false;
        switch (wuerfel (16))
        {
            case 0:
                merkeVerwaiste();   // the catch-up drops the lagging track's stock entries
                t.evolveSpuren();
                break;
            case 1: t.entwickleSpur (wuerfel (6) - 1); break;
            case 2: t.ersetzeSpur (wuerfel (5), wuerfel (3), wuerfel (3) - 1); break;
            case 3:
                merkeVerwaiste();   // a library sound ends the track's wait and drops its stock
                t.setzeSpurKlang (wuerfel (5), klang (wuerfel (5)));
                break;
            case 4: t.spuren[static_cast<std::size_t> (wuerfel (5))].gesperrt ^= true; break;
            case 5:
            case 6:
            {
                auto& von = wuerfel (2) == 0 ? t.spurVerlauf : t.spurVorwaerts;
                auto& nach = &von == &t.spurVerlauf ? t.spurVorwaerts : t.spurVerlauf;
                if (! von.empty())
                {
                    merkeVerwaiste();
                    nach.push_back (t.spurStand());
                    const auto st = von.back();
                    von.pop_back();
                    t.spurBefehle.clear();
                    t.durchgangLaeuft = false;
                    t.setzeSpurStand (st);
                }
                break;
            }
            case 7:
            {
                merkeVerwaiste();
                std::vector<Tauchgang::SpurKlang> liste;
                for (int i = 0; i < 5; ++i)
                    if (wuerfel (2) == 0)
                        liste.push_back (klang (i));
                t.ladeSpuren (liste);
                break;
            }
            case 8: t.stoppeNachrechnung(); break;
            case 9: t.neueRate.store (wuerfel (2) == 0 ? 48000.0 : 44100.0); break;
            case 10: freigaben += 1 + wuerfel (3); break;
            case 11: still = wuerfel (4) == 0; break;
            default:
                s.zeit += wuerfel (1500);
                t.timerCallback();
                gearbeitet = true;
                break;
        }

        // One track or stock job at a time.
        ASSERT_LE (t.nachrechenIds.size(), 1u);
        for (const auto id : t.nachrechenIds)
        {
            const bool vorrat = std::any_of (t.vorrat.begin(), t.vorrat.end(),
                                             [id] (const auto& e) { return ! e.fertig && e.id == id; });
            const bool spur = std::any_of (t.spuren.begin(), t.spuren.end(),
                                           [id] (const auto& sp) { return sp.wartet && sp.erwartetId == id; });
            ASSERT_TRUE (vorrat || spur || verwaist.count (id) != 0) << "id " << id << " has no owner";
        }
        for (const auto& sp : t.spuren)
            if (sp.wartet)
            {
                ASSERT_NE (std::find (t.nachrechenIds.begin(), t.nachrechenIds.end(), sp.erwartetId),
                           t.nachrechenIds.end());
            }
        if (gearbeitet && t.spurBefehle.empty() && t.nachrechenIds.empty())
        {
            ASSERT_FALSE (t.durchgangLaeuft);
        }
        // A commit announces once (and the handler's own re-sync announces nothing).
        if (warLaufend && ! t.durchgangLaeuft && gearbeitet)
        {
            ASSERT_LE (meldungen - meldungenVorher, 1);
        }
    }
    freigaben = 1000000;
    std::printf ("Tiefe %d, Durchgaenge %d, Vorrat %zu\n", t.tiefe, t.durchgangNr, t.vorrat.size());
}
} // namespace
