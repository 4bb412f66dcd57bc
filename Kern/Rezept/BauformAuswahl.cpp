// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/BauformAuswahl.h"

#include <algorithm>
#include <cmath>

#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// Picks one or two forms by weighted random draws, then sets their copy counts and a granular
// count. waehleBauformen leads: it settles the exclusion, draws a form or derives one from the
// parent, may add a second, and hands the partly filled choice to verteileSchichten and
// waehleGranularAnteil, which read the forms set before. The steps share one random state passed
// by reference, so adding, dropping or reordering a draw changes the results that follow.
constexpr int formFlaeche = 4;
constexpr int formGlitch = 5;
constexpr int formKlassisch = 7;

// Indexed by form: 0 and 3 share family 0, 1 and 4 family 1, 2 and 5 family 2, 6 and 7 family 3.
constexpr std::array<int, anzahlBauformen> familien { 0, 1, 2, 0, 1, 2, 3, 3 };

int formIndex (int form) noexcept { return std::clamp (form, 0, anzahlBauformen - 1); }

bool mitModus (int modus) noexcept { return modus >= 0 && modus < anzahlRezeptModi; }

// A NaN fails the comparison as well and becomes 0.
float nichtNegativ (float w) noexcept { return w > 0.0f ? w : 0.0f; }

float geschaerfterModusFaktor (const MotorWerte& werte, float wert) noexcept
{
    return nichtNegativ (werte.modusSchaerfen (wert));
}

/** The allowed list of a pick: every form passing the test and, with an active exclusion, not
    excluded. */
template <typename Test>
std::array<bool, anzahlBauformen> erlaubteFormen (const std::array<bool, anzahlBauformen>& ausgeschlossen,
                                                  Test&& test) noexcept
{
    std::array<bool, anzahlBauformen> erlaubt {};
    for (int i = 0; i < anzahlBauformen; ++i)
        erlaubt[static_cast<std::size_t> (i)] = test (i) && ! ausgeschlossen[static_cast<std::size_t> (i)];
    return erlaubt;
}
} // namespace

int bauformFamilie (int form) noexcept
{
    return familien[static_cast<std::size_t> (formIndex (form))];
}

// Multiplies the base weight by the glitch preference and the mode factor where they apply; a
// modus outside the table adds no factor. For formGlitch, weight 2, preference 1.5 and mode factor
// 0.5 give 1.5.
float bauformGewicht (const MotorWerte& werte, int form, int modus) noexcept
{
    const int f = formIndex (form);
    float w = werte.bf[f].gewicht;
    if (f == formGlitch && schalterAn (werte.vorliebeAn))
        w *= werte.vorliebeBauformGlitch;
    if (mitModus (modus))
        w *= geschaerfterModusFaktor (werte, werte.md[modus].bf[f]);
    return nichtNegativ (w);
}

int waehleBauformAus (const MotorWerte& werte, std::uint32_t& zustand,
                      const std::array<bool, anzahlBauformen>& erlaubt, int modus) noexcept
{
    std::array<float, anzahlBauformen> gewichte {};
    float summe = 0.0f;
    for (int i = 0; i < anzahlBauformen; ++i)
        if (erlaubt[static_cast<std::size_t> (i)])
        {
            gewichte[static_cast<std::size_t> (i)] = bauformGewicht (werte, i, modus);
            summe += gewichte[static_cast<std::size_t> (i)];
        }

    // With no positive weight the function returns -1 before drawing, so callers need a fallback.
    if (! (summe > 0.0f))
        return -1;
    return waehleGewichtet (zustand, gewichte);
}

