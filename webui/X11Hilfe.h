// The few X11 calls the embedded view needs beyond the framework's, through libX11 loaded at run
// time (the instrument runs without X too).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kvo::web::x11
{
/** Gives the keyboard to the window that holds `fenster` (a plug-in editor's window inside the
    host's), so that keys reach the host; done in the server when it returns. False when there is
    no X or no such window. */
bool fokusAnEltern (unsigned long fenster);

/** True when the keyboard focus is on `fenster` or a window inside it. */
bool fokusInnerhalb (unsigned long fenster);

/** While a view's plug window is registered here, X errors about it (it may end at any moment)
    are passed over; every other error goes to the handler that was there before. The handler is
    put back when the last plug is unregistered. Message thread. */
void steckerMelden (unsigned long stecker);
void steckerAbmelden (unsigned long stecker);
} // namespace kvo::web::x11
