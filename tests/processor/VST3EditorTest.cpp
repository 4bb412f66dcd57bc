// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's web editor in JUCE's VST3 host, on a real (virtual) display: the view program from
// inside the bundle, the page served through the plug-in's own channel, EVOLVE clicked in the
// embedded page, and the view's end with the editor, the instance or the whole host.
#include "VST3Testhilfe.h"
#include "content/OneShotTesthilfe.h"
#include "fallback/FensterTesthilfe.h"
#include "support/ErsatzWurzel.h"
#include "support/Testsignale.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

using namespace vst3test;

namespace
{
// One /proc entry: its parent and its short name.
struct ProzessEintrag
{
    pid_t pid = 0, eltern = 0;
    juce::String name;
    char zustand = '?';
};

std::vector<ProzessEintrag> prozesse()
{
    std::vector<ProzessEintrag> alle;
    for (const auto& e : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = e.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto stat = e.getFile().getChildFile ("stat").loadFileAsString();
        const int auf = stat.indexOfChar ('('), zu = stat.lastIndexOfChar (')');
        if (auf < 0 || zu < auf)
            continue;
        const auto rest = juce::StringArray::fromTokens (stat.substring (zu + 2), " ", "");
        if (rest.size() < 2)
            continue;
        alle.push_back ({ pid, rest[1].getIntValue(), stat.substring (auf + 1, zu), rest[0][0] == 0 ? '?' : (char) rest[0][0] });
    }
    return alle;
}

bool laeuft (pid_t pid)
{
    for (const auto& p : prozesse())
        if (p.pid == pid)
            return p.zustand != 'Z';
    return false;
}

// The view programs this process started ("vorna_netzansicht", cut to 15 bytes by Linux).
std::vector<pid_t> ansichten()
{
    std::vector<pid_t> v;
    for (const auto& p : prozesse())
        if (p.eltern == ::getpid() && p.name == "vorna_netzansic" && p.zustand != 'Z')
            v.push_back (p.pid);
    return v;
}

// Everything below these processes (the web view's own processes).
std::set<pid_t> nachkommen (const std::vector<pid_t>& wurzeln)
{
    std::set<pid_t> alle (wurzeln.begin(), wurzeln.end());
    const auto liste = prozesse();
    for (bool neu = true; neu;)
    {
        neu = false;
        for (const auto& p : liste)
            if (alle.count (p.eltern) != 0 && alle.insert (p.pid).second)
                neu = true;
    }
    return alle;
}

int anzahlIn (const char* ordner) { return juce::File (ordner).getNumberOfChildFiles (juce::File::findFilesAndDirectories); }

// What X offers the test beyond JUCE: the screen's pixels, fake mouse clicks, the focus window.
struct X
{
    using Display = void;
    struct XImage
    {
        int width, height, xoffset, format;
        char* data;
        int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
    };
    Display* (*oeffnen) (const char*) = nullptr;
    int (*schliessen) (Display*) = nullptr;
    unsigned long (*wurzel) (Display*, int) = nullptr;
    XImage* (*bild) (Display*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    int (*bildWeg) (XImage*) = nullptr;
    int (*fokus) (Display*, unsigned long*, int*) = nullptr;
    int (*fokusSetzen) (Display*, unsigned long, int, unsigned long) = nullptr;
    int (*baum) (Display*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*) = nullptr;
    int (*frei) (void*) = nullptr;
    int (*sync) (Display*, int) = nullptr;
    unsigned long (*atom) (Display*, const char*, int) = nullptr;
    unsigned long* (*eigenschaften) (Display*, unsigned long, int*) = nullptr;
    int (*bewegen) (Display*, int, int, int, unsigned long) = nullptr;
    int (*knopf) (Display*, unsigned, int, unsigned long) = nullptr;
    int (*taste) (Display*, unsigned, int, unsigned long) = nullptr;
    unsigned char (*tastenCode) (Display*, unsigned long) = nullptr;
    Display* d = nullptr;

    X()
    {
        void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
        void* tst = ::dlopen ("libXtst.so.6", RTLD_LAZY);
        if (x11 == nullptr || tst == nullptr)
            return;
        oeffnen = reinterpret_cast<decltype (oeffnen)> (::dlsym (x11, "XOpenDisplay"));
        schliessen = reinterpret_cast<decltype (schliessen)> (::dlsym (x11, "XCloseDisplay"));
        wurzel = reinterpret_cast<decltype (wurzel)> (::dlsym (x11, "XRootWindow"));
        bild = reinterpret_cast<decltype (bild)> (::dlsym (x11, "XGetImage"));
        bildWeg = reinterpret_cast<decltype (bildWeg)> (::dlsym (x11, "XDestroyImage"));
        fokus = reinterpret_cast<decltype (fokus)> (::dlsym (x11, "XGetInputFocus"));
        fokusSetzen = reinterpret_cast<decltype (fokusSetzen)> (::dlsym (x11, "XSetInputFocus"));
        baum = reinterpret_cast<decltype (baum)> (::dlsym (x11, "XQueryTree"));
        frei = reinterpret_cast<decltype (frei)> (::dlsym (x11, "XFree"));
        sync = reinterpret_cast<decltype (sync)> (::dlsym (x11, "XSync"));
        atom = reinterpret_cast<decltype (atom)> (::dlsym (x11, "XInternAtom"));
        eigenschaften = reinterpret_cast<decltype (eigenschaften)> (::dlsym (x11, "XListProperties"));
        bewegen = reinterpret_cast<decltype (bewegen)> (::dlsym (tst, "XTestFakeMotionEvent"));
        knopf = reinterpret_cast<decltype (knopf)> (::dlsym (tst, "XTestFakeButtonEvent"));
        taste = reinterpret_cast<decltype (taste)> (::dlsym (tst, "XTestFakeKeyEvent"));
        tastenCode = reinterpret_cast<decltype (tastenCode)> (::dlsym (x11, "XKeysymToKeycode"));
        if (oeffnen != nullptr)
            d = oeffnen (nullptr);
    }
    ~X()
    {
        if (d != nullptr)
            schliessen (d);
    }
    bool da() const
    {
        return d != nullptr && bild && bildWeg && fokus && fokusSetzen && baum && frei && sync && atom && eigenschaften && bewegen && knopf && taste && tastenCode;
    }

    // How many different colours the area shows (24-bit screen).
    int farben (juce::Rectangle<int> r) const
    {
        auto* b = bild (d, wurzel (d, 0), r.getX(), r.getY(), (unsigned) r.getWidth(), (unsigned) r.getHeight(), ~0ul, 2 /* ZPixmap */);
        if (b == nullptr)
            return 0;
        std::set<std::uint32_t> verschieden;
        for (int y = 0; y < b->height; y += 3)
            for (int x = 0; x < b->width; x += 3)
                verschieden.insert (*reinterpret_cast<const std::uint32_t*> (b->data + y * b->bytes_per_line + x * 4) & 0xffffffu);
        bildWeg (b);
        return (int) verschieden.size();
    }

    std::vector<std::uint32_t> abbild (juce::Rectangle<int> r) const
    {
        std::vector<std::uint32_t> v;
        auto* b = bild (d, wurzel (d, 0), r.getX(), r.getY(), (unsigned) r.getWidth(), (unsigned) r.getHeight(), ~0ul, 2);
        if (b == nullptr)
            return v;
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x)
                v.push_back (*reinterpret_cast<const std::uint32_t*> (b->data + y * b->bytes_per_line + x * 4) & 0xffffffu);
        bildWeg (b);
        return v;
    }

