// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Stimmen/Pufferpruefung.h"
#include "Kern/Stimmen/StimmenPruefstand.h"
#include "Kern/Stimmen/StreuWert.h"
#include "support/Messung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using testhilfe::StimmenPruefstand;

namespace
{
// Checks what a note-on decides for its voice: slot, play range, slice, loop, glide, envelope and
// the random accidents. Typically a sound is loaded into a StimmenPruefstand, settings are written
// to p.stimmen, and a note is struck either through the bench, followed by a rendered block, or
// directly on p.stimmen. The fields of the voice are then compared with numbers worked out by hand
// or with the same hash draws repeated here. Those draws depend on the running note-on number, so
// an additional note-on shifts the later ones and a test that predicts them has to count along.
constexpr double rate = 48000.0;

// The accident draw of the n-th note-on (counted from 1) for `note`.
float u (std::uint64_t notenNummer, int note, int k)
{
    // The product wraps modulo 2^64. For the first note-on it is 0x9e3779b1 itself, the seed used
    // in the third case of the hash test below.
    std::uint64_t s = notenNummer * 0x9e3779b1ull;
    // Number 0 would give seed 0; it is lifted to 1.
    if (s <= 1)
        s = 1;
    // Steps of 7919 per note keep the draws of neighbouring notes apart as long as k stays below
    // 7919. Note 60 with k = 11 gives counter 60 * 7919 + 11 = 475151.
    return kvo::zufallsZahl (s, static_cast<std::int64_t> (note) * 7919 + k);
}

// Loads a 440 Hz tone of amplitude 0.5 at the common rate; 0.5 seconds become 24000 samples. The
// glide test relies on this pitch, since note 60 plays it unchanged and note 72 an octave higher.
void ladeSinus (StimmenPruefstand& p, int slot, double sekunden = 1.0)
{
    p.ladeKlang (slot, testhilfe::sinus (440.0, rate, static_cast<int> (sekunden * rate), 0.5f), rate);
}
} // namespace

// Expected values from an independent script (Python, unsigned 64-bit by masking):
//   w = (seed*0x9e3779b97f4a7c15) ^ (counter+0xbf58476d1ce4e5b9) ^ (salt*0x94d049bb133111eb)
//   z = (w^(w>>30))*0xbf58476d1ce4e5b9; z = (z^(z>>27))*0x94d049bb133111eb
//   ((z^(z>>31))>>11) * 2**-53
TEST (StreuWert, IstDerFesteHash)
{
    struct Fall
    {
        std::uint64_t saat;
        std::int64_t zaehler;
        std::uint64_t salz;
        double wert;
    };
    // The third row uses the seed of the first note-on, the counter for note 60 with k = 11 and
    // salt 0x5eed. The last row has a negative counter, which must wrap to unsigned before the
    // sum.
    const Fall faelle[] = {
        { 0, 0, 0, 0.9491980975133871 },
        { 1234, 60, 1, 0.544211337546411 },
        { 0x9e3779b1ull, 60 * 7919 + 11, 0x5eed, 0.1877298207233825 },
        { 12345678901234ull, -5, 85291008, 0.9950478555981411 },
    };
    // Exact comparison is right here: a 53-bit integer times 2^-53 fits a double without rounding.
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::streuWert (f.saat, f.zaehler, f.salz), f.wert);
    // Called without a salt, zufallsZahl must give the third row's value as a float, so it has to
    // use the salt 0x5eed by itself.
    EXPECT_EQ (kvo::zufallsZahl (0x9e3779b1ull, 60 * 7919 + 11), 0.1877298207233825f);
}

TEST (Notenstart, OhneZufallKeinUnfall)
{
    StimmenPruefstand p;
    p.ladeKlang (0, testhilfe::rauschen (2, 48000), rate);
    p.stimmen.zufall = 0.0f;
    // Notes 30 to 89 are passed through five times, so the result is checked over many note
    // numbers and note-on counts, not just for one lucky draw.
    for (int n = 0; n < 300; ++n)
    {
        p.noteAn (30 + n % 60);
        p.block (32);
        const auto& v = p.neuesteStimme();
        ASSERT_EQ (v.tonSprung, 0.0);
        ASSERT_EQ (v.panVersatz, 0.0f);
        ASSERT_FALSE (v.rueckwaerts);
        ASSERT_EQ (v.startPosition, 0.0);
        ASSERT_EQ (v.gleitRest, 0.0);
        ASSERT_EQ (v.wiederholungen, 0);
        ASSERT_EQ (v.slot, 0);
        ASSERT_FALSE (v.einblendGlatt);
        p.noteAus (30 + n % 60);
    }
}

