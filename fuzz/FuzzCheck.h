#pragma once

#include <cstdio>
#include <cstdlib>

namespace tarvonel::fuzz {

// A broken property is a crash, so the fuzzer keeps the input that broke it.
inline void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace tarvonel::fuzz
