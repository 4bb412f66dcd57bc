// What is saved is what plays: three one-shots of the instrument's own making, evolved to level 5
// (2 under a sanitizer) through the EVOLVE parameter (as the classic editor, automation and MIDI learn press it), with
// tracks mode on and off, saved as host state and as preset and brought back into fresh
// instances. Every voice slot plays the same sound, the current level, the dive's history, the
// tracks and the recipes are the same, and a state saved right after the restore is the first.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EvolveHilfe.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "support/ErsatzWurzel.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <sstream>

namespace
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;
using namespace evolvehilfe;

// An unoptimised sanitizer build renders levels tens of times slower; every path saving and
// restoring takes is there from level 2 on.
constexpr int zielTiefe = testhilfe::unterSanitizer ? 2 : 5;
constexpr double rate = 48000.0;

// A plucked tone, a noise hit and a sine, each half a second.
std::vector<juce::AudioBuffer<float>> dreiOneShots()
{
    constexpr int frames = 24000;
    juce::AudioBuffer<float> zupf (2, frames), schlag = testhilfe::rauschen (5, frames, 0.6f);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const auto v = (float) (0.6 * std::exp (-t * 7.0)
                                * (std::sin (juce::MathConstants<double>::twoPi * 196.0 * t)
                                   + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 392.0 * t)));
        for (int c = 0; c < 2; ++c)
        {
            zupf.setSample (c, i, v);
            schlag.setSample (c, i, schlag.getSample (c, i) * (float) std::exp (-i / 2400.0));
        }
    }
    return { zupf, schlag, testhilfe::sinus (330.0, rate, frames, 0.5f) };
}

void spurenModusSetzen (TesselAudioProcessor& p, bool an)
{
    p.spurenModusSetzen (an);
    p.tauchgang().setzeSpurenModus (an);
}

// What plays and what the dive knows, for comparing two instances.
struct Bild
{
    std::array<std::uint32_t, 8> stimmen {}; // check value of each voice slot's sound, 0 without
    juce::String level, verlauf, rezepte, spuren;

    static Bild von (TesselAudioProcessor& p)
    {
        Bild b;
        for (int i = 0; i < 8; ++i)
            if (const auto d = p.stimmen().klangIn (i); d != nullptr && d->puffer.getNumSamples() > 0)
                b.stimmen[(std::size_t) i] = kvo::audioPruefwert (d->puffer);
        auto& t = p.tauchgang();
        const auto& l = t.levelListe[(std::size_t) t.aktuellerIndex];
        b.level << l.nr << " seed " << (juce::int64) l.saat << " variant " << l.vorschlag;
        b.verlauf = t.speichereVerlauf().toXmlString();
        b.rezepte = p.presetVerwaltung().rekursionBauen().getChildWithName ("Rezepte").toXmlString();
        for (auto& s : t.spuren)
        {
            const auto k = s.level.aktuellerKlang();
            b.spuren << (s.aktiv ? "on " : "off ") << s.level.nr << " " << (juce::int64) s.level.saat << " "
                     << (juce::int64) (k != nullptr ? kvo::audioPruefwert (*k) : 0u) << "; ";
        }
        return b;
    }

    juce::String stimmenText() const
    {
        juce::String s;
        for (const auto w : stimmen)
            s << (juce::int64) w << " ";
        return s;
    }
};

void gleich (const Bild& erwartet, const Bild& ist)
{
    EXPECT_EQ (ist.stimmenText(), erwartet.stimmenText()) << "the voice slots' sounds";
    EXPECT_EQ (ist.level, erwartet.level) << "the current level";
    EXPECT_EQ (ist.verlauf, erwartet.verlauf) << "the dive's history";
    EXPECT_EQ (ist.spuren, erwartet.spuren) << "the tracks";
    EXPECT_EQ (ist.rezepte, erwartet.rezepte) << "the recipes";
}

