/*
 * Returns the source tree's folder, fixed at compile time by a macro.
 */
#include "support/TreePaths.h"

const char* treeSourceDir()
{
    return QTX_SOURCE_DIR;
}
