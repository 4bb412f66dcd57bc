// Whether an instance has settled, for the idle test and the idle benchmark.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/PluginProcessor.h"

namespace testhilfe
{
/** Nothing in flight and nothing due: no job awaited or computing, no burial, no deferred
    re-synchronisation, no stretch waiting. */
inline bool ruhig (TesselAudioProcessor& p)
{
    auto& t = p.tauchgang();
    return t.nachrechenIds.empty() && (! t.rechnerLaeuft || t.laufenderRechner().istFertig())
           && t.offeneBegraebnisse() == 0 && ! t.beschaeftigt() && ! t.abgleichFaellig
           && ! p.klangUebergabe().syncDehnung().auftragWartet();
}
} // namespace testhilfe
