// SPDX-License-Identifier: GPL-3.0-or-later
// The tick's rules without a window: width store, help screen, visibility, waiting preset,
// navigation refresh and the stand-alone audio line.
#include "webui/EditorTakt.h"

#include <gtest/gtest.h>

using namespace kvo::web;

// Plays editor ticks by calling the rule functions with times in milliseconds, so long waits pass
// without a real clock. What a rule remembers lies in a variable or a small state struct owned by
// the caller, and the return value says what to do on that tick. Several rules count calls rather
// than time, so the number and order of calls are part of each test.
TEST (EditorTakt, BreiteNachEinerSekundeRuhe)
{
    int gewuenscht = 0;
    double seit = 0;
    std::vector<int> gespeichert;
    // breiteFaellig hands out a width once and sets the wish back to 0; later ticks then have
    // nothing to store.
    auto tick = [&] (double t) {
        if (auto b = breiteFaellig (gewuenscht, seit, t))
            gespeichert.push_back (*b);
    };
    gewuenscht = 800, seit = 0;
    tick (500);
    gewuenscht = 900, seit = 600; // a second request within the second
    // The second request restarts the wait, so 800 is never stored. 900 is due from 1600 on, and
    // the first tick after that is at 1623.
    for (double t = 633; t < 3000; t += 33)
        tick (t);
    ASSERT_EQ (gespeichert, std::vector<int> { 900 });
    EXPECT_EQ (gewuenscht, 0);
    gespeichert.clear();
    gewuenscht = 700, seit = 3000;
    // 999 ms after the request is still too early; the full second at 4000 counts.
    tick (3999);
    EXPECT_TRUE (gespeichert.empty());
    tick (4000);
    EXPECT_EQ (gespeichert, std::vector<int> { 700 });
}

TEST (EditorTakt, NotfalltextNurBeiEins)
{
    // The text must be exactly "1"; it is not trimmed, so " 1" does not count.
    for (const char* w : { "0", "yes", "", " 1", "true" })
        EXPECT_FALSE (notfallTextGesetzt (w)) << w;
    EXPECT_TRUE (notfallTextGesetzt ("1"));

    NotfallStand s;
    // With the fifth argument true the help screen starts at time 0, without the waiting time of
    // the next test.
    EXPECT_TRUE (notfallSchritt (s, false, true, true, true, 0).gestartet);
    // Not shown, no view or a page that is ready: no help screen.
    for (auto [bereit, zeigt, netz] : { std::tuple { true, true, true }, { false, false, true }, { false, true, false } })
    {
        NotfallStand t;
        EXPECT_FALSE (notfallSchritt (t, bereit, zeigt, netz, true, 0).gestartet);
        EXPECT_FALSE (t.aktiv);
    }
}

TEST (EditorTakt, HilfeNachDreissigSekundenUndDieAnsichtJedenSechzigstenTakt)
{
    NotfallStand s;
    double t = 0;
    int ersterTakt = -1;
    for (int i = 0; i < 1000 && ersterTakt < 0; ++i, t += 33)
        if (notfallSchritt (s, false, true, true, false, t).gestartet)
            ersterTakt = i;
    // The loop adds 33 once more after the starting tick, so that tick ran at t - 33. The first
    // multiple of 33 above 30000 is 30030.
    EXPECT_GT (t - 33, 30000.0);
    EXPECT_LT (t - 33, 30034.0);
    std::vector<int> sichtbar;
    // The interval goes by calls: the 59th call here is the 60th including the start. Ticks that
    // give no instruction for the view are read as false and left out.
    for (int i = 1; i <= 180; ++i)
        if (notfallSchritt (s, false, true, true, false, t += 33).netzSichtbar.value_or (false))
            sichtbar.push_back (i);
    // The start tick counted as the first.
    EXPECT_EQ (sichtbar, (std::vector<int> { 59, 119, 179 }));
}

TEST (EditorTakt, ErsteSichtmeldungOhneBereitReset)
{
    SichtStand s;
    // A first report only tells the page that it is visible. Showing the view and resetting the
    // ready state belong to the return from a hidden window, as in the next test.
    auto r = sichtSchritt (s, true, true, true, false, true, [] { return false; });
    EXPECT_EQ (r.meldungen, std::vector<bool> { true });
    EXPECT_FALSE (r.bereitReset);
    EXPECT_FALSE (r.netzSichtbar.has_value());
    // Nothing more while nothing changes.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (sichtSchritt (s, true, true, true, false, true, [] { return false; }).meldungen.empty());
}

TEST (EditorTakt, MinimiertMeldetEinmalUndZurueckMitVollemStand)
{
    SichtStand s;
    // Uses up the first report, so the reports that follow come from changes. The empty last
    // argument means there is no occlusion test to ask.
    sichtSchritt (s, true, true, true, false, true, {});
    auto r = sichtSchritt (s, false, true, true, false, true, {});
    EXPECT_EQ (r.meldungen, std::vector<bool> { false });
    EXPECT_EQ (r.netzSichtbar, std::optional<bool> (false));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (sichtSchritt (s, false, true, false, false, true, {}).meldungen.empty());
    // Coming back undoes both halves of hiding: the view is shown again, and the ready reset lets
    // the page receive its full state.
    r = sichtSchritt (s, true, true, false, false, true, {});
    EXPECT_EQ (r.meldungen, std::vector<bool> { true });
    EXPECT_EQ (r.netzSichtbar, std::optional<bool> (true));
    EXPECT_TRUE (r.bereitReset);
}

