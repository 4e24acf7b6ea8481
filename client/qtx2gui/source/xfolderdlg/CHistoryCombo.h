#pragma once

#include "qtx2gui/platform/window/CComboBox.h"

#include <string>

// A combo box that remembers what the user entered: its entries are numbered values of one
// section of the application's profile (the section name used as given, not per instance), most
// recent first, without duplicates and up to a maximum count; it can restore the last text.
//
// Entries are stored as "<prefix>%04d" from 0; the last text under the last key, else "Last" when
// the prefix is empty, else the prefix itself. Duplicates are found ignoring letter case unless
// setCaseSensitive(true) (folder names, which differ by case).
class CHistoryCombo : public CComboBox {
public:
    explicit CHistoryCombo(bool allowSort = false);

    // Fills the box from the section; returns the restored last text (empty when none).
    std::string loadHistory(const char* section, const char* keyPrefix, bool restoreLast = true,
                            const char* lastKey = nullptr);
    // Writes the entries back in one store transaction (entries beyond the count stored earlier are
    // deleted in the same one); with addCurrent the box's text is added first. False when the store
    // refused (reported on standard error); true without a section.
    bool saveHistory(bool addCurrent = true);
    // Adds a text at the top (without a history: as a plain combo box); the index, -1 for an
    // empty text.
    int addString(const std::string& text);

    void setMaxHistoryItems(int count);
    int getMaxHistoryItems() const { return maxItems_; }
    // The number of entries the open list shows.
    void setDropSize(int entries);
    int getDropSize() const { return dropSize_; }
    // Only entries naming an existing file or folder are loaded.
    void setCheckAccess(bool check) { checkAccess_ = check; }
    void setCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
    bool allowsSort() const { return allowSort_; }

    // The text of the box (the edit field's, else the selected entry's).
    std::string getText() const;
    void setText(const std::string& text);

protected:
    void attached() override;

private:
    std::string lastTextName() const;
    std::string entryName(int index) const;
    int findEntry(int from, const std::string& text) const;

    std::string section_;
    std::string keyPrefix_;
    std::string lastKey_;
    bool restoreLast_ = true;
    int maxItems_ = 100;
    bool allowSort_;
    bool checkAccess_ = false;
    int dropSize_ = 10;
    bool caseSensitive_ = false;
};
