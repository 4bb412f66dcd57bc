// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "content/EbenenAudio.h"
#include "content/OneShotTesthilfe.h"
#include "content/PresetDatei.h"
#include "content/PresetTesthilfe.h"
#include "content/Zwischendatei.h"

#include "Kern/Stimmen/Pufferpruefung.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace kvo::preset;
using testhilfe::ebene;

// Checks the preset writer and reader on real files: round trip, naming rules, failed, killed and
// parallel saves, and damaged input. Most tests take an `Umgebung`, save `beispiel()` through
// `speichere`, change the file on disk with `aendere` and read it back with `lesen` into a
// `PresetInhalt` and a `LadeBericht`. The writer passes its step numbers to a callback; returning
// true makes that step fail, and the callback can also kill or hold the process there. `abbild`
// and `reste` then show what is left on disk.
juce::ValueTree spurenBaum()
{
    juce::ValueTree spuren ("Spuren");
    spuren.setProperty ("ausgang", 0.8, nullptr);
    for (int s = 0; s < 5; ++s)
    {
        juce::ValueTree spur ("Spur" + juce::String (s));
        spur.setProperty ("loop", s % 2, nullptr);
        // Runs from -2 to 2, so negative numbers and zero go through the file as well.
        spur.setProperty ("okt", s - 2, nullptr);
        spur.setProperty ("von", 0.1 * s, nullptr);
        spur.setProperty ("mute", s == 3 ? 1 : 0, nullptr);
        spuren.appendChild (spur, nullptr);
    }
    return spuren;
}

// Nested trees with childless nodes (`Teil`, `Verlauf`), because the round trip compares with
// `isEquivalentTo`, which also notices a lost empty child or a changed order.
juce::ValueTree motorBaum()
{
    juce::ValueTree rekursion ("Rekursion");
    rekursion.setProperty ("kobbelSaat", 12345, nullptr);
    juce::ValueTree rezepte ("Rezepte");
    juce::ValueTree r ("R");
    r.setProperty ("spur", 1, nullptr);
    r.setProperty ("ebene", 3, nullptr);
    r.appendChild (juce::ValueTree ("Teil"), nullptr);
    rezepte.appendChild (r, nullptr);
    rekursion.appendChild (juce::ValueTree ("Verlauf"), nullptr);
    rekursion.appendChild (rezepte, nullptr);
    return rekursion;
}

PresetInhalt beispiel()
{
    PresetInhalt inhalt;
    inhalt.meta.name = "Nebelhorn";
    inhalt.meta.author = "Tester";
    inhalt.meta.category = "Pad";
    // The `&` and `<` have to be escaped in the XML and come back unchanged.
    inhalt.meta.description = "lang & <weich>";
    inhalt.meta.kobbelArt = 4;
    inhalt.meta.kobbelVariante = 2;
    inhalt.meta.kobbelStufe = 1;
    inhalt.meta.kobbelSelten = true;
    inhalt.meta.motor = "m7";
    inhalt.meta.typ = "AMBIENT";
    // One reference below the factory folder and one to a user's own path: the save report is
    // expected to count the second as lying outside.
    inhalt.samples = { { 1, "factory:Drums/kick.wav", "/werk/Drums/kick.wav", "kick.wav" },
                       { 3, "user:/home/x/snare.wav", "/home/x/snare.wav", "snare.wav" } };
    // The seed is above the largest signed 32-bit value, so a detour through a signed number with
    // clamping would change it.
    inhalt.ebenen.push_back (ebene ("gewaehlt", 4, 0xfedcba98u));
    // With the last argument set, this layer is expected as a .wav file; the layers without it
    // become .flac.
    inhalt.ebenen.push_back (ebene ("favorit", 2, 7, -1, true));
    inhalt.ebenen.push_back (ebene ("spur", 3, 8, 2));
    inhalt.motor = motorBaum();
    return inhalt;
}

// The order of the members matters: `datei` is built from `temp`, so `temp` must come first. The
// folder `Presets` does not exist yet, which leaves its creation to the first save.
struct Umgebung
{
    testhilfe::TempOrdner temp;
    juce::File datei = temp.datei ("Presets").getChildFile ("Nebelhorn.vorna");
    testhilfe::ParameterProzessor prozessor;
};

// Without the optional arguments this is a plain save that may not replace an existing file and is
// not disturbed. The report is returned even when the save failed, so callers have to look at
// `ok`.
SpeicherBericht speichere (Umgebung& u, const PresetInhalt& inhalt, bool ueberschreiben = false,
                           const SchreibStoerung& stoerung = {})
{
    SpeicherBericht bericht;
    schreiben (bericht, u.datei, u.prozessor.zustand, inhalt, "1.0.1", ueberschreiben, stoerung);
    return bericht;
}

// Every file below the folder with its bytes, to show that nothing changed.
std::map<juce::String, juce::MemoryBlock> abbild (const juce::File& ordner)
{
    std::map<juce::String, juce::MemoryBlock> bild;
    // Paths are relative to `ordner`, so the images of a folder before and after it was renamed
    // can be compared. Folders themselves are not recorded: an empty one left behind does not show
    // here, which is why `reste` looks for folders too.
    for (const auto& f : ordner.findChildFiles (juce::File::findFiles, true))
        f.loadFileAsData (bild[f.getRelativePathFrom (ordner)]);
    return bild;
}

