/* Links a library found nowhere at run time: what a view program is on a machine without its
   libraries. */
/* SPDX-License-Identifier: GPL-3.0-or-later */
int vorna_fehlt (void);
int main (void) { return vorna_fehlt(); }
