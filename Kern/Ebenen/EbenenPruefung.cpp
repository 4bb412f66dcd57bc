// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/EbenenPruefung.h"

#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Messen.h"
#include "Kern/Ebenen/TonProben.h"
#include "Kern/Rezept/PlanerZufall.h"
#include "Kern/Stimmen/Pufferpruefung.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <optional>

namespace kvo::rek
{
namespace
{
    // A comparison buffer that fails this test counts as absent, and the distances and guards that
    // need it are skipped.
    bool mehrAls64 (const juce::AudioBuffer<float>& b) noexcept
    {
        return b.getNumChannels() > 0 && b.getNumSamples() > 64;
    }

    // Index to ms; -1 for no index or a rate that gives no time.
    double msAus (std::int32_t index, double rate) noexcept
    {
        if (index < 0 || ! std::isfinite (rate) || rate <= 0.0)
            return -1.0;
        return 1000.0 * index / rate;
    }

    // A penalty counts with at least 0; one that is not a number counts nothing.
    float strafeVon (float wert) noexcept
    {
        return wert > 0.0f ? wert : 0.0f;
    }

    // Extra decibels allowed for clicks that chopping puts in on purpose. The layer check adds
    // them to its click limit, the copy check to its detection threshold.
    float klickZugabe (const MotorWerte& werte, bool zerhackt) noexcept
    {
        return zerhackt ? strafeVon (werte.klickGlitchDb) : 0.0f;
    }

    bool zerhackt (const KopieRezept& k) noexcept
    {
        return k.zerhacken || k.glitchZahl > 0;
    }

    // Collects the guards that fired in the result it refers to: penalties add up and names are
    // joined in the order of the calls, as in "stumm+tonal". It holds a reference only, so the
    // result has to outlive it.
    struct Wache
    {
        EbenenErgebnis& e;

        void feuert (const char* name, float strafe)
        {
            // A negative or NaN penalty adds nothing, but the name is still entered, so the text
            // can list a guard that cost no points.
            e.strafe += strafeVon (strafe);
            if (e.waechter.isNotEmpty())
                e.waechter << "+";
            e.waechter << name;
        }

