#pragma once

#include "common/sys/DLLMod.h"
#include "common/util/Exc.h"
#include "qtx/equation/MuParserApi.h"

class VariableList;

// An error reported by the expression parser, with the parser's error code (0 when it gives none).
class ParserExc : public Exc {
public:
    explicit ParserExc(const char* message, int code = 0, DebugInfo* info = nullptr);
    ParserExc(const ParserExc& other);
    ~ParserExc() override;

    int getCode() const { return code_; }

private:
    int code_;
};

// Evaluates user expressions over tracked quantities with the muParser library, loaded at run time. The
// twelve functions are bound by name; a function the library lacks stays null, and an operation that needs
// it throws DLLModSymExc naming it. Parser handles come from createParser and must be released with
// releaseParser before the Equation is destroyed (that unbinds the library). The library stays mapped once
// loaded: it brings the OpenMP runtime, which cannot be unloaded safely.
//
// No lock: one thread uses an Equation and its parsers at a time.
class Equation : public DLLMod {
public:
    // muParser's C interface on Debian (package libmuparser2v5).
    static constexpr const char* DEFAULT_LIBRARY = "libmuparser.so.2";

    // Loads the library (DLLModExc "Invalid DLL module name!" for null, DLLModExc with the name when it
    // cannot be loaded) and binds its functions.
    explicit Equation(const char* libraryName = DEFAULT_LIBRARY);
    ~Equation() override;
    Equation(const Equation&) = delete;
    Equation& operator=(const Equation&) = delete;

    // A new parser, or null when the library has no mupCreate.
    MupHandle createParser();
    // Nothing for null or without mupRelease.
    void releaseParser(MupHandle handle);

    // The operations below throw ParserExc "Parser not loaded!" for a null handle, and DLLModSymExc naming
    // the operation when a function they need is not bound.

    // Clears the parser's variables, then defines one per set variable of the list (frequency not 0) and
    // unit, named by the variable's name for that unit and bound to the address of its value: the list must keep its entries
    // (no allocate or build) while the parser uses them. Returns the list's count. ParserExc when the
    // parser refuses a name.
    virtual int defineVars(MupHandle handle, VariableList& list);
    virtual void clearVars(MupHandle handle);
    // Sets the expression and evaluates it; ParserExc with the parser's message and code when either
    // fails. A null expression is taken as empty.
    virtual double evaluate(MupHandle handle, const char* expression);
    // Evaluates the current expression again, with the variables' present values. Errors are reported by
    // checkError.
    virtual double eval(MupHandle handle);
    // Unloads the library and forgets every function.
    virtual void unbind();
    // Throws ParserExc with the parser's message and code when the parser reports an error.
    virtual void checkError(MupHandle handle);

    bool isBound() const { return mupCreate_ != nullptr; }

private:
    void bind();
    void requireHandle(MupHandle handle) const;

    mup::CreateFn mupCreate_ = nullptr;
    mup::ReleaseFn mupRelease_ = nullptr;
    mup::EvalFn mupEval_ = nullptr;
    mup::SetExprFn mupSetExpr_ = nullptr;
    mup::RemoveVarFn mupRemoveVar_ = nullptr;
    mup::ClearVarFn mupClearVar_ = nullptr;
    mup::DefineVarFn mupDefineVar_ = nullptr;
    mup::ErrorFn mupError_ = nullptr;
    mup::ErrorResetFn mupErrorReset_ = nullptr;
    mup::GetErrorMsgFn mupGetErrorMsg_ = nullptr;
    mup::GetErrorTokenFn mupGetErrorToken_ = nullptr;
    mup::GetErrorCodeFn mupGetErrorCode_ = nullptr;
};
