// How far the process's resident memory rose above where it stood: Linux keeps the peak
// (VmHWM) and lets a process set it back to what it holds now.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testhilfe
{
class Speicherspitze
{
public:
    // Sets the peak back to what the process holds now; false where the system cannot.
    bool beginnen()
    {
        std::ofstream zuruecksetzen ("/proc/self/clear_refs");
        zuruecksetzen << "5";
        zuruecksetzen.close();
        basis = wert ("VmRSS:");
        return zuruecksetzen.good() && basis > 0 && wert ("VmHWM:") <= basis + (1 << 20);
    }

    // Bytes of the peak since beginnen() above what was held then.
    std::int64_t ueberBasis() const { return wert ("VmHWM:") - basis; }

private:
    static std::int64_t wert (const char* feld)
    {
        std::ifstream status ("/proc/self/status");
        std::string zeile;
        while (std::getline (status, zeile))
            if (zeile.rfind (feld, 0) == 0)
                return std::stoll (zeile.substr (std::string (feld).size())) * 1024;
        return -1;
    }

    std::int64_t basis = 0;
};
} // namespace testhilfe
