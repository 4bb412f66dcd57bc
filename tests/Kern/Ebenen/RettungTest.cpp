// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rettung.h"

#include "Kern/Ebenen/KernReserve.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace
{
using namespace kvo::rek;

// A computed layer: audible length, its penalty and silence flag; vorschlag marks which one it is.
FertigeEbene ebeneMit (float strafe, bool stumm, int marke, int proben = 1000)
{
    FertigeEbene e;
    // The default of 1000 samples is long enough for a rescue; the case "zu kurz" passes 64 to
    // fall below the limit.
    e.klang.setSize (2, proben);
    e.klang.clear();
    e.ergebnis.strafe = strafe;
    e.ergebnis.wacheStumm = stumm;
    e.plan.vorschlag = marke;
    return e;
}

// What a rescue passed to one variant computation. Of the kennungen only the count is kept, and of
// the vorgabe only whether there was one, so nothing here points at data that may be gone after
// the call.
struct Aufruf
{
    std::int32_t saat;
    std::int32_t frisch;
    std::size_t kennungen;
    bool vorgabe;
    std::uint32_t meiden;
    std::int32_t oneShot;
    std::int32_t ebene;
    std::int32_t vorschlag;
};

// A variant computation that hands out the scripted layers in turn and logs every call.
struct Drehbuch
{
    // Must hold at least one layer before the first call, since the index below is taken from
    // size() - 1. When the calls outnumber the answers, the last answer repeats.
    std::vector<FertigeEbene> antworten;
    std::vector<Aufruf> aufrufe;
    // Optional hook that runs inside a computation, after the call is logged and before its layer
    // is returned. A test uses it to raise a stop in the middle of an attempt.
    std::function<void (const Rechenkontext&)> waehrend;

    // The returned function captures this, so the Drehbuch must outlive it. The log grows without
    // a lock, so calls must come one after the other; the side-by-side test has its own locked
    // counterpart.
    Vorausrechner::VarianteRechnung rechnung()
    {
        return [this] (const Rechenkontext& k, const MotorWerte&, const kvo::rek::QuellenSicht&, const FertigeEbene&,
                       std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t, double,
                       const juce::AudioBuffer<float>&, std::int32_t frisch, std::span<const std::uint32_t> kennungen,
                       const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot)
        {
            aufrufe.push_back ({ saat, frisch, kennungen.size(), vorgabe != nullptr, meiden, oneShot, ebene, vorschlag });
            if (waehrend)
                waehrend (k);
            // With one answer and four calls the index is min (3, 0) = 0 on the last call, so the
            // same layer is handed out each time.
            const auto i = std::min (aufrufe.size() - 1, antworten.size() - 1);
            return antworten[i];
        };
    }
};

// Runs the rescue on fixed inputs: seed 1234, layer 3 and variant 7, which later checks look for
// in the logged calls. The static empties are const and shared by all calls.
FertigeEbene rette (Drehbuch& d, const MotorWerte& w, FertigeEbene a, const Rechenkontext& k = {})
{
    static const std::vector<juce::AudioBuffer<float>> quellen;
    static const FertigeEbene eltern;
    static const juce::AudioBuffer<float> original;
    return retteMit (d.rechnung(), k, w, quellen, eltern, 1234, 3, 7, 60, 100.0, original, std::move (a));
}

// The attempts of a rescue and the layer it keeps: a, the answers in attempt order, the calls
// one after the other makes, the kept layer's mark and whether it was rescued.
struct VersuchsFall
{
    const char* was;
    float versuche;
    FertigeEbene a;
    std::vector<FertigeEbene> antworten;
    // The exact number when attempts run one after the other; side by side it is only a lower
    // bound.
    std::size_t aufrufe;
    int marke;
    bool gerettet;
};
// Shared by the sequential and the side-by-side test, so both are held to the same choices. The
// marks tell the layers apart: 1 is the incoming layer A, 2 and up are the answers in attempt
// order.
std::vector<VersuchsFall> versuchsFaelle()
{
    // An audible layer beats a silent one whatever the penalties; between two audible ones only a
    // strictly lower penalty wins. Take A at 9 with answers 8, silent and 10: the first attempt
    // leads, the silent one and the 10 do not displace it, and 8 < 9 then replaces A, so mark 2
    // stays after three calls. A penalty of 1 ends the attempts early, 7 does not. The number of
    // attempts is held to at most 4, and NaN counts as 1.
    return {
        { "ein Versuch, ob gut oder nicht", 1.0f, ebeneMit (8.0f, false, 1), { ebeneMit (7.0f, false, 2) }, 1, 2, true },
        { "guter erster Versuch: kein zweiter", 2.0f, ebeneMit (8.0f, false, 1), { ebeneMit (1.0f, false, 2) }, 1, 2,
          true },
        { "schlechter erster: zweiter besser", 2.0f, ebeneMit (9.0f, false, 1),
          { ebeneMit (8.5f, false, 2), ebeneMit (7.0f, false, 3) }, 2, 3, true },
        { "Gleichstand ersetzt den Versuch nicht", 2.0f, ebeneMit (9.0f, true, 1),
          { ebeneMit (7.0f, false, 2), ebeneMit (7.0f, false, 3) }, 2, 2, true },
        { "Gleichstand mit A: A bleibt", 1.0f, ebeneMit (8.0f, false, 1), { ebeneMit (8.0f, false, 2) }, 1, 1, false },
        { "stumm und stumm: A bleibt", 2.0f, ebeneMit (0.0f, true, 1),
          { ebeneMit (0.0f, true, 2), ebeneMit (0.0f, true, 3) }, 2, 1, false },
        { "stummer Versuch weicht hoerbarem", 2.0f, ebeneMit (0.0f, true, 1),
          { ebeneMit (0.0f, true, 2), ebeneMit (12.0f, false, 3) }, 2, 3, true },
        { "hoerbarer Versuch weicht keinem stummen", 3.0f, ebeneMit (9.0f, false, 1),
          { ebeneMit (8.0f, false, 2), ebeneMit (0.0f, true, 3), ebeneMit (10.0f, false, 4) }, 3, 2, true },
        { "hoerbare, aber schlechtere Rettung", 1.0f, ebeneMit (7.0f, false, 1), { ebeneMit (9.0f, false, 2) }, 1, 1,
          false },
        { "hoechstens vier Versuche", 9.0f, ebeneMit (0.0f, true, 1), { ebeneMit (0.0f, true, 2) }, 4, 1, false },
        { "Versuche NaN: einer", std::numeric_limits<float>::quiet_NaN(), ebeneMit (0.0f, true, 1),
          { ebeneMit (0.0f, true, 2) }, 1, 1, false },
    };
}
} // namespace

