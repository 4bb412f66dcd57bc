// Every reader and writer of numbers as text (host state, preset files, the page's preset list and
// track settings, recipe texts, the timing and session log lines, page messages) in a thread that
// runs under a decimal-comma locale, as in a host that called setlocale (LC_ALL, "") under de_DE:
// "0.5" is still read as a half, and nothing is written with a comma.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KlangAufbau.h"

#include "Kern/Rezept/PlanObjekte.h"
#include "content/BaumWerte.h"
#include "content/HostZustand.h"
#include "dive/Tauchgang.h"
#include "session/JsonZeile.h"
#include "support/ErsatzWurzel.h"
#include "support/KommaOrt.h"
#include "webui/Bruecke.h"
#include "webui/PresetListe.h"
#include "webui/ZustandsBauer.h"

#include <functional>
#include <locale>

namespace
{
using testhilfe::KlangAufbau;

// Values off every default, with fractions a comma reading would cut.
const std::pair<const char*, float> bruchWerte[] {
    { pid::fxHall, 0.37f }, { pid::mixAttack, 12.5f }, { pid::tvnTempo, 123.4f }, { pid::smpStart, 0.125f },
    { pid::mixGlockeDb[0], -3.5f },
};

// Puts the table's values into one instance. werteGleich later checks a second instance against
// the same table, so a row added there is covered by the host state case and the preset case
// alike.
void werteSetzen (KlangAufbau& a)
{
    for (const auto& [id, wert] : bruchWerte)
        a.setze (id, wert);
}

// Compares twice: the normalised values of both instances, then the read value in its own unit
// with the table. The first check alone would also pass if neither instance had taken the value.
void werteGleich (TesselAudioProcessor& erwartet, TesselAudioProcessor& gelesen)
{
    for (const auto& [id, wert] : bruchWerte)
    {
        const auto* a = erwartet.parameter().getParameter (id);
        const auto* b = gelesen.parameter().getParameter (id);
        // ASSERT leaves only this function, so the calling case runs on after an unknown id.
        ASSERT_TRUE (a != nullptr && b != nullptr) << id;
        EXPECT_NEAR (b->getValue(), a->getValue(), 1.0e-6f) << id;
        EXPECT_NEAR (b->convertFrom0to1 (b->getValue()), wert, 1.0e-3f) << id;
    }
}

// No attribute of a written file or block holds a number with a decimal comma.
void ohneKomma (const juce::XmlElement& xml)
{
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto text = xml.getAttributeValue (i);
        // A number here is text made up of digits, signs, points, commas and exponent letters,
        // with at least one digit. So "1,5" is caught, while a name such as "Pad, hell" may keep
        // its comma.
        const bool zahl = text.containsOnly ("+-0123456789.,eE") && text.containsAnyOf ("0123456789");
        EXPECT_FALSE (zahl && text.containsChar (',')) << xml.getTagName() << " " << xml.getAttributeName (i) << "=" << text;
    }
    // The iterator gives direct children only, so the recursion is what reaches the deeper levels.
    for (const auto* kind : xml.getChildIterator())
        ohneKomma (*kind);
}
} // namespace

