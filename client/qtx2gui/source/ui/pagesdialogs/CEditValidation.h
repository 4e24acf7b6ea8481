#pragma once

#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/LocaleInfo.h"
#include "qtx2gui/source/ui/pagesdialogs/EditBuffer.h"

#include <limits>
#include <string>

// An edit control that keeps its text valid while the user types, pastes, cuts or deletes and
// when code sets its text. The rules are an input-filter strategy (a Behavior) that works on
// an EditModel: the control itself, or an EditBuffer without a window.
class CEditValidation : public CEdit, public EditModel {
public:
    class Behavior;
    class NumericBehavior;
    class AlphanumericBehavior;

    CEditValidation();

    // Replaces the window text by its valid text when they differ.
    virtual void adjust();
    // The valid form of the current text (base: the text unchanged).
    virtual std::u32string getValidText() const;
    virtual BOOL canProcessChar(char32_t c);
    // Shows the value with at most `decimals` decimals (trailing zeros dropped, the locale's
    // decimal symbol). FALSE, and the text unchanged, when the control cannot show the value
    // as it is: negative where negatives are not allowed, not a finite number, or more whole
    // digits than the control holds.
    virtual BOOL setDouble(double value, int decimals);
    // Sets the window text, which is then validated.
    void setText(const std::string& text);

    // Pasting `clip` into a model as the control does: the selection is remembered, the text
    // pasted, and when its valid form differs that form is set and the selection restored.
    static void pasteInto(EditModel& edit, const Behavior& behavior, const std::u32string& clip);

    // EditModel over the window (setText here sets without validating).
    std::u32string text() const override;
    void setText(const std::u32string& text) override;
    void getSel(int& start, int& end) const override;
    void setSel(int start, int end) override;
    void replaceSel(const std::u32string& text) override;
    bool isReadOnly() const override { return CEdit::isReadOnly(); }
    void defaultChar(char32_t c) override;
    void defaultKeyDown(UINT virtualKey) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The control's behaviour; none in the base.
    virtual Behavior* behavior() { return nullptr; }
    const Behavior* behavior() const { return const_cast<CEditValidation*>(this)->behavior(); }

private:
    friend class NumericBehavior;
    bool negativeAllowed_ = true;  // mirrors the numeric behaviour's choice
};

// The input filter of a validating edit.
class CEditValidation::Behavior {
public:
    enum Flags : UINT {
        CannotBeNegative = 0x1000,
        AddDecimalAfterMaxWholeDigits = 0x2000,
    };

    explicit Behavior(EditModel* edit) : edit_(edit) {}
    virtual ~Behavior() = default;
    Behavior(const Behavior&) = delete;
    Behavior& operator=(const Behavior&) = delete;

    // The valid form of a text (base: unchanged).
    virtual std::u32string getValidText(const std::u32string& text) const { return text; }
    std::u32string getValidText() const { return getValidText(edit_->text()); }
    virtual void onChar(char32_t c) { edit_->defaultChar(c); }
    virtual void onKeyDown(UINT virtualKey) { edit_->defaultKeyDown(virtualKey); }
    virtual void onKillFocus() {}
    // The text becomes its valid form when they differ.
    virtual void adjust();

    UINT getFlags() const { return flags_; }
    void modifyFlags(UINT add, UINT remove);

protected:
    // After an edit: the valid text replaces the text when different, the selection restored.
    void adjustAfterEdit();
    static bool isPrintable(char32_t c) { return c >= 0x20 && c != 0x7F; }

    EditModel* edit_;
    UINT flags_ = 0;
};

// Decimal numbers with at most W whole digits and D decimal places and, when allowed, a
// negative sign, in the locale's symbols.
class CEditValidation::NumericBehavior : public CEditValidation::Behavior {
public:
    // A negative `maxWholeDigits` forbids negative values; its absolute value is W (not 0).
    NumericBehavior(EditModel* edit, int maxWholeDigits, int maxDecimalPlaces,
                    const NumberSymbols& symbols = userNumberSymbols(), CEditValidation* mirror = nullptr);

    std::u32string getValidText(const std::u32string& text) const override;
    using Behavior::getValidText;
    void onChar(char32_t c) override;
    void onKeyDown(UINT virtualKey) override;

    void setMaxWholeDigits(int digits);
    void setMaxDecimalPlaces(int places);
    int getMaxDecimalPlaces() const { return maxDecimals_; }
    // The largest number the control holds: every whole digit and decimal place a nine.
    double largestValue() const;
    // The value as the control holds it: one beyond either end (a float a little past the largest that was
    // typed) as that end.
    double heldValue(double value) const;
    void setAllowNegative(bool allow);
    bool isNegativeAllowed() const { return (flags_ & CannotBeNegative) == 0; }
    void setRange(double minValue, double maxValue);
    // The value lies in the range.
    virtual bool isValid() const;

    // All digits, the first decimal symbol and a leading sign when the text holds one; with
    // `plain` the symbols are "." and "-".
    std::u32string extractNumber(const std::u32string& text, bool plain) const;
    // The number in the text; 0 for an empty text.
    double getDouble() const;
    // The display form of a value: fixed point with `maxDecimals` decimals, trailing zeros
    // dropped down to `minDecimals`, in these symbols.
    static std::u32string formatNumber(double value, int minDecimals, int maxDecimals,
                                       const NumberSymbols& symbols);
    // The text that setDouble would show; false when the value cannot be shown as it is.
    bool textForValue(double value, int decimals, std::u32string& text) const;

    char32_t negativeSign() const { return neg_; }
    char32_t decimalSymbol() const { return dec_; }

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    int wholeDigitsOf(const std::u32string& number) const;
    int decimalsOf(const std::u32string& number) const;

    CEditValidation* mirror_;
    int maxWhole_ = 1;
    int maxDecimals_ = 0;
    char32_t neg_ = U'-';
    char32_t dec_ = U'.';
    char32_t group_ = U',';
    NumberSymbols symbols_;
    double min_ = std::numeric_limits<double>::lowest();
    double max_ = std::numeric_limits<double>::max();
};

// Text of limited length without a given set of characters.
class CEditValidation::AlphanumericBehavior : public CEditValidation::Behavior {
public:
    AlphanumericBehavior(EditModel* edit, int maxChars, const std::u32string& invalidChars);

    std::u32string getValidText(const std::u32string& text) const override;
    using Behavior::getValidText;
    void onChar(char32_t c) override;

    void setMaxChars(int maxChars);
    int getMaxChars() const { return maxChars_; }
    void setInvalidChars(const std::u32string& chars);
    const std::u32string& getInvalidChars() const { return invalid_; }

private:
    int maxChars_;
    std::u32string invalid_;
};
