// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/KopieAbschluss.h"

#include "Kern/Ebenen/EarCandy.h"
#include "Kern/Ebenen/Ebenenrender.h"
#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopieFilter.h"
#include "Kern/Ebenen/PrioritaetZurueck.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <condition_variable>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>

namespace kvo::rek::wz
{
namespace
{
// Takes a copy through its last stages: tone colouring by genes, offset, edge fades and fit to the
// layer, clean-up and levelling, gain, and the hand-over to aus. These work in place or replace
// the buffer by a new one. The ear candy effect runs block by block over the layer and its
// bookkeeping, EarCandyLauf, decides when its tail has died away. The parallel driver at the end
// spreads that work over three threads and falls back to the serial driver if it cannot finish.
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
    // Only the part of genA above the recipe's own stand is applied, and it scales the dB gains:
    // 0.8 over a stand of 0.5 gives 0.3 of each.
    const double menge = gehalten (static_cast<double> (genA) - stand, 0.0, 1.0);
    if (menge <= 0.0001 || gene.empty())
        return;
    // Note 69 with zutatOktave 0 is 440 Hz. zutatOktave is added before the division by 12, so it
    // counts in semitones.
    const double f0 = 440.0 * std::exp2 ((static_cast<double> (note) - 69.0 + rezept.zutatOktave) / 12.0);
    const bool nurOktaven = w.metallNurOktaven >= 0.5f;
    // With metallNurOktaven a partial drops to the power of two at or below it: 2.76 becomes 2 and
    // 5.4 becomes 4. Values below 1 and NaN become 1, which keeps the logarithm defined.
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
                // The swell lasts for the difference of two attack times: 0.4 s at genA 0.8 and
                // stand 0.5 gives 0.32 - 0.2 = 0.12 s.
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
    // The offset may only fill the gap up to the layer's end. With 40000 of 48000 samples at 48
    // kHz, 250 ms shrinks to 166.7 ms; a copy that already fills the layer is not moved.
    if (nurPassend)
        v = std::min (v, laenge >= layerLaenge ? 0.0 : (static_cast<double> (layerLaenge) - laenge) * 1000.0 / rate);
    if (! (v > 0.5))
        return;
    // More than a layer of silence ends the same way (the fit keeps either the first or the
    // last layerLaenge samples), so a huge offset never allocates more than one layer.
    const std::int64_t n = std::min<std::int64_t> (samplesAus (v * 0.001, rate), std::max (layerLaenge, 0));
    // The second test keeps the new length within int.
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
    // Copies with the koerper or voll role take the longer of the two start fades.
    const double anfangMs = tiefRolle ? groesser (werte.blendeAnfangTiefMs, werte.blendeAnfangMs) : werte.blendeAnfangMs;
    rampe (puffer, 0, blendeAus (anfangMs, rate), true);
    const int ende = blendeAus (werte.blendeEndeMs, rate);
    // When the fade is longer than the buffer the start is negative and only the end of the ramp
    // applies: 300 samples with a fade of 480 begin at gain 0.625.
    rampe (puffer, puffer.getNumSamples() - ende, ende, false);

    // The offset follows the fades, so that the start fade acts on the sound and not on the
    // silence put before it.
    if (rezept.versatzMs > 0.5f)
        versatz (puffer, rezept.versatzMs, ueberHalb (werte.versatzNurPassend), layerLaenge, rate);

