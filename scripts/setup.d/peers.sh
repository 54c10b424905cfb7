# make bench, make bench-peers: the peers the benchmarks time beside ours (bench/peers/), STK's
# library and the Faust compiler. Without them the build skips those peers.
packages+=(libstk-dev faust)
