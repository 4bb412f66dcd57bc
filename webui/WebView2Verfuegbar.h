// Whether the page-based editor can run: asked once per process.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Asks the framework once (thread-safe) whether a WebView2 browser with our data folder can be
    built; every later call, in every processor of the process, returns that answer. */
bool webView2Verfuegbar();

/** How often the framework was actually asked (0 or 1). */
int webView2Anfragen();
