// The cached queries of a level record.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <array>
#include <bit>

namespace tvn
{
namespace
{
// Identity of a buffer object: a weak reference keeps the buffer's control block, so a later
// buffer at the same address never passes for the one that was checked.
bool derselbe (const std::weak_ptr<const juce::AudioBuffer<float>>& gemerkt, const Klang& klang)
{
    return ! gemerkt.expired() && ! gemerkt.owner_before (klang) && ! klang.owner_before (gemerkt);
}
} // namespace

bool Tauchgang::Level::klangGesund()
{
    const auto k = aktuellerKlang();
    if (k == nullptr)
        return nr == 0;
    if (! derselbe (befundKlang, k))
    {
        befund = kvo::pruefeKlang (*k, aktuelleRate()).zustand;
        befundKlang = k;
    }
    return befund == kvo::KlangBefund::ok;
}

std::uint32_t Tauchgang::Level::pruefwert()
{
    const auto k = aktuellerKlang();
    if (k == nullptr)
        return 0;
    if (! derselbe (pruefwertKlang, k))
    {
        pruefwertWert = kvo::audioPruefwert (*k);
        pruefwertKlang = k;
    }
    return pruefwertWert;
}

void Tauchgang::Level::bestimmeHauptHerkunft()
{
    if (hauptHerkunft >= 0 || ebene == nullptr)
        return;

    // Shares counted in sixtieths, so that a part spread over three or five slots still ties exactly.
    std::array<int, 5> summe {};
    for (const auto& kopie : ebene->plan.kopien)
    {
        const auto bits = kopie.herkunft & 0x1fu;
        if (bits == 0)
            continue;
        const int anteil = 60 / std::popcount (bits);
        for (int b = 0; b < 5; ++b)
            if ((bits & (1u << b)) != 0)
                summe[static_cast<std::size_t> (b)] += anteil;
    }

    hauptHerkunft = -1;
    for (int b = 4; b >= 1; --b)
        if (summe[static_cast<std::size_t> (b)] > *std::max_element (summe.begin(), summe.begin() + b))
        {
            hauptHerkunft = b;
            return;
        }
    if (summe[0] > 0)
        hauptHerkunft = 0;
}
} // namespace tvn
