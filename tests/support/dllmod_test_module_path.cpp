/*
 * Returns the module path that a build macro fixes at compile time.
 */
#include "support/TreePaths.h"

const char* dllmodTestModulePath()
{
    return QTX_DLLMOD_TEST_MODULE;
}
