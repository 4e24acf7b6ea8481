// The ids of the capture windows, as a test program has them. DocumentIds.cpp, linked into a test program,
// holds for that whole program the id the last window made took, which the program's windows count on from.
#pragma once

#include <cstdint>

namespace documentids {

// The next window made takes the successor of `id` (1 after 65535), as if the last one made had taken `id`.
void setLast(uint16_t id);

}  // namespace documentids