void verteileSchichten (const MotorWerte& werte, std::uint32_t& zustand, BauformWahl& wahl) noexcept
{
    const int deckel = std::min (rezeptAnzahl (werte.kopien, 1, 6), rezeptAnzahl (werte.bfMaxSchichten, 1, 6));
    const int teilLo = rezeptAnzahl (werte.bfMischTeilLo, 1, 5);
    const int teilHi = rezeptAnzahl (werte.bfMischTeilHi, teilLo, 5);
    const int teile = std::clamp (wahl.bfTeile, 1, anzahlBauformTeile);
    const bool gemischt = teile >= 2;

    auto& k = wahl.bfKopien;
    for (int i = 0; i < teile; ++i)
    {
        const auto& zeile = werte.bf[formIndex (wahl.bfArt[static_cast<std::size_t> (i)])];
        int a = rezeptAnzahl (zeile.nLo, 1, 6);
        int b = rezeptAnzahl (zeile.nHi, a, 6);
        if (gemischt)
        {
            // In a mix the form's own range is pulled into teilLo..teilHi: 1..6 with limits 2..3
            // becomes 2..3.
            a = std::max (std::min (teilHi, a), teilLo);
            b = std::max (std::min (teilHi, b), a);
        }
        const float wurf = ziehe (zustand);
        // Equal shares for each count from a to b: with 2..4, a throw of 0.5 gives 2 + 1 = 3. The
        // min below keeps a throw of 1 from giving 5.
        const int n = a + static_cast<int> (wurf * static_cast<float> (b - a + 1));
        k[static_cast<std::size_t> (i)] = std::min (n, b);
    }
    if (! gemischt)
        k[1] = 0;

    const int wenigstens = rezeptAnzahl (werte.bfMinSchichten, 1, deckel);
    while (k[0] + k[1] < wenigstens)
    {
        // The smaller part grows first and a tie goes to part 0, so {2, 1} with a minimum of 5
        // becomes {2, 2}, then {3, 2}.
        const std::size_t i = (gemischt && k[1] < k[0]) ? 1 : 0;
        if (k[i] >= 6)
            break;
        ++k[i];
    }
    while (k[0] + k[1] > deckel)
    {
        const std::size_t i = k[1] > k[0] ? 1 : 0;
        // A part keeps at least one copy, even when the sum is still above deckel.
        if (k[i] <= 1)
            break;
        --k[i];
    }
    wahl.kopienZahl = std::min (k[0] + k[1], hoechsteKopienZahl);
}

void waehleGranularAnteil (const MotorWerte& werte, std::uint32_t& zustand, BauformWahl& wahl,
                           int ebene, int modus) noexcept
{
    wahl.granularZahl = 0;
    wahl.granularP = 0.0f;

    const int teile = std::clamp (wahl.bfTeile, 1, anzahlBauformTeile);
    float g = 0.0f;
    bool zweiMoeglich = false;
    for (int i = 0; i < teile; ++i)
    {
        const int f = formIndex (wahl.bfArt[static_cast<std::size_t> (i)]);
        if (werte.bf[f].gran > g)
            g = werte.bf[f].gran;
        // One part of either form is enough to allow a second granular layer.
        zweiMoeglich = zweiMoeglich || f == formFlaeche || f == formKlassisch;
    }
    if (! (g > 0.0f))
        return;

    const float l = static_cast<float> (std::max (ebene, 1));
    const float flachBis = std::max (werte.granFlachBis, 1.0f);
    float p = werte.granPFlach;
    if (! (flachBis >= l))
    {
        // Between the two levels the chance moves on a log scale: with flachBis 2, tiefAb 8 and
        // level 4 it lies halfway. Keeping tiefAb at least 1 above flachBis keeps the divisor from
        // being zero.
        const float tiefAb = std::max (werte.granTiefAb, flachBis + 1.0f);
        if (l >= tiefAb)
            p = werte.granPTief;
        else
            p = werte.granPFlach
                + (werte.granPTief - werte.granPFlach) * std::log (l / flachBis) / std::log (tiefAb / flachBis);
    }
    if (mitModus (modus))
        p = geschaerfterModusFaktor (werte, werte.md[modus].gran) * p;
    p = std::clamp (p, 0.0f, 1.0f);

    // Normalised over all forms, so the factors shift granular layers between forms without
    // changing how many there are overall.
    float summe = 0.0f;
    // Two forms of weight 1 with gran 1 and 3 give norm 2 / 4 = 0.5; a p of 0.2 then becomes 0.1
    // and 0.3, still 0.2 on average while granKorrektur is 1.
    float summeGran = 0.0f;
    for (const auto& zeile : werte.bf)
    {
        summe += zeile.gewicht;
        summeGran += zeile.gewicht * zeile.gran;
    }
    const float norm = summeGran > 0.000001f ? summe / summeGran : 1.0f;

    wahl.granularP = std::min (p * g * norm * werte.granKorrektur, 1.0f);
    if (ziehe (zustand) < wahl.granularP)
    {
        wahl.granularZahl = 1;
        if (zweiMoeglich && ziehe (zustand) < werte.granZweiP)
            wahl.granularZahl = 2;
    }
}

