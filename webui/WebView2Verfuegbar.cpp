// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/WebView2Verfuegbar.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<int> anfragen { 0 };

// Stays loaded: GTK and WebKit start threads as they load, and unloading them under those
// threads crashes the program.
bool bibliothekLadbar (const char* name)
{
    return ::dlopen (name, RTLD_LAZY | RTLD_LOCAL) != nullptr;
}

bool frage()
{
    anfragen.fetch_add (1);
    // VORNA_NETZ=keins keeps the classic editor (to compare the idle cost of the editors).
    if (juce::SystemStats::getEnvironmentVariable ("VORNA_NETZ", {}) == "keins")
        return false;
    const bool eigenstaendig = juce::JUCEApplicationBase::isStandaloneApp();
    const char* anzeige = std::getenv ("DISPLAY");
    const bool anzeigeDa = anzeige != nullptr && anzeige[0] != '\0';
    if (! eigenstaendig || ! anzeigeDa)
        return false;
    // The names the framework's Linux web view loads.
    return webViewMoeglich (true, true, bibliothekLadbar ("libwebkit2gtk-4.0.so") && bibliothekLadbar ("libgtk-3.so"));
}
} // namespace

bool webViewMoeglich (bool eigenstaendig, bool anzeigeDa, bool webViewLadbar)
{
    return eigenstaendig && anzeigeDa && webViewLadbar;
}

bool webView2Verfuegbar()
{
    static const bool antwort = frage();
    return antwort;
}

int webView2Anfragen() { return anfragen.load(); }