        // Sets the flag to the test result and books the guard when it fired.
        void pruefe (bool& flagge, bool test, const char* name, float strafe)
        {
            flagge = test;
            if (test)
                feuert (name, strafe);
        }
    };
} // namespace

// Takes the measures first and runs the guards on them afterwards; a guard that is switched off
// leaves its flag false and adds no penalty. The order matters where a guard reads an earlier
// result, as the loudness guard reads wacheStumm. vorigeBaender and plan may be null.
EbenenErgebnis pruefeEbene (double rate, const juce::AudioBuffer<float>& ebeneRoh,
                            const juce::AudioBuffer<float>& vorigeRoh, const juce::AudioBuffer<float>& originalRoh,
                            double vorigeAbstandOriginal, const MotorWerte& werte, double grundtonHz,
                            const std::vector<double>* vorigeBaender, const EbenenPlan* plan)
{
    EbenenErgebnis e;
    // Too short to measure: the result keeps its defaults, with no penalty, fehlerpunkte at -1 and
    // an empty guard text instead of "sauber".
    if (ebeneRoh.getNumSamples() < 64 || ebeneRoh.getNumChannels() < 1)
        return e;

    // One reading for all measures: the peak, the tone probes and the attack read the buffer
    // with its non-finite samples as 0, as the measures do.
    const mess::Klangsicht sicht (ebeneRoh);
    const auto& ebene = sicht.endlich();
    const bool mitVoriger = mehrAls64 (vorigeRoh);
    const bool mitOriginal = mehrAls64 (originalRoh);

    // k is filled along with the spectrum and belongs to it; the two are passed on together to the
    // bands, the pitch error and the resonance, which saves computing the spectrum again.
    int k = 0;
    const auto spektrum = mess::leistungsSpektrum (sicht, k);
    e.baender = mess::baender (spektrum, k, rate);

    e.klarheit = mess::klarheit (sicht, rate);
    e.centDaneben = mess::centDaneben (sicht, rate, grundtonHz, spektrum, k);
    e.kontrast = mess::kontrast (sicht, rate);
    e.resonanz = mess::resonanz (spektrum, k, rate);

    // The floor keeps the logarithm finite for digital silence. 1e-7 would be -140 dB, so the
    // lower bound below reports -100.
    const float spitze = std::max (sicht.spitze(), 1e-7f);
    e.spitzeDb = std::max (20.0f * std::log10 (spitze), -100.0f);

    e.rauschen = mess::spektralWerte (sicht, rate);
    e.einsatzMs = msAus (mess::einsatzIndex (sicht, rate, -20.0), rate);
    e.anstiegMs = mess::anstieg (sicht, rate);

    // The fault points need the active RMS, which belongs to the level measures below.
    std::int64_t aktivZahl = 0;
    e.effektiv = mess::effektivwert (ebene);
    e.effektivAktiv = mess::effektivAktiv (ebene, aktivZahl);

    // Points are counted only for layers from 1 up to fpBisEbene. Otherwise fehlerpunkte stays -1,
    // which is distinct from a counted 0.
    if (ueberHalb (werte.fehlerWacheAn) && plan != nullptr && plan->ebene >= 1
        && static_cast<double> (plan->ebene) <= static_cast<double> (werte.fpBisEbene))
    {
        int punkte = 0;
        // Peak minus active level, both in dB: a peak of 1.0 over 0.1 gives 20 dB. Without the
        // level test a silent layer would be judged on floor values.
        punkte += e.effektivAktiv > 1e-7
                          && e.spitzeDb - dezibelMitBoden (e.effektivAktiv, -100.0)
                                 > static_cast<double> (werte.fpKrestDb)
                      ? 1
                      : 0;
        punkte += e.rauschen > static_cast<double> (werte.fpRauschen) ? 1 : 0;
        punkte += e.resonanz < static_cast<double> (werte.fpResonanz) ? 1 : 0;
        punkte += e.klarheit < static_cast<double> (werte.fpKlarheit) ? 1 : 0;
        punkte += e.kontrast > static_cast<double> (werte.fpKontrast) ? 1 : 0;
        // A missing onset (-1) costs no point here, while gerisseneDeckel counts it as a broken
        // cap.
        punkte += e.einsatzMs >= 0.0 && e.einsatzMs > static_cast<double> (werte.fpEinsatzMs) ? 1 : 0;
        e.fehlerpunkte = punkte;
    }

    const auto knackse = mess::knackser (sicht, rate, werte.knackDb, werte.knackAbsDb);
    e.klick = static_cast<std::int32_t> (knackse.size());
    // Keeps the strongest excess over the surroundings. It starts at 0, so a layer without clicks
    // reports 0 dB.
    for (const auto& kn : knackse)
        e.klickSpitzeDb = std::max (e.klickSpitzeDb, static_cast<double> (kn.ueberUmgebungDb));

    std::vector<double> spektrumOriginal;
    int kOriginal = 0;
    // Built only when there is a usable original, and kept because the "matsch" guard reads it
    // again. That guard tests mitOriginal too, so the optional is filled whenever it is
    // dereferenced.
    std::optional<mess::Klangsicht> originalSicht;
    if (mitOriginal)
    {
        originalSicht.emplace (originalRoh);
        spektrumOriginal = mess::leistungsSpektrum (*originalSicht, kOriginal);
        e.abstandOriginal = mess::formAbstand (mess::baender (spektrumOriginal, kOriginal, rate), e.baender);
    }

    if (mitVoriger)
    {
        // Bands handed in save an analysis of the previous layer, but only with the expected
        // count; otherwise they are computed from its audio.
        if (vorigeBaender != nullptr && static_cast<int> (vorigeBaender->size()) == mess::anzahlBaender)
            e.abstandVorige = mess::formAbstand (*vorigeBaender, e.baender);
        else
            e.abstandVorige = mess::formAbstand (mess::baenderVon (vorigeRoh, rate), e.baender);
    }

    const bool mitGrundton = grundtonHz > 0.0;
    if (ueberHalb (werte.schiefWacheAn) && mitGrundton)
    {
        const double g0 = mess::tonPegel (ebene, grundtonHz, rate);
        // The fifth is probed above the root and again an octave lower, and the louder one counts.
        // For 220 Hz these are about 329.6 and 164.8 Hz.
        const double g5 = mess::tonPegel (ebene, grundtonHz * std::pow (2.0, 7.0 / 12.0), rate);
        const double g4 = mess::tonPegel (ebene, grundtonHz * std::pow (2.0, -5.0 / 12.0), rate);
        e.quinteUeberGrundtonDb = std::max (g4, g5) - g0;
    }

    const auto anschlag = mess::findeAnschlag (ebene, rate);
    e.ueberZehntelMs = msAus (anschlag.zehntelIndex, rate);
    e.anschlagBeginnMs = msAus (anschlag.anschlagIndex, rate);
    // An unusable rate gives a length of 0; the division below is then skipped and aktivAnteil
    // stays 0.
    const double dauer = std::isfinite (rate) && rate > 0.0 ? ebene.getNumSamples() / rate : 0.0;
    if (dauer > 0.0)
        e.aktivAnteil = std::clamp (mess::aktiveDauer (sicht, rate) / dauer, 0.0, 1.0);

    Wache w { e };
    const auto wert = [] (float v) { return static_cast<double> (v); };

    if (ueberHalb (werte.stummWacheAn))
        w.pruefe (e.wacheStumm,
                  e.aktivAnteil < wert (werte.stummAnteilMin) || e.effektiv < wert (werte.stummEffMin), "stumm",
                  werte.strafeStumm);

    // A layer already booked as silent is not punished again for being too quiet; pegelZuZielDb
    // then stays 0.
    if (ueberHalb (werte.leiseWacheAn) && ! e.wacheStumm)
    {
        const double ziel = werte.lautZiel > 1e-6f ? wert (werte.lautZiel) : 1e-6;
        // With a target of 0.112 and a level of 0.0112 this gives -20 dB, which fires at a
        // distance of 12. The inner floor keeps the logarithm finite for a level of 0.
        e.pegelZuZielDb = std::max (20.0 * std::log10 (std::max (e.effektivAktiv / ziel, 1e-9)), -100.0);
        const double abstand = ueberHalb (werte.lautEbeneAn) ? wert (werte.zuLeiseAbDb) : wert (werte.leiseAbstandDb);
        w.pruefe (e.wacheZuLeise, e.pegelZuZielDb < -abstand, "viel zu leise", werte.strafeZuLeise);
    }

    if (ueberHalb (werte.tonalWacheAn))
        w.pruefe (e.wacheTonal,
                  e.klarheit < wert (werte.tonalKlarheit) || e.centDaneben > wert (werte.tonalCent), "tonal",
                  werte.strafeTonal);

    if (ueberHalb (werte.senkeWacheAn))
    {
        e.senkeMs = mess::senke (sicht, rate, 10.0, 25.0);
        w.pruefe (e.wacheSenke, e.senkeMs > wert (werte.senkeGrenzeMs), "senke", werte.strafeSenke);
    }

    // Without a root above 20 Hz the share is not measured and obenAnteil keeps its -1, which the
    // test below treats as no finding.
    if (ueberHalb (werte.obenWacheAn) && grundtonHz > 20.0)
    {
        e.obenAnteil = mess::obenAnteil (sicht, rate, grundtonHz);
        w.pruefe (e.wacheOben, e.obenAnteil >= 0.0 && e.obenAnteil > wert (werte.obenGrenze), "oben",
                  werte.strafeOben);
    }

    // The limit is relative to the original: with matschGrenze 0.6 and an original contrast of
    // 2.0, the guard fires below 1.2.
    if (ueberHalb (werte.matschWacheAn) && mitOriginal)
        w.pruefe (e.wacheMatsch, wert (werte.matschGrenze) * mess::kontrast (*originalSicht, rate) > e.kontrast,
                  "matsch", werte.strafeMatsch);

    // Here the limit is an offset: 6 dB over an original at 10 dB lets the layer reach 16.
    if (ueberHalb (werte.resonanzWacheAn) && mitOriginal)
        w.pruefe (e.wacheResonanz,
                  e.resonanz > wert (werte.resonanzGrenzeDb) + mess::resonanz (spektrumOriginal, kOriginal, rate),
                  "resonanz", werte.strafeResonanz);

    if (ueberHalb (werte.klickWacheAn))
    {
        // One chopped copy is enough to relax the limit for the whole layer, as its clicks end up
        // in the mix. A limit of 12 with an extra 6 becomes 18 dB.
        const bool mitHacken = plan != nullptr && std::any_of (plan->kopien.begin(), plan->kopien.end(), zerhackt);
        w.pruefe (e.wacheKlick, e.klickSpitzeDb > wert (werte.klickGrenze) + klickZugabe (werte, mitHacken), "klick",
                  werte.strafeKlick);
    }

    if (ueberHalb (werte.grundtonWacheAn) && mitGrundton)
    {
        e.grundtonAnteil = mess::grundtonAnteil (ebene, grundtonHz, rate);
        w.pruefe (e.wacheGrundton, e.grundtonAnteil < wert (werte.grundtonMin), "wenig Grundton",
                  werte.strafeGrundton);
    }

    if (ueberHalb (werte.schiefWacheAn) && mitGrundton)
        w.pruefe (e.wacheSchief, e.quinteUeberGrundtonDb > wert (werte.schiefGrenzeDb), "schief", werte.strafeSchief);

    if (mitVoriger)
    {
        // Two separate demands: enough distance from the previous layer, and no falling back
        // towards the original. If the previous layer stood at 1.0 and weiterMinus is 0.2, a
        // distance of 0.7 fires "weiter".
        w.pruefe (e.wacheAnders, e.abstandVorige < wert (werte.andersMin), "anders", werte.strafeAnders);
        w.pruefe (e.wacheWeiter, e.abstandOriginal < vorigeAbstandOriginal - wert (werte.weiterMinus), "weiter",
                  werte.strafeWeiter);
    }

    // The distance to the previous layer counts up to 1.5, so one big jump cannot outweigh
    // everything: 2.3 and 0.8 give 1.5 + 0.8 = 2.3. The penalty is kept apart in strafe.
    e.guete = static_cast<float> (std::min (1.5, e.abstandVorige) + e.abstandOriginal);
    if (e.waechter.isEmpty())
        e.waechter = "sauber";
    return e;
}

// Judges one copy: the level comes from the caller, the other measures are taken here, and each
// failed test adds a name and a penalty. Copies with zeitRolle 1 come back at once with geprueft
// false and no penalty.
KopieUrteil urteilText (double rate, const juce::AudioBuffer<float>& kopieRoh, const KopieRezept& rezept,
                        const MotorWerte& werte, double pegelDb)
{
    KopieUrteil u;
    u.geprueft = rezept.zeitRolle != 1;
    if (! u.geprueft)
        return u;

    // The measures share one reading of the copy: one finiteness check, one peak, one active range.
    const mess::Klangsicht kopie (kopieRoh);
    const auto wert = [] (float v) { return static_cast<double> (v); };

    u.aktivS = mess::aktiveDauer (kopie, rate);
    u.pegelDb = pegelDb;
    const bool zuLeise = pegelDb < wert (werte.pegelMinDb);
    // An almost silent copy gets a fixed penalty and returns early, so noise, contrast, clarity
    // and clicks keep their defaults. Being too quiet only extends the text here and adds no
    // penalty.
    if (u.aktivS < wert (werte.dauerMinS))
    {
        u.text = "fast still";
        if (zuLeise)
            u.text << " + zu leise";
        u.strafe = 4.0f;
        return u;
    }

    u.rauschen = mess::spektralWerte (kopie, rate);
    u.kontrast = mess::kontrast (kopie, rate);
    u.klarheit = mess::klarheit (kopie, rate);
    const double schwelle = wert (werte.knackDb) + klickZugabe (werte, zerhackt (rezept));
    u.knackser = static_cast<std::int32_t> (mess::knackser (kopie, rate, schwelle, werte.knackAbsDb).size());

    // Joins the names with " + " and sums the penalties, so one copy can fail several tests.
    const auto punkt = [&u] (const char* name, float strafe) {
        if (u.text.isNotEmpty())
            u.text << " + ";
        u.text << name;
        u.strafe += strafe;
    };
    // Just over the limit costs 2 points, and the excess adds ten times its size: 0.5 against a
    // limit of 0.3 gives 4.
    if (u.rauschen > wert (werte.rauschMax))
        punkt ("Rauschen", static_cast<float> (u.rauschen - wert (werte.rauschMax)) * 10.0f + 2.0f);
    // Low contrast alone is no fault; it counts only together with raised noise.
    if (u.kontrast < wert (werte.matschKontrast) && u.rauschen > wert (werte.matschRausch))
        punkt ("Matsch", 1.5f);
    // A NaN limit switches the click test off before it is turned into a whole number. Five clicks
    // over the limit's test cost 5 * 0.2 + 1 = 2 points.
    if (! std::isnan (werte.knackMaxN) && u.knackser > rezeptAnzahl (werte.knackMaxN, INT_MIN, INT_MAX))
        punkt ("Knackser", static_cast<float> (u.knackser) * 0.2f + 1.0f);
    // Clarity of 0.25 against a minimum of 0.5 costs 0.25 * 4 + 1 = 2 points.
    if (u.klarheit < wert (werte.klarMin))
        punkt ("kein Grundton", static_cast<float> (wert (werte.klarMin) - u.klarheit) * 4.0f + 1.0f);
    if (zuLeise)
        punkt ("zu leise", 2.0f);
    return u;
}
} // namespace kvo::rek
