// What a window's losses were told as: a notice of the window's ledger gives, for each run it tells, a line of
// the run's totals, each in its kind's text (LossLedger::text). The counts are read back from the text.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <regex>
#include <string>

#include "ShellFixture.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/LossLedger.h"

namespace shelltest {

// The count of `kind` that a notice (of one run, or the line of a run) gives: 0 when it gives none.
inline uint64_t toldCount(LossLedger::Kind kind, const std::string& notice)
{
    if (notice.empty())
        return 0;
    // The plural text with its count a pattern; the singular one as it stands.
    const std::string marker = "987654321";
    const std::string plural = LossLedger::text(kind, 987654321);
    std::string pattern = "(^|[^0-9])";
    for (size_t at = 0; at < plural.size();) {
        if (plural.compare(at, marker.size(), marker) == 0) {
            pattern += "([0-9]+)";
            at += marker.size();
            continue;
        }
        if (std::string("\\^$.|?*+()[]{}").find(plural[at]) != std::string::npos)
            pattern += '\\';
        pattern += plural[at++];
    }
    std::smatch m;
    if (std::regex_search(notice, m, std::regex(pattern)))
        return std::stoull(m[2].str());
    const std::string one = LossLedger::text(kind, 1);
    for (size_t at = notice.find(one); at != std::string::npos; at = notice.find(one, at + 1)) {
        if (at == 0 || !std::isdigit(static_cast<unsigned char>(notice[at - 1])))
            return 1;
    }
    return 0;
}

// The most of `kind` that any notice recorded gives on a line of a run (0: none told it).
inline uint64_t mostTold(const NoticeRecorder& notices, LossLedger::Kind kind)
{
    uint64_t most = 0;
    for (const std::string& text : notices.texts(LossLedger::noticeOf(kind))) {
        for (size_t at = 0; at != std::string::npos;) {
            const size_t end = text.find("\n\n", at);
            most =
                std::max(most, toldCount(kind, text.substr(at, end == std::string::npos ? end : end - at)));
            at = end == std::string::npos ? end : end + 2;
        }
    }
    return most;
}

// The last notice of the loss kind's notice kind recorded from the `from`th notice on ("": none).
inline std::string lastNoticeSince(const NoticeRecorder& notices, size_t from, LossLedger::Kind kind)
{
    std::string last;
    for (size_t i = from; i < notices.told.size(); ++i) {
        if (notices.told[i].first == LossLedger::noticeOf(kind))
            last = notices.told[i].second;
    }
    return last;
}

// The last notice the program has posted of the kind and not yet shown, taken as the main window takes it ("":
// none).
inline std::string takeLastNotice(int wanted)
{
    std::string last;
    int kind = 0;
    std::string text;
    while (QTXMngr::getInstance()->takeNotice(kind, text)) {
        if (kind == wanted)
            last = text;
    }
    return last;
}

}  // namespace shelltest