    void tippe (const char* text) const
    {
        for (const char* c = text; *c != 0; ++c)
        {
            const auto code = tastenCode (d, (unsigned long) *c);
            taste (d, code, 1, 0);
            taste (d, code, 0, 0);
            sync (d, 0);
            juce::Thread::sleep (40);
        }
    }

    void klick (juce::Point<int> p) const
    {
        bewegen (d, 0, p.x, p.y, 0);
        knopf (d, 1, 1, 0);
        sync (d, 0);
        juce::Thread::sleep (60);
        knopf (d, 1, 0, 0);
        sync (d, 0);
    }

    // As a window manager does when another window is activated and then the host's again.
    void fokusAuf (unsigned long w) const
    {
        fokusSetzen (d, w, 2 /* RevertToParent */, 0 /* CurrentTime */);
        sync (d, 0);
    }

    unsigned long fokusFenster() const
    {
        unsigned long f = 0;
        int zurueck = 0;
        fokus (d, &f, &zurueck);
        return f;
    }

    unsigned long eltern (unsigned long w) const
    {
        unsigned long w0 = 0, e = 0, *kinder = nullptr;
        unsigned n = 0;
        if (baum (d, w, &w0, &e, &kinder, &n) == 0)
            return 0;
        if (kinder != nullptr)
            frei (kinder);
        return e;
    }

