// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieAbschluss.h"

#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <cstdint>
#include <limits>

namespace kvo::rek::wz
{
namespace
{
int blendeAus (double ms, double rate) noexcept
{
    return std::max (0, samplesAus (ms * 0.001, rate));
}

double groesser (double a, double b) noexcept
{
    return a >= b ? a : b; // b for a value that is not a number
}
} // namespace

void genFaerbung (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& w,
                  std::span<const int> gene, float genA, int note, double rate) noexcept
{
    const double stand = rezept.genStand;
    if (! (stand < 0.999))
        return;
    const double menge = gehalten (static_cast<double> (genA) - stand, 0.0, 1.0);
    if (menge <= 0.0001 || gene.empty())
        return;
    const double f0 = 440.0 * std::exp2 ((static_cast<double> (note) - 69.0 + rezept.zutatOktave) / 12.0);
    const bool nurOktaven = w.metallNurOktaven >= 0.5f;
    const auto teilton = [nurOktaven] (double t) {
        return nurOktaven ? std::exp2 (std::floor (std::log2 (groesser (t, 1.0)))) : t;
    };
    for (const int g : gene)
        switch (g)
        {
            case gen::hell:
                hochRegal (puffer, w.hellShelfHz, menge * w.hellShelfDb, rate);
                tiefRegal (puffer, w.hellTiefHz, menge * w.hellTiefDb, rate);
                break;
            case gen::dunkel:
                hochRegal (puffer, w.dunkelShelfHz, menge * w.dunkelShelfDb, rate);
                spitze (puffer, w.dunkelHohlHz, w.dunkelHohlQ, menge * w.dunkelHohlDb, rate);
                break;
            case gen::tief:
                tiefRegal (puffer, w.tiefShelfHz, menge * w.tiefShelfDb, rate);
                break;
            case gen::metall:
                spitze (puffer, f0 * teilton (w.metallTeil1), w.metallQ1, menge * w.metallDb1, rate);
                spitze (puffer, f0 * teilton (w.metallTeil2), w.metallQ2, menge * w.metallDb2, rate);
                spitze (puffer, f0 * teilton (w.metallTeil3), w.metallQ3, menge * w.metallDb3, rate);
                break;
            case gen::swell:
                schwelle (puffer,
                          groesser (static_cast<double> (w.swellAttackS) * genA - static_cast<double> (w.swellAttackS) * stand, 0.0),
                          rate);
                break;
            case gen::breit:
                breite (puffer, menge * w.breitSeiteDb);
                break;
            default: // RHYTHMUS works elsewhere, VINTAGE and unknown ids not here
                break;
        }
}

void versatz (juce::AudioBuffer<float>& puffer, double versatzMs, bool nurPassend, int layerLaenge, double rate)
{
    if (! (versatzMs > 0.5) || ! (rate > 0.0))
        return;
    const int laenge = puffer.getNumSamples();
    double v = versatzMs;
    if (nurPassend)
        v = std::min (v, laenge >= layerLaenge ? 0.0 : (static_cast<double> (layerLaenge) - laenge) * 1000.0 / rate);
    if (! (v > 0.5))
        return;
    // More than a layer of silence ends the same way (the fit keeps either the first or the
    // last layerLaenge samples), so a huge offset never allocates more than one layer.
    const std::int64_t n = std::min<std::int64_t> (samplesAus (v * 0.001, rate), std::max (layerLaenge, 0));
    if (n < 1 || laenge > std::numeric_limits<int>::max() - n)
        return;
    juce::AudioBuffer<float> neu (puffer.getNumChannels(), laenge + static_cast<int> (n));
    neu.clear();
    if (! puffer.hasBeenCleared())
        for (int k = 0; k < puffer.getNumChannels(); ++k)
            neu.copyFrom (k, static_cast<int> (n), puffer, k, 0, laenge);
    puffer = std::move (neu);
}

void blendenUndLaenge (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                       int layerLaenge, int schnittBlende, int quelleLaenge, double rate)
{
    const bool tiefRolle = rezept.frequenzRolle == frequenzRolle::koerper || rezept.frequenzRolle == frequenzRolle::voll;
    const double anfangMs = tiefRolle ? groesser (werte.blendeAnfangTiefMs, werte.blendeAnfangMs) : werte.blendeAnfangMs;
    rampe (puffer, 0, blendeAus (anfangMs, rate), true);
    const int ende = blendeAus (werte.blendeEndeMs, rate);
    rampe (puffer, puffer.getNumSamples() - ende, ende, false);

    if (rezept.versatzMs > 0.5f)
        versatz (puffer, rezept.versatzMs, ueberHalb (werte.versatzNurPassend), layerLaenge, rate);

    const int k = rezeptAnzahl (werte.rueckSchwanzAn, 0, 2);
    const bool schwanz = k >= 1 && (rezept.aufgabe == aufgabe::rueckDelay || (k >= 2 && rezept.rueckwaerts))
                         && ! rezept.zerhacken && rezept.laengenArt != 0 && ! rezept.fxAn[0] && ! rezept.fxAn[3]
                         && ! rezept.gateAn && (k >= 2 || quelleLaenge > layerLaenge);
    const int n = puffer.getNumSamples();
    if (schwanz && layerLaenge >= 0 && n > layerLaenge)
    {
        juce::AudioBuffer<float> neu (puffer.getNumChannels(), layerLaenge);
        for (int c = 0; c < puffer.getNumChannels(); ++c)
            neu.copyFrom (c, 0, puffer, c, n - layerLaenge, layerLaenge);
        if (puffer.hasBeenCleared())
            neu.clear();
        rampe (neu, 0, std::min (layerLaenge / 2, schnittBlende), true);
        puffer = std::move (neu);
        return;
    }
    aufLaenge (puffer, layerLaenge, schnittBlende);
}

void saeubereUndAngleiche (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                           double rate) noexcept
{
    const int e = blendeAus (werte.blendeEndeMs, rate);
    const int n = puffer.getNumSamples();
    if (e >= 1 && 2 * static_cast<std::int64_t> (e) < n)
        rampe (puffer, n - e, e, false);
    nichtEndlicheNullen (puffer);
    if (std::abs (mess::gleichanteil (puffer)) > werte.dcGrenze)
        gleichanteilHochpass (puffer, werte.dcHz, rate);

    double grenze = werte.lautMaxDb;
    const auto aufgabeIndex = static_cast<std::size_t> (std::clamp (rezept.aufgabe, 0, anzahlAufgaben - 1));
    if (ueberHalb (werte.pegelNachholAn) && ueberHalb (werte.nachholen[aufgabeIndex]))
        grenze += groesser (werte.pegelNachholMaxDb, 0.0);
    const double hoechstens = grenze > -100.0 ? std::pow (10.0, std::min (grenze, 100.0) / 20.0) : 0.0;
    angleichen (puffer, static_cast<float> (gehalten (werte.lautZiel, 0.0, 1.0)), static_cast<float> (hoechstens));
}

void kopiePegel (juce::AudioBuffer<float>& puffer, float pegelDb) noexcept
{
    const double db = pegelDb;
    puffer.applyGain (db > -100.0 ? static_cast<float> (std::pow (10.0, std::min (db, 60.0) / 20.0)) : 0.0f);
}

void kopieAusgabe (juce::AudioBuffer<float>& puffer, juce::AudioBuffer<float>& aus, const MotorWerte& werte,
                   int layerLaenge, double rate)
{
    const int e = blendeAus (werte.blendeEndeMs, rate);
    if (e >= 1)
    {
        // Only the part of the fade that lies inside the buffer is applied.
        const int ende = std::min (layerLaenge, puffer.getNumSamples());
        const std::int64_t start = static_cast<std::int64_t> (layerLaenge) - e;
        if (start < ende)
        {
            juce::AudioBuffer<float> vorn (puffer.getArrayOfWritePointers(), puffer.getNumChannels(), ende);
            rampe (vorn, static_cast<int> (start), e, false);
        }
    }
    aus = std::move (puffer);
}

int earCandySchwanz (double rate) noexcept
{
    const double r = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    return std::max (64, static_cast<int> (std::round (0.75 * r)));
}
} // namespace kvo::rek::wz
