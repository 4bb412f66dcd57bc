// SPDX-License-Identifier: GPL-3.0-or-later
// The editor without a real web view: sizes, its channel, the page's events, a view that ends.
#include "webui/VornaWebEditor.h"

#include "KanalKlient.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

using namespace kanaltest;

TEST (WebEditor, GroesseKanalUndBereit)
{
    // The handshake writes the introduction marker: into a folder of the test's own.
    const ErsatzWurzel wurzel ("_webeditor");
    TesselAudioProcessor p;
    VornaWebEditor editor (p, nullptr);
    // No display here: the opening size has no cap.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (647, 879));
    }

    editor.breiteSetzen (1200);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (1200, 1631));
    EXPECT_EQ (editor.gewuenschteBreiteJetzt(), 1200);
    editor.breiteSetzen (0);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (478, 650));
    editor.breiteSetzen (-5);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (478, 650));

    int gesetzt = 0;
    const auto& r = editor.rueckrufe();
    for (bool da : { (bool) r.entwicklerAnsicht, (bool) r.dateiHinausZiehen, (bool) r.dateienHinausZiehen,
                     (bool) r.exportOrdnerWaehlen, (bool) r.speicherOrtWaehlen, (bool) r.oneShotsWaehlen,
                     (bool) r.breiteSetzen, (bool) r.fokusZurueck, (bool) r.fokusHolen, (bool) r.fensterZiehen })
        gesetzt += da;
    EXPECT_EQ (gesetzt, 10);
    r.fensterZiehen(); // no window: nothing happens
    r.breiteSetzen (900);
    EXPECT_EQ (editor.getWidth(), 900);
    // The processor remembers the width; the next editor of it opens at that width.
    EXPECT_EQ (p.presetVerwaltung().fensterBreite(), 900);
    {
        VornaWebEditor zweiter (p, nullptr);
        EXPECT_EQ (zweiter.getWidth(), 900);
    }

    // The page says "bereit" over the channel.
    Klient klient;
    ASSERT_FALSE (klient.verbinde (dynamic_cast<const LoopbackKanal&> (editor.seitenKanal())));
    EXPECT_FALSE (editor.istSeiteBereit());
    klient.sendeText (R"({"e":"vorna","p":{"typ":"bereit"}})");
    EXPECT_TRUE (warteBis ([&] { return editor.istSeiteBereit(); }));

    // The bridge answers with the full state and the live displays (the introduction once per
    // machine); without a view the editor always sends.
    ASSERT_TRUE (warteBis ([&] { return editor.seitenKanal().connected(); }));
    editor.sendeAnSeite ("vornaSichtbar", true);
    beast::error_code f;
    std::vector<juce::var> rahmen;
    juce::StringArray namen;
    while (rahmen.empty() || rahmen.back()["e"].toString() != "vornaSichtbar")
    {
        rahmen.push_back (juce::JSON::parse (juce::String (klient.lies (f))));
        ASSERT_FALSE (f) << f.message();
        ASSERT_LE (rahmen.size(), 7u);
        if (const auto e = rahmen.back()["e"].toString(); e != "vornaEinfuehrung")
            namen.add (e);
    }
    EXPECT_EQ (namen.joinIntoString (" "),
               "vornaZustand vornaHimmel vornaSpurKoepfe vornaPlayheads vornaWelle vornaSichtbar");
    EXPECT_TRUE ((bool) rahmen.front()["p"]["voll"]);
    EXPECT_TRUE ((bool) rahmen.back()["p"]);
}

