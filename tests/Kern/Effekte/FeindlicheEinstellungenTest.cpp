// Every setting of every output unit driven with NaN, infinities and 1e30 as a host or a stored
// preset can send them: no crash, nothing undefined, and the unit sounds finite again one block
// after valid values return (with the reset the output chain's guard would make).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Effekte/Bandrauschen.h"
#include "Kern/Effekte/Begrenzer.h"
#include "Kern/Effekte/Butterworth4.h"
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

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Puffer = juce::AudioBuffer<float>;

constexpr double rate = 48000.0;
// The units that need a block size are prepared with this one, and every block handed to them has
// exactly this length.
constexpr int blockGroesse = 512;
constexpr float unendlich = std::numeric_limits<float>::infinity();
// 1e30 is finite, so a plain check for NaN and infinity lets it through, but its square no longer
// fits into a float.
const float feindlich[] = { std::numeric_limits<float>::quiet_NaN(), unendlich, -unendlich, 1.0e30f, -1.0e30f };

// The units are prepared with different arguments; these overloads give `zeile` one call for all
// of them. An overload for a new unit has to stand above `zeile`, because the lookup inside the
// template does not find later ones in this namespace for the kvo types.
void bereite (Chorus& e) { e.bereite (rate); }
void bereite (Echo& e) { e.bereite (rate, 2); }
void bereite (Hall& e) { e.bereite (rate); }
void bereite (kvo::Entzerrer& e) { e.bereite (rate, 2); }
void bereite (Filterpaar& e) { e.bereite (rate, 2); }
void bereite (kvo::Saettiger& e) { e.bereite (rate, blockGroesse, 2); }
void bereite (kvo::SaettigerStufe& e) { e.bereite (rate, blockGroesse, 2); }
void bereite (kvo::Begrenzer& e) { e.bereite (rate, 2); }
void bereite (kvo::Bandrauschen& e) { e.bereite (rate, 2); }
void bereite (kvo::Gleichlauf& e) { e.bereite (rate, blockGroesse, 2); }
// The rate is set as a field here; the coefficients follow with setGrenzfrequenz in each block.
void bereite (kvo::Butterworth4& e) { e.rate = rate; }

template <typename E>
void leere (E& e) { e.leere(); }
// For this type the plain function is preferred over the template, as its leere takes an argument.
void leere (kvo::SaettigerStufe& e) { e.leere (true); }

// Repaired samples and guard resets: a unit that repairs its own output hides a fault otherwise.
template <typename E>
std::int64_t reparaturen (const E&) { return 0; }
// Both counters run on over the life of the unit, so callers compare the sum before and after a
// block instead of testing it against zero.
std::int64_t reparaturen (const kvo::SaettigerStufe& e) { return e.getErsetzteNichtEndliche() + e.getWachenResets(); }
// Saettiger is judged by the counters of the stage inside it. Without this overload the template
// would answer 0 and its repairs would go unnoticed.
std::int64_t reparaturen (const kvo::Saettiger& e) { return reparaturen (e.getStufe()); }
std::int64_t reparaturen (const kvo::Begrenzer& e) { return e.getErsetzteNichtEndliche(); }

struct Zeile
{
    std::string name;
    // The ordinary value of this setting: it is used before and after the hostile blocks, and
    // throughout in the harness's own check.
    float gueltig;
    // One run: 4 blocks with the valid value, 8 with `wert`, then valid again; the checks of the
    // last block come back as a text, empty when it passed.
    std::function<std::string (float wert, float gueltig)> lauf;
};

