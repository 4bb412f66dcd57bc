// What a new voice decides at note-on: slot, accidents, glide, blend mask, range, direction and
// start, slices, loop, gain and envelope times. Every random choice is a hash of the note-on
// sequence number, the note and a fixed salt, so a note sequence always makes the same choices.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/SampleStimmen.h"
#include "Kern/Stimmen/Klemme.h"
#include "Kern/Stimmen/StreuWert.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
// Envelope times above a minute never come from a parameter; without a bound a looped voice
// with an endless release would never end.
constexpr float laengsteZeitMs = 60000.0f;

// The % operator keeps the sign of a, so notes below the reference would give negative indices.
// With a = -2 and m = 3 the remainder is -2 and the result 1. m must be positive; callers check
// their count first.
int modPositiv (int a, int m) noexcept
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// Sums in double so long windows do not lose small squares. Divides by bis - von, so callers must
// pass a non-empty range; they require at least 16 samples.
double kanalRms (const float* d, int von, int bis) noexcept
{
    double summe = 0.0;
    for (int i = von; i < bis; ++i)
        summe += static_cast<double> (d[i]) * d[i];
    return std::sqrt (summe / (bis - von));
}
} // namespace

// Checks neighbouring sample pairs around x in up to two channels, interpolates each crossing and
// rates it by the loudest channel at that point. Without a crossing in the window, x comes back
// unchanged and is not limited to lo..hi.
double leisesterNulldurchgang (const SampleDaten& klang, double x, int fenster, int lo, int hi) noexcept
{
    const auto& p = klang.puffer;
    const int n = p.getNumSamples();
    const int kanaele = std::min (p.getNumChannels(), 2);
    if (n < 2 || kanaele < 1)
        return x;

    const int e = static_cast<int> (std::floor (x));
    // i stays below bis, so d[i + 1] is at most sample min(n, hi) - 1 and never leaves the buffer.
    const int bis = std::min (std::min (n, hi) - 1, e + fenster);
    double beste = x, besteAmplitude = 0.0;
    bool gefunden = false;
    for (int i = std::max (lo, e - fenster); i < bis; ++i)
    {
        if (i < 0)
            continue;
        for (int k = 0; k < kanaele; ++k)
        {
            const float* d = p.getReadPointer (k);
            const float s0 = d[i], s1 = d[i + 1];
            // A NaN would pass the sign test below and reach the conversion of m to int, which is
            // undefined for NaN.
            if (! std::isfinite (s0) || ! std::isfinite (s1))
                continue;
            // A pair without a sign change is skipped; a zero on either side counts as a crossing.
            // The product is taken in double because two tiny floats of equal sign could underflow
            // to zero and look like one.
            if (s0 != 0.0f && static_cast<double> (s0) * s1 > 0.0)
                continue;
            // Linear interpolation between the two samples: s0 = 0.2 and s1 = -0.6 give i + 0.2 /
            // 0.8 = i + 0.25. The first test also keeps two equal zeros from dividing by zero.
            const double m = s0 == 0.0f || s0 == s1 ? i : i + s0 / (static_cast<double> (s0) - s1);
            if (m < lo || m > hi)
                continue;

            // The crossing channel is near zero here by construction, so in stereo the other
            // channel decides how quiet the point is.
            double amplitude = 0.0;
            const int mi = static_cast<int> (std::floor (m));
            const double f = m - mi;
            for (int c = 0; c < kanaele; ++c)
            {
                const float* dc = p.getReadPointer (c);
                const int naechster = std::min (mi + 1, n - 1);
                amplitude = std::max (amplitude, std::abs (dc[mi] + (dc[naechster] - dc[mi]) * f));
            }
            // Amplitudes within 0.001 count as equal and the point closer to x wins. In mono,
            // where interpolated crossings are all near zero, this amounts to choosing the nearest
            // one.
            const bool gleich = std::abs (amplitude - besteAmplitude) <= 0.001;
            if (! gefunden || (! gleich && amplitude < besteAmplitude)
                || (gleich && std::abs (m - x) < std::abs (beste - x)))
            {
                besteAmplitude = amplitude;
                beste = m;
                gefunden = true;
            }
        }
    }
    return beste;
}

