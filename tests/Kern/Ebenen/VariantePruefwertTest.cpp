// Pinned layers: planned, rendered, finished, judged and rescued on the factory recipe, two levels
// deep, on one and on eight tasks; with the 19 features of each finished layer. A speed change
// that alters one bit of a layer, a verdict or a measure fails here.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kern/Ebenen/KernReserve.h"
#include "Kern/Ebenen/Merkmale.h"
#include "Kern/Ebenen/Rettung.h"
#include "Kern/Ebenen/Vorausrechner.h"
#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Pruefwerte.h"
#include "support/Testsignale.h"
#include "Rechenstand.h"

namespace
{
using namespace kvo::rek;
using Puffer = juce::AudioBuffer<float>;
using rechenstand::kontextMit;
// Reduces sounds, verdicts and measures to hashes or raw bits under named keys and hands the
// collected map to vergleichePruefwerte with a value file's name. The first test calls
// rechneUndRette directly and feeds one layer into the next. The other two drive a Vorausrechner:
// hand over a job, wait until it is finished, take the result, then read the variants. Both set
// the shared counter KernReserve::belegt before building a calculator and zero it afterwards, so
// they must not run at the same time within one process.
constexpr double rate = 48000.0;

/** FNV-1a over the bytes of the values given in order. */
struct Streuwert
{
    std::uint32_t h = 0x811c9dc5u;

    // Hashes the value as it lies in memory, so its type counts as well as its number: a 1 in four
    // bytes differs from a 1 in eight, and 0.0 from -0.0. T must be trivially copyable and free of
    // padding, whose bytes would be arbitrary. The multiplication wraps at 32 bits, which is
    // defined for unsigned values.
    template <typename T> Streuwert& operator<< (const T& wert)
    {
        unsigned char bytes[sizeof (T)];
        std::memcpy (bytes, &wert, sizeof (T));
        for (const auto b : bytes)
            h = (h ^ b) * 16777619u;
        return *this;
    }