// `block` writes every setting as the owner does before a block, the one under test as `wert`,
// and processes the buffer.
template <typename E>
Zeile zeile (std::string name, float gueltig, std::function<void (E&, float, Puffer&)> block)
{
    // `block` is captured by copy because the returned row keeps this function long after `zeile`
    // has ended.
    auto lauf = [block] (float wert, float gut) -> std::string
    {
        // Every run builds its own unit, so damage done by one hostile value cannot reach the run
        // for the next.
        auto e = std::make_unique<E>();
        bereite (*e);
        // 14 blocks: 0 to 3 valid, 4 to 11 with the value under test, 12 and 13 valid again.
        const auto ton = testhilfe::sinus (440.0, rate, 14 * blockGroesse, 0.25f);
        Puffer p (2, blockGroesse);
        auto stueck = [&] (int b, float w)
        {
            // The buffer is refilled from the clean sine before each block, so non-finite output
            // of one block never becomes input of the next. What remains bad can only sit inside
            // the unit.
            for (int k = 0; k < 2; ++k)
                p.copyFrom (k, 0, ton, k, b * blockGroesse, blockGroesse);
            // Taken before the block, so that only repairs made during this block count.
            const auto vorher = reparaturen (*e);
            block (*e, w, p);
            // As the output chain's guard: a non-finite or repaired block resets the unit.
            const bool kaputt = ! testhilfe::alleEndlich (p) || reparaturen (*e) != vorher;
            if (kaputt)
                leere (*e);
            return kaputt;
        };
        int b = 0;
        for (; b < 4; ++b)
            stueck (b, gut);
        for (; b < 12; ++b)
            stueck (b, wert);
        // The result of this block is ignored on purpose: leftovers of the hostile value may still
        // come out here, and the reset in `stueck` then clears them. The block after it has to be
        // finite and free of repairs.
        stueck (b++, gut);
        if (stueck (b, gut))
            return "second block after the valid value returned is not finite or was repaired";
        const float ein = testhilfe::rms (ton, 0, b * blockGroesse, blockGroesse);
        // Finite output could still be silence. The block must keep more than a quarter of the
        // input's RMS, about 0.044 for this sine of amplitude 0.25. Written as a negated "greater
        // than", the check also fails if the RMS is NaN.
        if (! (testhilfe::rms (p) > 0.25f * ein))
            return "muted after the valid value returned (rms " + std::to_string (testhilfe::rms (p)) + ")";
        return {};
    };
    return { std::move (name), gueltig, lauf };
}

// The units' settings in the value ranges the processor hands them, all audibly on.
void chorus (Chorus& e, float mix, Puffer& p)
{
    e.setMixZiel (mix);
    e.verarbeite (p);
}

// These defaults serve twice: as the values of the settings not under test, and as the valid value
// echoZeile reads for the one that is.
struct EchoWerte
{
    float rueck = 0.5f, mix = 0.4f;
    double ms = 250.0;
};
void echo (Echo& e, const EchoWerte& w, Puffer& p)
{
    e.setRueckkopplungZiel (w.rueck);
    e.setMixZiel (w.mix);
    e.verarbeite (p, w.ms);
}

void hall (Hall& e, float mix, float groesse, Puffer& p)
{
    e.setMixZiel (mix);
    e.setGroesseZiel (groesse);
    e.verarbeite (p);
}

// As with EchoWerte, the defaults are also the valid values of the rows. Both bells have a gain
// other than 0 dB, so their frequency and Q matter to the sound.
struct FilterWerte
{
    float hpHz = 80.0f, hpQ = 2.0f, tpHz = 9000.0f, tpQ = 3.0f;
    float g1Hz = 300.0f, g1Db = 6.0f, g1Q = 1.2f, g2Hz = 3000.0f, g2Db = -6.0f, g2Q = 2.0f;
};
void filter (Filterpaar& e, const FilterWerte& w, Puffer& p)
{
    // All four filters are written before every block, so a hostile value lasts only as long as it
    // is passed in, and the valid one replaces it in the next block.
    e.setGrenze (e.hochpass, true, w.hpHz, w.hpQ);
    e.setGrenze (e.tiefpass, true, w.tpHz, w.tpQ);
    e.setGlocke (0, w.g1Hz, w.g1Db, w.g1Q);
    e.setGlocke (1, w.g2Hz, w.g2Db, w.g2Q);
    e.verarbeite (p);
}

void saettiger (kvo::Saettiger& e, float menge, float ausgleich, Puffer& p)
{
    // Both values are written straight into fields, so no setter sees them first; a bad one has to
    // be dealt with inside verarbeite.
    e.menge = menge;
    e.ausgleichZiel = ausgleich;
    e.verarbeite (p);
}

kvo::SaettigerStufe::Einstellungen stufeAn()
{
    // Fields not named here, such as vorspannung, mischung, wow or tempo, keep the defaults of
    // Einstellungen, and stufenZeile takes those as their valid values.
    kvo::SaettigerStufe::Einstellungen e;
    e.an = true;
    e.antrieb = 0.5f;
    e.tiefTrennung = 80.0f;
    e.ton = 12000.0f;
    e.bandMenge = 0.5f;
    e.hiss = 0.2f;
    e.crackle = 0.2f;
    return e;
}

void begrenzer (kvo::Begrenzer& e, float pegel, float schwelle, float verhaeltnis, Puffer& p)
{
    // The level goes through a setter, while threshold and ratio are plain fields, so hostile
    // values reach the limiter in two ways.
    e.setAusgangsPegel (pegel);
    e.schwelle = schwelle;
    e.verhaeltnis = verhaeltnis;
    e.verarbeite (p);
}

void entzerrer (kvo::Entzerrer& e, float hz, float tief, float hoch, Puffer& p)
{
    e.setWerte (hz, tief, hoch);
    e.verarbeite (p);
}

