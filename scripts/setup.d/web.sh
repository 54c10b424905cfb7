# make web, make play: the browser playground, built by Debian's emscripten (it brings clang,
# lld, llvm, node and node-acorn); python3 runs its build step and its server.
packages+=(emscripten python3)
