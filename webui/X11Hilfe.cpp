// SPDX-License-Identifier: GPL-3.0-or-later
// Xlib's types only; its functions come from the library loaded at run time. No framework header
// here: Xlib's macros clash with its names.
#include "webui/X11Hilfe.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace kvo::web::x11
{
namespace
{
struct Xlib
{
    Display* (*oeffnen) (const char*) = nullptr;
    int (*schliessen) (Display*) = nullptr;
    int (*fokusSetzen) (Display*, Window, int, Time) = nullptr;
    Status (*baum) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*freigeben) (void*) = nullptr;
    int (*abgleichen) (Display*, Bool) = nullptr;
    XErrorHandler (*fehlerHandler) (XErrorHandler) = nullptr;

    static const Xlib& instanz()
    {
        static const Xlib x = [] {
            Xlib l;
            void* bib = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (bib == nullptr)
                return l;
            l.oeffnen = reinterpret_cast<decltype (l.oeffnen)> (::dlsym (bib, "XOpenDisplay"));
            l.schliessen = reinterpret_cast<decltype (l.schliessen)> (::dlsym (bib, "XCloseDisplay"));
            l.fokusSetzen = reinterpret_cast<decltype (l.fokusSetzen)> (::dlsym (bib, "XSetInputFocus"));
            l.baum = reinterpret_cast<decltype (l.baum)> (::dlsym (bib, "XQueryTree"));
            l.freigeben = reinterpret_cast<decltype (l.freigeben)> (::dlsym (bib, "XFree"));
            l.abgleichen = reinterpret_cast<decltype (l.abgleichen)> (::dlsym (bib, "XSync"));
            l.fehlerHandler = reinterpret_cast<decltype (l.fehlerHandler)> (::dlsym (bib, "XSetErrorHandler"));
            return l;
        }();
        return x;
    }

    bool da() const
    {
        return oeffnen && schliessen && fokusSetzen && baum && freigeben && abgleichen && fehlerHandler;
    }
};

// Message thread, like every X call of the framework's that could raise these errors.
std::vector<unsigned long> stecker;
XErrorHandler vorher = nullptr;

int fehlerFiltern (Display* d, XErrorEvent* e)
{
    const bool unserer = std::find (stecker.begin(), stecker.end(), e->resourceid) != stecker.end();
    if (unserer && (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch))
        return 0;
    return vorher != nullptr ? vorher (d, e) : 0;
}
} // namespace

bool fokusAnEltern (unsigned long fenster)
{
    const auto& x = Xlib::instanz();
    if (! x.da() || fenster == 0)
        return false;
    Display* d = x.oeffnen (nullptr);
    if (d == nullptr)
        return false;
    Window wurzel = 0, eltern = 0, *kinder = nullptr;
    unsigned int anzahl = 0;
    bool gesetzt = false;
    if (x.baum (d, (Window) fenster, &wurzel, &eltern, &kinder, &anzahl) != 0)
    {
        if (kinder != nullptr)
            x.freigeben (kinder);
        if (eltern != 0 && eltern != wurzel)
        {
            x.fokusSetzen (d, eltern, RevertToParent, CurrentTime);
            gesetzt = true;
        }
    }
    // Done in the server before the caller's framework asks where the focus is.
    x.abgleichen (d, False);
    x.schliessen (d);
    return gesetzt;
}

void steckerMelden (unsigned long s)
{
    const auto& x = Xlib::instanz();
    if (! x.da() || s == 0)
        return;
    if (stecker.empty())
        vorher = x.fehlerHandler (fehlerFiltern);
    stecker.push_back (s);
}

namespace
{
// Put back what was there, unless someone has set a handler of their own since.
void handlerZurueck()
{
    const auto& x = Xlib::instanz();
    const auto jetzt = x.fehlerHandler (vorher);
    if (jetzt != fehlerFiltern)
        x.fehlerHandler (jetzt);
    vorher = nullptr;
}

// A module unloaded under an open view must not leave its handler behind.
struct Aufraeumer
{
    ~Aufraeumer()
    {
        if (! stecker.empty())
            handlerZurueck();
        stecker.clear();
    }
} aufraeumer;
} // namespace

void steckerAbmelden (unsigned long s)
{
    const auto it = std::find (stecker.begin(), stecker.end(), s);
    if (it == stecker.end())
        return;
    stecker.erase (it);
    if (stecker.empty())
        handlerZurueck();
}
} // namespace kvo::web::x11
