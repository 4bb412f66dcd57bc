// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/QualitaetsBericht.h"

#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Merkmale.h"
#include "Kern/Ebenen/Messbericht.h"
#include "Kern/Ebenen/Messen.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "session/JsonZeile.h"

#include <cmath>

namespace
{
// Turns one finished layer into a JSON object in a single call. miss walks the samples for peak,
// energy and onset; qualitaetsBericht converts these to decibels and times, adds values from the
// measuring functions and the layer's own results, and ends with a measurement report that is
// either copied or computed. The measured fractions it sets itself go through gerundet, so no NaN
// or infinity reaches the log line from them.
constexpr double boden = -120.0;

double db (double v) { return kvo::rek::dezibelMitBoden (v, boden); }

// Rounded and finite, so the line stays JSON.
double gerundet (double x, int stellen)
{
    // The finite check comes after rounding, so it catches a bad input as well as an overflow in
    // the rounding. A 0.0 in the log can therefore also stand for a NaN.
    const double r = rundeAufStellen (x, stellen);
    return std::isfinite (r) ? r : 0.0;
}

// A NaN or infinite sample counts as silence; a single one would otherwise spoil the whole sum of
// squares.
double endlich (float x) { return std::isfinite (x) ? (double) x : 0.0; }

struct Pegel
{
    double spitze = 0.0;
    double summeQuadrate = 0.0;
    std::vector<double> kanalQuadrate;
    // Sample index of the onset, or -1 when no sample passed the threshold.
    int einsatz = -1;
};

// Peak and squares per channel, then the onset against the peak of all channels.
Pegel miss (const juce::AudioBuffer<float>& a)
{
    Pegel p;
    const int kanaele = a.getNumChannels();
    const int n = a.getNumSamples();
    p.kanalQuadrate.assign ((std::size_t) std::max (kanaele, 0), 0.0);
    // The early return comes after kanalQuadrate is sized, because qualitaetsBericht indexes
    // channels 0 and 1 without asking the vector for its length.
    if (a.hasBeenCleared())
        return p;
    for (int k = 0; k < kanaele; ++k)
    {
        const float* x = a.getReadPointer (k);
        double q = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double s = endlich (x[i]);
            q += s * s;
            p.spitze = std::max (p.spitze, std::abs (s));
        }
        p.kanalQuadrate[(std::size_t) k] = q;
        p.summeQuadrate += q;
    }
    // With a peak of 0.8 the onset is the first sample above 0.08 in whichever channel gets there
    // first. Silence keeps -1, because 0 is not greater than 0.
    const double schwelle = 0.1 * p.spitze;
    for (int i = 0; i < n && p.einsatz < 0; ++i)
        for (int k = 0; k < kanaele; ++k)
            if (std::abs (endlich (a.getReadPointer (k)[i])) > schwelle)
            {
                p.einsatz = i;
                break;
            }
    return p;
}
} // namespace

juce::var qualitaetsBericht (const kvo::rek::FertigeEbene& ebene, double rate, int modus, int grundton)
{
    const auto& a = ebene.klang;
    const int kanaele = a.getNumChannels();
    const int n = a.getNumSamples();
    // Seconds per sample; an unusable rate gives 0, so length and onset time become 0 instead of
    // infinite.
    const double jeSekunde = std::isfinite (rate) && rate > 0.0 ? 1.0 / rate : 0.0;
    const auto p = miss (a);

    auto* o = new juce::DynamicObject();
    // The var owns the object from here on, and o stays valid as long as bericht lives. Properties
    // keep their insertion order, so the order of the calls below is the key order of the log.
    juce::var bericht (o);
    if (kanaele > 1 && n > 0)
    {
        // Channel 1 minus channel 0: the value is negative when channel 0 is louder.
        const double balance = db (std::sqrt (p.kanalQuadrate[1] / n)) - db (std::sqrt (p.kanalQuadrate[0] / n));
        o->setProperty ("balanceDb", gerundet (balance, 2));
        o->setProperty ("balanceBetragDb", gerundet (std::abs (balance), 2));
    }
    o->setProperty ("laengeS", gerundet (n * jeSekunde, 3));
    // The mean runs over the samples of all channels together: 4 stereo frames with a square sum
    // of 1.0 give sqrt (1.0 / 8), about 0.354.
    const double werte = (double) n * std::max (kanaele, 1);
    o->setProperty ("pegelDb", gerundet (db (werte > 0.0 ? std::sqrt (p.summeQuadrate / werte) : 0.0), 2));
    o->setProperty ("spitzeDb", gerundet (db (p.spitze), 2));
    // -1 marks a layer without onset, distinct from 0.0 for an onset on the first sample; index
    // 441 at 44100 Hz gives 10.0.
    o->setProperty ("einsatzMs", p.einsatz < 0 ? -1.0 : gerundet (p.einsatz * 1000.0 * jeSekunde, 1));
    o->setProperty ("aktivS", gerundet (kvo::rek::mess::aktiveDauer (a, rate), 3));
    o->setProperty ("rauschen", gerundet (kvo::rek::mess::spektralWerte (a, rate), 4));
    o->setProperty ("anschlag_ueberhang_db", gerundet (kvo::rek::mess::anschlagUeberhang (a, rate), 2));
    o->setProperty ("schichten", (int) ebene.teile.size());
    o->setProperty ("gerettet", ebene.gerettet);
    o->setProperty ("pruefwert", juce::String::toHexString ((juce::int64) kvo::audioPruefwert (a)));

    const auto& e = ebene.ergebnis;
    auto* w = new juce::DynamicObject();
    w->setProperty ("strafe", gerundet (e.strafe, 3));
    w->setProperty ("guete", gerundet (e.guete, 3));
    w->setProperty ("klarheit", gerundet (e.klarheit, 4));
    w->setProperty ("centDaneben", gerundet (e.centDaneben, 2));
    w->setProperty ("kontrast", gerundet (e.kontrast, 4));
    w->setProperty ("resonanz", gerundet (e.resonanz, 3));
    w->setProperty ("klickSpitzeDb", gerundet (e.klickSpitzeDb, 2));
    w->setProperty ("klick", (int) e.klick);
    w->setProperty ("abstandVorige", gerundet (e.abstandVorige, 4));
    w->setProperty ("abstandOriginal", gerundet (e.abstandOriginal, 4));
    w->setProperty ("aktivAnteil", gerundet (e.aktivAnteil, 4));
    w->setProperty ("effektiv", gerundet (e.effektiv, 5));
    w->setProperty ("fehlerpunkte", (int) e.fehlerpunkte);
    o->setProperty ("waechter", juce::var (w));

    if (auto* gespeichert = ebene.messbericht.getDynamicObject())
    {
        // The clone keeps the report from sharing an object with the layer, and the var takes its
        // own reference before the temporary is gone.
        o->setProperty ("vorbild", juce::var (gespeichert->clone().get()));
        o->setProperty ("vorbildVomMotor", true);
    }
    else
    {
        // Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz, note 60 about 261.626
        // Hz.
        const double grundtonHz = 440.0 * std::pow (2.0, (grundton - 69.0) / 12.0);
        auto vorbild = kvo::rek::mk::baueMessbericht (kvo::rek::mk::messeKlang (a, rate, grundtonHz, 8.0), modus);
        if (auto* v = vorbild.getDynamicObject())
            v->setProperty ("grundtonHz", gerundet (grundtonHz, 3));
        o->setProperty ("vorbild", vorbild);
    }
    return bericht;
}