BauformWahl waehleBauformen (const MotorWerte& werte, std::uint32_t& zustand, int ebene,
                             const EbenenPlan* eltern, int modus, std::uint32_t ausschluss) noexcept
{
    BauformWahl wahl;

    // An exclusion that would leave nothing with weight is dropped for the whole call.
    ausschluss &= (1u << anzahlBauformen) - 1u;
    std::array<bool, anzahlBauformen> ausgeschlossen {};
    bool aktiv = false;
    if (ausschluss != 0)
    {
        // Weighs only the forms that would remain, with the mode applied; at zero, ausgeschlossen
        // stays all false.
        float summe = 0.0f;
        for (int i = 0; i < anzahlBauformen; ++i)
            if ((ausschluss & (1u << i)) == 0)
                summe += bauformGewicht (werte, i, modus);
        aktiv = summe > 0.0f;
        if (aktiv)
            for (int i = 0; i < anzahlBauformen; ++i)
                ausgeschlossen[static_cast<std::size_t> (i)] = (ausschluss & (1u << i)) != 0;
    }
    // The parent's form codes arrive here unclamped, so the range is checked before indexing.
    const auto istAusgeschlossen = [&] (int form) {
        return form >= 0 && form < anzahlBauformen && ausgeschlossen[static_cast<std::size_t> (form)];
    };

    int erste = -1;
    bool mischungBehalten = false;

    if (eltern == nullptr)
    {
        erste = waehleBauformAus (werte, zustand, erlaubteFormen (ausgeschlossen, [] (int) { return true; }), modus);
        wahl.wahlArt = 0;
    }
    else
    {
        const int p = eltern->bauformWahl.bfArt[0];
        const int q = eltern->bauformWahl.bfArt[1];
        const bool elternGemischt = eltern->bauformWahl.bfTeile >= 2;
        const auto nichtP = [p] (int i) { return i != p; };

        // One throw decides between jump, change and keep: with bfSprungP 0.1 and bfWechselP 0.2,
        // below 0.1 jumps, from there to below 0.3 changes, and the rest keeps the form unless it
        // is excluded.
        const float wurf = ziehe (zustand);
        if (wurf < werte.bfSprungP)
        {
            const int familie = bauformFamilie (p);
            erste = waehleBauformAus (werte, zustand,
                                      erlaubteFormen (ausgeschlossen, [&] (int i) {
                                          // The parent's second form counts only when the parent
                                          // was mixed.
                                          return bauformFamilie (i) != familie && i != p && ! (elternGemischt && i == q);
                                      }),
                                      modus);
            wahl.wahlArt = 3;
        }
        else if (wurf < werte.bfSprungP + werte.bfWechselP)
        {
            erste = waehleBauformAus (werte, zustand, erlaubteFormen (ausgeschlossen, nichtP), modus);
            wahl.wahlArt = 2;
        }
        else if (istAusgeschlossen (p) || (elternGemischt && istAusgeschlossen (q)))
        {
            erste = waehleBauformAus (werte, zustand, erlaubteFormen (ausgeschlossen, nichtP), modus);
            wahl.wahlArt = 2;
        }
        else
        {
            wahl.wahlArt = 1;
            erste = p;
            if (elternGemischt && ziehe (zustand) < werte.bfMischBleibtP)
            {
                // The parent's pair is taken over whole, which skips the mixing draw below.
                wahl.bfArt = { p, q };
                wahl.bfTeile = 2;
                mischungBehalten = true;
            }
        }
    }

    if (! mischungBehalten)
    {
        // The parent's form may have been the only one left with weight, so the retry lets it back
        // in but still honours the exclusion.
        if (erste < 0 && aktiv)
            erste = waehleBauformAus (werte, zustand, erlaubteFormen (ausgeschlossen, [] (int) { return true; }), modus);
        if (erste < 0)
            erste = formKlassisch;
        wahl.bfArt[0] = erste;
        wahl.bfTeile = 1;

        float mischen = werte.bfMischP;
        if (mitModus (modus))
            mischen *= geschaerfterModusFaktor (werte, werte.md[modus].mischen);
        mischen = std::clamp (mischen * werte.strangeWurfFaktor(), 0.0f, 1.0f);
        if (ziehe (zustand) < mischen)
        {
            const int zweite = waehleBauformAus (werte, zustand,
                                                 erlaubteFormen (ausgeschlossen, [erste] (int i) { return i != erste; }),
                                                 modus);
            // Without a weighted second form the choice stays single.
            if (zweite >= 0)
            {
                wahl.bfArt[1] = zweite;
                wahl.bfTeile = 2;
            }
        }
    }

    verteileSchichten (werte, zustand, wahl);
    waehleGranularAnteil (werte, zustand, wahl, ebene, modus);
    return wahl;
}
} // namespace kvo::rek
