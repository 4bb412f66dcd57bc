// The web editor's own view program (vorna_netzansicht): where it lies, whether it can start here,
// and one running copy of it with its page address and its life tied to ours.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvo::web
{
/** The file of the module that holds this code: the plug-in's library inside its bundle, or the
    program itself; never the host's program. Empty when it cannot be told. */
juce::File eigenesModul();

/** The view program beside that module. */
juce::File ansichtProgramm();

/** What the dynamic loader's list of a program's libraries (LD_TRACE_LOADED_OBJECTS) names as not
    found, in its order: "libfoo.so.1" for a missing library, "version `X' (libfoo.so.1)" for a
    missing symbol version. */
std::vector<std::string> fehlendeBibliotheken (std::string_view liste);

/** The view's first line on its standard output: its plug's window id (decimal, above 0). */
std::optional<unsigned long> steckerNummer (std::string_view zeile);

struct AnsichtPruefung
{
    bool startbar = false;
    juce::String grund; // German, for the log line when it is not
};

/** Whether the program can start here: it is an ELF file we may run, and the loader finds every
    library it links (asked of the loader itself, without running the program or loading any
    of it into this process). */
AnsichtPruefung ansichtPruefen (const juce::File& programm);

/** One running view program. It reads its page address (with the page's token) as the first line
    of its standard input, never from its arguments or environment, and ends when that input
    closes: when this object goes, and when this process ends or unloads the module in any way. */
class AnsichtProzess
{
public:
    /** Starts the program and waits (at most 5 s) for its plug id; null with a reason otherwise. */
    static std::unique_ptr<AnsichtProzess> starte (const juce::File& programm, const juce::String& url,
                                                   juce::String& fehler);

    /** Closes its input and waits a bounded time for its end (then it is killed). */
    ~AnsichtProzess();

    unsigned long stecker() const noexcept { return steckerId; }
    pid_t pid() const noexcept { return kind; }

    /** True once the program has ended by itself (it is reaped here, once). */
    bool beendet();

    AnsichtProzess (const AnsichtProzess&) = delete;
    AnsichtProzess& operator= (const AnsichtProzess&) = delete;

    struct Liste;

private:
    AnsichtProzess (pid_t p, int e, unsigned long s) : kind (p), eingabe (e), steckerId (s) {}

    pid_t kind;
    int eingabe;
    unsigned long steckerId;
    bool vorbei = false;
};
} // namespace kvo::web