double fensterPegel (const SampleDaten& klang, bool rueckwaerts, int fenster, double position) noexcept
{
    const int n = klang.puffer.getNumSamples();
    if (n < 1 || klang.puffer.getNumChannels() < 1)
        return 0.0;
    // Limits the position to n - 2, or to 0 for sounds under three samples, so the window starts
    // inside the buffer.
    const int d = static_cast<int> (std::clamp (position, 0.0, static_cast<double> (n >= 3 ? n - 2 : 0)));
    // Reverse playback reads towards lower positions, so its window lies before d: position 1000
    // with a window of 1920 covers samples 0 to 999.
    const int von = rueckwaerts ? std::max (d - fenster, 0) : d;
    const int bis = rueckwaerts ? d : std::min (d + fenster, n);
    if (bis - von < 16)
        return 0.0;
    return kanalRms (klang.puffer.getReadPointer (0), von, bis);
}

bool SampleStimmen::slotHatKlang (int slot) const noexcept
{
    if (slot < 0 || slot >= slotZahl)
        return false;
    // The local shared pointer keeps the record alive during the check, even if the message thread
    // publishes another one meanwhile.
    const auto k = klaenge[(size_t) slot].lade();
    return k != nullptr && k->puffer.getNumChannels() > 0 && k->puffer.getNumSamples() > 0;
}

// Fills the list from the front in ascending slot order and returns the count; entries beyond it
// are left untouched. Slot 0 is never listed. With hoerbar = 0b1010, nothing muted and both
// loaded, the list is 1, 3.
int SampleStimmen::belegteSlots (std::array<int, slotZahl>& liste) const noexcept
{
    const int h = hoerbar.load (std::memory_order_relaxed);
    const int s = stumm.load (std::memory_order_relaxed);
    int zahl = 0;
    for (int j = 1; j <= std::min (slotAnzahl, 7); ++j)
        if ((h == 0 || ((h >> j) & 1) != 0) && ((s >> j) & 1) == 0 && slotHatKlang (j))
            liste[(size_t) zahl++] = j;
    return zahl;
}

// Slot 0 is the answer when multi-slot play is off and also the fallback when no numbered slot can
// serve the note. The round counter is read here but not advanced.
int SampleStimmen::slotFuerNote (int note) const noexcept
{
    if (! mehrfach || slotAnzahl <= 0)
        return 0;
    const int c = std::clamp (note, 0, 127);
    std::array<int, slotZahl> liste {};
    const int b = belegteSlots (liste);
    const int rr = rundlauf ? notenRunde[(size_t) c] : 0;
    if (b > 0)
    {
        // A set akkordPlatz replaces both the key and the round. Otherwise note 64 with three
        // usable slots and round 1 gives 4 mod 3 + 1 = 2, the third list entry.
        const int f = akkordPlatz >= 0 ? akkordPlatz : modPositiv (c - 60, b) + rr;
        return liste[(size_t) std::clamp (modPositiv (f, b), 0, b - 1)];
    }

    // Reached when no slot is audible, unmuted and loaded at once. The key then picks among the
    // numbered slots directly, and a muted pick moves on to the next unmuted loaded one. With N =
    // 4 and note 62 in round 0, slot 3 is picked and 4, 1, 2 are tried in turn.
    const int N = std::min (slotAnzahl, 7);
    const int s = stumm.load (std::memory_order_relaxed);
    const int e = modPositiv (modPositiv (c - 60, N) + rr, N);
    int kandidat = std::clamp (e + 1, 1, 7);
    if (((s >> kandidat) & 1) != 0)
    {
        bool ersatz = false;
        for (int i = 1; i < N && ! ersatz; ++i)
        {
            const int k = std::clamp (modPositiv (e + i, N) + 1, 1, 7);
            if (((s >> k) & 1) == 0 && slotHatKlang (k))
            {
                kandidat = k;
                ersatz = true;
            }
        }
        if (! ersatz)
            return 0; // a muted slot never sounds
    }
    return slotHatKlang (kandidat) ? kandidat : 0;
}

