#pragma once

#include "common/util/Exc.h"

// A dynamic library could not be loaded, or a needed operation of it is missing. Carries the
// symbol name (at most 99 characters; empty unless given).
class DLLModExc : public Exc {
public:
    static constexpr int SYMBOL_SIZE = 100;

    explicit DLLModExc(const char* message, DebugInfo* info = nullptr);
    // A null symbol leaves the field empty.
    DLLModExc(const char* message, const char* symbol, DebugInfo* info = nullptr);
    DLLModExc(const DLLModExc& other);
    ~DLLModExc() override;

    const char* getSymbol() const { return symbol_; }

private:
    char symbol_[SYMBOL_SIZE] = {};
};

// A needed symbol is missing; the message names the missing operation.
class DLLModSymExc : public DLLModExc {
public:
    explicit DLLModSymExc(const char* message, DebugInfo* info = nullptr);
    DLLModSymExc(const DLLModSymExc& other);
    ~DLLModSymExc() override;
};

// A dynamic library loaded at run time and looked up by symbol name. Owns the loaded module and
// unloads it on destruction.
class DLLMod {
public:
    DLLMod() = default;
    virtual ~DLLMod();
    DLLMod(const DLLMod&) = delete;
    DLLMod& operator=(const DLLMod&) = delete;

    // Loads the library (all symbols resolved at once). Nothing when one is already loaded, whatever
    // the name. Throws DLLModExc "Invalid DLL module name!" for null, and DLLModExc with the file
    // name as message when the library cannot be loaded.
    virtual void load(const char* fileName);
    // Unloads the library; nothing when none is loaded.
    virtual void unload();
    // The address of the exported symbol; null when none is loaded or the symbol is missing.
    virtual void* getSymbol(const char* name);
    // getSymbol for a symbol the caller cannot do without: throws DLLModSymExc with the name as
    // message when it is missing (or no module is loaded).
    void* requireSymbol(const char* name);

    bool isLoaded() const { return p_module_ != nullptr; }

private:
    void* p_module_ = nullptr;
};
