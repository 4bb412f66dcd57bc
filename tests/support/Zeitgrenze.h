// Wall-clock bounds for tests that time a stop or a hand-over.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace testhilfe
{
// The sanitizers slow our code (and its first touch of large buffers) by up to ten times, and
// their passes share a loaded machine: a bound meant for the product widens by that factor there.
constexpr double zeitGrenzeMs (double ms) noexcept
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return 10.0 * ms;
#else
    return ms;
#endif
}
} // namespace testhilfe