    // Chosen over the template for strings, which would otherwise hash the String object's
    // internal pointer and change from run to run. Characters go in as four-byte code points
    // without a length, so an empty text leaves the hash as it was.
    Streuwert& operator<< (const juce::String& text)
    {
        for (auto c : text)
            *this << static_cast<std::uint32_t> (c);
        return *this;
    }
};

// The order of verdicts and of their fields is part of the hash. An empty list gives the start
// value, as the count itself is not mixed in.
std::uint32_t urteileWert (const std::vector<KopieUrteil>& urteile)
{
    Streuwert s;
    for (const auto& u : urteile)
        s << u.rauschen << u.kontrast << u.klarheit << u.aktivS << u.pegelDb << u.knackser << u.strafe << u.text
          << u.geprueft;
    return s.h;
}

// Adding, removing or reordering a field here changes the stored .ergebnis values even when the
// sound stays the same; the value files then have to be renewed.
std::uint32_t ergebnisWert (const EbenenErgebnis& e)
{
    Streuwert s;
    s << e.strafe << e.guete << e.klarheit << e.centDaneben << e.kontrast << e.resonanz << e.klickSpitzeDb << e.klick
      << e.spitzeDb << e.rauschen << e.einsatzMs << e.anstiegMs << e.wacheSchief << e.quinteUeberGrundtonDb
      << e.wacheGrundton << e.grundtonAnteil << e.fehlerpunkte << e.abstandVorige << e.abstandOriginal
      << e.aktivAnteil << e.effektiv << e.ueberZehntelMs << e.anschlagBeginnMs << e.effektivAktiv << e.pegelZuZielDb
      << e.wacheZuLeise << e.wacheTonal << e.wacheMatsch << e.wacheResonanz << e.wacheOben << e.obenAnteil
      << e.wacheSenke << e.senkeMs << e.wacheKlick << e.wacheAnders << e.wacheWeiter << e.wacheStumm << e.waechter;
    for (const double b : e.baender)
        s << b;
    return s.h;
}

// Parts and parents are each folded into one hash in their order, so swapping two parts shows up
// too. Separate keys per aspect tell whether a failure lies in the sound, the verdicts or the
// result.
void notiere (testhilfe::Pruefwerte& ist, const std::string& fall, const FertigeEbene& l)
{
    Streuwert teile;
    for (const auto& t : l.teile)
        teile << kvo::audioPruefwert (t);
    Streuwert eltern;
    for (const auto e : l.eltern)
        eltern << e;
    ist[fall + ".klang"] = kvo::audioPruefwert (l.klang);
    ist[fall + ".teile"] = teile.h;
    ist[fall + ".urteile"] = urteileWert (l.urteile);
    ist[fall + ".eltern"] = eltern.h;
    ist[fall + ".ergebnis"] = ergebnisWert (l.ergebnis);
    ist[fall + ".gerettet"] = l.gerettet ? 1u : 0u;
}

void notiereMerkmale (testhilfe::Pruefwerte& ist, const std::string& fall, const Puffer& klang, double grundtonHz)
{
    auto m = mk::messeKlang (klang, rate, grundtonHz, 8.0);
    ist[fall + ".messbar"] = m.messbar ? 1u : 0u;
    // One key per feature with its exact bits, so a failure names the feature that moved.
    for (const auto& [name, wert] : m.felder())
        ist[fall + "." + name] = testhilfe::bitsVon (wert.get());
}

/** A plucked tone: a noise click, then a decaying tone with an overtone. */
Puffer zupf (double hz, int frames)
{
    // The noise covers the first 480 frames, 10 ms, and fades linearly to zero; the guard on i
    // keeps reads within its buffer. The second channel is 0.8 of the first, so swapped channels
    // change the hash.
    Puffer schuss (2, frames);
    const auto rauschen = testhilfe::rauschen (7, 480, 0.3f);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const double ton = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                           + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * hz * t);
        const double klick = i < 480 ? rauschen.getSample (0, i) * (1.0 - i / 480.0) : 0.0;
        const auto s = static_cast<float> (ton * std::exp (-t * 2.0) + klick);
        schuss.setSample (0, i, s);
        schuss.setSample (1, i, 0.8f * s);
    }
    return schuss;
}

TEST (VariantePruefwert, EbenenUndMerkmaleFest)
{
    const std::vector<Puffer> schuesse { zupf (220.0, 48000), zupf (330.0, 36000) };
    const QuellenSicht quellen (schuesse);
    const MotorWerte werte;
    testhilfe::Pruefwerte ist;
    for (const std::int32_t saat : { 4711, 90210, 31337 })
    {
        // Seed, parent layer and task count are the inputs that vary; everything else is held
        // fixed, so a difference between runs comes from one of these.
        const auto rechne = [&] (int faeden, const FertigeEbene& eltern, std::int32_t ebene) {
            return rechneUndRette (kontextMit (faeden), werte, quellen, eltern, saat, ebene, 0, 57, 120.0, schuesse[0],
                                   {}, nullptr, 0u, -1);
        };
        const auto erste = rechne (1, FertigeEbene(), 1);
        const auto zweite = rechne (1, erste, 2);
        const auto fall = std::to_string (saat);
        notiere (ist, fall + ".1", erste);
        notiere (ist, fall + ".2", zweite);
        // Note 57 lies twelve semitones below 69, so the root is 440 * 2^(-1) = 220 Hz, the same
        // pitch as the first source.
        notiereMerkmale (ist, fall + ".2.merkmale", zweite.klang, 440.0 * std::pow (2.0, (57 - 69) / 12.0));

        // Eight tasks give the same bits.
        testhilfe::Pruefwerte acht;
        // The parent is recomputed on eight tasks as well, so both levels of the second layer run
        // that way.
        notiere (acht, fall + ".2", rechne (8, rechne (8, FertigeEbene(), 1), 2));
        for (const auto& [schluessel, wert] : acht)
            EXPECT_EQ (ist[schluessel], wert) << schluessel << " auf acht Aufgaben";
    }
    // A long, stereo, vibrating tone: every feature step runs.
    Puffer lang (2, static_cast<int> (9.0 * rate));
    juce::Random zufall (3);
    double phase = 0.0;
    for (int i = 0; i < lang.getNumSamples(); ++i)
    {
        const double t = i / rate;
        // The phase is summed up sample by sample, so the vibrato bends the pitch without jumps:
        // 15 cents either way moves 220 Hz between about 218.1 and 221.9, 5.5 times a second.
        phase += 2.0 * juce::MathConstants<double>::pi * 220.0
                 * std::pow (2.0, 15.0 / 1200.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t)) / rate;
        double ton = 0.0;
        for (int h = 1; h <= 5; ++h)
            ton += std::sin (h * phase) / h;
        const double huelle = std::min (t / 0.05, 1.0) * std::exp (-t / 6.0);
        // The noise is drawn anew for each channel, which makes the two differ. The loop order
        // fixes which draw goes where, so swapping the loops would change the pinned values.
        for (int k = 0; k < 2; ++k)
            lang.setSample (k, i, static_cast<float> (0.3 * huelle * ton + 0.01 * (2.0 * zufall.nextDouble() - 1.0)));
    }
    notiereMerkmale (ist, "vibrato.merkmale", lang, 220.0);
    testhilfe::vergleichePruefwerte ("varianten_pruefwerte.txt", ist);
}

