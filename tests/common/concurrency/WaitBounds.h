#pragma once

// Generous bound, in milliseconds, for waits that should succeed "at once": long enough that a loaded
// machine never trips it, short enough that a hang still ends the test.
inline constexpr int LONG_MS = 10000;
