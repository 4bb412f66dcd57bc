// SPDX-License-Identifier: GPL-3.0-or-later
// The one-shot slots from the page: requests paired with dropped files under the 2 s rule,
// feeding the egg, library sounds, removal, the on-screen keys and the sound-character words.
#include "BrueckeStand.h"

#include "Kern/Stimmen/SampleBau.h"
#include "content/OneShotBibliothek.h"
#include "content/PresetDatei.h"
#include "webui/KlangMerkmale.h"
#include "support/Zeitgrenze.h"

using BrueckePlaetze = BrueckeStand;

namespace
{
struct Note
{
    int nummer;
    bool an;
};

// Fetching empties the queue, so each call returns just the note events since the previous one.
// Tests also call it for that effect alone.
std::vector<Note> noten (TesselAudioProcessor& p)
{
    juce::MidiBuffer midi;
    p.audioseite().notenEreignisseAbholen (midi);
    std::vector<Note> n;
    for (const auto m : midi)
    {
        const auto msg = m.getMessage();
        if (msg.isNoteOnOrOff())
            n.push_back ({ msg.getNoteNumber(), msg.isNoteOn() });
    }
    return n;
}
} // namespace

TEST_F (BrueckePlaetze, AnfrageNimmtNurEineAnkunftDieHoechstensZweiSekundenAelterIst)
{
    const auto wav = wavBytes();
    // The arrival is kept under the cleaned file name: "a:b?.wav" becomes "ab.wav". The request
    // below uses the raw name and still has to find it, so both sides need the same cleaning.
    fallenLassen ("a:b?.wav", wav);
    ASSERT_EQ (bruecke->angekommen.count ("ab.wav"), 1u);

    uhr += 2500.0;
    // The page counts slots from 1, the display array from 0: platz 2 is plaetze[1]. The request
    // stays queued because the arrival is 2500 ms old, over the limit of 2000.
    seite (R"({"typ":"oneShotLaden","platz":2,"quelle":"datei","datei":"a:b?.wav"})");
    EXPECT_EQ (bruecke->anfragen.size(), 1u) << "too old an arrival is not taken";
    EXPECT_FALSE (prozessor->oneShots().anzeige()->plaetze[1].geladen);

    uhr += 100.0;
    // The waiting request is served from the arrival side this time. Both queues end up empty, so
    // the older arrival of the same name does not linger to be paired later.
    fallenLassen ("a:b?.wav", wav); // the same file again: a newer arrival
    EXPECT_TRUE (bruecke->anfragen.empty());
    EXPECT_TRUE (bruecke->angekommen.empty());
    const auto anzeige = prozessor->oneShots().anzeige();
    ASSERT_TRUE (anzeige->plaetze[1].geladen);
    EXPECT_EQ (anzeige->plaetze[1].pfad, imports().getChildFile ("ab.wav").getFullPathName());
    // Besides filling the slot, the import has to enter the file in the library.
    EXPECT_GE (prozessor->bibliothek().eintragIndex (anzeige->plaetze[1].pfad), 0);
    // gesendet holds what the page was last sent per key. A missing key means the value goes out
    // again with the next state.
    EXPECT_EQ (bruecke->gesendet.count ("slots"), 0u);

    // Exactly 2000 ms older still pairs; a second request for the name waits for another arrival.
    fallenLassen ("c.wav", wav);
    uhr += 2000.0;
    seite (R"({"typ":"oneShotLaden","platz":3,"quelle":"datei","datei":"c.wav"})");
    // The first request used up the only arrival of c.wav, so this one has to wait.
    seite (R"({"typ":"oneShotLaden","platz":4,"quelle":"datei","datei":"c.wav"})");
    EXPECT_TRUE (prozessor->oneShots().anzeige()->plaetze[2].geladen);
    EXPECT_FALSE (prozessor->oneShots().anzeige()->plaetze[3].geladen);
    ASSERT_EQ (bruecke->anfragen.size(), 1u);
    // Requests store the slot counted from 0, so the page's platz 4 is kept as 3.
    EXPECT_EQ (bruecke->anfragen[0].platz, 3);

    // The tick forgets what waited longer than a minute.
    fallenLassen ("d.wav", wav);
    // After 60001 ms both leftovers are over the minute: the request for slot 4 and the arrival of
    // d.wav, which never matched each other.
    uhr += 60001.0;
    bruecke->dateiPflege();
    EXPECT_TRUE (bruecke->anfragen.empty());
    EXPECT_TRUE (bruecke->angekommen.empty());
}

