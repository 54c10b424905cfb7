# make build-fuzz, make fuzz: the fuzz build's compiler and its libFuzzer runtime.
packages+=(clang-14 libclang-rt-14-dev)