TEST (Rettung, VersuchsSaat)
{
    // Pins the seed derivation, because a different value would change what every later attempt
    // computes. The number exceeds the signed 32-bit range, so after the cast used further down it
    // travels as -370675154.
    EXPECT_EQ (rettungsSaat (1234, 3, 1), 3924292142u);
}

TEST (Rettung, BleibtUnberuehrtOhneAnlass)
{
    struct Fall
    {
        const char* was;
        float rettungAn;
        float abStrafe;
        FertigeEbene a;
    };
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    // Each row has one reason to leave the layer alone. The switch must lie above 0.5, so 0.5
    // itself is off; 5.9 stays just under the limit of 6; a NaN limit or penalty on an audible
    // layer gives no cause for a rescue.
    const Fall faelle[] = {
        { "aus", 0.0f, 6.0f, ebeneMit (9.0f, true, 1) },
        { "genau 0.5 ist aus", 0.5f, 6.0f, ebeneMit (9.0f, true, 1) },
        { "gut genug", 1.0f, 6.0f, ebeneMit (5.9f, false, 1) },
        { "zu kurz", 1.0f, 6.0f, ebeneMit (9.0f, true, 1, 64) },
        { "Grenze NaN", 1.0f, nanF, ebeneMit (9.0f, false, 1) },
        { "Strafe NaN", 1.0f, 6.0f, ebeneMit (nanF, false, 1) },
    };
    for (const auto& f : faelle)
    {
        Drehbuch d;
        // This answer is audible with penalty 0 and would win, so an unwanted rescue would show in
        // the mark as well as in the call log.
        d.antworten = { ebeneMit (0.0f, false, 2) };
        MotorWerte w;
        w.rettungAn = f.rettungAn;
        w.rettungAbStrafe = f.abStrafe;
        const auto e = rette (d, w, f.a);
        EXPECT_TRUE (d.aufrufe.empty()) << f.was;
        EXPECT_EQ (e.plan.vorschlag, 1) << f.was;
        EXPECT_FALSE (e.gerettet) << f.was;
    }
}