// Rewrites a written preset's XML.
void aendere (const juce::File& datei, const std::function<void (juce::XmlElement&)>& wie)
{
    // Parses and rewrites the file in place, past the preset writer, so neither checksums nor
    // audio files are adapted to the change. A failed ASSERT ends this helper but not the calling
    // test.
    auto xml = juce::XmlDocument::parse (datei);
    ASSERT_NE (xml, nullptr);
    wie (*xml);
    ASSERT_TRUE (xml->writeTo (datei));
}

// Counts in file order; for `beispiel()` 0 is the chosen layer, 1 the favourite and 2 the track
// layer. The file must have an `Ebenen` element, as nothing is checked here.
juce::XmlElement* ebeneNr (juce::XmlElement& wurzel, int n) { return wurzel.getChildByName ("Ebenen")->getChildElement (n); }

TEST (PresetDatei, RundreiseHaeltAlles)
{
    Umgebung u;
    auto& zustand = u.prozessor.zustand;
    zustand.state.appendChild (spurenBaum(), nullptr);
    // A fixed seed gives the same parameter values on each run, so a failure can be repeated.
    juce::Random zufall (99);
    std::map<juce::String, float> werte;
    for (auto* p : u.prozessor.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (r, nullptr);
        r->setValueNotifyingHost (zufall.nextFloat());
        // Read back from the parameter instead of keeping the random number: a stepped parameter
        // may have snapped to another value, and that one is what the file must hold.
        werte[r->getParameterID()] = r->convertFrom0to1 (r->getValue());
    }
    // The map is keyed by ID, so two parameters sharing an ID would also make this count fall
    // short.
    ASSERT_EQ (werte.size(), 81u);

    const auto inhalt = beispiel();
    const auto bericht = speichere (u, inhalt);
    ASSERT_TRUE (bericht.ok) << bericht.fehler;
    EXPECT_EQ (bericht.verweise, 2);
    EXPECT_EQ (bericht.ausserhalb, 1);
    EXPECT_EQ (bericht.ausserhalbNamen, juce::StringArray ("snare.wav"));
    EXPECT_EQ (bericht.ebenen, 3);
    EXPECT_GT (bericht.bytes, 0);

    const auto text = u.datei.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CRLF pairs are gone no line feed may remain, which rules out mixed line ends.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto audio = vornaAudioOrdner (u.datei);
    EXPECT_TRUE (audio.getChildFile ("gewaehlt_E004.flac").existsAsFile());
    EXPECT_TRUE (audio.getChildFile ("favorit1_E002.wav").existsAsFile());
    // Tracks count from 0 in memory but from 1 in file names: track 2 becomes `spur3`.
    EXPECT_TRUE (audio.getChildFile ("spur3_E003.flac").existsAsFile());

    // A second processor still has its own starting values, so a value the reader failed to set
    // cannot pass as one that was saved.
    testhilfe::ParameterProzessor anderer;
    LadeBericht lade;
    PresetInhalt gelesen;
    lesen (lade, u.datei, anderer.zustand, gelesen);
    ASSERT_TRUE (lade.ok) << lade.fehler;
    EXPECT_TRUE (lade.warnung.isEmpty());
    EXPECT_EQ (lade.fileFormat, 2);
    EXPECT_EQ (lade.schemaVersion, 1);
    EXPECT_EQ (lade.pluginVersion, "1.0.1");
    EXPECT_TRUE (lade.ebenenProbleme.isEmpty()) << lade.ebenenProbleme.joinIntoString ("; ");

    const auto& m = gelesen.meta;
    EXPECT_EQ (m.name, "Nebelhorn");
    EXPECT_EQ (m.author, "Tester");
    EXPECT_EQ (m.description, "lang & <weich>");
    // `beispiel()` sets neither a date nor a uuid, so both must come from the writer.
    EXPECT_EQ (m.created, juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));
    const auto teile = juce::StringArray::fromTokens (m.uuid, "-", "");
    ASSERT_EQ (teile.size(), 5);
    // The group lengths of a uuid in text form, 32 hex digits in all; capitals are not accepted.
    const int laengen[] { 8, 4, 4, 4, 12 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (teile[i].length(), laengen[i]);
        EXPECT_TRUE (teile[i].containsOnly ("0123456789abcdef")) << m.uuid;
    }
    EXPECT_EQ (m.motor, "m7");
    EXPECT_EQ (m.typ, "AMBIENT");
    EXPECT_EQ (m.kobbelArt, 4);
    EXPECT_EQ (m.kobbelVariante, 2);
    EXPECT_EQ (m.kobbelStufe, 1);
    EXPECT_TRUE (m.kobbelSelten);

    ASSERT_EQ (gelesen.samples.size(), 2u);
    EXPECT_EQ (gelesen.samples[1].slot, 3);
    EXPECT_EQ (gelesen.samples[1].ref, "user:/home/x/snare.wav");
    EXPECT_EQ (gelesen.samples[0].abs, "/werk/Drums/kick.wav");
    EXPECT_EQ (gelesen.samples[0].name, "kick.wav");

    ASSERT_EQ (gelesen.ebenen.size(), 3u);
    EXPECT_EQ (lade.ebenenGeladen, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto &vorher = inhalt.ebenen[i], &nachher = gelesen.ebenen[i];
        SCOPED_TRACE (vorher.role);
        EXPECT_EQ (nachher.role, vorher.role);
        EXPECT_EQ (nachher.level, vorher.level);
        EXPECT_EQ (nachher.seed, vorher.seed);
        EXPECT_EQ (nachher.proposal, vorher.proposal);
        // The track is kept for the role `spur` alone; the other roles come back with -1, whatever
        // the layer held.
        EXPECT_EQ (nachher.track, vorher.role == "spur" ? vorher.track : -1);
        EXPECT_EQ (nachher.rate, 48000.0);
        EXPECT_EQ (nachher.checksum, kvo::audioPruefwert (*vorher.audio));
        // Computed anew from the decoded samples. Together with the line above, this shows that
        // the audio itself survived the file and not just its stored checksum.
        EXPECT_EQ (kvo::audioPruefwert (*nachher.audio), nachher.checksum);
    }

    EXPECT_TRUE (gelesen.motor.isEquivalentTo (inhalt.motor));
    EXPECT_TRUE (anderer.zustand.state.getChildWithName ("Spuren").isEquivalentTo (spurenBaum()));
    EXPECT_EQ (lade.parameterGesetzt, 81);
    EXPECT_TRUE (lade.standardParameter.isEmpty());
    for (auto* p : anderer.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        const float soll = werte[r->getParameterID()];
        // The tolerance grows with the value: 0.02 for a value of 2000, but never less than
        // 0.00001, so values near zero are not held to an impossible precision.
        EXPECT_NEAR (r->convertFrom0to1 (r->getValue()), soll, 1.0e-5f * std::max (1.0f, std::abs (soll)))
            << r->getParameterID();
    }
}