// A calculator's work step as the dive orders it: three variants, the winner rescued. The same
// bits on one and on eight tasks, with the variants side by side or one after the other.
TEST (VariantePruefwert, RechenschrittFest)
{
    auto auftrag = std::make_shared<Vorausrechner::Auftrag>();
    auftrag->quellen = { std::make_shared<const Puffer> (zupf (220.0, 48000)),
                         std::make_shared<const Puffer> (zupf (165.0, 40000)) };
    // Shares the first source instead of copying it; both pointers refer to the same constant
    // buffer.
    auftrag->original = auftrag->quellen.front();
    auftrag->werte.vorschlaege = 3.0f;
    auftrag->nurEine = false;
    auftrag->saat = 2024;
    auftrag->saatVersatz = 5;
    auftrag->wurzel = 57;

    struct Fall
    {
        const char* was;
        int faeden;         // the machine's threads as the calculator sees them
        int belegt;         // background threads other renders hold already
        bool nebeneinander; // the variants run on more than one thread
    };
    const Fall faelle[] = {
        { "ein Faden: eine nach der anderen", 1, 0, false },
        { "acht Faeden frei: nebeneinander, Renders verteilt", 8, 0, true },
        { "acht Faeden, vier belegt: nebeneinander, Renders einzeln", 8, 4, true },
        { "acht Faeden, alle belegt: eine nach der anderen", 8, 8, false },
    };
    testhilfe::Pruefwerte ist;
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.was);
        // The occupied threads exist as a number alone; no other render runs. It is set before the
        // calculator is built, so the whole step sees it.
        KernReserve::belegt() = f.belegt;
        // Declared before the calculator and therefore destroyed after it, since the wrapped
        // function holds references to both the lock and the set.
        std::mutex sperre;
        std::set<std::thread::id> variantenFaeden;
        auto wege = Vorausrechner::Rechenwege::standard();
        // Puts a recorder in front of the standard variant function: it notes the calling thread,
        // then passes the arguments on unchanged. The lock ends before the real work starts; held
        // any longer, it would force the variants to run one at a time.
        wege.variante = [&sperre, &variantenFaeden, echt = wege.variante] (const Rechenkontext& k, auto&&... rest) {
            {
                const std::lock_guard<std::mutex> l (sperre);
                variantenFaeden.insert (std::this_thread::get_id());
            }
            return echt (k, rest...);
        };
        auto rechner = Vorausrechner::erzeuge (std::move (wege), f.faeden);
        ASSERT_TRUE (rechner->uebernimm (auftrag));
        // The calculator's own thread does the step (taking it early would compute it here).
        ASSERT_TRUE (rechenstand::warteBis ([&] { return rechner->istFertig(); }, 600000)) << "Schritt fertig";
        const auto sieger = rechner->nimmErgebnis();
        EXPECT_EQ (KernReserve::belegt().load(), f.belegt); // every thread given back
        KernReserve::belegt() = 0;
        ASSERT_EQ (3u, rechner->varianten().size());
        // Counts distinct threads, not overlap in time: one entry means that a single thread made
        // all three variants.
        EXPECT_EQ (variantenFaeden.size() > 1, f.nebeneinander);

        // The best index and the variants are read after nimmErgebnis, so both have to remain
        // available once the result has been taken.
        testhilfe::Pruefwerte jetzt;
        jetzt["bester"] = static_cast<std::uint64_t> (rechner->besterIndex());
        notiere (jetzt, "sieger", sieger);
        for (std::size_t i = 0; i < 3; ++i)
            jetzt["variante" + std::to_string (i) + ".klang"] = kvo::audioPruefwert (rechner->varianten()[i].klang);
        // The first case, on one thread, becomes the reference for the other three. Differences
        // between thread counts thus show here, and a change common to all shows against the file.
        if (ist.empty())
            ist = jetzt;
        else
            EXPECT_EQ (ist, jetzt);
    }
    testhilfe::vergleichePruefwerte ("rechenschritt_pruefwerte.txt", ist);
}
} // namespace

