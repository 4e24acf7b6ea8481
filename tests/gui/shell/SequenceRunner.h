// Seeded random sequences of steps: the seed and the running time from the environment, sequences run
// until the time is up, and a failing sequence shrunk to a shorter one that breaks the same rule.
//
// QTX_SEQUENCE_SEED sets the first sequence's seed (sequence i runs with seed + i, so the seed printed for a
// failing sequence replays it first); QTX_SEQUENCE_SECONDS sets how long sequences are run, in place of the
// fixed number of sequences a run without it makes (the same sequences on every machine); QTX_SEQUENCE_STRICT=1
// holds a program to the rules that a suite otherwise only counts (see Budget::strict).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace seqrun {

struct Budget {
    uint64_t seed;
    int count;  // sequences to run when no time is set
    double seconds;  // 0: run count sequences
    // Every rule fails the run; without it a suite may count the breaks of rules it names as known and
    // pass over them.
    bool strict = false;
    // Replays of a failing sequence from a fresh state before it is called one that breaks the rule only
    // after the sequences before it (a sequence whose data arrive on a thread of their own may need more
    // than one to meet the same timing).
    int replays = 1;
    // How long a failing sequence is shrunk, then simplified: long enough by hand (a run with a time set),
    // short in the fixed run CI makes, which fails in about as long as it passes.
    // QTX_SEQUENCE_SHRINK_SECONDS sets another limit for both (a survey of many findings).
    double shrinkLimit = 0;
    double shrinkSeconds() const { return shrinkLimit > 0 ? shrinkLimit : seconds > 0 ? 180.0 : 12.0; }
    double simplifySeconds() const { return shrinkLimit > 0 ? shrinkLimit / 3 : seconds > 0 ? 60.0 : 4.0; }
};

inline bool strictFromEnvironment()
{
    const char* text = std::getenv("QTX_SEQUENCE_STRICT");
    return text != nullptr && std::string(text) == "1";
}

inline Budget budgetFromEnvironment(uint64_t defaultSeed, int defaultCount)
{
    Budget budget{defaultSeed, defaultCount, 0.0};
    budget.strict = strictFromEnvironment();
    if (const char* text = std::getenv("QTX_SEQUENCE_SEED"); text != nullptr && *text != '\0')
        budget.seed = std::strtoull(text, nullptr, 10);
    if (const char* text = std::getenv("QTX_SEQUENCE_SECONDS"); text != nullptr && *text != '\0')
        budget.seconds = std::strtod(text, nullptr);
    if (const char* text = std::getenv("QTX_SEQUENCE_SHRINK_SECONDS"); text != nullptr && *text != '\0')
        budget.shrinkLimit = std::strtod(text, nullptr);
    return budget;
}

// The budget as a run's first line tells it: the seed, then the time or the number of sequences.
inline std::string describeBudget(const Budget& budget)
{
    return "seed " + std::to_string(budget.seed) + ", " +
           (budget.seconds > 0 ? std::to_string(budget.seconds) + " s"
                               : std::to_string(budget.count) + " sequences");
}

// A broken rule: its kind names the rule (a shrunk sequence must break the same one), the detail says
// where.
struct Finding {
    std::string kind;
    std::string detail;
};

template <class Step>
using RunSequence = std::function<std::optional<Finding>(const std::vector<Step>&)>;

// Drops runs of steps, longest first, while the sequence still breaks the same rule; stops at the time
// limit with the shortest failing sequence found so far.
template <class Step>
std::vector<Step> shrink(std::vector<Step> steps, const std::string& kind, const RunSequence<Step>& run,
                         std::chrono::steady_clock::duration limit, int& runs)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    size_t chunk = steps.size() / 2;
    while (chunk >= 1 && std::chrono::steady_clock::now() < end) {
        bool dropped = false;
        for (size_t at = 0; at < steps.size() && std::chrono::steady_clock::now() < end;) {
            std::vector<Step> shorter;
            shorter.reserve(steps.size());
            for (size_t i = 0; i < steps.size(); ++i) {
                if (i < at || i >= at + chunk)
                    shorter.push_back(steps[i]);
            }
            ++runs;
            const std::optional<Finding> finding = run(shorter);
            if (finding && finding->kind == kind) {
                steps.swap(shorter);
                dropped = true;
            } else {
                at += chunk;
            }
        }
        if (!dropped)
            chunk /= 2;
    }
    return steps;
}

// Replaces steps by simpler ones (simpler lists a step's simpler forms, simplest first) while the sequence
// still breaks the same rule.
template <class Step>
std::vector<Step> simplify(std::vector<Step> steps, const std::string& kind, const RunSequence<Step>& run,
                           const std::function<std::vector<Step>(const Step&)>& simpler,
                           std::chrono::steady_clock::duration limit, int& runs)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (size_t i = 0; i < steps.size() && std::chrono::steady_clock::now() < end; ++i) {
        for (const Step& form : simpler(steps[i])) {
            std::vector<Step> other = steps;
            other[i] = form;
            ++runs;
            const std::optional<Finding> finding = run(other);
            if (finding && finding->kind == kind) {
                steps.swap(other);
                break;
            }
        }
    }
    return steps;
}

