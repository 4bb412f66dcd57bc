// SPDX-License-Identifier: GPL-3.0-or-later
// The view program: where it is found, the loader's answer about its libraries, and one running
// copy (stand-in scripts in place of the real view, which needs a display).
#include "webui/AnsichtProzess.h"

#include "content/OneShotTesthilfe.h"
#include "support/Zeitgrenze.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#ifndef VORNA_VST3_BUNDLE
#error "VORNA_VST3_BUNDLE must name the built bundle"
#endif
#ifndef VORNA_FEHLT_PROGRAMM
#error "VORNA_FEHLT_PROGRAMM must name the program that links a library nobody ships"
#endif

using namespace kvo::web;

namespace
{
// Writes a shell script into the temporary folder and makes it executable, so that AnsichtProzess
// can start it like a real program. The line ending is given because JUCE would otherwise write CR
// LF, and the kernel would then look for an interpreter whose name ends in a carriage return. For
// the same reason no byte order mark may stand before the "#!".
juce::File skript (const testhilfe::TempOrdner& ordner, const juce::String& name, const juce::String& rumpf)
{
    const auto f = ordner.datei (name);
    f.replaceWithText ("#!/bin/sh\n" + rumpf + "\n", false, false, "\n");
    ::chmod (f.getFullPathName().toRawUTF8(), 0755);
    return f;
}

// Counts the entries of /proc/self/fd. Listing the folder opens a descriptor of its own, so a
// single count says little; compare two counts taken the same way, one before and one after the
// work.
int offeneDeskriptoren() { return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories); }