TEST (Notenstart, OktavsprungBeiVollemZufall)
{
    StimmenPruefstand p;
    ladeSinus (p, 0, 2.0);
    p.stimmen.zufall = 1.0f;
    int zweiOktaven = 0, eineOktave = 0, abwaerts = 0;
    // n starts at 1 and each pass strikes exactly one note, which keeps n equal to the number the
    // voices use for their seed. A second note-on in the loop would make the predictions below
    // drift.
    for (std::uint64_t n = 1; n <= 400; ++n)
    {
        const int note = 60;
        p.stimmen.noteAn (note, 1.0f, -1, 0.0);
        const auto& v = p.neuesteStimme();
        // With zufall at 1 the jump fires when draw 11 is below 0.45. Draw 29 then picks the
        // direction, and draw 23 matters just for upward jumps. On average 400 notes give about 90
        // downward jumps, 72 single octaves and 18 double ones.
        const bool feuert = u (n, note, 11) < 0.45f;
        if (! feuert)
        {
            // Only the fallback can jump then: up one octave.
            ASSERT_TRUE (v.tonSprung == 0.0 || v.tonSprung == 12.0);
            continue;
        }
        if (u (n, note, 29) >= 0.5f)
        {
            EXPECT_EQ (v.tonSprung, -12.0);
            // A downward jump keeps the full level; the upward ones are lowered to about 0.501 for
            // two octaves and 0.708 for one.
            EXPECT_FLOAT_EQ (v.pegel, 1.0f);
            ++abwaerts;
        }
        else if (u (n, note, 23) < 0.2f)
        {
            EXPECT_EQ (v.tonSprung, 24.0);
            EXPECT_NEAR (v.pegel, std::pow (10.0f, -6.0f / 20.0f), 1e-6f); // -3 dB per octave
            ++zweiOktaven;
        }
        else
        {
            EXPECT_EQ (v.tonSprung, 12.0);
            EXPECT_NEAR (v.pegel, std::pow (10.0f, -3.0f / 20.0f), 1e-6f);
            ++eineOktave;
        }
        juce::AudioBuffer<float> aus (2, 16);
        p.stimmen.rendere (aus, 0, 16);
    }
    // Without these counts the loop could pass even if one of the three outcomes never came up.
    EXPECT_GT (zweiOktaven, 0);
    EXPECT_GT (eineOktave, 0);
    EXPECT_GT (abwaerts, 0);
}

TEST (Notenstart, GleitenDauertHoechstensNeunZehntelDesAbstands)
{
    StimmenPruefstand p;
    ladeSinus (p, 0, 3.0);
    p.gleiten = 1.0f; // 1 s glide
    p.noteAn (60);
    // The distance between the two notes is 24000 samples, so nine tenths of it, 21600 samples,
    // cap the glide that would otherwise take 48000.
    p.rendere (24000); // 0.5 s
    p.noteAn (72);
    p.noteAus (60); // after the note-on: 60 is still the glide source
    p.block (1);
    const kvo::StimmHalter* v = nullptr;
    for (const auto& s : p.stimmen.stimmen)
        if (s.aktiv && s.note == 72)
            v = &s;
    ASSERT_NE (v, nullptr);
    // The rest climbs linearly from -12 to 0 semitones. After one rendered sample it has moved by
    // 12 / 21600, to about -11.99944.
    EXPECT_NEAR (v->gleitRest, -12.0 + 12.0 / 21600.0, 1e-9);
    // Together with the first sample this makes 21599, one step before the end, so the rest must
    // still be negative. The two samples after it pass the end, where the rest has to be exactly 0
    // and not a rounding leftover.
    p.block (21600 - 2);
    EXPECT_LT (v->gleitRest, 0.0);
    p.block (2);
    EXPECT_EQ (v->gleitRest, 0.0);

    // The pitch heard at the end of the glide is the new note's.
    const auto aus = p.rendere (9600);
    EXPECT_NEAR (testhilfe::tonhoehe (aus, rate, 0, 0, 4800), 880.0, 2.0);
}

