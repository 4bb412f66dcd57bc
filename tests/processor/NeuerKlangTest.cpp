// The dive's new-sound callback: voice slot 0, stale preset audio, granular source, hold.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/KlangAufbau.h"
#include "processor/EvolveHilfe.h"

#include "Kern/Stimmen/SampleBau.h"
#include "support/Allokationswaechter.h"
#include "support/Messung.h"
#include "support/Zeitgrenze.h"

#include <cstring>
#include <thread>
#include <tuple>

namespace
{
using testhilfe::KlangAufbau;

tvn::Klang ton (double hz, int frames = 24000)
{
    return std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (hz, 48000.0, frames, 0.3f));
}

// Appends a level with this sound and makes it current; returns its index.
int neuerLevel (TesselAudioProcessor& p, int nr, tvn::Klang klang)
{
    tvn::Tauchgang::Level l;
    l.id = 700 + static_cast<int> (p.tauchgang().levelListe.size());
    l.nr = nr;
    l.bpm = 0.0;
    l.klang = std::move (klang);
    p.tauchgang().levelListe.push_back (l);
    p.tauchgang().aktuellerIndex = static_cast<int> (p.tauchgang().levelListe.size()) - 1;
    return p.tauchgang().aktuellerIndex;
}

TEST (NeuerKlang, GesperrtAendertNichts)
{
    KlangAufbau a;
    auto preset = std::make_shared<kvo::preset::EbeneAudio>();
    preset->audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 4800));
    a.p->klangUebergabe().presetEbeneSetzen (preset);
    neuerLevel (*a.p, 1, ton (330.0));
    const auto vorher = a.p->stimmen().klangIn (0);
    a.p->klangUebergabe().neuerKlangSperren (true);
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_EQ (a.p->klangUebergabe().presetEbene(), preset);
    EXPECT_EQ (a.p->stimmen().klangIn (0), vorher);
}

// The preset's level stays while the dive stays on its level; a move, a print or another
// variant drops it.
TEST (NeuerKlang, PresetEbeneNurAufIhremLevel)
{
    enum class Schritt { bleiben, andererLevel, gedruckt, andereVariante };
    for (const auto s : { Schritt::bleiben, Schritt::andererLevel, Schritt::gedruckt, Schritt::andereVariante })
    {
        SCOPED_TRACE ((int) s);
        KlangAufbau a;
        auto preset = std::make_shared<kvo::preset::EbeneAudio>();
        preset->level = 3;
        preset->audio = std::make_shared<const juce::AudioBuffer<float>> (testhilfe::sinus (220.0, 48000.0, 4800));
        const int index = neuerLevel (*a.p, 3, preset->audio);
        auto& liste = a.p->tauchgang().levelListe;
        a.p->klangUebergabe().presetEbeneSetzen (preset);
        a.p->klangUebergabe().presetEbeneNummerSetzen (liste[(size_t) index].id);
        a.p->klangUebergabe().presetEbeneGespeichertSetzen (true);
        switch (s)
        {
            case Schritt::bleiben: break;
            case Schritt::andererLevel: neuerLevel (*a.p, 4, ton (330.0)); break;
            case Schritt::gedruckt: liste[(size_t) index].gedruckt = ton (440.0); break;
            case Schritt::andereVariante: liste[(size_t) index].klang = ton (550.0); break;
        }
        a.p->klangUebergabe().beiNeuemKlang();
        const bool bleibt = s == Schritt::bleiben;
        EXPECT_EQ (a.p->klangUebergabe().presetEbene() != nullptr, bleibt);
        EXPECT_EQ (a.p->klangUebergabe().presetEbeneNummer() >= 0, bleibt);
        EXPECT_EQ (a.p->klangUebergabe().presetEbeneGespeichert(), bleibt);
        EXPECT_TRUE (a.name (0).startsWith ("Level ")) << a.name (0);
    }
}

