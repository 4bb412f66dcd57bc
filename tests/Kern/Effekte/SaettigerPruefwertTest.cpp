// Pins the exact output bits of the saturation stage and its level-compensated owner for every
// curve at every oversampling factor, so that work on their inner loops can show it leaves the
// sound untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Saettiger.h"
#include "Kern/Effekte/SaettigerStufe.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Abweichung.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A tone that swells from quiet to well past full scale, noise on top, a click now and then so
// the tape's slew limit acts; the channels differ.
juce::AudioBuffer<float> belebt (int kanaele, int frames, double rate)
{
    juce::AudioBuffer<float> b (kanaele, frames);
    std::uint32_t z = 17;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const float huelle = 0.05f + 1.6f * static_cast<float> (i) / static_cast<float> (frames);
        for (int k = 0; k < kanaele; ++k)
        {
            z = z * 1664525u + 1013904223u;
            const float r = (static_cast<float> (z >> 8) / 16777216.0f - 0.5f) * 0.2f;
            float x = huelle * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 57.0 * k) * t)
                                                   + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 2300.0 * t))
                      + r;
            if (i % 7919 == 0)
                x += k == 0 ? 3.0f : -2.5f;
            b.setSample (k, i, x);
        }
    }
    return b;
}

struct Szene
{
    int kurve, faktor;
    double rate;
    int kanaeleStufe, kanaeleSignal;
    bool faktorWechsel;
};

// Runs a stage over the signal in changing block sizes while drive, bias, split, tone and mix move.
juce::AudioBuffer<float> spieleStufe (const Szene& sz, kvo::Rechenart form = kvo::Rechenart::schnell)
{
    kvo::SaettigerStufe s;
    s.bereite (sz.rate, 512, sz.kanaeleStufe);
    s.rechenart = form;
    auto& e = s.einstellungen;
    e.an = true;
    e.kurve = sz.kurve;
    e.ueberabtastung = sz.faktor;
    const int frames = static_cast<int> (sz.rate * 1.5);
    auto signal = belebt (sz.kanaeleSignal, frames, sz.rate);
    const int groessen[] = { 512, 300, 77, 512, 1, 256 };
    for (int pos = 0, runde = 0; pos < frames; ++runde)
    {
        const int n = std::min (groessen[runde % 6], frames - pos);
        e.antrieb = 0.2f + 0.7f * static_cast<float> ((runde / 5) % 4) / 3.0f;
        e.vorspannung = (runde / 9) % 2 == 0 ? 0.3f : 0.7f;
        e.tiefTrennung = (runde / 13) % 3 == 1 ? 150.0f : 0.0f;
        e.ton = (runde / 11) % 3 == 2 ? 6000.0f : 20000.0f;
        e.mischung = (runde / 17) % 2 == 0 ? 1.0f : 0.6f;
        e.ausgangDb = -2.0f;
        if (sz.faktorWechsel)
            e.ueberabtastung = 1 + (runde / 23) % 3;
        juce::AudioBuffer<float> stueck (signal.getArrayOfWritePointers(), sz.kanaeleSignal, pos, n);
        s.verarbeite (stueck);
        pos += n;
    }
    return signal;
}

std::uint32_t pruefwert (const std::string& name, const juce::AudioBuffer<float>& b)
{
    testhilfe::mitReferenz (name, b);
    return kvo::audioPruefwert (b);
}

// Mono into a stereo stage, a mono stage, a low rate where the tape model takes sub-steps, and
// the factor switching while it plays.
struct Randfall
{
    const char* name;
    Szene szene;
    std::uint32_t erwartet;
};
const Randfall randfaelle[] = {
    { "tape mono into stereo", { 0, 3, 48000.0, 2, 1, false }, 2946788324u },
    { "tape mono stage", { 0, 2, 44100.0, 1, 1, false }, 3689498998u },
    { "tape 2x at 22.05 kHz", { 0, 1, 22050.0, 2, 2, false }, 1742768448u },
    { "tape 4x at 8 kHz", { 0, 2, 8000.0, 2, 2, false }, 812057251u },
    { "tape factor switching", { 0, 3, 48000.0, 2, 2, true }, 3483743785u },
    { "tube factor switching", { 1, 3, 96000.0, 2, 2, true }, 2084640311u },
    { "transformer mono into stereo", { 2, 2, 48000.0, 2, 1, false }, 1497124439u },
};
} // namespace