TEST (Notenstart, SlotProNoteUndAkkordplatz)
{
    struct Fall
    {
        const char* name;
        int slots;        // playable slots 1..slots
        bool rundlauf;
        // Bit s mutes slot s, so 1 << 2 takes slot 2 out.
        int stummBits;
        std::vector<int> noten;
        bool akkord;      // the notes are struck together
        std::vector<int> erwartet;
    };
    // Choosing by note counts from 60 through the playable slots, and the remainder must not go
    // negative: 59 is one below, so it lands on slot 3 of 3. With slot 2 muted the list is 1, 3,
    // and 61 takes its second entry. In the chord row, choosing by note alone would give 1, 1, 2;
    // the place within the chord gives 1, 2, 1.
    const Fall faelle[] = {
        { "by note", 3, false, 0, { 60, 61, 62, 63 }, false, { 1, 2, 3, 1 } },
        { "below 60", 3, false, 0, { 59, 57 }, false, { 3, 1 } },
        { "round robin", 3, true, 0, { 60, 60, 60 }, false, { 2, 3, 1 } },
        { "muted skipped", 3, false, 1 << 2, { 60, 61, 62 }, false, { 1, 3, 1 } },
        { "chord place 2 of 2 slots", 2, false, 0, { 50, 52, 55 }, true, { 1, 2, 1 } },
    };
    for (const auto& f : faelle)
    {
        // A fresh bench per case, because the round robin position and sounding notes would carry
        // over into the next row.
        StimmenPruefstand p;
        for (int s = 1; s <= f.slots; ++s)
            ladeSinus (p, s, 0.5);
        p.stimmen.mehrfach = true;
        p.stimmen.slotAnzahl = f.slots;
        p.stimmen.rundlauf = f.rundlauf;
        p.stimmen.stumm.store (f.stummBits);
        std::vector<int> gespielt;
        for (int note : f.noten)
        {
            p.noteAn (note);
            // Single notes get a block each and are read at once. Chord notes are struck with no
            // block between them, and a single block follows after the loop.
            if (! f.akkord)
            {
                p.block (16);
                gespielt.push_back (p.neuesteStimme().slot);
            }
        }
        if (f.akkord)
        {
            p.block (16);
            // The outer loop runs over the notes, so the slots are collected in the order of the
            // expected list, whichever voices were taken.
            for (int note : f.noten)
                for (int i = 0; i < 32; ++i)
                    if (p.stimmen.stimmen[(size_t) i].aktiv && p.stimmen.stimmen[(size_t) i].note == note)
                        gespielt.push_back (p.stimmen.stimmen[(size_t) i].slot);
        }
        EXPECT_EQ (gespielt, f.erwartet) << f.name;
    }

    // Without playable slots the note-chosen slot needs a sound, else slot 0 plays.
    StimmenPruefstand p;
    ladeSinus (p, 0);
    p.stimmen.mehrfach = true;
    p.stimmen.slotAnzahl = 3;
    // Slots 1 to 3 hold no sound. By its number, note 61 would go to slot 2.
    EXPECT_EQ (p.stimmen.slotFuerNote (61), 0);
}