TEST_F (BrueckePlaetze, FuetternFuelltDenErstenFreienPlatzBisFuenfVollSind)
{
    const auto wav = wavBytes();
    // The request comes before its file in every round, so the arrival is what triggers the load.
    // No slot is named; the first free one is taken.
    for (int i = 0; i < 5; ++i)
    {
        const auto name = "f" + juce::String (i) + ".wav";
        seite (R"({"typ":"fuettern","datei":")" + name + R"("})");
        fallenLassen (name, wavBytes (200.0 + 50.0 * i));
        EXPECT_TRUE (prozessor->oneShots().anzeige()->plaetze[(std::size_t) i].geladen) << i;
        EXPECT_EQ (hinweis(), "") << i;
    }
    // The first feed into the fresh instrument asked for the navigation refresh.
    EXPECT_TRUE (bruecke->nachfassen);

    seite (R"({"typ":"fuettern","datei":"sechs.wav"})");
    // The sixth file arrives normally, but with five slots loaded it is turned down with a hint
    // and the count stays at 5.
    fallenLassen ("sechs.wav", wav);
    EXPECT_EQ (hinweis(), "I'm full! Remove one first.");
    EXPECT_EQ (prozessor->oneShots().anzeige()->anzahl, 5);

    seite (R"({"typ":"oneShotEntfernen","platz":3})");
    EXPECT_FALSE (prozessor->oneShots().anzeige()->plaetze[2].geladen);
    EXPECT_EQ (bruecke->gesendet.count ("slots"), 0u);
    // Slot 3 is now the only gap, so the next feed goes there. The other slots keep their places
    // and do not move up.
    seite (R"({"typ":"fuettern","datei":"sieben.wav"})");
    fallenLassen ("sieben.wav", wavBytes (990.0));
    EXPECT_EQ (prozessor->oneShots().anzeige()->plaetze[2].name, "sieben.wav");
}

TEST_F (BrueckePlaetze, LadenAusDerBibliothekUndUngueltigePlaetze)
{
    const auto wav = wavBytes();
    const auto datei = wurzel->wurzel.getChildFile ("Perc/hat.wav");
    datei.getParentDirectory().createDirectory();
    datei.replaceWithData (wav.getData(), wav.getSize());
    // The library index is filled by hand, so no listing has to run first. Requests below vary the
    // case of category and name and still have to reach this entry.
    bruecke->bibliothekIndex[kvo::web::Bruecke::bibliothekSchluessel ("nutzer", "perc", "hat.wav")] = datei;

    // Slots run from 1 to 5, so 6 and 0 are ignored without a hint, even though the sound itself
    // is known.
    seite (R"({"typ":"oneShotLaden","platz":6,"quelle":"nutzer","kategorie":"Perc","name":"hat.wav"})");
    seite (R"({"typ":"oneShotLaden","platz":0,"quelle":"nutzer","kategorie":"Perc","name":"hat.wav"})");
    EXPECT_EQ (prozessor->oneShots().anzeige()->anzahl, 0);
    EXPECT_EQ (hinweis(), "");

    // Here the slot is valid and the name is not, so there is a hint, quoting the name exactly as
    // the page sent it.
    seite (R"({"typ":"oneShotLaden","platz":1,"quelle":"nutzer","kategorie":"Perc","name":"Tom.wav"})");
    EXPECT_EQ (hinweis(), "Unknown one-shot: Tom.wav");
    seite (R"({"typ":"oneShotLaden","platz":5,"quelle":"nutzer","kategorie":"perc","name":"HAT.WAV"})");
    EXPECT_TRUE (prozessor->oneShots().anzeige()->plaetze[4].geladen);

    // A file that does not load gives the loader's own text.
    const auto kaputt = wurzel->wurzel.getChildFile ("kaputt.wav");
    kaputt.replaceWithText ("kein Klang");
    // platzLaden() takes the slot counted from 0, unlike the page's events.
    bruecke->platzLaden (kaputt, 0);
    EXPECT_NE (hinweis(), "");
    EXPECT_FALSE (prozessor->oneShots().anzeige()->plaetze[0].geladen);

    // Out-of-range removals and an empty slot's choice change nothing.
    seite (R"({"typ":"oneShotEntfernen","platz":6})");
    seite (R"({"typ":"oneShotEntfernen","platz":0})");
    // Slot 1 is still empty after the failed load above. Slot 5, the only loaded one, must survive
    // all three events.
    seite (R"({"typ":"platzGewaehlt","platz":1})");
    EXPECT_TRUE (prozessor->oneShots().anzeige()->plaetze[4].geladen);
}

