// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeCacheFlush.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// Each instantiation is its own few instructions at its own (16-byte aligned) address.
template <std::size_t N> [[gnu::noinline, gnu::aligned(16)]] unsigned step(unsigned x) {
    return x * unsigned(2 * N + 1) + unsigned(N);
}

constexpr std::size_t kSteps = 4096; // 4096 functions of 16 bytes: 64 KB of code

template <std::size_t... N>
constexpr std::array<unsigned (*)(unsigned), sizeof...(N)> stepTable(std::index_sequence<N...>) {
    return {&step<N>...};
}

} // namespace

void flushCodeCache() {
    static constexpr auto kTable = stepTable(std::make_index_sequence<kSteps>());
    volatile unsigned sink = 0;
    unsigned x = sink;
    for (const auto call : kTable)
        x = call(x);
    sink = x;
}
