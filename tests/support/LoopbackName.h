// The name of the loopback address as a test program resolves it. LoopbackName.cpp, linked into a test program,
// defines for that whole program the name the connection options' host default takes: the system's resolver's
// (the program's own) until a test gives a resolver of its own.
#pragma once

#include <functional>
#include <string>

namespace loopbackname {

// The name, or a throw when the resolver cannot tell.
using Resolver = std::function<std::string()>;
// From now on the name comes from `resolver` (empty: the system's resolver). Returns the resolver given before.
Resolver setResolver(Resolver resolver);

}  // namespace loopbackname
