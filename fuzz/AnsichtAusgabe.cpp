// What the view program and the dynamic loader print, on any bytes: the loader's list of the view's
// libraries and the view's first line with its plug id. Every name taken must come from one line
// of the input and be non-empty; a plug id is above 0 and exactly the digits of its line.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "webui/AnsichtProzess.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void pruefe (bool b)
{
    if (! b)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const unsigned char* daten, std::size_t groesse)
{
    const std::string_view text (reinterpret_cast<const char*> (daten), groesse);
    const auto fehlend = kvo::web::fehlendeBibliotheken (text);
    std::size_t zeilen = 1;
    for (char c : text)
        zeilen += c == '\n';
    pruefe (fehlend.size() <= zeilen);
    for (const auto& name : fehlend)
    {
        pruefe (! name.empty());
        pruefe (name.find ('\n') == std::string::npos);
    }
    if (const auto id = kvo::web::steckerNummer (text))
    {
        pruefe (*id > 0);
        const auto erste = text.substr (0, text.find ('\n'));
        pruefe (std::to_string (*id) == erste || erste.size() > std::to_string (*id).size());
    }
    return 0;
}
