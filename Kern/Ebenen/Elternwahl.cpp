// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Elternwahl.h"

#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo::rek
{
namespace
{
    // Chooses the copies of a judged layer that become parents of the next level. waehleEltern
    // gathers the clean copies, draws how many parents it wants, then picks them one by one, with
    // gewichtVon weighing the remaining candidates anew against those already picked. If that
    // yields too few, judged copies with the lowest penalty fill up. All chance comes from one
    // generator state begun by elternStrom, so adding, dropping or reordering a draw changes the
    // parents that a given seed produces.
    bool istFlaeche (int aufgabe) noexcept
    {
        // wolke, gran_delay and knackig smear alike: two of them never parent one level
        return aufgabe == 3 || aufgabe == 5 || aufgabe == 6;
    }

    // The comparison is false for NaN, so NaN and negative values give 0; 1.7 gives 1.
    double zwischenNullUndEins (double x) noexcept
    {
        return x > 0.0 ? std::min (x, 1.0) : 0.0;
    }

    // Reversed copies (and copies without a recipe) stay out, unless that would leave none.
    void ohneRueckwaerts (std::vector<int>& liste, const std::vector<KopieRezept>& rezepte, const MotorWerte& werte)
    {
        if (! ueberHalb (werte.reverseNieElternAn) || liste.empty())
            return;
        std::vector<int> vorwaerts;
        for (const int i : liste)
            if (static_cast<std::size_t> (i) < rezepte.size() && ! rezepte[static_cast<std::size_t> (i)].rueckwaerts)
                vorwaerts.push_back (i);
        if (! vorwaerts.empty())
            liste = std::move (vorwaerts);
    }

    // Every match with a parent multiplies again, so a trait shared with two parents counts twice.
    // With gleicheAufgabeF 0.5 and gleicheRolleF 0.8, one parent sharing both leaves 0.4. While no
    // parent is chosen, each candidate weighs 1 and the first pick favours none.
    float gewichtVon (int kandidat, const std::vector<std::int32_t>& eltern, const std::vector<KopieRezept>& rezepte,
                      const MotorWerte& werte, int ebene)
    {
        if (static_cast<std::size_t> (kandidat) >= rezepte.size())
            return 1.0f;
        const auto& k = rezepte[static_cast<std::size_t> (kandidat)];
        float w = 1.0f;
        // Union of the parents' origin bits. If it is 0110, a candidate with 0010 brings nothing
        // new and is held back below, while 1010 is not.
        std::uint32_t vertreten = 0;
        for (const int p : eltern)
        {
            if (static_cast<std::size_t> (p) >= rezepte.size())
                continue;
            const auto& e = rezepte[static_cast<std::size_t> (p)];
            vertreten |= e.herkunft;
            if (istFlaeche (k.aufgabe) && istFlaeche (e.aufgabe))
                w = 0.0f;
            if (k.aufgabe == e.aufgabe)
                w *= werte.gleicheAufgabeF;
            if (k.frequenzRolle == e.frequenzRolle)
                w *= werte.gleicheRolleF;
            if (k.registerStand == e.registerStand)
                w *= werte.gleicheLageF;
        }

        // A copy whose one-shots the parents already carry is held back, most at the first levels.
        if (ueberHalb (werte.herkunftSchutzAn) && k.herkunft != 0 && w > 0.0f && (k.herkunft & ~vertreten) == 0)
        {
            const double rest = zwischenNullUndEins (werte.herkunftSchutzRest);
            // At least 2, so the divisor in the next step is no smaller than 1.
            const double bis = std::max (static_cast<double> (werte.herkunftSchutzBis), 2.0);
            // Runs from 0 at level 1 to 1 at level herkunftSchutzBis. With herkunftSchutzBis 5,
            // herkunftSchutzRest 0.2 and herkunftSchutzF 0.5, the weight is multiplied by 0.5 at
            // level 1, 0.7 at level 3 and 0.9 from level 5 on.
            const double anteil = zwischenNullUndEins ((ebene - 1.0) / (bis - 1.0));
            const double d = static_cast<double> (werte.herkunftSchutzF) * (1.0 + (rest - 1.0) * anteil);
            const double faktor = 1.0 - d;
            w = static_cast<float> (w * (faktor > 0.0 ? faktor : 0.0));
        }
        // A NaN weight also becomes 0, which keeps it out of the sum in waehleEltern.
        return w > 0.0f ? w : 0.0f;
    }
} // namespace

std::uint32_t elternStrom (std::uint32_t saat, int ebene) noexcept
{
    // The level enters the hash beside the seed so that levels sharing a seed start from different
    // inputs. The unsigned arithmetic wraps modulo 2^32 by definition.
    return hashWeg ({ wortMischen (saat), static_cast<std::uint32_t> (ebene) * 0x360D5A3Fu + 0x1A5A5658u,
                      0x821A1B00u });
}

std::vector<std::int32_t> waehleEltern (int kopienZahl, int ebene, std::uint32_t saat,
                                        const std::vector<KopieRezept>& rezepte,
                                        const std::vector<KopieUrteil>& urteile, const MotorWerte& werte)
{
    std::vector<std::int32_t> eltern;
    kopienZahl = std::max (kopienZahl, 0);
    // Copies without a verdict entry are left out. The clamp before this matters, because a
    // negative count cast to size_t would become huge.
    const int beurteilt = static_cast<int> (std::min (static_cast<std::size_t> (kopienZahl), urteile.size()));

    std::vector<int> kandidaten;
    // An empty text alone does not show that a copy was judged, so geprueft is asked as well.
    for (int i = 0; i < beurteilt; ++i)
        if (urteile[static_cast<std::size_t> (i)].geprueft && urteile[static_cast<std::size_t> (i)].text.isEmpty())
            kandidaten.push_back (i);
    ohneRueckwaerts (kandidaten, rezepte, werte);

    std::uint32_t zustand = elternStrom (saat, ebene);
    // The number of recipes, not kopienZahl, sets the wish: one recipe gives 1 parent without
    // using a draw, two give 1 or 2, more give 2 or 3.
    const std::size_t teilZahl = std::max<std::size_t> (rezepte.size(), 1);
    int h = 1;
    if (teilZahl == 2)
        h = ziehe (zustand) < werte.elternEinsBeiZweiP ? 1 : 2;
    else if (teilZahl > 2)
        h = ziehe (zustand) < werte.dreiElternP ? 3 : 2;

    const auto gewollt = std::min (kandidaten.size(), static_cast<std::size_t> (h));
    std::vector<float> gewichte (kandidaten.size());
    while (eltern.size() < gewollt)
    {
        float summe = 0.0f;
        for (std::size_t c = 0; c < kandidaten.size(); ++c)
        {
            const bool gewaehlt = std::find (eltern.begin(), eltern.end(), kandidaten[c]) != eltern.end();
            // Zero for copies already chosen rules out duplicates. The others are weighed again
            // each round because the last pick changed what counts as similar.
            gewichte[c] = gewaehlt ? 0.0f : gewichtVon (kandidaten[c], eltern, rezepte, werte, ebene);
            summe += gewichte[c];
        }
        // Every remaining candidate has been ruled out; the list may stay shorter than wanted.
        if (! (summe > 0.0f))
            break;

        int nr = gewichtetAusWurf (ziehe (zustand), gewichte);
        if (nr < 0)
        {
            // Rounding left the target unreached: the last copy that still weighs anything.
            for (std::size_t c = 0; c < gewichte.size(); ++c)
                if (gewichte[c] > 0.0f)
                    nr = static_cast<int> (c);
        }
        // The positive sum guarantees a candidate with weight, so nr is a valid index even after
        // the rounding case.
        eltern.push_back (kandidaten[static_cast<std::size_t> (nr)]);
    }

    // The top-up aims for two at most: h 3 with 5 copies needs 2, while h 1 or a single copy needs
    // 1. A third parent can come from the weighted draw alone.
    const auto mindest = static_cast<std::size_t> (std::min ({ h, 2, kopienZahl }));
    if (eltern.size() < mindest)
    {
        // The text is not asked here, so judged copies with a verdict qualify too.
        std::vector<int> vorrat;
        for (int j = 0; j < beurteilt; ++j)
            if (urteile[static_cast<std::size_t> (j)].geprueft
                && std::find (eltern.begin(), eltern.end(), j) == eltern.end())
                vorrat.push_back (j);
        ohneRueckwaerts (vorrat, rezepte, werte);

        // A penalty that is not a number ranks last rather than breaking the order.
        const auto rang = [&urteile] (int j) {
            const float s = urteile[static_cast<std::size_t> (j)].strafe;
            return std::isnan (s) ? std::numeric_limits<float>::infinity() : s;
        };
        // Stable, so equal penalties keep copy order: penalties 2, NaN, 2, 1 rank the copies 3, 0,
        // 2, 1.
        std::stable_sort (vorrat.begin(), vorrat.end(), [&rang] (int a, int b) { return rang (a) < rang (b); });
        for (std::size_t v = 0; v < vorrat.size() && eltern.size() < mindest; ++v)
            eltern.push_back (vorrat[v]);
    }
    return eltern;
}
} // namespace kvo::rek
