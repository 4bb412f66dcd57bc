// The 19 features that describe a rendered sound: how it starts and holds, how its level moves,
// how wide, how tonal and how bright it is. Measured by messeKlang, compared with the targets of
// a mode and published in the measurement report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvo::rek::mk
{
struct Merkmale
{
    bool messbar = false;
    double sek = 0.0;      // analysed length in s
    double aktiv_sek = 0.0; // 1-ms frames within 40 dB of the loudest, in s

    // The features; their names are fixed keys for the targets and the report.
    double anstieg_ms = 0.0;
    double halten80_db = 0.0;
    double korrelation_lr = 0.0;
    double hoehen_dekorr = 0.0;
    double klarer_ton = 0.0;
    double wow_cent = 0.0;
    double tonwechsel_s = 0.0;
    double tonklassen_streuung = 0.0;
    double grundton_anteil = 0.0;
    double spitzenfaktor_db = 0.0;
    double hell_schwanken = 0.0;
    double am_langsam_db = 0.0;
    double am_rhythmisch_db = 0.0;
    double am_koernig_db = 0.0;
    double anschlaege_s = 0.0;
    double schwerpunkt_hz = 0.0;
    double schwerpunkt_zu_grundton = 0.0;
    double tonal_anteil = 0.0;
    double ueber4k_anteil = 0.0;

    static constexpr int anzahl = 19;

    // (name, field) in declared order; for filling a record from a table.
    std::array<std::pair<const char*, std::reference_wrapper<double>>, anzahl> felder();
    // (name, value) in declared order.
    std::vector<std::pair<std::string, double>> liste() const;
};

// Measures the first maxSek seconds of a sound. Channel 0 is left, channel 1 right (a mono
// buffer serves as both). Pure: any thread. A sound shorter than a second, quieter than
// -70 dBFS RMS or active for less than a second comes back with messbar false.
Merkmale messeKlang (const juce::AudioBuffer<float>& puffer, double rate, double grundtonHz, double maxSek);
} // namespace kvo::rek::mk