TEST (Notenstart, SpielbereichAusAnteilen)
{
    struct Fall
    {
        int laenge;
        float start, ende;
        int anfang, endeErwartet;
        bool beschnitten;
    };
    // Shares are multiplied by the length: 0.25 of 1000 is 250. A range shorter than 4 samples
    // grows at its end, 0 to 3 becoming 0 to 4, but at the end of the sound it grows towards the
    // front, giving 996 to 1000. The last row expects end 4 for a sound of 3 samples, and it does
    // not count as cut because its shares are 0 and 1.
    const Fall faelle[] = {
        { 1000, 0.25f, 0.75f, 250, 750, true },
        { 1000, 0.75f, 0.25f, 250, 750, true }, // order does not matter
        { 6, 0.0f, 0.5f, 0, 4, true },          // at least 4 samples
        { 1000, 0.0f, 1.0f, 0, 1000, false },
        { 1000, 1.0f, 1.0f, 996, 1000, true },
        { 3, 0.0f, 1.0f, 0, 4, false },
    };
    for (const auto& f : faelle)
    {
        StimmenPruefstand p;
        p.ladeKlang (0, testhilfe::rauschen (1, f.laenge), rate);
        p.stimmen.startAnteil = f.start;
        p.stimmen.endeAnteil = f.ende;
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        const auto& v = p.stimmen.stimmen[0];
        EXPECT_EQ (v.bereichAnfang, f.anfang) << f.laenge << " " << f.start << "-" << f.ende;
        EXPECT_EQ (v.bereichEnde, f.endeErwartet) << f.laenge << " " << f.start << "-" << f.ende;
        EXPECT_EQ (v.beschnitten, f.beschnitten);
        EXPECT_EQ (v.position, f.anfang);
        juce::AudioBuffer<float> aus (2, 2000);
        p.stimmen.rendere (aus, 0, 2000); // short ranges never read past the sound
    }

    // A slot's own range wins over the global one.
    StimmenPruefstand p;
    p.ladeKlang (0, testhilfe::rauschen (1, 1000), rate);
    p.stimmen.slots[0].startAnteil = 0.5f;
    p.stimmen.slots[0].endeAnteil = 0.6f;
    p.stimmen.noteAn (60, 1.0f, -1, 0.0);
    EXPECT_EQ (p.stimmen.stimmen[0].bereichAnfang, 500);
    EXPECT_EQ (p.stimmen.stimmen[0].bereichEnde, 600);
}

TEST (Notenstart, AchtScheibenInReihenfolgeUndNachNote)
{
    StimmenPruefstand p;
    ladeSinus (p, 0);
    // 48000 samples in eight slices make 6000 each, so slice n covers n * 6000 up to, but not
    // including, (n + 1) * 6000.
    p.stimmen.setSliceSatz (kvo::baueSliceSatz (48000));
    p.stimmen.slicesAn = true;
    // Nine notes go once through the eight slices and one step further, so that the return to
    // slice 0 is covered too.
    for (int n = 0; n < 9; ++n)
    {
        p.noteAn (60);
        p.block (32);
        const auto& v = p.neuesteStimme();
        if (n < 7)
        {
            EXPECT_TRUE (v.scheibe) << n;
            EXPECT_EQ (v.scheibenAnfang, n * 6000);
            EXPECT_EQ (v.scheibenEnde, (n + 1) * 6000);
            EXPECT_NEAR (v.startPosition, n * 6000, 0.5);
        }
        else if (n == 7)
        {
            // The last slice falls back to the normal range from the normal start.
            EXPECT_FALSE (v.scheibe);
            EXPECT_EQ (v.scheibenNummer, 7);
            EXPECT_EQ (v.startPosition, 0.0);
        }
        else
        {
            EXPECT_TRUE (v.scheibe);
            EXPECT_EQ (v.scheibenNummer, 0);
        }
        p.noteAus (60);
    }

    // A slice stops at its end and fades there.
    p.stimmen.alleAbblenden();
    // Gives the faded voices time to end, so that the recording below holds just the slice under
    // test.
    p.rendere (1000);
    p.stimmen.slicesNachNote = true;
    p.noteAn (62);
    // Note 62 is two above 60 and picks slice 2. The 8000 samples go beyond its 6000, so the
    // recording shows the tone, the fade and the silence after it.
    const auto aus = p.rendere (8000);
    const auto& v = p.neuesteStimme();
    EXPECT_EQ (v.scheibenNummer, 2);
    EXPECT_FALSE (v.aktiv);
    EXPECT_GT (testhilfe::rms (aus, 0, 1000, 4000), 0.2f);
    EXPECT_EQ (testhilfe::spitze (aus, -1, 6100, 1900), 0.0f);
    // A 440 Hz sine of amplitude 0.5 moves by at most about 0.029 per sample. The limit leaves
    // double that, yet a hard cut near a peak would exceed it.
    EXPECT_LT (testhilfe::groessterSprung (aus, 0), 0.06f);
}

