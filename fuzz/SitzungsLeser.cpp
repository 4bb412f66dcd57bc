// The session log reader with hostile logs: any bytes as a log file's content. Counting must end,
// keep its totals consistent, and never lose a good line because of what came before it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SitzungsLeser.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void scheitere (const char* was)
{
    std::fprintf (stderr, "VORNA fuzz: %s\n", was);
    std::abort();
}

const juce::StringArray& schluessel()
{
    static const juce::StringArray s { "BODY|KEYS", "MOVEMENT|PAD", "RANDOM|SYNTH/LEAD" };
    return s;
}

SitzungsZaehlung zaehle (const void* daten, std::size_t n, int runde)
{
    juce::MemoryInputStream ein (daten, n, false);
    SitzungsZaehlung z;
    sitzungZaehlen (ein, "eingabe", runde, schluessel(), z);
    return z;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* daten, std::size_t n)
{
    const int runde = n > 0 ? 1 + (daten[0] & 3) : 1;
    const auto z = zaehle (daten, n, runde);

    int summe = 0;
    for (const auto& [name, zahl] : z.zaehler)
    {
        if (! schluessel().contains (name) || zahl <= 0)
            scheitere ("count under a key outside the run table");
        summe += zahl;
    }
    if (summe > z.gesamt || z.gesamt < 0 || z.kaputteZeilen < 0)
        scheitere ("totals do not add up");
    if ((z.kaputteZeilen > 0) != (z.fehler.size() == 1))
        scheitere ("damaged lines without exactly one message");

    // The same bytes followed by one good line count exactly one more.
    juce::MemoryBlock mehr (daten, n);
    const juce::String gut = "\n{\"typ\": \"weiter\", \"zaehlt\": true, \"durchlauf\": \"BODY|KEYS\", \"runde\": "
                             + juce::String (runde) + "}\n";
    mehr.append (gut.toRawUTF8(), gut.getNumBytesAsUTF8());
    const auto z2 = zaehle (mehr.getData(), mehr.getSize(), runde);
    if (z2.gesamt != z.gesamt + 1 || z2.zaehler.count ("BODY|KEYS") == 0
        || z2.zaehler.at ("BODY|KEYS") != (z.zaehler.count ("BODY|KEYS") ? z.zaehler.at ("BODY|KEYS") : 0) + 1)
        scheitere ("a good line was lost after hostile bytes");
    if (z2.kaputteZeilen != z.kaputteZeilen)
        scheitere ("a line end changed what was damaged");
    return 0;
}
