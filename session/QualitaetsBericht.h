// Objective numbers of one finished layer for the session log: level, peak, length, onset,
// activity, noise, stereo balance, the renderer's guard values and the measurement report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include "Kern/Ebenen/FertigeEbene.h"

/** The report object, keys in a fixed order, numbers rounded half away from zero. Measures the
    layer against the mode's targets unless it carries its own report, which is then copied and
    marked "vorbildVomMotor". Reads only; the calling thread. */
juce::var qualitaetsBericht (const kvo::rek::FertigeEbene& ebene, double rate, int modus, int grundton);