TEST (Notenstart, BlendMaskeGiltDreissigMillisekunden)
{
    StimmenPruefstand p;
    ladeSinus (p, 0, 2.0);
    auto& s = p.stimmen;
    // 31 sets the lowest five bits, one per track, so all five take part in the draw.
    s.blendZufallMaske = 31;
    s.blendChance = 0.5f;
    s.blendChanceMin = 0.5f; // fixed probability
    std::set<int> gesehen;
    for (int runde = 0; runde < 20; ++runde)
    {
        s.noteAn (60, 1.0f, -1, 0.0);
        const int erste = p.neuesteStimme().blendMaske;
        juce::AudioBuffer<float> aus (2, 2000);
        s.rendere (aus, 0, 960); // 20 ms
        s.noteAn (62, 1.0f, -1, 0.0);
        EXPECT_EQ (p.neuesteStimme().blendMaske, erste);
        // The third note comes 31 ms after the second and 51 ms after the first, so the 30 ms are
        // over whichever of the two they are counted from.
        s.rendere (aus, 0, 1488); // 31 ms
        s.noteAn (64, 1.0f, -1, 0.0);
        // A fresh draw with this note-on's seed.
        const std::uint64_t saat = s.notenNummer * 0x9e3779b1ull;
        int erwartet = 31;
        // Each track has its own draw, and one at or above the chance of 0.5 clears its bit. If
        // tracks 1 and 3 fail, 31 loses 2 and 8 and leaves 21.
        for (int k = 0; k < 5; ++k)
            if (kvo::zufallsZahl (saat, 85291008 + k) >= 0.5f)
                erwartet &= ~(1 << k);
        EXPECT_EQ (p.neuesteStimme().blendMaske, erwartet);
        gesehen.insert (erste);
        s.alleAbblenden();
        // 2000 samples are almost 42 ms, so the next round's first note falls outside the window
        // and draws a new mask.
        s.rendere (aus, 0, 2000);
    }
    // Guards against a mask that agrees with itself but hardly changes from round to round.
    EXPECT_GT (gesehen.size(), 3u);

    // No random tracks: every track sounds.
    StimmenPruefstand q;
    ladeSinus (q, 0);
    q.stimmen.noteAn (60, 1.0f, -1, 0.0);
    EXPECT_EQ (q.neuesteStimme().blendMaske, 31);
}

TEST (Notenstart, WiederholungKehrtZumStartZurueck)
{
    StimmenPruefstand p;
    p.ladeKlang (0, testhilfe::rauschen (9, 96000, 0.5f), rate);
    p.stimmen.zufall = 1.0f;
    p.stimmen.tempo = 120.0;
    int geprueft = 0;
    // Repeats are a matter of chance, so notes are struck until five with repeats have been seen,
    // with 200 as the upper limit.
    for (int n = 0; n < 200 && geprueft < 5; ++n)
    {
        p.stimmen.alleAbblenden();
        p.rendere (512);
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        const auto& v = p.neuesteStimme();
        if (v.wiederholungen == 0)
            continue;
        EXPECT_GE (v.wiederholungen, 2);
        EXPECT_LE (v.wiederholungen, 6);
        std::set<int> erlaubt;
        // At tempo 120 a beat lasts 0.5 s, or 24000 samples, so the allowed periods are 3000,
        // 4000, 6000, 8000 and 12000.
        for (double teil : { 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2 })
            erlaubt.insert (static_cast<int> (std::lround (rate * 0.5 * teil)));
        EXPECT_TRUE (erlaubt.count (v.wiederholPeriode)) << v.wiederholPeriode;
        // Both values are copied before rendering because v is a reference and changes with the
        // voice. After exactly one period the voice must stand at the start of the next repeat:
        // one fewer left, nothing played, the same position.
        const double start = v.wiederholPosition;
        const int rest = v.wiederholungen;
        p.rendere (v.wiederholPeriode);
        if (v.aktiv)
        {
            EXPECT_EQ (v.wiederholungen, rest - 1);
            EXPECT_EQ (v.gespielt, 0);
            EXPECT_EQ (v.position, start);
        }
        ++geprueft;
    }
    EXPECT_EQ (geprueft, 5);
}

