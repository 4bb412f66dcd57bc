// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/KommaOrt.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace testhilfe
{
// Puts the calling thread into a decimal-comma locale and gives it back its former one afterwards.
// The first ImKommaOrt builds a function-local static that finds or generates the locale; later
// objects reuse its outcome, error text included. The constructor then opens a locale object of
// its own, installs it and tests it by printing 0.5. A failure leaves ort null, which an() reports
// and the destructor reads as nothing to undo.
const char* const ImKommaOrt::name = "de_DE.UTF-8";

namespace
{
const char* const& name = ImKommaOrt::name;

// Made once per process and removed with it; LOCPATH stays on it meanwhile.
struct ErzeugterOrt
{
    ErzeugterOrt()
    {
        // If the system can open the locale, ordner stays an empty File and the destructor has
        // nothing to delete.
        if (const auto l = newlocale (LC_ALL_MASK, name, (locale_t) 0))
        {
            freelocale (l);
            return;
        }
        ordner = juce::File::createTempFile ("_kommaort");
        if (! ordner.createDirectory())
        {
            fehler = "no temporary folder for the locale";
            return;
        }
        juce::ChildProcess lauf;
        const juce::StringArray befehl { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                         ordner.getChildFile (name).getFullPathName() };
        if (! lauf.start (befehl))
        {
            fehler = "localedef does not start (Debian's libc-bin)";
            return;
        }
        // Read before waiting: a child whose output pipe is full would block and not finish.
        const auto ausgabe = lauf.readAllProcessOutput();
        lauf.waitForProcessToFinish (120000);
        ::setenv ("LOCPATH", ordner.getFullPathName().toRawUTF8(), 1);
        // Opening the locale decides, not localedef's exit code.
        if (const auto l = newlocale (LC_ALL_MASK, name, (locale_t) 0))
            freelocale (l);
        else
            fehler = "localedef made no " + std::string (name) + " (Debian's locales package): " + ausgabe.toStdString();
    }
    ~ErzeugterOrt()
    {
        if (ordner != juce::File())
            ordner.deleteRecursively();
    }

    juce::File ordner;
    std::string fehler;
};
} // namespace

ImKommaOrt::ImKommaOrt()
{
    static const ErzeugterOrt erzeugt;
    if (! erzeugt.fehler.empty())
    {
        fehler = erzeugt.fehler;
        return;
    }
    ort = newlocale (LC_ALL_MASK, name, (locale_t) 0);
    if (ort == (locale_t) 0)
    {
        fehler = std::string (name) + " is not usable";
        return;
    }
    vorher = uselocale (ort);
    // Proof that the thread now writes the comma: without it every check would pass vacuously.
    char text[16] {};
    std::snprintf (text, sizeof (text), "%.1f", 0.5);
    if (std::string (text) != "0,5")
    {
        fehler = std::string ("the locale writes ") + text;
        // The old locale goes back in first, because freeing one still in use is undefined.
        uselocale (vorher);
        freelocale (ort);
        ort = (locale_t) 0;
    }
}

ImKommaOrt::~ImKommaOrt()
{
    if (ort == (locale_t) 0)
        return;
    uselocale (vorher);
    freelocale (ort);
}
} // namespace testhilfe
