// Sets or clears one environment variable for the life of the object.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Overrides a variable on construction, a null wert meaning unset, and puts the earlier state back
// on destruction.
struct Umgebungsvariable
{
    Umgebungsvariable (const char* n, const char* wert) : name (n)
    {
        // Copied, because setenv may invalidate getenv's pointer.
        if (const char* alt = std::getenv (n))
            vorher = alt;
        if (wert != nullptr)
            ::setenv (n, wert, 1);
        else
            ::unsetenv (n);
    }
    ~Umgebungsvariable()
    {
        if (vorher)
            ::setenv (name, vorher->c_str(), 1);
        else
            ::unsetenv (name);
    }
    Umgebungsvariable (const Umgebungsvariable&) = delete;
    Umgebungsvariable& operator= (const Umgebungsvariable&) = delete;

    // Only the pointer is kept, so the text must outlive the object.
    const char* name;
    std::optional<std::string> vorher;
};
