// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SitzungsWurzel.h"

#include "processor/PluginProcessor.h"
#include "support/Testsignale.h"

namespace
{
using ProzessorSitzung = SitzungsWurzel;

// The offer callback the processor installs logs the dive's offer only in listening mode; the
// log is complete once the processor is gone.
TEST_F (ProzessorSitzung, AngebotsRueckrufSchreibtNurImHoermodus)
{
    juce::File datei;
    for (const bool hoeren : { false, true })
    {
        TesselAudioProcessor p;
        auto& t = p.tauchgang;
        auto l = t.neuerLevel (1);
        auto v = std::make_shared<kvo::rek::FertigeEbene>();
        v->klang = testhilfe::sinus (330.0, 48000.0, 4800);
        l.varianten = { v, v };
        t.levelListe.push_back (l);
        t.aktuellerIndex = 1;
        t.hoer.levelId = l.id;
        t.hoer.urteile = { 0, 0 };
        t.hoer.spielZaehler = { 0, 0 };
        t.hoerModus = hoeren;
        ASSERT_TRUE (t.angebot);
        t.angebot();
        EXPECT_EQ (p.hoerProtokoll.angebotNr, hoeren ? 1 : 0);
        EXPECT_EQ (p.hoerProtokoll.eintraege(), hoeren ? 1 : 0);
        datei = p.hoerProtokoll.datei();
    }
    juce::StringArray zeilen;
    zeilen.addLines (datei.loadFileAsString());
    zeilen.removeEmptyStrings();
    ASSERT_EQ (zeilen.size(), 1);
    EXPECT_TRUE (zeilen[0].startsWith ("{\"typ\": \"angebot\", \"angebot\": 1,"));
    EXPECT_TRUE (zeilen[0].contains ("\"varianten\": [{"));
}
// In a listening run the environment takes the run's mode, and a ceiling comparison hears the
// layers without the stand-in.
TEST (ProzessorSitzungUmgebung, HoermodusUndDecke)
{
    struct Fall
    {
        bool hoeren, decke;
        float ersatz;
        int modus;
    };
    const Fall faelle[] { { false, false, 1.0f, 4 }, { false, true, 1.0f, 4 }, { true, false, 1.0f, 1 }, { true, true, 0.0f, 1 } };
    TesselAudioProcessor p;
    p.rezept.ersatzStummAn = 0.0f;
    auto& t = p.tauchgang;
    auto l = t.neuerLevel (1);
    l.modus = 4;
    l.varianten = { std::make_shared<kvo::rek::FertigeEbene>() };
    t.levelListe.push_back (l);
    t.aktuellerIndex = 1;
    auto* m = p.regler.tvnVornaModus;
    ASSERT_NE (m, nullptr);
    m->setValueNotifyingHost (m->convertTo0to1 (1.0f));
    for (const auto& f : faelle)
    {
        t.hoerModus = f.hoeren;
        t.deckeSchalter = f.decke;
        const auto u = p.umgebungBauen();
        EXPECT_EQ (u.motorWerte->ersatzStummAn, f.ersatz) << f.hoeren << f.decke;
        EXPECT_EQ (u.modus, f.modus) << f.hoeren << f.decke;
    }
}
} // namespace
