// The values the publisher sends for keys whose builders come with their own changes: each is the
// value the page reads as "nothing there yet". A builder that lands takes its body out of here.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Bruecke.h"

namespace kvo::web
{
// No current preset file: the key is sent empty.
juce::var Bruecke::presetWert() const { return {}; }
bool Bruecke::kannUpdate() const { return false; }
} // namespace kvo::web