TEST (NeuerKlang, GleicherKlangLaedtPlatz0UndSlicesEinmal)
{
    KlangAufbau a;
    neuerLevel (*a.p, 2, ton (330.0));
    a.p->klangUebergabe().beiNeuemKlang();
    const auto klang = a.p->stimmen().klangIn (0);
    const auto slices = a.p->stimmen().sliceSatz();
    ASSERT_NE (klang, nullptr);
    EXPECT_EQ (a.name (0), "Level 2");
    ASSERT_NE (slices, nullptr);
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_EQ (a.p->stimmen().klangIn (0), klang);
    EXPECT_EQ (a.p->stimmen().sliceSatz(), slices);
}

// Sampler mode only marks the granular source stale, and the switch to Granular reloads it;
// in Granular mode it is reloaded at once.
TEST (NeuerKlang, GranularQuelleJeNachModus)
{
    for (const bool granularModus : { false, true })
    {
        SCOPED_TRACE (granularModus);
        KlangAufbau a;
        a.setze (pid::tvnModus, granularModus ? 1.0f : 0.0f);
        juce::AudioBuffer<float> puffer (2, 512);
        juce::MidiBuffer midi;
        a.p->processBlock (puffer, midi);
        ASSERT_TRUE (testhilfe::weckerDurch (*a.p)) << "the mode switch's update";
        a.p->granular().quelleLaenge = 0;

        neuerLevel (*a.p, 1, ton (330.0));
        a.p->klangUebergabe().beiNeuemKlang();
        EXPECT_EQ (a.p->audioseite().granularVeraltet(), ! granularModus);
        EXPECT_EQ (a.p->granular().quelleLaenge > 0, granularModus);
        EXPECT_EQ (a.p->klangUebergabe().granularKlang() == a.p->klangUebergabe().platz0Klang(), granularModus);
        if (granularModus)
            continue;

        a.setze (pid::tvnModus, 1.0f);
        a.p->processBlock (puffer, midi);
        EXPECT_TRUE (testhilfe::warteAuf ("the granular source after the switch", [&] { return ! a.p->audioseite().granularVeraltet(); },
                                          [] { testhilfe::laufeNachrichten (10); }, testhilfe::warteGrenzeMs (5000.0)));
        EXPECT_GT (a.p->granular().quelleLaenge, 0);
    }
}

// During an active hold only voice slot 0 follows; the first call after the hold catches up.
TEST (NeuerKlang, WaehrendDesHaltensNurPlatz0)
{
    KlangAufbau a;
    neuerLevel (*a.p, 1, ton (330.0));
    a.p->klangUebergabe().beiNeuemKlang();
    const auto zone = a.p->stimmen().klangIn (1);
    const auto granular = a.p->klangUebergabe().granularKlang();

    a.p->tauchgang().haltenAktiv = true;
    neuerLevel (*a.p, 2, ton (440.0));
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_EQ (a.name (0), "Level 2");
    EXPECT_EQ (a.p->stimmen().klangIn (1), zone) << "zones wait";
    EXPECT_EQ (a.p->klangUebergabe().granularKlang(), granular) << "granular source waits";
    neuerLevel (*a.p, 3, ton (550.0));
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_EQ (a.name (0), "Level 3");

    a.p->tauchgang().haltenAktiv = false;
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_NE (a.p->stimmen().klangIn (1), zone);
    EXPECT_TRUE (a.p->audioseite().granularVeraltet());
}

TEST (NeuerKlang, OhneAllesLeererPlatz0UndZonenAusNichts)
{
    KlangAufbau a;
    kvo::baueSampleDaten (a.p->stimmen(), 0, testhilfe::sinus (220.0, 48000.0, 480), 48000.0, "alt", {}, 1.0f);
    a.p->klangUebergabe().platz0Vergessen();
    a.p->klangUebergabe().beiNeuemKlang();
    EXPECT_EQ (a.p->stimmen().klangIn (0), nullptr) << "an empty sound with an empty name";
    EXPECT_EQ (a.p->stimmen().sliceSatz(), nullptr);
    for (int s = 1; s <= 7; ++s)
        EXPECT_EQ (a.p->stimmen().klangIn (s), nullptr) << s;
}
} // namespace

