// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Rezept/KopieQuellen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kern/Rezept/PlanerZufall.h"

namespace kvo::rek
{
namespace
{
// The origin mask has 32 bits, and a shift beyond bit 31 would be undefined.
constexpr int hoechstesHerkunftsBit = 31;

// Leaves quellePlatz alone and sets only the parent link and, where known, the origins.
void liesElternteil (KopieRezept& kopie, int id, const EbenenPlan* eltern) noexcept
{
    kopie.quelle = 1;
    kopie.elternteil = id;
    // Without the parent's plan (or with an id it does not know) the copy keeps the origins it had.
    if (eltern != nullptr && id >= 0 && static_cast<std::size_t> (id) < eltern->kopien.size())
        kopie.herkunft = eltern->kopien[static_cast<std::size_t> (id)].herkunft;
}

/** Share of the copies of a layer that read a fresh one-shot. */
float frischAnteil (const MotorWerte& w, int ebene) noexcept
{
    const float vorliebe = schalterAn (w.vorliebeAn) ? w.vorliebeOriginal : 1.0f;
    // The floor of 1 under the neutral value prevents a division by zero.
    const float q = std::clamp (w.strange / std::max (w.strangeNeutral, 1.0f), 0.2f, 3.0f);
    // The exponent sets how strongly strange counts: 0 gives 1 and so no influence, 1 gives q
    // itself.
    const float hub = std::clamp (std::pow (q, std::clamp (w.strangeHubFrisch, 0.0f, 3.0f)), 0.1f, 3.0f);
    float t = hub * vorliebe;

    const auto l = static_cast<float> (ebene);
    if (ebene <= 2)
    {
        t *= w.origAnteilFlach;
    }
    else
    {
        // At least 3, so log (bis / 2) below is positive and can be divided by.
        const float bis = std::max (w.origBis, 3.0f);
        // Moves from the flat to the deep share along the logarithm of the level. With bis 8,
        // level 4 gives log 2 / log 4 = 0.5, halfway between the two; at level 2 the curve would
        // meet the flat share.
        const float v = l < bis ? w.origAnteilFlach
                                      + (w.origAnteilTief - w.origAnteilFlach) * std::log (l / 2.0f) / std::log (bis / 2.0f)
                                : w.origAnteilTief;
        t *= v;
    }
    return std::min (t, 0.9f);
}

/** Gives slots that no copy carries any more a place of their own, on copies whose origins the
    other copies all carry as well. Draws nothing. */
void fehlendeNachholen (const MotorWerte& w, std::vector<KopieRezept>& kopien, int ebene, int platzZahl)
{
    std::uint32_t gedeckt = 0;
    for (const auto& k : kopien)
        gedeckt |= k.herkunft;

    std::vector<int> fehlend;
    // Slots from 31 on share one bit and cannot be told apart, so the search ends at slot 31.
    const int bisPlatz = std::min (platzZahl, hoechstesHerkunftsBit + 1);
    for (int p = 0; p < bisPlatz; ++p)
        if ((gedeckt & herkunftsBit (p)) == 0)
            fehlend.push_back (p);
    if (fehlend.empty())
        return;

    const auto klemme01 = [] (double x) { return std::clamp (x, 0.0, 1.0); };
    // Depth is 0 at level 1 and reaches 1 at herkunftSchutzBis, which is held to at least 2 so the
    // divisor stays positive.
    const double tiefe = klemme01 ((static_cast<double> (ebene) - 1.0)
                                   / (std::max (static_cast<double> (w.herkunftSchutzBis), 2.0) - 1.0));
    // The share of missing slots to restore falls from 1 to herkunftSchutzRest with depth. With a
    // rest of 0.2 and protection up to level 5, level 3 gives depth 0.5 and a share of 0.6, so 3
    // of 5 missing slots return.
    const double anteil = (klemme01 (static_cast<double> (w.herkunftSchutzRest)) - 1.0) * tiefe + 1.0;
    const auto zahl = static_cast<long> (fehlend.size());
    const long quote = std::clamp (std::lround (anteil * static_cast<double> (zahl)), 0L, zahl);

    const int n = static_cast<int> (kopien.size());
    const bool vonVorn = ueberHalb (w.frischeVonVorn);
    long vergeben = 0;
    for (int schritt = 0; schritt < n && vergeben < quote; ++schritt)
    {
        const int i = vonVorn ? schritt : n - 1 - schritt;
        auto& kopie = kopien[static_cast<std::size_t> (i)];
        // Only parent readers with known origins can be converted; copies that already read a slot
        // stay as they are.
        if (kopie.quelle != 1 || kopie.herkunft == 0)
            continue;

        // Rebuilt for each candidate because earlier conversions change the masks. Otherwise two
        // copies that cover each other's slots could both be converted and lose them.
        std::uint32_t andere = 0;
        for (int j = 0; j < n; ++j)
            if (j != i)
                andere |= kopien[static_cast<std::size_t> (j)].herkunft;
        if ((kopie.herkunft & ~andere) != 0)
            continue; // the only carrier of some slot stays

        // Missing slots are handed out in ascending order; vergeben stays below quote, which never
        // exceeds the list's size.
        const int platz = fehlend[static_cast<std::size_t> (vergeben)];
        kopie.quelle = 0;
        kopie.elternteil = -1;
        kopie.quellePlatz = platz;
        kopie.herkunft = herkunftsBit (platz);
        ++vergeben;
    }
}
} // namespace

std::uint32_t herkunftsBit (int platz) noexcept
{
    return 1u << std::clamp (platz, 0, hoechstesHerkunftsBit);
}

void nimmOriginal (KopieRezept& kopie, int platzZahl, std::uint32_t& zustand, int zwangsPlatz) noexcept
{
    kopie.quelle = 0;
    kopie.elternteil = -1;
    int platz = 0;
    if (platzZahl >= 2)
        platz = waehleIndex (zustand, platzZahl);
    // The draw above is made even under a forced slot, so forcing changes no later draw.
    if (zwangsPlatz >= 0 && platzZahl > 1)
        platz = std::min (zwangsPlatz, platzZahl - 1);
    kopie.quellePlatz = platz;
    kopie.herkunft = herkunftsBit (platz);
}

// Tasks must be assigned before this runs, because the choice of the first fresh copy looks for
// the anchor by its task.
void verteileQuellen (const MotorWerte& w, std::uint32_t& zustand, EbenenPlan& plan, int ebene, int platzZahl,
                      std::span<const int> elternIds, int frischZahl, const EbenenPlan* eltern, int zwangsPlatz)
{
    auto& kopien = plan.kopien;
    const int n = static_cast<int> (kopien.size());
    const int l = std::max (ebene, 1);

    if (l <= 1 || elternIds.empty())
    {
        for (auto& k : kopien)
            nimmOriginal (k, platzZahl, zustand, zwangsPlatz);

        // Spreads the copies over the slots, counting up from the first copy's slot: start 2 with
        // 3 slots gives 2, 0, 1, 2. This replaces the other copies' drawn or forced slots, but
        // their draws have been made.
        if (ueberHalb (w.ebene1JeOneShot) && platzZahl > 1 && n > 0)
        {
            const int p0 = kopien.front().quellePlatz;
            for (int i = 0; i < n; ++i)
            {
                auto& k = kopien[static_cast<std::size_t> (i)];
                // The sum is formed in 64 bits so that it cannot overflow before the remainder is
                // taken.
                k.quellePlatz = static_cast<int> ((static_cast<long long> (p0) + i) % platzZahl);
                k.herkunft = herkunftsBit (k.quellePlatz);
            }
        }
        return;
    }

    const int idZahl = static_cast<int> (elternIds.size());
    if (n == 1)
    {
        auto& k = kopien.front();
        // The draw stands first so that it happens even when frischZahl already decides; swapping
        // the operands would skip it and shift all later draws.
        if (trifft (w.soloOriginalP, ziehe (zustand)) || frischZahl > 0)
            nimmOriginal (k, platzZahl, zustand, zwangsPlatz);
        else
            liesElternteil (k, elternIds[static_cast<std::size_t> (waehleIndex (zustand, idZahl))], eltern);
        return;
    }
    if (n < 2)
        return;

    // How many copies read a fresh one-shot: the share, with its fraction as a chance.
    const float x = static_cast<float> (n) * frischAnteil (w, l);
    // For x = 2.3 the count is 2, and a draw below 0.3 makes it 3.
    const float ganz = std::trunc (x);
    int k = ganz >= 1.0f ? static_cast<int> (ganz) : 0;
    if (x - ganz > ziehe (zustand))
        ++k;
    // The upper limit overrides even frischZahl, so at least one copy is left to read the parent
    // at this stage.
    k = std::clamp (std::max (k, frischZahl), 0, n - 1);

    std::vector<bool> frisch (static_cast<std::size_t> (n), false);
    std::vector<int> gewaehlt;
    if (k >= 1)
    {
        const auto anker = std::find_if (kopien.begin(), kopien.end(), [] (const KopieRezept& c) { return c.aufgabe == 0; });
        int erste = 0;
        // Without an anchor the chance is not drawn at all, since the first condition already
        // fails.
        if (anker != kopien.end() && trifft (w.ankerOriginalP, ziehe (zustand)))
            erste = static_cast<int> (anker - kopien.begin());
        else
            erste = waehleIndex (zustand, n);
        // gewaehlt keeps the order of the picks, in which the slots are drawn later; frisch
        // answers whether a copy is taken.
        gewaehlt.push_back (erste);
        frisch[static_cast<std::size_t> (erste)] = true;

        while (static_cast<int> (gewaehlt.size()) < k)
        {
            const int i = waehleIndex (zustand, n);
            if (frisch[static_cast<std::size_t> (i)])
                break; // a repeated pick ends the choosing: fewer fresh copies this time
            gewaehlt.push_back (i);
            frisch[static_cast<std::size_t> (i)] = true;
        }
    }
    // Slots are drawn only after all picks are complete; merging the two loops would change the
    // order of the draws.
    for (const int i : gewaehlt)
        nimmOriginal (kopien[static_cast<std::size_t> (i)], platzZahl, zustand, zwangsPlatz);

    // The others read the parent: its ids in turn, shuffled.
    std::vector<int> leser;
    for (int i = 0; i < n; ++i)
        if (! frisch[static_cast<std::size_t> (i)])
            leser.push_back (i);
    std::vector<int> ids (leser.size());
    // Dealing the ids in turn keeps their use even to within one entry: 5 readers and ids 0, 1, 2
    // give 0, 1, 2, 0, 1 before the shuffle.
    for (std::size_t j = 0; j < ids.size(); ++j)
        ids[j] = elternIds[j % static_cast<std::size_t> (idZahl)];
    // Swaps from the back with a partner at or before i; the range i + 1 lets an entry stay where
    // it is.
    for (int i = static_cast<int> (ids.size()) - 1; i >= 1; --i)
        std::swap (ids[static_cast<std::size_t> (i)], ids[static_cast<std::size_t> (waehleIndex (zustand, i + 1))]);
    for (std::size_t j = 0; j < leser.size(); ++j)
        liesElternteil (kopien[static_cast<std::size_t> (leser[j])], ids[j], eltern);

    // Has to run last, as it compares the final origins of all copies.
    if (ueberHalb (w.frischeFuerFehlende) && platzZahl > 1)
        fehlendeNachholen (w, kopien, l, platzZahl);
}
} // namespace kvo::rek