void bandrauschen (kvo::Bandrauschen& e, float hiss, float crackle, Puffer& p)
{
    e.setWerte (true, hiss, crackle);
    e.verarbeite (p);
}

void gleichlauf (kvo::Gleichlauf& e, float a, float wow, float flutter, float tempo, Puffer& p)
{
    e.setWerte (a, wow, flutter, tempo);
    e.verarbeite (p);
}

void butterworth (kvo::Butterworth4& e, float hz, Puffer& p)
{
    e.setGrenzfrequenz (hz);
    for (int k = 0; k < p.getNumChannels(); ++k)
    {
        // One filter, one channel: the second channel passes through.
        if (k > 0)
            break;
        float* x = p.getWritePointer (k);
        // The filter works in place, sample by sample, and keeps its state in `e` from block to
        // block, so a non-finite state would carry on into later blocks.
        for (int i = 0; i < p.getNumSamples(); ++i)
            x[i] = e.schritt (x[i]);
    }
}

template <typename Feld>
Zeile stufenZeile (std::string name, Feld feld)
{
    // `feld` is a pointer to a member, so one function serves every float setting of the stage,
    // and the valid value cannot drift from the one stufeAn sets.
    const float gut = stufeAn().*feld;
    return zeile<kvo::SaettigerStufe> (std::move (name), gut,
                                       [feld] (kvo::SaettigerStufe& e, float x, Puffer& p)
                                       {
                                           // The whole set is written anew for each block before
                                           // the one field is replaced, so just that setting is
                                           // hostile and all others stay valid.
                                           e.einstellungen = stufeAn();
                                           e.einstellungen.*feld = x;
                                           e.verarbeite (p);
                                       });
}

template <typename Feld>
Zeile echoZeile (std::string name, Feld feld)
{
    // `ms` is a double while the rows work with float, hence the cast; 250 converts exactly.
    const float gut = static_cast<float> (EchoWerte {}.*feld);
    return zeile<Echo> (std::move (name), gut,
                        [feld] (Echo& e, float x, Puffer& p)
                        {
                            EchoWerte w;
                            w.*feld = x;
                            echo (e, w, p);
                        });
}

template <typename Feld>
Zeile filterZeile (std::string name, Feld feld)
{
    const float gut = FilterWerte {}.*feld;
    return zeile<Filterpaar> (std::move (name), gut,
                              [feld] (Filterpaar& e, float x, Puffer& p)
                              {
                                  // Starting from the defaults each time keeps the other nine
                                  // filter settings valid.
                                  FilterWerte w;
                                  w.*feld = x;
                                  filter (e, w, p);
                              });
}

