// Loading and saving a TriggerOpts record (30 values of one section) on a registry of about 2,000 values, set
// beside reading and writing the same file once. The counter "x_file" is the cost of one record load or save
// in units of one plain read (loads) or one durable write (saves) of the whole file.

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int SECTIONS = 66;
constexpr int VALUES_PER_SECTION = 30;  // 66 * 30 = 1980 values, plus the record's own 30

// A registry file of about 2,000 values in sections of 30, used by every option record, with a saved
// TriggerOpts record among them.
class Fixture {
public:
    Fixture() {
        char pattern[] = "/tmp/optsbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern;
        path_ = dir_ + "/registry.reg";
        store_ = std::make_unique<RegistryStore>(path_);
        profile_ = std::make_unique<AppProfile>(*store_);
        Persistent::setProfile(profile_.get());
        store_->update([](RegKey& root) {
            RegKey& app = root.createKey(std::string(AppProfile::APP_KEY));
            for (int s = 0; s < SECTIONS; ++s) {
                RegKey& section = app.createKey("0\\Section" + std::to_string(s));
                for (int v = 0; v < VALUES_PER_SECTION; ++v) {
                    const std::string name = "Value" + std::to_string(v);
                    section.setValue(name, v % 2 == 0 ? RegValue::fromDword(static_cast<unsigned>(v))
                                                      : RegValue::fromString("12.500000 text " + std::to_string(v)));
                }
            }
            return true;
        });
        TriggerOpts opts;
        parseStepList(opts.getStepTrigger(), "1-5;7;20-40");
        opts.getThreshCond(0).setEnabled(true);
        opts.getThreshCond(0).setLevel(2.5f);
        if (!opts.save()) {
            throw std::runtime_error("cannot save the record");
        }
    }
    ~Fixture() {
        Persistent::setProfile(nullptr);
        profile_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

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

// Loading the record while nobody changes the file.
void BM_TriggerOptsLoad(benchmark::State& state) {
    Fixture fixture;
    TriggerOpts opts;
    opts.load();
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        opts.load();
        benchmark::DoNotOptimize(opts.getStepTrigger().getNumSteps());
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_TriggerOptsLoad)->Unit(benchmark::kMicrosecond);

// Loading the record after another instance changed the file: one re-read and parse of the whole file.
void BM_TriggerOptsLoadAfterOtherWrite(benchmark::State& state) {
    Fixture fixture;
    RegistryStore other(fixture.path());
    AppProfile otherProfile(other);
    TriggerOpts opts;
    const double base = plainReadSeconds(fixture.path());
    double loop = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        otherProfile.writeProfileInt("0\\Section1", "Value0", ++n);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        opts.load();
        loop += secondsSince(start);
    }
    report(state, loop, base);
}
BENCHMARK(BM_TriggerOptsLoadAfterOtherWrite)->Unit(benchmark::kMicrosecond);

// Saving the record: one transaction, one durable write of the file.
void BM_TriggerOptsSave(benchmark::State& state) {
    Fixture fixture;
    TriggerOpts opts;
    opts.load();
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        opts.setPreTrigWin(++round);
        if (!opts.save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_TriggerOptsSave)->Unit(benchmark::kMillisecond);

}  // namespace