    // At 1 only the rueckDelay task keeps its tail, and only from a source longer than the layer.
    // At 2 any reversed copy qualifies and the source length no longer matters. The other
    // conditions hold for both.
    const int k = rezeptAnzahl (werte.rueckSchwanzAn, 0, 2);
    const bool schwanz = k >= 1 && (rezept.aufgabe == aufgabe::rueckDelay || (k >= 2 && rezept.rueckwaerts))
                         && ! rezept.zerhacken && rezept.laengenArt != 0 && ! rezept.fxAn[0] && ! rezept.fxAn[3]
                         && ! rezept.gateAn && (k >= 2 || quelleLaenge > layerLaenge);
    const int n = puffer.getNumSamples();
    // Keeps the last layerLaenge samples instead of the first: of 60000 samples for a layer of
    // 48000, the first 12000 go. The new start lies in the middle of the sound, hence the fade-in
    // below.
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
    // The fade is applied only if it covers less than half of the buffer: 480 samples need at
    // least 961.
    if (e >= 1 && 2 * static_cast<std::int64_t> (e) < n)
        rampe (puffer, n - e, e, false);
    // Must come before the DC measurement. A single NaN would spoil the mean, the comparison would
    // be false and the high-pass would be skipped.
    nichtEndlicheNullen (puffer);
    if (std::abs (mess::gleichanteil (puffer)) > werte.dcGrenze)
        gleichanteilHochpass (puffer, werte.dcHz, rate);

    double grenze = werte.lautMaxDb;
    const auto aufgabeIndex = static_cast<std::size_t> (std::clamp (rezept.aufgabe, 0, anzahlAufgaben - 1));
    // Tasks marked in nachholen get a higher limit; a negative or NaN allowance adds nothing. The
    // index was clamped above, so an odd task number stays inside the array.
    if (ueberHalb (werte.pegelNachholAn) && ueberHalb (werte.nachholen[aufgabeIndex]))
        grenze += groesser (werte.pegelNachholMaxDb, 0.0);
    // Turns dB into a factor: 12 dB gives about 3.98. At -100 dB or below, and for NaN, it is 0;
    // above 100 dB it stops growing.
    const double hoechstens = grenze > -100.0 ? std::pow (10.0, std::min (grenze, 100.0) / 20.0) : 0.0;
    angleichen (puffer, static_cast<float> (gehalten (werte.lautZiel, 0.0, 1.0)), static_cast<float> (hoechstens));
}

void kopiePegel (juce::AudioBuffer<float>& puffer, float pegelDb) noexcept
{
    const double db = pegelDb;
    // -100 dB or less and NaN mute the copy; the gain is capped at 60 dB, a factor of 1000.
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
        // The fade is placed to end at layerLaenge, not at the buffer's end. With a layer of
        // 48000, a fade of 480 and a buffer of 47700, it starts at 47520 and just its first 180
        // steps apply. A buffer that ends before the start gets no fade.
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
    // The silence that must pass before the tail counts as over: 36000 samples at 48 kHz. An
    // unusable rate is taken as 44.1 kHz.
    return std::max (64, static_cast<int> (std::round (0.75 * r)));
}

EarCandyLauf::EarCandyLauf (juce::AudioBuffer<float>& p, int layerLaenge, double rate) noexcept
    : puffer (p), schwanz (earCandySchwanz (rate)), stereo (p.getNumChannels() >= 2)
{
    // Rounds the layer up to whole blocks, then stops at the buffer's end. If a block were 512, a
    // layer of 1000 would give 1024. The sum is made in 64 bits so it cannot overflow.
    const std::int64_t aufgerundet = (static_cast<std::int64_t> (std::max (layerLaenge, 0)) + block - 1) / block * block;
    spanne = static_cast<int> (std::min<std::int64_t> (aufgerundet, puffer.getNumSamples()));
}

bool EarCandyLauf::laut (int start, int n) const noexcept
{
    float spitze = 0.0f;
    for (int k = 0; k < std::min (puffer.getNumChannels(), 2); ++k)
    {
        const float* d = puffer.getReadPointer (k, start);
        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (d[i]);
            // A non-finite sample counts as loud, so its block never passes for silence.
            if (! std::isfinite (a))
                return true;
            spitze = std::max (spitze, a);
        }
    }
    return spitze > still;
}

