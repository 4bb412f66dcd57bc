// SPDX-License-Identifier: GPL-3.0-or-later
#include "dive/Tauchgang.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

using Level = tvn::Tauchgang::Level;

namespace
{
// Checks the answers a Level and a Quelle give about themselves: whether the sound is healthy, its
// checksum, the main origin of a layer's copies and the list of identities. The two sound queries
// keep their answer per buffer object, so the tests change the audio behind a buffer, then swap
// the buffer, and compare. The helpers build a new buffer object on each call, which the swap
// cases depend on.
std::shared_ptr<juce::AudioBuffer<float>> sinus()
{
    return std::make_shared<juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 4800));
}

std::shared_ptr<juce::AudioBuffer<float>> stille()
{
    return std::make_shared<juce::AudioBuffer<float>> (testhilfe::stille (4800));
}
} // namespace

// Only the level number differs here: without a sound the default level passes and number 1 fails.
TEST (LevelAbfrage, KlangGesundOhneKlang)
{
    Level null;
    EXPECT_TRUE (null.klangGesund());
    Level eins;
    eins.nr = 1;
    EXPECT_FALSE (eins.klangGesund());
}

TEST (LevelAbfrage, KlangGesundPrueftJePufferEinmal)
{
    Level l;
    l.nr = 3;
    const auto puffer = sinus();
    l.klang = puffer;
    EXPECT_TRUE (l.klangGesund());

    // The same buffer object: the stored answer stands even though the audio changed behind it.
    puffer->clear();
    EXPECT_TRUE (l.klangGesund());
    EXPECT_EQ (l.befund, 0);

    // A new buffer object is checked again.
    l.klang = stille();
    EXPECT_FALSE (l.klangGesund());
    EXPECT_EQ (l.befund, kvo::KlangBefund::still);

    // The printed sound goes first.
    l.gedruckt = sinus();
    EXPECT_TRUE (l.klangGesund());
    EXPECT_EQ (l.aktuellerKlang(), l.gedruckt);
}

TEST (LevelAbfrage, PruefwertJePufferEinmal)
{
    Level l;
    EXPECT_EQ (l.pruefwert(), 0u);
    const auto puffer = sinus();
    l.klang = puffer;
    const auto wert = kvo::audioPruefwert (*puffer);
    EXPECT_EQ (l.pruefwert(), wert);
    // Clearing in place changes the samples but not the object, so the value taken before must
    // stand.
    puffer->clear();
    EXPECT_EQ (l.pruefwert(), wert);

    // A copy of the cleared buffer is silent audio in a new object: a new value is due, and it
    // must differ from that of the sine.
    const auto gleich = std::make_shared<juce::AudioBuffer<float>> (*puffer);
    l.klang = gleich;
    EXPECT_EQ (l.pruefwert(), kvo::audioPruefwert (*gleich));
    EXPECT_NE (l.pruefwert(), wert);

    // Equal samples in another object give the first value again, so the checksum depends on
    // content. It also shows the printed sound going before klang.
    l.gedruckt = sinus();
    EXPECT_EQ (l.pruefwert(), wert);
}

TEST (LevelAbfrage, HauptHerkunft)
{
    struct Fall
    {
        const char* was;
        std::vector<std::uint32_t> herkuenfte;
        int erwartet;
    };
    // The rows fit one vote per copy, split evenly over its set bits 0 to 4, with the lowest bit
    // winning a tie. First row: bit 1 gets 0.5, bit 3 gets 0.5 + 1 = 1.5. Fourth row: bits 0 and 2
    // both reach 3 * 1/3 + 1 = 2, so the answer is 0.
    const Fall faelle[] = {
        { "Bits 1 und 3, dann Bit 3", { 0b01010, 0b01000 }, 3 },
        { "Gleichstand 0 und 2: die 0", { 0b00001, 0b00100 }, 0 },
        { "Gleichstand 1 und 4: die 1", { 0b10010 }, 1 },
        { "Drittel gegen Ganze: Gleichstand 0 und 2", { 0b00111, 0b00111, 0b00111, 0b00100, 0b00001 }, 0 },
        { "Fuenftel", { 0b11111, 0b10000 }, 4 },
        { "hoehere Bits zaehlen nicht", { 0b100000, 0b00100 }, 2 },
        { "keine Herkunft", { 0, 0b1000000 }, -1 },
        { "keine Kopien", {}, -1 },
    };
    for (const auto& f : faelle)
    {
        auto e = std::make_shared<kvo::rek::FertigeEbene>();
        for (const auto h : f.herkuenfte)
        {
            e->plan.kopien.emplace_back();
            e->plan.kopien.back().herkunft = h;
        }
        Level l;
        l.ebene = e;
        l.bestimmeHauptHerkunft();
        EXPECT_EQ (l.hauptHerkunft, f.erwartet) << f.was;
    }

    // A known origin stays; a level without a layer stays unknown.
    Level bekannt;
    bekannt.hauptHerkunft = 2;
    auto e = std::make_shared<kvo::rek::FertigeEbene>();
    e->plan.kopien.emplace_back();
    // Taken alone, this copy would give 4.
    e->plan.kopien.back().herkunft = 0b10000;
    bekannt.ebene = e;
    bekannt.bestimmeHauptHerkunft();
    EXPECT_EQ (bekannt.hauptHerkunft, 2);
    Level ohne;
    ohne.bestimmeHauptHerkunft();
    EXPECT_EQ (ohne.hauptHerkunft, -1);
}

TEST (LevelAbfrage, QuelleKennungen)
{
    struct Fall
    {
        int oneShots;
        int kennungen;
        bool liste;
    };
    // The list is handed out only when it is not empty and as long as oneShots. Two empty lists
    // match in length and still give null.
    const Fall faelle[] = { { 0, 0, false }, { 2, 2, true }, { 2, 1, false }, { 2, 3, false }, { 1, 1, true } };
    for (const auto& f : faelle)
    {
        tvn::Quelle q;
        q.oneShots.resize (static_cast<std::size_t> (f.oneShots));
        q.kennungListe.assign (static_cast<std::size_t> (f.kennungen), 5u);
        EXPECT_EQ (q.kennungen() != nullptr, f.liste) << f.oneShots << " one-shots, " << f.kennungen << " Kennungen";
        if (f.liste)
        {
            EXPECT_EQ (q.kennungen(), &q.kennungListe);
        }
    }
}
