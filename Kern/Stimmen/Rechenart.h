// Which arithmetic a unit computes its models in. The exact form keeps the bits that stored layers
// were rendered with; the fast one computes the same equations with cheaper operations (merged
// divisions, own polynomials for transcendental functions) and differs from it far below
// audibility. Both are deterministic: the same input gives the same bits on every path.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kvo
{
enum class Rechenart
{
    genau,
    schnell
};
} // namespace kvo