// Reads the voice's slot, sound, range, direction and slice flag, so these must be final before
// the call. Slices and ranges of 16 samples or fewer do not loop, and on such an early return the
// other loop fields keep their old values.
void SampleStimmen::schleifeVorbereiten (StimmHalter& v) const noexcept
{
    v.schleifeAn = false;
    if (! schleifeSchalter (v.slot) || v.scheibe || v.klang == nullptr || ! (v.bereichAnfang + 16 < v.bereichEnde))
        return;

    const int n = v.klang->puffer.getNumSamples();
    const double X = klemme (ueberblendSamples, 0.0f, 1.0e9f);
    // g is the material available in playing direction, measured to the edge of the sound rather
    // than of the range, because the crossfade may read beyond the range.
    double g = v.rueckwaerts ? v.bereichEnde - 1.0 : static_cast<double> (n - v.bereichAnfang - 2);
    // Leaves room for the crossfade past the loop. X = 480 and g = 48000 give 47520. For g = 1000
    // the fade is too long, so the loop takes 800 and the quarter limit below cuts the fade to
    // 200, which together fill g exactly.
    g = 5.0 * X <= g ? g - std::ceil (X) : std::floor (0.8 * g);
    double h = std::min (static_cast<double> (v.bereichEnde - v.bereichAnfang - 1), g);
    if (h < 16.0)
        return;
    h = std::floor (h);
    v.schleifenLaenge = h;
    v.schleifenStart = v.rueckwaerts ? static_cast<int> (v.bereichEnde - h - 1) : v.bereichAnfang;
    v.ueberblendLaenge = std::min (X, 0.25 * h);
    v.schleifeAn = true;

    // How alike the two sides of the crossfade are: alike sides fade linearly, unlike ones
    // with constant power.
    const float* d = v.klang->puffer.getReadPointer (0);
    const int kLaenge = static_cast<int> (std::floor (v.ueberblendLaenge));
    const int S = v.schleifenStart;
    const int hi = static_cast<int> (h);
    double pq = 0.0, pp = 0.0, qq = 0.0;
    for (int i = 0; i < kLaenge; ++i)
    {
        // Pairs each sample of the fade with the one a loop length further on in playing
        // direction: S + i with S + i + h forwards, S + h - 1 - i with S - 1 - i in reverse.
        const int pi = v.rueckwaerts ? S + hi - 1 - i : S + i;
        const int qi = v.rueckwaerts ? pi - hi : pi + hi;
        if (pi < 0 || pi >= n || qi < 0 || qi >= n)
            break;
        pq += static_cast<double> (d[pi]) * d[qi];
        pp += static_cast<double> (d[pi]) * d[pi];
        qq += static_cast<double> (d[qi]) * d[qi];
    }
    // Normalised correlation: identical sides give 1, and opposite polarity is raised from -1 to
    // 0. The floor of 1e-30 avoids dividing by zero when a side is silent, which yields 0.
    v.korrelation = static_cast<float> (std::clamp (pq / std::sqrt (std::max (pp * qq, 1e-30)), 0.0, 1.0));
}

void SampleStimmen::huellkurveFuerNote (StimmHalter& v, int note) const noexcept
{
    // NaN or an endless time would leave a looped voice sounding for ever.
    const auto zeit = [] (float ms) { return klemme (ms, 0.0f, laengsteZeitMs); };
    float A = zeit (attackMs), D = zeit (decayMs), R = zeit (releaseMs);
    const float s = klemme (streuung, 0.0f, 1.0f);
    if (jeTaste && s > 0.0f)
    {
        const int c = std::clamp (note, 0, 127);
        // Turns a draw between 0 and 1 into a factor between 1 - s and 1 + s: 0.75 with s = 0.4
        // gives 1.2. The draw depends on seed and key, not on the note-on number, so a repeated
        // key keeps its times.
        A *= static_cast<float> (1.0 + (2.0 * streuWert (streuSaat, c, 1) - 1.0) * s);
        D *= static_cast<float> (1.0 + (2.0 * streuWert (streuSaat, c, 2) - 1.0) * s);
        R *= static_cast<float> (1.0 + (2.0 * streuWert (streuSaat, c, 3) - 1.0) * s);
    }
    v.huelle.attack = A;
    v.huelle.decay = D;
    v.huelle.sustain = klemme (sustain, 0.0f, 1.0f);
    v.huelle.release = R;
    v.freigabeMs = R;
}

