// The registry file the registry benchmarks run on: about 2,000 values in 66 sections "0\SectionN" of 30
// values "ValueN" (even ones DWORDs, odd ones texts) under the application's key, in a temporary folder
// of its own with a store and a profile over it. Beside it the plain file reads and writes that the
// benchmarks set their timings against, and the counter "x_file" that compares the two.
#pragma once

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

class BenchRegistry {
public:
    static constexpr int SECTIONS = 66;
    static constexpr int VALUES_PER_SECTION = 30;  // 66 * 30 = 1980 values

    static std::string valueName(int v) { return "Value" + std::to_string(v); }

    // The folder is /tmp/<prefix>-XXXXXX.
    explicit BenchRegistry(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern;
        path_ = dir_ + "/registry.reg";
        store_ = std::make_unique<RegistryStore>(path_);
        profile_ = std::make_unique<AppProfile>(*store_);
        store_->update([](RegKey& root) {
            RegKey& app = root.createKey(std::string(AppProfile::APP_KEY));
            for (int s = 0; s < SECTIONS; ++s) {
                RegKey& section = app.createKey("0\\Section" + std::to_string(s));
                for (int v = 0; v < VALUES_PER_SECTION; ++v) {
                    section.setValue(valueName(v), v % 2 == 0 ? RegValue::fromDword(static_cast<unsigned>(v))
                                                              : RegValue::fromString("12.500000 text " +
                                                                                     std::to_string(v)));
                }
            }
            return true;
        });
    }
    ~BenchRegistry()
    {
        profile_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchRegistry(const BenchRegistry&) = delete;
    BenchRegistry& operator=(const BenchRegistry&) = delete;

    AppProfile& profile() { return *profile_; }
    RegistryStore& store() { return *store_; }
    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::string path_;
    std::unique_ptr<RegistryStore> store_;
    std::unique_ptr<AppProfile> profile_;
};

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::string readFile(const std::string& path)
{
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// The file read once, as plain bytes.
inline double plainReadSeconds(const std::string& path)
{
    constexpr int REPEAT = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEAT; ++i) {
        benchmark::DoNotOptimize(readFile(path));
    }
    return secondsSince(start) / REPEAT;
}

// The file written once as durably as the store writes: a temporary file, flushed, renamed.
inline double plainWriteSeconds(const std::string& dir, const std::string& data)
{
    constexpr int REPEAT = 20;
    const std::string tmp = dir + "/plain.tmp";
    const std::string target = dir + "/plain.reg";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEAT; ++i) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || ::fsync(fd) != 0) {
            std::perror("plain write");
        }
        ::close(fd);
        std::rename(tmp.c_str(), target.c_str());
    }
    return secondsSince(start) / REPEAT;
}

// "x_file": the loop's time per iteration in units of the plain read or write.
inline void report(benchmark::State& state, double loopSeconds, double baseSeconds)
{
    if (state.iterations() > 0 && baseSeconds > 0) {
        state.counters["x_file"] = loopSeconds / static_cast<double>(state.iterations()) / baseSeconds;
    }
}