namespace
{
// EVOLVE end to end through the parameter, as automation drives it: the dive orders, renders
// and applies level 1, voice slot 0 takes it, and a note plays it through the output chain;
// the audio callback stays real-time safe throughout.
TEST (NeuerKlang, EvolveUeberDenParameterBisZurNote)
{
    KlangAufbau a;
    a.laden (0, a.datei ("a.wav", 0.5f, 220.0, 48000));
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    // Every block under the allocation guard, while levels arrive and are installed.
    const auto block = [&] {
        puffer.clear();
        VORNA_ERWARTE_ECHTZEITSICHER (a.p->processBlock (puffer, midi));
        midi.clear();
    };
    // On a loaded machine the rate and the wake-ups take a while: the press waits until the dive
    // is ready, and each edge until the message thread has taken it.
    const auto warteBis = [&] (const char* was, const std::function<bool()>& bedingung, double ruhigMs) {
        return testhilfe::warteAuf (was, bedingung, [&] {
            block();
            testhilfe::laufeNachrichten (10);
        }, testhilfe::warteGrenzeMs (ruhigMs));
    };
    ASSERT_TRUE (warteBis ("the dive's source and rate", [&] { return a.p->tauchgang().bereit(); }, 30000.0));
    for (const float evolve : { 1.0f, 0.0f })
    {
        a.setze (pid::tvnEvolve, evolve);
        block();
        ASSERT_TRUE (warteBis ("the message thread's EVOLVE step", [&] { return a.p->schrittWort().load() == -1; }, 30000.0));
    }
    ASSERT_TRUE (warteBis ("level 1 in voice slot 0", [&] { return a.name (0) == "Level 1"; }, 120000.0)) << a.name (0);
    EXPECT_EQ (a.p->klangUebergabe().platz0Klang(), a.p->tauchgang().aktuellerKlang());

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    float lautestes = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        block();
        lautestes = std::max (lautestes, testhilfe::spitze (puffer));
    }
    EXPECT_GT (lautestes, 0.01f);
}
} // namespace

