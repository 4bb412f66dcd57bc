// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Zeitlog.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{
constexpr double zeilenSchwelleMs = 4.0;
constexpr double summenAbstandMs = 5000.0;
constexpr int strompuffer = 16384;

juce::String eineStelle (double ms) { return juce::String (ms, 1); }
} // namespace

Zeitlog::Zeitlog (const juce::String& pfad, Uhr u) : uhr (u ? std::move (u) : Uhr (standardUhr))
{
    // A relative path would land wherever the host happens to run; the log stays off then.
    if (pfad.isNotEmpty() && juce::File::isAbsolutePath (pfad))
    {
        auto strom = std::make_unique<juce::FileOutputStream> (juce::File (pfad), strompuffer);
        // A file that cannot be emptied would mix the old log into the new one: off as well.
        if (strom->openedOk() && strom->setPosition (0) && strom->truncate().wasOk())
        {
            datei = std::move (strom);
            schreibe ("ms;was;dauer_ms\n");
        }
    }
    startMs = uhr();
    letzteSummeMs = startMs;
}

Zeitlog::~Zeitlog() { schliesse(); }

Zeitlog& Zeitlog::instanz()
{
    // Never freed: a scope that ends while the program exits still finds the instance, with the
    // file already closed by the exit step.
    static Zeitlog* const einzige = [] {
        auto* z = new Zeitlog (juce::SystemStats::getEnvironmentVariable ("VORNA_ZEITLOG", {}));
        std::atexit ([] {
            weiche.store (aus, std::memory_order_release);
            instanz().schliesse();
        });
        weiche.store (z->istAn() ? an : aus, std::memory_order_release);
        return z;
    }();
    return *einzige;
}

void Zeitlog::schliesse()
{
    if (datei == nullptr)
        return;
    summe (true);
    statistik.clear();
    datei.reset();
}

void Zeitlog::schreibe (const juce::String& text)
{
    // Write failures are ignored: the log must never disturb the instrument.
    datei->write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void Zeitlog::vermerk (const juce::String& text)
{
    if (datei == nullptr)
        return;
    schreibe (eineStelle (vergangen (uhr())) + ";" + text + ";\n");
}

void Zeitlog::summe (bool spuelen)
{
    if (datei == nullptr)
        return;
    const double jetzt = uhr();
    const double spanne = std::max (jetzt - letzteSummeMs, 1.0);
    for (const auto& [label, e] : statistik)
    {
        if (e.anzahl <= 0)
            continue;
        schreibe (eineStelle (vergangen (jetzt)) + ";SUMME " + label + ";" + eineStelle (e.summeMs) + " ms in "
                  + eineStelle (spanne / 1000.0) + " s (" + eineStelle (e.summeMs * 100.0 / spanne) + " %), "
                  + juce::String (e.anzahl) + "x, max " + eineStelle (e.maxMs) + " ms\n");
    }
    statistik.clear();
    letzteSummeMs = jetzt;
    if (spuelen)
        datei->flush();
}

void Zeitlog::beendeMessung (const char* label, double beginnMs)
{
    if (datei == nullptr)
        return;
    const double jetzt = uhr();
    const double d = jetzt - beginnMs;
    const auto name = juce::String::fromUTF8 (label);

    auto& e = statistik[name];
    e.summeMs += d;
    ++e.anzahl;
    e.maxMs = std::max (e.maxMs, d);

    if (d >= zeilenSchwelleMs)
        schreibe (eineStelle (vergangen (jetzt)) + ";" + name + ";" + juce::String (d, 2) + "\n");
    if (jetzt - letzteSummeMs >= summenAbstandMs)
        summe (false);
}

//==============================================================================
void Zeitlog::Messung::beginneGlobal() noexcept
{
    auto& z = instanz();
    if (z.istAn())
        beginne (z);
}

void Zeitlog::Messung::beginne (Zeitlog& zeitlog) noexcept
{
    log = &zeitlog;
    startMs = zeitlog.uhr();
}

void Zeitlog::Messung::ende()
{
    if (log == nullptr)
        return;
    std::exchange (log, nullptr)->beendeMessung (label, startMs);
}