TEST (Rettung, VersucheUndAuswahl)
{
    for (const auto& f : versuchsFaelle())
    {
        Drehbuch d;
        d.antworten = f.antworten;
        MotorWerte w;
        // Only the number of attempts is set; the switch and the penalty limit keep their
        // defaults, under which each case here starts a rescue.
        w.rettungVersuche = f.versuche;
        const auto e = rette (d, w, f.a);
        EXPECT_EQ (d.aufrufe.size(), f.aufrufe) << f.was;
        EXPECT_EQ (e.plan.vorschlag, f.marke) << f.was;
        EXPECT_EQ (e.gerettet, f.gerettet) << f.was;
    }
}

// On the calculator's thread the attempts run side by side: the same layer is kept as one after
// the other, an attempt that throws ends the rescue only where it would have been reached, and
// every background thread is given back.
TEST (Rettung, VersucheNebeneinanderWieNacheinander)
{
    // Chooses its answer by attempt number instead of call order, because attempts running side by
    // side may arrive in any order.
    struct Antworten
    {
        std::vector<FertigeEbene> ebenen;
        // Number of the attempt that throws, counted from 0; -1 means none does.
        int wirft = -1;
        // Guards versuche, which several threads append to. The layers are set before the run and
        // only read during it, so they need no lock.
        std::mutex sperre;
        std::vector<int> versuche;

        Vorausrechner::VarianteRechnung rechnung()
        {
            return [this] (const Rechenkontext&, const MotorWerte&, const kvo::rek::QuellenSicht&, const FertigeEbene&,
                           std::int32_t saat, std::int32_t ebene, std::int32_t, std::int32_t, double,
                           const juce::AudioBuffer<float>&, std::int32_t, std::span<const std::uint32_t>,
                           const FertigeEbene*, std::uint32_t, std::int32_t)
            {
                // Recovers the attempt number from the seed: attempt 0 uses 1234 itself, attempt i
                // uses rettungsSaat (1234, ebene, i). A seed that matches none of them ends the
                // search at 4.
                int i = 0;
                while (i < 4 && saat != (i == 0 ? 1234 : static_cast<std::int32_t> (rettungsSaat (1234, ebene, i))))
                    ++i;
                {
                    // Logged before the throw, so a failing attempt is counted too. The block
                    // releases the lock before the answer is looked up.
                    const std::lock_guard<std::mutex> l (sperre);
                    versuche.push_back (i);
                }
                if (i == wirft)
                    throw std::runtime_error ("Versuch wirft");
                return ebenen[static_cast<std::size_t> (std::min (i, static_cast<int> (ebenen.size()) - 1))];
            };
        }
    };
    static const std::vector<juce::AudioBuffer<float>> quellen;
    static const FertigeEbene eltern;
    static const juce::AudioBuffer<float> original;
    Rechenkontext k;
    // A calculator thread with several hardware threads is the setting in which attempts may run
    // side by side.
    k.aufThread = true;
    k.hardwareFaeden = 8;

    for (const auto& f : versuchsFaelle())
    {
        Antworten d;
        d.ebenen = f.antworten;
        MotorWerte w;
        w.rettungVersuche = f.versuche;
        const auto e = retteMit (d.rechnung(), k, w, quellen, eltern, 1234, 3, 7, 60, 100.0, original, f.a);
        EXPECT_EQ (e.plan.vorschlag, f.marke) << f.was;
        EXPECT_EQ (e.gerettet, f.gerettet) << f.was;
        // An attempt may already have started when an earlier one turns out good enough. Such a
        // case needs 1 call but may log 2.
        EXPECT_GE (d.versuche.size(), f.aufrufe) << f.was;
        // Counts reserved background threads across the process; anything but 0 here means the
        // rescue kept one.
        EXPECT_EQ (KernReserve::belegt().load(), 0) << f.was;
        EXPECT_FALSE (k.angehalten()) << f.was;
    }

    struct Wurf
    {
        const char* was;
        std::vector<FertigeEbene> antworten;
        int wirft;
        bool geworfen;
        // Checked only when nothing is thrown, hence the 0 in the throwing rows.
        int marke;
    };
    // A has penalty 9.5 and three attempts are allowed. In the first row attempt 0 returns 9,
    // which is not good enough, so attempt 1 is reached and its exception comes out. In the third
    // row attempt 0 returns 1 and ends the search, so the exception of attempt 1 is dropped. In
    // the last row attempt 1 is good and attempt 2 no longer matters.
    const Wurf wuerfe[] = {
        { "schlechter erster, zweiter wirft", { ebeneMit (9.0f, false, 2) }, 1, true, 0 },
        { "erster wirft", { ebeneMit (1.0f, false, 2) }, 0, true, 0 },
        { "guter erster, der zweite wirft ungenutzt", { ebeneMit (1.0f, false, 2) }, 1, false, 2 },
        { "dritter wirft, zweiter ist gut", { ebeneMit (9.0f, false, 2), ebeneMit (1.0f, false, 3) }, 2, false, 3 },
    };
    for (const auto& f : wuerfe)
    {
        Antworten d;
        d.ebenen = f.antworten;
        d.wirft = f.wirft;
        MotorWerte w;
        w.rettungVersuche = 3.0f;
        if (f.geworfen)
        {
            EXPECT_THROW (retteMit (d.rechnung(), k, w, quellen, eltern, 1234, 3, 7, 60, 100.0, original,
                                    ebeneMit (9.5f, false, 1)),
                          std::runtime_error)
                << f.was;
        }
        else
        {
            const auto e = retteMit (d.rechnung(), k, w, quellen, eltern, 1234, 3, 7, 60, 100.0, original,
                                     ebeneMit (9.5f, false, 1));
            EXPECT_EQ (e.plan.vorschlag, f.marke) << f.was;
        }
        // Also after an exception: reserved threads must be given back on that way out too.
        EXPECT_EQ (KernReserve::belegt().load(), 0) << f.was;
    }

    // A stop heard while the attempts run: the layer comes back unchanged and the caller is told.
    {
        Antworten d;
        d.ebenen = { ebeneMit (1.0f, false, 2) };
        MotorWerte w;
        w.rettungVersuche = 3.0f;
        // The stop query is set on a copy, so the shared k keeps none.
        Rechenkontext kh (k);
        // Asks for a stop once any attempt has been logged. The lock is needed because attempts on
        // other threads may be appending at that moment.
        kh.stopAbfrage = [&d] {
            const std::lock_guard<std::mutex> l (d.sperre);
            return ! d.versuche.empty();
        };
        const auto e = retteMit (d.rechnung(), kh, w, quellen, eltern, 1234, 3, 7, 60, 100.0, original,
                                 ebeneMit (9.5f, false, 1));
        // The answer with penalty 1 would have beaten 9.5, so mark 1 shows that the stop discarded
        // it.
        EXPECT_EQ (e.plan.vorschlag, 1);
        EXPECT_TRUE (kh.angehalten());
        EXPECT_EQ (KernReserve::belegt().load(), 0);
    }
}

