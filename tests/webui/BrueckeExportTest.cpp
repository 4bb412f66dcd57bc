// SPDX-License-Identifier: GPL-3.0-or-later
// The page's export and drag-out: which tracks, which folder, which names, what the user reads.
#include "BrueckeStand.h"

#include "Kern/Ebenen/FertigeEbene.h"
#include "webui/Oberflaeche.h"

namespace
{
class BrueckeExport : public BrueckeStand
{
protected:
    void SetUp() override
    {
        BrueckeStand::SetUp();
        // A plain print keeps the test about names and folders.
        prozessor->druck().exportDruckSetzen ([] (const juce::AudioBuffer<float>& k, double) { return k; });
        auto* modus = prozessor->regler().tvnVornaModus;
        modus->setValueNotifyingHost (modus->convertTo0to1 (1.0f));
    }

    // Gives track `t`, counted from 0, a short mono sound of 600 equal samples. File names count
    // from 1, so spur (0) appears as TRACK1.
    void spur (int t, float wert = 0.2f)
    {
        juce::AudioBuffer<float> b (1, 600);
        b.clear();
        juce::FloatVectorOperations::fill (b.getWritePointer (0), wert, 600);
        prozessor->zonen().zoneSetzen (t, std::make_shared<const juce::AudioBuffer<float>> (std::move (b)), 48000.0);
    }

    juce::File exports() const { return wurzel->wurzel.getChildFile ("Exports"); }

    // Names of the WAV files directly in the folder. They are sorted because a directory listing
    // has no fixed order and the tests compare the joined text.
    juce::StringArray namen (const juce::File& ordner) const
    {
        juce::StringArray n;
        for (const auto& f : ordner.findChildFiles (juce::File::findFiles, false, "*.wav"))
            n.add (f.getFileName());
        n.sort (false);
        return n;
    }
};
} // namespace

TEST_F (BrueckeExport, AlleSpurenEinzelnMitFreienNamen)
{
    spur (0);
    spur (2);
    // Zone -1 stands for all tracks; the empty ones between them are skipped, but the others keep
    // their own number.
    seite (R"({"typ":"export","zone":-1})");
    EXPECT_EQ (namen (exports()).joinIntoString (" "), "VORNA_Movement_E000_TRACK1.wav VORNA_Movement_E000_TRACK3.wav");
    EXPECT_EQ (hinweis(), "Saved 2 files to Exports");

    // Again: nothing is overwritten.
    seite (R"({"typ":"export","zone":-1})");
    // Two files from each run: the second run finds its names taken and adds a counter to them.
    EXPECT_EQ (namen (exports()).size(), 4);
    EXPECT_TRUE (exports().getChildFile ("VORNA_Movement_E000_TRACK1_2.wav").existsAsFile());

    // Solo: only that track.
    prozessor->zonen().zoneSoloSetzen (2, true);
    seite (R"({"typ":"export","zone":-1})");
    EXPECT_EQ (hinweis(), "Saved 1 files to Exports");
}

TEST_F (BrueckeExport, NichtsZuExportieren)
{
    seite (R"({"typ":"export","zone":-1})");
    EXPECT_EQ (hinweis(), "Nothing to export yet.");
    // Export and drag-out have their own texts for the same empty state, and a single empty zone
    // has a third one.
    seite (R"({"typ":"exportZiehen","zone":-1})");
    EXPECT_EQ (hinweis(), "Nothing to export - every layer is muted or empty.");
    seite (R"({"typ":"export","zone":3})");
    EXPECT_EQ (hinweis(), "Nothing to export yet - feed the egg with a one-shot first.");
}

TEST_F (BrueckeExport, SpeicherortOhneEndungWirdWavUndGemerkt)
{
    spur (1);
    const auto ziel = wurzel->wurzel.getChildFile ("gewaehlt");
    ASSERT_TRUE (ziel.createDirectory());
    juce::File vorschlag;
    // Stands in for the save dialog: it notes the suggested name and answers at once with a name
    // that has no extension.
    bruecke->rueckrufe.speicherOrtWaehlen = [&] (const juce::File& v, std::function<void (juce::File)> fertig) {
        vorschlag = v;
        fertig (ziel.getChildFile ("mix"));
    };
    seite (R"({"typ":"export","zone":1})");
    EXPECT_EQ (vorschlag.getFileName(), "VORNA_Movement_E000_TRACK2.wav");
    EXPECT_TRUE (ziel.getChildFile ("mix.wav").existsAsFile());
    EXPECT_EQ (hinweis(), "Saved mix.wav");
    // The folder the user chose is kept for the next export, not the suggested one.
    EXPECT_EQ (kvo::web::exportOrdnerLesen(), ziel);
}

