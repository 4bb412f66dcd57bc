// SPDX-License-Identifier: GPL-3.0-or-later
// Files from the page over the channel: single drops into Imports, their refusals and hints, the
// files of a dropped folder, the library intake after it and the group labels.
#include "BrueckeStand.h"

#include "content/OneShotBibliothek.h"
#include "webui/Oberflaeche.h"

using BrueckeDateien = BrueckeStand;

namespace
{
// Every file below root that does not lie below one of the allowed folders.
juce::StringArray fremdeDateien (const juce::File& wurzel, std::initializer_list<juce::File> erlaubt)
{
    // Walks the whole tree below the root. A file counts as allowed at any depth below one of the
    // folders, so subfolders need not be named.
    juce::StringArray fremd;
    for (const auto& e : juce::RangedDirectoryIterator (wurzel, true, "*", juce::File::findFiles))
    {
        bool drin = false;
        for (const auto& o : erlaubt)
            drin = drin || e.getFile().isAChildOf (o);
        if (! drin)
            fremd.add (e.getFile().getFullPathName());
    }
    return fremd;
}
} // namespace

TEST_F (BrueckeDateien, GleicheDateiEinmalAndereNebenanUndDieAnkunftZeigtAufSie)
{
    // Two tones give two different contents under one name, which is what decides between keeping
    // the stored file and storing a second one.
    const auto eins = wavBytes (440.0), zwei = wavBytes (660.0);
    fallenLassen ("kick.wav", eins);
    // Moves the test's clock on, so that a refreshed arrival can be told from the first one.
    uhr += 500.0;
    fallenLassen ("kick.wav", eins);
    EXPECT_EQ (imports().getNumberOfChildFiles (juce::File::findFiles), 1);
    ASSERT_EQ (bruecke->angekommen.count ("kick.wav"), 1u);
    EXPECT_EQ (bruecke->angekommen["kick.wav"].ankunft, uhr); // refreshed

    fallenLassen ("kick.wav", zwei);
    EXPECT_EQ (imports().getNumberOfChildFiles (juce::File::findFiles), 2);
    // The entry is kept under the dropped name but points to the file that was really written:
    // kick.wav is taken by other content, so the new one becomes kick2.wav.
    EXPECT_EQ (bruecke->angekommen["kick.wav"].datei, imports().getChildFile ("kick2.wav"));
    // The first file must still hold its own bytes after the second drop.
    juce::MemoryBlock alt;
    imports().getChildFile ("kick.wav").loadFileAsData (alt);
    EXPECT_EQ (alt, eins);
    EXPECT_EQ (hinweis(), "");
}

TEST_F (BrueckeDateien, AblehnungenMitIhremHinweisUndNieAusserhalbVonImports)
{
    const auto wav = wavBytes();
    const auto b64 = juce::Base64::toBase64 (wav.getData(), wav.getSize());
    struct Fall
    {
        juce::String name, daten, hinweis, gespeichert; // gespeichert: file name in Imports, "" for none
    };
    // An empty name or empty data is passed over without a hint. Characters that are unfit for a
    // file name are removed before the name is used or shown: "../x.wav" loses its slash and
    // becomes the plain name "..x.wav", and "a:b?.wav" becomes "ab.wav". A name that is only an
    // extension counts as no audio file.
    const Fall faelle[] {
        { "leer.wav", "", "", "" },
        { "", b64, "", "" },
        { "kick.wav", "====", "Could not read kick.wav.", "" },
        { "kick.wav", "kein base64!", "Could not read kick.wav.", "" },
        { "a.txt", b64, "a.txt is not an audio file.", "" },
        { ".wav", b64, ".wav is not an audio file.", "" },
        { "<img src=x>", b64, "img src=x is not an audio file.", "" },
        { "<img src=x>.wav", b64, "", "img src=x.wav" },
        { "\"zitat\".wav", b64, "", "zitat.wav" },
        { "../x.wav", b64, "", "..x.wav" },
        { "a:b?.wav", b64, "", "ab.wav" },
        { "~.wav", b64, "", "~.wav" },
    };
    for (const auto& f : faelle)
    {
        // Each case starts without a hint, or the text of the one before would still be there for
        // those that expect none.
        bruecke->hinweisText = {};
        fallenLassenText (f.name, f.daten);
        EXPECT_EQ (hinweis(), f.hinweis) << f.name;
        if (f.gespeichert.isNotEmpty())
        {
            // The path is joined by hand, because getChildFile takes a name that begins with "~"
            // for an absolute path and would look outside Imports.
            EXPECT_TRUE (juce::File (imports().getFullPathName() + "/" + f.gespeichert).existsAsFile()) << f.name;
        }
    }
    fallenLassenText (juce::String::repeatedString ("n", 200) + ".wav", b64);
    // Settings may be written during the test, so their folder is allowed beside Imports.
    const auto einstellungen = kvo::preset::datenOrdner().einstellungen;
    EXPECT_TRUE (fremdeDateien (wurzel->wurzel, { imports(), einstellungen }).isEmpty())
        << fremdeDateien (wurzel->wurzel, { imports(), einstellungen }).joinIntoString ("\n");
    // Five names of the table are stored, and the one with 200 letters makes six.
    EXPECT_EQ (imports().getNumberOfChildFiles (juce::File::findFiles), 6);
}

