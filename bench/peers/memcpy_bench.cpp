// The floor under every block routine: copying a 64-float block.
#include <cstring>

#include "bench/peers/peer_support.h"

namespace {

void memcpyBlock(benchmark::State& state) {
    peers::Block in = peers::blockOf(zrbench::sineAt), out{};
    peers::timeBlocks(state, in, out, [&] { std::memcpy(out.data(), in.data(), sizeof in); });
}

BENCHMARK(memcpyBlock)->Name("peer/memcpy_block");

}  // namespace
