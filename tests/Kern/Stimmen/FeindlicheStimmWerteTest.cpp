// Every voice setting driven with NaN, infinities and 1e30 as a host or a stored preset can send
// them: no crash, nothing undefined, a looped voice still ends after its key is released, and a
// note with valid values sounds finite again.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/GranularHilfe.h"
#include "Kern/Stimmen/SampleBau.h"
#include "Kern/Stimmen/StimmenPruefstand.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using testhilfe::StimmenPruefstand;
using Puffer = juce::AudioBuffer<float>;

constexpr double rate = 48000.0;
constexpr int blockGroesse = 480;
constexpr float unendlich = std::numeric_limits<float>::infinity();
const float feindlich[] = { std::numeric_limits<float>::quiet_NaN(), unendlich, -unendlich, 1.0e30f, -1.0e30f };

struct StimmZeile
{
    std::string name;
    float gueltig;
    // Writes the setting; called before the note-on and before every block.
    std::function<void (kvo::SampleStimmen&, float)> setze;
    // The note-on of the run (a setting that is a note-on argument replaces it).
    std::function<void (kvo::SampleStimmen&, float)> anschlag = [] (kvo::SampleStimmen& s, float) { s.noteAn (60, 1.0f, -1, 0.0); };
};

template <typename Feld>
StimmZeile feld (std::string name, Feld f)
{
    kvo::SampleStimmen muster;
    const auto gut = static_cast<float> (muster.*f);
    return { std::move (name), gut, [f] (kvo::SampleStimmen& s, float x) { s.*f = x; } };
}

template <typename Feld>
StimmZeile slotFeld (std::string name, float gut, Feld f)
{
    return { std::move (name), gut, [f] (kvo::SampleStimmen& s, float x) { s.slots[0].*f = x; } };
}

std::vector<StimmZeile> stimmZeilen()
{
    using S = kvo::SampleStimmen;
    std::vector<StimmZeile> z {
        feld ("attack", &S::attackMs),
        feld ("decay", &S::decayMs),
        feld ("sustain", &S::sustain),
        feld ("release", &S::releaseMs),
        feld ("per-key spread", &S::streuung),
        feld ("accidents", &S::zufall),
        feld ("random-start fade", &S::einblendMs),
        feld ("loop crossfade", &S::ueberblendSamples),
        feld ("start share", &S::startAnteil),
        feld ("end share", &S::endeAnteil),
        feld ("tempo", &S::tempo),
        feld ("layer gain", &S::schichtPegel),
        feld ("blend chance", &S::blendChance),
        feld ("blend chance minimum", &S::blendChanceMin),
        feld ("blend change", &S::blendWechsel),
        feld ("pitch target", &S::tonZiel),
        feld ("vibrato target", &S::vibratoZiel),
        slotFeld ("slot pan", 0.0f, &kvo::SlotWerte::pan),
        slotFeld ("slot gain", 1.0f, &kvo::SlotWerte::pegel),
        slotFeld ("slot gain before", 1.0f, &kvo::SlotWerte::pegelVorher),
        slotFeld ("slot start share", -1.0f, &kvo::SlotWerte::startAnteil),
        { "slot start and end share", -1.0f,
          [] (S& s, float x)
          {
              s.slots[0].startAnteil = x;
              s.slots[0].endeAnteil = x;
          } },
        { "slot fine tune", 0.0f, [] (S& s, float x) { s.slots[0].cent.store (x); } },
        { "blend weight", 0.0f, [] (S& s, float x) { s.blendGewichte[0] = x; } },
        { "velocity", 1.0f, [] (S&, float) {}, [] (S& s, float x) { s.noteAn (60, x, -1, 0.0); } },
        { "glide time", 0.1f, [] (S&, float) {},
          [] (S& s, float x)
          {
              s.noteAn (48, 1.0f, -1, 0.0);
              s.noteAn (60, 1.0f, 48, static_cast<double> (x));
          } },
    };
    return z;
}

// The settings under which every row's value is read: looped, per-key spread, random start and
// random blend masks on.
void grundWerte (kvo::SampleStimmen& s)
{
    s.schleife = true;
    s.jeTaste = true;
    s.zufallsStart = true;
    s.blendZufallMaske = 31;
    s.blendGewichte = { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f };
    s.zufall = 0.5f;
    s.tempo = 120.0;
}

