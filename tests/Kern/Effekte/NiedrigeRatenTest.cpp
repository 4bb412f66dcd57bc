// Every output unit and the whole chain at host rates from 8 kHz to 192 kHz and every
// oversampling factor: a -12 dBFS sine never trips a state guard or a repair, and tones below 0.4
// of the host's Nyquist frequency come out within 1 dB of the level they have at 48 kHz.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/AusgangsKette.h"
#include "Kern/Effekte/Bandrauschen.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Effekte/Chorus.h"
#include "Kern/Effekte/Echo.h"
#include "Kern/Effekte/Entzerrer.h"
#include "Kern/Effekte/Filterpaar.h"
#include "Kern/Effekte/Gleichlauf.h"
#include "Kern/Effekte/Hall.h"
#include "Kern/Effekte/Saettiger.h"
#include "Kern/Effekte/SaettigerStufe.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Puffer = juce::AudioBuffer<float>;

constexpr int blockGroesse = 512;
constexpr float minus12Db = 0.25118864f;
const double raten[] = { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

// One unit (or the chain) prepared at a rate and oversampling factor; `lauf` processes one block
// with the settings written as the owner does, `fehler` counts guard resets and repairs so far.
struct Pruefling
{
    std::function<void (Puffer&)> lauf;
    std::function<long()> fehler = [] { return 0L; };
    std::shared_ptr<void> halter;
};

struct Einheit
{
    std::string name;
    bool mitFaktor; // runs oversampled: every factor is tried
    std::function<Pruefling (double rate, int faktor)> baue;
    // The response of a unit built on delays (chorus, delay, reverb) to one sine swings by several
    // dB from one frequency to the next as its echoes meet the tone in or out of phase, and the
    // delays round to other sample counts at every rate: its level is taken over many tones.
    bool verzoegernd = false;
};

template <typename E>
std::shared_ptr<E> neu()
{
    return std::make_shared<E>();
}

kvo::SaettigerStufe::Einstellungen band()
{
    kvo::SaettigerStufe::Einstellungen e;
    e.an = true;
    e.antrieb = 0.5f;
    e.bandMenge = 0.5f;
    return e;
}

kvo::SaettigerStufe::Einstellungen roehre()
{
    auto e = band();
    e.kurve = kvo::SaettigerStufe::roehre;
    e.ton = 9000.0f;
    return e;
}

Pruefling stufe (double rate, int faktor, kvo::SaettigerStufe::Einstellungen werte)
{
    auto e = neu<kvo::SaettigerStufe>();
    e->bereite (rate, blockGroesse, 2);
    e->einstellungen = werte;
    e->einstellungen.ueberabtastung = faktor;
    return Pruefling { [e] (Puffer& p) { e->verarbeite (p); },
                       [e] { return static_cast<long> (e->getWachenResets() + e->getErsetzteNichtEndliche()); }, e };
}

std::vector<Einheit> einheiten()
{
    return {
        { "Chorus", false,
          [] (double r, int)
          {
              auto e = neu<Chorus>();
              e->setMixZiel (0.5f);
              e->bereite (r);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          },
          true },
        { "Echo", false,
          [] (double r, int)
          {
              auto e = neu<Echo>();
              e->setRueckkopplungZiel (0.4f);
              e->setMixZiel (0.4f);
              e->bereite (r, 2);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p, 250.0); }, [] { return 0L; }, e };
          },
          true },
        { "Hall", false,
          [] (double r, int)
          {
              auto e = neu<Hall>();
              e->setMixZiel (0.4f);
              e->setGroesseZiel (0.6f);
              e->bereite (r);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          },
          true },
        { "Entzerrer +6 dB", false,
          [] (double r, int)
          {
              auto e = neu<kvo::Entzerrer>();
              e->bereite (r, 2);
              e->setWerte (40.0f, 6.0f, 6.0f);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          } },
        { "Entzerrer -6 dB", false,
          [] (double r, int)
          {
              auto e = neu<kvo::Entzerrer>();
              e->bereite (r, 2);
              e->setWerte (40.0f, -6.0f, -6.0f);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          } },
        { "Filterpaar", false,
          [] (double r, int)
          {
              auto e = neu<Filterpaar>();
              e->setGrenze (e->hochpass, true, 40.0f, 0.9f);
              e->setGlocke (0, 250.0f, 4.0f, 1.0f);
              e->bereite (r, 2);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          } },
        { "Begrenzer", false,
          [] (double r, int)
          {
              auto e = neu<kvo::Begrenzer>();
              e->bereite (r, 2);
              e->schwelle = 0.5f;
              e->verhaeltnis = 2.0f;
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); },
                                 [e] { return static_cast<long> (e->getErsetzteNichtEndliche()); }, e };
          } },
        { "Gleichlauf", false,
          [] (double r, int)
          {
              auto e = neu<kvo::Gleichlauf>();
              e->bereite (r, blockGroesse, 2);
              e->setWerte (0.5f, 0.4f, 0.25f, 1.0f);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          } },
        { "Bandrauschen", false,
          [] (double r, int)
          {
              auto e = neu<kvo::Bandrauschen>();
              e->bereite (r, 2);
              e->setWerte (true, 0.2f, 0.2f);
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); }, [] { return 0L; }, e };
          } },
        { "SaettigerStufe Band", true, [] (double r, int f) { return stufe (r, f, band()); } },
        { "SaettigerStufe Roehre", true, [] (double r, int f) { return stufe (r, f, roehre()); } },
        { "Saettiger", true,
          [] (double r, int f)
          {
              auto e = neu<kvo::Saettiger>();
              e->bereite (r, blockGroesse, 2);
              e->menge = 0.5f;
              e->ausgleichZiel = 1.0f;
              e->ueberabtastung = f;
              const auto& s = e->getStufe();
              return Pruefling { [e] (Puffer& p) { e->verarbeite (p); },
                                 [&s] { return static_cast<long> (s.getWachenResets() + s.getErsetzteNichtEndliche()); },
                                 e };
          } },
        { "Kette", true,
          [] (double r, int f)
          {
              auto k = std::make_shared<testhilfe::AusgangsKette> (r, blockGroesse);
              auto& w = k->werte;
              w.chorus = 0.3f;
              w.echo = 0.3f;
              w.saettigung = 0.5f;
              w.ueberabtastung = f;
              w.hall = 0.3f;
              w.eqHochpassHz = 30.0f;
              w.eqTiefDb = 3.0f;
              w.eqHochDb = -6.0f;
              w.hochpassHz = 40.0f;
              w.glockeDb = { 3.0f, 0.0f };
              w.glockeHz = { 300.0f, 1000.0f };
              k->bereite();
              const auto& s = k->saettiger.getStufe();
              return Pruefling { [k] (Puffer& p) { k->verarbeiteKette (p); },
                                 [k, &s]
                                 {
                                     return static_cast<long> (k->nichtEndlichNachHall + k->nichtEndlichNachBegrenzer
                                                               + static_cast<std::uint32_t> (s.getWachenResets()));
                                 },
                                 k };
          },
          true },
    };
}

