// SPDX-License-Identifier: GPL-3.0-or-later
// The editor without a web view (none can run here): sizes, its channel and the page's events.
#include "webui/VornaWebEditor.h"
#include "webui/WebView2Verfuegbar.h"

#include "KanalKlient.h"
#include "processor/PluginProcessor.h"
#include "support/ErsatzWurzel.h"

#include <gtest/gtest.h>

using namespace kanaltest;

TEST (WebEditor, VerfuegbarkeitNurEigenstaendigMitAnzeigeUndWebView)
{
    for (int i = 0; i < 8; ++i)
    {
        const bool a = i & 1, b = i & 2, c = i & 4;
        EXPECT_EQ (webViewMoeglich (a, b, c), a && b && c) << a << b << c;
    }
}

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

    // The page says "bereit" over the channel.
    Klient klient;
    ASSERT_FALSE (klient.verbinde (dynamic_cast<const LoopbackKanal&> (editor.seitenKanal())));
    EXPECT_FALSE (editor.istSeiteBereit());
    klient.sendeText (R"({"e":"vorna","p":{"typ":"bereit"}})");
    EXPECT_TRUE (warteBis ([&] { return editor.istSeiteBereit(); }));

    // The bridge answers with the full state; without a view the editor always sends.
    ASSERT_TRUE (warteBis ([&] { return editor.seitenKanal().connected(); }));
    editor.sendeAnSeite ("vornaSichtbar", true);
    beast::error_code f;
    std::vector<juce::var> rahmen;
    while (rahmen.empty() || rahmen.back()["e"].toString() != "vornaSichtbar")
    {
        rahmen.push_back (juce::JSON::parse (juce::String (klient.lies (f))));
        ASSERT_FALSE (f) << f.message();
        ASSERT_LE (rahmen.size(), 3u);
    }
    EXPECT_EQ (rahmen.front()["e"].toString(), "vornaZustand");
    EXPECT_TRUE ((bool) rahmen.front()["p"]["voll"]);
    EXPECT_TRUE ((bool) rahmen.back()["p"]);
}
