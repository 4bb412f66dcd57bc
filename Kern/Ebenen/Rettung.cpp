// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rettung.h"

#include "Kern/Ebenen/Variantenreihe.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <atomic>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace kvo::rek
{
namespace
{
    bool stumm (const FertigeEbene& e) noexcept
    {
        return e.ergebnis.wacheStumm;
    }

    bool schlecht (const FertigeEbene& e, const MotorWerte& werte) noexcept
    {
        return stumm (e) || static_cast<double> (e.ergebnis.strafe) >= static_cast<double> (werte.rettungAbStrafe);
    }
} // namespace

std::uint32_t rettungsSaat (std::uint32_t saat, std::int32_t ebene, std::int32_t versuch) noexcept
{
    const auto stelle = static_cast<std::uint32_t> (versuch) + 31u * static_cast<std::uint32_t> (ebene);
    return hashWeg ({ wortMischen (saat), wortMischen (stelle), 0x8E799BFDu });
}

FertigeEbene retteMit (const Vorausrechner::VarianteRechnung& variante, const Rechenkontext& kontext,
                       const MotorWerte& werte, const QuellenSicht& quellen, const FertigeEbene& eltern,
                       std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                       const juce::AudioBuffer<float>& original, FertigeEbene ebene0)
{
    if (! ueberHalb (werte.rettungAn) || ! schlecht (ebene0, werte) || ebene0.klang.getNumSamples() <= 64
        || ! variante || kontext.angehalten())
        return ebene0;

    const int frisch = rezeptAnzahl (werte.rettungSchichten, 1, std::numeric_limits<int>::max());
    const int versuche = rezeptAnzahl (werte.rettungVersuche, 1, 4);
    const auto saatVon = [&] (int i) {
        return i == 0 ? saat : static_cast<std::int32_t> (rettungsSaat (static_cast<std::uint32_t> (saat), ebene, i));
    };
    const auto rechne = [&] (const Rechenkontext& k, int i) {
        return variante (k, werte, quellen, eltern, saatVon (i), ebene, vorschlag, wurzel, bpm, original, frisch, {},
                         nullptr, 0u, -1);
    };

    // Attempts are taken in their order until one is good enough; a later one replaces the best
    // so far only when it is better.
    FertigeEbene bester;
    const auto nimm = [&] (int i, FertigeEbene&& versuch) {
        if (i == 0 || (stumm (bester) && ! stumm (versuch))
            || (! stumm (bester) && ! stumm (versuch) && versuch.ergebnis.strafe < bester.ergebnis.strafe))
            bester = std::move (versuch);
        return schlecht (bester, werte);
    };

    if (kontext.aufThread && versuche > 1)
    {
        // On the calculator's thread the later attempts start at once on the free background
        // threads: each is a pure function of its seed, so taking them in order gives the layer
        // the attempts one after the other give. Once one is good the rest are stopped unused.
        std::atomic<bool> genug { false };
        Rechenkontext reihe (kontext);
        reihe.vergissHalt();
        reihe.stopAbfrage = [&genug, &kontext] { return genug.load (std::memory_order_acquire) || kontext.sollHalten(); };
        std::vector<std::exception_ptr> fehler (static_cast<std::size_t> (versuche));
        int genommen = 0;
        bool luecke = false;
        rechneReihe (
            reihe, werte, versuche,
            [&] (const Rechenkontext& k, int i) {
                try
                {
                    return rechne (k, i);
                }
                catch (...)
                {
                    fehler[static_cast<std::size_t> (i)] = std::current_exception();
                    throw;
                }
            },
            [&] (int i, FertigeEbene&& versuch) {
                // An attempt left out threw: one after the other, its exception would have ended
                // the rescue there.
                luecke = i != genommen;
                if (! luecke)
                    genommen = i + 1;
                if (luecke || ! nimm (i, std::move (versuch)))
                    genug.store (true, std::memory_order_release);
            });
        if (genommen < versuche && fehler[static_cast<std::size_t> (genommen)] && (luecke || ! genug.load()))
            std::rethrow_exception (fehler[static_cast<std::size_t> (genommen)]);
        // A recomputation cut short by a stop says nothing about the variant: the layer stays.
        if (genommen < versuche && ! genug.load())
            return ebene0;
    }
    else
    {
        for (int i = 0; i < versuche; ++i)
        {
            // A recomputation cut short by a stop says nothing about the variant: the layer stays.
            if (kontext.sollHalten())
                return ebene0;
            auto versuch = rechne (kontext, i);
            if (kontext.angehalten())
                return ebene0;
            if (! nimm (i, std::move (versuch)))
                break;
        }
    }

    if (! stumm (bester) && (stumm (ebene0) || bester.ergebnis.strafe < ebene0.ergebnis.strafe))
    {
        bester.gerettet = true;
        return bester;
    }
    return ebene0;
}

FertigeEbene rette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                    const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                    std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original, FertigeEbene ebene0)
{
    return retteMit (rechneVariante, kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                     std::move (ebene0));
}

FertigeEbene rechneUndRette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                             const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                             std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot)
{
    return rette (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                  rechneVariante (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original, 0,
                                  kennungen, vorgabe, meiden, oneShot));
}
} // namespace kvo::rek