// Runs a note with the setting at `wert`, releases it and waits for the voices to end (at most
// 61 s: no envelope time may exceed a minute), then plays a note with the valid value. Returns
// what went wrong, empty when nothing did.
std::string stimmLauf (const StimmZeile& z, float wert)
{
    StimmenPruefstand p (rate);
    const auto ton = testhilfe::sinus (220.0, rate, static_cast<int> (0.5 * rate), 0.5f);
    p.ladeKlang (0, ton, rate);
    // Noise as the blend track: the sine itself could cancel the voice at some start positions.
    const auto spur = testhilfe::rauschen (3, static_cast<int> (0.5 * rate), 0.5f);
    p.stimmen.setBlendSpuren (kvo::baueBlendSpuren ({ &spur, nullptr, nullptr, nullptr, nullptr }, rate, {}));
    auto& s = p.stimmen;
    grundWerte (s);

    z.setze (s, wert);
    z.anschlag (s, wert);
    for (int b = 0; b < 20; ++b)
    {
        z.setze (s, wert);
        if (! testhilfe::alleEndlich (p.block (blockGroesse)))
            return "non-finite output while the setting is hostile";
    }
    s.noteAus (48);
    s.noteAus (60);
    const int hoechstens = static_cast<int> (61.0 * rate) / 4800;
    int b = 0;
    for (; b < hoechstens && s.aktiveStimmen() > 0; ++b)
    {
        z.setze (s, wert);
        if (! testhilfe::alleEndlich (p.block (4800)))
            return "non-finite output in the release";
    }
    if (s.aktiveStimmen() > 0)
        return "a released voice still sounds after 61 s";

    z.setze (s, z.gueltig);
    z.anschlag (s, z.gueltig);
    const auto aus = p.rendere (4 * blockGroesse, blockGroesse);
    if (! testhilfe::alleEndlich (aus))
        return "non-finite output after the valid value returned";
    if (! (testhilfe::rms (aus) > 0.01f))
        return "silent after the valid value returned";
    return {};
}
} // namespace

TEST (FeindlicheStimmWerte, SchleifenstimmeEndetUndKlingtWiederEndlich)
{
    for (const auto& z : stimmZeilen())
    {
        ASSERT_EQ (stimmLauf (z, z.gueltig), "") << z.name;
        for (const float wert : feindlich)
            EXPECT_EQ (stimmLauf (z, wert), "") << z.name << " = " << wert;
    }
}

// A voice whose envelope or read position goes non-finite on the way ends instead of sounding
// (or looping) for ever.
TEST (FeindlicheStimmWerte, NichtEndlicheHuellkurveOderPositionBeendetDieStimme)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Fall
    {
        const char* name;
        std::function<void (kvo::StimmHalter&)> vergifte;
    };
    const Fall faelle[] = {
        { "release level NaN",
          [] (kvo::StimmHalter& v)
          {
              v.huelle.stufe = kvo::Huellkurve::ausklang;
              v.huelle.stand = std::numeric_limits<float>::quiet_NaN();
          } },
        { "sustain NaN while held",
          [] (kvo::StimmHalter& v)
          {
              v.huelle.stufe = kvo::Huellkurve::halten;
              v.huelle.sustain = std::numeric_limits<float>::quiet_NaN();
          } },
        { "position NaN", [nan] (kvo::StimmHalter& v) { v.position = nan; } },
        { "position +Inf", [] (kvo::StimmHalter& v) { v.position = std::numeric_limits<double>::infinity(); } },
        { "position -Inf", [] (kvo::StimmHalter& v) { v.position = -std::numeric_limits<double>::infinity(); } },
        { "position far past the loop", [] (kvo::StimmHalter& v) { v.position = 1.0e15; } },
    };
    for (const auto& f : faelle)
        for (const bool rueckwaerts : { false, true })
        {
            StimmenPruefstand p (rate);
            p.ladeKlang (0, testhilfe::sinus (220.0, rate, static_cast<int> (0.5 * rate), 0.5f), rate);
            p.stimmen.schleife = true;
            p.stimmen.rueckwaerts = rueckwaerts;
            p.stimmen.noteAn (60, 1.0f, -1, 0.0);
            p.block (blockGroesse);
            auto& v = p.stimmen.stimmen[0];
            ASSERT_TRUE (v.aktiv && v.schleifeAn) << f.name;
            f.vergifte (v);
            const auto aus = p.block (blockGroesse);
            EXPECT_TRUE (testhilfe::alleEndlich (aus)) << f.name << (rueckwaerts ? " backwards" : "");
            if (f.name != std::string ("position far past the loop"))
            {
                EXPECT_EQ (p.stimmen.aktiveStimmen(), 0) << f.name << (rueckwaerts ? " backwards" : "");
            }
        }
}