std::unique_ptr<juce::XmlElement> zustandsXml (TesselAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

class GespeichertWieGespielt : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P (GespeichertWieGespielt, HostZustandUndPresetBringenDasGespielteZurueck)
{
    const bool spuren = GetParam();
    const ErsatzWurzel wurzel ("_gespielt");
    KlangAufbau a;
    auto& p = *a.p;
    spurenModusSetzen (p, spuren);
    const auto shots = dreiOneShots();
    for (int i = 0; i < 3; ++i)
    {
        const auto datei = a.ordner.datei ("shot" + juce::String (i) + ".wav");
        ASSERT_TRUE (testhilfe::schreibeAudio (datei, shots[(std::size_t) i], rate));
        a.laden (i, datei);
    }
    ASSERT_TRUE (warteBis (p, [&] { return p.tauchgang().bereit(); }, testhilfe::warteGrenzeMs (6000.0)))
        << "the dive never had its source and rate";

    // Press after press: a press the dive could not take yet is made again once it is idle.
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::warteGrenzeMs (60000.0);
    while ((tiefe (p) < zielTiefe || ! ruhig (p)) && juce::Time::getMillisecondCounterHiRes() < ende)
    {
        if (ruhig (p))
            evolveDruecken (a);
        block (p);
        laufeNachrichten (10);
    }
    ASSERT_GE (tiefe (p), zielTiefe) << "level " << zielTiefe << " not reached, at " << tiefe (p);
    ASSERT_TRUE (ruhig (p)) << "the dive did not come to rest";
    if (spuren)
    {
        EXPECT_EQ (p.tauchgang().levelListe[(std::size_t) p.tauchgang().aktuellerIndex].nr, 1)
            << "in tracks mode EVOLVE passes the tracks, as the page's does";
    }
    const auto vorher = Bild::von (p);
    const auto erster = zustandsXml (p);
    ASSERT_NE (erster, nullptr);
    juce::MemoryBlock zustand;
    p.getStateInformation (zustand);

    const auto datei = p.presetOrdner().nutzer.getChildFile ("Pads/GESPIELT.vorna");
    kvo::preset::Meta meta;
    meta.name = "GESPIELT";
    const auto gespeichert = p.presetVerwaltung().presetSpeichern (datei, meta, false);
    ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;

    // Into a fresh instance, which has the other mode until the state says.
    const auto zurueck = [&] (const std::function<void (TesselAudioProcessor&)>& laden) {
        auto b = std::make_unique<KlangAufbau>();
        spurenModusSetzen (*b->p, ! spuren);
        laden (*b->p);
        EXPECT_EQ (b->p->spurenModus(), spuren);
        const bool da = warteBis (*b->p, [&] { return Bild::von (*b->p).stimmenText() == vorher.stimmenText(); },
                                  testhilfe::warteGrenzeMs (12000.0));
        EXPECT_TRUE (da) << "the voice slots never played the saved sounds";
        gleich (vorher, Bild::von (*b->p));
        return b;
    };

    {
        SCOPED_TRACE ("host state");
        const auto b = zurueck ([&] (TesselAudioProcessor& q) { q.setStateInformation (zustand.getData(), (int) zustand.getSize()); });
        const auto wieder = zustandsXml (*b->p);
        ASSERT_NE (wieder, nullptr);
        EXPECT_EQ (wieder->toString(), erster->toString()) << "saved again right after the restore";
    }
    {
        SCOPED_TRACE ("preset");
        const auto c = zurueck ([&] (TesselAudioProcessor& q) {
            const auto geladen = q.presetVerwaltung().presetLaden (datei);
            EXPECT_TRUE (geladen.ok) << geladen.fehler;
        });
    }
}

INSTANTIATE_TEST_SUITE_P (Modi, GespeichertWieGespielt, testing::Values (true, false),
                          [] (const testing::TestParamInfo<bool>& i) { return i.param ? "Spuren" : "OhneSpuren"; });
