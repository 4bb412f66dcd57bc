// vorna_netzansicht: the web editor's own small view (GTK 3, WebKit2GTK 4.0) in an XEmbed plug.
// The page's root address (with its token) comes as the first line of standard input, so no
// other local user can read it from the process list. Prints the plug's window id once on
// stdout. Ends when its standard input closes (the editor or its whole process went), when its
// parent changes, on SIGTERM, when the plug is destroyed or unembedded. Navigation stays inside
// the root; new windows are refused. Where OpenGL renders in software (no GPU), WebKit's
// compositing is off: composited in software an animating page costs cores, drawn directly it
// looks the same for a fraction (VORNA_NETZ_COMPOSITING=an|aus decides instead; the choice goes to
// standard error).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Navigation.h"

#include <epoxy/gl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::string wurzel;
pid_t eltern = 0;
bool eingebettet = false;

gboolean entscheide (WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ, gpointer)
{
    if (typ == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    {
        webkit_policy_decision_ignore (entscheidung);
        return TRUE;
    }
    if (typ == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    {
        auto* aktion = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (entscheidung));
        const char* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (aktion));
        if (uri == nullptr || ! kvo::web::navigationErlaubtRoh (uri, wurzel))
        {
            webkit_policy_decision_ignore (entscheidung);
            return TRUE;
        }
    }
    return FALSE;
}

GtkWidget* keinFenster (WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The display's OpenGL renderer as GDK gets it ("" when there is none), asked on a window of its
// own: a window that once had a GL context is painted through GL from then on.
std::string glRenderer()
{
    GtkWidget* fenster = gtk_window_new (GTK_WINDOW_POPUP);
    gtk_widget_realize (fenster);
    GError* fehler = nullptr;
    GdkGLContext* kontext = gdk_window_create_gl_context (gtk_widget_get_window (fenster), &fehler);
    std::string name;
    if (kontext != nullptr && gdk_gl_context_realize (kontext, &fehler))
    {
        gdk_gl_context_make_current (kontext);
        if (const auto* r = reinterpret_cast<const char*> (glGetString (GL_RENDERER)))
            name = r;
        gdk_gl_context_clear_current();
    }
    if (fehler != nullptr)
        g_error_free (fehler);
    if (kontext != nullptr)
        g_object_unref (kontext);
    gtk_widget_destroy (fenster);
    return name;
}

bool inSoftware (const std::string& renderer)
{
    for (const char* s : { "llvmpipe", "softpipe", "swrast", "Software", "software" })
        if (renderer.find (s) != std::string::npos)
            return true;
    return renderer.empty();
}

// Before the first view: WebKit reads the switch when it sets up its drawing, and its web process
// inherits it. (The settings' "never" policy leaves the embedded view blank in this WebKit.)
void compositingWaehlen()
{
    const char* vorgabe = std::getenv ("VORNA_NETZ_COMPOSITING");
    bool aus = false;
    std::string grund;
    if (vorgabe != nullptr && (std::strcmp (vorgabe, "an") == 0 || std::strcmp (vorgabe, "aus") == 0))
    {
        aus = std::strcmp (vorgabe, "aus") == 0;
        grund = "VORNA_NETZ_COMPOSITING";
    }
    else
    {
        const auto renderer = glRenderer();
        aus = inSoftware (renderer);
        grund = renderer.empty() ? std::string ("kein OpenGL") : "OpenGL " + renderer;
    }
    if (aus)
        g_setenv ("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    std::fprintf (stderr, "vorna_netzansicht: Compositing %s (%s)\n", aus ? "aus" : "an", grund.c_str());
}

gboolean ende (gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean eingabe (gint fd, GIOCondition, gpointer)
{
    char puffer[64];
    const auto n = ::read (fd, puffer, sizeof (puffer));
    if (n > 0 || (n < 0 && errno == EINTR))
        return G_SOURCE_CONTINUE;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// A parent that went without closing our input (its copy lives on in a forked child) is seen
// here within half a second.
gboolean elternPruefen (gpointer)
{
    if (::getppid() == eltern)
        return G_SOURCE_CONTINUE;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// Once embedded, losing the socket means the editor's window went.
void einbettungGeaendert (GObject* stecker, GParamSpec*, gpointer)
{
    const bool jetzt = gtk_plug_get_embedded (GTK_PLUG (stecker));
    if (eingebettet && ! jetzt)
        gtk_main_quit();
    eingebettet = jetzt;
}

// One byte at a time: nothing after the line is taken from the input.
bool ersteZeile (std::string& zeile)
{
    char c = 0;
    while (zeile.size() < 4096)
    {
        const auto n = ::read (0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return ! zeile.empty();
        zeile.push_back (c);
    }
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 1)
    {
        std::fprintf (stderr, "Aufruf: vorna_netzansicht (die Wurzeladresse als erste Zeile der Standardeingabe)\n");
        return 2;
    }
    std::signal (SIGPIPE, SIG_IGN);
    eltern = ::getppid();
    if (! ersteZeile (wurzel))
    {
        std::fprintf (stderr, "Keine Wurzeladresse auf der Standardeingabe\n");
        return 2;
    }
    if (! gtk_init_check (&argc, &argv))
    {
        std::fprintf (stderr, "Keine Anzeige\n");
        return 1;
    }

    compositingWaehlen();
    GtkWidget* stecker = gtk_plug_new (0);
    GtkWidget* ansicht = webkit_web_view_new();
    const GdkRGBA grund { 0x15 / 255.0, 0x18 / 255.0, 0x1d / 255.0, 1.0 };
    webkit_web_view_set_background_color (WEBKIT_WEB_VIEW (ansicht), &grund);
    g_signal_connect (ansicht, "decide-policy", G_CALLBACK (entscheide), nullptr);
    g_signal_connect (ansicht, "create", G_CALLBACK (keinFenster), nullptr);
    g_signal_connect (stecker, "destroy", G_CALLBACK (gtk_main_quit), nullptr);
    g_signal_connect (stecker, "notify::embedded", G_CALLBACK (einbettungGeaendert), nullptr);
    gtk_container_add (GTK_CONTAINER (stecker), ansicht);
    gtk_widget_show_all (stecker);

    g_unix_signal_add (SIGTERM, ende, nullptr);
    g_unix_signal_add (SIGINT, ende, nullptr);
    g_unix_fd_add (0, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), eingabe, nullptr);
    g_timeout_add (500, elternPruefen, nullptr);

    std::printf ("%lu\n", (unsigned long) gtk_plug_get_id (GTK_PLUG (stecker)));
    std::fflush (stdout);
    // The web view's own processes must not hold the editor's pipe.
    if (const int leer = ::open ("/dev/null", O_WRONLY | O_CLOEXEC); leer >= 0)
    {
        ::dup2 (leer, 1);
        ::close (leer);
    }
    webkit_web_view_load_uri (WEBKIT_WEB_VIEW (ansicht), wurzel.c_str());
    gtk_main();
    // Nothing to save: the window and the web view's processes go with the display connection.
    std::_Exit (0);
}