    std::vector<unsigned long> kinder (unsigned long w) const
    {
        unsigned long w0 = 0, e = 0, *k = nullptr;
        unsigned n = 0;
        std::vector<unsigned long> v;
        if (baum (d, w, &w0, &e, &k, &n) == 0)
            return v;
        v.assign (k, k + n);
        if (k != nullptr)
            frei (k);
        return v;
    }

    // The first window below w that carries _XEMBED_INFO: the view's plug.
    unsigned long stecker (unsigned long w) const
    {
        const auto info = atom (d, "_XEMBED_INFO", 0);
        for (auto k : kinder (w))
        {
            int n = 0;
            auto* liste = eigenschaften (d, k, &n);
            bool hat = false;
            for (int i = 0; i < n; ++i)
                hat = hat || liste[i] == info;
            if (liste != nullptr)
                frei (liste);
            if (hat)
                return k;
            if (const auto tiefer = stecker (k))
                return tiefer;
        }
        return 0;
    }

    // w and its ancestors, for a message.
    std::string kette (unsigned long w) const
    {
        std::string t;
        for (int i = 0; w != 0 && i < 64; ++i, w = eltern (w))
            t += std::to_string (w) + " ";
        return t;
    }

    // Whether w is `oben` or lies inside it.
    bool innerhalb (unsigned long w, unsigned long oben) const
    {
        for (int i = 0; w != 0 && i < 64; ++i, w = eltern (w))
            if (w == oben)
                return true;
        return false;
    }

    int fensterZahl (unsigned long w) const
    {
        unsigned long w0 = 0, e = 0, *kinder = nullptr;
        unsigned n = 0;
        if (baum (d, w, &w0, &e, &kinder, &n) == 0)
            return 0;
        int summe = (int) n;
        for (unsigned i = 0; i < n; ++i)
            summe += fensterZahl (kinder[i]);
        if (kinder != nullptr)
            frei (kinder);
        return summe;
    }
    int alleFenster() const { return fensterZahl (wurzel (d, 0)); }
};

// The host's editor window for one instance, on the screen at a place of its own.
struct Fenster
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    Fenster (juce::AudioPluginInstance& instanz, juce::Point<int> ort)
    {
        editor.reset (instanz.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (ort);
        editor->addToDesktop (fenstertest::fensterArt);
        editor->setVisible (true);
    }

    // The EVOLVE button's centre: the page fits the device (1200 x 1631 of its 1320 x 1751
    // picture) into the window and centres it; the button sits at (660, 1545.5) of the picture.
    juce::Point<int> evolve() const
    {
        const auto r = editor->getScreenBounds();
        const double s = std::min (r.getWidth() / 1200.0, r.getHeight() / 1631.0);
        return { r.getX() + r.getWidth() / 2, juce::roundToInt (r.getY() + r.getHeight() / 2.0 + 670.0 * s) };
    }
    // The page's screen shows the device picture: far more colours than an empty view.
    bool seiteZeigt (const X& x) const { return x.farben (editor->getScreenBounds()) > 200; }
};

// A data root of the test's own (the plug-in in this process reads the same override), where the
// introduction has been shown already: its dialog would cover the page.
struct Wurzel
{
    ErsatzWurzel ersatz { "_vst3web" };
    Wurzel() { ersatz.wurzel.getChildFile ("Einstellungen/Einfuehrung-gezeigt.txt").create(); }
};

// The one-shot that makes EVOLVE possible, through the host's state.
struct Klang
{
    testhilfe::TempOrdner ordner;
    juce::File shot = ordner.datei ("shot.wav");
    Klang() { EXPECT_TRUE (testhilfe::schreibeAudio (shot, testhilfe::sinus (220.0, 48000.0, 48000, 0.5f), 48000.0)); }
};

// Clicks EVOLVE in the page until the first level is saved (the page may still be loading, or the
// instance without its source, at the first clicks).
bool evolveBisLevel (const X& x, const Fenster& f, Spieler& spieler)
{
    double letzterKlick = -1.0e9;
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::zeitGrenzeMs (120000.0);
    while (juce::Time::getMillisecondCounterHiRes() < ende)
    {
        if (juce::Time::getMillisecondCounterHiRes() - letzterKlick > 4000.0)
        {
            letzterKlick = juce::Time::getMillisecondCounterHiRes();
            x.klick (f.evolve());
        }
        spieler.bloecke (10);
        if (levelGespeichert (spieler.instanz))
            return true;
    }
    return false;
}

} // namespace

