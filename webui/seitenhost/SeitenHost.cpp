// vorna_seitenhost: the page's end-to-end seam without a window. The real processor runs on a
// paced audio thread, the page channel serves the page on loopback, a 33 ms tick drives the
// editor side. Argument: the data root (used as the override root, so nothing touches the home).
// Prints the page's address once on stdout; SIGTERM or SIGINT ends it cleanly. With
// VORNA_SEITENHOST_ECHO=1 every page event comes back as "vornaEcho" {e, p}, once it has reached
// the message thread: the browser tests see order and delivery there.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/DatenOrdner.h"
#include "processor/PluginProcessor.h"
#include "webui/Bruecke.h"
#include "webui/LoopbackKanal.h"
#include "webui/RessourceLiefern.h"
#include "webui/seitenhost/TaktFaden.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace
{
volatile std::sig_atomic_t endeVerlangt = 0;
extern "C" void signalEmpfangen (int) { endeVerlangt = 1; }

// The signal handler only sets the flag; this looks at it on the message thread.
class EndeWaechter : private juce::Timer
{
public:
    EndeWaechter() { startTimer (20); }
    ~EndeWaechter() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (endeVerlangt != 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }
};

// The editor's 33 ms tick; the page bridge hangs its publishing here.
class Takt : private juce::Timer
{
public:
    explicit Takt (std::function<void()> f) : aufgabe (std::move (f)) { startTimer (33); }
    ~Takt() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (aufgabe)
            aufgabe();
    }
    std::function<void()> aufgabe;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0')
    {
        std::fprintf (stderr, "Aufruf: vorna_seitenhost DATENWURZEL\n");
        return 2;
    }
    const auto wurzel = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! wurzel.createDirectory())
    {
        std::fprintf (stderr, "Datenwurzel nicht anlegbar: %s\n", wurzel.getFullPathName().toRawUTF8());
        return 1;
    }
    ::setenv (kvo::preset::ersatzWurzelVariable, wurzel.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    int ergebnis = 0;
    {
        TesselAudioProcessor proz;
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        proz.setPlayConfigDetails (0, 2, rate, block);
        proz.prepareToPlay (rate, block);

        kvo::web::LoopbackKanal kanal (kvo::web::LoopbackKanal::Einstellungen { { kvo::web::ablageSkript() } });
        kvo::web::Bruecke bruecke (proz, [&kanal] (const juce::String& event, const juce::var& nutzlast) {
            kanal.send (event, nutzlast);
        });
        bruecke.bereitVerlangt = true;
        const bool echo = juce::SystemStats::getEnvironmentVariable ("VORNA_SEITENHOST_ECHO", {}) == "1";
        kanal.onEvent ([&kanal, &bruecke, echo] (const juce::String& id, const juce::var& nutzlast) {
            jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
            if (id == "vorna")
                bruecke.ereignis (nutzlast);
            else if (id == "vornaDatei")
                bruecke.vornaDatei (nutzlast);
            if (! echo)
                return;
            auto* o = new juce::DynamicObject();
            o->setProperty ("e", id);
            o->setProperty ("p", nutzlast);
            kanal.send ("vornaEcho", juce::var (o));
        });
        if (! kanal.starte())
        {
            std::fprintf (stderr, "Seitenkanal nicht startbar (kein Port auf 127.0.0.1 oder kein Zufall)\n");
            ergebnis = 1;
        }
        else
        {
            TaktFaden audio (proz, rate, block);
            // The page host has no window: its page always counts as visible.
            Takt takt ([&bruecke] { bruecke.takt (true); });
            EndeWaechter waechter;
            // After the framework and the processor are up, so no handler of theirs replaces ours.
            struct sigaction aktion {};
            aktion.sa_handler = signalEmpfangen;
            sigemptyset (&aktion.sa_mask);
            sigaction (SIGTERM, &aktion, nullptr);
            sigaction (SIGINT, &aktion, nullptr);
            std::signal (SIGPIPE, SIG_IGN);
            std::printf ("%s\n", kanal.url().toRawUTF8());
            std::fflush (stdout);
            juce::MessageManager::getInstance()->runDispatchLoop();
            kanal.beende();
        }
        proz.releaseResources();
    }
    return ergebnis;
}
