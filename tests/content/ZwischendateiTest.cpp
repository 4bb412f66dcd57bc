// The remains of saves that were cut off: each writer clears its own target's once they have lain
// still long enough, and leaves young ones (another process may be at it) and everyone else's.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Kern/Stimmen/Pufferpruefung.h"
#include "content/DatenOrdner.h"
#include "content/OneShotBibliothek.h"
#include "content/ProjektEbenen.h"
#include "content/Zwischendatei.h"
#include "session/EbenenFavoriten.h"
#include "support/ErsatzWurzel.h"
#include "webui/DateiAblage.h"
#include "webui/Oberflaeche.h"
#include "webui/Sammlung.h"

#include <functional>

namespace
{
using kvo::datei::FruehererName;

// Puts the clock used for leftovers ahead by the full rest period while it lives, so files just
// written count as old without any waiting. The clock is shared by the whole process, which is why
// the destructor sets it back even when a failed assertion leaves the scope early.
struct SpaeterUhr
{
    SpaeterUhr() { kvo::datei::resteUhrVorstellen (kvo::datei::resteRuheMs); }
    ~SpaeterUhr() { kvo::datei::resteUhrVorstellen (0); }
};
} // namespace

// Spells out which names count as leftovers of a target. After the full name and ".tmp-" come
// eight lower-case hex digits; seven digits or capitals do not match. The other form puts "_temp"
// and at least one hex digit before the extension, and a leading dot is required for versteckt and
// refused for sichtbar.
TEST (Zwischendatei, NamenDerReste)
{
    const struct
    {
        const char* name;
        const char* ziel;
        FruehererName frueher;
        bool rest;
    } faelle[] {
        { "Bibliothek.xml.tmp-0badc0de", "Bibliothek.xml", FruehererName::sichtbar, true },
        { "Bibliothek.xml.tmp-0badc0d", "Bibliothek.xml", FruehererName::sichtbar, false },
        { "Bibliothek.xml.tmp-0BADC0DE", "Bibliothek.xml", FruehererName::sichtbar, false },
        { "Andere.xml.tmp-0badc0de", "Bibliothek.xml", FruehererName::sichtbar, false },
        { "Bibliothek_temp1f3a9.xml", "Bibliothek.xml", FruehererName::sichtbar, true },
        { "Bibliothek_temp.xml", "Bibliothek.xml", FruehererName::sichtbar, false },
        { "Bibliothek_tempxyz.xml", "Bibliothek.xml", FruehererName::sichtbar, false },
        { ".Bibliothek_temp1f3a9.xml", "Bibliothek.xml", FruehererName::sichtbar, false },
        { ".kick_temp1f3a9.wav", "kick.wav", FruehererName::versteckt, true },
        // A user's file in the page's imports, named like the framework's visible form.
        { "kick_temp1.wav", "kick.wav", FruehererName::versteckt, false },
        { "Bibliothek.xml", "Bibliothek.xml", FruehererName::sichtbar, false },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (kvo::datei::istZwischenName (f.name, f.ziel, f.frueher), f.rest) << f.name;
    // A name made by zwischenName has to be recognised by istZwischenName. If only one of the two
    // changed its form, leftovers would never be cleared.
    EXPECT_TRUE (kvo::datei::istZwischenName (kvo::datei::zwischenName (juce::File ("/x/P.vorna")), "P.vorna",
                                              FruehererName::sichtbar));
}

TEST (Zwischendatei, JederSchreiberRaeumtSeineEigenenReste)
{
    ErsatzWurzel wurzel;
    const auto einstellungen = kvo::preset::datenOrdner().einstellungen;
    const auto projekt = wurzel.wurzel.getChildFile ("Projekt-Ebenen");
    juce::AudioBuffer<float> ton (1, 64);
    // AudioBuffer does not zero its samples. The file name depends on a checksum of the sound, so
    // the buffer is cleared before one sample is set.
    ton.clear();
    ton.setSample (0, 3, 0.5f);
    std::uint32_t pruefwert = 0;
    // Worked out from the same sound and rate that projektEbeneSpeichern gets below, so the target
    // is known before it is written.
    const auto ebenenName = kvo::preset::projektEbenenName (ton, 48000.0, kvo::audioPruefwert (ton));
    juce::MemoryOutputStream drop;
    drop.writeString ("RIFF....");

    // One row for each writer: its target, leftovers named after that target, and a call that
    // saves. Every call runs twice, so it must be able to write the second time too.
    const struct
    {
        const char* art;
        juce::File ziel;
        std::vector<juce::String> reste; // names of leftovers of this target
        std::function<void()> speichern;
    } schreiber[] {
        { "library", einstellungen.getChildFile ("Bibliothek.xml"), { "Bibliothek.xml.tmp-0badc0de", "Bibliothek_temp5e1.xml" },
          [&] { kvo::bib::OneShotBibliothek (einstellungen.getChildFile ("Bibliothek.xml"), {}).speichern(); } },
        { "level favourites", einstellungen.getChildFile ("Ebenen-Favoriten.xml"), { "Ebenen-Favoriten_temp77.xml" },
          [&] { kvo::ebenen::favoritenSchreiben (einstellungen.getChildFile ("Ebenen-Favoriten.xml"), { 1 }, {}); } },
        { "interface settings", einstellungen.getChildFile ("VornaOberflaeche.xml"),
          { "VornaOberflaeche_tempabc.xml", "VornaOberflaeche.xml.tmp-12345678" }, [] { kvo::web::fensterBreiteSchreiben (700); } },
        { "collection", einstellungen.getChildFile ("Collection.xml"), { "Collection_temp9.xml" },
          [] { kvo::web::sammlungSchreiben ({}); } },
        { "introduction marker", einstellungen.getChildFile ("Einfuehrung-gezeigt.txt"),
          { ".Einfuehrung-gezeigt.txt.ffeeddccbbaa9988.tmp" },
          [&] {
              // The first run leaves the marker behind; with it gone, the second run has to write
              // it again.
              einstellungen.getChildFile ("Einfuehrung-gezeigt.txt").deleteFile();
              kvo::web::einfuehrungErstmals();
          } },
        { "project level", projekt.getChildFile (ebenenName), { ebenenName + ".tmp-aaaabbbb" },
          [&] {
              // The name follows from the sound, so both runs aim at the same file. Deleting it
              // lets the second start from the same state as the first.
              projekt.getChildFile (ebenenName).deleteFile();
              kvo::preset::projektEbeneSpeichern (projekt, ton, 48000.0, pruefwert);
          } },
        { "page drop", wurzel.wurzel.getChildFile ("Imports").getChildFile ("kick.wav"), { ".kick_temp3c.wav" },
          [&] {
              // Frees the name, so the second drop also lands on kick.wav.
              wurzel.wurzel.getChildFile ("Imports").getChildFile ("kick.wav").deleteFile();
              kvo::web::legeDateiAb (drop, wurzel.wurzel.getChildFile ("Imports").getChildFile ("kick.wav"));
          } },
    };
    for (const auto& s : schreiber)
    {
        SCOPED_TRACE (s.art);
        const auto ordner = s.ziel.getParentDirectory();
        ASSERT_TRUE (ordner.createDirectory());
        for (const auto& r : s.reste)
            ASSERT_TRUE (ordner.getChildFile (r).replaceWithText ("halb"));
        // Someone else's; and in the imports a user's file named like the framework's visible form.
        const auto fremd = ordner.getChildFile ("Fremd.xml.tmp-0badc0de");
        // For the drop this is kick_temp1.wav, a name a user may have chosen. For a settings file
        // the same pattern would be a real leftover, such as Bibliothek_temp1.xml, so the file is
        // created for the drop alone.
        const auto nutzer = ordner.getChildFile (s.ziel.getFileNameWithoutExtension() + "_temp1" + s.ziel.getFileExtension());
        // One side is a juce::String, so the texts are compared and not two pointers.
        const bool mitNutzer = s.art == juce::String ("page drop");
        ASSERT_TRUE (fremd.replaceWithText ("x"));
        if (mitNutzer)
            ASSERT_TRUE (nutzer.replaceWithText ("x"));

        // The first save runs by the normal clock. The leftovers were written a moment ago, and
        // another process could still be working on them, so they must stay.
        s.speichern();
        EXPECT_TRUE (s.ziel.existsAsFile());
        for (const auto& r : s.reste)
            EXPECT_TRUE (ordner.getChildFile (r).existsAsFile()) << r << " went while it was young";
        {
            // The scope ends right after the save, so the checks and the next writer see the
            // normal clock again.
            const SpaeterUhr spaeter;
            s.speichern();
        }
        EXPECT_TRUE (s.ziel.existsAsFile());
        for (const auto& r : s.reste)
            EXPECT_FALSE (ordner.getChildFile (r).exists()) << r;
        EXPECT_TRUE (fremd.existsAsFile());
        // True for the drop, where the user's file must survive, and false elsewhere, where it was
        // never made.
        EXPECT_EQ (nutzer.existsAsFile(), mitNutzer);
        // Several writers share the settings folder, so each pass removes its own extra files.
        fremd.deleteFile();
        nutzer.deleteFile();
    }
}

TEST (Zwischendatei, OrdnerZaehltNachSeinerJuengstenAenderung)
{
    // createTempFile only picks an unused name; the folder itself is made in the next line.
    const auto ordner = juce::File::createTempFile ("_reste");
    ASSERT_TRUE (ordner.createDirectory());
    const auto rest = ordner.getChildFile ("P.vorna-audio.neu-0badc0de");
    ASSERT_TRUE (rest.createDirectory());
    ASSERT_TRUE (rest.getChildFile ("gewaehlt_E001.flac").replaceWithText ("x"));
    const auto alt = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    // Has to follow the writing of the file inside, since adding an entry updates the folder's own
    // time.
    ASSERT_TRUE (rest.setLastModificationTime (alt));

    // Its file was written just now: the folder is young however old its own time says.
    EXPECT_FALSE (kvo::datei::restEntfernen (rest));
    EXPECT_TRUE (rest.isDirectory());
    {
        const SpaeterUhr spaeter;
        // With the clock ahead the file inside counts as old too, and the folder goes together
        // with its content.
        EXPECT_TRUE (kvo::datei::restEntfernen (rest));
    }
    EXPECT_FALSE (rest.exists());
    ordner.deleteRecursively();
}
