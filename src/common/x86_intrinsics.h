#pragma once

// <immintrin.h> for the x86 kernels. GCC 12's AVX-512 headers start results
// from deliberately undefined registers, which -Wmaybe-uninitialized takes
// for a fault (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
