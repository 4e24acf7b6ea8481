// The files a capture left on disk, as the tests and benchmarks read them back: every regular file below a
// folder, and whether another holder could lock one of them now.
#pragma once

#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace testfiles {

// Every regular file below dir, in its sub-folders too, whose path ends with suffix: full paths, sorted. None
// when dir is not a folder.
inline std::vector<std::string> filesBelow(const std::string& dir, const std::string& suffix = "")
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        std::string path = e.path().string();
        const bool ends = path.size() >= suffix.size() &&
                          path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (ends && e.is_regular_file(ec))
            files.push_back(std::move(path));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Whether another holder could take the file's exclusive lock now (false when it cannot be opened).
inline bool lockableByAnother(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

}  // namespace testfiles