// The bundle in JUCE's host on a display, with X's view of the screen, on a data root of its own.
class VST3WebEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! fenstertest::anzeigeDa() || ! x.da())
            GTEST_SKIP() << "needs a display (runs under Xvfb), libX11 and libXtst";
        bundle = std::make_unique<Bundle>();
    }

    X x;
    const Wurzel wurzel;
    std::unique_ptr<Bundle> bundle;
};

TEST_F (VST3WebEditor, SeiteEvolveFokusUndSchliessen)
{
    auto instanz = bundle->instanz();
    ASSERT_NE (instanz, nullptr);
    Spieler spieler (*instanz);
    Klang klang;
    ASSERT_TRUE (oneShotUeberZustand (*instanz, klang.shot));

    Fenster f (*instanz, { 40, 20 });
    ASSERT_NE (f.editor, nullptr);
    // The page's size, not the classic editor's.
    EXPECT_NE (f.editor->getWidth(), 980);
    ASSERT_TRUE (warteBis ([&] { return ansichten().size() == 1; })) << "one view program started";
    const pid_t ansicht = ansichten().front();
    ASSERT_TRUE (warteBis ([&] { return f.seiteZeigt (x); }, 30000.0)) << "the page drawn in the editor";

    ASSERT_TRUE (evolveBisLevel (x, f, spieler)) << "a click on EVOLVE in the page reached the processor";
    // The page hands the keyboard back after a click: it goes to the host's window that holds the
    // editor (JUCE's host passes it on into the plug-in's window), never stays in the view.
    const auto hostFenster = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (f.editor->getPeer()->getNativeHandle());
    const auto stecker = x.stecker (hostFenster);
    ASSERT_NE (stecker, 0ul) << "the plug-in's window inside the host's window";
    const auto beimHost = [&] {
        const auto fokus = x.fokusFenster();
        return x.innerhalb (fokus, hostFenster) && ! x.innerhalb (fokus, stecker);
    };
    EXPECT_TRUE (warteBis (beimHost, 20000.0)) << "focus " << x.kette (x.fokusFenster()) << ", the plug-in's window " << stecker
                                               << ", the host's window " << hostFenster;
    // The host's window loses the keyboard and gets it back, as when the user visits another
    // program: the host hands it on into the plug-in's window, and since the page has not asked
    // for it, it comes back to the host. Later than the editor's watch after a click (2 s), so
    // that this is the host's hand-on alone.
    warteBis ([] { return false; }, 2500);
    x.fokusAuf (x.wurzel (x.d, 0));
    warteBis ([] { return false; }, 300);
    x.fokusAuf (hostFenster);
    EXPECT_TRUE (warteBis (beimHost, 20000.0)) << "focus " << x.kette (x.fokusFenster()) << ", the plug-in's window " << stecker;
    // A hand-on the host makes late (a busy machine) is handed back as well: the keyboard is at the
    // host again, not left in the plug-in's window.
    warteBis ([] { return false; }, 1000);
    EXPECT_TRUE (warteBis (beimHost, 20000.0)) << "and stays there: focus " << x.kette (x.fokusFenster()) << ", the plug-in's window " << stecker;

    const auto webProzesse = nachkommen ({ ansicht });
    f.editor.reset();
    EXPECT_TRUE (warteBis ([&] { return ! laeuft (ansicht); }, 5000.0)) << "closing the editor ends the view";
    EXPECT_TRUE (warteBis ([&] {
        for (auto p : webProzesse)
            if (laeuft (p))
                return false;
        return true;
    }, 10000.0)) << "and the web view's own processes";
}