// After a reverse or random-start accident the voice never starts in silence when the sound has
// an audible point to go to.
TEST (Notenstart, StillerStartWirdVerlegt)
{
    // Silence, a tone, silence, a tone, silence.
    auto q = testhilfe::stille (96000, 1);
    const auto ton = testhilfe::sinus (300.0, rate, 14400, 0.6f, 1);
    q.copyFrom (0, 24000, ton, 0, 0, 14400);
    q.copyFrom (0, 60000, ton, 0, 0, 14400);
    StimmenPruefstand p;
    p.ladeKlang (0, q, rate);
    p.stimmen.zufall = 1.0f;
    const auto klang = p.stimmen.klangIn (0);
    // Audible here means a window level of at least 5 % of the sound's spitze.
    const double T = 0.05 * klang->spitze;
    int verlegt = 0;
    for (int n = 0; n < 300; ++n)
    {
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        const auto& v = p.neuesteStimme();
        if (v.einblendGlatt || v.rueckwaerts)
        {
            // A random start may still slide to a zero crossing within 2 ms afterwards.
            const int spiel = v.einblendGlatt ? 96 : 0;
            // The start may have moved after it was judged audible, so the loudest window within
            // reach counts. 96 samples are 2 ms at this rate.
            double pegel = 0.0;
            for (int d = -spiel; d <= spiel; ++d)
                pegel = std::max (pegel, kvo::fensterPegel (*klang, v.rueckwaerts, 1920, v.startPosition + d));
            // A backward voice may also start at the very end of the sound, so that position is
            // accepted without a level check.
            const bool amEnde = v.rueckwaerts && v.startPosition == std::min (klang->ende, 96000 - 2);
            EXPECT_TRUE (pegel >= T || amEnde) << "start " << v.startPosition << (v.rueckwaerts ? " backwards" : " forwards");
            ++verlegt;
        }
        p.stimmen.alleAbblenden();
        juce::AudioBuffer<float> aus (2, 64);
        p.stimmen.rendere (aus, 0, 64);
    }
    EXPECT_GT (verlegt, 10);
}

TEST (Notenstart, ZufallsstartLiegtAufLeisemNulldurchgang)
{
    StimmenPruefstand p;
    p.ladeKlang (0, testhilfe::sinus (200.0, rate, 48000, 0.8f, 2), rate);
    p.stimmen.zufallsStart = true;
    p.stimmen.einblendMs = 8.0f;
    std::set<long> starts;
    for (int n = 0; n < 50; ++n)
    {
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        const auto& v = p.neuesteStimme();
        ASSERT_TRUE (v.einblendGlatt);
        // 8 ms at 48000 Hz are 384 samples.
        EXPECT_EQ (v.einblendLaenge, 384);
        const auto k = p.stimmen.klangIn (0);
        const int i = static_cast<int> (v.startPosition);
        const float f = static_cast<float> (v.startPosition - i);
        // A crossing usually lies between two samples, so the value is interpolated linearly at
        // the fractional start. Neighbouring samples of this tone differ by up to about 0.021 near
        // a crossing, so a start rounded to a whole sample would often miss the limit of 0.001.
        const float wert = k->puffer.getSample (0, i) + (k->puffer.getSample (0, i + 1) - k->puffer.getSample (0, i)) * f;
        EXPECT_LT (std::abs (wert), 1e-3f) << v.startPosition;
        EXPECT_GE (v.startPosition, 0.0);
        EXPECT_LT (v.startPosition, 48000.0 - 2.0);
        starts.insert (std::lround (v.startPosition));
        p.stimmen.alleAbblenden();
        juce::AudioBuffer<float> aus (2, 64);
        p.stimmen.rendere (aus, 0, 64);
    }
    EXPECT_GT (starts.size(), 30u);
}