TEST_F (BrueckeExport, GeaenderteEndungUeberschreibtNichts)
{
    spur (1);
    const auto ziel = wurzel->wurzel.getChildFile ("gewaehlt");
    ASSERT_TRUE (ziel.createDirectory());
    juce::String gewaehlt;
    // Reads `gewaehlt` when it is called, so this one callback serves every case of the table.
    bruecke->rueckrufe.speicherOrtWaehlen = [&] (const juce::File&, std::function<void (juce::File)> fertig) {
        fertig (ziel.getChildFile (gewaehlt));
    };
    // What the chooser returns, the file that is there already, and what is written.
    const struct
    {
        // When the extension has to be changed, the dialog has not asked about the resulting name,
        // so a file already there must be kept and a free name found. mix gives way to mix2.wav;
        // song1 ends in a digit, so it becomes song1_2.wav and not song12.wav.
        const char* gewaehlt;
        const char* vorhanden;
        const char* geschrieben;
    } faelle[] {
        { "mix", "mix.wav", "mix2.wav" },
        { "take.aiff", "take.wav", "take2.wav" },
        { "song1", "song1.wav", "song1_2.wav" },
        { "neu.txt", "", "neu.wav" },
        // Chosen as it stands: the chooser asked before overwriting.
        { "fertig.wav", "fertig.wav", "fertig.wav" },
    };
    for (const auto& f : faelle)
    {
        const juce::String vorhanden (f.vorhanden);
        // An empty name means that no file is there beforehand.
        if (vorhanden.isNotEmpty())
            ASSERT_TRUE (ziel.getChildFile (vorhanden).replaceWithText ("alt"));
        gewaehlt = f.gewaehlt;
        seite (R"({"typ":"export","zone":1})");
        EXPECT_EQ (hinweis(), "Saved " + juce::String (f.geschrieben)) << f.gewaehlt;
        // The old content has three bytes, so a size above 100 shows that audio was written, also
        // in the case where the chosen file is replaced.
        EXPECT_GT (ziel.getChildFile (f.geschrieben).getSize(), 100) << f.gewaehlt;
        if (vorhanden.isNotEmpty() && vorhanden != f.geschrieben)
            EXPECT_EQ (ziel.getChildFile (vorhanden).loadFileAsString(), "alt") << f.gewaehlt;
    }
}

TEST_F (BrueckeExport, ZiehenSchreibtImmerNachExports)
{
    spur (4);
    const auto anders = wurzel->wurzel.getChildFile ("anders");
    ASSERT_TRUE (anders.createDirectory());
    // A remembered export folder is set on purpose: the drag-out has to ignore it and write to
    // Exports.
    kvo::web::exportOrdnerSchreiben (anders);
    juce::File gezogen;
    bruecke->rueckrufe.dateiHinausZiehen = [&gezogen] (const juce::File& f) { gezogen = f; };
    seite (R"({"typ":"exportZiehen","zone":4})");
    EXPECT_EQ (gezogen, exports().getChildFile ("VORNA_Movement_E000_TRACK5.wav"));
    EXPECT_TRUE (gezogen.existsAsFile());
    EXPECT_TRUE (namen (anders).isEmpty());

    // Every track in layer mode: one mixed file.
    spur (0);
    prozessor->regler().smpLayer->setValueNotifyingHost (1.0f);
    seite (R"({"typ":"exportZiehen","zone":-1})");
    // In layer mode the tracks sound together, so tracks 1 and 5 become one file, and its name has
    // no track part.
    EXPECT_EQ (gezogen, exports().getChildFile ("VORNA_Movement_E000.wav"));
}

TEST_F (BrueckeExport, SchichtMitAufgabeImNamenUndFreiemZaehler)
{
    auto ebene = std::make_shared<kvo::rek::FertigeEbene>();
    // Each part has a single sample that is not zero, in the second channel: 0.25 in the first
    // part and 0.5 in the other. Both the part and the channel can be told from the value read
    // back.
    for (int i = 0; i < 2; ++i)
    {
        juce::AudioBuffer<float> teil (2, 300);
        teil.clear();
        teil.setSample (1, 10, 0.25f * (float) (i + 1));
        ebene->teile.push_back (teil);
    }
    // One copy for two parts, so the second part has no task that could go into its name.
    ebene->plan.kopien.resize (1);
    ebene->plan.kopien[0].aufgabe = 3; // "wolke"
    auto& t = prozessor->tauchgang();
    tvn::Tauchgang::Level l = t.levelListe.front();
    l.nr = 4;
    // Differs from the 48000 used elsewhere, so the rate found in the file must come from the
    // level.
    l.rate = 44100.0;
    l.ebene = ebene;
    t.levelListe.push_back (l);
    // Only the current level is exported by layer, so the new one has to become it.
    t.aktuellerIndex = (std::int32_t) t.levelListe.size() - 1;

    // Layers are counted from 1 in the command and in the file name, while `teile` starts at 0.
    const auto schicht = [this] (int nr) { seite ("{\"typ\":\"schichtExport\",\"nr\":" + juce::String (nr) + "}"); };
    const auto stamm = juce::String ("VORNA_Movement_E000"); // the level has no sound of its own
    schicht (1);
    EXPECT_EQ (hinweis(), "Saved " + stamm + "_L1_WOLKE.wav");
    schicht (1);
    EXPECT_EQ (hinweis(), "Saved " + stamm + "_L1_WOLKE_2.wav");
    // No task for the second part: the number alone.
    schicht (2);
    EXPECT_EQ (hinweis(), "Saved " + stamm + "_L2.wav");
    const auto teil2 = exports().getChildFile (stamm + "_L2.wav");

    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence release(); the `true` has it deleted as well if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (teil2.createInputStream().release(), true));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->bitsPerSample, 24u);
    EXPECT_EQ (r->sampleRate, 44100.0);
    EXPECT_EQ (r->numChannels, 2u);
    juce::AudioBuffer<float> gelesen (2, 300);
    r->read (&gelesen, 0, 300, 0, true, true);
    // Sample 10 of the second part is 0.25 * 2. Powers of two survive 24 bits without rounding, so
    // the comparison can be exact.
    EXPECT_EQ (gelesen.getSample (1, 10), 0.5f);

    // The numbers just outside the two layers on either side.
    for (const int nr : { 0, 3 })
    {
        schicht (nr);
        EXPECT_EQ (hinweis(), "Nothing to export - this level has no layers (yet).") << nr;
    }
    // The two WOLKE files and L2; the refused numbers wrote nothing.
    EXPECT_EQ (namen (exports()).size(), 3);
}