// Settles the voice in dependency order: accidents, slot, sound, range, start, then loop and
// envelope. tonSprung, panVersatz, the glide fields and scheibe are written only in some branches,
// so the caller must pass a voice where they hold their defaults.
void SampleStimmen::starteStimme (StimmHalter& v, int note, float anschlagWert, int gleitQuelle, double gleitZeit,
                                  bool warSchonGehalten)
{
    v.warGehalten = warSchonGehalten;

    // Voice basics.
    v.huelle.rate = std::max (rate, 1.0);
    v.aktiv = true;
    v.note = note;
    v.anschlag = klemme (anschlagWert, 0.05f, 1.0f);
    v.position = 0.0;
    v.gespielt = 0;
    v.einblendLaenge = einblendStandard;
    // Incremented before use, so the first note is number 1. The number seeds the draws below and
    // serves as the voice's age, a higher one being younger.
    ++notenNummer;
    v.alter = notenNummer;

    std::uint64_t saat = notenNummer * 0x9e3779b1ull;
    if (saat == 0 || saat == 1)
        saat = 1;
    // Draws depend on their salt, not on call order. The salts passed to u stay below 7919, so two
    // notes never share a value of note * 7919 + k. A new decision needs its own salt, or it will
    // follow an existing one.
    auto u = [saat, note] (int k) { return zufallsZahl (saat, static_cast<std::int64_t> (note) * 7919 + k); };

    // Accidents.
    const float a = klemme (zufall, 0.0f, 1.0f);
    bool umkehr = false, zufallsStartUnfall = false, gleitUnfall = false, slotTausch = false;
    bool wiederholen = false;
    if (a > 0.0001f)
    {
        bool sprung = false, panUnfall = false;
        if (u (11) < 0.45f * a)
        {
            sprung = true;
            // With even draws at full amount, half of the jumps go down an octave, a tenth go up
            // two and the rest go up one.
            v.tonSprung = u (29) >= 0.5f ? -12.0 : (u (23) < 0.2f * a ? 24.0 : 12.0);
        }
        if (u (37) < 0.55f * a)
        {
            panUnfall = true;
            v.panVersatz = (2.0f * u (51) - 1.0f) * a;
        }
        umkehr = u (67) < 0.3f * a;
        gleitUnfall = u (233) < 0.22f * a;
        zufallsStartUnfall = u (113) < 0.5f * a;
        // Slot swaps begin only above 0.7: an amount of 0.775 gives m = 0.25 and a chance of 0.4 *
        // 0.5 = 0.2. A fixed slot rules them out.
        const float m = std::max ((a - 0.7f) / 0.3f, 0.0f);
        slotTausch = std::sqrt (m) > 0.0f && u (191) < 0.4f * std::sqrt (m) && festerSlot < 0;

        // When none of these five accidents hit, one of four is forced with a chance that grows
        // with the amount, so high settings rarely leave a note plain. A glide accident does not
        // prevent this.
        if (! sprung && ! panUnfall && ! umkehr && ! zufallsStartUnfall && ! slotTausch && u (199) < a)
        {
            switch (std::min (static_cast<int> (std::floor (4.0f * u (211))), 3))
            {
                case 0: v.tonSprung = 12.0; break;
                case 1: v.panVersatz = (2.0f * u (223) - 1.0f) * a; break;
                case 2: umkehr = true; break;
                default: zufallsStartUnfall = true; break;
            }
        }

        if (u (127) < 0.35f * a)
        {
            wiederholen = true;
            // For draws below 1, full amount gives 2 to 6 repeats and half amount 2 to 4.
            v.wiederholungen = static_cast<int> (std::floor (u (141) * (4.0f * a + 1.0f))) + 2;
            double periode;
            if (tempo > 20.0)
            {
                static constexpr double teile[] = { 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0 };
                // A fraction of a beat in output samples: at 120 bpm and 48000 Hz a beat is 24000,
                // so a quarter of it is 6000. Tempos of 20 or less take the free period of 30 to
                // 170 ms instead, which also avoids dividing by zero.
                periode = rate * 60.0 / tempo * teile[std::clamp (static_cast<int> (std::floor (5.0f * u (157))), 0, 4)];
            }
            else
                periode = (0.03 + 0.14 * u (157)) * rate;
            v.wiederholPeriode = std::max (static_cast<int> (std::lround (periode)), 64);
        }
    }

    // Glide.
    int quelle = gleitQuelle;
    double t = klemme (gleitZeit, 0.0, 60.0);
    // An accidental glide applies only when the caller gave no source. It starts from the previous
    // note and lasts 25 to 80 ms.
    if (quelle < 0 && gleitUnfall && vorigeNote >= 0)
    {
        quelle = vorigeNote;
        t = 0.025 + 0.055 * u (239);
    }
    if (quelle >= 0 && quelle != note && t > 0.0)
    {
        // A glide takes at most 90 % of the time since the last note-on, so fast playing shortens
        // it: a gap of 0.2 s turns 0.5 s into 0.18 s. Notes at the same clock value keep the full
        // time.
        if (letzteNoteZeit >= 0)
        {
            const double dt = static_cast<double> (uhr - letzteNoteZeit) / rate;
            if (dt > 0.0 && 0.9 * dt < t)
                t = 0.9 * dt;
        }
        const int q = std::min (quelle, 127);
        // The distance in semitones back to the source and its share per output sample: from 67 to
        // 60 in 0.1 s at 48000 Hz gives 7 and 7 / 4800. Both carry the same sign.
        v.gleitRest = q - note;
        v.gleitSchritt = (q - note) / std::max (t * rate, 1.0);
    }
    // Stored after the glide has read the previous time; earlier, the gap would always be zero.
    letzteNoteZeit = uhr;

    // Slot.
    int slot = festerSlot >= 0 ? festerSlot : slotFuerNote (note);
    // The fine tune is the chosen slot's, taken before a slot swap.
    v.cent = slot >= 0 && slot < slotZahl ? klemmeOder (slots[(size_t) slot].cent.load (std::memory_order_relaxed), -12000.0f, 12000.0f, 0.0f) : 0.0f;
    const int h = hoerbar.load (std::memory_order_relaxed);
    const int s = stumm.load (std::memory_order_relaxed);
    if (slotTausch)
    {
        std::array<int, 2> kandidaten {};
        int c = 0;
        // Loaded slots 6 and 7 come first. Otherwise the lowest suitable slot from 0 to 5 is
        // taken, and that loop stops at its first hit, so two array entries are enough.
        for (int k : { 6, 7 })
            if (slotHatKlang (k))
                kandidaten[(size_t) c++] = k;
        if (c == 0)
            for (int k = 0; k <= 5 && c == 0; ++k)
                if (k != slot && ((s >> k) & 1) == 0 && (h == 0 || (k != 0 && ((h >> k) & 1) != 0)) && slotHatKlang (k))
                    kandidaten[(size_t) c++] = k;
        if (c > 0)
            slot = kandidaten[(size_t) std::clamp (static_cast<int> (std::floor (u (229) * c)), 0, c - 1)];
    }
    v.slot = slot;

    // Sound and blend tracks.
    v.klang = klangIn (slot);
    v.blend = blendSpuren.lade();
    if ((blendZufallMaske & 31) == 0)
        v.blendMaske = 31;
    else
    {
        // Notes less than 30 ms apart share one mask, so a chord gets the same tracks. The time is
        // renewed on each note, so a fast run keeps the mask for as long as its gaps stay short.
        if (blendMaskeZeit < 0 || static_cast<double> (uhr - blendMaskeZeit) > 0.03 * rate)
        {
            float pChance = blendChance;
            if (blendChanceMin < pChance)
            {
                // The chance varies between its minimum and maximum in blocks of notes: with
                // blendWechsel = 4, notes 4 to 7 all give q = 1 and the same value. The lower
                // clamp keeps the divisor at 1 or more.
                const std::uint64_t q = notenNummer / static_cast<std::uint64_t> (std::lround (klemme (blendWechsel, 1.0f, 1.0e6f)));
                pChance = zufallsZahl (std::max<std::uint64_t> (q * 0x85ebca77ull, 1), 85291520) * (pChance - blendChanceMin)
                          + blendChanceMin;
            }
            int maske = 31;
            // pChance is the chance that a track stays on. Tracks outside blendZufallMaske are
            // never switched off.
            for (int k = 0; k < 5; ++k)
                if (((blendZufallMaske >> k) & 1) != 0 && zufallsZahl (saat, 85291008 + k) >= pChance)
                    maske &= ~(1 << k);
            blendMaskeZuletzt = maske;
        }
        blendMaskeZeit = uhr;
        v.blendMaske = blendMaskeZuletzt;
    }

    // Range, direction and start.
    const SampleDaten* k = v.klang.get();
    const int n = k != nullptr ? k->puffer.getNumSamples() : 0;
    const SlotWerte* sw = slot >= 0 && slot < slotZahl ? &slots[(size_t) slot] : nullptr;
    float fa = startAnteil, fb = endeAnteil;
    if (sw != nullptr && sw->startAnteil >= 0.0f && sw->endeAnteil >= 0.0f)
    {
        fa = sw->startAnteil;
        fb = sw->endeAnteil;
    }
    // Both ends become positions through float-to-int conversions.
    fa = klemme (fa, 0.0f, 1.0f);
    fb = klemmeOder (fb, 0.0f, 1.0f, 1.0f);
    // The two ends may arrive in either order. 0.75 and 0.25 of 48000 samples give 12000 to 36000,
    // while 0.5 twice gives the minimum range, 24000 to 24004.
    const float anteilLo = std::min (fa, fb), anteilHi = std::max (fa, fb);
    v.bereichAnfang = std::clamp (static_cast<int> (std::floor (n * static_cast<double> (anteilLo))), 0, std::max (n - 4, 0));
    const int hiPos = static_cast<int> (std::floor (n * static_cast<double> (anteilHi)));
    v.bereichEnde = hiPos >= v.bereichAnfang + 4 ? std::min (hiPos, n) : v.bereichAnfang + 4;
    v.beschnitten = v.bereichAnfang > 0 || v.bereichEnde < n;

    // J is the upper limit for start points. Reverse and random-start accidents lower it to the
    // record's ende when that lies far enough into the range; bereichEnde itself stays.
    int J = v.bereichEnde;
    if ((umkehr || zufallsStartUnfall) && k != nullptr && k->ende > v.bereichAnfang + 16)
        J = std::min (k->ende, v.bereichEnde);

    const int slotRueck = sw != nullptr ? sw->rueckwaerts : -1;
    v.rueckwaerts = slotRueck < 0 ? rueckwaerts : slotRueck != 0;
    // The accident inverts the setting, so a slot already set to reverse plays forwards.
    if (umkehr)
        v.rueckwaerts = ! v.rueckwaerts;

    const int slotZufall = sw != nullptr ? sw->zufallsStart : -1;
    const bool zufallsStartSchalter = slotZufall < 0 ? zufallsStart : slotZufall != 0;
    const double klangRate = k != nullptr ? k->rate : rate;
    const float einblendZeit = klemme (einblendMs, 0.0f, 1000.0f);
    if ((zufallsStartSchalter || zufallsStartUnfall) && v.bereichEnde > v.bereichAnfang + 8)
    {
        const float w = u (13);
        const int r = grundton >= 0 ? grundton : (k != nullptr ? k->grundton : 60);
        // Material the note uses during its fade-in plus 20 ms, scaled by pitch: an octave above
        // the root with a 5 ms fade at 48000 Hz needs 2400 samples. It is kept free in playing
        // direction, but takes at most a quarter of the range.
        const double d = std::min (std::exp2 ((note - r + oktave * 12) / 12.0) * (einblendZeit + 20.0) * 0.001 * klangRate,
                                   (v.bereichEnde - v.bereichAnfang - 2) * 0.25);
        const double spanne = std::max (J - v.bereichAnfang - 2 - d, 0.0);
        v.position = v.bereichAnfang + (v.rueckwaerts ? d : 0.0) + w * spanne;
        if (zufallsStartUnfall && k != nullptr && ! k->einsaetze.empty())
        {
            const int zahl = static_cast<int> (k->einsaetze.size());
            // Reuses the draw w to pick an onset, which replaces the free position only if it lies
            // inside the permitted part.
            const int o = k->einsaetze[(size_t) std::clamp (static_cast<int> (std::floor (zahl * w)), 0, zahl - 1)];
            if (v.bereichAnfang <= o && o < J - 2)
                v.position = o;
        }
        v.einblendGlatt = true;
    }
    else
    {
        v.position = v.rueckwaerts ? J - 2 : v.bereichAnfang;
        if (umkehr && v.rueckwaerts && k != nullptr && k->einsaetze.size() >= 2)
        {
            const float w = u (173);
            // A reversed note should start shortly after an onset and still have material to play:
            // 0.4 s, or half the range if that is shorter. delta places the start 25 to 55 ms
            // behind the onset.
            const int lambda = std::min (static_cast<int> (std::floor (0.4 * klangRate)), (J - v.bereichAnfang) / 2);
            const int delta = static_cast<int> (std::floor ((0.025 + 0.03 * w) * klangRate));
            const auto& e = k->einsaetze;
            v.position = J - 2;
            for (int kk = static_cast<int> (e.size()) - 1; kk >= 1; --kk)
            {
                const int kandidat = e[(size_t) kk] + delta;
                if (v.bereichAnfang + lambda <= kandidat && kandidat < J - 2)
                {
                    // From the last onset that fits, the draw picks among onsets 1 to kk: kk = 3
                    // and w = 0.5 give onset 2. If that leaves too little material, the one that
                    // fits is used.
                    int c = e[(size_t) std::clamp (static_cast<int> (std::floor (kk * w)) + 1, 1, kk)] + delta;
                    if (c < v.bereichAnfang + lambda)
                        c = kandidat;
                    v.position = std::clamp (c, v.bereichAnfang + 2, J - 2);
                    break;
                }
            }
        }
    }

    // Slices.
    if (slicesAn)
    {
        const auto satz = scheiben.lade();
        if (satz != nullptr && ! satz->anfaenge.empty() && satz->laenge > 0)
        {
            const int c = static_cast<int> (satz->anfaenge.size());
            // By note, the index wraps in both directions: base 60, eight slices and note 59 give
            // 7. Otherwise each note takes the slice after the last one played, starting at 0.
            const int index = slicesNachNote && note >= 0 ? modPositiv (note - sliceBasisNote, c)
                                                          : (letzteScheibe < 0 ? 0 : modPositiv (letzteScheibe + 1, c));
            letzteScheibe = index;
            v.scheibenAnfang = satz->anfaenge[(size_t) std::min (index, c - 1)];
            v.scheibenEnde = index + 1 < c ? satz->anfaenge[(size_t) index + 1] : 0;
            v.scheibenNummer = index;
            // Unless the slice is longer than four samples, the voice keeps the direction and
            // start chosen above.
            v.scheibe = v.scheibenAnfang + 4 < v.scheibenEnde;
            if (v.scheibe)
            {
                // A slice plays forwards from its exact first sample, so clearing einblendGlatt
                // also skips the move to a zero crossing below.
                v.rueckwaerts = false;
                v.position = v.scheibenAnfang;
                v.einblendGlatt = false;
            }
        }
    }

    // Silent start after a reverse or random-start accident: move to an audible point. A slice
    // keeps its own start.
    if ((umkehr || zufallsStartUnfall) && k != nullptr && ! v.scheibe)
    {
        // Silent means below 5 % of the record's spitze over 40 ms in playing direction.
        // fensterPegel returns 0 for windows under 16 samples, so a start right at the edge also
        // counts as silent.
        const double T = 0.05 * std::max (static_cast<double> (k->spitze), 1e-6);
        const int w = std::max (static_cast<int> (std::floor (0.04 * klangRate)), 64);
        if (fensterPegel (*k, v.rueckwaerts, w, v.position) < T)
        {
            if (! v.rueckwaerts)
                v.position = std::clamp (k->anfang, 0, std::max (n - 2, 0));
            else
            {
                const int w2 = std::max (static_cast<int> (std::floor (0.03 * klangRate)), 64);
                const int untergrenze = static_cast<int> (std::floor (0.2 * klangRate));
                const float* d0 = k->puffer.getReadPointer (0);
                bool gefunden = false;
                // Searches from the last onset backwards for a point 30 ms behind it whose
                // preceding window is loud enough, since reverse playback reads that window first.
                // Points in the first 0.2 s are skipped because little would be left to play.
                for (int kk = static_cast<int> (k->einsaetze.size()) - 1; kk >= 0 && ! gefunden; --kk)
                {
                    const int punkt = k->einsaetze[(size_t) kk] + w2;
                    if (punkt < untergrenze || punkt > n - 3)
                        continue;
                    const int von = std::max (punkt - w, 0);
                    const double rms = punkt - von < 16 ? 0.0 : kanalRms (d0, von, punkt);
                    if (rms >= T)
                    {
                        v.position = punkt;
                        gefunden = true;
                    }
                }
                if (! gefunden)
                    v.position = k->ende > 1 ? std::min (k->ende, n - 2) : std::max (n - 2, 0);
            }
        }
    }

    // A random start lands on a quiet zero crossing and fades in along the curve.
    if (v.einblendGlatt && k != nullptr)
    {
        // Searches 2 ms to either side, 96 samples at 48000 Hz.
        v.position = leisesterNulldurchgang (*k, v.position, std::max (static_cast<int> (std::lround (0.002 * klangRate)), 1),
                                             v.bereichAnfang, v.bereichEnde - 2);
        // The fade counts output samples, hence rate and not klangRate: 5 ms at 48000 Hz is 240.
        // At least 1 keeps the length from becoming zero.
        v.einblendLaenge = std::max (static_cast<int> (std::lround (einblendZeit * 0.001 * rate)), 1);
    }

    // Copied only now because the slice, silence and zero-crossing steps may each have moved the
    // position. Without the accident, the count is cleared.
    if (wiederholen)
        v.wiederholPosition = v.position;
    else
        v.wiederholungen = 0;
    v.startPosition = v.position;

    schleifeVorbereiten (v);

    v.pegel = v.anschlag;
    // Upward jumps are lowered by 3 dB per octave: +12 gives a factor of about 0.71 and +24 about
    // 0.5. Downward jumps keep their level.
    if (v.tonSprung >= 11.5)
        v.pegel *= static_cast<float> (std::pow (10.0, std::round (v.tonSprung / 12.0) * -3.0 / 20.0));
    const float schicht = klemmeOder (schichtPegel, 0.0f, 64.0f, 1.0f);
    if (schicht != 1.0f)
        v.pegel *= schicht;

    // Sets the times first, because attackGlatt below depends on the attack after clamping and
    // spread. The envelope then starts from zero, whatever level a reused voice had reached.
    huellkurveFuerNote (v, note);
    v.huelle.stand = 0.0f;
    v.huelle.startStand = 0.0f;
    v.huelle.stufe = Huellkurve::anstieg;
    v.huelle.fortschritt = 0.0f;
    v.huelle.offen = true;
    v.huelle.attackGlatt = v.huelle.attack < 20.0f;
}
} // namespace kvo
