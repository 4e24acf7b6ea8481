/*
 * Loads the muParser library at run time, binds its C functions to member pointers by name and
 * runs expressions through them. A caller creates a parser, has defineVars bind names to value
 * addresses inside a VariableList, then calls evaluate once and eval for repeats; new measurements
 * reach the parser through those addresses, without redefinition. Parser errors are flags on the
 * handle, which checkError turns into a ParserExc. Parsers have to be released before unbind,
 * since releaseParser does nothing once the pointers are null.
 */
#include "qtx/equation/Equation.h"

#include <dlfcn.h>

#include "qtx/equation/FreqVariable.h"
#include "qtx/equation/VariableList.h"

namespace {

template <typename Fn>
void bindTo(DLLMod& module, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(module.getSymbol(name));
}

// Keeps a loaded library mapped for the rest of the process. muParser is built with the OpenMP runtime,
// which cannot be unloaded safely (its worker threads outlive the call) and loses its allocations when it
// is; unbind still drops the module handle and forgets every function.
void pinLoaded(const char* libraryName)
{
    // RTLD_NOLOAD yields a handle only if the library is already mapped, and RTLD_NODELETE marks
    // that mapping permanent. The dlclose gives back the extra reference taken here; the mapping
    // stays.
    if (void* p_pin = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE)) {
        ::dlclose(p_pin);
    }
}

// Turns an unbound function into an exception before the null pointer is called. The text passed
// is the operation's name, such as "eval", not the library symbol.
template <typename Fn>
void require(Fn fn, const char* operation)
{
    if (fn == nullptr) {
        throw DLLModSymExc(operation);
    }
}

}  // namespace

ParserExc::ParserExc(const char* message, int code, DebugInfo* info) : Exc(message, info), code_(code) {}

ParserExc::ParserExc(const ParserExc& other) = default;

ParserExc::~ParserExc() = default;

Equation::Equation(const char* libraryName)
{
    load(libraryName);
    pinLoaded(libraryName);
    // A constructor that throws never reaches ~Equation, so the module and any pointers already
    // bound are dropped here before the exception goes on.
    try {
        bind();
    } catch (const DLLModExc&) {
        Equation::unbind();
        throw;
    }
}

Equation::~Equation()
{
    // Qualified because virtual dispatch in a destructor stops at this class anyway; a derived
    // unbind would not run.
    Equation::unbind();
}

void Equation::bind()
{
    bindTo(*this, "mupCreate", mupCreate_);
    bindTo(*this, "mupRelease", mupRelease_);
    bindTo(*this, "mupEval", mupEval_);
    bindTo(*this, "mupSetExpr", mupSetExpr_);
    bindTo(*this, "mupRemoveVar", mupRemoveVar_);
    bindTo(*this, "mupClearVar", mupClearVar_);
    bindTo(*this, "mupDefineVar", mupDefineVar_);
    bindTo(*this, "mupError", mupError_);
    bindTo(*this, "mupErrorReset", mupErrorReset_);
    bindTo(*this, "mupGetErrorMsg", mupGetErrorMsg_);
    bindTo(*this, "mupGetErrorToken", mupGetErrorToken_);
    bindTo(*this, "mupGetErrorCode", mupGetErrorCode_);
}

void Equation::unbind()
{
    // Once the module is dropped the pointers may not be called, so all twelve become null;
    // require, createParser and releaseParser test for exactly that.
    unload();
    mupCreate_ = nullptr;
    mupRelease_ = nullptr;
    mupEval_ = nullptr;
    mupSetExpr_ = nullptr;
    mupRemoveVar_ = nullptr;
    mupClearVar_ = nullptr;
    mupDefineVar_ = nullptr;
    mupError_ = nullptr;
    mupErrorReset_ = nullptr;
    mupGetErrorMsg_ = nullptr;
    mupGetErrorToken_ = nullptr;
    mupGetErrorCode_ = nullptr;
}

MupHandle Equation::createParser()
{
    return mupCreate_ != nullptr ? mupCreate_(mup::BASETYPE_FLOAT) : nullptr;
}

void Equation::releaseParser(MupHandle handle)
{
    if (mupRelease_ == nullptr || handle == nullptr) {
        return;
    }
    try {
        mupRelease_(handle);
    } catch (...) {
        // Releasing is best effort: nothing the caller could do about a failure.
    }
}

void Equation::requireHandle(MupHandle handle) const
{
    if (handle == nullptr) {
        throw ParserExc("Parser not loaded!", 0);
    }
}

// A list of 10 entries with 3 set defines 3 x 6 = 18 names and still returns 10. The first refused
// name throws, leaving the names before it defined.
int Equation::defineVars(MupHandle handle, VariableList& list)
{
    requireHandle(handle);
    require(mupDefineVar_, "defineVar");
    clearVars(handle);

    char name[FreqVariable::MAX_NAME_LENGTH + 1];
    for (int i = 0; i < list.getCount(); ++i) {
        FreqVariable* p_var = list.get(i);
        if (p_var == nullptr || !p_var->isSet()) {
            continue;
        }
        for (int unit = 0; unit < FreqVariable::e_vunitsLast; ++unit) {
            // Passing false keeps the leading underscore, without which the name would start with
            // a digit and be refused as an identifier.
            p_var->toText(name, sizeof name, unit, false);
            mupDefineVar_(handle, name, p_var->valueAddress(unit));
            checkError(handle);
        }
    }
    return list.getCount();
}

void Equation::clearVars(MupHandle handle)
{
    requireHandle(handle);
    require(mupClearVar_, "clearVar");
    mupClearVar_(handle);
}

double Equation::evaluate(MupHandle handle, const char* expression)
{
    requireHandle(handle);
    require(mupSetExpr_, "setExpr");
    require(mupEval_, "eval");
    require(mupErrorReset_, "errorReset");
    mupSetExpr_(handle, expression != nullptr ? expression : "");
    mupErrorReset_(handle);
    // The number is held back until checkError has run, because a failed evaluation also returns a
    // double that means nothing.
    const double value = mupEval_(handle);
    checkError(handle);
    return value;
}

double Equation::eval(MupHandle handle)
{
    requireHandle(handle);
    require(mupEval_, "eval");
    // The error flag is not read here, so a caller that needs to know whether the value counts
    // must call checkError next.
    return mupEval_(handle);
}

void Equation::checkError(MupHandle handle)
{
    if (handle == nullptr || mupError_ == nullptr || mupGetErrorMsg_ == nullptr) {
        return;
    }
    if (mupError_(handle) == 0) {
        return;
    }
    // Copied before the flag is reset, so that the next call starts clean.
    ParserExc error(mupGetErrorMsg_(handle), mupGetErrorCode_ != nullptr ? mupGetErrorCode_(handle) : 0);
    if (mupErrorReset_ != nullptr) {
        mupErrorReset_(handle);
    }
    throw error;
}
