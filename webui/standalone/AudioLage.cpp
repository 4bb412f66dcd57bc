// Built into the stand-alone program only: hands the editor's timing log the open audio device of
// JUCE's stand-alone holder, which the plug-in does not have.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "webui/EditorTakt.h"

namespace
{
std::optional<kvo::web::AudioLage> audioLage()
{
    auto* halter = juce::StandalonePluginHolder::getInstance();
    if (halter == nullptr)
        return std::nullopt;
    auto& geraete = halter->deviceManager;
    auto* geraet = geraete.getCurrentAudioDevice();
    if (geraet == nullptr || ! geraet->isOpen())
        return std::nullopt;
    kvo::web::AudioLage a;
    a.typ = geraet->getTypeName();
    a.name = geraet->getName();
    a.rate = geraet->getCurrentSampleRate();
    a.puffer = geraet->getCurrentBufferSizeSamples();
    a.latenz = geraet->getOutputLatencyInSamples();
    a.aussetzer = geraete.getXRunCount();
    a.last = geraete.getCpuUsage();
    return a;
}

const bool angemeldet = [] {
    kvo::web::audioLageQuelleSetzen (&audioLage);
    return true;
}();
} // namespace
