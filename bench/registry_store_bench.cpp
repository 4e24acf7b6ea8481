// Loading and saving one option record (about 30 values of one section) on a registry of 2,000 values,
// set beside reading and writing the same file once. The counter "x_file" is the cost of one record load
// or save in units of one plain read (loads) or one durable write (saves) of the whole file.

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegFile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SECTIONS = 66;
constexpr int VALUES_PER_SECTION = 30;  // 66 * 30 = 1980 values, plus a few of the record's own
const char* const RECORD = "0\\Section0";

std::string valueName(int i) { return "Value" + std::to_string(i); }

class Fixture {
public:
    Fixture() {
        char pattern[] = "/tmp/regbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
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
    ~Fixture() {
        profile_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    AppProfile& profile() { return *profile_; }
    RegistryStore& store() { return *store_; }
    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

    void loadRecord() {
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            if (v % 2 == 0) {
                benchmark::DoNotOptimize(profile_->getProfileInt(RECORD, valueName(v), 0));
            } else {
                benchmark::DoNotOptimize(profile_->getProfileString(RECORD, valueName(v)));
            }
        }
    }

private:
    std::string dir_;
    std::string path_;
    std::unique_ptr<RegistryStore> store_;
    std::unique_ptr<AppProfile> profile_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string readFile(const std::string& path) {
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
double plainReadSeconds(const std::string& path) {
    constexpr int REPEAT = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < REPEAT; ++i) {
        benchmark::DoNotOptimize(readFile(path));
    }
    return secondsSince(start) / REPEAT;
}

// The file written once as durably as the store writes: a temporary file, flushed, renamed.
double plainWriteSeconds(const std::string& dir, const std::string& data) {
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

void report(benchmark::State& state, double loopSeconds, double baseSeconds) {
    if (state.iterations() > 0 && baseSeconds > 0) {
        state.counters["x_file"] = loopSeconds / static_cast<double>(state.iterations()) / baseSeconds;
    }
}

// Loading a record while nobody changes the file: 30 values from the parsed copy.
void BM_LoadRecordUnchanged(benchmark::State& state) {
    Fixture fixture;
    fixture.loadRecord();
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fixture.loadRecord();
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_LoadRecordUnchanged)->Unit(benchmark::kMicrosecond);

// Loading a record from one copy of its section (RegistryStore::readKey): one stat() for the 30 values.
void BM_LoadRecordSnapshot(benchmark::State& state) {
    Fixture fixture;
    const std::string key = fixture.profile().sectionKey(RECORD);
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::optional<RegKey> section = fixture.store().readKey(key);
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            benchmark::DoNotOptimize(section->findValue(valueName(v)));
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_LoadRecordSnapshot)->Unit(benchmark::kMicrosecond);

// Loading a record after another store changed the file: one re-read and parse, then 30 values.
void BM_LoadRecordAfterOtherWrite(benchmark::State& state) {
    Fixture fixture;
    RegistryStore other(fixture.path());
    AppProfile otherProfile(other);
    const double base = plainReadSeconds(fixture.path());
    double loop = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        otherProfile.writeProfileInt("0\\Section1", "Value0", ++n);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        fixture.loadRecord();
        loop += secondsSince(start);
    }
    report(state, loop, base);
}
BENCHMARK(BM_LoadRecordAfterOtherWrite)->Unit(benchmark::kMicrosecond);

// Saving a record value by value, as the option records do: 30 transactions.
void BM_SaveRecordValueByValue(benchmark::State& state) {
    Fixture fixture;
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++round;
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            if (v % 2 == 0) {
                fixture.profile().writeProfileInt(RECORD, valueName(v), round + v);
            } else {
                fixture.profile().writeProfileString(RECORD, valueName(v), std::to_string(round) + ".000000");
            }
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_SaveRecordValueByValue)->Unit(benchmark::kMillisecond);

// Saving a record in one transaction (RegistryStore::update).
void BM_SaveRecordInOneUpdate(benchmark::State& state) {
    Fixture fixture;
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    const std::string key = fixture.profile().sectionKey(RECORD);
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++round;
        fixture.store().update([&](RegKey& root) {
            RegKey& section = root.createKey(key);
            for (int v = 0; v < VALUES_PER_SECTION; ++v) {
                section.setValue(valueName(v), RegValue::fromDword(static_cast<unsigned>(round + v)));
            }
            return true;
        });
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_SaveRecordInOneUpdate)->Unit(benchmark::kMillisecond);

// The parse and format of the whole file, the CPU part of every re-read and every write.
void BM_ParseFile(benchmark::State& state) {
    Fixture fixture;
    const std::string bytes = readFile(fixture.path());
    for (auto _ : state) {
        RegKey root;
        std::vector<std::string> errors;
        RegFile::load(bytes, root, errors);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFile)->Unit(benchmark::kMicrosecond);

void BM_FormatFile(benchmark::State& state) {
    Fixture fixture;
    RegKey root;
    RegFile::apply(RegFile::parse(readFile(fixture.path())).entries, root);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RegFile::formatAll(root));
    }
}
BENCHMARK(BM_FormatFile)->Unit(benchmark::kMicrosecond);

}  // namespace
