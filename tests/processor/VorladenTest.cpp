// One-shot preload on the pool, the layer-audio pre-read and the one-shot preview.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/EbenenAudio.h"
#include "content/PresetDatei.h"
#include "content/PresetTesthilfe.h"
#include "support/ErsatzWurzel.h"
#include "support/Messung.h"
#include "support/Zeitgrenze.h"

#include <cmath>
#include <thread>

namespace
{
using testhilfe::KlangAufbau;
using testhilfe::laufeNachrichten;

// A preset file that refers to the given one-shots (slot = position + 1) by their absolute path.
juce::File presetMit (const juce::File& ziel, const juce::Array<juce::File>& oneShots)
{
    kvo::preset::PresetInhalt inhalt;
    inhalt.meta.name = ziel.getFileNameWithoutExtension();
    for (int i = 0; i < oneShots.size(); ++i)
        inhalt.samples.push_back ({ i + 1, "user:" + oneShots[i].getFullPathName(), oneShots[i].getFullPathName(),
                                    oneShots[i].getFileName() });
    kvo::preset::SpeicherBericht bericht;
    kvo::preset::schreibeDatei (bericht, ziel, inhalt, {}, {}, "1.0.1", true);
    EXPECT_TRUE (bericht.ok) << bericht.fehler;
    return ziel;
}

bool imCache (const kvo::OneShotPlaetze& plaetze, const juce::File& datei, double rate, bool entrauschen)
{
    return plaetze.imCache (kvo::OneShotPlaetze::cacheSchluessel (datei, rate, entrauschen));
}

// Runs the message loop until the preload has been taken over.
testing::AssertionResult warteAufVorladen (TesselAudioProcessor& p)
{
    return testhilfe::warteAuf ("the preload's take-over", [&p] { return ! p.vorlader().vorladenLaeuft(); },
                                [] { laufeNachrichten (5); }, testhilfe::warteGrenzeMs (20000.0));
}

// Sleeps until the preload pool has nothing left to do.
testing::AssertionResult warteAufPool (const char* was, const std::function<bool()>& fertig)
{
    return testhilfe::warteAuf (was, fertig, [] { juce::Thread::sleep (2); }, testhilfe::warteGrenzeMs (20000.0));
}

bool threadMitNamen (const juce::String& name)
{
    for (const auto& d : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (d.getChildFile ("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

// Holds the pool's one thread until released, so later jobs stay queued.
class Sperrjob
{
public:
    explicit Sperrjob (juce::ThreadPool& pool)
    {
        pool.addJob ([e = ereignisse] {
            e->laeuft.signal();
            e->frei.wait (20000);
        });
        ereignisse->laeuft.wait (5000);
    }
    ~Sperrjob() { freigeben(); }
    void freigeben() { ereignisse->frei.signal(); }

private:
    struct Ereignisse
    {
        juce::WaitableEvent laeuft, frei;
    };
    std::shared_ptr<Ereignisse> ereignisse = std::make_shared<Ereignisse>();
};

struct VorladeAufbau : KlangAufbau
{
    ErsatzWurzel wurzel { "_vorladen" };
    bool entrauschen() const { return p->rezept().entrauschenAn >= 0.5f; }
    bool gecacht (const juce::File& f) const { return imCache (p->oneShots(), f, p->oneShots().zielRate, entrauschen()); }
};

// Which references give work: cached ones and missing files queue nothing and use no generation.
TEST (Vorladen, NurUngecachteVorhandeneDateienWerdenEingereiht)
{
    const struct
    {
        const char* name;
        bool vorherGeladen; // the file went through a slot before
        bool fehlt;         // the file is deleted before the request
        int auftrag;
    } faelle[] { { "alles im Cache", true, false, 0 }, { "Datei fehlt", false, true, 0 }, { "neu", false, false, 1 } };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        VorladeAufbau a;
        const auto oneShot = a.datei ("kick.wav", 0.5f, 110.0);
        const auto preset = presetMit (a.ordner.datei ("P.vorna"), { oneShot });
        if (f.vorherGeladen)
            a.laden (0, oneShot);
        if (f.fehlt)
            oneShot.deleteFile();
        a.p->vorlader().vorladen (preset);
        EXPECT_EQ (a.p->vorlader().vorladeAuftragNummer(), f.auftrag);
        EXPECT_EQ (a.p->vorlader().vorladePoolDa(), f.auftrag > 0) << "the pool is made on the first preload with work";
        ASSERT_TRUE (warteAufVorladen (*a.p));
        EXPECT_EQ (a.p->vorlader().vorladeFertigNummer(), f.auftrag);
    }
}

// Once taken over, every one-shot is in the slot cache: loading it needs no decoder at all.
TEST (Vorladen, ErgebnisseLandenImCacheOhneDekodierenAmNachrichtenThread)
{
    VorladeAufbau a;
    juce::Array<juce::File> dateien;
    for (int i = 0; i < 3; ++i)
        dateien.add (a.datei ("os" + juce::String (i) + ".wav", 0.3f + 0.1f * (float) i, 110.0 * (i + 1), 48000));
    const auto preset = presetMit (a.ordner.datei ("P.vorna"), dateien);
    a.p->vorlader().vorladen (preset);
    ASSERT_EQ (a.p->vorlader().vorladeAuftragNummer(), 1);
    ASSERT_TRUE (warteAufVorladen (*a.p));
    EXPECT_TRUE (threadMitNamen ("VORNA Vorladen"));

    juce::AudioFormatManager keineFormate;
    for (int i = 0; i < dateien.size(); ++i)
    {
        EXPECT_TRUE (a.gecacht (dateien[i])) << i;
        juce::String fehler;
        ASSERT_TRUE (a.p->oneShots().laden (i, dateien[i], keineFormate, fehler, false)) << fehler;
        // The same preparation a direct load gives.
        kvo::OneShotPlaetze direkt;
        direkt.zielRate = a.p->oneShots().zielRate;
        direkt.rauschMinderung = a.entrauschen();
        ASSERT_TRUE (direkt.laden (0, dateien[i], a.p->formate(), fehler, false)) << fehler;
        EXPECT_EQ (kvo::audioPruefwert (a.p->oneShots().platz (i).bereit), kvo::audioPruefwert (direkt.platz (0).bereit));
    }
    // A second request for the same preset has nothing left to do.
    a.p->vorlader().vorladen (preset);
    EXPECT_EQ (a.p->vorlader().vorladeAuftragNummer(), 1);
}

// The preset load after a finished preload decodes nothing: it succeeds even with no decoder.
TEST (Vorladen, PresetLadenFindetAllesImCache)
{
    VorladeAufbau a;
    juce::Array<juce::File> dateien;
    for (int i = 0; i < 3; ++i)
        dateien.add (a.datei ("p" + juce::String (i) + ".wav", 0.4f, 150.0 * (i + 1), 48000));
    const auto preset = presetMit (a.ordner.datei ("V.vorna"), dateien);
    a.p->vorlader().vorladen (preset);
    ASSERT_TRUE (warteAufVorladen (*a.p));
    a.p->formate().clearFormats();
    const auto bericht = a.p->presetVerwaltung().presetLaden (preset);
    ASSERT_TRUE (bericht.ok) << bericht.fehler;
    EXPECT_EQ (bericht.oneShotsGeladen, 3);
    EXPECT_TRUE (bericht.fehlendeOneShots.empty()) << bericht.fehlendeZeilen();
}

TEST (Vorladen, NeuererAuftragVerwirftDenWartenden)
{
    VorladeAufbau a;
    const auto erste = a.datei ("erste.wav", 0.4f, 220.0);
    const auto zweite = a.datei ("zweite.wav", 0.4f, 330.0);
    const auto presetA = presetMit (a.ordner.datei ("A.vorna"), { erste });
    const auto presetB = presetMit (a.ordner.datei ("B.vorna"), { zweite });
    {
        Sperrjob sperre (a.p->vorlader().vorladePoolHolen());
        a.p->vorlader().vorladen (presetA);
        a.p->vorlader().vorladen (presetB);
        EXPECT_EQ (a.p->vorlader().vorladeAuftragNummer(), 2);
        sperre.freigeben();
        ASSERT_TRUE (warteAufVorladen (*a.p));
    }
    EXPECT_EQ (a.p->vorlader().vorladeFertigNummer(), 2);
    EXPECT_TRUE (a.gecacht (zweite));
    EXPECT_FALSE (a.gecacht (erste)) << "the first request had not started and was dropped";
}

// A callback that arrives after the processor began to go changes nothing.
TEST (Vorladen, SpaeteRueckmeldungOhneWirkung)
{
    VorladeAufbau a;
    const auto datei = a.datei ("spaet.wav");
    kvo::OneShotPlaetze fremd;
    juce::String fehler;
    ASSERT_TRUE (fremd.laden (0, datei, a.p->formate(), fehler, false)) << fehler;
    Vorlader::Vorgeladene ergebnisse { fremd.cache.front() };

    auto tot = std::make_shared<std::atomic<bool>> (false);
    Vorlader::vorgeladeneUebernehmen (&a.p->vorlader(), tot, 7, ergebnisse);
    EXPECT_EQ (a.p->vorlader().vorladeFertigNummer(), 0);
    EXPECT_TRUE (a.p->oneShots().cache.empty());

    Vorlader::vorgeladeneUebernehmen (&a.p->vorlader(), a.p->lebt(), 7, ergebnisse);
    EXPECT_EQ (a.p->vorlader().vorladeFertigNummer(), 7);
    EXPECT_EQ (a.p->oneShots().cache.size(), 1u);
    // An older generation never lowers the mark.
    Vorlader::vorgeladeneUebernehmen (&a.p->vorlader(), a.p->lebt(), 3, ergebnisse);
    EXPECT_EQ (a.p->vorlader().vorladeFertigNummer(), 7);
    EXPECT_EQ (a.p->oneShots().cache.size(), 1u);
}

// Destroyed while the job runs: the destructor returns within its wait, and the job's late
// callback (if any was posted) finds the processor gone.
TEST (Vorladen, ZerstoerungWaehrendDesAuftrags)
{
    ErsatzWurzel wurzel ("_vorladen");
    testhilfe::TempOrdner ordner;
    juce::Array<juce::File> dateien;
    for (int i = 0; i < 5; ++i)
    {
        dateien.add (ordner.datei ("lang" + juce::String (i) + ".wav"));
        ASSERT_TRUE (testhilfe::schreibeAudio (dateien.getLast(), testhilfe::rauschen ((std::uint64_t) i + 1, 480000, 0.3f), 48000.0));
    }
    const auto preset = presetMit (ordner.datei ("L.vorna"), dateien);
    double dauer = 0.0;
    {
        auto p = std::make_unique<TesselAudioProcessor>();
        p->vorlader().vorladen (preset);
        ASSERT_EQ (p->vorlader().vorladeAuftragNummer(), 1);
        juce::Thread::sleep (30);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        p.reset();
        dauer = juce::Time::getMillisecondCounterHiRes() - start;
    }
    // A hang, not a speed: the job looks at the exit flag between files.
    EXPECT_LT (dauer, testhilfe::warteGrenzeMs (8000.0)) << "the destructor's return while the preload job ran";
    laufeNachrichten (50);
}

TEST (Vorladen, EbenenDateienVorlesen)
{
    VorladeAufbau a;
    const auto preset = presetMit (a.ordner.datei ("E.vorna"), {});
    // Without a layer-audio folder nothing is queued and no pool is made.
    a.p->vorlader().ebenenDateienVorlesen (preset);
    EXPECT_FALSE (a.p->vorlader().vorladePoolDa());

    const auto audio = kvo::preset::vornaAudioOrdner (preset);
    ASSERT_TRUE (audio.createDirectory());
    juce::MemoryBlock gross (200000);
    for (const auto* name : { "gewaehlt_E001.flac", ".versteckt", "favorit1_E002.wav" })
        ASSERT_TRUE (audio.getChildFile (name).replaceWithData (gross.getData(), gross.getSize()));
    ASSERT_TRUE (audio.getChildFile ("unter").createDirectory());
    {
        Sperrjob sperre (a.p->vorlader().vorladePoolHolen());
        a.p->vorlader().ebenenDateienVorlesen (preset);
        // One job per file directly in the folder, whatever its name.
        EXPECT_EQ (a.p->vorlader().vorladePoolHolen().getNumJobs(), 1 + 3);
        sperre.freigeben();
    }
    EXPECT_TRUE (warteAufPool ("the pre-read jobs' end", [&] { return a.p->vorlader().vorladePoolHolen().getNumJobs() == 0; }));
    EXPECT_EQ (a.p->vorlader().vorladeAuftragNummer(), 0) << "the pre-read uses no generation";
}

// The pre-read decodes the layers for the load; a layer file written again after the pre-read is
// read as it is now, so a changed file is still reported and never played.
TEST (Vorladen, VorgeleseneEbenenNurUnveraendert)
{
    for (const bool geaendert : { false, true })
    {
        SCOPED_TRACE (geaendert ? "changed after the pre-read" : "unchanged");
        VorladeAufbau a;
        kvo::preset::PresetInhalt inhalt;
        inhalt.meta.name = "E";
        inhalt.ebenen.push_back (testhilfe::ebene ("gewaehlt", 3, 11));
        inhalt.ebenen.push_back (testhilfe::ebene ("favorit", 2, 12));
        const auto preset = a.ordner.datei ("E.vorna");
        kvo::preset::SpeicherBericht gespeichert;
        kvo::preset::schreibeDatei (gespeichert, preset, inhalt, {}, {}, "1.0.1", true);
        ASSERT_TRUE (gespeichert.ok) << gespeichert.fehler;

        a.p->vorlader().ebenenDateienVorlesen (preset);
        ASSERT_TRUE (warteAufPool ("the pre-read's end", [&] { return ! a.p->vorlader().vorladeArbeitet(); }));
        if (geaendert)
        {
            const auto anders = testhilfe::ebenenTon (99);
            juce::String meldung;
            const auto datei = kvo::preset::vornaAudioOrdner (preset).getChildFile ("gewaehlt_E003.flac");
            ASSERT_TRUE (datei.existsAsFile());
            ASSERT_TRUE (kvo::preset::schreibeFlac (datei, anders, 48000.0, meldung)) << meldung;
        }

        const auto bericht = a.p->presetVerwaltung().presetLaden (preset);
        ASSERT_TRUE (bericht.ok);
        if (geaendert)
        {
            EXPECT_EQ (bericht.ebenenProbleme.joinIntoString ("|"),
                       "Level 3: audio file was changed (checksum differs) - not used");
            EXPECT_EQ (bericht.ebenenGeladen, 1);
        }
        else
        {
            EXPECT_TRUE (bericht.ebenenProbleme.isEmpty()) << bericht.ebenenProbleme.joinIntoString ("|");
            EXPECT_EQ (bericht.ebenenGeladen, 2);
            ASSERT_NE (a.p->klangUebergabe().presetEbene(), nullptr);
            EXPECT_EQ (kvo::audioPruefwert (*a.p->klangUebergabe().presetEbene()->audio), kvo::audioPruefwert (*inhalt.ebenen[0].audio));
        }
    }
}

// ---- preview ---------------------------------------------------------------------------------

// What preview player B plays next, at gain 1: `bloecke` blocks of 4800 samples.
juce::AudioBuffer<float> vorhoerAusgabe (TesselAudioProcessor& p, int bloecke = 1)
{
    juce::AudioBuffer<float> alles (2, 4800 * bloecke), block (2, 4800);
    for (int b = 0; b < bloecke; ++b)
    {
        block.clear();
        p.audioseite().ausgabe().vorhoerSchacht.verarbeite (block, 1.0f);
        for (int c = 0; c < 2; ++c)
            alles.copyFrom (c, 4800 * b, block, c, 0, 4800);
    }
    return alles;
}

double dbVon (double rms, double bezug) { return 20.0 * std::log10 (rms / bezug); }

TEST (Vorhoeren, LautheitAngleichNurMitMulti)
{
    const struct
    {
        const char* name;
        bool multi;
        float vorhoerPegel;
        float platzPegel;
        double erwartetDb; // the preview against its prepared level
    } faelle[] {
        { "multi aus: eigener Pegel", false, 0.02f, 0.5f, 0.0 },
        { "viel leiser: hoechstens 12 dB", true, 0.02f, 0.5f, 12.0 },
        // The mean counts the preview itself: (0.25 + 3 x 0.5) / 4 against 0.25.
        { "etwas leiser: zum Mittel", true, 0.25f, 0.5f, 4.86 },
    };
    for (const auto& f : faelle)
    {
        SCOPED_TRACE (f.name);
        KlangAufbau a;
        a.setze (pid::smpMulti, f.multi ? 1.0f : 0.0f);
        for (int i = 0; i < 3; ++i)
            a.laden (i, a.datei ("platz" + juce::String (i) + ".wav", f.platzPegel, 200.0 + 50.0 * i));
        const auto datei = a.datei ("vorhoer.wav", f.vorhoerPegel, 300.0, 96000);
        juce::String fehler;
        ASSERT_TRUE (a.p->vorlader().oneShotVorhoeren (datei, fehler, -1)) << fehler;
        const auto aus = vorhoerAusgabe (*a.p);
        const auto& bereit = a.p->vorlader().vorhoerPlaetze().platz (0).bereit;
        ASSERT_GE (bereit.getNumSamples(), 4800);
        EXPECT_NEAR (dbVon (testhilfe::rms (aus, 0), testhilfe::rms (bereit, 0, 0, 4800)),
                     f.erwartetDb, 0.5);
        EXPECT_LE (testhilfe::spitze (aus), 1.0f);
        // The five slots are not touched.
        EXPECT_EQ (a.p->oneShots().ersterFreierPlatz(), 3);
    }
}

// A quiet sound with one loud sample: raised by 12 dB it would clip, so it is brought to a peak
// of 1.
TEST (Vorhoeren, SpitzeHoechstensEins)
{
    KlangAufbau a;
    a.setze (pid::smpMulti, 1.0f);
    for (int i = 0; i < 3; ++i)
        a.laden (i, a.datei ("platz" + juce::String (i) + ".wav", 0.6f, 200.0 + 50.0 * i));
    auto ton = testhilfe::sinus (300.0, 48000.0, 48000, 0.02f);
    for (int c = 0; c < 2; ++c)
        ton.setSample (c, 2400, 0.8f);
    const auto datei = a.ordner.datei ("spitze.wav");
    ASSERT_TRUE (testhilfe::schreibeAudio (datei, ton, 48000.0));
    juce::String fehler;
    ASSERT_TRUE (a.p->vorlader().oneShotVorhoeren (datei, fehler, 4)) << fehler;
    EXPECT_NEAR (testhilfe::spitze (vorhoerAusgabe (*a.p, 10)), 1.0f, 1e-4f);
}

// At most 1.6 s with a falling end; the same file again comes from the preview cache (it plays
// even with no decoder left), a file that cannot be read plays nothing.
TEST (Vorhoeren, GekuerztAusDemCacheUndFehler)
{
    KlangAufbau a;
    a.setze (pid::smpMulti, 0.0f);
    const auto datei = a.datei ("lang.wav", 0.5f, 440.0, 48000 * 3);
    juce::String fehler;
    ASSERT_TRUE (a.p->vorlader().oneShotVorhoeren (datei, fehler, -1)) << fehler;
    const auto aus = vorhoerAusgabe (*a.p, 20);
    const int n = (int) std::floor (48000.0 * 1.6);
    EXPECT_GT (testhilfe::spitze (aus, -1, 0, n), 0.3f);
    EXPECT_EQ (testhilfe::spitze (aus, -1, n, aus.getNumSamples() - n), 0.0f);
    EXPECT_LT (testhilfe::spitze (aus, -1, n - 50, 50), 0.01f) << "faded out at the end";

    a.p->formate().clearFormats();
    EXPECT_TRUE (a.p->vorlader().oneShotVorhoeren (datei, fehler, -1)) << fehler;
    EXPECT_EQ (a.p->vorlader().vorhoerPlaetze().cache.size(), 1u);

    const auto andere = a.datei ("andere.wav");
    EXPECT_FALSE (a.p->vorlader().oneShotVorhoeren (andere, fehler, -1));
    EXPECT_TRUE (fehler.contains ("andere.wav")) << fehler;
    vorhoerAusgabe (*a.p, 20); // the cached preview plays out
    EXPECT_EQ (testhilfe::spitze (vorhoerAusgabe (*a.p)), 0.0f) << "nothing new plays";
}

// A new preview fades the playing one out before it starts.
TEST (Vorhoeren, NeuesVorhoerenBlendetDasAlteAus)
{
    KlangAufbau a;
    a.setze (pid::smpMulti, 0.0f);
    const auto erste = a.datei ("erste.wav", 0.5f, 220.0, 96000);
    const auto zweite = a.datei ("zweite.wav", 0.5f, 660.0, 96000);
    juce::String fehler;
    ASSERT_TRUE (a.p->vorlader().oneShotVorhoeren (erste, fehler, -1)) << fehler;
    const auto vorher = vorhoerAusgabe (*a.p);
    EXPECT_GT (testhilfe::spitze (vorher), 0.3f);

    ASSERT_TRUE (a.p->vorlader().oneShotVorhoeren (zweite, fehler, -1)) << fehler;
    const auto blende = vorhoerAusgabe (*a.p);
    const int laenge = a.p->audioseite().ausgabe().vorhoerSchacht.getBlendLaenge();
    EXPECT_GT (testhilfe::spitze (blende, -1, 0, laenge / 4), 0.05f) << "the first preview goes on, fading";
    EXPECT_EQ (testhilfe::spitze (blende, -1, laenge, 4800 - laenge), 0.0f) << "then silence for the rest of the block";
    const auto danach = vorhoerAusgabe (*a.p);
    const auto& zweiteBereit = a.p->vorlader().vorhoerPlaetze().platz (0).bereit;
    EXPECT_NEAR (danach.getSample (0, 100), zweiteBereit.getSample (0, 100), 1e-6f) << "the second starts from its top";
}
} // namespace
