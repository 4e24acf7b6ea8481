// The program's own identity: the About box, the log-in record sent to the host and the revision header
// of the capture files all read these.
#pragma once

namespace program_identity {
inline constexpr const char* NAME = "QTX2 GUI";
inline constexpr int VERSION_MAJOR = 3;
inline constexpr int VERSION_MINOR = 6;
inline constexpr long BUILD = 20210420;
}  // namespace program_identity
