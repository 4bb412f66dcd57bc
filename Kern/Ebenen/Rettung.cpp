// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Rettung.h"

#include "Kern/Rezept/PlanerZufall.h"

#include <limits>
#include <utility>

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
    // A recomputation cut short by a stop says nothing about the variant: the layer stays.
    const auto rechne = [&] (std::int32_t s, FertigeEbene& aus) {
        if (kontext.sollHalten())
            return false;
        aus = variante (kontext, werte, quellen, eltern, s, ebene, vorschlag, wurzel, bpm, original, frisch, {},
                        nullptr, 0u, -1);
        return ! kontext.angehalten();
    };

    FertigeEbene bester;
    if (! rechne (saat, bester))
        return ebene0;
    for (int i = 1; i < versuche && schlecht (bester, werte); ++i)
    {
        FertigeEbene versuch;
        if (! rechne (static_cast<std::int32_t> (rettungsSaat (static_cast<std::uint32_t> (saat), ebene, i)), versuch))
            return ebene0;
        if ((stumm (bester) && ! stumm (versuch))
            || (! stumm (bester) && ! stumm (versuch) && versuch.ergebnis.strafe < bester.ergebnis.strafe))
            bester = std::move (versuch);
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
