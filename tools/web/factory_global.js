// Worklet scripts are modules, which see no other script's names: the factory goes on globalThis.
globalThis.createPlayground = createPlayground;
