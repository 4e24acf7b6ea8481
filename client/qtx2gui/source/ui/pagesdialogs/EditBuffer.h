#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>

// The text and selection of an edit control, as the validating behaviours see them. Positions
// count characters; a selection is [start, end), the caret standing at its end.
class EditModel {
public:
    virtual ~EditModel() = default;

    virtual std::u32string text() const = 0;
    // Sets the text as code does (no validation); the caret goes to the start.
    virtual void setText(const std::u32string& text) = 0;
    virtual void getSel(int& start, int& end) const = 0;
    virtual void setSel(int start, int end) = 0;
    // Replaces the selection, keeping within the length limit; caret behind the new text.
    virtual void replaceSel(const std::u32string& text) = 0;
    virtual bool isReadOnly() const = 0;
    // The control's own handling of a typed character (insertion, backspace) and of a key
    // (Delete removes the selection or the character behind the caret).
    virtual void defaultChar(char32_t c) = 0;
    virtual void defaultKeyDown(UINT virtualKey) = 0;
};

// An edit control's text without a window: the same editing rules as the control.
class EditBuffer : public EditModel {
public:
    EditBuffer() = default;
    explicit EditBuffer(const std::u32string& text, int selStart = -1, int selEnd = -1);

    std::u32string text() const override { return text_; }
    void setText(const std::u32string& text) override;
    void getSel(int& start, int& end) const override;
    void setSel(int start, int end) override;
    void replaceSel(const std::u32string& text) override;
    bool isReadOnly() const override { return readOnly_; }
    void defaultChar(char32_t c) override;
    void defaultKeyDown(UINT virtualKey) override;

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setLimit(int maxChars) { limit_ = maxChars; }  // 0: no limit
    int caret() const { return end_; }

private:
    std::u32string text_;
    int start_ = 0;
    int end_ = 0;
    int limit_ = 0;
    bool readOnly_ = false;
};