TEST (PresetDatei, SchreiberRegeln)
{
    // Over an existing file without permission: the text and not a byte changed.
    {
        Umgebung u;
        ASSERT_TRUE (speichere (u, beispiel()).ok);
        // Taken before the refused save. The changed author below makes sure that a save which
        // went through anyway would alter the bytes.
        const auto vorher = abbild (u.temp.ordner);
        auto anders = beispiel();
        anders.meta.author = "jemand";
        const auto bericht = speichere (u, anders);
        EXPECT_FALSE (bericht.ok);
        EXPECT_EQ (bericht.fehler, "File exists: " + u.datei.getFullPathName());
        EXPECT_EQ (abbild (u.temp.ordner), vorher);
        // The same content goes through once overwriting is allowed, so it was the missing
        // permission that stopped it.
        EXPECT_TRUE (speichere (u, anders, true).ok);
    }
    // Two chosen layers write the first; favourites count 1..3 in vector order; empty layers
    // are neither written nor listed.
    Umgebung u;
    PresetInhalt inhalt;
    inhalt.ebenen.push_back (ebene ("gewaehlt", 5, 1));
    inhalt.ebenen.push_back (ebene ("gewaehlt", 6, 2));
    inhalt.ebenen.push_back (ebene ("favorit", 9, 3));
    // Stands between favourites 9 and 2. If it took a number, level 2 would become `favorit3`;
    // expected is `favorit2`.
    auto leer = ebene ("favorit", 1, 4);
    leer.audio = testhilfe::ton (juce::AudioBuffer<float> (2, 0));
    inhalt.ebenen.push_back (leer);
    inhalt.ebenen.push_back (ebene ("favorit", 2, 5));
    inhalt.ebenen.push_back (ebene ("favorit", 7, 6));
    const auto bericht = speichere (u, inhalt);
    ASSERT_TRUE (bericht.ok) << bericht.fehler;
    // Six layers went in; the second chosen one and the empty one are dropped.
    EXPECT_EQ (bericht.ebenen, 4);
    auto xml = juce::XmlDocument::parse (u.datei);
    ASSERT_NE (xml, nullptr);
    juce::StringArray dateien;
    for (const auto* e : xml->getChildByName ("Ebenen")->getChildIterator())
        dateien.add (e->getStringAttribute ("file"));
    EXPECT_EQ (dateien.joinIntoString (" "), "gewaehlt_E005.flac favorit1_E009.flac favorit2_E002.flac favorit3_E007.flac");
    // Counts the files on disk as well, so a dropped layer cannot leave audio that the XML does
    // not mention.
    EXPECT_EQ (vornaAudioOrdner (u.datei).getNumberOfChildFiles (juce::File::findFiles), 4);
    // Meta defaults: the file's name, RANDOM, no creature.
    const auto* meta = xml->getChildByName ("Meta");
    EXPECT_EQ (meta->getStringAttribute ("name"), "Nebelhorn");
    EXPECT_EQ (meta->getStringAttribute ("typ"), "RANDOM");
    EXPECT_FALSE (meta->hasAttribute ("kobbelArt"));
    EXPECT_FALSE (meta->hasAttribute ("motor"));
    // Trees that were not given leave no element at all, not even an empty one.
    EXPECT_EQ (xml->getChildByName ("Spuren"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Motor"), nullptr);
}

TEST (PresetDatei, ZweiEbenenEinesNamensUeberschreibenSichNicht)
{
    // Two layers of one track and level would share a name: other audio gets a name of its own,
    // the same audio keeps the one file.
    Umgebung u;
    PresetInhalt inhalt;
    // The seeds 1, 2, 1 decide the audio: the second layer differs and gets the suffix `_2`, the
    // third equals the first and points to its file.
    inhalt.ebenen.push_back (ebene ("spur", 3, 1, 1));
    inhalt.ebenen.push_back (ebene ("spur", 3, 2, 1));
    inhalt.ebenen.push_back (ebene ("spur", 3, 1, 1));
    const auto bericht = speichere (u, inhalt);
    ASSERT_TRUE (bericht.ok) << bericht.fehler;
    auto xml = juce::XmlDocument::parse (u.datei);
    juce::StringArray dateien;
    for (const auto* e : xml->getChildByName ("Ebenen")->getChildIterator())
        dateien.add (e->getStringAttribute ("file"));
    EXPECT_EQ (dateien.joinIntoString (" "), "spur2_E003.flac spur2_E003_2.flac spur2_E003.flac");
    LadeBericht lade;
    PresetInhalt gelesen;
    lesen (lade, u.datei, u.prozessor.zustand, gelesen);
    // Three layers load from two files, so sharing a file costs no layer.
    EXPECT_EQ (lade.ebenenGeladen, 3) << lade.ebenenProbleme.joinIntoString ("; ");
}

// Sibling folders and files of unfinished saves.
juce::StringArray reste (const Umgebung& u)
{
    juce::StringArray namen;
    // Looks beside the preset and not into subfolders. Folders are included, since the audio of a
    // save is moved as a whole folder.
    for (const auto& o : u.datei.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        if (o.getFileName().contains (".neu-") || o.getFileName().contains (".alt-") || o.getFileName().contains (".tmp-"))
            namen.add (o.getFileName());
    return namen;
}

// The clock that judges leftovers, moved on for one scope.
struct SpaeterUhr
{
    // The shift equals the time a leftover must lie still, so files made a moment ago already
    // count as old. The destructor sets it back to 0 even when a failed ASSERT leaves the test
    // early, so later tests see the normal clock.
    SpaeterUhr() { kvo::datei::resteUhrVorstellen (kvo::datei::resteRuheMs); }
    ~SpaeterUhr() { kvo::datei::resteUhrVorstellen (0); }
};

// Makes one step of an overwriting save fail at a time. As the messages show, the steps run from
// making the folder (2) through layer audio (6) and XML (8) to moving the old audio aside (9),
// placing the new audio (10) and replacing the preset (11). A failure at 10 or 11 therefore has to
// undo moves already made.
TEST (PresetDatei, FehlerInJedemSchrittLaesstDasAlteStehen)
{
    const struct
    {
        int schritt;
        const char* text;
    } faelle[] {
        { 2, "Cannot create folder " }, { 6, "Writing failed: gewaehlt_E004.flac" }, { 8, "Cannot write " },
        { 9, "Old audio folder is in use: " }, { 10, "Cannot place audio folder " }, { 11, "Cannot replace " },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.schritt);
        Umgebung u;
        auto alt = beispiel();
        // The same file name as the new chosen layer, with other audio.
        alt.ebenen.resize (1);
        // Both saves write `gewaehlt_E004.flac`, but with different bytes. If the names differed,
        // new audio in the old one's place could go unnoticed.
        alt.ebenen[0].audio = testhilfe::ton (testhilfe::ebenenTon (1234));
        ASSERT_TRUE (speichere (u, alt).ok);
        const auto vorher = abbild (u.temp.ordner);
        // Returning true reports the step as failed; the other steps run normally.
        const auto bericht = speichere (u, beispiel(), true, [&] (int s) { return s == fall.schritt; });
        EXPECT_FALSE (bericht.ok);
        // Compares just the beginning, because some messages go on with a path in the temporary
        // folder.
        EXPECT_TRUE (bericht.fehler.startsWith (fall.text)) << bericht.fehler;
        EXPECT_EQ (abbild (u.temp.ordner), vorher);
        // Needed besides the image, which would not show an empty folder.
        EXPECT_TRUE (reste (u).isEmpty()) << reste (u).joinIntoString (" ");
    }
}

// Unlike a failed step, a killed process cannot clean up after itself. The old preset and its
// audio must survive anyway, at whichever step the save was cut off, even if the audio is no
// longer in its usual place.
TEST (PresetDatei, AbgebrochenesSpeichernVerliertNichts)
{
    for (int schritt : { 2, 6, 8, 9, 10, 11 })
    {
        SCOPED_TRACE (schritt);
        Umgebung u;
        auto alt = beispiel();
        // The same file name as the new chosen layer, with other audio.
        alt.ebenen.resize (1);
        alt.ebenen[0].audio = testhilfe::ton (testhilfe::ebenenTon (1234));
        ASSERT_TRUE (speichere (u, alt).ok);
        // The preset lies directly in the folder, so its relative path is its bare file name. `at`
        // throws if it is missing instead of adding an empty entry.
        const auto altesPreset = abbild (u.datei.getParentDirectory()).at (u.datei.getFileName());
        const auto alteAudio = abbild (vornaAudioOrdner (u.datei));

        // The child works on the same files with its own copy of the memory. SIGKILL ends it
        // without destructors, so `temp` stays for the parent and the half-done save is left as it
        // was.
        const auto kind = ::fork();
        ASSERT_GE (kind, 0);
        if (kind == 0)
        {
            SpeicherBericht b;
            schreiben (b, u.datei, u.prozessor.zustand, beispiel(), "1.0.1", true, [schritt] (int s) {
                if (s == schritt)
                    ::kill (::getpid(), SIGKILL);
                return false;
            });
            ::_exit (0);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (kind, &status, 0), kind);
        // If the step number never came up, the child would end with `_exit (0)` and fail here. A
        // step that no longer exists can thus not pass as survived.
        ASSERT_TRUE (WIFSIGNALED (status));

        juce::MemoryBlock jetzt;
        ASSERT_TRUE (u.datei.loadFileAsData (jetzt));
        // Holds for step 11 too: the callback runs before the new file takes the old one's place.
        EXPECT_EQ (jetzt, altesPreset);
        const auto audio = vornaAudioOrdner (u.datei);
        juce::StringArray alte;
        for (const auto& r : reste (u))
            if (r.contains (".alt-"))
                alte.add (r);
        // The old audio may be in one of two places: still in its own folder, or set aside whole
        // in one `.alt-` folder. After step 9 the folder with the usual name may already hold the
        // new audio, so an `.alt-` folder takes precedence.
        if (audio.isDirectory() && alte.isEmpty())
            EXPECT_EQ (abbild (audio), alteAudio);
        else
        {
            ASSERT_EQ (alte.size(), 1);
            EXPECT_EQ (abbild (u.datei.getSiblingFile (alte[0])), alteAudio);
        }

        // The old preset loads with its layer. A save right away leaves what the killed one left
        // (it might be a save running elsewhere); a save once that has lain still clears it.
        LadeBericht lade;
        PresetInhalt gelesen;
        // The layer has to load even where its audio lies in the folder set aside, so reading must
        // not depend on a later save to put things right.
        lesen (lade, u.datei, u.prozessor.zustand, gelesen);
        ASSERT_TRUE (lade.ok);
        EXPECT_EQ (lade.ebenenGeladen, 1) << lade.ebenenProbleme.joinIntoString ("; ");
        const auto liegen = reste (u);
        // Killed at step 2, the save has not yet created anything beside the preset; from step 6
        // on something is left.
        EXPECT_EQ (liegen.isEmpty(), schritt == 2) << liegen.joinIntoString (" ");
        EXPECT_TRUE (speichere (u, gelesen, true).ok);
        EXPECT_EQ (reste (u), liegen);
        // Lives until the end of this pass, so the next step starts with the normal clock again.
        const SpaeterUhr spaeter;
        EXPECT_TRUE (speichere (u, gelesen, true).ok);
        EXPECT_TRUE (reste (u).isEmpty()) << reste (u).joinIntoString (" ");
    }
}

TEST (PresetDatei, ListeRaeumtAltesAufUndStoertLaufendesSpeichernNicht)
{
    Umgebung u;
    ASSERT_TRUE (speichere (u, beispiel()).ok);
    // Just the first folder is given; the other two places stay empty, so the list below counts
    // this folder's presets and no others.
    const auto ordner = PresetOrdner { u.datei.getParentDirectory(), {}, {} };

    // A save in another process, held just before it puts its file in place.
    int weiter[2], bereit[2];
    // Two pipes keep the processes in step: through `bereit` the child says that it has reached
    // step 11, through `weiter` the parent lets it go on. Both must exist before the fork, so that
    // both sides hold them.
    ASSERT_EQ (::pipe (weiter), 0);
    ASSERT_EQ (::pipe (bereit), 0);
    const auto kind = ::fork();
    ASSERT_GE (kind, 0);
    if (kind == 0)
    {
        SpeicherBericht b;
        auto inhalt = beispiel();
        inhalt.meta.author = "Anderer";
        schreiben (b, u.datei, u.prozessor.zustand, inhalt, "1.0.1", true, [&] (int s) {
            if (s == 11)
            {
                char c = 0;
                (void) ! ::write (bereit[1], "x", 1);
                (void) ! ::read (weiter[0], &c, 1);
            }
            return false;
        });
        ::_exit (b.ok ? 0 : 1);
    }
    char c = 0;
    // Waits until the child stands at step 11. Looking for leftovers earlier would depend on how
    // fast it runs.
    ASSERT_EQ (::read (bereit[0], &c, 1), 1);
    const auto waehrend = reste (u);
    ASSERT_EQ (waehrend.size(), 2) << waehrend.joinIntoString (" "); // its XML and the old audio aside

    // A list of the folder and the save of a neighbour leave it alone.
    EXPECT_EQ (presetDateienListen (ordner).size(), 1u);
    auto nachbar = beispiel();
    SpeicherBericht b;
    // A save in the same folder also clears leftovers, so it could take the files away from the
    // save that is being held.
    schreibeDatei (b, u.datei.getSiblingFile ("Nachbar.vorna"), nachbar, {}, {}, "1.0.1", false);
    EXPECT_TRUE (b.ok) << b.fehler;
    EXPECT_EQ (reste (u), waehrend);

    ASSERT_EQ (::write (weiter[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ (::waitpid (kind, &status, 0), kind);
    // The child exits with 0 only if its own save reported success, so it was able to finish with
    // the files it had set aside.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    LadeBericht lade;
    PresetInhalt gelesen;
    lesen (lade, u.datei, u.prozessor.zustand, gelesen);
    // The held save wins with its author and its three layers, which shows that neither the list
    // nor the neighbour damaged it.
    EXPECT_EQ (gelesen.meta.author, "Anderer");
    EXPECT_EQ (lade.ebenenGeladen, 3) << lade.ebenenProbleme.joinIntoString ("; ");
    for (const int f : { weiter[0], weiter[1], bereit[0], bereit[1] })
        ::close (f);

    // XML that a killed save left: a list removes it once it has lain still.
    const auto halb = u.datei.getSiblingFile ("Halb.vorna.tmp-0badc0de");
    // Made by hand with the name pattern of a temporary XML; no process is working on it.
    ASSERT_TRUE (halb.replaceWithText ("<VornaPreset"));
    // Still too fresh to be told from a running save, so the first list has to leave it.
    presetDateienListen (ordner);
    EXPECT_TRUE (halb.existsAsFile());
    const SpaeterUhr spaeter;
    presetDateienListen (ordner);
    EXPECT_FALSE (halb.existsAsFile());
}

TEST (PresetDatei, LeserTabelle)
{
    const auto mitText = [] (const juce::String& text) {
        // `text` is captured by value: the returned function is stored in the table and runs long
        // after this call has ended.
        return [text] (const juce::File& f) { f.replaceWithText (text); };
    };
    const auto geaendert = [] (std::function<void (juce::XmlElement&)> wie) {
        return [wie] (const juce::File& f) { aendere (f, wie); };
    };
    const struct
    {
        const char* was;
        std::function<void (const juce::File&)> vorbereiten;
        const char* fehler; // empty: loads
        const char* warnung;
    } faelle[] {
        { "keine Datei", [] (const juce::File& f) { f.deleteFile(); }, "File not found: ", "" },
        { "kein XML", mitText ("kein <xml"), "Not a VORNA! preset: Nebelhorn.vorna", "" },
        { "andere Wurzel", mitText ("<VORNABIBLIOTHEK fileFormat=\"2\"/>"), "Not a VORNA! preset: Nebelhorn.vorna", "" },
        { "DTD", mitText ("<!DOCTYPE a [<!ENTITY x \"y\">]><VornaPreset fileFormat=\"2\">&x;</VornaPreset>"),
          "Not a VORNA! preset: Nebelhorn.vorna", "" },
        { "ohne fileFormat", geaendert ([] (juce::XmlElement& x) { x.removeAttribute ("fileFormat"); }),
          "Preset without version - not safe to load.", "" },
        { "fileFormat 0", geaendert ([] (juce::XmlElement& x) { x.setAttribute ("fileFormat", 0); }),
          "Preset without version - not safe to load.", "" },
        { "fileFormat 3", geaendert ([] (juce::XmlElement& x) { x.setAttribute ("fileFormat", 3); }), "",
          "Preset from a newer version (file v3) - unknown parts are skipped." },
    };
    // Each case starts from a freshly saved, valid preset and then spoils it, so what the case
    // changes is the sole reason for the outcome.
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.was);
        Umgebung u;
        ASSERT_TRUE (speichere (u, beispiel()).ok);
        fall.vorbereiten (u.datei);
        auto& zustand = u.prozessor.zustand;
        // The processor gets a `Spuren` tree and a parameter value of its own before the load.
        // Without them, a refused file that cleared or reset something would go unnoticed.
        zustand.state.appendChild (spurenBaum(), nullptr);
        auto* saat = zustand.getParameter ("smp_wurzel");
        saat->setValueNotifyingHost (0.25f);
        const auto wert = saat->getValue();

        LadeBericht lade;
        PresetInhalt gelesen;
        // A mark from before the load. A refused file must still empty the result, so old content
        // cannot be taken for the content of the file.
        gelesen.meta.author = "vorher";
        lesen (lade, u.datei, zustand, gelesen);
        // `*fall.fehler != 0` tests the first character, so it is true exactly when the case
        // expects an error message.
        EXPECT_EQ (gelesen.meta.author, juce::String (*fall.fehler != 0 ? "" : "Tester"));
        EXPECT_EQ (lade.warnung, fall.warnung);
        if (*fall.fehler != 0)
        {
            EXPECT_FALSE (lade.ok);
            EXPECT_TRUE (lade.fehler.startsWith (fall.fehler)) << lade.fehler;
            // A refused file leaves the processor alone.
            EXPECT_EQ (saat->getValue(), wert);
            EXPECT_TRUE (zustand.state.getChildWithName ("Spuren").isValid());
        }
        else
        {
            EXPECT_TRUE (lade.ok) << lade.fehler;
            // A newer file format is a warning and no error: format 3 loads with its three layers.
            EXPECT_EQ (lade.ebenenGeladen, 3);
        }
    }
}

// Spoils the chosen layer in one way per case, in the XML or in the audio folder. The load itself
// must succeed, with one line about that layer and the other two intact.
TEST (PresetDatei, EbenenProblemeHaltenDasLadenNichtAuf)
{
    const struct
    {
        const char* was;
        std::function<void (juce::XmlElement&, const juce::File& audio)> wie;
        const char* problem;
    } faelle[] {
        { "Schraegstrich", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->setAttribute ("file", "a/b.flac"); },
          "Level 4: invalid file name" },
        { "Rueckstrich", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->setAttribute ("file", "a\\b.flac"); },
          "Level 4: invalid file name" },
        { "Doppelpunkt", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->setAttribute ("file", "C:b.flac"); },
          "Level 4: invalid file name" },
        { "Punkt vorn", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->setAttribute ("file", "..flac"); },
          "Level 4: invalid file name" },
        { "leer", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->removeAttribute ("file"); },
          "Level 4: invalid file name" },
        { "fehlt", [] (juce::XmlElement&, const juce::File& a) { a.getChildFile ("gewaehlt_E004.flac").deleteFile(); },
          "Level 4: audio file missing (" },
        { "Pruefwert", [] (juce::XmlElement& x, const juce::File&) { ebeneNr (x, 0)->setAttribute ("checksum", "12ab"); },
          "Level 4: audio file was changed (checksum differs) - not used" },
        { "kaputt", [] (juce::XmlElement&, const juce::File& a) { a.getChildFile ("gewaehlt_E004.flac").replaceWithText ("fLaC kaputt"); },
          "Level 4: Cannot read gewaehlt_E004.flac" },
    };
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.was);
        Umgebung u;
        ASSERT_TRUE (speichere (u, beispiel()).ok);
        // The callback gets both the XML and the audio folder, so a case can damage either; the
        // audio is changed while the XML is open, before it is written back.
        aendere (u.datei, [&] (juce::XmlElement& x) { fall.wie (x, vornaAudioOrdner (u.datei)); });
        LadeBericht lade;
        PresetInhalt gelesen;
        lesen (lade, u.datei, u.prozessor.zustand, gelesen);
        ASSERT_TRUE (lade.ok) << lade.fehler;
        ASSERT_EQ (lade.ebenenProbleme.size(), 1);
        EXPECT_TRUE (lade.ebenenProbleme[0].startsWith (fall.problem)) << lade.ebenenProbleme[0];
        EXPECT_EQ (lade.ebenenGeladen, 2);
        ASSERT_EQ (gelesen.ebenen.size(), 2u);
        // The bad layer is left out and not kept as an empty entry, so the favourite moves up to
        // index 0.
        EXPECT_EQ (gelesen.ebenen[0].role, "favorit");
    }
}