TEST (SaettigerPruefwert, JedeKurveBeiJederUeberabtastungBleibtBitgleich)
{
    // Rows: curve; columns: 2x, 4x, 8x.
    const std::uint32_t erwartet[3][3] = {
        { 3283716045u, 1049657187u, 1524814027u },
        { 2223426132u, 4172957548u, 2519766395u },
        { 1821794752u, 3842889329u, 1629009587u },
    };
    for (int kurve = 0; kurve < 3; ++kurve)
        for (int faktor = 1; faktor <= 3; ++faktor)
            EXPECT_EQ (pruefwert ("saettiger_kurve" + std::to_string (kurve) + "_faktor" + std::to_string (faktor),
                                  spieleStufe ({ kurve, faktor, 48000.0, 2, 2, false })),
                       erwartet[kurve][faktor - 1])
                << "curve " << kurve << " factor " << faktor;
}

TEST (SaettigerPruefwert, RandfaelleBleibenBitgleich)
{
    for (const auto& f : randfaelle)
        EXPECT_EQ (pruefwert (std::string ("saettiger_") + f.name, spieleStufe (f.szene)), f.erwartet) << f.name;
}

// The fast arithmetic lies far below audibility from the exact one (the bits stored layers were
// rendered with) in every scene above; where the tape's solver would amplify any rounding it
// keeps the exact form.
TEST (SaettigerPruefwert, SchnelleRechnungBleibtBeiDerGenauen)
{
    std::vector<std::pair<std::string, Szene>> szenen;
    for (int kurve = 0; kurve < 3; ++kurve)
        for (int faktor = 1; faktor <= 3; ++faktor)
            szenen.push_back ({ "curve " + std::to_string (kurve) + " factor " + std::to_string (faktor),
                                { kurve, faktor, 48000.0, 2, 2, false } });
    for (const auto& f : randfaelle)
        szenen.push_back ({ f.name, f.szene });
    for (const auto& [name, sz] : szenen)
    {
        const auto genau = spieleStufe (sz, kvo::Rechenart::genau);
        const auto schnell = spieleStufe (sz, kvo::Rechenart::schnell);
        EXPECT_TRUE (testhilfe::nahGenug (testhilfe::abweichung (genau, schnell))) << name;
    }
}

// The owner with its level compensation gliding on and off, at each factor.
TEST (SaettigerPruefwert, MitAusgleichBleibtBitgleich)
{
    const std::uint32_t erwartet[3] = { 104950492u, 528303168u, 4292332367u };
    constexpr double rate = 48000.0;
    for (int faktor = 1; faktor <= 3; ++faktor)
    {
        kvo::Saettiger s;
        s.bereite (rate, 512, 2);
        s.ueberabtastung = faktor;
        const int frames = static_cast<int> (rate * 1.5);
        auto signal = belebt (2, frames, rate);
        for (int pos = 0, runde = 0; pos < frames; ++runde)
        {
            const int n = std::min (runde % 3 == 0 ? 512 : 200, frames - pos);
            s.menge = 0.3f + 0.2f * static_cast<float> ((runde / 7) % 4);
            s.ausgleichZiel = (runde / 40) % 2 == 0 ? 1.0f : 0.0f;
            juce::AudioBuffer<float> stueck (signal.getArrayOfWritePointers(), 2, pos, n);
            s.verarbeite (stueck);
            pos += n;
        }
        testhilfe::mitReferenz ("saettiger_ausgleich_faktor" + std::to_string (faktor), signal);
        EXPECT_EQ (kvo::audioPruefwert (signal), erwartet[faktor - 1]) << "factor " << faktor;
    }
}
