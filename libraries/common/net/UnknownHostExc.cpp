/*
 * Passes message and debug info to Exc and adds nothing.
 */
#include "common/net/UnknownHostExc.h"

UnknownHostExc::UnknownHostExc(const char* message, DebugInfo* info) : Exc(message, info) {}

UnknownHostExc::~UnknownHostExc() = default;