struct Messung
{
    double db = 0.0;
    long fehler = 0;
    bool endlich = true;
};

// 96 tones with fixed random phases, log-spaced from 100 Hz to 1.5 kHz (below 0.4 of the Nyquist
// frequency of every rate here), with the RMS of the -12 dBFS sine.
Puffer vieleToene (double rate, int frames)
{
    constexpr int zahl = 96;
    Puffer b (2, frames);
    b.clear();
    for (int t = 0; t < zahl; ++t)
    {
        const double hz = 100.0 * std::pow (15.0, t / (zahl - 1.0));
        const double phase = 2.0 * juce::MathConstants<double>::pi * std::fmod (t * 0.6180339887, 1.0);
        const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
        for (int i = 0; i < frames; ++i)
        {
            const auto v = static_cast<float> (std::sin (w * i + phase));
            b.addSample (0, i, v);
            b.addSample (1, i, v);
        }
    }
    b.applyGain (minus12Db / std::sqrt (2.0f) / testhilfe::rms (b));
    return b;
}

// Half a second of the signal through the unit; the level is taken over the second half. `hz` 0 plays the
// many tones.
Messung miss (const Einheit& e, double rate, int faktor, double hz)
{
    auto p = e.baue (rate, faktor);
    const int frames = static_cast<int> (0.5 * rate) / blockGroesse * blockGroesse;
    // The inputs are made once: the many tones cost more than most units.
    static std::map<std::pair<double, double>, Puffer> signale;
    auto& ein = signale[{ rate, hz }];
    if (ein.getNumSamples() != frames)
        ein = hz > 0.0 ? testhilfe::sinus (hz, rate, frames, minus12Db) : vieleToene (rate, frames);
    Puffer aus (ein), block (2, blockGroesse);
    for (int b = 0; b < frames; b += blockGroesse)
    {
        for (int k = 0; k < 2; ++k)
            block.copyFrom (k, 0, ein, k, b, blockGroesse);
        p.lauf (block);
        for (int k = 0; k < 2; ++k)
            aus.copyFrom (k, b, block, k, 0, blockGroesse);
    }
    Messung m;
    m.endlich = testhilfe::alleEndlich (aus);
    m.fehler = p.fehler();
    const float rEin = testhilfe::rms (ein, -1, frames / 2, frames / 2);
    const float rAus = testhilfe::rms (aus, -1, frames / 2, frames / 2);
    m.db = 20.0 * std::log10 (std::max (rAus, 1.0e-12f) / rEin);
    return m;
}

std::vector<double> toene (double rate)
{
    std::vector<double> t { 150.0, 1500.0 };
    // Close to 0.4 of the host's Nyquist frequency where 48 kHz can play it as well.
    if (rate <= 48000.0)
        t.push_back (0.38 * rate / 2.0);
    return t;
}
} // namespace

TEST (NiedrigeRaten, JedeEinheitHaeltPegelUndWachen)
{
    for (const auto& e : einheiten())
        for (int faktor = 1; faktor <= (e.mitFaktor ? 3 : 1); ++faktor)
        {
            std::map<double, double> bezugDb;
            const double bezugViele = e.verzoegernd ? miss (e, 48000.0, faktor, 0.0).db : 0.0;
            for (const double rate : raten)
            {
                if (e.verzoegernd)
                {
                    const auto m = miss (e, rate, faktor, 0.0);
                    EXPECT_TRUE (m.endlich && m.fehler == 0) << e.name << ", " << rate << " Hz, many tones";
                    EXPECT_NEAR (m.db, bezugViele, 1.0) << e.name << ", " << rate << " Hz, factor " << (1 << faktor)
                                                        << "x, many tones";
                }
                for (const double hz : toene (rate))
                {
                    const auto m = miss (e, rate, faktor, hz);
                    if (! e.verzoegernd && bezugDb.count (hz) == 0)
                        bezugDb[hz] = miss (e, 48000.0, faktor, hz).db;
                    std::ostringstream wo;
                    wo << e.name << ", " << rate << " Hz, factor " << (1 << faktor) << "x, tone " << hz << " Hz";
                    EXPECT_TRUE (m.endlich) << wo.str();
                    EXPECT_EQ (m.fehler, 0) << wo.str();
                    if (! e.verzoegernd)
                    {
                        EXPECT_NEAR (m.db, bezugDb[hz], 1.0) << wo.str();
                    }
                }
            }
        }
}