// Call after each processed block. Returns true when the silence has lasted schwanz samples in a
// row, which tells the caller to empty the unit.
bool EarCandyLauf::nachBlock (int start, int n) noexcept
{
    juce::AudioBuffer<float> stueck (puffer.getArrayOfWritePointers(), std::min (puffer.getNumChannels(), 2), start, n);
    // The result has to be remembered, because the repair writes zeros and laut would then see a
    // quiet block.
    const bool kaputt = nichtEndlicheNullen (stueck) > 0;
    if (kaputt || laut (start, n))
    {
        stille = 0;
        return false;
    }
    stille += n;
    if (stille < schwanz)
        return false;
    fertig = true;
    return true;
}

// Runs the unit as a pipeline: vorn fills a slot from puffer, mitte works on that slot, and
// hinten, on the calling thread, writes to puffer and keeps the tail bookkeeping. Blocks pass
// through a ring of slots in order.
void treibeEarCandyNebeneinander (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
                                  int layerLaenge, double rate, bool fadenNiedrig)
{
    if (puffer.getNumChannels() < 1)
        return;
    // hinten overwrites puffer as it goes, so the input is kept for a second, serial run.
    juce::AudioBuffer<float> eingang;
    eingang.makeCopyOf (puffer);
    auto einheit = bereiteEarCandy<EarCandy> (rezept, werte, rate);
    EarCandyLauf lauf (puffer, layerLaenge, rate);

    // Up to 32 blocks on their way: the shifters work in bursts of several blocks, and a short
    // queue would make the parts wait for each other's. Each part takes the blocks in order.
    constexpr int tiefe = 32;
    std::vector<EarCandy::Block> bloecke (tiefe, EarCandy::Block (EarCandyLauf::block));
    // Written by vorn before the block is counted in vornZahl. Raising that count under the lock
    // is what lets the calling thread read the entry without holding it.
    std::array<bool, tiefe> lautIn {};
    std::mutex sperre;
    std::condition_variable gemeldet;
    // Blocks finished by each part, guarded by sperre. hintenZahl never passes mitteZahl, nor
    // mitteZahl vornZahl.
    int vornZahl = 0, mitteZahl = 0, hintenZahl = 0;
    bool vornDurch = false, abbruch = false;
    int stilleBisher = 0;       // the block bookkeeping after hintenZahl blocks
    bool fertigBisher = false;

    const auto melde = [&] (int& zahl, int neu) {
        {
            // Changing the count under the lock keeps a part that has just tested its condition
            // from missing the notification.
            const std::lock_guard<std::mutex> l (sperre);
            zahl = neu;
        }
        gemeldet.notify_all();
    };
    const Fliessmodus modus;
    const auto vorn = [&] {
        modus.setze();
        const auto niedrig = PrioritaetZurueck::senke (fadenNiedrig);
        int folge = 0;
        for (int start = 0; start < lauf.spanne; start += EarCandyLauf::block)
        {
            const int n = std::min (EarCandyLauf::block, lauf.spanne - start);
            const bool laut = lauf.laut (start, n);
            bool weg = false;
            {
                std::unique_lock<std::mutex> l (sperre);
                for (;;)
                {
                    if (abbruch)
                        return;
                    if (hintenZahl == folge)
                    {
                        // Nothing on its way: the bookkeeping is known.
                        weg = ! laut && fertigBisher;
                        break;
                    }
                    // A block may start early only when none of those on their way can end the
                    // tail (which silences the whole unit before the next block).
                    bool sicher = folge - hintenZahl < tiefe;
                    // Assumes the worst case, that every block on its way comes out silent; one
                    // with loud input restarts the count at its own length. With schwanz 36000, a
                    // count of 35000 and quiet blocks of 512, one on its way is fine (35512), but
                    // two (36024) make vorn wait.
                    int s = stilleBisher;
                    for (int j = hintenZahl; j < folge && sicher; ++j)
                    {
                        s = lautIn[(size_t) (j % tiefe)] ? bloecke[(size_t) (j % tiefe)].n : s + bloecke[(size_t) (j % tiefe)].n;
                        sicher = s < lauf.schwanz;
                    }
                    if (sicher)
                        break;
                    gemeldet.wait (l);
                }
            }
            if (weg)
                continue;
            auto& b = bloecke[(size_t) (folge % tiefe)];
            b.start = start;
            b.n = n;
            b.stereo = lauf.stereo;
            lautIn[(size_t) (folge % tiefe)] = laut;
            einheit->vorn (puffer, b);
            melde (vornZahl, ++folge);
        }
        {
            const std::lock_guard<std::mutex> l (sperre);
            // Tells the other parts that vornZahl is final. It can be lower than the number of
            // blocks in spanne because of the skipped ones.
            vornDurch = true;
        }
        gemeldet.notify_all();
    };
    const auto mitte = [&] {
        modus.setze();
        const auto niedrig = PrioritaetZurueck::senke (fadenNiedrig);
        for (int i = 0;; ++i)
        {
            {
                std::unique_lock<std::mutex> l (sperre);
                gemeldet.wait (l, [&] { return abbruch || vornZahl > i || vornDurch; });
                // Blocks already counted are still worked off after vornDurch; the thread ends
                // only when none is left or on abbruch.
                if (abbruch || vornZahl <= i)
                    return;
            }
            einheit->mitte (bloecke[(size_t) (i % tiefe)]);
            melde (mitteZahl, i + 1);
        }
    };

    std::vector<std::future<void>> helfer;
    bool gestartet = true;
    try
    {
        // std::async throws when no thread can be started. If only the second start fails, abbruch
        // below ends the first helper, and the serial run takes over.
        helfer.push_back (std::async (std::launch::async, vorn));
        helfer.push_back (std::async (std::launch::async, mitte));
    }
    catch (...)
    {
        gestartet = false;
    }

    bool heil = gestartet;
    for (int i = 0; heil; ++i)
    {
        {
            std::unique_lock<std::mutex> l (sperre);
            // The second condition ends the loop once vorn is done and mitte has passed on
            // everything.
            gemeldet.wait (l, [&] { return mitteZahl > i || (vornDurch && mitteZahl == vornZahl); });
            if (mitteZahl <= i)
                break;
        }
        auto& b = bloecke[(size_t) (i % tiefe)];
        lauf.vorBlock (lautIn[(size_t) (i % tiefe)]);
        if (! einheit->hinten (puffer, b))
        {
            heil = false;
            break;
        }
        // The other parts wait at this block whenever it may end the tail.
        if (lauf.nachBlock (b.start, b.n))
            einheit->leereKlang();
        {
            // Published only after leereKlang: the new hintenZahl lets a waiting vorn go on, and
            // it must not start the next block on a unit that still holds the old tail.
            const std::lock_guard<std::mutex> l (sperre);
            stilleBisher = lauf.stille;
            fertigBisher = lauf.fertig;
            hintenZahl = i + 1;
        }
        gemeldet.notify_all();
    }
    {
        const std::lock_guard<std::mutex> l (sperre);
        // Frees a helper still waiting after a failure; after a normal run both have already come
        // to their end.
        abbruch = true;
    }
    gemeldet.notify_all();
    // The helpers use the locals and puffer by reference, so both must have ended before the
    // buffer is restored or this function returns.
    for (auto& h : helfer)
        h.wait();
    if (! heil)
    {
        // Part of puffer may already hold output, so the saved input is put back before the serial
        // driver renders everything again.
        for (int k = 0; k < puffer.getNumChannels(); ++k)
            puffer.copyFrom (k, 0, eingang, k, 0, puffer.getNumSamples());
        treibeEarCandy<EarCandy> (puffer, rezept, werte, layerLaenge, rate);
    }
}
} // namespace kvo::rek::wz
