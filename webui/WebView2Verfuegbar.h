// Whether the page-based editor can run: asked once per process.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The answer for one process: only the stand-alone program (in a plug-in the framework would
    run its web view child in a fork of the host), with a display, and with the web view's
    libraries loadable. */
bool webViewMoeglich (bool eigenstaendig, bool anzeigeDa, bool webViewLadbar);

/** Asks once (thread-safe) and returns that answer in every processor of the process; the
    libraries are only tried when the first two hold. */
bool webView2Verfuegbar();

/** How often the answer was actually worked out (0 or 1). */
int webView2Anfragen();
