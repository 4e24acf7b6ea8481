/*
 * Supports the configuration pages with warnings about settings and with conversions to int that
 * stop at the limits of the type instead of wrapping. Both conversions from text and from int64_t
 * end in the same clamp, while doubles are checked separately before their cast.
 */
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/Persistent.h"

void showPageWarning(CWnd* p_owner, const std::string& text)
{
    // An owner object whose window does not exist yet or any more is treated like no owner at all.
    MessageBox(p_owner != nullptr && p_owner->GetSafeHwnd() != nullptr ? p_owner : nullptr, text,
               AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

void tellOutOfRange(const Persistent& record)
{
    // What is told is then stored as held, so that the next start finds nothing to tell.
    for (const OutOfRange& found : record.getOutOfRange())
        if (firstTelling(found)) {
            QTXMngr::getInstance()->postWarningText(outOfRangeNotice(found));
            record.storeHeld(found);
        }
}

bool checkSaved(CWnd* p_owner, bool saved, const std::string& section)
{
    if (!saved) {
        char text[600];
        // A very long section name is cut at the buffer's end, as snprintf does not write beyond
        // it.
        std::snprintf(text, sizeof(text), "Unable to save the settings (section %s).", section.c_str());
        showPageWarning(p_owner, text);
    }
    return saved;
}

int scanIntSaturated(const std::string& text, bool* p_ok)
{
    size_t i = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values other
    // than EOF.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    bool any = false;
    // One above the largest int, so that the magnitude of the smallest int, 2147483648, can still
    // be collected and then negated.
    constexpr int64_t LIMIT = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        any = true;
        // Digits beyond the limit are read but no longer added. From "99999999999" the value stops
        // at 9999999999, which fits an int64_t and saturates to 2147483647 at the end.
        if (value <= LIMIT)
            value = value * 10 + (text[i] - '0');
    }
    if (p_ok != nullptr)
        *p_ok = any;
    return saturateToInt(negative ? -value : value);
}

int saturateToInt(double value)
{
    // Not-a-number would pass both range checks below, and casting it to int is undefined, just as
    // for values out of range.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int saturateToInt(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