// Typing in a field of the page reaches the page: the library's search field shows the text.
// Places in a window of the default 647 x 879.
TEST_F (VST3WebEditor, TippenImSeitenfeldErreichtDieSeite)
{
    auto instanz = bundle->instanz();
    ASSERT_NE (instanz, nullptr);
    Fenster f (*instanz, { 40, 20 });
    ASSERT_NE (f.editor, nullptr);
    ASSERT_EQ (juce::Point<int> (f.editor->getWidth(), f.editor->getHeight()), juce::Point<int> (647, 879));
    ASSERT_TRUE (warteBis ([&] { return f.seiteZeigt (x); }, 30000.0)) << "the page drawn in the editor";
    const auto ort = f.editor->getScreenPosition();
    const juce::Rectangle<int> feld (ort.x + 440, ort.y + 208, 100, 16);
    const auto hostFenster = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (f.editor->getPeer()->getNativeHandle());

    for (auto p : { juce::Point<int> (380, 137), juce::Point<int> (226, 172), juce::Point<int> (490, 216) }) // ONE-SHOTS, LIBRARY, the field
    {
        x.klick (ort + p);
        warteBis ([] { return false; }, 700);
    }
    const auto vorher = x.abbild (feld);
    EXPECT_TRUE (warteBis ([&] { return x.innerhalb (x.fokusFenster(), x.stecker (hostFenster)); }, 5000.0)) << "the field took the keyboard";
    x.tippe ("kick");
    // Four letters change far more pixels than the blinking caret.
    int anders = 0;
    EXPECT_TRUE (warteBis ([&] {
        const auto jetzt = x.abbild (feld);
        anders = 0;
        for (std::size_t i = 0; i < std::min (jetzt.size(), vorher.size()); ++i)
            anders += jetzt[i] != vorher[i];
        return anders > 60;
    }, 5000.0)) << "the typed text in the field: " << anders << " pixels changed";
}

// Twenty rounds of opening and closing leave no process, window, thread or descriptor behind.
TEST_F (VST3WebEditor, ZwanzigMalOeffnenUndSchliessen)
{
    auto instanz = bundle->instanz();
    ASSERT_NE (instanz, nullptr);
    const auto runde = [&] {
        Fenster f (*instanz, { 40, 20 });
        EXPECT_NE (f.editor, nullptr);
        EXPECT_TRUE (warteBis ([&] { return ansichten().size() == 1; })) << "a view program started";
        warteBis ([] { return false; }, 200);
    };
    runde(); // what the first editor sets up for good (the display connection, the message thread)
    warteBis ([] { return false; }, 500);
    const int faeden = anzahlIn ("/proc/self/task"), deskriptoren = anzahlIn ("/proc/self/fd"), fenster = x.alleFenster();

    for (int i = 0; i < 20; ++i)
        runde();
    EXPECT_TRUE (warteBis ([&] { return ansichten().empty(); }, 5000.0));
    EXPECT_TRUE (warteBis ([&] {
        return anzahlIn ("/proc/self/task") <= faeden && anzahlIn ("/proc/self/fd") <= deskriptoren && x.alleFenster() <= fenster;
    }, 5000.0)) << "threads " << anzahlIn ("/proc/self/task") << " (" << faeden << "), descriptors "
                << anzahlIn ("/proc/self/fd") << " (" << deskriptoren << "), windows " << x.alleFenster() << " (" << fenster << ")";
}

// Two instances, each with its own view and page channel: EVOLVE in one page reaches only its own
// processor.
TEST_F (VST3WebEditor, ZweiInstanzenJeEigeneAnsicht)
{
    auto a = bundle->instanz(), b = bundle->instanz();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    Spieler sa (*a), sb (*b);
    Klang klang;
    ASSERT_TRUE (oneShotUeberZustand (*a, klang.shot));
    ASSERT_TRUE (oneShotUeberZustand (*b, klang.shot));

    Fenster fa (*a, { 0, 0 }), fb (*b, { 760, 0 });
    ASSERT_TRUE (fa.editor != nullptr && fb.editor != nullptr);
    ASSERT_TRUE (warteBis ([&] { return ansichten().size() == 2; })) << "two view programs";
    ASSERT_TRUE (warteBis ([&] { return fa.seiteZeigt (x) && fb.seiteZeigt (x); }, 30000.0)) << "both pages drawn";

    ASSERT_TRUE (evolveBisLevel (x, fa, sa));
    sb.bloecke (20);
    EXPECT_FALSE (levelGespeichert (*b)) << "the other instance's page was not clicked";

    fa.editor.reset();
    EXPECT_TRUE (warteBis ([&] { return ansichten().size() == 1; }, 5000.0));
    EXPECT_TRUE (fb.seiteZeigt (x)) << "the other view goes on";
    fb.editor.reset();
    EXPECT_TRUE (warteBis ([&] { return ansichten().empty(); }, 5000.0));
}

