#pragma once

// The part of the muParser expression library's C interface that the evaluator binds at run time (narrow
// character build; the library is loaded with dlopen and never linked). A parser instance is an opaque
// handle. The library catches its own errors: a failing call sets the instance's error flag, which mupError
// reports until mupErrorReset, with the text, token and code of the last error.

using MupHandle = void*;

namespace mup {

// Base type of a new parser: floating point (double) values.
constexpr int BASETYPE_FLOAT = 0;

using CreateFn = MupHandle (*)(int baseType);
using ReleaseFn = void (*)(MupHandle);
using EvalFn = double (*)(MupHandle);
using SetExprFn = void (*)(MupHandle, const char* expression);
using RemoveVarFn = void (*)(MupHandle, const char* name);
using ClearVarFn = void (*)(MupHandle);
// The parser keeps the address and reads the value at every evaluation.
using DefineVarFn = void (*)(MupHandle, const char* name, double* p_value);
using ErrorFn = int (*)(MupHandle);  // non-zero after a failed call
using ErrorResetFn = void (*)(MupHandle);
using GetErrorMsgFn = const char* (*)(MupHandle);
using GetErrorTokenFn = const char* (*)(MupHandle);
using GetErrorCodeFn = int (*)(MupHandle);

}  // namespace mup
