// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/AnsichtProzess.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cerrno>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvo::web
{
namespace
{
void anker() {}

std::string_view ohneRand (std::string_view s)
{
    while (! s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix (1);
    while (! s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix (1);
    return s;
}

double jetztMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Appends what fd gives until EOF, a newline (when bisZeile) or the deadline; false on time-out.
bool liesBis (int fd, std::string& text, double ende, bool bisZeile)
{
    pollfd pf { fd, POLLIN, 0 };
    while (! (bisZeile && text.find ('\n') != std::string::npos))
    {
        const double rest = ende - jetztMs();
        if (rest <= 0.0)
            return false;
        const int r = ::poll (&pf, 1, (int) std::min (rest, 100.0) + 1);
        if (r < 0 && errno != EINTR)
            return true;
        if (r <= 0)
            continue;
        char puffer[4096];
        const auto n = ::read (fd, puffer, sizeof (puffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        text.append (puffer, (std::size_t) n);
        if (text.size() > (1u << 20))
            return true; // no loader lists a megabyte of libraries
    }
    return true;
}

// True once the child is gone (reaped here, or by a host that reaps every child itself).
bool abgeholt (pid_t kind, int* status = nullptr)
{
    for (;;)
    {
        const pid_t r = ::waitpid (kind, status, WNOHANG);
        if (r == kind)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 && errno == ECHILD;
    }
}

// Bounded: half a second to end on its own after its input closed, then SIGTERM, and 2 s in all
// before it is killed.
bool endetBis (pid_t kind, double ende)
{
    while (jetztMs() < ende)
    {
        if (abgeholt (kind))
            return true;
        ::usleep (1000);
    }
    return false;
}

void beenden (pid_t kind, int eingabe)
{
    if (eingabe >= 0)
        ::close (eingabe);
    if (kind <= 0)
        return;
    const double start = jetztMs();
    if (endetBis (kind, start + 500.0))
        return;
    ::kill (kind, SIGTERM);
    if (endetBis (kind, start + 2000.0))
        return;
    ::kill (kind, SIGKILL);
    while (::waitpid (kind, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

// The child starts with an empty signal mask and default handling of the signals a host may
// have blocked or ignored (an ignored SIGCHLD would break the view's own child processes).
// Only the descriptors named here reach it, never the host's.
struct Start
{
    posix_spawn_file_actions_t aktionen;
    posix_spawnattr_t attribute;

    Start()
    {
        posix_spawn_file_actions_init (&aktionen);
        posix_spawnattr_init (&attribute);
        sigset_t leer, standard;
        sigemptyset (&leer);
        sigemptyset (&standard);
        for (int s : { SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP })
            sigaddset (&standard, s);
        posix_spawnattr_setsigmask (&attribute, &leer);
        posix_spawnattr_setsigdefault (&attribute, &standard);
        posix_spawnattr_setflags (&attribute, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Start()
    {
        posix_spawn_file_actions_destroy (&aktionen);
        posix_spawnattr_destroy (&attribute);
    }

    pid_t starte (const std::string& pfad, char* const* umgebung)
    {
        posix_spawn_file_actions_addclosefrom_np (&aktionen, 3);
        char* argumente[] = { const_cast<char*> (pfad.c_str()), nullptr };
        pid_t pid = -1;
        if (const int fehler = ::posix_spawn (&pid, pfad.c_str(), &aktionen, &attribute, argumente, umgebung); fehler != 0)
        {
            errno = fehler;
            return -1;
        }
        return pid;
    }
};

bool istElf (const juce::File& f)
{
    juce::FileInputStream ein (f);
    char kopf[4] {};
    return ein.openedOk() && ein.read (kopf, 4) == 4 && kopf[0] == 0x7f && kopf[1] == 'E' && kopf[2] == 'L' && kopf[3] == 'F';
}
} // namespace

// Every running view of this module, so that its end (unload or exit) ends them too.
struct AnsichtProzess::Liste
{
    std::mutex sperre;
    std::vector<AnsichtProzess*> laufend;

    static Liste& instanz()
    {
        // Never destroyed: a view may go after the clean-up below has run.
        static auto* liste = new Liste();
        return *liste;
    }

    bool entferne (AnsichtProzess* p)
    {
        const std::lock_guard<std::mutex> halt (sperre);
        const auto it = std::find (laufend.begin(), laufend.end(), p);
        if (it == laufend.end())
            return false;
        laufend.erase (it);
        return true;
    }

    void alleBeenden()
    {
        std::vector<AnsichtProzess*> alle;
        {
            const std::lock_guard<std::mutex> halt (sperre);
            alle.swap (laufend);
        }
        for (auto* p : alle)
            beenden (p->vorbei ? -1 : p->kind, p->eingabe);
    }
};

namespace
{
// Runs when the module is unloaded or the process exits, whether or not the editors went first.
struct Aufraeumer
{
    ~Aufraeumer() { AnsichtProzess::Liste::instanz().alleBeenden(); }
} aufraeumer;
} // namespace

juce::File eigenesModul()
{
    Dl_info info {};
    link_map* karte = nullptr;
    if (::dladdr1 (reinterpret_cast<void*> (&anker), &info, reinterpret_cast<void**> (&karte), RTLD_DL_LINKMAP) == 0
        || karte == nullptr)
        return {};
    // The program itself has no name in the loader's list.
    if (karte->l_name == nullptr || karte->l_name[0] == '\0')
        return juce::File ("/proc/self/exe").getLinkedTarget();
    char voll[PATH_MAX];
    if (::realpath (karte->l_name, voll) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (voll));
}

juce::File ansichtProgramm()
{
    const auto modul = eigenesModul();
    return modul == juce::File() ? juce::File() : modul.getSiblingFile ("vorna_netzansicht");
}

std::vector<std::string> fehlendeBibliotheken (std::string_view liste)
{
    std::vector<std::string> fehlend;
    while (! liste.empty())
    {
        const auto ende = liste.find ('\n');
        const auto zeile = liste.substr (0, ende);
        liste = ende == std::string_view::npos ? std::string_view() : liste.substr (ende + 1);

        if (const auto pfeil = zeile.find (" => not found"); pfeil != std::string_view::npos)
        {
            if (const auto name = ohneRand (zeile.substr (0, pfeil)); ! name.empty())
                fehlend.emplace_back (name);
            continue;
        }
        // "prog: /lib/libx.so.6: version `X_1.2' not found (required by prog)"
        const auto v = zeile.find ("version `");
        if (v == std::string_view::npos || zeile.find ("' not found", v) == std::string_view::npos)
            continue;
        const auto von = v + 9;
        const auto bis = zeile.find ('\'', von);
        auto bibliothek = ohneRand (zeile.substr (0, v));
        if (! bibliothek.empty() && bibliothek.back() == ':')
            bibliothek.remove_suffix (1);
        if (const auto doppel = bibliothek.rfind (": "); doppel != std::string_view::npos)
            bibliothek = bibliothek.substr (doppel + 2);
        if (const auto strich = bibliothek.rfind ('/'); strich != std::string_view::npos)
            bibliothek = bibliothek.substr (strich + 1);
        std::string eintrag = "version `" + std::string (zeile.substr (von, bis - von)) + "'";
        if (! bibliothek.empty())
            eintrag += " (" + std::string (bibliothek) + ")";
        fehlend.push_back (std::move (eintrag));
    }
    return fehlend;
}

std::optional<unsigned long> steckerNummer (std::string_view zeile)
{
    if (const auto ende = zeile.find ('\n'); ende != std::string_view::npos)
        zeile = zeile.substr (0, ende);
    unsigned long wert = 0;
    const auto [rest, fehler] = std::from_chars (zeile.data(), zeile.data() + zeile.size(), wert);
    if (fehler != std::errc() || rest != zeile.data() + zeile.size() || wert == 0)
        return std::nullopt;
    return wert;
}

AnsichtPruefung ansichtPruefen (const juce::File& programm)
{
    const auto pfad = programm.getFullPathName();
    if (programm == juce::File() || ! programm.existsAsFile())
        return { false, "Ansichtsprogramm fehlt: " + (pfad.isEmpty() ? juce::String ("(Modulpfad unbekannt)") : pfad) };
    if (::access (pfad.toRawUTF8(), X_OK) != 0)
        return { false, "Ansichtsprogramm nicht ausfuehrbar: " + pfad };
    if (! istElf (programm))
        return { false, "Ansichtsprogramm ist kein ELF-Programm: " + pfad };

    // The loader's own list of what the program links, with what it cannot find; the program does
    // not run.
    std::vector<std::string> umgebungsText { "LD_TRACE_LOADED_OBJECTS=1" };
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::string_view (*e).substr (0, 24) != "LD_TRACE_LOADED_OBJECTS=")
            umgebungsText.emplace_back (*e);
    std::vector<char*> umgebung;
    for (auto& t : umgebungsText)
        umgebung.push_back (t.data());
    umgebung.push_back (nullptr);

    int aus[2];
    if (::pipe2 (aus, O_CLOEXEC) != 0)
        return { false, "Ladepruefung: keine Pipe" };
    Start start;
    posix_spawn_file_actions_addopen (&start.aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&start.aktionen, aus[1], 1);
    posix_spawn_file_actions_addopen (&start.aktionen, 2, "/dev/null", O_WRONLY, 0);
    const pid_t kind = start.starte (pfad.toStdString(), umgebung.data());
    ::close (aus[1]);
    if (kind < 0)
    {
        ::close (aus[0]);
        return { false, "Ladepruefung nicht startbar: " + pfad };
    }
    std::string liste;
    const bool fertig = liesBis (aus[0], liste, jetztMs() + 5000.0, false);
    ::close (aus[0]);
    int status = 0;
    if (! fertig)
    {
        ::kill (kind, SIGKILL);
        ::waitpid (kind, nullptr, 0);
        return { false, "Ladepruefung ohne Antwort: " + pfad };
    }
    while (::waitpid (kind, &status, 0) < 0 && errno == EINTR)
    {
    }
    const auto fehlend = fehlendeBibliotheken (liste);
    if (! fehlend.empty())
    {
        juce::StringArray namen;
        for (const auto& n : fehlend)
            namen.add (juce::String::fromUTF8 (n.c_str()));
        return { false, "Bibliothek fehlt: " + namen.joinIntoString (", ") };
    }
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return { false, "Ladepruefung scheiterte (Status " + juce::String (status) + "): " + pfad };
    return { true, {} };
}

std::unique_ptr<AnsichtProzess> AnsichtProzess::starte (const juce::File& programm, const juce::String& url,
                                                        juce::String& fehler)
{
    // The input is a socket pair: writing to a view that has already gone gives an error, never
    // a SIGPIPE in the host.
    int ein[2], aus[2];
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ein) != 0)
    {
        fehler = "kein Socket-Paar";
        return nullptr;
    }
    if (::pipe2 (aus, O_CLOEXEC) != 0)
    {
        ::close (ein[0]);
        ::close (ein[1]);
        fehler = "keine Pipe";
        return nullptr;
    }
    Start start;
    posix_spawn_file_actions_adddup2 (&start.aktionen, ein[1], 0);
    posix_spawn_file_actions_adddup2 (&start.aktionen, aus[1], 1);
    const pid_t kind = start.starte (programm.getFullPathName().toStdString(), environ);
    ::close (ein[1]);
    ::close (aus[1]);
    if (kind < 0)
    {
        ::close (ein[0]);
        ::close (aus[0]);
        fehler = "nicht startbar (" + juce::String (std::strerror (errno)) + "): " + programm.getFullPathName();
        return nullptr;
    }
    std::unique_ptr<AnsichtProzess> prozess (new AnsichtProzess (kind, ein[0], 0));
    {
        auto& liste = Liste::instanz();
        const std::lock_guard<std::mutex> halt (liste.sperre);
        liste.laufend.push_back (prozess.get());
    }

    // A view that has already gone takes nothing here and names no window below.
    const auto zeile = url.toStdString() + "\n";
    (void) ::send (ein[0], zeile.data(), zeile.size(), MSG_NOSIGNAL);
    // The plug id comes within a moment of the start.
    std::string antwort;
    liesBis (aus[0], antwort, jetztMs() + 5000.0, true);
    ::close (aus[0]);
    const auto id = steckerNummer (antwort);
    if (! id)
    {
        fehler = "kein Fenster (das Programm endete oder meldete binnen 5 s keines)";
        return nullptr;
    }
    prozess->steckerId = *id;
    return prozess;
}

AnsichtProzess::~AnsichtProzess()
{
    if (Liste::instanz().entferne (this))
        beenden (vorbei ? -1 : kind, eingabe);
}

bool AnsichtProzess::beendet()
{
    if (! vorbei && abgeholt (kind))
        vorbei = true;
    return vorbei;
}
} // namespace kvo::web