// A view that dies leaves the classic editor in its place; the next editor tries the page again.
TEST_F (VST3WebEditor, ToteAnsichtGibtDenKlassischenEditor)
{
    auto instanz = bundle->instanz();
    ASSERT_NE (instanz, nullptr);
    {
        Fenster f (*instanz, { 40, 20 });
        ASSERT_TRUE (warteBis ([&] { return ansichten().size() == 1; }));
        ::kill (ansichten().front(), SIGKILL);
        EXPECT_TRUE (warteBis ([&] { return f.editor->getWidth() == 980 && f.editor->getHeight() == 652; }))
            << "the host's window took the classic editor's size: " << f.editor->getWidth() << "x" << f.editor->getHeight();
        warteBis ([] { return false; }, 300);
        EXPECT_TRUE (ansichten().empty());
    }
    Fenster wieder (*instanz, { 40, 20 });
    EXPECT_TRUE (warteBis ([&] { return ansichten().size() == 1; })) << "a new editor, a new view";
    EXPECT_NE (wieder.editor->getWidth(), 980);
}

// The host as a program of its own (this test program again), with the editor open: killed, or
// ending without closing anything. Its view ends with it either way.
TEST_F (VST3WebEditor, HostEndeBeendetDieAnsicht)
{
    for (const char* art : { "toeten", "verlassen" })
    {
        testhilfe::TempOrdner ordner;
        const auto meldung = ordner.datei ("ansicht");
        ::setenv ("VORNA_HOSTTEST", (juce::String (art) + ":" + meldung.getFullPathName()).toRawUTF8(), 1);
        juce::ChildProcess host;
        ASSERT_TRUE (host.start (juce::StringArray { juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName(),
                                                     "--gtest_also_run_disabled_tests",
                                                     "--gtest_filter=VST3WebEditor.DISABLED_HostMitOffenemEditor" },
                                 0));
        ::unsetenv ("VORNA_HOSTTEST");
        ASSERT_TRUE (warteBis ([&] { return meldung.loadFileAsString().getIntValue() > 0; }, 30000.0)) << art << ": the host's view";
        const pid_t ansicht = meldung.loadFileAsString().getIntValue();
        EXPECT_TRUE (host.waitForProcessToFinish ((int) testhilfe::zeitGrenzeMs (30000.0))) << art;
        EXPECT_TRUE (warteBis ([&] { return ! laeuft (ansicht); }, 5000.0)) << art << ": the view outlived its host";
    }
}

// Run only by the test above and the idle measurement, in a process of its own.
TEST_F (VST3WebEditor, DISABLED_HostMitOffenemEditor)
{
    const juce::String auftrag (std::getenv ("VORNA_HOSTTEST") != nullptr ? std::getenv ("VORNA_HOSTTEST") : "");
    const auto art = auftrag.upToFirstOccurrenceOf (":", false, false);
    const auto pfad = auftrag.fromFirstOccurrenceOf (":", false, false);
    ASSERT_TRUE (juce::File::isAbsolutePath (pfad)) << auftrag;
    const juce::File meldung (pfad);
    auto instanz = bundle->instanz();
    ASSERT_NE (instanz, nullptr);
    auto* f = new Fenster (*instanz, { 40, 20 });
    ASSERT_TRUE (warteBis ([&] { return ansichten().size() == 1; }));
    ASSERT_TRUE (meldung.replaceWithText (juce::String (ansichten().front())));
    (void) f; // never closed
    // The idle measurement of the open editor (bench/webui/leerlauf.sh) ends it by a signal. The
    // message loop waits as a host's does: the tests' waiting loop looks every millisecond, which
    // would be measured as well.
    if (art == "warten")
        juce::MessageManager::getInstance()->runDispatchLoop();
    if (art == "toeten")
        ::kill (::getpid(), SIGKILL);
    // The process ends with the editor and the instance open: static clean-up only, as when a
    // host unloads the module under an open editor.
    std::exit (0);
}
