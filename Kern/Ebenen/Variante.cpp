// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Variante.h"

#include "Kern/Ebenen/EbenenPruefung.h"
#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/Elternwahl.h"
#include "Kern/Ebenen/KopieKette.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/PrioritaetZurueck.h"
#include "Kern/Ebenen/RezeptFormen.h"
#include "Kern/Rezept/EbenenPlaner.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace kvo::rek
{
namespace
{
    using effekt::earCandy, effekt::ensemble, effekt::kreuzen;
    constexpr int faerbungWow = automationsZiel::wow, faerbungSaettigung = automationsZiel::saettigung;

    // Equal temperament with note 69 at 440 Hz: 57 gives 220 Hz, 60 about 261.6 Hz.
    double grundHzAus (std::int32_t wurzel) noexcept
    {
        return 440.0 * std::pow (2.0, (static_cast<double> (wurzel) - 69.0) / 12.0);
    }

    /** 10 * log10 of the sum of the channels' mean squares; a clear or empty part is -300. */
    double teilPegelDb (const juce::AudioBuffer<float>& teil) noexcept
    {
        double p = 0.0;
        const int n = teil.getNumSamples();
        if (n > 0 && ! teil.hasBeenCleared())
            for (int k = 0; k < teil.getNumChannels(); ++k)
            {
                const float* d = teil.getReadPointer (k);
                double summe = 0.0;
                for (int i = 0; i < n; ++i)
                    summe += static_cast<double> (d[i]) * d[i];
                p += summe / n;
            }
        // The tiny addend keeps log10 away from zero and sets the floor of -300, on which the -299
        // test in ersetzeStumme relies. Two channels with a mean square of 0.25 each give 0.5,
        // about -3 dB.
        return 10.0 * std::log10 (p + 1e-30);
    }

    // Both render passes of rechneVariante go through here, so they differ only in l.plan and
    // nurKopien. The results land in l.klang and l.teile.
    void rendereAlle (const Rechenkontext& kontext, FertigeEbene& l, const MotorWerte& werte,
                      const QuellenSicht& quellen, const FertigeEbene& eltern, std::int32_t wurzel,
                      const std::vector<int>* nurKopien)
    {
        rendereEbene (kontext, l, werte, quellen, eltern.klang, eltern.teile, wurzel, l.klang, l.teile, nurKopien);
    }
} // namespace

double kopieKostenMs (const KopieRezept& k) noexcept
{
    // A factor below 1 costs as much as 1, and without stretching the factor is ignored.
    const double s = k.strecken ? std::max (static_cast<double> (k.streckFaktor), 1.0) : 1.0;
    double kosten = k.strecken ? 48.0 + 162.0 * s : 48.0;
    if (k.fxAn[earCandy])
        kosten += 294.0;
    if (k.fxAn[kreuzen])
        kosten += 372.0;
    if (k.fxAn[ensemble])
        kosten += 72.0;
    if (k.aufgabe == aufgabe::wolke || k.aufgabe == aufgabe::granDelay || k.aufgabe == aufgabe::knackig)
        kosten += 39.0;
    // Either colouring or both cost the same, but the amount grows with the stretch. Capping a
    // stretch of 4 at 2 thus saves 324 ms of stretching and, on a coloured copy, another 732 ms.
    if (k.faerbung[faerbungWow] || k.faerbung[faerbungSaettigung])
        kosten += 366.0 * s;
    return kosten;
}

void kuerzeNachBudget (EbenenPlan& plan, const MotorWerte& werte) noexcept
{
    const double budget = werte.budgetKopieMs;
    if (! (budget > 0.0))
        return;
    // Each round makes one cut and then estimates all copies again, because the cut may have made
    // another copy the most expensive.
    for (int runde = 0; runde < 64; ++runde)
    {
        KopieRezept* teuerste = nullptr;
        double hoechste = 0.0;
        for (auto& k : plan.kopien)
        {
            if (k.stumm)
                continue;
            const double kosten = kopieKostenMs (k);
            // The strict comparison lets the first copy win a tie, so the same plan is cut the
            // same way each time.
            if (teuerste == nullptr || kosten > hoechste)
            {
                teuerste = &k;
                hoechste = kosten;
            }
        }
        if (teuerste == nullptr || budget >= hoechste)
            return;
        // Example with a budget of 500: stretch 3 with both kreuzen and earCandy costs 48 + 486 +
        // 372 + 294 = 1200. Without kreuzen it is 828, without earCandy 534, and with the stretch
        // at 2 it is 372, which fits.
        auto& k = *teuerste;
        if (k.fxAn[kreuzen])
            k.fxAn[kreuzen] = false;
        else if (k.fxAn[earCandy])
            k.fxAn[earCandy] = false;
        else if (k.strecken && k.streckFaktor > 2.001f)
            k.streckFaktor = 2.0f;
        else if (k.fxAn[ensemble])
            k.fxAn[ensemble] = false;
        else
            return;
    }
}

// Works on the levels in l.teile, so the layer must have been rendered. Only the recipes change;
// the old audio stays in l.teile until the caller renders again, for which it gets the indices.
std::vector<int> ersetzeStumme (FertigeEbene& l, const MotorWerte& werte, int oneShotZahl)
{
    auto& kopien = l.plan.kopien;
    const int n = static_cast<int> (std::min (kopien.size(), l.teile.size()));
    const int hoechstens = wz::geprueft (std::round (werte.ersatzStummMax), 0, n);
    std::vector<int> ersetzt;
    if (! schalterAn (werte.ersatzStummAn) || oneShotZahl < 2 || hoechstens < 1 || n < 2)
        return ersetzt;

    // fmax passes over a NaN setting, so the distance is at least 6 dB in that case too.
    const double abstand = std::fmax (static_cast<double> (werte.ersatzStummDb), 6.0);
    // The limit of 32 keeps the shift 1u << wenigste below the width of the mask.
    const int q = std::min (oneShotZahl, 32);
    std::vector<double> pegel (static_cast<std::size_t> (n));
    for (int c = 0; c < n; ++c)
        pegel[static_cast<std::size_t> (c)] = teilPegelDb (l.teile[static_cast<std::size_t> (c)]);

    double oben = -300.0;
    for (int c = 0; c < n; ++c)
        if (! kopien[static_cast<std::size_t> (c)].stumm)
            oben = std::max (oben, pegel[static_cast<std::size_t> (c)]);
    // Nothing audible among the copies that are not muted: there is no level to compare against.
    if (oben <= -299.0)
        return ersetzt;
    const double schwelle = oben - abstand;

    // The model must be an audible anchor itself. Being above the threshold, it is never replaced
    // in the loop below.
    int bezug = -1;
    for (int c = 0; c < n; ++c)
    {
        const auto& k = kopien[static_cast<std::size_t> (c)];
        const double p = pegel[static_cast<std::size_t> (c)];
        if (! k.stumm && k.aufgabe == aufgabe::anker && p > schwelle
            && (bezug < 0 || p > pegel[static_cast<std::size_t> (bezug)]))
            bezug = c;
    }
    if (bezug < 0)
        return ersetzt;

    // Sums the power each one-shot already contributes. Only copies with a single origin bit
    // count, since a mixture cannot be assigned to one: mask 0b100 goes to entry 2, and bits
    // beyond the range go to the last entry.
    std::vector<double> energie (static_cast<std::size_t> (q), 0.0);
    for (int c = 0; c < n; ++c)
    {
        const auto h = kopien[static_cast<std::size_t> (c)].herkunft;
        const double p = pegel[static_cast<std::size_t> (c)];
        if (p > schwelle && std::popcount (h) == 1)
            energie[static_cast<std::size_t> (std::min (std::countr_zero (h), q - 1))] += std::pow (10.0, p / 10.0);
    }

    const KopieRezept vorbild = kopien[static_cast<std::size_t> (bezug)];
    for (int c = 0; c < n && static_cast<int> (ersetzt.size()) < hoechstens; ++c)
    {
        auto& k = kopien[static_cast<std::size_t> (c)];
        if (k.stumm || pegel[static_cast<std::size_t> (c)] > schwelle)
            continue;
        const auto wenigste = static_cast<int> (std::min_element (energie.begin(), energie.end()) - energie.begin());
        // The assignment below overwrites the whole recipe, so the copy's own lage has to be saved
        // first and put back afterwards.
        const int lage = k.lage;
        k = vorbild;
        k.quelle = 0;
        k.elternteil = -1;
        k.quellePlatz = wenigste;
        k.herkunft = 1u << wenigste;
        k.lage = lage;
        // The new copy is not rendered yet, so it is booked as if it came out 6 dB under the
        // loudest. Otherwise every replacement would pick the same one-shot: with energies 0.05,
        // 0, 0 the first takes entry 1 and the second entry 2.
        energie[static_cast<std::size_t> (wenigste)] += std::pow (10.0, (oben - 6.0) / 10.0);
        ersetzt.push_back (c);
    }
    return ersetzt;
}

// Runs for several copies at once. It is the caller's duty to size l.urteile beforehand, as each
// call writes to its own entry.
void pruefeKopie (const Prueflauf& lauf, int index)
{
    auto& l = lauf.ebene;
    const auto i = static_cast<std::size_t> (index);
    const auto& k = l.plan.kopien[i];
    const auto* quelle = quelleFuer (k, lauf.werte, lauf.quellen, lauf.eltern.teile);
    const auto niedrig = PrioritaetZurueck::senke (ueberHalb (lauf.werte.fadenNiedrigAn));

    const auto& teil = l.teile[i];
    // Stays at 0 dB when there is no source or the source is practically silent, where a ratio
    // would mean nothing. Otherwise a source at 0.1 and a copy at 0.05 give about -6 dB.
    double pegel = 0.0;
    if (quelle != nullptr)
    {
        const double bezug = mess::effektivwert (*quelle);
        if (bezug >= 1e-9)
            pegel = 20.0 * std::log10 (std::max (mess::effektivwert (teil), 1e-9) / bezug);
    }
    l.urteile[i] = urteilText (lauf.kontext.rate, teil, k, lauf.werte, pegel);
}

// The steps build on each other: plan, cut to the budget, render, replace silent copies and render
// again, judge, choose parents. After a stop the returned layer is filled only as far as the work
// got, so the caller has to check for the stop before using it.
FertigeEbene rechneVariante (const Rechenkontext& kontext, const MotorWerte& werte, const QuellenSicht& quellen,
                             const FertigeEbene& eltern, std::int32_t saat, std::int32_t ebene, std::int32_t vorschlag,
                             std::int32_t wurzel, double bpm, const juce::AudioBuffer<float>& original,
                             std::int32_t frischeKopien, std::span<const std::uint32_t> kennungen,
                             const FertigeEbene* vorgabe, std::uint32_t meiden, std::int32_t oneShot)
{
    FertigeEbene l;
    if (vorgabe != nullptr)
    {
        // A reused plan takes on this layer's number and seed, but still passes through the budget
        // and the replacement below.
        l.plan = vorgabe->plan;
        l.plan.ebene = ebene;
        l.plan.saat = static_cast<std::uint32_t> (saat);
    }
    else
    {
        // Only the planner sees the shaped recipe; every later step reads werte itself.
        MotorWerte geformt;
        const MotorWerte* planWerte = &werte;
        if (rezeptFormen (werte))
        {
            geformt = formeRezept (werte, static_cast<std::uint32_t> (saat), ebene);
            planWerte = &geformt;
        }
        // A parent of 64 samples or fewer counts as none, so the planner gets no parent plan. The
        // layer check further down uses the same limit.
        const bool mitEltern = eltern.klang.getNumSamples() > 64;
        l.plan = planeEbene (*planWerte, static_cast<std::uint32_t> (saat), ebene, mitEltern ? &eltern.plan : nullptr,
                             vorschlag, std::max (static_cast<int> (quellen.size()), 1), bpm, eltern.eltern,
                             static_cast<float> (grundHzAus (wurzel)), frischeKopien, kennungen, meiden, oneShot);
    }
    if (kontext.sollHalten())
        return l;

    kuerzeNachBudget (l.plan, werte);

    rendereAlle (kontext, l, werte, quellen, eltern, wurzel, nullptr);
    if (kontext.sollHalten())
        return l;

    const auto ersetzt = ersetzeStumme (l, werte, static_cast<int> (quellen.size()));
    if (! ersetzt.empty())
    {
        // With ersatzNurNeuAn the kept copies are finished a second time along with the new ones.
        rendereAlle (kontext, l, werte, quellen, eltern, wurzel, ueberHalb (werte.ersatzNurNeuAn) ? &ersetzt : nullptr);
        if (kontext.sollHalten())
            return l;
    }

    const int n = static_cast<int> (std::min (l.plan.kopien.size(), l.teile.size()));
    // Sized before the tasks start, because they write their entries concurrently and the vector
    // must not reallocate.
    l.urteile.assign (static_cast<std::size_t> (n), KopieUrteil());
    const Prueflauf lauf { l, quellen, eltern, werte, kontext };
    const bool mitEltern = eltern.klang.getNumSamples() > 64;
    // The layer check reads only the finished layer, so it runs beside the copy verdicts; as the
    // longest of them it goes first. The verdicts share the background threads with the renders
    // of variants computed beside this one.
    const auto pruefer = teileAufgaben (kontext, werte, n + 1);
    // Index 0 is the layer check and index i judges copy i - 1, so 3 copies make 4 tasks. Task 0
    // writes l.ergebnis and the others their own verdicts, so no two tasks write the same object.
    arbeiteVerteilt (kontext, pruefer.aufgaben, n + 1, [&] (int i) {
        if (i > 0)
            pruefeKopie (lauf, i - 1);
        else
            l.ergebnis = pruefeEbene (kontext.rate, l.klang, eltern.klang, original,
                                      mitEltern ? eltern.ergebnis.abstandOriginal : 0.0, werte, grundHzAus (wurzel),
                                      eltern.ergebnis.baender.empty() ? nullptr : &eltern.ergebnis.baender, &l.plan);
    });
    // After a stop some verdicts may still be empty, and parents must not be chosen from them.
    if (kontext.sollHalten())
        return l;

    l.eltern = waehleEltern (static_cast<int> (l.teile.size()), l.plan.ebene, static_cast<std::uint32_t> (saat),
                             l.plan.kopien, l.urteile, werte);
    return l;
}
} // namespace kvo::rek
