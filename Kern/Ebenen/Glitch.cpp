// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/Glitch.h"

#include "Kern/Ebenen/Huellen.h"
#include "Kern/Ebenen/KopiePuffer.h"
#include "Kern/Ebenen/Zerhacken.h"
#include "Kern/Rezept/PlanerZufall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace kvo::rek::wz
{
namespace
{
// Cuts glitch events into a copy while keeping its sample count. For each event glitch finds where
// the sound ends, derives a start position and passes the buffer to one of five effects, then puts
// the previous audio back if too much level was lost. wirbel and tonsprung build lists of faded
// pieces that verketten joins; the two tape effects rewrite everything from the start position on;
// rueckschnipsel reverses short stretches in place. The effects share the generator state and take
// their first draws before testing whether the buffer is usable.
constexpr std::array<float, 4> wirbelVerhaeltnis { 0.72f, 0.88f, 1.12f, 1.25f };
// Semitones reached by the last repeat. 12 and -12 each fill two of the five slots. The table
// sizes must match the counts passed to waehleIndex.
constexpr std::array<int, 5> wirbelOktaven { 12, -12, 0, 12, -12 };
constexpr std::array<int, 5> wirbelIntervalle { 12, 7, 0, -7, -12 };
constexpr std::array<int, 5> sprungOktaven { -12, -12, 0, 12, 12 };
constexpr std::array<int, 5> sprungIntervalle { -12, -7, 0, 7, 12 };

int ausMs (float ms, double rate) noexcept
{
    return samplesAus (static_cast<double> (ms) * 0.001, rate);
}

// A recipe value that becomes a count or a position: NaN counts as 0, then held to lo..hi.
int ganz (double wert, std::int64_t lo, std::int64_t hi) noexcept
{
    if (std::isnan (wert))
        wert = 0.0;
    // The clamp has to come before the cast, because converting an out-of-range double to int is
    // undefined. Infinities end up at lo or hi.
    return static_cast<int> (std::clamp (wert, static_cast<double> (lo), static_cast<double> (hi)));
}

float anteil (float wert) noexcept
{
    return std::isnan (wert) ? 0.0f : std::clamp (wert, 0.0f, 1.0f);
}

bool nutzbar (const juce::AudioBuffer<float>& puffer, double rate) noexcept
{
    return puffer.getNumSamples() > 0 && puffer.getNumChannels() > 0 && rate > 0.0 && std::isfinite (rate);
}

// floor (lo + (hi + 0.999 - lo) * u) in single precision, held to unten..oben.
int anzahlAusWurf (float lo, float hi, float wurf, int unten, int oben) noexcept
{
    // The 0.999 makes hi reachable: for 3 to 6, a draw of 0.5 gives floor(4.9995) = 4 and a draw
    // of 0.99 gives 6.
    return ganz (std::floor (lo + (hi + 0.999f - lo) * wurf), unten, oben);
}

juce::AudioBuffer<float> ausschnitt (const juce::AudioBuffer<float>& puffer, int von, int anzahl)
{
    // A count of 0 or less gives a buffer with channels but no samples. Otherwise von to von +
    // anzahl must lie inside puffer.
    juce::AudioBuffer<float> teil (puffer.getNumChannels(), std::max (anzahl, 0));
    teil.clear();
    for (int c = 0; c < puffer.getNumChannels() && anzahl > 0; ++c)
        teil.copyFrom (c, 0, puffer, c, von, anzahl);
    return teil;
}

juce::AudioBuffer<float> stillesSample (int kanaele)
{
    juce::AudioBuffer<float> b (kanaele, 1);
    b.clear();
    return b;
}

// Samples [0, ende), one silent sample when there are none, fading out over its last blende.
juce::AudioBuffer<float> kopfBis (const juce::AudioBuffer<float>& puffer, int ende, int blende)
{
    if (ende < 1)
        return stillesSample (puffer.getNumChannels());
    auto kopf = ausschnitt (puffer, 0, ende);
    // A head shorter than the fade is faded over its whole length: with 100 samples and a fade of
    // 240, the fade starts at 0.
    rampe (kopf, ende - std::min (ende, blende), std::min (ende, blende), false);
    return kopf;
}

// Samples [von, n), one silent sample when there are none, fading in over its first blende; only
// the first hoechstens of them are built.
juce::AudioBuffer<float> schwanzAb (const juce::AudioBuffer<float>& puffer, int von, int blende, int hoechstens)
{
    const int rest = puffer.getNumSamples() - von;
    if (rest < 1)
        return hoechstens > 0 ? stillesSample (puffer.getNumChannels()) : ausschnitt (puffer, von, 0);
    auto schwanz = ausschnitt (puffer, von, std::min (rest, hoechstens));
    // The fade length follows the full remainder, not the samples built, so a shortened tail does
    // not get a steeper fade.
    rampe (schwanz, 0, std::min (rest, blende), true);
    return schwanz;
}

// laenge is the planned length of the piece. In wirbel it can exceed the samples actually held in
// stueck, and the fade-out then belongs to the part that was not built.
void blendenBeideEnden (juce::AudioBuffer<float>& stueck, int laenge, int blende) noexcept
{
    rampe (stueck, 0, blende, true);
    rampe (stueck, laenge - blende, blende, false);
}

// The fit after joining keeps only the first n samples and asks only whether there were more, so
// parts are built up to n + 1 samples in all: a long Wirbel then costs no more than the copy.
struct Kette
{
    explicit Kette (int n) : grenze (static_cast<std::int64_t> (n) + 1) {}

    /** How many of the next part's gewollt samples are needed. */
    int platz (std::int64_t gewollt) noexcept
    {
        // Grants what is left and books it at once. With n = 1000 and 900 samples booked, a
        // request for 300 gets 101, and every later one gets 0.
        const auto r = std::clamp<std::int64_t> (std::min (gewollt, grenze - belegt), 0, grenze);
        belegt += r;
        return static_cast<int> (r);
    }

    std::int64_t grenze;
    std::int64_t belegt = 0;
    std::vector<juce::AudioBuffer<float>> teile;
};

// The tape stages' result: the buffer before s, then anzahl samples of the segment, then silence.
juce::AudioBuffer<float> bandErgebnis (const juce::AudioBuffer<float>& puffer, int s,
                                       const juce::AudioBuffer<float>& segment, int anzahl)
{
    // Starting from silence leaves the samples after s + anzahl at zero. s + anzahl must not
    // exceed the buffer length.
    juce::AudioBuffer<float> ergebnis (puffer.getNumChannels(), puffer.getNumSamples());
    ergebnis.clear();
    for (int k = 0; k < puffer.getNumChannels(); ++k)
    {
        ergebnis.copyFrom (k, 0, puffer, k, 0, s);
        ergebnis.copyFrom (k, s, segment, k, 0, anzahl);
    }
    return ergebnis;
}

// result[s + j] = (1 - j/c) * vorher[s + j] + (j/c) * result[s + j] for j < c.
void ueberblenden (juce::AudioBuffer<float>& ergebnis, const juce::AudioBuffer<float>& vorher, int s, int c) noexcept
{
    for (int k = 0; k < ergebnis.getNumChannels() && c > 0; ++k)
    {
        const float* a = vorher.getReadPointer (k, s);
        float* b = ergebnis.getWritePointer (k, s);
        for (int j = 0; j < c; ++j)
        {
            // The first sample is entirely the old one, so there is no jump at s. The weight stays
            // below 1 inside the loop, and the sample after it is purely the new one.
            const float t = static_cast<float> (j) / static_cast<float> (c);
            b[j] = (1.0f - t) * a[j] + t * b[j];
        }
    }
}
} // namespace

void verketten (juce::AudioBuffer<float>& ziel, int laenge, std::span<const juce::AudioBuffer<float>> teile)
{
    std::int64_t summe = 0;
    for (const auto& t : teile)
        summe += t.getNumSamples();
    // The sum is taken in 64 bits and then held to what a buffer length can express. An empty list
    // still gives one silent sample.
    const int gesamt = static_cast<int> (std::clamp<std::int64_t> (summe, 1, std::numeric_limits<int>::max()));
    // ziel only supplies the channel count here; its old audio is replaced at the end.
    const int kanaele = std::max (ziel.getNumChannels(), 1);
    juce::AudioBuffer<float> kette (kanaele, gesamt);
    kette.clear();
    std::int64_t pos = 0;
    for (const auto& t : teile)
    {
        const auto m = static_cast<int> (std::min<std::int64_t> (t.getNumSamples(), gesamt - pos));
        // Silent parts are not added but still move the position on. A part with fewer channels
        // repeats its last one for the rest.
        if (m > 0 && t.getNumChannels() > 0 && ! t.hasBeenCleared())
            for (int c = 0; c < kanaele; ++c)
                kette.addFrom (c, static_cast<int> (pos), t, std::min (c, t.getNumChannels() - 1), 0, m);
        pos += t.getNumSamples();
        if (pos >= gesamt)
            break;
    }
    aufLaenge (kette, laenge, 64);
    ziel = std::move (kette);
}

// Repeats the stretch at start several times with changing length and pitch, then continues with
// the audio from start. Everything after start is thereby pushed back, and what runs past n is cut
// off.
void wirbel (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand, double rate)
{
    const int wiederholungen = anzahlAusWurf (werte.wirbelNLo, werte.wirbelNHi, ziehe (zustand), 2, 24);
    const float stueckS = zwischen (zustand, werte.wirbelStueckMsMin, werte.wirbelStueckMsMax) / 1000.0f;
    const float verhaeltnis = wirbelVerhaeltnis[static_cast<std::size_t> (waehleIndex (zustand, 4))];
    const auto& intervalle = ueberHalb (werte.sprungNurOktaven) ? wirbelOktaven : wirbelIntervalle;
    const int intervall = intervalle[static_cast<std::size_t> (waehleIndex (zustand, 5))];
    if (! nutzbar (puffer, rate))
        return;

    const int n = puffer.getNumSamples();
    const int s = std::clamp (start, 0, n);
    const int blende = std::max (8, ausMs (std::max (werte.blendeStotterMs, 0.0f), rate));
    const int modus = rezeptAnzahl (werte.wirbelStufenOktav, 0, 3);
    // Pieces last at least 15 ms. From 80 ms with ratio 0.72, repeat 5 lasts about 15.5 ms, while
    // repeat 6 would be 11 ms and is held at 15 ms, or 720 samples at 48000 Hz.
    const int mindestens = ganz (std::trunc (0.015 * rate), 0, 1'000'000'000);
    const float stufen = static_cast<float> (std::max (wiederholungen - 1, 1));

    Kette kette (n);
    kette.teile.push_back (kopfBis (puffer, s, blende));
    // The head counts against the budget too, so it must be booked before the first repeat.
    kette.platz (kette.teile.back().getNumSamples());
    std::vector<float> tempi;
    for (int k = 0; k < wiederholungen; ++k)
    {
        const int l = std::max (mindestens,
                                samplesAus (static_cast<double> (stueckS) * std::pow (static_cast<double> (verhaeltnis), k), rate));
        // The interval is spread evenly over the repeats: five repeats up 12 semitones sit at 0,
        // 0.25, 0.5, 0.75 and 1 octave. Mode 1 rounds these to 0, 0, 1, 1 and 1.
        float oktaven = static_cast<float> (k) * static_cast<float> (intervall) / stufen / 12.0f;
        if (modus == 1)
            oktaven = std::round (oktaven);
        const int gebaut = kette.platz (l);
        juce::AudioBuffer<float> stueck (puffer.getNumChannels(), 0);
        if (gebaut > 0)
        {
            // Mode 2 glides from the previous repeat's pitch to this one's. The first repeat has
            // no predecessor and is read at constant speed.
            if (modus == 2 && k > 0)
            {
                const float vorige = static_cast<float> (k - 1) * static_cast<float> (intervall) / stufen / 12.0f;
                tempi.resize (static_cast<std::size_t> (gebaut));
                // Progress is measured against the planned length l, so a piece cut short by the
                // budget glides at the same rate as a whole one.
                for (int i = 0; i < gebaut; ++i)
                    tempi[static_cast<std::size_t> (i)] = static_cast<float> (
                        std::exp2 (vorige + (static_cast<double> (oktaven) - vorige) * i / l));
                leseMitTempo (puffer, s, tempi, stueck);
            }
            else
                leseMitTempo (puffer, s, std::exp2 (oktaven), gebaut, stueck);
            blendenBeideEnden (stueck, l, std::min (l / 3, blende));
        }
        kette.teile.push_back (std::move (stueck));
    }
    // With start at the very end no samples remain, yet one is requested, because schwanzAb then
    // returns one silent sample.
    kette.teile.push_back (schwanzAb (puffer, s, blende, kette.platz (std::max (n - s, 1))));
    verketten (puffer, n, kette.teile);
}

// Slows the audio from start down to a standstill and leaves silence behind it. One draw sets the
// duration of the stop.
void bandstopp (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate)
{
    const float stoppMs = zwischen (zustand, werte.glitchBandMsMin, werte.glitchBandMsMax);
    if (! nutzbar (puffer, rate))
        return;

    const int n = puffer.getNumSamples();
    const int ueber = std::max (8, ausMs (werte.blendeStotterMs, rate));
    const int schnitt = std::max (8, ausMs (werte.blendeSchnittMs, rate));
    const int m = std::max (0, ausMs (stoppMs, rate));
    const auto still = static_cast<std::int64_t> (std::trunc (static_cast<float> (n) * anteil (werte.glitchStoppRest)));
    // A stop that would leave more than the allowed silence is moved later. With n = 48000, a
    // share of 0.25 and a stop of 9600 samples, s is at least 26400. The upper bound keeps 64
    // samples after s where the buffer has them.
    const int s = static_cast<int> (std::clamp<std::int64_t> (std::max<std::int64_t> (start, n - still - m), 0,
                                                              std::max (n - 64, 0)));
    const int rest = n - s;
    // The segment has at least 64 samples and can therefore be longer than the rest of a very
    // short buffer, which is why only min(rest, c) of it is copied below.
    const int c = m < 64 ? 64 : std::min (m, std::max (rest, 64));

    std::vector<float> tempi (static_cast<std::size_t> (c));
    const double teiler = std::max (c - 1, 1);
    // The speed falls from 1 to exactly 0 at the last sample; halfway it is about 0.35.
    for (int i = 0; i < c; ++i)
        tempi[static_cast<std::size_t> (i)] = static_cast<float> (std::pow (1.0 - i / teiler, 1.5));
    juce::AudioBuffer<float> stueck (puffer.getNumChannels(), c);
    leseMitTempo (puffer, s, tempi, stueck);
    // The slowest part is faded out so that the silence after it does not begin with a step. The
    // product is formed in 64 bits to avoid overflow.
    const int aus = static_cast<int> (std::min<std::int64_t> (c, 3 * static_cast<std::int64_t> (schnitt)));
    rampe (stueck, c - aus, aus, false);

    auto ergebnis = bandErgebnis (puffer, s, stueck, std::min (rest, c));
    ueberblenden (ergebnis, puffer, s, std::min (rest, ueber));
    puffer = std::move (ergebnis);
}

// Runs the audio up from standstill to normal speed at start and plays on from there. The run-up
// reads only about 0.4 of its own length, so after 9600 samples the sound stays roughly 5760
// samples late and its end drops out of the buffer.
void bandstart (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate)
{
    const float anlaufMs = zwischen (zustand, werte.glitchStartMsMin, werte.glitchStartMsMax);
    if (! nutzbar (puffer, rate))
        return;

    const int n = puffer.getNumSamples();
    const int schnitt = std::max (8, ausMs (werte.blendeSchnittMs, rate));
    const int h = std::max (0, ausMs (anlaufMs, rate));
    // The run-up takes at most half the buffer, but never less than 64 samples.
    const int anlauf = h >= 64 ? std::min (h, std::max (n / 2, 64)) : 64;
    const int s = std::clamp (start, 0, std::max (n - 128, 0));
    const int rest = n - s;
    const int w = std::min (rest, anlauf);

    // Speeds after the run-up stay at 1, so only the first w entries are overwritten.
    std::vector<float> tempi (static_cast<std::size_t> (rest), 1.0f);
    const double teiler = std::max (w - 1, 1);
    for (int i = 0; i < w; ++i)
        tempi[static_cast<std::size_t> (i)] = static_cast<float> (std::pow (i / teiler, 1.5));
    juce::AudioBuffer<float> stueck (puffer.getNumChannels(), rest);
    leseMitTempo (puffer, s, tempi, stueck);

    auto ergebnis = bandErgebnis (puffer, s, stueck, rest);
    // At position 0 there is no earlier audio to blend from, so the segment fades in from silence
    // instead.
    if (s == 0)
        rampe (ergebnis, 0, schnitt, true);
    else
        ueberblenden (ergebnis, puffer, s, std::min (rest, schnitt));
    puffer = std::move (ergebnis);
}

// Plays short stretches before ende backwards, in place. Stretches may overlap, and a later one
// then works on the result of the earlier ones.
void rueckschnipsel (juce::AudioBuffer<float>& puffer, int ende, const MotorWerte& werte, std::uint32_t& zustand,
                     double rate)
{
    const int zahl = anzahlAusWurf (werte.schnipselNLo, werte.schnipselNHi, ziehe (zustand), 1, 8);
    const int n = puffer.getNumSamples();
    const bool geht = nutzbar (puffer, rate);
    const int schnitt = std::max (8, ausMs (werte.blendeSchnittMs, rate));
    std::vector<float> alt;
    for (int z = 0; z < zahl; ++z)
    {
        const float laengeMs = zwischen (zustand, werte.schnipselMsMin, werte.schnipselMsMax);
        const float wurf = ziehe (zustand);
        // Skipping only after both draws keeps the number of draws dependent on zahl alone,
        // whatever the buffer is like.
        if (! geht)
            continue;
        const int l = std::max (32, ausMs (laengeMs, rate));
        // Spreads the position over the room before ende: with ende 30000, length 2400 and a draw
        // of 0.5 it is 13800. If the stretch is longer than ende, the position is 0.
        const auto p = static_cast<std::int64_t> (
            std::trunc (static_cast<double> (wurf) * std::max<std::int64_t> (static_cast<std::int64_t> (ende) - l, 1)));
        if (p + l > n)
            continue;
        // At most a third of the stretch, so the two blends cannot meet.
        const int x = std::min (l / 3, schnitt);
        alt.resize (static_cast<std::size_t> (l));
        for (int k = 0; k < puffer.getNumChannels(); ++k)
        {
            float* d = puffer.getWritePointer (k, static_cast<int> (p));
            // The reversed read needs samples that the loop has already overwritten, hence the
            // copy.
            std::copy (d, d + l, alt.begin());
            for (int i = 0; i < l; ++i)
            {
                // The weight is 0 at both outer samples, so the stretch joins its surroundings
                // with the original values, and 1 in the middle, where only the reversed audio is
                // heard.
                float gewicht = 1.0f;
                if (x >= 1 && i < x)
                    gewicht = static_cast<float> (i) / static_cast<float> (x);
                else if (x >= 1 && i >= l - x)
                    gewicht = static_cast<float> (l - i - 1) / static_cast<float> (x);
                d[i] = (1.0f - gewicht) * alt[static_cast<std::size_t> (i)]
                       + gewicht * alt[static_cast<std::size_t> (l - 1 - i)];
            }
        }
    }
}

// Splits a stretch from start into pieces and transposes each by its own drawn interval. Every
// piece is read from its own position in the source, so pitch changes do not add up to a time
// shift. How many draws are taken depends on the piece lengths and the buffer.
void tonsprung (juce::AudioBuffer<float>& puffer, int start, const MotorWerte& werte, std::uint32_t& zustand,
                double rate)
{
    const float bereichS = zwischen (zustand, werte.sprungBereichSMin, werte.sprungBereichSMax);
    const auto& intervalle = ueberHalb (werte.sprungNurOktaven) ? sprungOktaven : sprungIntervalle;
    if (! nutzbar (puffer, rate))
        return;

    const int n = puffer.getNumSamples();
    const int schnitt = std::max (8, ausMs (werte.blendeSchnittMs, rate));
    const int s = std::clamp (start, 0, n);
    const int bereich = std::max (64, ganz (std::trunc (static_cast<double> (bereichS) * rate), 0, n));
    const int z = static_cast<int> (std::min<std::int64_t> (static_cast<std::int64_t> (s) + bereich, n));

    std::vector<juce::AudioBuffer<float>> teile;
    // Holds the place of the head, which is built only once at least one piece exists. With start
    // at the end of the buffer none does, and the buffer stays as it is.
    teile.emplace_back();
    for (int x = s; x < z && teile.size() <= 64;)
    {
        const int gewollt = std::max (32, ausMs (zwischen (zustand, werte.sprungStueckMsMin, werte.sprungStueckMsMax), rate));
        // The last piece is shortened to end exactly at z.
        const int l = std::min (gewollt, z - x);
        const int halbtoene = intervalle[static_cast<std::size_t> (waehleIndex (zustand, 5))];
        juce::AudioBuffer<float> stueck (puffer.getNumChannels(), l);
        // At +12 semitones the speed is 2, so l output samples cover 2 * l source samples.
        leseMitTempo (puffer, x, std::exp2 (static_cast<float> (halbtoene) / 12.0f), l, stueck);
        blendenBeideEnden (stueck, l, std::min (l / 3, schnitt));
        teile.push_back (std::move (stueck));
        x += l;
    }
    if (teile.size() < 2)
        return;
    teile.front() = kopfBis (puffer, s, schnitt);
    teile.push_back (schwanzAb (puffer, z, schnitt, n));
    verketten (puffer, n, teile);
}

void glitch (juce::AudioBuffer<float>& puffer, const KopieRezept& rezept, const MotorWerte& werte,
             std::uint32_t& zustand, double rate)
{
    if (! nutzbar (puffer, rate))
        return;
    const int n = puffer.getNumSamples();
    // Copies under 0.2 s, 9600 samples at 48000 Hz, are left alone, and no draw is taken for them.
    if (n < std::trunc (0.2 * rate))
        return;
    const int ereignisse = std::clamp (rezept.glitchZahl, 0, anzahlGlitchEreignisse);
    const double mindestRest = anteil (werte.glitchMindestRest);
    juce::AudioBuffer<float> vorher;
    for (int e = 0; e < ereignisse; ++e)
    {
        // Measured anew for each event, because the one before may have changed the level and the
        // end of the sound.
        const float spitze = mess::spitzenwert (puffer);
        int ende = ganz (std::trunc (0.4 * rate), 0, n);
        if (spitze >= 1e-7f)
        {
            const float schwelle = 0.01f * spitze;
            int letzter = -1;
            for (int k = 0; k < puffer.getNumChannels(); ++k)
            {
                const float* d = puffer.getReadPointer (k);
                // Searches backwards and stops at the latest hit so far, which gives the last
                // sample above 1 % of the peak in any channel.
                for (int i = n - 1; i > letzter; --i)
                    if (std::abs (d[i]) > schwelle)
                    {
                        letzter = i;
                        break;
                    }
            }
            // The end is never earlier than 0.4 s or the buffer length, whichever is smaller, even
            // when the sound stops sooner.
            ende = std::max (ende, letzter + 1);
        }
        const int s = ganz (std::trunc (static_cast<float> (ende) * rezept.glitchStart), 0, std::max (n - 64, 0));

        // Taken per event, so going back undoes only the current event. The generator keeps the
        // draws of an undone event.
        vorher.makeCopyOf (puffer);
        const double effektivVorher = mess::effektivwert (puffer);
        switch (rezept.glitchArt[static_cast<std::size_t> (e)])
        {
            case 1: bandstopp (puffer, s, werte, zustand, rate); break;
            case 2: bandstart (puffer, s, werte, zustand, rate); break;
            case 3: rueckschnipsel (puffer, ende, werte, zustand, rate); break;
            case 4: tonsprung (puffer, s, werte, zustand, rate); break;
            // Any value other than 1 to 4 selects wirbel.
            default: wirbel (puffer, s, werte, zustand, rate); break;
        }
        // With a share of 0.3 and a level of 0.2 before the event, a result below 0.06 is
        // discarded. Almost silent buffers are not judged.
        if (effektivVorher > 1e-6 && mess::effektivwert (puffer) < mindestRest * effektivVorher)
            puffer.makeCopyOf (vorher);
    }
}
} // namespace kvo::rek::wz