TEST_F (BrueckePlaetze, TasteHaeltSoLangeWieDerAusschnittDerEbene)
{
    struct Fall
    {
        double sekunden; // 0: no level sound
        float start, ende;
        double gehaltenMs;
    };
    // The hold time is the length of the selected range: 2 s times 0.5 gives 1000 ms, and a
    // reversed start and end gives the same. It is limited to 250 to 4000 ms, so 0.1 s is raised
    // and 60 s cut. Without a level sound it is 1000 ms.
    const Fall faelle[] {
        { 0.0, 0.0f, 1.0f, 1000.0 },
        { 2.0, 0.25f, 0.75f, 1000.0 },
        { 2.0, 0.75f, 0.25f, 1000.0 },
        { 60.0, 0.0f, 1.0f, 4000.0 },
        { 0.1, 0.0f, 1.0f, 250.0 },
    };
    for (const auto& f : faelle)
    {
        juce::AudioBuffer<float> b (1, (int) (48000.0 * f.sekunden));
        b.clear();
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, 0.3f * (float) std::sin (i * 0.05));
        // The host call expects a normalised value, hence the conversion before it.
        prozessor->regler().smpStart->setValueNotifyingHost (prozessor->regler().smpStart->convertTo0to1 (f.start));
        prozessor->regler().smpEnde->setValueNotifyingHost (prozessor->regler().smpEnde->convertTo0to1 (f.ende));
        // A null pointer removes the level sound, so the first case really runs without one.
        prozessor->stimmen().setSampleDaten (0, f.sekunden > 0.0 ? kvo::macheSampleDaten (b, 48000.0, "e", {}, 1.0f) : nullptr);
        // Throws away events left in the queue, so that the count of 1 below belongs to this key
        // press.
        noten (*prozessor);

        const double start = uhr;
        // Note 300 is beyond the MIDI range and must come out as 127.
        seite (R"({"typ":"taste","note":300})");
        auto n = noten (*prozessor);
        ASSERT_EQ (n.size(), 1u);
        ASSERT_EQ (bruecke->gehalteneNoten.size(), 1u);
        EXPECT_NEAR (bruecke->gehalteneNoten[0].aus - start, f.gehaltenMs, 0.01) << f.sekunden << " " << f.start;
        EXPECT_EQ (n[0].nummer, 127);
        EXPECT_TRUE (n[0].an);

        // The release hangs on the tick, not on a timer: 1 ms before the end it does nothing, just
        // past the end it sends one note-off. The extra 0.01 ms matches the tolerance allowed
        // above.
        uhr = start + f.gehaltenMs - 1.0;
        bruecke->dateiPflege();
        EXPECT_TRUE (noten (*prozessor).empty()) << f.sekunden;
        uhr = start + f.gehaltenMs + 0.01;
        bruecke->dateiPflege();
        n = noten (*prozessor);
        ASSERT_EQ (n.size(), 1u) << f.sekunden;
        EXPECT_FALSE (n[0].an);
        EXPECT_TRUE (bruecke->gehalteneNoten.empty());
    }
}