// The help screen keeps inside its margins at any size; its title is drawn in the title colour.
TEST (WebEditor, HilfeBildschirmInSeinenRaendern)
{
    for (auto [w, h] : { std::pair { 647, 879 }, { 478, 650 }, { 120, 90 } })
    {
        juce::Image bild (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (bild);
            g.fillAll (juce::Colour (0xff15181d));
            VornaWebEditor::notfallZeichnen (g, w, h);
        }
        const int rand = w / 10 < 17 ? 16 : w / 10;
        int titelPunkte = 0, ausserhalb = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = bild.getPixelAt (x, y);
                const bool leer = c == juce::Colour (0xff15181d);
                if (! leer && (y < rand || y >= h - rand || x < rand || x >= w - rand))
                    ++ausserhalb;
                titelPunkte += c == juce::Colour (0xffe3e8ed) && y < rand + 60;
            }
        EXPECT_EQ (ausserhalb, 0) << w << "x" << h;
        if (h > 2 * rand + 20)
        {
            EXPECT_GT (titelPunkte, 0) << w << "x" << h;
        }
    }
}

// With a view but no window, the running tick tells the page once that it is hidden, hides the
// view, and nothing live follows.
TEST (WebEditor, OhneFensterEinmalVerborgen)
{
    struct TestNetz final : VornaWebEditor::Netz
    {
        void geheZu (const juce::String&) override {}
    };
    TesselAudioProcessor p;
    VornaWebEditor editor (p, [] (const juce::String&) { return std::make_unique<TestNetz>(); });
    ASSERT_NE (editor.netzAnsicht(), nullptr);
    Klient klient;
    ASSERT_FALSE (klient.verbinde (dynamic_cast<const LoopbackKanal&> (editor.seitenKanal())));
    // Connected before the first tick runs (the tick runs only on the message loop).
    ASSERT_TRUE (testhilfe::warteAuf ("the page channel's connection", [&] { return editor.seitenKanal().connected(); },
                                      [] { juce::Thread::sleep (2); }, testhilfe::warteGrenzeMs (1000.0)));
    auto wartet = [&] { return klient.strom.next_layer().available(); };
    warteBis ([&] { return wartet() > 0; }, 2000);
    ASSERT_GT (wartet(), 0u);
    EXPECT_FALSE (editor.netzAnsicht()->isVisible());

    beast::error_code f;
    const auto rahmen = juce::JSON::parse (juce::String (klient.lies (f)));
    ASSERT_FALSE (f) << f.message();
    EXPECT_EQ (rahmen["e"].toString(), "vornaSichtbar");
    EXPECT_FALSE ((bool) rahmen["p"]);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // about nine more ticks
    EXPECT_EQ (wartet(), 0u);
}

// A view that ends by itself leaves the page's place to the editor built for it, at that editor's
// size; the page's channel closes and nothing more is sent.
TEST (WebEditor, EndeDerAnsichtGibtDemErsatzDenPlatz)
{
    struct TestNetz final : VornaWebEditor::Netz
    {
        explicit TestNetz (bool& t) : tot (t) {}
        void geheZu (const juce::String&) override {}
        bool beendet() override { return tot; }
        bool& tot;
    };
    const ErsatzWurzel wurzel ("_webeditor_ersatz");
    TesselAudioProcessor p;
    bool tot = false;
    VornaWebEditor editor (p, [&] (const juce::String&) { return std::make_unique<TestNetz> (tot); });
    int gebaut = 0;
    editor.ersatzEditor = [&] {
        ++gebaut;
        auto k = std::make_unique<juce::Component>();
        k->setSize (980, 652);
        return k;
    };
    ASSERT_TRUE (editor.seitenKanal().url().isNotEmpty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (editor.ersatzAnsicht(), nullptr);

    tot = true;
    ASSERT_TRUE (warteBis ([&] { return editor.ersatzAnsicht() != nullptr; }, 10000)) << "the editor's tick saw the view end";
    EXPECT_EQ (gebaut, 1);
    EXPECT_EQ (editor.netzAnsicht(), nullptr);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (980, 652));
    EXPECT_EQ (editor.ersatzAnsicht()->getBounds(), editor.getLocalBounds());
    EXPECT_FALSE (editor.isResizable());
    EXPECT_FALSE (editor.seitenKanal().connected());
    // The page's events find no bridge any more; nothing breaks.
    editor.seitenEreignis (juce::JSON::parse (R"({"typ":"bereit"})"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (gebaut, 1);
}
