/*
 * Returns the golden files' folder, fixed at compile time by a macro.
 */
#include "support/TreePaths.h"

const char* docsGoldenDir()
{
    return QTX_DOCS_GOLDEN_DIR;
}
