// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace kvo::rek
{
/** The calling thread's scheduling priority as the operating system counts it. Tests put in
    their own. */
class FadenPrioritaet
{
public:
    virtual ~FadenPrioritaet() = default;

    /** The calling thread's priority; nothing when it cannot be read. */
    virtual std::optional<int> lies() = 0;

    /** The priority one step below normal for a thread now at jetzt: jetzt itself when the
        thread is already that low. */
    virtual int eineStufeUnterNormal (int jetzt) = 0;

    /** Whether the calling thread could go back to wert once lowered. */
    virtual bool darfZurueck (int wert) = 0;

    /** Sets the calling thread's priority; false when refused. */
    virtual bool setze (int wert) = 0;

    /** The real one. On Linux the value is the thread's nice value; an unprivileged thread
        may go back only within its RLIMIT_NICE. */
    static FadenPrioritaet& system();
};

/** Puts the calling thread's priority back to the saved value when the scope ends (when
    gemerkt is set). */
class PrioritaetZurueck
{
public:
    PrioritaetZurueck (bool gemerkt, int gespeichert, FadenPrioritaet& faden = FadenPrioritaet::system()) noexcept
        : merken (gemerkt), wert (gespeichert), ziel (faden)
    {
    }

    ~PrioritaetZurueck() { if (merken) ziel.setze (wert); }

    PrioritaetZurueck (const PrioritaetZurueck&) = delete;
    PrioritaetZurueck& operator= (const PrioritaetZurueck&) = delete;

    /** When an is set, lowers the calling thread to one step below normal for the guard's
        scope. Lowers nothing when the priority cannot be read or could not be restored. */
    static PrioritaetZurueck senke (bool an, FadenPrioritaet& faden = FadenPrioritaet::system());

    bool gesenkt() const noexcept { return merken; }

private:
    bool merken;
    int wert;
    FadenPrioritaet& ziel;
};
} // namespace kvo::rek