// Runs sequences of seed, seed + 1, ... until the time is up; the first that breaks a rule is shrunk and
// returned as a report (empty when every sequence kept the rules). count receives the number of sequences
// run. Sequences run quickly on a state carried over from earlier ones (runQuick); a failing one is run
// again and shrunk from a fresh state (runFresh), as a replay with its seed runs it.
//
// With QTX_SEQUENCE_ALL set (by hand, to survey a program), the run goes on after a finding and reports
// every other finding whose shortest sequence is made of other kinds of steps (shape, from the steps); a
// finding of a rule already reported three times is only counted (its seed listed at the end), not shrunk.
template <class Step>
std::string runSequences(const Budget& budget, const std::function<std::vector<Step>(uint64_t)>& generate,
                         const RunSequence<Step>& runQuick, const RunSequence<Step>& runFresh,
                         const std::function<std::string(const Step&)>& describe,
                         const std::function<std::string(const std::vector<Step>&)>& shape,
                         const std::function<std::vector<Step>(const Step&)>& simpler, int& count,
                         std::ostream& log)
{
    using clock = std::chrono::steady_clock;
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
    };
    const char* all = std::getenv("QTX_SEQUENCE_ALL");
    const bool survey = all != nullptr && *all != '\0' && std::string(all) != "0";
    const auto end = clock::now() + std::chrono::milliseconds(static_cast<int64_t>(budget.seconds * 1000));
    count = 0;
    int failed = 0;
    std::string reports;
    std::vector<std::string> seen;
    std::map<std::string, std::vector<uint64_t>> seedsByKind;  // every finding's seed, by the rule it broke
    const auto begun = clock::now();
    auto more = [&] { return budget.seconds > 0 ? count == 0 || clock::now() < end : count < budget.count; };
    // Where a finding came: its place among the sequences run and the time taken to reach it.
    auto reached = [&] {
        std::ostringstream text;
        text << "sequence " << count << " of the run, "
             << std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - begun).count() / 1000.0
             << " s in";
        return text.str();
    };
    for (uint64_t seed = budget.seed; more(); ++seed) {
        const std::vector<Step> steps = generate(seed);
        ++count;
        std::optional<Finding> finding = runQuick(steps);
        if (!finding)
            continue;
        ++failed;
        std::vector<uint64_t>& seeds = seedsByKind[finding->kind];
        seeds.push_back(seed);
        if (survey && seeds.size() > 3) {
            log << "sequence of seed " << seed << " (" << reached()
                << ") broke the rule again: " << finding->kind << "\n";
            continue;
        }
        std::ostringstream report;
        const std::string where = reached();
        std::optional<Finding> again;
        for (int replay = 0; replay < std::max(1, budget.replays) && !again; ++replay)
            again = runFresh(steps);
        if (!again) {
            report << "sequence of seed " << seed << " (" << where
                   << ") broke the rule, but not again when replayed from a fresh start: " << finding->kind
                   << "\n  " << finding->detail << "\n";
            for (size_t i = 0; i < steps.size(); ++i)
                report << "  " << (i + 1) << ". " << describe(steps[i]) << "\n";
        } else {
            int runs = 0;
            const std::vector<Step> shortest = simplify<Step>(
                shrink<Step>(steps, again->kind, runFresh, seconds(budget.shrinkSeconds()), runs),
                again->kind, runFresh, simpler, seconds(budget.simplifySeconds()), runs);
            const std::string key = again->kind + " / " + shape(shortest);
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            const std::optional<Finding> last = runFresh(shortest);
            report << "sequence of seed " << seed << " (" << steps.size() << " steps, " << where
                   << ") broke the rule: " << again->kind << "\n  " << again->detail
                   << "\nshortest sequence found (" << shortest.size() << " steps, " << runs << " tries):\n";
            for (size_t i = 0; i < shortest.size(); ++i)
                report << "  " << (i + 1) << ". " << describe(shortest[i]) << "\n";
            report << "  -> "
                   << (last ? last->kind + ": " + last->detail : std::string("(passes when run again)"))
                   << "\n";
        }
        log << report.str() << std::flush;
        reports += report.str();
        if (!survey)
            break;
    }
    if (survey && failed > 0) {
        log << failed << " of " << count << " sequences broke a rule\n";
        for (const auto& [kind, seeds] : seedsByKind) {
            log << "  " << seeds.size() << " x " << kind << ": seeds";
            for (const uint64_t s : seeds)
                log << " " << s;
            log << "\n";
        }
    }
    return reports;
}

}  // namespace seqrun
