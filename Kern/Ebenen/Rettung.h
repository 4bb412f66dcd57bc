// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kern/Ebenen/Variante.h"
#include "Kern/Ebenen/Vorausrechner.h"

#include <optional>

namespace kvo::rek
{
/** Rescues a computed layer that came out silent or too bad by computing it again with more
    copies reading fresh from the one-shots; returns the layer to keep, marked gerettet when
    a recomputation replaced it. retteMit with rechneVariante. */
FertigeEbene rette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                    const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                    std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original, FertigeEbene ebene0);

/** The seed of rescue attempt i (from 1) of a variant at a level. */
std::uint32_t rettungsSaat (std::uint32_t saat, std::int32_t ebene, std::int32_t versuch) noexcept;

/** rette with the variant computation given: up to rettungVersuche recomputations through
    variante, each asked for rettungSchichten fresh copies, the later ones with their own
    seeds. Every recomputation runs under the context's stop query; when a stop is heard
    before or during one, ebene0 comes back unchanged and kontext.angehalten() tells the caller
    the whole variant was interrupted. */
FertigeEbene retteMit (const Vorausrechner::VarianteRechnung& variante, const Rechenkontext& kontext,
                       const MotorWerte& werte, const QuellenSicht& quellen, const FertigeEbene& eltern,
                       std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                       const juce::AudioBuffer<float>& original, FertigeEbene ebene0);

/** rechneVariante (with no fresh copies asked for), then rette of it with the same inputs; on
    the calculator's thread the rescue's attempts start beside the variant on the free
    background threads and are stopped unused when it comes out good enough, for the same
    layers. variante is set once the variant is whole, gerettet when a rescue replaced it (marked
    gerettet). Returns false when a stop cut the variant or its rescue short
    (kontext.angehalten() tells). A variant or attempt that throws passes its exception on. */
bool rechneUndRetteNebeneinander (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                                  const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene,
                                  std::int32_t vorschlag, std::int32_t wurzel, double bpm,
                                  const juce::AudioBuffer<float>& original, std::span<const std::uint32_t> kennungen,
                                  const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot,
                                  std::optional<FertigeEbene>& variante, std::optional<FertigeEbene>& gerettet);
/** rechneUndRetteNebeneinander's layer: the rescued one or the variant, as far as it came when
    a stop cut it short. */
FertigeEbene rechneUndRette (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                             const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                             std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original,
                             std::span<const std::uint32_t> kennungen, const FertigeEbene* vorgabe,
                             std::uint32_t meiden, std::int32_t oneShot);
} // namespace kvo::rek