TEST_F (BrueckePlaetze, GehalteneTasteBeginntNeuUndDasEndeLaesstAllesLos)
{
    seite (R"({"typ":"taste","note":60})");
    seite (R"({"typ":"taste","note":64})");
    uhr += 500.0;
    // Pressing a held key first sends its note-off and then a new note-on, so the queue reads on
    // 60, on 64, off 60, on 60.
    seite (R"({"typ":"taste","note":60})");
    const auto n = noten (*prozessor);
    ASSERT_EQ (n.size(), 4u);
    EXPECT_TRUE (n[2].nummer == 60 && ! n[2].an);
    EXPECT_TRUE (n[3].nummer == 60 && n[3].an);
    ASSERT_EQ (bruecke->gehalteneNoten.size(), 2u);
    // The held note is replaced, not doubled: its new entry sits behind 64 and its end counts from
    // the second press.
    EXPECT_EQ (bruecke->gehalteneNoten[1].aus, uhr + 1000.0);

    // Destroying the bridge has to release both held notes, otherwise they would sound on with
    // nobody left to end them.
    bruecke.reset();
    const auto aus = noten (*prozessor);
    ASSERT_EQ (aus.size(), 2u);
    EXPECT_FALSE (aus[0].an || aus[1].an);
}

TEST (KlangMerkmale, WoerterUndGruppe)
{
    struct Fall
    {
        double hell, zupf, bewegung;
        const char* merkmal;
        const char* gruppe;
    };
    // Each measure has a band in which it adds no word. At most two words appear: in the third
    // case 2.0 would also be "moving", but brightness and smoothness stray further. The group
    // names the stronger departure, so 8.0, just over 7.82, loses to 0.5, well under 0.7. A
    // negative measure gives no words at all, which is not the same as "even".
    const Fall faelle[] {
        { 0.02, 5.0, 2.0, "dark moving", "DARK" },
        { 0.05, 8.0, 0.5, "plucky steady", "STEADY" },
        { 0.2, 3.0, 2.0, "bright smooth", "BRIGHT" },
        { 0.05, 6.0, 1.0, "even", "EVEN" },
        { -1.0, 6.0, 1.0, "", "EVEN" },
        { 0.05, 6.0, -0.5, "", "EVEN" },
        { 0.02, 6.0, 1.0, "dark", "DARK" },
        { 0.05, 12.0, 1.0, "plucky", "PLUCKY" },
        // On the band's edges nothing departs.
        { 0.034, 7.82, 0.7, "even", "EVEN" },
        { 0.118, 4.65, 1.71, "even", "EVEN" },
    };
    for (const auto& f : faelle)
    {
        EXPECT_EQ (kvo::web::klangMerkmale (f.hell, f.zupf, f.bewegung), f.merkmal) << f.hell << " " << f.zupf;
        EXPECT_EQ (kvo::web::klangGruppe (f.hell, f.zupf, f.bewegung), f.gruppe) << f.hell << " " << f.zupf;
    }
}

