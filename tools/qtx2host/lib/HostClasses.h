// The one place where the host learns its classes.
#pragma once

class HostClassRegistry;
class HostState;

// Registers every class the host serves: the log-in classes (connection, identity) and the
// instrument's classes (supervisor, configurations, DAQ, triggers, component information,
// features, debug). Each class is one line here.
void registerHostClasses(HostClassRegistry& classes, HostState& state);
