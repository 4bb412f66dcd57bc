// Counts every attempt to kill a thread in the test program (pthread_cancel is interposed).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace testhilfe
{
/** pthread_cancel calls since the program started. */
int fadenAbbrueche() noexcept;
} // namespace testhilfe
