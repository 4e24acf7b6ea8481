/*
 * Answers folderFreeBytes from a replaceable query, or from statvfs when none is set.
 */
#include "support/FolderFreeSpace.h"

#include <sys/statvfs.h>

#include <utility>

#include "qtx2gui/qtxcomm/FolderFreeSpace.h"

namespace {

freespace::Query& query()
{
    static freespace::Query q;
    return q;
}

}  // namespace

freespace::Query freespace::setQuery(Query q)
{
    // After the swap the parameter holds the previous query.
    std::swap(query(), q);
    return q;
}

bool folderFreeBytes(const std::string& folder, uint64_t& bytes)
{
    if (query())
        return query()(folder, bytes);
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return false;
    // Blocks open to unprivileged users times the fragment size: 1000 blocks of 4096 give 4096000
    // bytes.
    bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}
