// Whether the sampler voices take their 256-bit AVX paths. Those do the same single-precision operations
// in the same order as the SSE2 paths (no fused multiply-add), so the output keeps its bits; the
// switch lets a test run the narrow path on a machine that has AVX.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kvo
{
// The processor and the operating system support AVX (checked once at start).
bool avxVorhanden() noexcept;
// AVX paths taken: available and not switched off.
bool avxAn() noexcept;
// Off keeps the SSE2 paths; on takes AVX where the machine has it.
void erlaubeAvx (bool an) noexcept;
} // namespace kvo
