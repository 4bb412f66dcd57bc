// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/GranularVorrat.h"
#include "processor/Audioseite.h"

#include <utility>

GranularVorrat::Kopie GranularVorrat::beschreiben (const juce::AudioBuffer<float>& eingang)
{
    Kopie k;
    {
        const std::lock_guard<std::mutex> wache (sperre);
        if (seite == nullptr)
            return {};
        // Emptying the spare under the lock means a second job at the same moment finds null and
        // allocates its own pyramid.
        k.pyramide = std::exchange (frei, nullptr);
        if (k.pyramide == nullptr)
            k.pyramide = std::make_shared<Granular::Pyramide>();
        k.stand = seite->granularPyramideKopieren (*k.pyramide);
    }
    Granular::schreibeEingang (*k.pyramide, eingang);
    return k;
}

void GranularVorrat::zurueckgeben (std::shared_ptr<Granular::Pyramide> p)
{
    const std::lock_guard<std::mutex> wache (sperre);
    // Keeps one spare at most; with one already waiting, p drops its reference on return, after
    // the lock is released.
    if (frei == nullptr)
        frei = std::move (p);
}
