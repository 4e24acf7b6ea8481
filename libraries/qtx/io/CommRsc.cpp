/*
 * Gives the abstract comm resource its out-of-line virtual destructor.
 */
#include "qtx/io/CommRsc.h"

CommRsc::~CommRsc() = default;
