// Which editor the processor opens: the page, or the classic one. Here, with the editors, so the
// processor's own code knows neither of them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallback/TesselAudioProcessorEditor.h"
#include "processor/PluginProcessor.h"
#include "webui/VornaWebEditor.h"
#include "webui/WebView2Verfuegbar.h"

juce::AudioProcessorEditor* TesselAudioProcessor::createEditor()
{
    // The page when its view can run here and comes up; the classic editor otherwise, and in
    // place of a view that ends by itself later.
    if (webView2Verfuegbar())
    {
        auto web = std::make_unique<VornaWebEditor> (*this);
        if (web->netzAnsicht() != nullptr)
        {
            web->ersatzEditor = [this] { return std::make_unique<TesselAudioProcessorEditor> (*this); };
            return web.release();
        }
    }
    return new TesselAudioProcessorEditor (*this);
}
