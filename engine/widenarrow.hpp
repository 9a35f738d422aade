#pragma once
// Kernels compiled twice, for processors with AVX2 and for the baseline
// instruction set, the copy picked at run time. A kernel's body is an
// always-inline function: the copies differ in the instructions the
// compiler may use (AVX2 without fused multiply-add), not in the order of
// the arithmetic, so both give the same numbers.

// Whether the processor runs AVX2 instructions.
inline const bool cpuavx2 = __builtin_cpu_supports("avx2");

// Defines, under the template head `head` (empty for a plain function),
// name##wide (AVX2) and name##narrow (baseline) of the parameter list
// `params` that run `body args`, and name(params) that runs the copy the
// processor can; `targs` are the template arguments of the copies (empty
// for a plain function).
#define VARDEL_WIDE_NARROW(head, name, targs, params, args, body) \
    head [[gnu::target("avx2")]] void name##wide params           \
    {                                                             \
        body args;                                                \
    }                                                             \
    head void name##narrow params                                 \
    {                                                             \
        body args;                                                \
    }                                                             \
    head void name params                                         \
    {                                                             \
        if (cpuavx2)                                              \
            name##wide targs args;                                \
        else                                                      \
            name##narrow targs args;                              \
    }
