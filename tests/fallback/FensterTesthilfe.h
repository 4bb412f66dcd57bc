// For the classic editor's tests that need a display (the test program runs them under Xvfb).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include <dlfcn.h>

namespace fenstertest
{
// JUCE installs an X error handler only in a stand-alone program; a host brings its own. Without
// one Xlib ends the program at the first refused request (a window manager's atom that Xvfb lacks).
inline int xFehlerUebergehen (void*, void*) { return 0; }

inline void xFehlerDulden()
{
    static const bool einmal = [] {
        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* setzen = reinterpret_cast<void* (*) (int (*) (void*, void*))> (::dlsym (x11, "XSetErrorHandler")))
                setzen (xFehlerUebergehen);
        return true;
    }();
    (void) einmal;
}

inline bool anzeigeDa()
{
    const char* d = std::getenv ("DISPLAY");
    if (d == nullptr || d[0] == '\0' || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    xFehlerDulden();
    return true;
}

inline void laufe (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Without a window manager, X knows no skip-taskbar state: a window that asks for it fails.
constexpr int fensterArt = juce::ComponentPeer::windowAppearsOnTaskbar;

template <typename T>
T* suche (juce::Component& k)
{
    if (auto* t = dynamic_cast<T*> (&k))
        return t;
    for (auto* kind : k.getChildren())
        if (auto* t = suche<T> (*kind))
            return t;
    return nullptr;
}
// The first text button below `k` (itself included) with this text; null when none.
inline juce::TextButton* knopfMitText (juce::Component& k, const juce::String& text)
{
    if (auto* b = dynamic_cast<juce::TextButton*> (&k); b != nullptr && b->getButtonText() == text)
        return b;
    for (auto* kind : k.getChildren())
        if (auto* b = knopfMitText (*kind, text))
            return b;
    return nullptr;
}
} // namespace fenstertest

#define NUR_MIT_ANZEIGE()                                                   \
    if (! fenstertest::anzeigeDa())                                         \
    GTEST_SKIP() << "needs a display (runs under Xvfb)"
