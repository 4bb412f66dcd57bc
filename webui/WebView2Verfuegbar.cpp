// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/WebView2Verfuegbar.h"

#include "dive/Zeitlog.h"
#include "webui/AnsichtProzess.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<int> anfragen { 0 };

// Nothing of GTK or WebKit is loaded into this process: in a host that has a toolkit of its
// own, a second one would share its symbols. The view program's loader answers instead.
bool frage()
{
    anfragen.fetch_add (1);
    const char* anzeige = std::getenv ("DISPLAY");
    if (anzeige == nullptr || anzeige[0] == '\0')
    {
        webEditorMelden ("Web-Editor: keine Anzeige (DISPLAY leer) - klassischer Editor");
        return false;
    }
    const auto pruefung = kvo::web::ansichtPruefen (kvo::web::ansichtProgramm());
    if (! pruefung.startbar)
        webEditorMelden (("Web-Editor: " + pruefung.grund + " - klassischer Editor").toRawUTF8());
    return pruefung.startbar;
}
} // namespace

bool webView2Verfuegbar()
{
    if (juce::SystemStats::getEnvironmentVariable ("VORNA_NETZ", {}) == "keins")
        return false;
    static const bool antwort = frage();
    return antwort;
}

int webView2Anfragen() { return anfragen.load(); }

void webEditorMelden (const char* text)
{
    std::fprintf (stderr, "VORNA: %s\n", text);
    std::fflush (stderr);
    auto& log = Zeitlog::instanz();
    if (log.istAn())
        log.vermerk (juce::String::fromUTF8 (text));
}
