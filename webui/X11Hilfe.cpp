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
    int (*fokusLesen) (Display*, Window*, int*) = nullptr;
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
            l.fokusLesen = reinterpret_cast<decltype (l.fokusLesen)> (::dlsym (bib, "XGetInputFocus"));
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
        return oeffnen && schliessen && fokusSetzen && fokusLesen && baum && freigeben && abgleichen && fehlerHandler;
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

// A short connection of our own; its requests are done in the server when it ends.
struct Verbindung
{
    explicit Verbindung (const Xlib& l) : x (l), d (l.da() ? l.oeffnen (nullptr) : nullptr) {}
    ~Verbindung()
    {
        if (d != nullptr)
        {
            x.abgleichen (d, False);
            x.schliessen (d);
        }
    }
    Verbindung (const Verbindung&) = delete;
    Verbindung& operator= (const Verbindung&) = delete;

    // The window that holds w; 0 for a top-level window or one that is gone.
    Window eltern (Window w) const
    {
        Window wurzel = 0, e = 0, *kinder = nullptr;
        unsigned int anzahl = 0;
        if (x.baum (d, w, &wurzel, &e, &kinder, &anzahl) == 0)
            return 0;
        if (kinder != nullptr)
            x.freigeben (kinder);
        return e != wurzel ? e : 0;
    }

    const Xlib& x;
    Display* const d;
};
} // namespace

bool fokusAnEltern (unsigned long fenster)
{
    const Verbindung v (Xlib::instanz());
    if (v.d == nullptr || fenster == 0)
        return false;
    const Window e = v.eltern ((Window) fenster);
    if (e == 0)
        return false;
    // Done in the server (the connection's end) before the caller's framework asks where the focus is.
    v.x.fokusSetzen (v.d, e, RevertToParent, CurrentTime);
    return true;
}

bool fokusInnerhalb (unsigned long fenster)
{
    const Verbindung v (Xlib::instanz());
    if (v.d == nullptr || fenster == 0)
        return false;
    // The focus may sit in another client's window that ends under the walk; its error is no fault.
    const auto handler = v.x.fehlerHandler ([] (Display*, XErrorEvent*) { return 0; });
    Window w = 0;
    int zurueck = 0;
    v.x.fokusLesen (v.d, &w, &zurueck);
    bool drin = false;
    for (int tiefe = 0; tiefe < 64 && w != None && w != PointerRoot && ! drin; ++tiefe)
    {
        drin = w == (Window) fenster;
        w = v.eltern (w);
    }
    v.x.abgleichen (v.d, False);
    v.x.fehlerHandler (handler);
    return drin;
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
