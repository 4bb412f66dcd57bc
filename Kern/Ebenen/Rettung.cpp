// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rettung.h"

#include "Kern/Ebenen/Variantenreihe.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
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

    bool brauchtRettung (const FertigeEbene& e, const MotorWerte& werte) noexcept
    {
        return ueberHalb (werte.rettungAn) && schlecht (e, werte) && e.klang.getNumSamples() > 64;
    }

    int versuchsZahl (const MotorWerte& werte) noexcept
    {
        return rezeptAnzahl (werte.rettungVersuche, 1, 4);
    }

    /** Attempt i of a rescue: from 1 on with a seed of its own, always with fresh copies. */
    FertigeEbene rechneVersuch (const Vorausrechner::VarianteRechnung& variante, const Rechenkontext& k,
                                const MotorWerte& werte, const QuellenSicht& quellen, const FertigeEbene& eltern,
                                std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel,
                                double bpm, const juce::AudioBuffer<float>& original, int i)
    {
        const int frisch = rezeptAnzahl (werte.rettungSchichten, 1, std::numeric_limits<int>::max());
        const auto s = i == 0 ? saat
                              : static_cast<std::int32_t> (rettungsSaat (static_cast<std::uint32_t> (saat), ebene, i));
        return variante (k, werte, quellen, eltern, s, ebene, vorschlag, wurzel, bpm, original, frisch, {}, nullptr,
                         0u, -1);
    }

    /** The attempts taken in their order: a later one replaces the best so far only when it is
        better; the rescue ends once the best is good enough. */
    struct Versuche
    {
        const MotorWerte& werte;
        FertigeEbene bester;

        /** Takes attempt i; true while another is wanted. */
        bool nimm (int i, FertigeEbene&& versuch)
        {
            if (i == 0 || (stumm (bester) && ! stumm (versuch))
                || (! stumm (bester) && ! stumm (versuch) && versuch.ergebnis.strafe < bester.ergebnis.strafe))
                bester = std::move (versuch);
            return schlecht (bester, werte);
        }

        /** The best attempt replaces ebene0 when it is audible and better. */
        bool ersetzt (const FertigeEbene& ebene0) const noexcept
        {
            return ! stumm (bester) && (stumm (ebene0) || bester.ergebnis.strafe < ebene0.ergebnis.strafe);
        }

        FertigeEbene gerettet()
        {
            bester.gerettet = true;
            return std::move (bester);
        }
    };

    /** Computes the items 0..anzahl-1 side by side on the free background threads and takes
        them in their order through nimm until it answers false, as one after the other would:
        each item is a pure function of its index, so only the time changes. The items not
        taken are stopped and dropped. Returns false when a stop cut the series short (the
        context then tells it); an item that threw ends the series where it would have been
        reached, with its exception. */
    bool reiheInOrdnung (const Rechenkontext& kontext, const MotorWerte& werte, int anzahl,
                         const ReihenVariante& rechne, const std::function<bool (int, FertigeEbene&&)>& nimm)
    {
        std::atomic<bool> genug { false };
        Rechenkontext reihe (kontext);
        reihe.vergissHalt();
        reihe.stopAbfrage = [&genug, &kontext] { return genug.load (std::memory_order_acquire) || kontext.sollHalten(); };
        std::vector<std::exception_ptr> fehler (static_cast<std::size_t> (anzahl));
        int genommen = 0;
        bool luecke = false;
        rechneReihe (
            reihe, werte, anzahl,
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
            [&] (int i, FertigeEbene&& e) {
                // An item left out threw.
                luecke = i != genommen;
                if (! luecke)
                    genommen = i + 1;
                if (luecke || ! nimm (i, std::move (e)))
                    genug.store (true, std::memory_order_release);
            });
        const bool fertig = genug.load (std::memory_order_acquire) && ! luecke;
        if (! fertig && genommen < anzahl && fehler[static_cast<std::size_t> (genommen)])
            std::rethrow_exception (fehler[static_cast<std::size_t> (genommen)]);
        return fertig || genommen == anzahl;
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
    if (! brauchtRettung (ebene0, werte) || ! variante || kontext.angehalten())
        return ebene0;

    const int versuche = versuchsZahl (werte);
    const auto rechne = [&] (const Rechenkontext& k, int i) {
        return rechneVersuch (variante, k, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original, i);
    };
    Versuche v { werte, {} };
    if (kontext.aufThread && versuche > 1)
    {
        // On the calculator's thread the later attempts start at once beside the first.
        if (! reiheInOrdnung (kontext, werte, versuche, rechne,
                              [&v] (int i, FertigeEbene&& e) { return v.nimm (i, std::move (e)); }))
            return ebene0;
    }
    else
    {
        // Off it nothing tells which cores are free: one after the other.
        for (int i = 0; i < versuche; ++i)
        {
            // A recomputation cut short by a stop says nothing about the variant: the layer stays.
            if (kontext.sollHalten())
                return ebene0;
            auto versuch = rechne (kontext, i);
            if (kontext.angehalten())
                return ebene0;
            if (! v.nimm (i, std::move (versuch)))
                break;
        }
    }
    return v.ersetzt (ebene0) ? v.gerettet() : ebene0;
}

FertigeEbene rette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                    const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                    std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original, FertigeEbene ebene0)
{
    return retteMit (rechneVariante, kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                     std::move (ebene0));
}

bool rechneUndRetteNebeneinander (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                                  const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene,
                                  std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                                  const juce::AudioBuffer<float>& original, std::span<const std::uint32_t> kennungen,
                                  const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot,
                                  std::optional<FertigeEbene>& variante, std::optional<FertigeEbene>& gerettet)
{
    const auto rechne = [&] (const Rechenkontext& k, int i) {
        if (i == 0)
            return rechneVariante (k, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original, 0,
                                   kennungen, vorgabe, meiden, oneShot);
        return rechneVersuch (rechneVariante, k, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                              i - 1);
    };
    if (! kontext.aufThread || ! ueberHalb (werte.rettungAn))
    {
        auto v = rechne (kontext, 0);
        if (kontext.angehalten())
            return false;
        variante.emplace (std::move (v));
        if (! brauchtRettung (*variante, werte))
            return true;
        auto e = rette (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original, *variante);
        if (kontext.angehalten())
            return false;
        if (e.gerettet)
            gerettet.emplace (std::move (e));
        return true;
    }

    // On the calculator's thread the rescue's attempts start beside the variant on the free
    // background threads, as if it had come out bad; when it did not they are stopped unused.
    Versuche v { werte, {} };
    bool retten = false;
    const bool ganz = reiheInOrdnung (kontext, werte, 1 + versuchsZahl (werte), rechne, [&] (int i, FertigeEbene&& e) {
        if (i > 0)
            return v.nimm (i - 1, std::move (e));
        variante.emplace (std::move (e));
        retten = brauchtRettung (*variante, werte);
        return retten;
    });
    if (! ganz)
        return false;
    if (retten && v.ersetzt (*variante))
        gerettet.emplace (v.gerettet());
    return true;
}

FertigeEbene rechneUndRette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                             const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                             std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot)
{
    // A stop leaves the layer as far as it came; the context tells the caller it is cut short.
    std::optional<FertigeEbene> variante, gerettet;
    rechneUndRetteNebeneinander (kontext, werte, quellen, eltern, saat, ebene, vorschlag, wurzel, bpm, original,
                                 kennungen, vorgabe, meiden, oneShot, variante, gerettet);
    if (gerettet)
        return std::move (*gerettet);
    return variante ? std::move (*variante) : FertigeEbene();
}
} // namespace kvo::rek
