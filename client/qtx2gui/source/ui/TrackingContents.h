// The contents a capture window holds its tracking data in, made as the window is made. Defined in a file of
// its own: a program that links the window with a definition of its own has its windows hold their tracking
// data in what that one makes.
#pragma once

#include <memory>

#include "qtx2gui/source/datasets/StdDocContents.h"

// Throws std::bad_alloc when the contents' pool cannot be had.
std::unique_ptr<StdDocContents> newTrackingContents();
