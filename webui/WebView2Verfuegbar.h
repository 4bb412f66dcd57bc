// Whether the page-based editor can run: asked once per process.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Asks once (thread-safe) and returns that answer in every processor of the process: a display,
    and our view program beside this module with every library it links found. When it is not,
    one log line says why. VORNA_NETZ=keins gives false at every call (to compare the editors),
    without asking. */
bool webView2Verfuegbar();

/** How often the answer was actually worked out (0 or 1). */
int webView2Anfragen();

/** One diagnostic line of the web editor: standard error (a host's console) and the timing log. */
void webEditorMelden (const char* text);
