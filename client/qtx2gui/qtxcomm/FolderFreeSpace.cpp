/*
 * Asks statvfs for the space left on a folder's file system.
 */
#include "qtx2gui/qtxcomm/FolderFreeSpace.h"

#include <sys/statvfs.h>

bool folderFreeBytes(const std::string& folder, uint64_t& bytes)
{
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return false;
    // Widened before multiplying, so that large disks do not overflow: 1000 blocks of 4096 bytes
    // give 4096000.
    bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}
