// A decimal-comma locale ("0,5") for tests of numbers written and read as text: the system's
// de_DE.UTF-8, or one generated with localedef into a temporary folder named by LOCPATH (needs no
// root, only Debian's locales package). A test never skips for want of it: it fails and says why.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

#include <string>

namespace testhilfe
{
// The calling thread runs in the decimal-comma locale while this lives (the C library's readers
// and writers on it behave as in a host that called setlocale (LC_ALL, "") under de_DE), then in
// the one it had.
class ImKommaOrt
{
public:
    ImKommaOrt();
    ~ImKommaOrt();
    ImKommaOrt (const ImKommaOrt&) = delete;
    ImKommaOrt& operator= (const ImKommaOrt&) = delete;

    // The thread now writes and reads "0,5"; else `fehler` says what was missing.
    bool an() const noexcept { return ort != (locale_t) 0; }
    // The locale's name, for the C++ library's own locale objects (usable while an() holds).
    static const char* const name;
    std::string fehler;

private:
    locale_t ort = (locale_t) 0;
    locale_t vorher = (locale_t) 0;
};
} // namespace testhilfe