std::vector<Zeile> alleEinstellungen()
{
    using S = kvo::SaettigerStufe::Einstellungen;
    // One row per setting, and a new setting is tested only once it has a row here. In rows with a
    // lambda the fixed arguments repeat the valid values of the neighbouring rows: the equaliser
    // uses 40 Hz, 3 dB and -3 dB wherever that value is not the one under test.
    return {
        zeile<Chorus> ("Chorus mix", 0.5f, chorus),
        echoZeile ("Echo feedback", &EchoWerte::rueck),
        echoZeile ("Echo mix", &EchoWerte::mix),
        echoZeile ("Echo time", &EchoWerte::ms),
        zeile<Hall> ("Hall mix", 0.5f, [] (Hall& e, float x, Puffer& p) { hall (e, x, 0.6f, p); }),
        zeile<Hall> ("Hall size", 0.6f, [] (Hall& e, float x, Puffer& p) { hall (e, 0.5f, x, p); }),
        zeile<Hall> ("Hall size at once", 0.6f,
                     [] (Hall& e, float x, Puffer& p)
                     {
                         // Here the hostile size goes in through setGroesse, while the target set
                         // right after it stays at a valid 0.6. The row above covers the target
                         // itself.
                         e.setGroesse (x);
                         hall (e, 0.5f, 0.6f, p);
                     }),
        zeile<kvo::Entzerrer> ("Equaliser high-pass", 40.0f, [] (kvo::Entzerrer& e, float x, Puffer& p) { entzerrer (e, x, 3.0f, -3.0f, p); }),
        zeile<kvo::Entzerrer> ("Equaliser low shelf", 3.0f, [] (kvo::Entzerrer& e, float x, Puffer& p) { entzerrer (e, 40.0f, x, -3.0f, p); }),
        zeile<kvo::Entzerrer> ("Equaliser high shelf", -3.0f, [] (kvo::Entzerrer& e, float x, Puffer& p) { entzerrer (e, 40.0f, 3.0f, x, p); }),
        zeile<kvo::Butterworth4> ("Butterworth cutoff", 60.0f, butterworth),
        filterZeile ("Filter high-pass Hz", &FilterWerte::hpHz),
        filterZeile ("Filter high-pass Q", &FilterWerte::hpQ),
        filterZeile ("Filter low-pass Hz", &FilterWerte::tpHz),
        filterZeile ("Filter low-pass Q", &FilterWerte::tpQ),
        filterZeile ("Bell 1 Hz", &FilterWerte::g1Hz),
        filterZeile ("Bell 1 dB", &FilterWerte::g1Db),
        filterZeile ("Bell 1 Q", &FilterWerte::g1Q),
        filterZeile ("Bell 2 Hz", &FilterWerte::g2Hz),
        filterZeile ("Bell 2 dB", &FilterWerte::g2Db),
        filterZeile ("Bell 2 Q", &FilterWerte::g2Q),
        zeile<kvo::Saettiger> ("Saturation amount", 0.5f, [] (kvo::Saettiger& e, float x, Puffer& p) { saettiger (e, x, 1.0f, p); }),
        zeile<kvo::Saettiger> ("Saturation compensation", 1.0f, [] (kvo::Saettiger& e, float x, Puffer& p) { saettiger (e, 0.5f, x, p); }),
        stufenZeile ("Stage drive", &S::antrieb),
        stufenZeile ("Stage bias", &S::vorspannung),
        stufenZeile ("Stage mix", &S::mischung),
        stufenZeile ("Stage output dB", &S::ausgangDb),
        stufenZeile ("Stage low split", &S::tiefTrennung),
        stufenZeile ("Stage tone", &S::ton),
        stufenZeile ("Stage tape amount", &S::bandMenge),
        stufenZeile ("Stage wow", &S::wow),
        stufenZeile ("Stage flutter", &S::flattern),
        stufenZeile ("Stage tempo", &S::tempo),
        stufenZeile ("Stage hiss", &S::hiss),
        stufenZeile ("Stage crackle", &S::crackle),
        zeile<kvo::Begrenzer> ("Limiter output gain", 1.0f, [] (kvo::Begrenzer& e, float x, Puffer& p) { begrenzer (e, x, 0.1f, 4.0f, p); }),
        zeile<kvo::Begrenzer> ("Limiter threshold", 0.1f, [] (kvo::Begrenzer& e, float x, Puffer& p) { begrenzer (e, 1.0f, x, 4.0f, p); }),
        zeile<kvo::Begrenzer> ("Limiter ratio", 4.0f, [] (kvo::Begrenzer& e, float x, Puffer& p) { begrenzer (e, 1.0f, 0.1f, x, p); }),
        zeile<kvo::Bandrauschen> ("Noise hiss", 0.5f, [] (kvo::Bandrauschen& e, float x, Puffer& p) { bandrauschen (e, x, 0.5f, p); }),
        zeile<kvo::Bandrauschen> ("Noise crackle", 0.5f, [] (kvo::Bandrauschen& e, float x, Puffer& p) { bandrauschen (e, 0.5f, x, p); }),
        zeile<kvo::Gleichlauf> ("Wow amount", 0.5f, [] (kvo::Gleichlauf& e, float x, Puffer& p) { gleichlauf (e, x, 0.5f, 0.5f, 1.0f, p); }),
        zeile<kvo::Gleichlauf> ("Wow depth", 0.5f, [] (kvo::Gleichlauf& e, float x, Puffer& p) { gleichlauf (e, 0.5f, x, 0.5f, 1.0f, p); }),
        zeile<kvo::Gleichlauf> ("Flutter depth", 0.5f, [] (kvo::Gleichlauf& e, float x, Puffer& p) { gleichlauf (e, 0.5f, 0.5f, x, 1.0f, p); }),
        zeile<kvo::Gleichlauf> ("Wow tempo", 1.0f, [] (kvo::Gleichlauf& e, float x, Puffer& p) { gleichlauf (e, 0.5f, 0.5f, 0.5f, x, p); }),
    };
}
} // namespace

TEST (FeindlicheEinstellungen, JedeEinheitKlingtNachGueltigenWertenWiederEndlich)
{
    for (const auto& z : alleEinstellungen())
    {
        // The harness itself must pass with valid values throughout.
        ASSERT_EQ (z.lauf (z.gueltig, z.gueltig), "") << z.name;
        // EXPECT lets the loop go on, so one run reports every setting and value that fails,
        // together with the reason `lauf` returned.
        for (const float wert : feindlich)
            EXPECT_EQ (z.lauf (wert, z.gueltig), "") << z.name << " = " << wert;
    }
}
