// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Veroeffentlicht.h"
#include "support/Allokationswaechter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> zerstoert { 0 };
std::atomic<bool> aufLeserFreigegeben { false };
thread_local bool istLeser = false;

// A record whose fields must always agree; it notes where it was destroyed.
struct Satz
{
    explicit Satz (int w)
    {
        werte.fill (w);
    }
    ~Satz()
    {
        if (istLeser)
            aufLeserFreigegeben = true;
        werte.fill (-1);
        zerstoert.fetch_add (1);
    }
    std::array<int, 64> werte {};
};
} // namespace

TEST (Veroeffentlicht, GehaltenesBleibtBisZumLetztenLeser)
{
    zerstoert = 0;
    {
        kvo::Veroeffentlicht<Satz> v;
        EXPECT_EQ (v.lade(), nullptr);

        v.setze (std::make_shared<const Satz> (1));
        auto gehalten = v.lade();
        ASSERT_NE (gehalten, nullptr);

        v.setze (std::make_shared<const Satz> (2));
        EXPECT_EQ (v.lade()->werte[0], 2);
        EXPECT_EQ (zerstoert.load(), 0);  // a reader still holds record 1
        EXPECT_EQ (v.imRuhestand(), 1u);
        EXPECT_EQ (gehalten->werte[63], 1);

        gehalten.reset(); // the reader lets go: the list now holds the last reference
        EXPECT_EQ (zerstoert.load(), 0);
        v.raeumeAuf();
        EXPECT_EQ (zerstoert.load(), 1);
        EXPECT_EQ (v.imRuhestand(), 0u);

        // Nobody holds record 2: it goes at once when replaced; an empty pointer empties the slot.
        v.setze (nullptr);
        EXPECT_EQ (zerstoert.load(), 2);
        EXPECT_EQ (v.lade(), nullptr);
        v.setze (std::make_shared<const Satz> (3));
    }
    EXPECT_EQ (zerstoert.load(), 3);
}

TEST (Veroeffentlicht, LesenIstEchtzeitsicher)
{
    kvo::Veroeffentlicht<Satz> v (std::make_shared<const Satz> (5));
    auto vorher = v.lade();
    v.setze (std::make_shared<const Satz> (6));
    // Loading, copying and dropping copies (even of a retired record) neither allocates, frees
    // nor locks.
    VORNA_ERWARTE_ECHTZEITSICHER ({
        auto a = v.lade();
        auto b = a;
        a.reset();
        b.reset();
        vorher.reset();
    });
}

