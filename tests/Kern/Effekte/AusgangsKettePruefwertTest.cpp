// Pins the exact output bits of the whole output chain in a busy scene: 32 looping voices, every
// effect on and moving, the granular voice faded in and out, each oversampling factor.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/KettenSzene.h"
#include "Kern/Stimmen/Befehlspfade.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Abweichung.h"
#include "support/GegenRauschen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> klang (int n, double hz, std::uint32_t saat)
{
    return testhilfe::tonMitGegenRauschen (hz, n, saat, rate);
}

std::uint32_t spiele (int faktor)
{
    testhilfe::AusgangsKette kette (rate, 512);
    auto& w = kette.werte;
    testhilfe::kettenszene::allesAn (w);
    w.ueberabtastung = faktor;
    w.schwelle = 0.5f;
    w.verhaeltnis = 4.0f;
    kette.bereite();
    kette.ladeGranularQuelle (klang (static_cast<int> (2 * rate), 330.0, 5));
    juce::AudioBuffer<float> p (2, 512);
    testhilfe::kettenszene::stimmenAnschlagen (kette, klang (static_cast<int> (3 * rate), 220.0, 1), rate, 32, p);

    constexpr int bloecke = 240;
    juce::AudioBuffer<float> alles (2, bloecke * 512);
    for (int b = 0; b < bloecke; ++b)
    {
        w.granularAnteil = (b / 60) % 2 == 1 ? 1.0f : 0.0f;
        w.saettigung = 0.3f + 0.1f * static_cast<float> ((b / 20) % 5);
        w.chorus = (b / 30) % 2 == 0 ? 0.5f : 0.2f;
        w.tiefpassHz = (b / 45) % 2 == 0 ? 12000.0f : 20000.0f;
        if (b % 25 == 7)
            kette.stimmen.noteAus (48 + (b / 25) % 32, 100);
        if (b % 25 == 17)
            kette.stimmen.noteAn (48 + (b / 25) % 32, 0.6f, 33);
        kette.verarbeite (p);
        for (int c = 0; c < 2; ++c)
            alles.copyFrom (c, b * 512, p, c, 0, 512);
    }
    testhilfe::mitReferenz ("kette_faktor" + std::to_string (faktor), alles);
    return kvo::audioPruefwert (alles);
}
} // namespace

TEST (AusgangsKettePruefwert, BelebteKetteBleibtBitgleich)
{
    const std::uint32_t erwartet[3] = { 3191912174u, 875178886u, 1955960852u };
    // The sampler voices inside pick their instruction path at run time: the chain holds on both.
    testhilfe::aufJedemBefehlspfad ([&] {
        for (int faktor = 1; faktor <= 3; ++faktor)
            EXPECT_EQ (spiele (faktor), erwartet[faktor - 1]) << "factor " << faktor;
    });
}
