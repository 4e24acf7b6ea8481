// The tracking contents of the capture windows a test program makes. TrackingContents.cpp, linked into a test
// program, defines newTrackingContents for that whole program: the windows made while a test gives a maker hold
// their tracking data in what it makes (contents of another behaviour, a pool that holds few datasets say), the
// others in the program's own.
#pragma once

#include <functional>
#include <memory>

#include "qtx2gui/source/datasets/StdDocContents.h"

namespace trackingcontents {

using Maker = std::function<std::unique_ptr<StdDocContents>()>;

// The windows made from now on hold their tracking data in what `maker` makes (null: the program's own
// contents). Returns the maker given before. On the thread that makes the windows.
Maker setMaker(Maker maker);

}  // namespace trackingcontents