// A level's seed keeps its low 32 bits as written; a digit run longer than any integer is read
// without overflowing (it once went through JUCE's reader, which overflows there).
TEST (PresetDatei, SaatDerEbeneAusJedemText)
{
    const struct
    {
        const char* text;
        std::uint32_t saat;
    } faelle[] {
        { "4294967295", 0xffffffffu }, { "-1", 0xffffffffu }, { "4294967296", 0u }, { " 17", 17u },
        { "99999999999999999999999999999", 0x9fffffffu }, { "abc", 0u },
    };
    // The expected seed is the number modulo 2^32: 4294967296 gives 0 and -1 gives 0xffffffff. The
    // 29 nines are 10^29 - 1; 10^29 leaves 0xa0000000, less one is 0x9fffffff. A leading space is
    // skipped, and text without digits gives 0.
    for (const auto& fall : faelle)
    {
        SCOPED_TRACE (fall.text);
        Umgebung u;
        ASSERT_TRUE (speichere (u, beispiel()).ok);
        aendere (u.datei, [&] (juce::XmlElement& x) { ebeneNr (x, 0)->setAttribute ("seed", fall.text); });
        LadeBericht lade;
        PresetInhalt gelesen;
        lesen (lade, u.datei, u.prozessor.zustand, gelesen);
        ASSERT_TRUE (lade.ok) << lade.fehler;
        ASSERT_FALSE (gelesen.ebenen.empty());
        EXPECT_EQ (gelesen.ebenen[0].seed, fall.saat);
    }
}

