// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieKette.h"

#include "Kern/Ebenen/EarCandy.h"
#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/Ensemble.h"
#include "Kern/Ebenen/Faerben.h"
#include "Kern/Ebenen/FeinStimmen.h"
#include "Kern/Ebenen/Bewegung.h"
#include "Kern/Ebenen/Glitch.h"
#include "Kern/Ebenen/GranularKopie.h"
#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopieAbschluss.h"
#include "Kern/Ebenen/KopieEcho.h"
#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Kreuzen.h"
#include "Kern/Ebenen/Oktave.h"
#include "Kern/Ebenen/Zerhacken.h"
#include "Kern/Effekte/Zustandsfilter.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace kvo::rek
{
namespace
{
    // Runs one copy of a layer from its source to the finished stereo output. A two-channel work
    // buffer passes through the stations in a fixed order: tuning and octave, the task's own
    // treatment, reversing, stretching and chopping, time cuts, role filters, colour and effects,
    // then length, loudness, level and placement. One random state, seeded from seed, layer and
    // index, is handed by reference through the stations that draw, so the order and number of
    // draws are part of the result. Between groups of stations the context may ask for a stop,
    // which leaves the output silent.
    constexpr int laengeKurz = 0; // laengenArt kurz

    //==========================================================================
    // The effect block's stages (station 15), in the block's own calling form.
    struct Effektstufen
    {
        const Rechenkontext* kontext = nullptr;     // where the copy runs: how many threads it may take

        void kreuzen (juce::AudioBuffer<float>& puffer, const juce::AudioBuffer<float>& partner, float mix, int lifter,
                      double rate, float deckelDb)
        {
            wz::kreuzen (puffer, partner, mix, lifter, rate, deckelDb);
        }

        void wah (juce::AudioBuffer<float>& puffer, bool bandpass, float vonHz, float bisHz, float q, bool sinus,
                  float sinusHz, float mix, float tauS, double rate)
        {
            wz::wah (puffer, bandpass, vonHz, bisHz, q, sinus, sinusHz, mix, tauS, rate);
        }

        void ensemble (juce::AudioBuffer<float>& puffer, int stimmen, float ms, float tiefeMs, float hz, float mix,
                       float tiefpassHz, double rate)
        {
            wz::ensemble (puffer, stimmen, ms, tiefeMs, hz, mix, tiefpassHz, rate);
        }

        // One unit per copy; an allocation failure leaves the variant as failed. With its halo the
        // unit runs three shifters one behind the other: on three threads when two more are to be
        // had, for the same bits.
        void earCandy (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                       int layerLaenge, double rate)
        {
            if (kontext != nullptr && rezept.ecShimmer > 0.001f)
            {
                const auto helfer = teileAufgaben (*kontext, werte, 2);
                if (helfer.aufgaben >= 2)
                {
                    wz::treibeEarCandyNebeneinander (puffer, rezept, werte, layerLaenge, rate,
                                                     ueberHalb (werte.fadenNiedrigAn));
                    // The parallel run has worked the whole buffer, its own fallback included;
                    // going on would put the copy through the unit a second time.
                    return;
                }
            }
            wz::treibeEarCandy<wz::EarCandy> (puffer, rezept, werte, layerLaenge, rate);
        }

        void pumpen (juce::AudioBuffer<float>& puffer, double rasterS, double tiefe, double tau, double abMs,
                     double rate)
        {
            wz::pumpen (puffer, rasterS, tiefe, tau, abMs, rate);
        }
    };

    //==========================================================================

    int blendeAus (float ms, double rate) noexcept
    {
        // A negative time gives 0, which the callers can use as a fade length as it is.
        return std::max (0, wz::samplesAus (static_cast<double> (ms) * 0.001, rate));
    }

    // Hashes seed, layer and index into one 32-bit word. The unsigned product may wrap without
    // harm to the result being defined. With faktor 131, layer 2 and index 5 give 267; the words
    // of neighbouring layers stay apart as long as the index lies in 0..faktor - 1.
    std::uint32_t mischZustand (std::uint32_t saat, std::int32_t ebene, std::int32_t index, std::uint32_t faktor,
                                std::uint32_t schluss) noexcept
    {
        const auto e = static_cast<std::uint32_t> (ebene);
        const auto i = static_cast<std::uint32_t> (index);
        return hashWeg ({ wortMischen (saat), wortMischen (e * faktor + i), schluss });
    }
} // namespace

namespace wz
{
    // Turns a setting into an int within lo..hi. The bounds are compared as doubles before the
    // cast, because casting a double outside the int range is undefined. A value that is not a
    // number counts as 0 and is then held too, so 64..100 gives 64. The cast cuts 2.9 to 2, which
    // is why callers that want the nearest number round first.
    int geprueft (double wert, int lo, int hi) noexcept
    {
        if (std::isnan (wert))
            wert = 0.0;
        if (hi < lo)
            hi = lo;
        if (wert <= static_cast<double> (lo))
            return lo;
        if (wert >= static_cast<double> (hi))
            return hi;
        return static_cast<int> (wert);
    }

    // Start of the random state that kopieKette hands from station to station; the same seed,
    // layer and index give the same copy again.
    std::uint32_t kopieZustand (std::uint32_t saat, std::int32_t ebene, std::int32_t index) noexcept
    {
        return mischZustand (saat, ebene, index, 131u, 0x4FE9EE7Eu);
    }

    // Mixes the same three inputs as kopieZustand with another factor and closing word, so the
    // order of the slices comes from a seed of its own and takes no draw from the chain's state.
    std::uint32_t anordnungsSaat (std::uint32_t saat, std::int32_t ebene, std::int32_t index) noexcept
    {
        return mischZustand (saat, ebene, index, 137u, 0x3A7B1BC4u);
    }

    // Depends on layer and index only; the seed reaches the granular stage as a separate argument.
    std::uint32_t granularSaat (std::int32_t ebene, std::int32_t index) noexcept
    {
        return hashWeg ({ wortMischen (static_cast<std::uint32_t> (ebene)),
                          wortMischen (static_cast<std::uint32_t> (index)) });
    }

    // Splits a large stretch into equal passes of at most about 1.9 each. A factor of 4 needs ceil
    // (log 4 / log 1.9) = ceil (2.16) = 3 passes of 4^(1/3), about 1.587. Factors up to 1.9,
    // shortening included, take a single pass.
    StreckPlan streckPlan (float streckFaktor) noexcept
    {
        StreckPlan p;
        if (std::isnan (streckFaktor) || std::abs (streckFaktor - 1.0f) < 0.001f)
            return p;
        const float f = std::clamp (streckFaktor, 0.1f, 8.0f);
        p.durchgaenge = 1;
        if (f > 1.9f)
            p.durchgaenge = std::max (1, static_cast<int> (std::ceil (std::log (f) / std::log (1.9))));
        p.faktor = static_cast<float> (std::pow (static_cast<double> (f), 1.0 / p.durchgaenge));
        return p;
    }

    void strecke (juce::AudioBuffer<float>& puffer, float streckFaktor, double rate)
    {
        const auto p = streckPlan (streckFaktor);
        // The passes work on each other's result, so their factors multiply to the whole stretch.
        for (int d = 0; d < p.durchgaenge; ++d)
            dehnen (puffer, p.faktor, rate);
    }

    // Cuts a short window out of the copy, fades its ends and repeats it over laenge samples with
    // falling level. It takes three draws in fixed order: window length, start and decay. The same
    // state goes on to later stations, so one draw more or less here would change those as well.
    void miniSchleife (juce::AudioBuffer<float>& puffer, const MotorWerte& werte, std::int32_t note, double rate,
                       int laenge, int stotterBlende, std::uint32_t& zustand)
    {
        const int n = puffer.getNumSamples();
        const double grundHz = 440.0 * std::pow (2.0, (static_cast<double> (note) - 69.0) / 12.0);
        // Note 69 is 440 Hz, which at 48000 Hz gives round (109.09) = 109 samples. The floor of 20
        // Hz keeps very low notes from giving huge periods.
        const int periode = geprueft (std::round (rate / std::max (grundHz, 20.0)), 0, std::max (laenge, 64));

        const double u1 = zieheGenau (zustand);
        // The cast part is 0 for a draw below 0.5 and -1 from 0.5 to below 1, so the window spans
        // 32 or 64 periods.
        const int perioden = 1 << (5 - static_cast<int> (std::trunc (-2.0 * u1)));
        // Multiplied in 64 bits, since periode may be as long as laenge and 64 times that can pass
        // the int range. 32 periods of 109 samples make 3488.
        const auto roh = static_cast<std::int64_t> (perioden) * periode;
        // At least 64 samples, also when the buffer holds fewer than twice that.
        const int m = roh < 64 ? 64 : std::max (64, static_cast<int> (std::min<std::int64_t> (roh, n / 2)));

        float lo = std::clamp (werte.schleifeVonMin, 0.0f, 1.0f);
        float hi = std::clamp (werte.schleifeVonMax, 0.0f, 1.0f);
        // Swapped bounds are put in order, so the start is drawn from the same range either way.
        if (lo > hi)
            std::swap (lo, hi);
        const double u2 = zieheGenau (zustand);
        const double anteil = static_cast<double> (lo) + static_cast<double> (hi - lo) * u2;
        // Held so that the window ends inside the buffer; a buffer no longer than the window
        // starts at 0.
        const int start = geprueft (std::trunc (n * anteil), 0, std::max (n - m - 1, 0));

        juce::AudioBuffer<float> schleife (2, m);
        schleife.clear();
        // A source shorter than the window fills only its front; the rest of the window stays
        // silent from the clear above.
        const int lesbar = std::clamp (n - start, 0, m);
        for (int k = 0; k < 2; ++k)
            if (lesbar > 0)
                schleife.copyFrom (k, 0, puffer, std::min (k, puffer.getNumChannels() - 1), start, lesbar);
        // At most half the window, so that the fade in and the fade out cannot overlap.
        const int blende = std::min (m / 2, stotterBlende);
        if (blende > 0)
        {
            rampe (schleife, 0, blende, true);
            rampe (schleife, m - blende, blende, false);
        }

        const double u3 = zieheGenau (zustand);
        // Time constant of the decay: 0.8 s for a draw of 0, nearing 2.5 s as the draw nears 1.
        const double abklingS = 0.8 + 1.7 * u3;

        juce::AudioBuffer<float> neu (2, std::max (laenge, 0));
        neu.clear();
        for (int pos = 0; pos < laenge; pos += m)
        {
            // The level is constant within one repeat and drops from one to the next. With m =
            // 3488, 48000 Hz and a time constant of 1 s the second repeat plays at exp (-0.0727),
            // about 0.93.
            const auto g = static_cast<float> (std::exp (-static_cast<double> (pos) / rate / abklingS));
            const int stueck = std::min (laenge - pos, m);
            for (int k = 0; k < 2; ++k)
                neu.addFrom (k, pos, schleife, k, 0, stueck, g);
        }
        puffer = std::move (neu);
    }

    // Gathers the settings for zerhacke. It draws twice whatever the settings are, before zerhacke
    // goes on with the same state.
    ZerhackWerte zerhackWerte (const KopieRezept& rezept, const MotorWerte& werte, std::uint32_t saat,
                               std::int32_t ebene, std::int32_t index, int laenge, double rate,
                               std::uint32_t& zustand) noexcept
    {
        ZerhackWerte z;
        const int raster = std::max (rezept.zerhackRaster, 1);
        // One bar of four beats divided by the grid: 120 bpm and a grid of 16 give 500 * 4 / 16 =
        // 125 ms. fmax also replaces a tempo that is not a number with 20.
        z.scheibeMs = 60000.0 / std::fmax (rezept.bpm, 20.0) * 4.0 / raster;

        const double u1 = zieheGenau (zustand);
        const double u2 = zieheGenau (zustand);
        z.stotterChance = static_cast<double> (werte.zerhackStotterMin)
                          + static_cast<double> (werte.zerhackStotterMax - werte.zerhackStotterMin) * u1;
        z.wegChance = static_cast<double> (werte.zerhackWegMin)
                      + static_cast<double> (werte.zerhackWegMax - werte.zerhackWegMin) * u2;

        // Any one of the four settings away from its neutral value asks for an arrangement;
        // otherwise the seed is 0.
        const bool anordnen = rezept.hackUmstellP > 0.0001f || rezept.hackRueckP > 0.0001f
                              || rezept.hackSprungP > 0.0001f || rezept.hackRolle < 0.999f;
        z.anordnungsSaat = anordnen ? anordnungsSaat (saat, ebene, index) : 0u;

        const int grenze = std::max (laenge, 0);
        z.wdhMin = geprueft (std::trunc (werte.zerhackWdhMin), 0, grenze);
        z.wdhMax = geprueft (std::trunc (werte.zerhackWdhMax), 0, grenze);
        z.luecken = geprueft (std::trunc (werte.zerhackLuecken), 0, grenze);
        z.blendeSchnittMs = werte.blendeSchnittMs;
        z.blendeStotterMs = werte.blendeStotterMs;
        z.rate = rate;
        z.umstellP = rezept.hackUmstellP;
        z.rueckP = rezept.hackRueckP;
        z.sprungP = rezept.hackSprungP;
        z.rolle = rezept.hackRolle;
        z.rolleMinMs = werte.hackRolleMinMs;
        return z;
    }

    // Keeps the front part of the copy and fades its end: 48000 samples with schnitt 0.25 leave
    // 12000. At least 16 samples stay, or the whole buffer if it is shorter. When nothing would be
    // cut, there is no fade either.
    void kurzSchnitt (juce::AudioBuffer<float>& puffer, float schnitt, float ausblendeMs, double rate)
    {
        const int n = puffer.getNumSamples();
        const double roh = std::round (static_cast<double> (n) * static_cast<double> (schnitt));
        const int behalten = std::min (std::max (geprueft (roh, 0, n), 16), n);
        if (behalten < n)
            aufLaenge (puffer, behalten, blendeAus (ausblendeMs, rate));
    }

    // Second-order high-pass on the first two channels. The cutoff has no lower bound here;
    // kopieKette calls it only above 20 Hz.
    void bassWaechter (juce::AudioBuffer<float>& puffer, float hz, double rate) noexcept
    {
        if (! (rate > 0.0))
            return;
        const double f = std::min (static_cast<double> (hz), 0.45 * rate);
        Zustandsfilter hp;
        hp.modus = 2;
        hp.k = 1.4142271f;
        hp.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * f / rate));
        hp.h = 1.0f / (1.0f + hp.k * hp.g + hp.g * hp.g);
        for (int k = 0; k < std::min (puffer.getNumChannels(), 2); ++k)
        {
            // One filter serves both channels in turn, so its state must be emptied or the end of
            // the left would ring into the start of the right.
            hp.leere();
            float* d = puffer.getWritePointer (k);
            for (int i = 0; i < puffer.getNumSamples(); ++i)
                d[i] = hp.schritt (d[i]);
        }
    }

    // The set of filters that rollenStation calls through, so that the station itself names no
    // concrete filter. It is built at the first call and shared afterwards; its entries capture
    // nothing.
    const RollenFilter& RollenFilter::kette()
    {
        static const RollenFilter filter {
            [] (juce::AudioBuffer<float>& b, float hp, float tp, double rate) { wz::bandGrenze (b, hp, tp, rate); },
            [] (juce::AudioBuffer<float>& b, float hz, float db, double rate) { wz::tiefRegal (b, hz, db, rate); },
            [] (double rate, juce::AudioBuffer<float>& b, const KopieRezept& r, const MotorWerte& w) {
                // The copy filter reads only the rate of its context.
                Rechenkontext kontext;
                kontext.rate = rate;
                wz::kopieFilter (kontext, b, r, w);
            },
        };
        return filter;
    }

    // Shapes a copy for its role in this order: band limit under the loss guard, low shelf, the
    // copy's own filter, attack fade. The guard compares the level around the band limit alone, so
    // the later steps do not count as loss.
    void rollenStation (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                        double rate, const RollenFilter& filter)
    {
        // Loss guard: a role filter that takes too much of the level is relaxed step by step.
        const bool wache = werte.rolleMaxVerlustDb > 0.01f && rezept.rolleHpHz > 20.0f;
        juce::AudioBuffer<float> vorher;
        double bezug = 0.0;
        std::int64_t zahl = 0;
        if (wache)
        {
            // Kept unfiltered because each retry below has to start from the original; filtering
            // the filtered copy again would only add to the loss.
            vorher.makeCopyOf (puffer);
            bezug = mess::effektivAktiv (vorher, zahl);
        }

        // Value 1 opens the low-pass to 20000 Hz, 2 leaves out the high-pass, and the others use
        // both settings of the recipe.
        const int teil = geprueft (std::round (werte.rolleNurTeil), -1, 3);
        const bool ohneHp = teil == 2;
        float hp = ohneHp ? 0.0f : rezept.rolleHpHz;
        const float tp = teil == 1 ? 20000.0f : rezept.rolleTpHz;
        filter.bandGrenze (puffer, hp, tp, rate);

        if (wache && bezug > 1e-7)
        {
            // Negative because verlustDb reports a loss as a negative number: a limit of 6 is
            // broken by -8 but not by -4.
            const double grenze = -static_cast<double> (werte.rolleMaxVerlustDb);
            double verlust = wz::verlustDb (bezug, mess::effektivAktiv (puffer, zahl));
            if (verlust < grenze)
            {
                juce::AudioBuffer<float> bester;
                bester.makeCopyOf (puffer);
                double besterVerlust = verlust;
                const int stufen = geprueft (std::round (werte.rolleStufen), 0, 5);
                for (int s = 0; s < stufen && verlust < grenze; ++s)
                {
                    // Only the high-pass is relaxed. 120 Hz goes to 60, 30 and 15, and at 20 or
                    // less the chain's band limit leaves the high-pass out.
                    hp *= 0.5f;
                    puffer.makeCopyOf (vorher);
                    filter.bandGrenze (puffer, ohneHp ? 0.0f : hp, tp, rate);
                    verlust = wz::verlustDb (bezug, mess::effektivAktiv (puffer, zahl));
                    if (verlust > besterVerlust)
                    {
                        bester.makeCopyOf (puffer);
                        besterVerlust = verlust;
                    }
                }
                // If the last try still loses too much, the attempt with the least loss is taken,
                // which may be the first one. Otherwise puffer already holds the try that met the
                // limit.
                if (verlust < grenze)
                    puffer = std::move (bester);
            }
        }

        // Bit 0 switches off the shelf and bit 1 the attack fade below; 3 switches off both.
        const int ausBits = geprueft (std::round (werte.freqStufeAus), 0, 3);
        if (rezept.rolleShelfDb > 0.01f && (ausBits & 1) == 0)
            filter.tiefRegal (puffer, rezept.rolleShelfHz, rezept.rolleShelfDb, rate);

        // kopieKette tests the same setting ahead of the octave, so the copy filter is called at
        // one of the two places and never at both.
        if (! ueberHalb (werte.tauschFilterVorOktave))
            filter.kopieFilter (rate, puffer, rezept, werte);

        if ((ausBits & 2) != 0)
            return;
        const double attackS = static_cast<double> (rezept.attackS);
        if (ueberHalb (werte.attackAusgleichAn) && attackS * 1000.0 >= static_cast<double> (werte.attackAusgleichAbMs))
        {
            const double vor = mess::effektivAktiv (puffer, zahl);
            quadratEinblende (puffer, attackS, rate);
            const double nach = mess::effektivAktiv (puffer, zahl);
            if (vor > 1e-7 && nach > 1e-7)
            {
                const double deckel = std::pow (10.0, std::max (static_cast<double> (werte.attackAusgleichMaxDb), 0.0) / 20.0);
                // Makes up for the level the fade took, never below unity and never above the cap.
                // A fall from 0.2 to 0.1 asks for 2.0, but a cap of 3 dB allows 1.4125.
                const double g = std::min (std::max (vor / nach, 1.0), deckel);
                if (g > 1.0001)
                    puffer.applyGain (static_cast<float> (g));
            }
        }
        else
        {
            quadratEinblende (puffer, attackS, rate);
        }
    }
} // namespace wz

