// vorna_netzansicht: the web editor's own small view (GTK 3, WebKit2GTK 4.0) in an XEmbed plug.
// The page's root address (with its token) comes as the first line of standard input, so no
// other local user can read it from the process list. Prints the plug's window id once on
// stdout. Ends when its standard input closes (the editor or its whole process went), when its
// parent changes, on SIGTERM, when the plug is destroyed or unembedded. Navigation stays inside
// the root; new windows are refused.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/Navigation.h"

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