// A library sound previews through preview player B without touching the slots; no name stops it.
TEST_F (BrueckePlaetze, OneShotVorhoerenSpieltUndStoppt)
{
    const auto wav = wavBytes();
    const auto datei = wurzel->wurzel.getChildFile ("Perc/hat.wav");
    datei.getParentDirectory().createDirectory();
    datei.replaceWithData (wav.getData(), wav.getSize());
    bruecke->bibliothekIndex[kvo::web::Bruecke::bibliothekSchluessel ("nutzer", "PERC", "hat.wav")] = datei;
    // The block starts silent, so any level measured afterwards comes from the preview player.
    const auto block = [this] {
        juce::AudioBuffer<float> b (2, 512);
        b.clear();
        prozessor->audioseite().ausgabe().vorhoerSchacht.verarbeite (b, 1.0f);
        return b.getMagnitude (0, 512);
    };

    seite (R"({"typ":"oneShotVorhoeren","name":"hat.wav","quelle":"nutzer","kategorie":"Perc"})");
    EXPECT_EQ (hinweis(), "");
    EXPECT_GT (block(), 0.01f);
    EXPECT_EQ (prozessor->oneShots().anzeige()->anzahl, 0);

    seite (R"({"typ":"oneShotVorhoeren"})");
    // Stopping fades instead of cutting, so three blocks of 512 samples pass before exact silence
    // is demanded.
    for (int i = 0; i < 3; ++i)
        block(); // the fade-out
    EXPECT_EQ (block(), 0.0f);

    seite (R"({"typ":"oneShotVorhoeren","name":"tom.wav","quelle":"nutzer","kategorie":"Perc"})");
    EXPECT_EQ (hinweis(), "Unknown one-shot: tom.wav");
    const auto kaputt = wurzel->wurzel.getChildFile ("kaputt.wav");
    kaputt.replaceWithText ("kein Klang");
    // The broken file has to be in the index, otherwise the lookup would already fail and the
    // loader would never see it.
    bruecke->bibliothekIndex[kvo::web::Bruecke::bibliothekSchluessel ("nutzer", "PERC", "kaputt.wav")] = kaputt;
    seite (R"({"typ":"oneShotVorhoeren","name":"kaputt.wav","quelle":"nutzer","kategorie":"Perc"})");
    EXPECT_TRUE (hinweis().contains ("kaputt.wav")) << hinweis();
    EXPECT_EQ (block(), 0.0f);
}

// A waiting preset load holds off while the processor preloads its one-shots, then loads through
// the processor and names what is missing.
TEST_F (BrueckePlaetze, WartendesPresetLaedtNachDemVorladen)
{
    const auto wav = wavBytes();
    const auto da = wurzel->wurzel.getChildFile ("da.wav");
    da.replaceWithData (wav.getData(), wav.getSize());
    const auto weg = wurzel->wurzel.getChildFile ("weg.wav");
    kvo::preset::PresetInhalt inhalt;
    inhalt.samples = { { 1, "user:" + da.getFullPathName(), da.getFullPathName(), "da.wav" },
                       { 2, "user:" + weg.getFullPathName(), weg.getFullPathName(), "weg.wav" } };
    const auto preset = wurzel->wurzel.getChildFile ("WARTET.vorna");
    kvo::preset::SpeicherBericht geschrieben;
    kvo::preset::schreibeDatei (geschrieben, preset, inhalt, {}, {}, "1.0.1", true);
    ASSERT_TRUE (geschrieben.ok) << geschrieben.fehler;

    prozessor->vorlader().vorladen (preset);
    // If the preload were not running at this point, the first tick would load at once and the
    // waiting could not be observed.
    ASSERT_TRUE (prozessor->vorlader().vorladenLaeuft());
    // Puts the bridge into the waiting state by hand, without the page's load command and its
    // announcement.
    bruecke->presetWartet = true;
    bruecke->presetPfad = preset;
    bruecke->presetSeit = uhr;
    uhr += 100.0;
    bruecke->takt (false);
    EXPECT_TRUE (bruecke->presetWartet) << "waits for the preload";
    EXPECT_TRUE (prozessor->presetVerwaltung().presetDatei().isEmpty());

    // The preload runs in real time while uhr stands still at 100 ms after the start. So the load
    // in the next tick is due to the preload's end and not to the 4000 ms limit.
    ASSERT_TRUE (testhilfe::warteAuf ("the preload's end", [&] { return ! prozessor->vorlader().vorladenLaeuft(); },
                                      [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); },
                                      testhilfe::warteGrenzeMs (20000.0)));
    bruecke->takt (false);
    EXPECT_FALSE (bruecke->presetWartet);
    EXPECT_EQ (prozessor->presetVerwaltung().presetDatei(), preset.getFullPathName());
    EXPECT_TRUE (prozessor->oneShots().anzeige()->plaetze[0].geladen);
    EXPECT_EQ (hinweis(), "1 one-shot(s) missing.");
}