namespace
{
bool gleicheKanaele (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// What the voices and the granular engine hold after a hand-over, field by field and bit by bit.
void erwarteGleicheStimmen (TesselAudioProcessor& p, TesselAudioProcessor& alt)
{
    const auto d = p.stimmen().klangIn (0), r = alt.stimmen().klangIn (0);
    ASSERT_NE (d, nullptr);
    ASSERT_NE (r, nullptr);
    EXPECT_TRUE (gleicheKanaele (d->puffer, r->puffer));
    EXPECT_EQ (d->rate, r->rate);
    EXPECT_EQ (d->name, r->name);
    EXPECT_EQ (d->pfad, r->pfad);
    EXPECT_EQ (std::tie (d->grundton, d->tiefsteNote, d->hoechsteNote, d->anfang, d->ende),
               std::tie (r->grundton, r->tiefsteNote, r->hoechsteNote, r->anfang, r->ende));
    EXPECT_EQ (d->einsaetze, r->einsaetze);
    EXPECT_EQ (d->minima, r->minima);
    EXPECT_EQ (d->maxima, r->maxima);
    EXPECT_EQ (d->paare, r->paare);
    EXPECT_EQ (std::memcmp (&d->pegel, &r->pegel, sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (&d->spitze, &r->spitze, sizeof (float)), 0);
    ASSERT_NE (p.stimmen().sliceSatz(), nullptr);
    EXPECT_EQ (p.stimmen().sliceSatz()->anfaenge, alt.stimmen().sliceSatz()->anfaenge);

    const auto& g = p.granular();
    const auto& h = alt.granular();
    EXPECT_EQ (std::tie (g.quelleGeladen, g.quelleLaenge, g.quelleGrundton, g.schreibPos, g.gefuellt, g.stilleEingang),
               std::tie (h.quelleGeladen, h.quelleLaenge, h.quelleGrundton, h.schreibPos, h.gefuellt, h.stilleEingang));
    EXPECT_EQ (std::memcmp (&g.quellePegel, &h.quellePegel, sizeof (float)), 0);
    for (int k = 0; k < Granular::anzahlStufen; ++k)
        EXPECT_TRUE (gleicheKanaele (g.ringe[k], h.ringe[k])) << "ring " << k;
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ (std::memcmp (&g.halbband[j], &h.halbband[j], sizeof (Granular::Halbband)), 0) << "half-band " << j;
    EXPECT_EQ (p.audioseite().granularVeraltet(), alt.audioseite().granularVeraltet());
}

void modusSetzen (KlangAufbau& a, bool granular)
{
    a.setze (pid::tvnModus, granular ? 1.0f : 0.0f);
    juce::AudioBuffer<float> puffer (2, 512);
    juce::MidiBuffer midi;
    a.p->processBlock (puffer, midi);
    ASSERT_TRUE (testhilfe::weckerDurch (*a.p)) << "the mode switch's update";
}

// A level's hand-over takes what the calculator's thread made from its sound when it was made
// from exactly that sound, rate, level and engine rate, and swaps in the granular pyramid written
// there while the engine's pyramid has not changed since; otherwise it builds and writes as before.
// Either way the voices and the granular engine end as a hand-over without any preparation leaves them.
TEST (KlangUebergabeVorbereitet, NurWennAllesPasstUndStetsWieOhne)
{
    enum class Abweichung
    {
        keine,
        andereRate,
        kopieDesKlangs,
        andererLevel,
        modusDanachGranular,
        engineRateDanach,
        quelleDazwischen, // another source written into the engine after the copy
        leereDazwischen,  // the output chain's mute emptied the engine after the copy
    };
    const struct
    {
        Abweichung abweichung;
        bool granular; // mode at the hand-over
        bool klangVorbereitet, granularVorbereitet, pyramideVorbereitet;
    } faelle[] {
        { Abweichung::keine, false, true, false, false },
        { Abweichung::keine, true, true, true, true },
        { Abweichung::andereRate, true, false, false, false },
        { Abweichung::kopieDesKlangs, false, false, false, false },
        { Abweichung::andererLevel, true, false, false, false },
        { Abweichung::modusDanachGranular, true, true, false, false },
        { Abweichung::engineRateDanach, true, true, false, false },
        { Abweichung::quelleDazwischen, true, true, true, false },
        { Abweichung::leereDazwischen, true, true, true, false },
    };
    const auto klang = ton (330.0, 96000);
    for (const auto& f : faelle)
    {
        SCOPED_TRACE ((int) f.abweichung);
        const double startRate = f.abweichung == Abweichung::engineRateDanach ? 44100.0 : 48000.0;
        KlangAufbau a (startRate), alt (startRate);
        modusSetzen (a, f.granular && f.abweichung != Abweichung::modusDanachGranular);
        modusSetzen (alt, f.granular);
        const int nr = f.abweichung == Abweichung::andererLevel ? 3 : 2;
        auto nachbereiter = a.p->klangUebergabe().nachbereiterFuer (nr);
        if (f.abweichung == Abweichung::modusDanachGranular)
            modusSetzen (a, true);
        for (auto* x : { &a, &alt })
            if (f.abweichung == Abweichung::engineRateDanach)
                x->p->prepareToPlay (48000.0, 512);

        const auto vorbereitetAus = f.abweichung == Abweichung::kopieDesKlangs
                                        ? std::make_shared<const juce::AudioBuffer<float>> (*klang)
                                        : klang;
        const double rate = f.abweichung == Abweichung::andereRate ? 44100.0 : 48000.0;
        // Made where the calculator makes it: on a thread of its own.
        std::shared_ptr<const kvo::rek::Vorausrechner::Nachbereitung> vorbereitet;
        std::thread ([&] { vorbereitet = nachbereiter (vorbereitetAus, rate); }).join();
        ASSERT_NE (vorbereitet, nullptr);
        a.p->tauchgang().vorbereiteterKlang = vorbereitet;
        for (auto* x : { &a, &alt })
        {
            if (f.abweichung == Abweichung::quelleDazwischen)
                x->p->granular().schreibeEingang (testhilfe::sinus (550.0, 48000.0, 30001, 0.2f));
            if (f.abweichung == Abweichung::leereDazwischen)
                x->p->granular().leere();
        }

        neuerLevel (*a.p, 2, klang);
        neuerLevel (*alt.p, 2, klang);
        const auto vorher = a.p->klangUebergabe().zaehlung();
        a.p->klangUebergabe().beiNeuemKlang();
        alt.p->klangUebergabe().beiNeuemKlang();

        const auto& z = a.p->klangUebergabe().zaehlung();
        EXPECT_EQ (z.klangVorbereitet - vorher.klangVorbereitet, f.klangVorbereitet ? 1 : 0);
        EXPECT_EQ (z.klangGebaut - vorher.klangGebaut, f.klangVorbereitet ? 0 : 1);
        EXPECT_EQ (z.granularVorbereitet - vorher.granularVorbereitet, f.granularVorbereitet ? 1 : 0);
        EXPECT_EQ (z.granularGebaut - vorher.granularGebaut, f.granular && ! f.granularVorbereitet ? 1 : 0);
        EXPECT_EQ (z.pyramideVorbereitet - vorher.pyramideVorbereitet, f.pyramideVorbereitet ? 1 : 0);
        EXPECT_EQ (a.p->tauchgang().vorbereiteterKlang == nullptr, f.klangVorbereitet) << "taken once";
        erwarteGleicheStimmen (*a.p, *alt.p);
    }
}

// Through the real calculator: the order carries the preparation, the result brings it, and the
// new-sound handler takes it instead of building; in granular mode with the engine's pyramid.
TEST (KlangUebergabeVorbereitet, RechnerBringtDieVorbereitungMit)
{
    for (const bool granular : { false, true })
    {
        SCOPED_TRACE (granular ? "granular" : "sampler");
        KlangAufbau a;
        a.setze (pid::tvnSync, 0.0f); // a stretched copy would be another sound
        if (granular)
            modusSetzen (a, true);
        a.laden (0, a.datei ("a.wav", 0.5f, 220.0, 48000));
        ASSERT_TRUE (evolvehilfe::warteBis (*a.p, [&] { return a.p->tauchgang().bereit(); }, testhilfe::warteGrenzeMs (30000.0)))
            << "the dive's source and rate";
        const auto vorher = a.p->klangUebergabe().zaehlung();
        evolvehilfe::evolveDruecken (a);
        ASSERT_TRUE (evolvehilfe::warteBis (*a.p, [&] { return a.name (0) == "Level 1"; }, testhilfe::warteGrenzeMs (120000.0)))
            << "level 1 in voice slot 0, not " << a.name (0);
        const auto& z = a.p->klangUebergabe().zaehlung();
        EXPECT_EQ (z.klangVorbereitet - vorher.klangVorbereitet, 1);
        EXPECT_EQ (z.klangGebaut - vorher.klangGebaut, 0);
        EXPECT_EQ (z.granularVorbereitet - vorher.granularVorbereitet, granular ? 1 : 0);
        EXPECT_EQ (z.pyramideVorbereitet - vorher.pyramideVorbereitet, granular ? 1 : 0);
        const auto d = a.p->stimmen().klangIn (0);
        const auto neu = kvo::macheSampleDaten (*a.p->tauchgang().aktuellerKlang(), a.p->tauchgang().aktuelleRate(), "Level 1", {}, 1.0f);
        EXPECT_TRUE (gleicheKanaele (d->puffer, neu->puffer));
        EXPECT_EQ (d->paare, neu->paare);
    }
}
} // namespace