// aus is sized and cleared before the source is read, so it must not be the same buffer as quelle
// or partner. A source under 64 samples gives a silent layer of full length. partner may be null;
// the crossing stage is then skipped.
void kopieKette (const Rechenkontext& kontext, const juce::AudioBuffer<float>& quelle, const KopieRezept& rezept,
                 const MotorWerte& werte, std::uint32_t saat, std::int32_t ebene, std::int32_t index,
                 std::int32_t note, juce::AudioBuffer<float>& aus, const GenWahl& gene, float genA,
                 const juce::AudioBuffer<float>* partner)
{
    // Decaying filters and echoes run into denormal numbers, which are slow to compute; this
    // flushes them to zero until the function returns.
    const juce::ScopedNoDenormals ohneDenormale;
    const double rate = kontext.rate;
    const int laenge = ebenenLaenge (rate);
    aus.setSize (2, laenge, false, false, false);
    aus.clear();
    const int quelleLaenge = quelle.getNumSamples();
    if (quelleLaenge < 64 || quelle.getNumChannels() < 1)
        return;

    auto zustand = wz::kopieZustand (saat, ebene, index);
    const int schnittBlende = blendeAus (werte.blendeSchnittMs, rate);
    const int stotterBlende = blendeAus (werte.blendeStotterMs, rate);
    juce::AudioBuffer<float> arbeit (2, quelleLaenge);
    arbeit.copyFrom (0, 0, quelle, 0, 0, quelleLaenge);
    // A mono source fills both channels, so the stations can count on two.
    arbeit.copyFrom (1, 0, quelle, std::min (1, quelle.getNumChannels() - 1), 0, quelleLaenge);
    const auto& filter = wz::RollenFilter::kette();
    const auto halt = [&kontext] { return kontext.sollHalten(); };

    if (std::abs (rezept.centTun) >= 0.5f)
        wz::feinStimmen (arbeit, rezept.centTun);
    if (halt())
        return;

    // Runs either here or in rollenStation; before the octave the cutoffs apply to the pitch the
    // source came with.
    if (ueberHalb (werte.tauschFilterVorOktave))
        filter.kopieFilter (rate, arbeit, rezept, werte);
    if (rezept.zutatOktave != 0)
        wz::oktave (arbeit, rezept.zutatOktave, rate, ueberHalb (werte.aliasFilterAn));
    if (halt())
        return;

    switch (rezept.aufgabe)
    {
        case aufgabe::wolke:
        case aufgabe::granDelay:
        case aufgabe::knackig:
        {
            juce::AudioBuffer<float> koerner (2, laenge);
            // The grains are written to a fresh buffer of layer length, which then replaces the
            // work buffer. The stage is given its own seeds and not the chain's state, so zustand
            // stays where it was.
            granularKopie (kontext, arbeit, rezept, saat, wz::granularSaat (ebene, index), note, koerner, &werte);
            arbeit = std::move (koerner);
            break;
        }
        case aufgabe::rueckDelay: wz::umkehren (arbeit, schnittBlende); break;
        case aufgabe::glitch: wz::glitch (arbeit, rezept, werte, zustand, rate); break;
        case aufgabe::oktaveSchleife:
            wz::miniSchleife (arbeit, werte, note, rate, laenge, stotterBlende, zustand);
            break;
        default: break;
    }
    if (halt())
        return;

    if (rezept.glockeAn)
        wz::glocke (arbeit, rezept.glockeMix, rezept.glockeTauS, rezept.glockeHalbtoene, rate);
    // The glitch task has had its pass in the switch above; a second one would also move the
    // random state on.
    if (rezept.glitchZahl >= 1 && rezept.aufgabe != aufgabe::glitch)
        wz::glitch (arbeit, rezept, werte, zustand, rate);
    if (halt())
        return;

    // The backwards-delay task is already reversed, and reversing it again would turn it forwards.
    if (rezept.rueckwaerts && rezept.aufgabe != aufgabe::rueckDelay)
        wz::umkehren (arbeit, schnittBlende);
    if (rezept.strecken)
        wz::strecke (arbeit, rezept.streckFaktor, rate);
    if (halt())
        return;
    if (rezept.zerhacken)
    {
        // Planned after stretching, so the limits on the counts follow the stretched length.
        const auto z = wz::zerhackWerte (rezept, werte, saat, ebene, index, arbeit.getNumSamples(), rate, zustand);
        zerhacke (arbeit, static_cast<float> (z.scheibeMs), static_cast<float> (z.wegChance),
                  static_cast<float> (z.stotterChance), z.wdhMin, z.wdhMax, z.luecken, z.blendeSchnittMs,
                  z.blendeStotterMs, z.rate, zustand, z.anordnungsSaat, z.umstellP, z.rueckP, z.sprungP, z.rolle,
                  z.rolleMinMs);
    }
    if (halt())
        return;

    if (rezept.zeitRolle == zeitRolle::anschlag)
        wz::behalteAnschlag (arbeit, rezept.anschlagMs, rezept.anschlagBlendeMs, rate);
    else if (rezept.zeitRolle == zeitRolle::fahne)
        wz::behalteFahne (arbeit, rezept.fahneSchnittMs, rezept.fahneEinMs, rate);
    if (rezept.laengenArt == laengeKurz)
        wz::kurzSchnitt (arbeit, rezept.kurzSchnitt, rezept.kurzAusblendeMs, rate);
    if (rezept.gateAn && rezept.gateRasterS > 0.0001f)
        wz::gate (arbeit, rezept.gateRasterS, rezept.gateMuster, std::clamp (rezept.gateSchritte, 1, 16),
                  werte.gateBlendeMs, rate);
    if (rezept.bassWaechterHz > 20.0f)
        wz::bassWaechter (arbeit, rezept.bassWaechterHz, rate);
    if (halt())
        return;

    // Comes after the time cuts, so the loss guard measures the part of the copy that is left.
    wz::rollenStation (arbeit, rezept, werte, rate, filter);
    if (halt())
        return;

    if (rezept.genStand < 0.999f)
    {
        // Held before the cast, because a negative count would become a huge size for the span.
        const auto geneZahl = static_cast<std::size_t> (std::clamp (gene.geneZahl, 0, hoechsteGeneZahl));
        wz::genFaerbung (arbeit, rezept, werte, std::span<const int> (gene.gene.data(), geneZahl), genA, note, rate);
    }
    wz::faerben (arbeit, rezept, werte, zustand, rate);
    // The echo lengthens the work buffer by its tail; blendenUndLaenge brings it back to the layer
    // length.
    if (rezept.delayAn)
        wz::echo (arbeit, rezept.delayMs, rezept.delayFb, rezept.delayMix, rezept.pingPong, rezept.echoFilter,
                  rezept.echoFilterHz, rate);
    if (halt())
        return;
    Effektstufen stufen { &kontext };
    wz::effektBlock (arbeit, rezept, werte, partner, laenge, rate, stufen);
    if (halt())
        return;

    // The length is fitted before the loudness match, so a tail that is cut off does not count
    // towards it. Movement, level and placement follow the match, which would otherwise even out
    // what they do to the loudness.
    wz::blendenUndLaenge (arbeit, rezept, werte, laenge, schnittBlende, quelleLaenge, rate);
    wz::saeubereUndAngleiche (arbeit, rezept, werte, rate);
    wz::bewegung (arbeit, rezept, zustand, rate);
    wz::kopiePegel (arbeit, rezept.pegelDb);
    wz::platziere (arbeit, rezept.lage, werte.breiteFaktor, rate);
    if (halt())
        return;
    // The first step that puts sound into aus, which is why a stop at any point before it hands
    // back silence and no half-finished copy.
    wz::kopieAusgabe (arbeit, aus, werte, laenge, rate);
}
} // namespace kvo::rek
