// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/WebView2Verfuegbar.h"

#include "content/DatenOrdner.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace
{
std::atomic<int> anfragen { 0 };

bool frageFramework()
{
    anfragen.fetch_add (1);
    using Optionen = juce::WebBrowserComponent::Options;
    const auto optionen = Optionen {}
                              .withBackend (Optionen::Backend::webview2)
                              .withWinWebView2Options (Optionen::WinWebView2 {}.withUserDataFolder (webView2DatenOrdner()));
    return juce::WebBrowserComponent::areOptionsSupported (optionen);
}
} // namespace

bool webView2Verfuegbar()
{
    static const bool antwort = frageFramework();
    return antwort;
}

int webView2Anfragen() { return anfragen.load(); }
