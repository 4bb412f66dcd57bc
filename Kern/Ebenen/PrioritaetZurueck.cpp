// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kern/Ebenen/PrioritaetZurueck.h"

#include <cerrno>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvo::rek
{
namespace
{
// Linux counts priority per thread as its nice value (-20 .. 19, higher is lower priority).
class LinuxNice final : public FadenPrioritaet
{
public:
    std::optional<int> lies() override
    {
        // -1 is a valid nice value as well as the error return, so only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const int nice = getpriority (PRIO_PROCESS, static_cast<id_t> (gettid()));
        if (nice == -1 && errno != 0)
            return std::nullopt;
        return nice;
    }

    // Nice 0 or -5 becomes 1, while 10 stays 10: a thread is never raised here.
    int eineStufeUnterNormal (int jetzt) override { return jetzt >= 1 ? jetzt : 1; }

    bool darfZurueck (int wert) override
    {
        if (darfFreiSetzen())
            return true;
        rlimit grenze {};
        if (getrlimit (RLIMIT_NICE, &grenze) != 0)
            return false;
        // The soft limit allows nice values down to 20 - rlim_cur.
        const auto erlaubt = grenze.rlim_cur == RLIM_INFINITY ? 40 : static_cast<long long> (grenze.rlim_cur);
        // A limit of 20 allows nice 0 and above; a limit of 0 allows nothing, as 19 is the highest
        // value.
        return wert >= 20 - erlaubt;
    }

    bool setze (int wert) override
    {
        return setpriority (PRIO_PROCESS, static_cast<id_t> (gettid()), wert) == 0;
    }

private:
    static bool darfFreiSetzen()
    {
        // Pid 0 asks about the calling thread.
        __user_cap_header_struct kopf { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct daten[_LINUX_CAPABILITY_U32S_3] {};
        if (syscall (SYS_capget, &kopf, daten) != 0)
            return false;
        return (daten[CAP_TO_INDEX (CAP_SYS_NICE)].effective & CAP_TO_MASK (CAP_SYS_NICE)) != 0;
    }
};
} // namespace

FadenPrioritaet& FadenPrioritaet::system()
{
    static LinuxNice faden;
    return faden;
}

PrioritaetZurueck PrioritaetZurueck::senke (bool an, FadenPrioritaet& faden)
{
    if (! an)
        return PrioritaetZurueck (false, 0, faden);
    const auto jetzt = faden.lies();
    if (! jetzt.has_value())
        return PrioritaetZurueck (false, 0, faden);
    const int tiefer = faden.eineStufeUnterNormal (*jetzt);
    // Whether the way back is open is asked before anything is lowered, since a thread that can't
    // return would stay slow after the scope.
    if (tiefer == *jetzt || ! faden.darfZurueck (*jetzt) || ! faden.setze (tiefer))
        return PrioritaetZurueck (false, 0, faden);
    // The guard can't be copied; it is built directly in the caller's object, so the priority is
    // restored just once.
    return PrioritaetZurueck (true, *jetzt, faden);
}
} // namespace kvo::rek
