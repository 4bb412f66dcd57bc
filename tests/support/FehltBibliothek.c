/* A library that only the build folder holds: the program below links it. */
/* SPDX-License-Identifier: GPL-3.0-or-later */
int vorna_fehlt (void) { return 1; }
