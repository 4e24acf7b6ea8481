// Compiles the precompiled headers that the test programs share (see qtx_precompile); it holds no code.
