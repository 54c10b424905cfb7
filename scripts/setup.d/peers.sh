# make bench, make bench-peers: the peers the benchmarks time beside ours (bench/peers/), STK's
# library and the Faust compiler (without them the build skips those peers); GNU time, which
# measures the memory of long renders.
packages+=(libstk-dev faust time)