TEST (Rettung, RechnetMitFrischenKopienUndEigenenSaaten)
{
    // The number of fresh copies is rounded and is at least 1: 2.0 gives 2, 0.0 gives 1 and 2.5
    // gives 3.
    for (const auto& [schichten, frisch] : { std::pair { 2.0f, 2 }, std::pair { 0.0f, 1 }, std::pair { 2.5f, 3 } })
    {
        Drehbuch d;
        // A silent answer is never good enough, so all three attempts take place and can be
        // examined.
        d.antworten = { ebeneMit (0.0f, true, 2) };
        MotorWerte w;
        w.rettungVersuche = 3.0f;
        w.rettungSchichten = schichten;
        rette (d, w, ebeneMit (0.0f, true, 1));
        ASSERT_EQ (d.aufrufe.size(), 3u);
        // The first attempt repeats the variant's own seed and differs from it by the fresh
        // copies; only the later ones derive new seeds.
        const std::int32_t saaten[] = { 1234, static_cast<std::int32_t> (rettungsSaat (1234, 3, 1)),
                                        static_cast<std::int32_t> (rettungsSaat (1234, 3, 2)) };
        for (std::size_t i = 0; i < 3; ++i)
        {
            const auto& a = d.aufrufe[i];
            EXPECT_EQ (a.saat, saaten[i]);
            EXPECT_EQ (a.frisch, frisch) << schichten;
            // The neutral arguments of a rescue: no kennungen, no vorgabe, nothing in meiden and
            // -1 for oneShot.
            EXPECT_EQ (a.kennungen, 0u);
            EXPECT_FALSE (a.vorgabe);
            EXPECT_EQ (a.meiden, 0u);
            EXPECT_EQ (a.oneShot, -1);
            EXPECT_EQ (a.ebene, 3);
            EXPECT_EQ (a.vorschlag, 7);  // a rescue never changes the variant
        }
    }
}