// A reader thread loads and checks records while the writer publishes and retires them. Nothing
// may be freed on the reader, no record may be seen half-built or after its release, and at the
// end every replaced record is gone.
TEST (Veroeffentlicht, LeserUndSchreiberGleichzeitig)
{
    zerstoert = 0;
    aufLeserFreigegeben = false;
    constexpr int veroeffentlichungen = 20000;
    std::atomic<bool> fertig { false };
    std::atomic<long> fehler { 0 }, geladen { 0 };
    {
        kvo::Veroeffentlicht<Satz> v (std::make_shared<const Satz> (0));
        std::thread leser ([&] {
            istLeser = true;
            std::shared_ptr<const Satz> gehalten;
            int zuletzt = 0;
            for (long runde = 0; ! fertig.load() || runde < 1000; ++runde)
            {
                auto s = v.lade();
                if (s == nullptr)
                    continue;
                const int w = s->werte[0];
                for (int x : s->werte)
                    if (x != w)
                        fehler.fetch_add (1);
                if (w < zuletzt)
                    fehler.fetch_add (1); // publications are seen in order
                zuletzt = w;
                if (runde % 7 == 0)
                    gehalten = s; // keep some records beyond their retirement
                geladen.fetch_add (1);
            }
            gehalten.reset();
        });

        for (int i = 1; i <= veroeffentlichungen; ++i)
        {
            v.setze (std::make_shared<const Satz> (i));
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        fertig = true;
        leser.join();

        v.raeumeAuf();
        EXPECT_EQ (v.imRuhestand(), 0u);
        EXPECT_EQ (zerstoert.load(), veroeffentlichungen);
        EXPECT_EQ (v.lade()->werte[0], veroeffentlichungen);
    }
    EXPECT_EQ (fehler.load(), 0);
    EXPECT_GT (geladen.load(), 0);
    EXPECT_FALSE (aufLeserFreigegeben.load());
    EXPECT_EQ (zerstoert.load(), veroeffentlichungen + 1);
}

// A record published more than once (in one slot, or in two) must go with its last node, even
// while a reader held a copy of one of them in between.
TEST (Veroeffentlicht, MehrfachVeroeffentlichtesWirdFreigegeben)
{
    struct Fall
    {
        const char* name;
        bool zweiSlots;
        bool leserHaelt;
    };
    const Fall faelle[] = {
        { "zweimal in einem Slot", false, false },
        { "in zwei Slots", true, false },
        { "zweimal in einem Slot, Leser haelt", false, true },
        { "in zwei Slots, Leser haelt", true, true },
    };
    for (const auto& fall : faelle)
    {
        kvo::Veroeffentlicht<Satz> a, b;
        auto& zweiter = fall.zweiSlots ? b : a;
        std::weak_ptr<const Satz> beobachter;
        {
            auto satz = std::make_shared<const Satz> (1);
            beobachter = satz;
            a.setze (satz);
            zweiter.setze (satz);
        }
        auto gehalten = fall.leserHaelt ? a.lade() : nullptr;

        a.setze (std::make_shared<const Satz> (2));
        zweiter.setze (std::make_shared<const Satz> (3));
        EXPECT_EQ (a.lade()->werte[0], fall.zweiSlots ? 2 : 3) << fall.name;

        if (fall.leserHaelt)
        {
            EXPECT_FALSE (beobachter.expired()) << fall.name;
            EXPECT_EQ (gehalten->werte[5], 1) << fall.name;
            VORNA_ERWARTE_ECHTZEITSICHER (gehalten.reset()); // the reader never frees it
            EXPECT_FALSE (beobachter.expired()) << fall.name;
            a.raeumeAuf();
            b.raeumeAuf();
        }
        EXPECT_TRUE (beobachter.expired()) << fall.name;
        EXPECT_EQ (a.imRuhestand() + b.imRuhestand(), 0u) << fall.name;
    }
}

// A failed allocation while publishing, before the lock or under it (when the retirement list
// must grow), throws to the publisher, loses nothing and leaves the lock free for the next one.
TEST (Veroeffentlicht, FehlgeschlageneAllokationLaesstSperreFrei)
{
    kvo::Veroeffentlicht<Satz> v (std::make_shared<const Satz> (0));
    std::vector<std::shared_ptr<const Satz>> gehalten; // keeps every record on the retirement list
    gehalten.reserve (200);
    // Each publication first fails at its first, then its second, then its third allocation
    // (there is one only when the list is full and grows under the lock), then goes through.
    std::array<int, 3> geworfen {};
    for (int i = 1; i <= 120; ++i)
    {
        gehalten.push_back (v.lade());
        auto satz = std::make_shared<const Satz> (i);
        bool veroeffentlicht = false;
        for (int n = 0; n < 3 && ! veroeffentlicht; ++n)
        {
            try
            {
                testhilfe::Allokationsfehler fehler (n);
                v.setze (satz);
                veroeffentlicht = true;
            }
            catch (const std::bad_alloc&)
            {
                ++geworfen[static_cast<std::size_t> (n)];
                EXPECT_EQ (v.lade()->werte[0], i - 1) << i;
            }
        }
        if (! veroeffentlicht)
            v.setze (satz);
        EXPECT_EQ (v.lade()->werte[0], i);
    }
    EXPECT_EQ (geworfen[0], 120);
    EXPECT_EQ (geworfen[1], 120);
    EXPECT_GE (geworfen[2], 3); // the list grew under the lock and failed there
    std::thread anderer ([&] { v.setze (std::make_shared<const Satz> (999)); });
    anderer.join();
    EXPECT_EQ (v.lade()->werte[0], 999);
    gehalten.clear();
    v.raeumeAuf();
    EXPECT_EQ (v.imRuhestand(), 0u);
}

TEST (Spinsperre, SchuetztVorGleichzeitigenSchreibern)
{
    kvo::Spinsperre sperre;
    long zaehler = 0;
    auto arbeit = [&] {
        for (int i = 0; i < 100000; ++i)
        {
            sperre.sperre();
            ++zaehler;
            sperre.gibFrei();
        }
    };
    std::thread a (arbeit), b (arbeit);
    a.join();
    b.join();
    EXPECT_EQ (zaehler, 200000);
}
