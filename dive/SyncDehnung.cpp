// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/SyncDehnung.h"

#include "Kern/Stimmen/Huellkurve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace tvn
{
namespace
{
using kvo::rek::Dehner;

constexpr int blockLaenge = 64;
constexpr int stueckLaenge = 512;
// Playing speed is kept between a quarter and four times; the buffer sizes below depend on the
// upper bound.
constexpr double tempoMin = 0.25;
constexpr double tempoMax = 4.0;
constexpr float stille = 1e-5f;

/** Plays a source through the stretch adapter in its streaming form, 64 samples at a time, at a
    smoothed speed and a ramped gain: the tempo stretcher of a voice, here driven offline. */
class DehnSpieler
{
public:
    void bereite (double r, int k, Dehner::Motor motor)
    {
        rate = r;
        kanaele = k;
        const auto rateF = static_cast<float> (rate);
        // Windows of 0.12 s and steps of 0.03 s: about 5760 and 1440 samples at 48 kHz.
        dehner.konfiguriere (rate, kanaele, static_cast<int> (rateF * 0.12f), static_cast<int> (rateF * 0.03f),
                             Dehner::Einsatz::tempo, motor);
        // One block's input at the fastest speed, with its carried fraction.
        eingang.assign (static_cast<std::size_t> (kanaele),
                        std::vector<float> (static_cast<std::size_t> (tempoMax * blockLaenge) + 4, 0.0f));
        dehnAusgabe.assign (static_cast<std::size_t> (kanaele), std::vector<float> (blockLaenge, 0.0f));
        spielBlock.assign (static_cast<std::size_t> (kanaele), std::vector<float> (blockLaenge, 0.0f));
        einZeiger.assign (static_cast<std::size_t> (kanaele), nullptr);
        ausZeiger.assign (static_cast<std::size_t> (kanaele), nullptr);
        // Per-sample factor of a smoothing with a 50 ms time constant. The gain ramp below takes 5
        // ms for its full range, which is 240 samples at 48 kHz.
        glaettung = 1.0 - std::exp (-1.0 / (rate * 0.05));
        rampe = static_cast<float> (1.0 / (rate * 0.005));
        // A full position means that no block is left, so the first sample asked for fetches one.
        blockPos = blockLaenge;
        aktiv = false;
    }

    /** Starts quelle from its beginning at speed tempo (input samples per output sample). The
        lead-in the adapter needs before its first output goes in at once, so the output starts
        with the source's first sample. */
    void setzeQuelle (const juce::AudioBuffer<float>& q, double t)
    {
        // Only the address is kept, so the buffer must outlive the playing.
        quelle = &q;
        zielTempo = tempo = std::clamp (t, tempoMin, tempoMax);
        rest = 0.0;
        // Output latency counts in output samples and is turned into input samples by the speed:
        // 1000 of them at speed 2 need 2000 from the source.
        const int vorlauf = static_cast<int> (dehner.eingangsLatenz() + dehner.ausgangsLatenz() * tempo);
        std::vector<std::vector<float>> anlauf (static_cast<std::size_t> (kanaele),
                                                std::vector<float> (static_cast<std::size_t> (std::max (vorlauf, 1))));
        lesePos = 0;
        for (int c = 0; c < kanaele; ++c)
        {
            lies (c, anlauf[static_cast<std::size_t> (c)].data(), vorlauf);
            einZeiger[static_cast<std::size_t> (c)] = anlauf[static_cast<std::size_t> (c)].data();
        }
        dehner.suche (einZeiger.data(), vorlauf, tempo);
        // The lead-in is already inside the adapter, so reading goes on right after it.
        lesePos = vorlauf;
        // What is still inside the adapter once the read position passed the end, in output
        // samples at this speed: its input latency is counted in input samples.
        schwanzGrenze = static_cast<int> (std::ceil (dehner.eingangsLatenz() / tempo)) + dehner.ausgangsLatenz()
                        + blockLaenge;
        zielPegel = pegel = 1.0f;
        schwanz = 0;
        blockPos = blockLaenge;
        aktiv = true;
    }

    bool istAktiv() const noexcept { return aktiv; }

    /** Mixes anzahl samples, times gain, into ziel from sample start on. */
    void addiere (juce::AudioBuffer<float>& ziel, int start, int anzahl, float gain)
    {
        const int zielKanaele = ziel.getNumChannels();
        const int gemeinsam = std::min (zielKanaele, kanaele);
        for (int s = 0; s < anzahl; ++s)
        {
            // A new block is fetched only when the last is used up, so calls of any length join
            // without a gap. Once the player has ended, the remaining target samples stay as they
            // were.
            if (blockPos >= blockLaenge)
            {
                if (! aktiv)
                    return;
                naechsterBlock();
                if (! aktiv)
                    return;
            }
            // Moves the gain by at most one ramp step per sample and stops exactly on the target,
            // which the comparison with zero below needs.
            if (pegel < zielPegel)
                pegel = std::min (zielPegel, pegel + rampe);
            else if (pegel > zielPegel)
                pegel = std::max (zielPegel, pegel - rampe);
            const auto p = static_cast<std::size_t> (blockPos);
            for (int c = 0; c < gemeinsam; ++c)
                ziel.addSample (c, start + s, gain * pegel * spielBlock[static_cast<std::size_t> (c)][p]);
            // A mono source goes to the second target channel as well.
            if (kanaele == 1 && zielKanaele >= 2)
                ziel.addSample (1, start + s, gain * pegel * spielBlock[0][p]);
            ++blockPos;
            if (zielPegel == 0.0f && pegel == 0.0f)
                aktiv = false;
        }
    }

private:
    /** anzahl source samples of channel c from the read position; zero outside the source, and
        a channel the source lacks reads its last one. */
    void lies (int c, float* z, int anzahl) const
    {
        const int n = quelle->getNumSamples();
        const int qk = quelle->getNumChannels();
        std::fill (z, z + anzahl, 0.0f);
        if (qk == 0)
            return;
        const float* q = quelle->getReadPointer (std::min (c, qk - 1));
        // Copies just the part that overlaps the source. With 100 samples, position 80 and 64
        // wanted, 20 are copied and 44 stay zero.
        const int von = std::clamp (lesePos, 0, n);
        const int bis = std::clamp (lesePos + anzahl, 0, n);
        std::copy (q + von, q + bis, z + (von - lesePos));
    }

    void naechsterBlock()
    {
        // One step per block with the effect of 64 single-sample smoothing steps.
        tempo += (zielTempo - tempo) * (1.0 - std::pow (1.0 - glaettung, blockLaenge));
        // The fraction is carried so the speed holds on average. At speed 1.3 a block needs 83.2
        // samples: 83 are read and 0.2 is kept, so the next asks for 83.4.
        const double a = tempo * blockLaenge + rest;
        const int n = static_cast<int> (std::floor (a));
        rest = a - n;
        for (int c = 0; c < kanaele; ++c)
        {
            lies (c, eingang[static_cast<std::size_t> (c)].data(), n);
            einZeiger[static_cast<std::size_t> (c)] = eingang[static_cast<std::size_t> (c)].data();
            ausZeiger[static_cast<std::size_t> (c)] = dehnAusgabe[static_cast<std::size_t> (c)].data();
        }
        lesePos += n;
        dehner.verarbeite (einZeiger.data(), n, ausZeiger.data(), blockLaenge);
        float spitze = 0.0f;
        for (int c = 0; c < kanaele; ++c)
        {
            const auto& d = dehnAusgabe[static_cast<std::size_t> (c)];
            std::copy (d.begin(), d.end(), spielBlock[static_cast<std::size_t> (c)].begin());
            for (const float x : d)
                spitze = std::max (spitze, std::abs (x));
        }
        blockPos = 0;
        // Past the source's end the adapter still gives out its tail. Playing stops only when the
        // expected tail length is exceeded and the block is silent, so a longer audible tail is
        // not cut.
        if (lesePos >= quelle->getNumSamples())
        {
            schwanz += blockLaenge;
            if (schwanz > schwanzGrenze && spitze < stille)
                aktiv = false;
        }
    }

    Dehner dehner;
    double rate = 48000.0;
    int kanaele = 1;
    std::vector<std::vector<float>> eingang;
    std::vector<std::vector<float>> dehnAusgabe;
    std::vector<std::vector<float>> spielBlock;
    std::vector<const float*> einZeiger;
    std::vector<float*> ausZeiger;
    const juce::AudioBuffer<float>* quelle = nullptr;
    // Runs on past the source's end; lies then delivers zeros.
    int lesePos = 0;
    double zielTempo = 1.0;
    double tempo = 1.0;
    double rest = 0.0;
    double glaettung = 0.0;
    float zielPegel = 1.0f;
    float pegel = 1.0f;
    float rampe = 0.0f;
    int blockPos = blockLaenge;
    int schwanz = 0;
    int schwanzGrenze = 0;
    bool aktiv = false;
};

bool positiveZahl (double x) noexcept
{
    // Rejects NaN and infinity as well as zero and negative numbers.
    return std::isfinite (x) && x > 0.0;
}
} // namespace

bool SyncDehnung::DehnSchluessel::operator< (const DehnSchluessel& o) const noexcept
{
    // std::less orders pointers to unrelated objects consistently, which the plain operator does
    // not promise. Entries of one source lie side by side, sorted by ratio; the neighbour search
    // in hole depends on that.
    const std::less<const void*> vor;
    if (vor (quelle, o.quelle))
        return true;
    if (vor (o.quelle, quelle))
        return false;
    return schluessel < o.schluessel;
}

SyncDehnung::SyncDehnung() : juce::Thread ("VORNA Sync-Dehnung"), selbst (this)
{
}

SyncDehnung::~SyncDehnung()
{
    signalThreadShouldExit();
    notify();
    // A stretch stops between two blocks, so this ends soon; it is never cut short.
    while (! waitForThreadToExit (10000))
    {
    }
    // Callbacks still queued on the message thread hold weak references and find null from here
    // on. The worker has ended by now and can post no more.
    masterReference.clear();
    const juce::ScopedLock l (sperre);
    offen = {};
    vorrat.clear();
}

double SyncDehnung::verhaeltnis (double a, double b) noexcept
{
    // 140 against 70 gives 2.0. Values less than 0.5 apart, or not above zero, give exactly 1.0,
    // which hole answers with the unchanged source.
    if (a > 0.0 && b > 0.0 && std::abs (a - b) >= 0.5)
        return std::clamp (a / b, tempoMin, tempoMax);
    return 1.0;
}

SyncDehnung::DehnSchluessel SyncDehnung::schluesselVon (const Puffer& quelle, double v) noexcept
{
    constexpr double grenze = std::numeric_limits<std::int32_t>::max();
    // Ratios are compared in steps of 0.00001, so 1.25 becomes 125000. The clamp comes before the
    // cast, because converting a number outside the integer range is undefined.
    return { quelle.get(), static_cast<std::int32_t> (std::clamp (std::round (v * 100000.0), -grenze, grenze)) };
}

// Returns without waiting for a stretch: the source itself, the stored result, the nearest stored
// ratio of the same source, or null if there is none. gelieferterFaktor receives the ratio of the
// approximation when one is handed out, otherwise v.
SyncDehnung::Puffer SyncDehnung::hole (Puffer quelle, double rate, double v, double* gelieferterFaktor)
{
    if (gelieferterFaktor != nullptr)
        *gelieferterFaktor = v;
    // A ratio that is no positive number has nothing to stretch to: the source plays as it is.
    if (quelle == nullptr || v == 1.0 || ! positiveZahl (v))
        return quelle;

    const auto schluessel = schluesselVon (quelle, v);
    Puffer naeherung;
    {
        const juce::ScopedLock l (sperre);
        if (auto treffer = vorrat.find (schluessel); treffer != vorrat.end())
        {
            // A hit renews the stamp, so the entry unused for longest is the first to be evicted.
            treffer->second.stempel = ++zaehler;
            return treffer->second.gedehnt;
        }

        // There is a single open order. A newer request replaces one the worker has not picked up,
        // so a moving tempo builds no queue.
        offen.quelle = quelle;
        offen.rate = rate;
        offen.verhaeltnis = v;
        offen.schluessel = schluessel;
        auftragDa = true;

        // The exact key is absent, so the nearest ratio is either the first entry after it or the
        // one before. For 1.10 with 1.00 and 1.25 stored the distances are 10000 and 15000, and
        // 1.00 is chosen.
        const auto danach = vorrat.lower_bound (schluessel);
        const DehnEintrag* gewaehlt = nullptr;
        std::int32_t gewaehltSchluessel = 0;
        if (danach != vorrat.end() && danach->first.quelle == schluessel.quelle)
        {
            gewaehlt = &danach->second;
            gewaehltSchluessel = danach->first.schluessel;
        }
        if (danach != vorrat.begin())
        {
            const auto davor = std::prev (danach);
            // Worked out in 64 bits, because the difference of two 32-bit keys can overflow.
            const auto abstand = [&] (std::int32_t k) { return std::abs (static_cast<std::int64_t> (k) - schluessel.schluessel); };
            if (davor->first.quelle == schluessel.quelle
                && (gewaehlt == nullptr || abstand (davor->first.schluessel) < abstand (gewaehltSchluessel)))
            {
                gewaehlt = &davor->second;
                gewaehltSchluessel = davor->first.schluessel;
            }
        }
        if (gewaehlt != nullptr)
        {
            // The pointer is copied under the lock, so the buffer stays alive even if the worker
            // evicts its entry afterwards.
            naeherung = gewaehlt->gedehnt;
            if (gelieferterFaktor != nullptr)
                *gelieferterFaktor = gewaehltSchluessel / 100000.0;
        }
    }

    // The worker is started by the first order that needs it and only woken later.
    if (isThreadRunning())
        notify();
    else
        startThread (juce::Thread::Priority::normal);
    return naeherung;
}

void SyncDehnung::run()
{
    while (! threadShouldExit())
    {
        DehnAuftrag auftrag;
        {
            const juce::ScopedLock l (sperre);
            if (auftragDa)
            {
                // Moved out and reset under the lock, so hole can place the next order while this
                // one is computed.
                auftrag = std::move (offen);
                offen = {};
                auftragDa = false;
            }
        }
        if (auftrag.quelle == nullptr)
        {
            // A wake-up ends the wait; the bound only keeps ThreadSanitizer able to follow the
            // condition wait (it misses the release inside an unbounded one and reports a
            // double lock). The loop checks again either way.
            wait (1000);
            continue;
        }

        // Runs outside the lock; otherwise hole would block its caller for the whole stretch.
        auto gedehnt = dehne (*auftrag.quelle, auftrag.rate, auftrag.verhaeltnis, [this] { return threadShouldExit(); });
        // After an abort the buffer may be empty and must not reach the store.
        if (threadShouldExit())
            return;
        Puffer ergebnis = std::make_shared<const juce::AudioBuffer<float>> (std::move (gedehnt));
        {
            const juce::ScopedLock l (sperre);
            const auto stempel = ++zaehler;
            // The entry takes over the source pointer. While it is stored, no other buffer can
            // appear at the address that serves as its key.
            vorrat[auftrag.schluessel] = DehnEintrag { std::move (auftrag.quelle), std::move (ergebnis), stempel };
            while (static_cast<int> (vorrat.size()) > vorratGrenze)
            {
                // A linear search for the smallest stamp. The entry just added carries the newest
                // one and is not the victim while older entries remain.
                auto aeltester = vorrat.begin();
                for (auto e = vorrat.begin(); e != vorrat.end(); ++e)
                    if (e->second.stempel < aeltester->second.stempel)
                        aeltester = e;
                vorrat.erase (aeltester);
            }
        }
        ++fertige;

        // beiFertig runs on the message thread. The lambda carries a weak reference, so a callback
        // that arrives after the destructor does nothing.
        juce::MessageManager::callAsync ([w = selbst] {
            if (auto* s = w.get(); s != nullptr && s->beiFertig)
                s->beiFertig();
        });
    }
}

int SyncDehnung::vorratGroesse() const
{
    const juce::ScopedLock l (sperre);
    return static_cast<int> (vorrat.size());
}

bool SyncDehnung::vorraetig (const Puffer& quelle, double v) const
{
    const juce::ScopedLock l (sperre);
    // Asks without renewing the stamp, so it does not affect eviction.
    return vorrat.count (schluesselVon (quelle, v)) != 0;
}

bool SyncDehnung::auftragWartet() const
{
    const juce::ScopedLock l (sperre);
    return auftragDa;
}

juce::AudioBuffer<float> SyncDehnung::dehne (const juce::AudioBuffer<float>& quelle, double rate, double v,
                                             const Abbruch& abbruch)
{
    return dehne (quelle, rate, v, abbruch, motor);
}

juce::AudioBuffer<float> SyncDehnung::dehne (const juce::AudioBuffer<float>& quelle, double rate, double v,
                                             const Abbruch& abbruch, Dehner::Motor m)
{
    // One or two channels are rendered; a source with none gives one silent channel.
    const int kanaele = std::clamp (quelle.getNumChannels(), 1, 2);
    const double r = positiveZahl (rate) ? rate : 48000.0;
    if (! positiveZahl (v))
        v = 1.0;

    DehnSpieler spieler;
    spieler.bereite (r, kanaele, m);
    spieler.setzeQuelle (quelle, v);

    // Below the slowest speed the sound cannot grow further: the length is held there too, so a
    // tiny ratio cannot ask for an unbounded buffer.
    const int laenge = static_cast<int> (std::ceil (quelle.getNumSamples() / std::max (v, tempoMin)));
    // Half a second on top leaves room for the tail.
    const int n = std::max (1, laenge + static_cast<int> (r * 0.5));

    if (abbruch && abbruch())
        return {};
    juce::AudioBuffer<float> ziel (kanaele, n);
    ziel.clear();
    int fertig = 0;
    // Works in pieces of 512 samples and asks for an abort before each one, so a long stretch ends
    // soon after the request.
    while (fertig < n && spieler.istAktiv())
    {
        if (abbruch && abbruch())
            return {};
        const int k = std::min (stueckLaenge, n - fertig);
        spieler.addiere (ziel, fertig, k, 1.0f);
        fertig += k;
    }

    // The buffer is silent past what was rendered: it never ends before the nominal length.
    int ende = std::min (std::max (fertig, laenge), n);
    const auto leise = [&] (int i) {
        for (int c = 0; c < kanaele; ++c)
            if (std::abs (ziel.getSample (c, i)) > stille)
                return false;
        return true;
    };
    // Cuts silence from the end, but never below the nominal length.
    while (ende > laenge && leise (ende - 1))
        --ende;
    ende = std::clamp (ende, 1, n);

    juce::AudioBuffer<float> aus (kanaele, ende);
    for (int c = 0; c < kanaele; ++c)
        aus.copyFrom (c, 0, ziel, c, 0, ende);
    // A fade of 5 ms, or over the whole sound if that is shorter, so that a cut tail does not
    // click. At 48 kHz the argument falls from 1 to 1/240 over the last 240 samples.
    const int k = std::min (static_cast<int> (r * 0.005), ende);
    for (int i = 0; i < k; ++i)
    {
        const float g = kvo::glattStufe (static_cast<float> (k - i) / static_cast<float> (k));
        for (int c = 0; c < kanaele; ++c)
            aus.setSample (c, ende - k + i, aus.getSample (c, ende - k + i) * g);
    }
    return aus;
}
} // namespace tvn