TEST_F (BrueckeDateien, ImportsNichtSchreibbar)
{
    // A file in the place of the folder makes every write below it fail, whatever rights the test
    // runs with.
    imports().replaceWithText ("ein Dateiname, kein Ordner");
    fallenLassen ("a.wav", wavBytes());
    EXPECT_EQ (hinweis(), "Could not store a.wav.");
    EXPECT_TRUE (bruecke->angekommen.empty());
}

TEST_F (BrueckeDateien, OrdnerDateienLandenUnterIhremOrdnerUndDerOrdnerInDerBibliothek)
{
    const auto b64 = [] {
        const auto w = wavBytes();
        return juce::Base64::toBase64 (w.getData(), w.getSize());
    }();
    // Sends one file as the page does for a dropped folder: the folder's name, the path inside it
    // and the content as Base64. The message is built as an object, so backslashes in a path need
    // no escaping for JSON.
    const auto datei = [&] (const juce::String& ordner, const juce::String& pfad) {
        auto* o = new juce::DynamicObject();
        o->setProperty ("typ", "bibliothekOrdnerDatei");
        o->setProperty ("ordner", ordner);
        o->setProperty ("pfad", pfad);
        o->setProperty ("daten", b64);
        kanal.vonSeite ("vorna", juce::var (o));
    };
    datei ("Drums", "Kicks/k1.wav");
    // A backslash separates folders too, so this file is expected in Snares.
    datei ("Drums", "Snares\\s1.wav");
    // Refused in turn for a step upwards, an empty part, an absolute path and an ending that is
    // not audio.
    for (const char* schlecht : { "../k2.wav", "Kicks//k3.wav", "/tmp/k4.wav", "Kicks/notiz.txt" })
        datei ("Drums", schlecht);
    // None of these names a folder of its own below Imports, so their files are dropped.
    for (const char* ordner : { "..", ".", "" })
        datei (ordner, "k5.wav");
    seite (R"({"typ":"bibliothekOrdnerFertig","ordner":"Drums"})");
    // The intake goes on after the message has returned, so its end has to be awaited before files
    // and library are checked.
    ASSERT_TRUE (bruecke->ablageAbwarten (20000));

    const auto drums = imports().getChildFile ("Drums");
    EXPECT_TRUE (drums.getChildFile ("Kicks/k1.wav").existsAsFile());
    EXPECT_TRUE (drums.getChildFile ("Snares/s1.wav").existsAsFile());
    // Counts only files directly in Drums: a refused path must not be shortened to its file name
    // and stored there.
    EXPECT_EQ (drums.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
    juce::Array<juce::File> alle;
    imports().findChildFiles (alle, juce::File::findFiles, true);
    // The two good files and nothing else, at any depth.
    EXPECT_EQ (alle.size(), 2);
    EXPECT_EQ (hinweis(), "");

    auto& b = prozessor->bibliothek();
    EXPECT_TRUE (b.ordnerListe().contains (drums.getFullPathName()));
    EXPECT_GE (b.eintragIndex (drums.getChildFile ("Kicks/k1.wav").getFullPathName()), 0);
    EXPECT_EQ (bruecke->gesendet.count ("bibliothek"), 0u);

    // The label is the name of the dropped folder in capitals, not that of the subfolder Kicks. A
    // loose file in Imports has no such folder and goes to SINGLES.
    EXPECT_EQ (bruecke->importListe (drums.getChildFile ("Kicks/k1.wav")), "DRUMS");
    EXPECT_EQ (bruecke->importListe (imports().getChildFile ("lose.wav")), "SINGLES");
    const auto perc = wurzel->wurzel.getChildFile ("Samples/Perc");
    perc.createDirectory();
    // A folder of the library outside Imports gives its own name as well, even to files deeper
    // inside it. A file below no known folder falls back to SINGLES.
    b.ordner.add (perc.getFullPathName());
    EXPECT_EQ (bruecke->importListe (perc.getChildFile ("tief/hat.wav")), "PERC");
    EXPECT_EQ (bruecke->importListe (wurzel->wurzel.getChildFile ("woanders/x.wav")), "SINGLES");
}

TEST_F (BrueckeDateien, FertigOhneOrdnerTutNichts)
{
    seite (R"({"typ":"bibliothekOrdnerFertig","ordner":"GibtEsNicht"})");
    seite (R"({"typ":"bibliothekOrdnerFertig","ordner":".."})");
    // Waits here too, so that an intake started by mistake would have shown itself before the
    // checks.
    ASSERT_TRUE (bruecke->ablageAbwarten (20000));
    EXPECT_FALSE (prozessor->bibliothek().ordnerListe().contains (imports().getChildFile ("GibtEsNicht").getFullPathName()));
    EXPECT_FALSE (prozessor->bibliothek().ordnerListe().contains (wurzel->wurzel.getFullPathName()));
}

TEST_F (BrueckeDateien, WaehlerNimmtDateienUndOrdnerUndMerktSichDenOrt)
{
    const testhilfe::TempOrdner o;
    const auto a = o.datei ("Pads/a.wav");
    a.getParentDirectory().createDirectory();
    a.replaceWithData (wavBytes().getData(), wavBytes().getSize());
    // Keeps the bridge's callback, so that the test can play the user's answer later and more than
    // once.
    std::function<void (juce::Array<juce::File>)> fertig;
    bool ordnerModus = false;
    bruecke->rueckrufe.oneShotsWaehlen = [&] (bool ordner, const juce::File&, std::function<void (juce::Array<juce::File>)> f) {
        ordnerModus = ordner;
        fertig = std::move (f);
    };

    seite (R"({"typ":"oneShotDateiDialog"})");
    ASSERT_TRUE (fertig != nullptr);
    EXPECT_FALSE (ordnerModus);
    fertig ({}); // cancelled: nothing, not even the remembered folder
    EXPECT_EQ (hinweis(), "");
    // The text file is left out of the count, and the file that was added decides the remembered
    // folder.
    fertig ({ a, o.datei ("notiz.txt") });
    EXPECT_EQ (hinweis(), "Added 1 one-shot.");
    EXPECT_EQ (kvo::web::importDialogOrdnerLesen(), a.getParentDirectory());
    fertig ({ a });
    EXPECT_EQ (hinweis(), "Nothing added - already there or not an audio file.");

    seite (R"({"typ":"oneShotOrdnerDialog"})");
    EXPECT_TRUE (ordnerModus);
    // The folder dialog answered with a file: that must not add the file's parent folder instead.
    fertig ({ a });
    EXPECT_EQ (hinweis(), "No folder added.");
    fertig ({ o.ordner });
    EXPECT_EQ (hinweis(), "Folder added: " + o.ordner.getFileName());
    EXPECT_TRUE (prozessor->bibliothek().ordnerListe().contains (o.ordner.getFullPathName()));

    // The bridge gone before the chooser answers: nothing happens.
    bruecke.reset();
    fertig ({ o.ordner });
}