// A non-finite increment (a pitch that overflows to infinity or NaN) ends the looped voice.
TEST (FeindlicheStimmWerte, NichtEndlicherSchrittBeendetDieSchleifenstimme)
{
    const float faelle[] = { std::numeric_limits<float>::quiet_NaN(), unendlich };
    for (const float cent : faelle)
    {
        StimmenPruefstand p (rate);
        p.ladeKlang (0, testhilfe::sinus (220.0, rate, static_cast<int> (0.5 * rate), 0.5f), rate);
        p.stimmen.schleife = true;
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        p.block (blockGroesse);
        auto& v = p.stimmen.stimmen[0];
        ASSERT_TRUE (v.aktiv && v.schleifeAn);
        // The fine tune is read at note-on; written into the voice it makes the increment itself
        // non-finite.
        v.cent = cent;
        const auto aus = p.block (blockGroesse);
        EXPECT_TRUE (testhilfe::alleEndlich (aus)) << cent;
        EXPECT_EQ (p.stimmen.aktiveStimmen(), 0) << cent;
    }
}

// The granular voice's setters: the same values, the same promise.
struct KornWerte
{
    std::array<float, 3> art { 0.05f, 0.5f, 0.05f };                     // position, scan, spread
    std::array<float, 5> mod { 4.0f, 2000.0f, 1.5f, 0.2f, 0.25f };      // setModWerte
    std::array<float, 14> werte { 0.0f, 150.0f, 0.9f, 5.0f, 0.3f, 1.0f, 0.2f, 0.5f,
                                  0.2f, 0.2f, 0.0f, 0.2f, 0.4f, 0.3f }; // setWerte
    float verstimmung = 0.3f;

    void schreibe (Granular& g) const
    {
        g.setArt (art[0], art[1], 2, false, art[2]);
        g.setModWerte (mod[0], mod[1], mod[2], mod[3], mod[4]);
        g.setWerte (werte[0], werte[1], werte[2], werte[3], werte[4], werte[5], werte[6], werte[7], werte[8],
                    werte[9], werte[10], werte[11], werte[12], werte[13]);
        g.setUnison (3, verstimmung);
    }
};

struct KornZeile
{
    std::string name;
    std::function<float& (KornWerte&)> wert;
};

std::vector<KornZeile> kornZeilen()
{
    std::vector<KornZeile> z;
    const char* art[] = { "position", "scan", "spread" };
    for (int i = 0; i < 3; ++i)
        z.push_back ({ std::string ("setArt ") + art[i], [i] (KornWerte& w) -> float& { return w.art[(size_t) i]; } });
    for (int i = 0; i < 5; ++i)
        z.push_back ({ "setModWerte " + std::to_string (i), [i] (KornWerte& w) -> float& { return w.mod[(size_t) i]; } });
    for (int i = 0; i < 14; ++i)
        z.push_back ({ "setWerte " + std::to_string (i), [i] (KornWerte& w) -> float& { return w.werte[(size_t) i]; } });
    z.push_back ({ "setUnison detune", [] (KornWerte& w) -> float& { return w.verstimmung; } });
    return z;
}

TEST (FeindlicheStimmWerte, GranularKlingtNachGueltigenWertenWiederEndlich)
{
    const auto quelle = testhilfe::rauschen (7, static_cast<int> (rate), 0.5f);
    for (const auto& z : kornZeilen())
        for (const float wert : feindlich)
        {
            auto g = granularhilfe::vorbereitet (rate);
            granularhilfe::ladeQuelle (*g, quelle);
            granularhilfe::halteNote (*g, 60);
            KornWerte w;
            w.schreibe (*g);
            Puffer block (2, blockGroesse);
            for (int b = 0; b < 40; ++b)
            {
                KornWerte feind = w;
                z.wert (feind) = wert;
                feind.schreibe (*g);
                block.clear();
                g->verarbeite (block);
                if (! testhilfe::alleEndlich (block))
                    g->leere();
            }
            w.schreibe (*g);
            block.clear();
            g->verarbeite (block);
            bool endlich = testhilfe::alleEndlich (block);
            if (! endlich)
                g->leere();
            // A second covers the longest grain interval the lowest density allows.
            float summe = 0.0f;
            for (int b = 0; b < 100; ++b)
            {
                block.clear();
                g->verarbeite (block);
                endlich = endlich && testhilfe::alleEndlich (block);
                summe += testhilfe::rms (block);
            }
            EXPECT_TRUE (endlich) << z.name << " = " << wert;
            EXPECT_GT (summe, 0.0f) << z.name << " = " << wert;
        }
}
