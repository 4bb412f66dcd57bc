// The navigation rule of every web view: the channel's root (with its slash) and below, and
// about:blank; nothing else. Shared by the editor and the view program.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace kvo::web
{
inline bool navigationErlaubtRoh (std::string_view url, std::string_view wurzel)
{
    if (url == "about:blank")
        return true;
    return ! wurzel.empty() && wurzel.back() == '/' && url.substr (0, wurzel.size()) == wurzel;
}
} // namespace kvo::web
