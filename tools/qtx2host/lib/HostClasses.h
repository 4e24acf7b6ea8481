// The one place where the host learns its classes.
#pragma once

class HostClassRegistry;
class HostState;

// Registers every class the host serves: the log-in classes (connection, identity) and, as they
// are written, the instrument's classes. Each class is one line here.
void registerHostClasses(HostClassRegistry& classes, HostState& state);