// Polls `fertig` every 5 ms and returns false once the bound has passed. `ms` is the time for a
// quiet machine and is widened by warteGrenzeMs: 5000 becomes 50000. The condition is asked before
// the clock, so one that already holds succeeds at once. No message loop runs here, so the
// condition must not depend on posted messages.
bool warteBis (const std::function<bool()>& fertig, double ms)
{
    const auto ende = juce::Time::getMillisecondCounterHiRes() + testhilfe::warteGrenzeMs (ms);
    while (! fertig())
    {
        if (juce::Time::getMillisecondCounterHiRes() > ende)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

// Signal 0 delivers nothing and only asks whether the process exists. Zero and negative numbers
// would address process groups, hence the check before it. A child that has ended but was not
// waited for still counts as existing, so false for a child also shows that it was reaped.
bool lebt (pid_t p) { return p > 0 && ::kill (p, 0) == 0; }
} // namespace

TEST (AnsichtProzess, LoaderListeNenntWasFehlt)
{
    // A missing library is named by the text before the arrow, a missing symbol version by the
    // version and the bare file name of the library, without its folder. The fragments in the
    // fourth case have an arrow without a name or an unfinished version and must yield nothing, as
    // must the empty listing.
    const struct
    {
        const char* liste;
        // Expected names in the order in which the listing gives them.
        std::vector<std::string> fehlt;
    } faelle[] {
        { "\tlinux-vdso.so.1 (0x00007ffc5a1f2000)\n"
          "\tlibwebkit2gtk-4.0.so.37 => /lib/x86_64-linux-gnu/libwebkit2gtk-4.0.so.37 (0x00007f3c1a000000)\n"
          "\t/lib64/ld-linux-x86-64.so.2 (0x00007f3c1e6f5000)\n",
          {} },
        { "\tlibwebkit2gtk-4.0.so.37 => not found\n\tlibgtk-3.so.0 => not found\n\tlibc.so.6 => /lib/libc.so.6 (0x1)\n",
          { "libwebkit2gtk-4.0.so.37", "libgtk-3.so.0" } },
        { "\t./vorna_netzansicht: /lib/x86_64-linux-gnu/libstdc++.so.6: version `GLIBCXX_3.4.32' not found (required by ./vorna_netzansicht)",
          { "version `GLIBCXX_3.4.32' (libstdc++.so.6)" } },
        { " => not found\n\n=>\nversion `\nnot found\n", {} },
        { "", {} },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (fehlendeBibliotheken (f.liste), f.fehlt) << f.liste;
}

TEST (AnsichtProzess, SteckerNummerNurAusZiffern)
{
    // The line must be digits alone, with at most the line break after them. A blank before the
    // break, a sign or a letter refuses the whole line, zero is no valid number, and the last case
    // has too many digits for an unsigned long and must be refused, not wrapped or cut to the
    // largest value.
    const struct
    {
        const char* zeile;
        std::optional<unsigned long> id;
    } faelle[] {
        { "44040199\n", 44040199ul }, { "7", 7ul },          { "0\n", std::nullopt },  { "", std::nullopt },
        { "12 \n", std::nullopt },    { "-3\n", std::nullopt }, { "x9\n", std::nullopt }, { "99999999999999999999999\n", std::nullopt },
    };
    for (const auto& f : faelle)
        EXPECT_EQ (steckerNummer (f.zeile), f.id) << f.zeile;
}

// In the test program our code lies in the program itself; in the bundle the view lies beside the
// plug-in's library.
TEST (AnsichtProzess, ModulUndProgrammDaneben)
{
    // The link /proc/self/exe leads to the running test program, which is the module that holds
    // our code here.
    EXPECT_EQ (eigenesModul(), juce::File ("/proc/self/exe").getLinkedTarget());
    EXPECT_EQ (ansichtProgramm(), eigenesModul().getSiblingFile ("vorna_netzansicht"));
    const auto imBuendel = juce::File (VORNA_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux");
    EXPECT_TRUE (imBuendel.getChildFile ("vorna_netzansicht").existsAsFile()) << imBuendel.getFullPathName();
    EXPECT_TRUE (imBuendel.getChildFile ("VORNA.so").existsAsFile());
}

TEST (AnsichtProzess, PruefungFindetFehlendeBibliothekenOhneZuStarten)
{
    testhilfe::TempOrdner ordner;
    // This marker appears only if the script below is run, which the check must not do.
    const auto spur = ordner.datei ("lief");
    // Executable but plain text, so it passes the permission check and is refused for its content
    // alone.
    const auto kein = ordner.datei ("text.sh");
    kein.replaceWithText ("touch '" + spur.getFullPathName() + "'\n");
    ::chmod (kein.getFullPathName().toRawUTF8(), 0755);
    // A real ELF program without its execute bits. It also lacks a library, yet the permission is
    // the expected reason, so that check has to come before the one for libraries.
    const auto nichtAusfuehrbar = ordner.datei ("ansicht");
    ASSERT_TRUE (juce::File (VORNA_FEHLT_PROGRAMM).copyFileTo (nichtAusfuehrbar));
    ::chmod (nichtAusfuehrbar.getFullPathName().toRawUTF8(), 0644);

    const struct
    {
        juce::File programm;
        bool startbar;
        // Only the start of the reason, since most of the messages go on with a path that differs
        // from run to run.
        const char* grund;
    } faelle[] {
        { juce::File (VORNA_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/vorna_netzansicht"), true, "" },
        { juce::File (VORNA_FEHLT_PROGRAMM), false, "Bibliothek fehlt: libvorna_fehlt.so" },
        { ordner.datei ("weg"), false, "Ansichtsprogramm fehlt: " },
        { nichtAusfuehrbar, false, "Ansichtsprogramm nicht ausfuehrbar: " },
        { kein, false, "Ansichtsprogramm ist kein ELF-Programm: " },
        { juce::File(), false, "Ansichtsprogramm fehlt: (Modulpfad unbekannt)" },
    };
    for (const auto& f : faelle)
    {
        const auto p = ansichtPruefen (f.programm);
        EXPECT_EQ (p.startbar, f.startbar) << f.programm.getFullPathName() << ": " << p.grund;
        EXPECT_TRUE (p.grund.startsWith (f.grund)) << p.grund;
    }
    EXPECT_FALSE (spur.exists()) << "a program was run";
}

// The address with its token reaches the program on its input, never on its command line or in
// its environment; the program's end is seen; closing the input ends it; nothing stays open.
TEST (AnsichtProzess, AdresseAufDerEingabeUndEndeMitIhr)
{
    testhilfe::TempOrdner ordner;
    const auto zeile = ordner.datei ("zeile");
    const auto ende = ordner.datei ("ende");
    // The script stores the line it read, without a line break, before it prints its number. It
    // then blocks in cat until its input closes and leaves the second marker only after that.
    const auto programm = skript (ordner, "ansicht",
                                  "read url; printf '%s' \"$url\" > '" + zeile.getFullPathName() + "'; echo 4711; "
                                  "cat > /dev/null; touch '" + ende.getFullPathName() + "'");
    // Taken before the start, so that the pipes opened for the program are part of the comparison
    // at the end.
    const int vorher = offeneDeskriptoren();
    const juce::String url = "http://127.0.0.1:5/0123456789abcdef0123456789abcdef/";
    // Kept outside the block, because the process object is gone when the number is needed for the
    // last checks.
    pid_t pid = 0;
    {
        juce::String fehler;
        auto p = AnsichtProzess::starte (programm, url, fehler);
        ASSERT_NE (p, nullptr) << fehler;
        pid = p->pid();
        EXPECT_EQ (p->stecker(), 4711ul);
        ASSERT_TRUE (warteBis ([&] { return zeile.loadFileAsString() == url; }, 5000.0)) << "the address on the input";
        for (const char* datei : { "cmdline", "environ" })
        {
            const auto inhalt = juce::File ("/proc/" + juce::String (pid) + "/" + datei).loadFileAsString();
            EXPECT_FALSE (inhalt.contains ("0123456789abcdef")) << datei;
        }
        EXPECT_FALSE (p->beendet());
    }
    // Nothing waits here, so the destructor itself must have closed the input and given the
    // program time to end on its own.
    EXPECT_TRUE (ende.existsAsFile()) << "the program saw its input close before it was ended";
    EXPECT_FALSE (lebt (pid));
    EXPECT_EQ (offeneDeskriptoren(), vorher);
}

TEST (AnsichtProzess, StartFehlerUndEigenesEnde)
{
    testhilfe::TempOrdner ordner;
    juce::String fehler;
    // Ends before it names a window; names no number; is no program at all.
    for (const auto& rumpf : { juce::String ("exit 3"), juce::String ("echo fenster; cat > /dev/null") })
    {
        // Cleared for each case, so that a text left by the case before cannot satisfy the check.
        fehler.clear();
        EXPECT_EQ (AnsichtProzess::starte (skript (ordner, "a.sh", rumpf), "http://x/", fehler), nullptr) << rumpf;
        EXPECT_TRUE (fehler.startsWith ("kein Fenster")) << fehler;
    }
    fehler.clear();
    // A program that is not there gets another reason than one that starts but names no window.
    EXPECT_EQ (AnsichtProzess::starte (ordner.datei ("weg"), "http://x/", fehler), nullptr);
    EXPECT_TRUE (fehler.startsWith ("nicht startbar")) << fehler;

    // A view that dies later is seen as ended, once; one that ignores its input and SIGTERM is
    // killed within the bound.
    auto stirbt = AnsichtProzess::starte (skript (ordner, "b.sh", "read url; echo 5; sleep 0.2"), "http://x/", fehler);
    // The script names its number first and lives 0.2 s longer, so the start succeeds and the end
    // comes later.
    ASSERT_NE (stirbt, nullptr) << fehler;
    EXPECT_TRUE (warteBis ([&] { return stirbt->beendet(); }, 5000.0)) << "the view's own end";
    // Asked a second time on purpose: the system hands out a child's exit status only once, so the
    // answer has to be remembered.
    EXPECT_TRUE (stirbt->beendet());
    stirbt.reset();

    // After its one read the script never looks at its input again and it ignores SIGTERM, so
    // neither closing the input nor asking politely ends it. Only SIGKILL is left.
    auto stur = AnsichtProzess::starte (skript (ordner, "c.sh", "trap '' TERM; read url; echo 6; while :; do sleep 1; done"),
                                        "http://x/", fehler);
    ASSERT_NE (stur, nullptr) << fehler;
    const pid_t pid = stur->pid();
    // Has to return with the process already gone and reaped, since the next line checks without
    // waiting.
    stur.reset();
    EXPECT_FALSE (lebt (pid));
}
