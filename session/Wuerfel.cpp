// The dice's generator, value table and the user levels' random pick.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Wuerfel.h"

#include "session/NutzerEbenenIndex.h"

#include <algorithm>

namespace wuerfel
{
namespace
{
constexpr std::array<float, 16> mal (float wert, int n, std::array<float, 16> rest, int restZahl)
{
    std::array<float, 16> a {};
    for (int i = 0; i < n; ++i)
        a[(std::size_t) i] = wert;
    for (int i = 0; i < restZahl; ++i)
        a[(std::size_t) (n + i)] = rest[(std::size_t) i];
    return a;
}
} // namespace

const std::array<Zeile, tabellenZeilen> wuerfelTabelle { {
    { "fx_delay", { 0.13f, 0.13f, 0.18f, 0.25f, 0.06f, 0.19f, 0.22f, 0.34f, 0.36f, 0.20f, 0.27f, 0.30f, 0.08f, 0.26f, 0.65f, 0.77f }, 16, 0.06f, 0.77f },
    { "tvn_chaos", { 0.0f, 0.0f, 0.0f, 0.22f, 0.22f, 0.84f, 0.14f, 0.07f, 0.98f, 0.50f, 0.49f, 0.43f, 0.42f, 0.65f, 1.00f }, 15, 0.0f, 1.0f },
    { "fx_hall", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.16f, 0.14f, 0.25f, 0.35f, 0.10f, 0.09f, 0.32f, 0.11f, 0.51f }, 16, 0.0f, 0.51f },
    { "fx_chorus", { 0.0f, 0.0f, 0.0f, 0.33f, 0.33f, 0.33f, 0.41f, 0.41f, 0.30f, 0.30f, 0.59f, 0.45f, 0.32f, 0.40f, 0.31f, 0.48f }, 16, 0.0f, 0.59f },
    { "tvn_glide", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.13f, 0.15f, 0.09f, 0.60f, 0.17f, 0.12f, 0.40f, 0.10f }, 16, 0.0f, 0.60f },
    { "smp_vibrato", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.11f, 0.11f, 0.14f, 0.14f, 0.17f, 0.17f, 0.19f, 0.16f, 0.13f, 0.12f, 0.15f }, 16, 0.0f, 0.19f },
    { "fx_saettigung", mal (0.0f, 9, { 0.18f, 0.18f, 0.29f, 0.29f, 0.22f, 0.36f, 0.28f }, 7), 16, 0.0f, 0.36f },
    { "smp_blend2", mal (0.0f, 10, { 0.10f, 0.10f, 0.10f, 0.10f, 0.50f, 0.20f }, 6), 16, 0.0f, 0.50f },
    { "fx_delayZeit", mal (2.0f, 8, { 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 3.0f, 3.0f, 3.0f }, 8), 16, 1.0f, 3.0f },
    { "smp_blend1", mal (0.0f, 14, { 0.40f, 0.10f }, 2), 16, 0.0f, 0.40f },
    { "fx_delayPingPong", mal (0.0f, 12, { 1.0f, 1.0f, 1.0f, 1.0f }, 4), 16, 0.0f, 1.0f },
    { "smp_blend3", mal (0.0f, 15, { 0.10f }, 1), 16, 0.0f, 0.10f },
    { "smp_blend4", mal (0.0f, 14, { 0.10f, 0.10f }, 2), 16, 0.0f, 0.10f },
    { "smp_blend5", mal (0.0f, 14, { 0.10f, 0.10f }, 2), 16, 0.0f, 0.10f },
    { "smp_loop", mal (0.0f, 13, { 1.0f, 1.0f, 1.0f }, 3), 16, 0.0f, 1.0f },
    { "smp_multiPunkt", mal (0.0f, 14, { 1.0f, 1.0f }, 2), 16, 0.0f, 1.0f },
    { "smp_oktave", mal (0.0f, 13, { 1.0f, 1.0f, 1.0f }, 3), 16, 0.0f, 1.0f },
    { "smp_slotWuerfel2", { 0.0f, 0.0f, 1.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel3", { 1.0f, 1.0f, 0.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel4", { 1.0f, 1.0f, 0.0f }, 3, 0.0f, 1.0f },
    { "smp_slotWuerfel5", { 0.0f, 0.0f, 1.0f }, 3, 0.0f, 1.0f },
} };

const std::array<const char*, 21> wuerfelBehalten { "mix_attack",    "mix_decay",     "mix_sustain",   "mix_release",
                                                     "mix_hochpass",  "mix_hochpassQ", "mix_tiefpass",  "mix_tiefpassQ",
                                                     "mix_glocke1Hz", "mix_glocke1Db", "mix_glocke1Q",  "mix_glocke2Hz",
                                                     "mix_glocke2Db", "mix_glocke2Q",  "mix_komp",      "mix_kompSchwelle",
                                                     "mix_jeTaste",   "mix_tief",      "mix_hoehen",    "smp_loop",
                                                     "smp_oktave" };

const std::array<int, 16> rueckTabelle { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1 };
const std::array<int, 15> multiTabelle { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1 };

bool inTabelle (const juce::String& id)
{
    return std::any_of (wuerfelTabelle.begin(), wuerfelTabelle.end(), [&id] (const Zeile& z) { return id == z.id; });
}

bool behalten (const juce::String& id)
{
    return std::any_of (wuerfelBehalten.begin(), wuerfelBehalten.end(), [&id] (const char* b) { return id == b; });
}

float zeilenWert (const Zeile& z, float u1, float u2) noexcept
{
    if (z.anzahl <= 0)
        return z.min;
    if (u1 < 0.2f)
        return z.min + (z.max - z.min) * u2;
    const int i = std::clamp (static_cast<int> (static_cast<float> (z.anzahl) * u2), 0, z.anzahl - 1);
    return z.werte[(std::size_t) i];
}
} // namespace wuerfel

int NutzerEbenenIndex::zufallsAuswahl (int n, wuerfel::Generator& generator, std::vector<kvo::preset::NutzerEbene>& aus) const
{
    aus.clear();
    if (eintraege.empty())
        return 0;
    std::vector<std::size_t> uebrig (eintraege.size());
    for (std::size_t i = 0; i < uebrig.size(); ++i)
        uebrig[i] = i;
    while (static_cast<int> (aus.size()) < n && ! uebrig.empty())
    {
        const float u = generator.bruch();
        const int zahl = static_cast<int> (uebrig.size());
        const int pos = std::clamp (static_cast<int> (static_cast<float> (zahl) * u), 0, zahl - 1);
        aus.push_back (eintraege[uebrig[(std::size_t) pos]]);
        uebrig.erase (uebrig.begin() + pos);
    }
    return static_cast<int> (aus.size());
}
