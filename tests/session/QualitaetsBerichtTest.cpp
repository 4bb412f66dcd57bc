// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "session/QualitaetsBericht.h"
#include "Kern/Ebenen/Merkmale.h"
#include "Kern/Ebenen/Messbericht.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Testsignale.h"
#include "JsonHilfe.h"

using namespace kvo::rek;

namespace
{
// Puts a sound into an otherwise default layer, so a test sets only the fields it is about. The
// buffer is taken by value and moved on, which saves a second copy.
FertigeEbene ebeneMit (juce::AudioBuffer<float> klang)
{
    FertigeEbene e;
    e.klang = std::move (klang);
    return e;
}

TEST (QualitaetsBericht, SchluesselInIhrerReihenfolge)
{
    auto e = ebeneMit (testhilfe::sinus (440.0, 48000.0, 48000));
    e.teile.resize (3);
    e.gerettet = true;
    // The guard values are given more digits than the report keeps: 1.23456 comes out as 1.235
    // with three decimals, 0.123456789 as 0.12346 with five.
    e.ergebnis.strafe = 1.23456f;
    e.ergebnis.klick = 2;
    e.ergebnis.effektiv = 0.123456789;
    e.ergebnis.fehlerpunkte = 7;
    const auto b = qualitaetsBericht (e, 48000.0, 3, 69);
    EXPECT_EQ (juce::StringArray ({ "balanceDb", "balanceBetragDb", "laengeS", "pegelDb", "spitzeDb", "einsatzMs",
                                    "aktivS", "rauschen", "anschlag_ueberhang_db", "schichten", "gerettet",
                                    "pruefwert", "waechter", "vorbild" }),
               schluessel (b));
    EXPECT_EQ (juce::StringArray ({ "strafe", "guete", "klarheit", "centDaneben", "kontrast", "resonanz",
                                    "klickSpitzeDb", "klick", "abstandVorige", "abstandOriginal", "aktivAnteil",
                                    "effektiv", "fehlerpunkte" }),
               schluessel (b["waechter"]));
    EXPECT_EQ (3, (int) b["schichten"]);
    EXPECT_TRUE ((bool) b["gerettet"]);
    // The checksum is reported as hexadecimal text. The cast picks the 64-bit form of toHexString,
    // so that both sides are written alike.
    EXPECT_EQ (juce::String::toHexString ((juce::int64) kvo::audioPruefwert (e.klang)), b["pruefwert"].toString());
    EXPECT_DOUBLE_EQ (1.235, (double) b["waechter"]["strafe"]);
    EXPECT_DOUBLE_EQ (0.12346, (double) b["waechter"]["effektiv"]);
    // Counts must stay integers in the report and not pass through the rounding for decimals.
    EXPECT_TRUE (b["waechter"]["klick"].isInt());
    EXPECT_EQ (7, (int) b["waechter"]["fehlerpunkte"]);
    // A sine at half scale: -9.03 dB RMS, -6.02 dB peak, onset at once.
    EXPECT_DOUBLE_EQ (-9.03, (double) b["pegelDb"]);
    EXPECT_DOUBLE_EQ (-6.02, (double) b["spitzeDb"]);
    EXPECT_DOUBLE_EQ (1.0, (double) b["laengeS"]);
}

TEST (QualitaetsBericht, MonoStilleUndLaenge)
{
    // With one channel there is nothing to weigh against, so both balance keys are left out; a 0
    // would read as a measured, even balance.
    const auto mono = qualitaetsBericht (ebeneMit (testhilfe::sinus (220.0, 48000.0, 48000, 0.5f, 1)), 48000.0, 0, 60);
    EXPECT_FALSE (mono.getDynamicObject()->hasProperty ("balanceDb"));
    EXPECT_FALSE (mono.getDynamicObject()->hasProperty ("balanceBetragDb"));
    EXPECT_DOUBLE_EQ (1.0, (double) mono["laengeS"]);

    // The logarithm of zero has no finite value, so silence is reported at the floor of -120 dB.
    // An onset of -1 means that none was found, and the balance of two silent channels is 0.
    const auto still = qualitaetsBericht (ebeneMit (testhilfe::stille (24000)), 48000.0, 0, 60);
    EXPECT_DOUBLE_EQ (-120.0, (double) still["pegelDb"]);
    EXPECT_DOUBLE_EQ (-120.0, (double) still["spitzeDb"]);
    EXPECT_DOUBLE_EQ (-1.0, (double) still["einsatzMs"]);
    EXPECT_DOUBLE_EQ (0.0, (double) still["balanceDb"]);
    EXPECT_DOUBLE_EQ (0.5, (double) still["laengeS"]);

    // JUCE remembers that clear() has emptied a buffer and some of its calls then skip the
    // samples. The report has to reach the same floor on that path.
    juce::AudioBuffer<float> geleert (2, 4800);
    geleert.clear();
    const auto leer = qualitaetsBericht (ebeneMit (std::move (geleert)), 48000.0, 0, 60);
    EXPECT_DOUBLE_EQ (-120.0, (double) leer["spitzeDb"]);

    // No rate, no channels: numbers stay finite.
    const auto ohne = qualitaetsBericht (ebeneMit (juce::AudioBuffer<float>()), 0.0, -1, -2147483647);
    EXPECT_DOUBLE_EQ (0.0, (double) ohne["laengeS"]);
    EXPECT_DOUBLE_EQ (-120.0, (double) ohne["pegelDb"]);
}

TEST (QualitaetsBericht, EinsatzNachDerStille)
{
    auto klang = testhilfe::stille (48000);
    // The peak of 1.0 puts the onset threshold at 0.1. The 0.05 at sample 4800 stays below it,
    // otherwise the onset would be 100 ms; sample 9600 at 48000 Hz gives 200 ms. The two values
    // lie in different channels, so the peak must be taken over both.
    klang.setSample (1, 4800, 0.05f); // below a tenth of the peak
    klang.setSample (0, 9600, 1.0f);
    const auto b = qualitaetsBericht (ebeneMit (std::move (klang)), 48000.0, 0, 60);
    EXPECT_DOUBLE_EQ (200.0, (double) b["einsatzMs"]);
    EXPECT_DOUBLE_EQ (0.0, (double) b["spitzeDb"]);
}

TEST (QualitaetsBericht, BalanceDerKanaele)
{
    // The balance is right against left in decibels: 0.5 over 0.25 is a factor of 2, or +6.02 dB,
    // and the reverse is -6.02 dB. Positive therefore means heavier on the right.
    const struct
    {
        float links, rechts;
        double balance;
    } faelle[] { { 0.25f, 0.5f, 6.02 }, { 0.5f, 0.25f, -6.02 }, { 0.3f, 0.3f, 0.0 } };
    for (const auto& f : faelle)
    {
        // A sine at full scale, so the two gains below become the channels' own peaks.
        auto klang = testhilfe::sinus (330.0, 48000.0, 48000, 1.0f);
        klang.applyGain (0, 0, klang.getNumSamples(), f.links);
        klang.applyGain (1, 0, klang.getNumSamples(), f.rechts);
        const auto b = qualitaetsBericht (ebeneMit (std::move (klang)), 48000.0, 0, 60);
        EXPECT_DOUBLE_EQ (f.balance, (double) b["balanceDb"]) << f.links << " " << f.rechts;
        EXPECT_DOUBLE_EQ (std::abs (f.balance), (double) b["balanceBetragDb"]);
    }
}

TEST (QualitaetsBericht, VorbildFrischGemessenOderVomMotor)
{
    auto e = ebeneMit (testhilfe::sinus (440.0, 48000.0, 96000));
    const auto frisch = qualitaetsBericht (e, 48000.0, 1, 69);
    ASSERT_TRUE (frisch["vorbild"].isObject());
    EXPECT_DOUBLE_EQ (440.0, (double) frisch["vorbild"]["grundtonHz"]);
    EXPECT_FALSE (frisch.getDynamicObject()->hasProperty ("vorbildVomMotor"));
    // Note 69 is 440 Hz, which the report has to derive from the note number alone. The same
    // measurement made directly serves as the expected result.
    const auto erwartet = mk::baueMessbericht (mk::messeKlang (e.klang, 48000.0, 440.0, 8.0), 1);
    // Compared as text because JUCE compares nested objects by identity, and two separate
    // measurements never share their objects.
    for (const auto& p : erwartet.getDynamicObject()->getProperties())
        EXPECT_EQ (juce::JSON::toString (p.value), juce::JSON::toString (frisch["vorbild"][p.name])) << p.name.toString();

    auto* gespeichert = new juce::DynamicObject();
    gespeichert->setProperty ("ziel_modus", "BODY");
    // The var takes shared ownership of the object, so the raw pointer stays valid as long as e
    // holds the report. The last check relies on that.
    e.messbericht = juce::var (gespeichert);
    // A report already stored in the layer takes the place of a fresh measurement, and
    // "vorbildVomMotor" tells a reader which of the two it is.
    const auto motor = qualitaetsBericht (e, 48000.0, 1, 69);
    EXPECT_TRUE ((bool) motor["vorbildVomMotor"]);
    EXPECT_EQ (juce::StringArray ({ "ziel_modus" }), schluessel (motor["vorbild"]));
    motor["vorbild"].getDynamicObject()->setProperty ("dazu", 1);
    EXPECT_FALSE (gespeichert->hasProperty ("dazu")); // a copy: the layer's report stays as it was
}
} // namespace
