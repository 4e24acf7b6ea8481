#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/registry/RegistryTestUtil.h"
#include "support/TreePaths.h"

// The whole file as bytes; empty when it cannot be read.
inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The build names the golden folder: __FILE__ is relative to the build folder when the compiler cache
// rewrites the source paths, and the tests run in another folder.
inline std::string goldenPath(const std::string& name)
{
    return (std::filesystem::path(docsGoldenDir()) / name).string();
}

// Compares bytes with the golden file of that name. With QTX_UPDATE_GOLDEN set the file is written
// instead (for review before it is committed).
inline void expectGolden(const std::string& name, const std::string& bytes)
{
    const std::string path = goldenPath(name);
    if (std::getenv("QTX_UPDATE_GOLDEN") != nullptr) {
        writeBytes(path, bytes);
        return;
    }
    const std::string golden = readBytes(path);
    ASSERT_FALSE(golden.empty()) << "missing golden file " << path;
    EXPECT_EQ(golden, bytes) << "differs from " << path;
}

// A file opened for writing without truncation and positioned at its end, as the document saves.
class AppendFd {
public:
    explicit AppendFd(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd_ >= 0) {
            ::lseek(fd_, 0, SEEK_END);
        }
    }
    ~AppendFd()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AppendFd(const AppendFd&) = delete;
    AppendFd& operator=(const AppendFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

class ReadFd {
public:
    explicit ReadFd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadFd()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};
