/*
 * Keeps a history in a combo box and moves it to and from numbered values in one section of the
 * profile. loadHistory comes first: it stores the section and value names that addString and
 * saveHistory work with; until then addString behaves like a plain combo box and saveHistory
 * writes nothing. The box itself is the working list, which saveHistory copies out and writes in
 * one store update.
 */
#include "qtx2gui/source/xfolderdlg/CHistoryCombo.h"

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A missing key, a missing value, a value that isn't a string and an empty string come back alike
// as empty, which the loops over the entries take as the end of the list.
std::string readString(const RegKey* key, const std::string& name)
{
    if (key == nullptr)
        return {};
    const RegValue* v = key->findValue(name);
    if (v == nullptr)
        return {};
    return v->asString().value_or(std::string());
}

}  // namespace

CHistoryCombo::CHistoryCombo(bool allowSort) : allowSort_(allowSort) {}

void CHistoryCombo::attached()
{
    CComboBox::attached();
    // A box on an existing control keeps the sorting its layout gave it.
    if (QComboBox* c = combo())
        c->setMaxVisibleItems(dropSize_);
}

std::string CHistoryCombo::lastTextName() const
{
    if (!lastKey_.empty())
        return lastKey_;
    return keyPrefix_.empty() ? std::string("Last") : keyPrefix_;
}

std::string CHistoryCombo::entryName(int index) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", index);
    return keyPrefix_ + number;
}

int CHistoryCombo::findEntry(int from, const std::string& text) const
{
    QComboBox* c = combo();
    if (c == nullptr)
        return CB_ERR;
    const QString t = toQ(text);
    for (int i = from; i < c->count(); ++i)
        if (c->itemText(i).compare(t, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return i;
    return CB_ERR;
}

std::string CHistoryCombo::getText() const
{
    QComboBox* c = combo();
    return c != nullptr ? fromQ(c->currentText()) : std::string();
}

void CHistoryCombo::setText(const std::string& text)
{
    QComboBox* c = combo();
    if (c == nullptr)
        return;
    // Signals stay blocked so that a text set by the program isn't reported as the user's change.
    const QSignalBlocker block(c);
    if (c->isEditable()) {
        c->setEditText(toQ(text));
    } else {
        // Without a match findEntry gives CB_ERR (-1), which clears the selection.
        c->setCurrentIndex(findEntry(0, text));
    }
}

std::string CHistoryCombo::loadHistory(const char* section, const char* keyPrefix, bool restoreLast,
                                       const char* lastKey)
{
    if (section == nullptr || keyPrefix == nullptr || *section == '\0')
        return {};
    section_ = section;
    keyPrefix_ = keyPrefix;
    lastKey_ = lastKey != nullptr ? lastKey : "";
    restoreLast_ = restoreLast;

    std::optional<RegKey> key;
    try {
        AppProfile& profile = Persistent::profile();
        key = profile.store().readKey(profile.sectionKey(section_));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Reading the history (section %s) failed: %s\n", section_.c_str(), e.what());
    }
    const RegKey* k = key ? &*key : nullptr;
    for (int i = 0; i < maxItems_; ++i) {
        const std::string text = readString(k, entryName(i));
        // The first empty value ends the list, whereas a path that fails the access check is
        // skipped and later ones still load. A skipped entry leaves the profile at the next
        // saveHistory, which writes what the box holds.
        if (text.empty())
            break;
        std::error_code ec;
        if (!checkAccess_ || std::filesystem::exists(text, ec))
            AddString(text);
    }
    std::string last;
    if (restoreLast_) {
        last = readString(k, lastTextName());
        if (!last.empty()) {
            const int index = findEntry(0, last);
            if (index != CB_ERR)
                SetCurSel(index);
            else if (QComboBox* c = combo(); c != nullptr && c->isEditable())
                setText(last);
        }
    }
    // The stored text is returned even when it matches no entry and the box can't be edited to
    // show it.
    return last;
}

int CHistoryCombo::addString(const std::string& text)
{
    if (section_.empty() || keyPrefix_.empty())
        return AddString(text);
    const std::string t = trimBlanks(text);
    if (t.empty())
        return -1;
    // Inserting first leaves the older copy to be looked for from index 1: adding "b" to A, B, C
    // gives b, A, B, C and then b, A, C when case is ignored. The new spelling replaces the old
    // one, and the limit then drops entries from the end, where the oldest are.
    InsertString(0, t);
    const int duplicate = findEntry(1, t);
    if (duplicate != CB_ERR)
        DeleteString(duplicate);
    while (GetCount() > maxItems_)
        DeleteString(GetCount() - 1);
    SetCurSel(0);
    return 0;
}

bool CHistoryCombo::saveHistory(bool addCurrent)
{
    if (section_.empty())
        return true;
    if (addCurrent) {
        const std::string current = trimBlanks(getText());
        if (!current.empty())
            addString(current);
    }
    const int count = std::min(GetCount(), maxItems_ + 1);
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(GetLBText(i));
    const std::string last = getText();
    try {
        AppProfile& profile = Persistent::profile();
        const std::string sectionKey = profile.sectionKey(section_);
        profile.store().update([&](RegKey& root) {
            RegKey& key = root.createKey(sectionKey);
            bool changed = false;
            // setValue stands before "|| changed" so that it still runs once something has
            // changed; the other way round, the remaining entries wouldn't be written.
            for (int i = 0; i < count; ++i)
                changed =
                    key.setValue(entryName(i), RegValue::fromString(entries[static_cast<std::size_t>(i)])) ||
                    changed;
            // Clears what an earlier, longer list left: with 3 entries now and 6 stored, 0003 to
            // 0005 go and the empty 0006 stops the loop. Left behind, they would follow on from
            // the new entries at the next load.
            for (int i = count; i < 1000; ++i) {
                if (readString(&key, entryName(i)).empty())
                    break;
                changed = key.removeValue(entryName(i)) || changed;
            }
            if (restoreLast_)
                changed = key.setValue(lastTextName(), RegValue::fromString(last)) || changed;
            return changed;
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Saving the history (section %s) failed: %s\n", section_.c_str(), e.what());
        return false;
    }
    return true;
}

void CHistoryCombo::setMaxHistoryItems(int count)
{
    // A negative count becomes 0. Surplus entries leave from the oldest end, in the box at once
    // and in the profile at the next saveHistory.
    maxItems_ = std::max(count, 0);
    while (GetCount() > maxItems_)
        DeleteString(GetCount() - 1);
}

void CHistoryCombo::setDropSize(int entries)
{
    dropSize_ = std::max(entries, 1);
    if (QComboBox* c = combo())
        c->setMaxVisibleItems(dropSize_);
}