// Runs each case on the same thread while the locale object is alive. The cases share nothing but
// that locale and the substitute root: each lambda captures nothing and builds its own instances.
TEST (ZahlenImKommaOrt, JederLeserUndSchreiberNimmtDenPunkt)
{
    const ErsatzWurzel wurzel ("_komma");
    const testhilfe::ImKommaOrt komma;
    // Stops the whole test if the comma locale could not be switched on, since the cases below
    // would then pass without having proved anything.
    ASSERT_TRUE (komma.an()) << komma.fehler;

    const std::pair<const char*, std::function<void()>> faelle[] {
        { "the host state's number reader",
          [] {
              float wert = 0.0f;
              EXPECT_TRUE (kvo::preset::zustandsZahl ("0.5", wert));
              // Exact comparison is fine here: 0.5, 0.125 and -2.75 are sums of powers of two and
              // have no rounding error.
              EXPECT_EQ (wert, 0.5f);
              EXPECT_TRUE (kvo::preset::zustandsZahl ("+1.25e-1", wert));
              EXPECT_EQ (wert, 0.125f);
              double d = 0.0;
              EXPECT_TRUE (kvo::baum::zahlText (" -2.75", d));
              EXPECT_EQ (d, -2.75);
              // One leading sign is accepted, as "+1.25e-1" above shows, but two are not.
              EXPECT_FALSE (kvo::baum::zahlText ("+-1", d));
              // A reader that followed the locale would take this as a half.
              EXPECT_FALSE (kvo::baum::zahlText (",5", d));
          } },
        { "host state out and into a fresh instance",
          [] {
              KlangAufbau a;
              werteSetzen (a);
              // The volume is set beside the parameter table, so it needs its own check after
              // reading back.
              a.p->audioseite().lautstaerkeDbSetzen (-7.5f);
              juce::MemoryBlock block;
              a.p->getStateInformation (block);
              // The host state is a binary block around XML. It has to be unpacked before its
              // attributes can be searched, and the result is null if the block is not of that
              // form.
              const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
              ASSERT_NE (xml, nullptr);
              ohneKomma (*xml);
              KlangAufbau b;
              b.p->setStateInformation (block.getData(), (int) block.getSize());
              werteGleich (*a.p, *b.p);
              EXPECT_EQ (b.p->audioseite().lautstaerkeDb(), -7.5f);
          } },
        { "preset file out and into a fresh instance, and the page's preset list",
          [] {
              KlangAufbau a;
              werteSetzen (a);
              const auto datei = a.p->presetOrdner().nutzer.getChildFile ("Pads/KOMMA.vorna");
              kvo::preset::Meta meta;
              meta.name = "KOMMA";
              const auto bericht = a.p->presetVerwaltung().presetSpeichern (datei, meta, false);
              ASSERT_TRUE (bericht.ok) << bericht.fehler;
              const auto xml = juce::parseXML (datei);
              ASSERT_NE (xml, nullptr);
              ohneKomma (*xml);
              KlangAufbau b;
              const auto geladen = b.p->presetVerwaltung().presetLaden (datei);
              ASSERT_TRUE (geladen.ok) << geladen.fehler;
              werteGleich (*a.p, *b.p);

              // Another program may write a mode with a fraction: the list rounds it.
              auto text = datei.loadFileAsString();
              const auto stelle = text.indexOf ("\"tvn_vornaModus\"");
              ASSERT_GE (stelle, 0);
              // Patches the file as plain text: the first value attribute after the id is the one
              // replaced. The 7 is the length of value=" including the quote, so wert + 7 is where
              // the old number starts and ende is its closing quote. This relies on the value
              // being written after the id.
              const auto wert = text.indexOf (stelle, "value=\"");
              const auto ende = text.indexOf (wert + 7, "\"");
              text = text.substring (0, wert + 7) + "2.6" + text.substring (ende);
              ASSERT_TRUE (datei.replaceWithText (text));
              kvo::preset::PresetDatei eintrag;
              eintrag.pfad = datei.getFullPathName();
              // 2.6 must become 3; cutting the fraction off, at a point or for want of a comma,
              // would give 2.
              EXPECT_EQ (kvo::web::presetMetaLesen (eintrag).modus, 3);
          } },
        { "the page's track settings",
          [] {
              KlangAufbau a;
              auto e = a.p->spuren().spurEinstellungen (0);
              e.von = 0.3f;
              e.laut = -4.5f;
              a.p->spuren().spurEinstellen (0, e);
              const auto eingaben = kvo::web::zonenEingabenLesen (*a.p, 0);
              // 0.3f widened to double is about 0.300000012, not 0.3. The exact match therefore
              // fails if the float is merely widened on its way to the page.
              EXPECT_EQ (eingaben.einstellungen[0].von, 0.3);
              EXPECT_EQ (eingaben.einstellungen[0].laut, -4.5);
          } },
        { "a recipe's copy text",
          [] {
              kvo::rek::KopieRezept k;
              k.pegelDb = -4.4f;
              k.strecken = true;
              k.streckFaktor = 2.38f;
              const auto text = kvo::rek::kopieText (k);
              // Neither -4.4 nor 2.38 is exact as a float, so the text must come out rounded, with
              // a point.
              EXPECT_TRUE (text.contains ("-4.4dB")) << text;
              EXPECT_TRUE (text.contains ("x2.38")) << text;
          } },
        { "the timing log's tap line, also under a C++ global locale with the comma",
          [] {
              tvn::Tauchgang::TippMessung m;
              m.tippMs = 12.5;
              m.rechnungMs = 0.25;
              // Streams follow the C++ library's global locale, which a host may set as well
              // (JUCE's own number writer does too: only our streams are looked at here).
              const auto vorher = std::locale::global (std::locale (testhilfe::ImKommaOrt::name));
              const auto zeile = tvn::Tauchgang::tippZeile (m, 0);
              // Put back before the check, so that the cases that follow do not run under the
              // changed global locale.
              std::locale::global (vorher);
              EXPECT_TRUE (zeile.startsWith ("tipp 12.5 ms (rechnung 0.25 ms")) << zeile;
          } },
        { "the session log's numbers",
          [] {
              // The 3 does not pad the number: the text is "0.25", not "0.250".
              EXPECT_EQ (jsonZahl (0.25, 3), "0.25");
              auto* o = new juce::DynamicObject();
              o->setProperty ("x", 1.5);
              // The var takes a counted reference to the object, which is deleted with the last
              // one. o must not be used after this line.
              EXPECT_EQ (jsonZeile (juce::var (o), 3), "{\"x\": 1.5}");
          } },
        { "page messages",
          [] {
              const auto nachricht = juce::JSON::parse (R"({"a": 0.5, "b": "0.25"})");
              EXPECT_EQ (kvo::web::feldZahl (nachricht, "a", 0.0), 0.5);
              // A number sent as quoted text is read as well.
              EXPECT_EQ (kvo::web::feldZahl (nachricht, "b", 0.0), 0.25);
          } },
    };
    for (const auto& [was, pruefe] : faelle)
    {
        SCOPED_TRACE (was);
        // A failed ASSERT inside a case returns from its lambda only, so the remaining cases still
        // run.
        pruefe();
    }
}
