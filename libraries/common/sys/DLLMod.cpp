/*
 * Loads one dynamic library at a time, looks up its symbols and unloads it, with p_module_ as the
 * only state: null means not loaded. Failures to load or to find a required symbol are thrown,
 * while getSymbol answers null.
 */
#include "common/sys/DLLMod.h"

#include <dlfcn.h>

#include <cstring>

DLLModExc::DLLModExc(const char* message, DebugInfo* info) : Exc(message, info) {}

DLLModExc::DLLModExc(const char* message, const char* symbol, DebugInfo* info) : Exc(message, info)
{
    // symbol_ starts zeroed and at most 99 characters are copied, so it stays terminated.
    if (symbol != nullptr)
        std::strncpy(symbol_, symbol, SYMBOL_SIZE - 1);
}

DLLModExc::DLLModExc(const DLLModExc& other) : Exc(other)
{
    std::memcpy(symbol_, other.symbol_, SYMBOL_SIZE);
}

DLLModExc::~DLLModExc() = default;

DLLModSymExc::DLLModSymExc(const char* message, DebugInfo* info) : DLLModExc(message, info) {}

DLLModSymExc::DLLModSymExc(const DLLModSymExc& other) = default;

DLLModSymExc::~DLLModSymExc() = default;

DLLMod::~DLLMod()
{
    DLLMod::unload();
}

void DLLMod::load(const char* fileName)
{
    if (p_module_ != nullptr)
        return;
    if (fileName == nullptr)
        throw DLLModExc("Invalid DLL module name!");
    p_module_ = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (p_module_ == nullptr)
        throw DLLModExc(fileName);
}

void DLLMod::unload()
{
    if (p_module_ == nullptr)
        return;
    ::dlclose(p_module_);
    // Null lets load open another library and keeps a later unload, such as the destructor's, from
    // closing this one twice.
    p_module_ = nullptr;
}

void* DLLMod::getSymbol(const char* name)
{
    if (p_module_ == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(p_module_, name);
}

void* DLLMod::requireSymbol(const char* name)
{
    void* p_symbol = getSymbol(name);
    if (p_symbol == nullptr)
        throw DLLModSymExc(name);
    return p_symbol;
}
