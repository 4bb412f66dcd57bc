// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Kern/Rezept/KopieRezept.h"

namespace kvo::rek
{
inline constexpr int hoechsteKopienZahl = 6;
inline constexpr int anzahlBauformTeile = 2;
inline constexpr int hoechsteGeneZahl = 3;
inline constexpr int anzahlMatrixAkkus = 8;
inline constexpr int anzahlMatrixVerbindungen = 4; // connections a plan holds at once

/** A value read from a parent plan, which may come from storage: sonst when it is not finite. */
constexpr float elternWert (float v, float sonst) noexcept
{
    return v - v == 0.0f ? v : sonst;
}

/** The build-form choice of a layer; the per-copy arrays describe at most the first six copies. */
struct BauformWahl
{
    int kopienZahl = 5;
    std::array<int, hoechsteKopienZahl> frequenzRollen { 1, 1, 1, 1, 1, 1 };
    std::array<int, hoechsteKopienZahl> zeitRollen {};
    std::array<int, anzahlBauformTeile> bfArt { 7, 7 };
    int bfTeile = 1;                    // the second bfArt entry counts only when this is 2
    std::array<int, anzahlBauformTeile> bfKopien { 5, 0 };
    int wahlArt = 0;
    std::array<int, hoechsteKopienZahl> kopieBauform { 7, 7, 7, 7, 7, 7 };
    int granularZahl = 0;
    float granularP = 0.0f;

    bool operator== (const BauformWahl&) const = default;
};

/** The genes of a layer: the first geneZahl entries of gene are in use. */
struct GenWahl
{
    std::array<int, hoechsteGeneZahl> gene {};
    int geneZahl = 0;

    bool operator== (const GenWahl&) const = default;
};

/** One planned layer variant: head values and the part recipes, in render order. A plain value:
    copies are deep, nothing is shared with a parent plan. Moving takes over both vectors and
    leaves the source with its head values and two empty vectors (the vectors' own move
    construction guarantees that). */
struct EbenenPlan
{
    int ebene = 0;
    std::uint32_t saat = 0;
    int vorschlag = 0;
    float spielraum = 0.5f;
    BauformWahl bauformWahl;
    int modusNr = -1;                   // -1 without mode
    double bpm = 100.0;
    bool pedal = false;
    GenWahl genWahl;
    float genA = 0.0f;
    float extrem = 0.0f;
    std::array<float, anzahlMatrixAkkus> mxAkku { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    int mxAlter = 0;
    std::array<int, anzahlMatrixVerbindungen> mxZeilen { -1, -1, -1, -1 };
    bool mxGesetzt = false;
    float trennTief = 400.0f;
    float trennHoch = 3000.0f;
    std::vector<int> eltern;            // parent copies this layer's copies may read
    std::vector<KopieRezept> kopien;

    /** Copies the copy count (at most six) and the frequency and time roles of the first six
        copies into the build-form section of the head. */
    void merkeRollen() noexcept;

    /** Index of the loudest copy, the first of equals (0 for an empty list). */
    std::size_t lautesteKopie() const noexcept;

    bool operator== (const EbenenPlan&) const = default;
};

static_assert (sizeof (BauformWahl) == 27 * 4, "the build-form choice is 27 words");
} // namespace kvo::rek
