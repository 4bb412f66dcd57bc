// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Ebenenrender.h"

#include "Kern/Ebenen/EbenenAbschluss.h"
#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Ebenen/KopieKette.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/PrioritaetZurueck.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>

#if defined(__x86_64__) || defined(__i386__)
 #include <xmmintrin.h>
#endif

namespace kvo::rek
{
namespace
{
    // Renders the copies of a layer plan into one buffer per copy and passes these to the closing
    // step that fills klang. rendereEbene selects the copies to compute, teileAufgaben settles how
    // many tasks may run, and arbeiteVerteilt hands out positions in that selection. For each
    // position rendereKopie picks a source and a crossing partner and sends both through
    // kopieKette. The tasks share one RenderLauf without a lock, which works because a copy writes
    // just its own entry of teile and the vector keeps its size while they run. Stop requests are
    // looked at between copies and before the closing step.
    constexpr int kreuzenSchalter = 4;

    // Caps the size at 1048576 before narrowing, so the result fits an int and can serve as an
    // index bound.
    template <typename Liste> int anzahlVon (const Liste& puffer) noexcept
    {
        return static_cast<int> (std::min<std::size_t> (puffer.size(), 1u << 20));
    }

    // Without one-shots the parents are searched even if kreuzAusEltern is off, and without a
    // usable parent the first one-shot steps in; null comes back when neither exists. With
    // elternteil 0 and parts of 9000, 3000 and 8000 samples the search returns part 2.
    const juce::AudioBuffer<float>* kreuzPartner (const KopieRezept& k, const QuellenSicht& quellen,
                                                  const std::vector<juce::AudioBuffer<float>>& elternTeile) noexcept
    {
        if (! k.kreuzAusEltern && ! quellen.empty())
            return &quellen[static_cast<std::size_t> (std::clamp (k.kreuzPlatz, 0, anzahlVon (quellen) - 1))];
        for (int j = 0; j < anzahlVon (elternTeile); ++j)
            if (j != k.elternteil && elternTeile[static_cast<std::size_t> (j)].getNumSamples() > 4096)
                return &elternTeile[static_cast<std::size_t> (j)];
        return quellen.empty() ? nullptr : &quellen.front();
    }
} // namespace

int ebenenLaenge (double rate) noexcept
{
    // At 48000 Hz this gives 288000 samples; a negative rate ends at 0 rather than a negative
    // buffer size.
    return std::max (wz::samplesAus (6.0, rate), 0);
}

int verfuegbareFaeden (const Rechenkontext& kontext, const MotorWerte& werte) noexcept
{
    const int h = kontext.faedenZahl();
    // With 8 hardware threads and hintergrundKerneFrei 2.7, a background render gets 8 - 2 = 6;
    // with 2 threads and a value of 4 the lower bound still leaves 1.
    const int v = kontext.aufThread ? wz::geprueft (std::trunc (werte.hintergrundKerneFrei), 0, 8) : 0;
    return std::max (h - v, 1);
}

#if defined(__x86_64__) || defined(__i386__)
// Takes the whole SSE control register, so rounding mode and exception masks travel along with the
// denormal flags.
Fliessmodus::Fliessmodus() noexcept : wert (_mm_getcsr()) {}

void Fliessmodus::setze() const noexcept
{
    _mm_setcsr (wert);
}
#else
// On other processors nothing is captured or set; tasks run in whatever mode their thread starts
// with.
Fliessmodus::Fliessmodus() noexcept = default;

void Fliessmodus::setze() const noexcept {}
#endif

Aufgabenteil teileAufgaben (const Rechenkontext& kontext, const MotorWerte& werte, int gewollt) noexcept
{
    const int verfuegbar = verfuegbareFaeden (kontext, werte);
    const int g = std::min (gewollt, verfuegbar);
    if (! kontext.aufThread)
        return { KernReserve(), std::max (g, 1) };
    auto reserve = KernReserve::nimm (verfuegbar, g);
    // A reservation that grants nothing still yields one task, which arbeiteVerteilt runs on the
    // calling thread.
    const int aufgaben = std::max (reserve.zahl(), 1);
    return { std::move (reserve), aufgaben };
}

void arbeiteVerteilt (const Rechenkontext& kontext, int aufgaben, int anzahl, const std::function<void (int)>& arbeit)
{
    // In this branch an exception leaves at once and the later indices are not run, whereas with
    // several tasks the others carry on taking indices.
    if (aufgaben < 2 || anzahl < 2)
    {
        for (int i = 0; i < anzahl; ++i)
        {
            if (kontext.sollHalten())
                return;
            arbeit (i);
        }
        return;
    }

    // The atomic increment alone ensures that no index is given out twice. Relaxed order is enough
    // because the counter publishes no other data; results become visible to the caller through
    // get().
    std::atomic<int> naechste { 0 };
    // Every task computes in the calling thread's float mode (denormals flushed or not), so the
    // task count changes no bit.
    const Fliessmodus modus;
    const auto lauf = [&] {
        // The control register belongs to a thread, so it has to be set inside the task, not
        // before starting it.
        modus.setze();
        for (;;)
        {
            // A stop ends the function normally with indices left undone, so the caller has to ask
            // sollHalten itself before using the results.
            if (kontext.sollHalten())
                return;
            const int i = naechste.fetch_add (1, std::memory_order_relaxed);
            if (i >= anzahl)
                return;
            arbeit (i);
        }
    };

    // Declared after the counter, the mode and the lambda, which the tasks use by reference. Room
    // for all futures is reserved before the first start, so push_back need not reallocate while
    // tasks run.
    std::vector<std::future<void>> laeufe;
    laeufe.reserve (static_cast<std::size_t> (aufgaben));
    std::exception_ptr fehler;
    try
    {
        // No more tasks than indices: 8 allowed tasks and 3 copies start 3.
        for (int t = 0; t < std::min (aufgaben, anzahl); ++t)
            laeufe.push_back (std::async (std::launch::async, lauf));
    }
    catch (...)
    {
        // A task that could not start: the others still finish, the failure comes after them.
        fehler = std::current_exception();
    }
    for (auto& l : laeufe)
    {
        try
        {
            l.get();
        }
        catch (...)
        {
            // The first failure is kept; one from starting a task therefore outranks those thrown
            // inside tasks.
            if (! fehler)
                fehler = std::current_exception();
        }
    }
    if (fehler)
        std::rethrow_exception (fehler);
}

const juce::AudioBuffer<float>* quelleFuer (const KopieRezept& k, const QuellenSicht& quellen,
                                            const std::vector<juce::AudioBuffer<float>>& elternTeile, float leerDb,
                                            float lautZiel, bool rueckfall) noexcept
{
    if (k.quelle == 1 && k.elternteil >= 0 && k.elternteil < anzahlVon (elternTeile))
    {
        const auto& p = elternTeile[static_cast<std::size_t> (k.elternteil)];
        if (p.getNumSamples() > 64)
        {
            // Both tests are negated so that a NaN keeps the parent: a leerDb that is not a number
            // switches the level check off.
            if (! (leerDb > 0.01f && lautZiel > 1e-6f))
                return &p;
            std::int64_t zahl = 0;
            // The lower limit of 1e-9 keeps a silent parent from reaching the logarithm as 0. With
            // leerDb 40 a parent at -46 dB is rejected, while one at exactly -40 dB is kept.
            const double pegel = dezibelMitBoden (std::max (mess::effektivAktiv (p, zahl) / lautZiel, 1e-9), -100.0);
            if (! (pegel < -static_cast<double> (leerDb)))
                return &p;
        }
    }
    if (quellen.empty())
        return nullptr;
    const int zahl = anzahlVon (quellen);
    // With rueckfall, elternteil 5 and 3 one-shots give place 2. This holds for any copy with a
    // non-negative elternteil, even one whose quelle is not 1.
    const int platz = rueckfall && k.elternteil >= 0 ? k.elternteil % zahl : k.quellePlatz;
    const auto& q = quellen[static_cast<std::size_t> (std::clamp (platz, 0, zahl - 1))];
    return q.getNumSamples() >= 64 ? &q : nullptr;
}

const juce::AudioBuffer<float>* quelleFuer (const KopieRezept& k, const MotorWerte& werte, const QuellenSicht& quellen,
                                            const std::vector<juce::AudioBuffer<float>>& elternTeile) noexcept
{
    return quelleFuer (k, quellen, elternTeile, ueberHalb (werte.quelleLeerAn) ? werte.quelleLeerDb : 0.0f,
                       werte.lautZiel, ueberHalb (werte.rueckfallPlatzAn));
}

void rendereKopie (const RenderLauf& lauf, int index)
{
    const auto niedrig = PrioritaetZurueck::senke (ueberHalb (lauf.werte.fadenNiedrigAn));
    const auto& plan = lauf.ebene.plan;
    const auto& k = plan.kopien[static_cast<std::size_t> (index)];
    const auto* s = quelleFuer (k, lauf.werte, lauf.quellen, lauf.elternTeile);
    if (s == nullptr)
        return;
    const auto* partner = k.fxAn[kreuzenSchalter] ? kreuzPartner (k, lauf.quellen, lauf.elternTeile) : nullptr;
    kopieKette (lauf.kontext, *s, k, lauf.werte, plan.saat, plan.ebene, index, lauf.wurzel,
                lauf.teile[static_cast<std::size_t> (index)], plan.genWahl, plan.genA, partner);
}

void rendereEbene (const Rechenkontext& kontext, const FertigeEbene& ebene, const MotorWerte& werte,
                   const QuellenSicht& quellen, const juce::AudioBuffer<float>&,
                   const std::vector<juce::AudioBuffer<float>>& elternTeile, int wurzel,
                   juce::AudioBuffer<float>& klang, std::vector<juce::AudioBuffer<float>>& teile,
                   const std::vector<int>* nurKopien, const KopieRenderer& renderer)
{
    // rendereKopie writes into teile, not here, so a stopped render leaves klang at full length
    // and silent.
    klang.setSize (2, ebenenLaenge (kontext.rate), false, false, false);
    klang.clear();

    const auto& kopien = ebene.plan.kopien;
    const int anzahl = static_cast<int> (kopien.size());
    std::vector<int> liste;
    // An empty list means all copies, not none, and a teile vector of another size also forces the
    // full render, since its old parts cannot be matched to the plan.
    if (nurKopien != nullptr && ! nurKopien->empty() && teile.size() == kopien.size())
    {
        for (const int i : *nurKopien)
            if (i >= 0 && i < anzahl)
            {
                // Emptied first, because a copy that finds no source writes nothing and would
                // otherwise keep its old sound. With 5 copies the list {2, 9} renders just copy 2.
                teile[static_cast<std::size_t> (i)] = juce::AudioBuffer<float>();
                liste.push_back (i);
            }
    }
    else
    {
        teile.assign (kopien.size(), juce::AudioBuffer<float>());
        for (int i = 0; i < anzahl; ++i)
            liste.push_back (i);
    }

    // Off its own thread a render takes no reservation; it gives back what it took on every exit.
    const auto teil = teileAufgaben (kontext, werte, anzahl);
    const RenderLauf lauf { werte, ebene, quellen, elternTeile, kontext, wurzel, teile };
    arbeiteVerteilt (kontext, teil.aufgaben, static_cast<int> (liste.size()), [&] (int pos) {
        const int index = liste[static_cast<std::size_t> (pos)];
        if (renderer)
            renderer (lauf, index);
        else
            rendereKopie (lauf, index);
    });
    // Some parts may still be empty after a stop, so they must not be mixed.
    if (kontext.sollHalten())
        return;

    // The reservation in teil is still held during this step and ends with the function.
    schliesseEbeneAb (kontext, klang, teile, ebene.plan, werte, wurzel);
}
} // namespace kvo::rek