// Puts many oddities into one file, and the load must still succeed without reporting a layer
// problem. Each is checked separately below: shared audio, an unusable track, missing, unknown and
// unreadable parameters, no `Spuren` and an empty name.
TEST (PresetDatei, LeserRegeln)
{
    Umgebung u;
    auto inhalt = beispiel();
    ASSERT_TRUE (speichere (u, inhalt).ok);
    aendere (u.datei, [] (juce::XmlElement& x) {
        // A second chosen layer with the first one's audio under a name whose file is damaged:
        // the audio comes from the cache, the file is never read.
        auto* zweite = new juce::XmlElement (*ebeneNr (x, 0));
        // The copied element keeps the checksum of the first layer, and that is what lets the
        // reader find the audio it has already decoded.
        zweite->setAttribute ("file", "zweite.flac");
        zweite->setAttribute ("level", 8);
        // The parent element takes ownership of the new one, so it must not be deleted here.
        x.getChildByName ("Ebenen")->addChildElement (zweite);
        // A spur layer on track 7 is passed over without a word.
        auto* spur = new juce::XmlElement (*ebeneNr (x, 2));
        spur->setAttribute ("track", 7);
        x.getChildByName ("Ebenen")->addChildElement (spur);
        auto* params = x.getChildByName ("Parameters");
        // `true` deletes the removed element as well; otherwise it would have to be freed here.
        params->removeChildElement (params->getChildByAttribute ("id", "mix_release"), true);
        auto* fremd = params->createNewChildElement ("PARAM");
        fremd->setAttribute ("id", "xyz_alt");
        fremd->setAttribute ("value", 1);
        // Converts to a number in many readers, but must not reach the processor as a parameter
        // value.
        params->getChildByAttribute ("id", "smp_wurzel")->setAttribute ("value", "nan");
        x.removeChildElement (x.getChildByName ("Spuren"), true);
        x.getChildByName ("Meta")->setAttribute ("name", "");
    });
    vornaAudioOrdner (u.datei).getChildFile ("zweite.flac").replaceWithText ("kein FLAC");

    auto& zustand = u.prozessor.zustand;
    zustand.state.appendChild (spurenBaum(), nullptr);
    // Moved to 0.9 beforehand, so that a parameter the reader merely left alone does not look like
    // one it reset to its default.
    zustand.getParameter ("mix_release")->setValueNotifyingHost (0.9f);
    zustand.getParameter ("smp_wurzel")->setValueNotifyingHost (0.9f);
    LadeBericht lade;
    PresetInhalt gelesen;
    lesen (lade, u.datei, zustand, gelesen);
    ASSERT_TRUE (lade.ok);
    EXPECT_TRUE (lade.ebenenProbleme.isEmpty()) << lade.ebenenProbleme.joinIntoString ("; ");
    ASSERT_EQ (gelesen.ebenen.size(), 4u);
    // A second chosen layer is kept as a favourite and follows the three original layers. The
    // layer on track 7 is missing, which makes 4 and not 5.
    EXPECT_EQ (gelesen.ebenen[3].role, "favorit");
    EXPECT_EQ (gelesen.ebenen[3].level, 8);
    EXPECT_EQ (kvo::audioPruefwert (*gelesen.ebenen[3].audio), gelesen.ebenen[0].checksum);
    // One decoded copy for both: the same file, the same checksum.
    EXPECT_EQ (gelesen.ebenen[3].audio, gelesen.ebenen[0].audio);
    // The empty name in the file is replaced by the preset's file name.
    EXPECT_EQ (gelesen.meta.name, "Nebelhorn");
    EXPECT_EQ (lade.unbekannteParameter, juce::StringArray ("xyz_alt"));
    // Two causes end in the same list: a value that is not a number and an entry that is missing.
    EXPECT_EQ (lade.standardParameter, juce::StringArray ("smp_wurzel", "mix_release"));
    for (const char* id : { "smp_wurzel", "mix_release" })
    {
        auto* p = zustand.getParameter (id);
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << id;
    }
    // A file without `Spuren` also removes the tree the processor had before, so no track settings
    // of the last preset stay behind.
    EXPECT_FALSE (zustand.state.getChildWithName ("Spuren").isValid());
}