namespace
{
// A held EVOLVE's work step: one variant, rescued when it comes out bad. The same bits on one and
// on eight tasks, with background threads free or taken.
TEST (VariantePruefwert, EinzelschrittFest)
{
    struct Fall
    {
        const char* was;
        int faeden;
        int belegt;
    };
    const Fall faelle[] = {
        { "ein Faden", 1, 0 },
        { "acht Faeden frei", 8, 0 },
        { "acht Faeden, sechs belegt", 8, 6 },
        { "acht Faeden, alle belegt", 8, 8 },
    };
    testhilfe::Pruefwerte ist;
    for (const std::int32_t saat : { 2024, 4711, 90210 })
    {
        // Built once per seed and handed to all four calculators, so equal results also rely on
        // none of them altering the job.
        auto auftrag = std::make_shared<Vorausrechner::Auftrag>();
        auftrag->quellen = { std::make_shared<const Puffer> (zupf (220.0, 48000)),
                             std::make_shared<const Puffer> (zupf (165.0, 40000)) };
        auftrag->original = auftrag->quellen.front();
        auftrag->nurEine = true;
        auftrag->saat = saat;
        auftrag->saatVersatz = 3;
        auftrag->wurzel = 57;
        const auto fall = std::to_string (saat);
        // Starts empty for each seed, as results are comparable between thread settings but not
        // between seeds.
        testhilfe::Pruefwerte erste;
        for (const auto& f : faelle)
        {
            SCOPED_TRACE (std::string (f.was) + " " + fall);
            KernReserve::belegt() = f.belegt;
            auto rechner = Vorausrechner::erzeuge (Vorausrechner::Rechenwege::standard(), f.faeden);
            ASSERT_TRUE (rechner->uebernimm (auftrag));
            ASSERT_TRUE (rechenstand::warteBis ([&] { return rechner->istFertig(); }, 600000)) << "Schritt fertig";
            const auto sieger = rechner->nimmErgebnis();
            EXPECT_EQ (KernReserve::belegt().load(), f.belegt); // every thread given back
            KernReserve::belegt() = 0;
            // With nurEine set a step must leave exactly one variant, whatever number of threads
            // is free.
            ASSERT_EQ (1u, rechner->varianten().size());

            testhilfe::Pruefwerte jetzt;
            notiere (jetzt, fall + ".sieger", sieger);
            if (erste.empty())
                erste = jetzt;
            else
                EXPECT_EQ (erste, jetzt);
        }
        // The seed at the front of each key keeps the three sets apart. insert would silently keep
        // the older value if two keys were the same.
        ist.insert (erste.begin(), erste.end());
    }
    testhilfe::vergleichePruefwerte ("einzelschritt_pruefwerte.txt", ist);
}
} // namespace
