#pragma once
// Peak shapes as compile-time constants. The profile, derivative, partition
// and window routines are templates over the shape; byshape picks the
// instance for a phase's `profiletype` code.

#include <type_traits>

#include "records/datasettings.hpp"

template <int S>
using Shape = std::integral_constant<int, S>;

// Calls run(Shape<code>{}) for the four shape codes; any other code runs
// nothing.
template <class F>
void byshape(int code, F&& run)
{
    switch (code) {
    case profiletype::pearson7: run(Shape<profiletype::pearson7>{}); break;
    case profiletype::gaussian: run(Shape<profiletype::gaussian>{}); break;
    case profiletype::lorentzian: run(Shape<profiletype::lorentzian>{}); break;
    case profiletype::pseudovoigt: run(Shape<profiletype::pseudovoigt>{}); break;
    default: break;
    }
}

// The code itself where it names a shape, else `fallback`.
inline int shapeor(int code, int fallback)
{
    return code >= profiletype::pearson7 && code <= profiletype::pseudovoigt ? code : fallback;
}