TEST (EditorTakt, VerdecktAlleAchtTakteUndDieAnsichtBleibt)
{
    SichtStand s;
    int gefragt = 0;
    bool zu = true;
    auto test = [&] {
        ++gefragt;
        return zu;
    };
    std::vector<bool> gemeldet;
    // Sixteen ticks leave room for two questions. Both are answered with "occluded", but the
    // second answer changes nothing and so brings no second report.
    for (int i = 0; i < 16; ++i)
    {
        const auto r = sichtSchritt (s, true, true, true, false, true, test);
        EXPECT_FALSE (r.netzSichtbar.has_value()); // an occluded window keeps its view
        gemeldet.insert (gemeldet.end(), r.meldungen.begin(), r.meldungen.end());
    }
    EXPECT_EQ (gefragt, 2);
    EXPECT_EQ (gemeldet, (std::vector<bool> { true, false }));
}

TEST (EditorTakt, BereitSetztDieSichtmeldungZurueck)
{
    SichtStand s;
    sichtSchritt (s, true, true, true, false, true, {});
    // A page that has just become ready knows nothing of earlier reports, so the next tick must
    // report again although the window did not change.
    sichtBeiBereit (s, true);
    auto r = sichtSchritt (s, true, true, true, false, true, {});
    EXPECT_EQ (r.meldungen, std::vector<bool> { true });
    EXPECT_FALSE (r.bereitReset);
    // With false the state is left as if "hidden" had already been reported; a later visible tick
    // then differs from it.
    sichtBeiBereit (s, false);
    EXPECT_TRUE (s.sichtbarGemeldet);
    EXPECT_FALSE (s.sichtbarWert);
}

TEST (EditorTakt, WartendesPresetUndSeineTexte)
{
    struct Fall
    {
        bool wartet;
        double seit, jetzt;
        bool vorladen, faellig;
    };
    // A preset that does not wait is never due. Without preloading it is due at once; with
    // preloading it must have waited more than 4000 ms, so 4000 is refused and 4001 accepted.
    for (const auto& f : { Fall { false, 0, 9000, false, false }, Fall { true, 0, 100, false, true },
                           Fall { true, 0, 4000, true, false }, Fall { true, 0, 4001, true, true } })
        EXPECT_EQ (presetFaellig (f.wartet, f.seit, f.jetzt, f.vorladen), f.faellig) << f.jetzt;
    EXPECT_EQ (presetHinweis (false, 0), "Preset could not be loaded.");
    EXPECT_EQ (presetHinweis (true, 2), "2 one-shot(s) missing.");
    EXPECT_EQ (presetHinweis (true, 0), "");

    const auto w = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The files are never created; the search has to work on their names alone.
    const auto a = w.getChildFile ("A.vorna"), b = w.getChildFile ("B.vorna"), c = w.getChildFile ("C.vorna");
    const std::vector<std::vector<juce::File>> listen { { c, a }, {}, { a, b }, { b, c } };
    EXPECT_EQ (naechstesPreset (listen, a), b); // last of its first list: the next list's follower
    // The name is found despite its different case. B ends the third list, so its follower C comes
    // from the fourth.
    EXPECT_EQ (naechstesPreset (listen, w.getChildFile ("b.VORNA")), c);
    EXPECT_EQ (naechstesPreset (listen, w.getChildFile ("X.vorna")), juce::File());
}

TEST (EditorTakt, NavigationWartetAufDenTauchgang)
{
    // Three things must hold together: a refresh is pending, its time (600) has come, and no dive
    // is running.
    EXPECT_FALSE (nachfassenFaellig (true, 600, 599, false));
    EXPECT_FALSE (nachfassenFaellig (true, 600, 700, true));
    EXPECT_TRUE (nachfassenFaellig (true, 600, 700, false));
    EXPECT_FALSE (nachfassenFaellig (false, 600, 700, false));
}

TEST (EditorTakt, AudioZeile)
{
    // The load is a fraction and is printed as a percentage with one decimal: 0.1234 becomes 12.3.
    const AudioLage a { "ALSA", "Default", 48000.0, 256, 512, 3, 0.1234 };
    EXPECT_EQ (audioZeile (a), "AUDIO ALSA | Default | 48000 Hz | Puffer 256 | Latenz aus 512 | Aussetzer 3 | Last 12.3 %");
}

TEST (EditorTakt, AudioZeileJedenHundertfuenfzigstenTaktUndNurMitQuelle)
{
    int zaehler = 0, faellig = 0, erster = 0;
    // The right side of the condition runs only on due ticks, so erster keeps the first of them.
    // 450 ticks hold three rounds of 150.
    for (int t = 1; t <= 450; ++t)
        if (audioZeileFaellig (zaehler) && ++faellig == 1)
            erster = t;
    EXPECT_EQ (faellig, 3);
    EXPECT_EQ (erster, 150);

    // The plug-in registers no source: no line.
    audioLageQuelleSetzen (nullptr);
    EXPECT_FALSE (audioLageHolen().has_value());
    audioLageQuelleSetzen ([]() -> std::optional<AudioLage> { return AudioLage { "ALSA", "x", 44100.0, 64, 0, 0, 0.0 }; });
    ASSERT_TRUE (audioLageHolen().has_value());
    EXPECT_EQ (audioLageHolen()->rate, 44100.0);
    // The source is shared by the whole process, so it is removed again for whatever test runs
    // next.
    audioLageQuelleSetzen (nullptr);
}