TEST (Rettung, HaltZwischenVersuchenUnterbrichtDieVariante)
{
    MotorWerte w;
    // Four attempts are allowed and a silent layer asks for them, so a single logged call can only
    // be due to the stop.
    w.rettungVersuche = 4.0f;

    // The stop comes after the first recomputation: no second one, the layer comes back unchanged.
    {
        Drehbuch d;
        d.antworten = { ebeneMit (0.0f, true, 2) };
        Rechenkontext k;
        k.stopAbfrage = [&d] { return ! d.aufrufe.empty(); };
        const auto e = rette (d, w, ebeneMit (0.0f, true, 1), k);
        EXPECT_EQ (d.aufrufe.size(), 1u);
        EXPECT_EQ (e.plan.vorschlag, 1);
        EXPECT_FALSE (e.gerettet);
        EXPECT_TRUE (k.angehalten());
    }
    // A recomputation that heard the stop itself is cut short: its layer does not count.
    {
        Drehbuch d;
        // Audible with penalty 0, this layer would replace the silent A if it counted; mark 1 at
        // the end proves that it did not.
        d.antworten = { ebeneMit (0.0f, false, 2) };
        bool halt = false;
        Rechenkontext k;
        k.stopAbfrage = [&halt] { return halt; };
        d.waehrend = [&halt] (const Rechenkontext& kk) {
            halt = true;
            // Asking here makes the context notice the stop while the attempt is still computing;
            // the return value is not needed.
            kk.sollHalten();
        };
        const auto e = rette (d, w, ebeneMit (0.0f, true, 1), k);
        EXPECT_EQ (d.aufrufe.size(), 1u);
        EXPECT_EQ (e.plan.vorschlag, 1);
        EXPECT_TRUE (k.angehalten());
    }
    // A stop heard before the rescue: nothing is recomputed.
    {
        Drehbuch d;
        d.antworten = { ebeneMit (0.0f, false, 2) };
        Rechenkontext k;
        k.stopAbfrage = [] { return true; };
        const auto e = rette (d, w, ebeneMit (0.0f, true, 1), k);
        EXPECT_TRUE (d.aufrufe.empty());
        EXPECT_EQ (e.plan.vorschlag, 1);
    }
}

TEST (Rettung, StandardWegOhneAnlassRechnetNicht)
{
    MotorWerte w;
    w.rettungAn = 0.0f;
    // The qualified name selects the library function, not the helper of the same name above. With
    // the switch off it must return before using any of the empty inputs, although a silent layer
    // with penalty 9 would otherwise call for a rescue.
    const auto e = kvo::rek::rette ({}, w, {}, {}, 1, 1, 0, 60, 100.0, {}, ebeneMit (9.0f, true, 5));
    EXPECT_EQ (e.plan.vorschlag, 5);
    EXPECT_FALSE (e.gerettet);
}