TEST (PresetDatei, MetaUndSamplesLesen)
{
    // Of the six samples two are usable. Slots 0 and 6 and the one without a slot are dropped for
    // their slot; slot 2 is dropped because it has neither `ref` nor `abs`.
    const auto xml = juce::parseXML (
        "<VornaPreset><Meta name=\"a\" kobbelArt=\"3\"/><Samples>"
        "<Sample slot=\"0\" ref=\"lib:x/a.wav\"/><Sample ref=\"lib:x/b.wav\"/><Sample slot=\"6\" abs=\"/c.wav\"/>"
        "<Sample slot=\"2\"/><Sample slot=\"5\" abs=\"/d.wav\" name=\"d\"/><Sample slot=\"1\" ref=\"lib:x/e.wav\"/>"
        "</Samples></VornaPreset>");
    ASSERT_NE (xml, nullptr);
    Meta meta;
    leseMeta (*xml, meta);
    EXPECT_EQ (meta.name, "a");
    // Attributes missing from the XML leave the defaults: RANDOM, step 0 and not rare.
    EXPECT_EQ (meta.typ, "RANDOM");
    EXPECT_EQ (meta.kobbelArt, 3);
    EXPECT_EQ (meta.kobbelStufe, 0);
    EXPECT_FALSE (meta.kobbelSelten);
    const auto samples = leseSamples (*xml);
    ASSERT_EQ (samples.size(), 2u);
    // The order of the file is kept, so slot 5 comes before slot 1. Its path in `abs` is enough
    // without a `ref`.
    EXPECT_EQ (samples[0].slot, 5);
    EXPECT_EQ (samples[0].abs, "/d.wav");
    EXPECT_EQ (samples[1].ref, "lib:x/e.wav");
}
} // namespace