TEST (Notenstart, LeisesterNulldurchgangUndFensterpegel)
{
    kvo::SampleDaten d;
    d.puffer.setSize (2, 12);
    // Channel 0 crosses at 1.5, 4.5 and 8 (an exact zero); channel 1 never crosses and decides
    // how loud each crossing is: 0.9, 0.05 and 0.3.
    const float werte[] = { 0.5f, 0.4f, -0.4f, -0.5f, -0.02f, 0.02f, 0.3f, 0.3f, 0.0f, 0.6f, 0.7f, 0.8f };
    const float zweiter[] = { 0.9f, 0.9f, 0.9f, 0.9f, 0.05f, 0.05f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.3f };
    for (int i = 0; i < 12; ++i)
    {
        d.puffer.setSample (0, i, werte[i]);
        d.puffer.setSample (1, i, zweiter[i]);
    }
    // The search reaches from -4 to 8, cut to the bounds 0 and 11. The crossing at 1.5 is nearer,
    // but 4.5 wins because it is the quietest.
    EXPECT_NEAR (kvo::leisesterNulldurchgang (d, 2.0, 6, 0, 11), 4.5, 1e-9);
    // A reach of 2 around 7 leaves out 4.5, so the louder crossing at 8 is taken.
    EXPECT_NEAR (kvo::leisesterNulldurchgang (d, 7.0, 2, 0, 11), 8.0, 1e-9);
    EXPECT_EQ (kvo::leisesterNulldurchgang (d, 10.5, 1, 10, 11), 10.5); // none in reach
    EXPECT_EQ (kvo::fensterPegel (d, false, 64, 0.0), 0.0);             // fewer than 16 samples

    kvo::SampleDaten lang;
    lang.puffer = testhilfe::gleichspannung (100, 0.5f, 1);
    EXPECT_NEAR (kvo::fensterPegel (lang, false, 20, 10.0), 0.5, 1e-9);
    EXPECT_NEAR (kvo::fensterPegel (lang, true, 20, 50.0), 0.5, 1e-9);
    // Backwards from 10 there are too few samples before the start, so the level is 0 even though
    // the sound is not silent.
    EXPECT_EQ (kvo::fensterPegel (lang, true, 20, 10.0), 0.0);
}

TEST (Notenstart, SchleifeWirdGespannt)
{
    struct Fall
    {
        int laenge;
        bool rueckwaerts;
        float ende;
        double schleifenLaenge;
        int schleifenStart;
        double ueberblend;
    };
    // The fade takes 960 samples from the loop: 48000 - 2 - 960 = 47038 forwards. Backwards the
    // loop starts after the fade, at 960, and is one sample longer. With 100 samples the fade
    // shrinks to 19.5, a quarter of the loop's 78, and both together still fit.
    const Fall faelle[] = {
        { 48000, false, 1.0f, 47038.0, 0, 960.0 },
        { 48000, true, 1.0f, 47039.0, 960, 960.0 },
        { 100, false, 1.0f, 78.0, 0, 19.5 },
    };
    for (const auto& f : faelle)
    {
        StimmenPruefstand p;
        p.ladeKlang (0, testhilfe::sinus (480.0, rate, f.laenge), rate);
        p.stimmen.schleife = true;
        p.stimmen.rueckwaerts = f.rueckwaerts;
        p.stimmen.noteAn (60, 1.0f, -1, 0.0);
        const auto& v = p.stimmen.stimmen[0];
        ASSERT_TRUE (v.schleifeAn) << f.laenge;
        EXPECT_EQ (v.schleifenLaenge, f.schleifenLaenge);
        EXPECT_EQ (v.schleifenStart, f.schleifenStart);
        EXPECT_EQ (v.ueberblendLaenge, f.ueberblend);
    }

    // A loop of whole periods joins alike sides; a range too short for a loop stays unlooped.
    StimmenPruefstand p;
    p.ladeKlang (0, testhilfe::sinus (480.0, rate, 48000), rate);
    p.stimmen.schleife = true;
    p.stimmen.ueberblendSamples = 548.0f; // 48000 - 2 - 548 = 47450: 474.5 periods of 100 samples
    p.stimmen.noteAn (60, 1.0f, -1, 0.0);
    // At 474.5 periods the two sides of the joint are half a period apart and point in opposite
    // directions. The value is copied before the next note-on.
    const float ungleich = p.stimmen.stimmen[0].korrelation;
    p.stimmen.ueberblendSamples = 498.0f; // 47500 = 475 periods of 100 samples
    p.stimmen.noteAn (61, 1.0f, -1, 0.0);
    EXPECT_NEAR (p.stimmen.stimmen[1].korrelation, 1.0f, 1e-3f);
    EXPECT_LT (ungleich, 0.9f);

    p.stimmen.startAnteil = 0.0f;
    // Leaves a range of 16 samples.
    p.stimmen.endeAnteil = 16.0f / 48000.0f;
    p.stimmen.noteAn (62, 1.0f, -1, 0.0);
    EXPECT_FALSE (p.stimmen.stimmen[2].schleifeAn);
}

TEST (Notenstart, HuellkurveStreutJeTaste)
{
    kvo::SampleStimmen s;
    s.attackMs = 100.0f;
    s.decayMs = 200.0f;
    s.releaseMs = 300.0f;
    // Above the permitted range on purpose: the voice must receive 1.0.
    s.sustain = 1.5f;
    kvo::StimmHalter v;
    s.huellkurveFuerNote (v, 60);
    EXPECT_EQ (v.huelle.attack, 100.0f);
    EXPECT_EQ (v.huelle.sustain, 1.0f);
    EXPECT_EQ (v.freigabeMs, 300.0f);

    s.jeTaste = true;
    std::set<float> attacks;
    for (int note = 0; note < 128; ++note)
    {
        s.huellkurveFuerNote (v, note);
        // The hash value from 0 to 1 is stretched to -1 to 1 and scaled by 0.4, so 100 ms stays
        // within 60 to 140. For note 60 the hash is 0.5442, as in the second row of the hash test,
        // which gives about 103.54 ms.
        const float erwartet = 100.0f * static_cast<float> (1.0 + (2.0 * kvo::streuWert (1234, note, 1) - 1.0) * 0.4f);
        EXPECT_FLOAT_EQ (v.huelle.attack, erwartet);
        EXPECT_GE (v.huelle.attack, 60.0f);
        EXPECT_LE (v.huelle.attack, 140.0f);
        EXPECT_GE (v.huelle.release, 180.0f);
        EXPECT_LE (v.huelle.release, 420.0f);
        attacks.insert (v.huelle.attack);
    }
    EXPECT_GT (attacks.size(), 100u);
}

TEST (Notenstart, GleicheNotenfolgeGleicherKlang)
{
    auto lauf = [] {
        StimmenPruefstand p;
        p.ladeKlang (0, testhilfe::rauschen (5, 48000), rate);
        p.ladeKlang (6, testhilfe::sinus (220.0, rate, 24000), rate);
        p.stimmen.zufall = 0.85f;
        p.stimmen.schleife = true;
        p.gleiten = 0.2f;
        juce::AudioBuffer<float> alles (2, 0);
        for (int n = 0; n < 30; ++n)
        {
            p.noteAn (48 + (n * 7) % 24, 0.7f);
            // Every fourth pass releases the note struck two passes earlier; at n = 3 that is note
            // 55 from n = 1. The others stay held, so voices pile up and both runs must also agree
            // on how they handle that.
            if (n % 4 == 3)
                p.noteAus (48 + ((n - 2) * 7) % 24);
            p.rendere (700);
        }
        // The hash covers the last 4800 samples, and equal hashes are asked for, not merely
        // similar sound.
        return kvo::audioPruefwert (p.rendere (4800));
    };
    EXPECT_EQ (lauf(), lauf());
}

TEST (Notenstart, SchichtenSpielenJedenSlotGleich)
{
    StimmenPruefstand p;
    for (int s = 1; s <= 3; ++s)
        ladeSinus (p, s);
    p.stimmen.mehrfach = true;
    p.stimmen.schichten = true;
    p.stimmen.slotAnzahl = 3;
    // With accidents switched on, layers that drew separately could differ in direction or octave,
    // which the comparisons with voice 0 would show.
    p.stimmen.zufall = 0.6f;
    p.noteAn (64);
    p.block (16);
    std::set<int> slots;
    for (int i = 0; i < 32; ++i)
    {
        const auto& v = p.stimmen.stimmen[(size_t) i];
        if (! v.aktiv)
            continue;
        slots.insert (v.slot);
        EXPECT_EQ (v.alter, p.stimmen.stimmen[0].alter); // same choices for every layer
        EXPECT_EQ (v.tonSprung, p.stimmen.stimmen[0].tonSprung);
        EXPECT_EQ (v.rueckwaerts, p.stimmen.stimmen[0].rueckwaerts);
    }
    EXPECT_EQ (slots, (std::set<int> { 1, 2, 3 }));
    // Three voices sound, but the key press counts once. festerSlot must be back at -1 afterwards,
    // so that no slot stays fixed for the next note.
    EXPECT_EQ (p.stimmen.notenZaehler, 1);
    EXPECT_EQ (p.stimmen.festerSlot, -1);
}
