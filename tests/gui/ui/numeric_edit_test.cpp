// The numeric edit's rules over its text model, under the "C" symbols and a decimal comma,
// and the control driving the same rules from real key presses, pastes and code.

#include "gui/GuiTestSupport.h"

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/Utf.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "support/DialogPeer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>

// Names the symbols in test output.
void PrintTo(const NumberSymbols& s, std::ostream* os)
{
    *os << "symbols(" << s.negativeSign << s.decimal << s.group << ")";
}

namespace {

// The initialisers give the negative sign, the decimal and the group symbol, in that order. The
// two sets swap decimal and group, so a rule that hard-codes "." fails under kComma.
const NumberSymbols kC{"-", ".", ","};
const NumberSymbols kComma{"-", ",", "."};

// Texts are written with "." and "-"; the locale's symbols replace them. "|" marks the caret,
// "[" and "]" a selection.
std::u32string localize(const std::string& s, const NumberSymbols& sym)
{
    std::u32string out;
    // Just the decimal and the minus are replaced: "-1.5" becomes "-1,5" under kComma. Carets,
    // brackets and letters pass through, so marked texts can be localized before they are parsed.
    for (char32_t c : utf8ToUtf32(s)) {
        if (c == U'.')
            out += utf8ToUtf32(sym.decimal);
        else if (c == U'-')
            out += utf8ToUtf32(sym.negativeSign);
        else
            out.push_back(c);
    }
    return out;
}

// Positions count the text without its markers: "1[2.5]" gives "12.5" with the selection from 1 to
// 4, and "12|.5" gives a caret at 2. Without a marker both positions stay -1.
EditBuffer bufferFrom(const std::string& marked, const NumberSymbols& sym)
{
    std::u32string text;
    int start = -1;
    int end = -1;
    for (char32_t c : localize(marked, sym)) {
        if (c == U'|')
            start = end = static_cast<int>(text.size());
        else if (c == U'[')
            start = static_cast<int>(text.size());
        else if (c == U']')
            end = static_cast<int>(text.size());
        else
            text.push_back(c);
    }
    return EditBuffer(text, start, end);
}

// The reverse of bufferFrom, so that a typing result compares as one string holding both text and
// caret.
std::string marked(const EditBuffer& b)
{
    int s = 0;
    int e = 0;
    b.getSel(s, e);
    std::u32string t = b.text();
    if (s == e) {
        t.insert(static_cast<std::size_t>(s), 1, U'|');
    } else {
        // The closing bracket goes in first; inserting at s would shift e by one. For "12.5" with
        // 1 to 4 this gives "12.5]" and then "1[2.5]".
        t.insert(static_cast<std::size_t>(e), 1, U']');
        t.insert(static_cast<std::size_t>(s), 1, U'[');
    }
    return utf32ToUtf8(t);
}

const char32_t kDel = U'\x7f';  // in `keys`: the Delete key

// One run of typing: before and after use the caret notation, keys are fed one by one, and beeps
// is the exact number expected. A whole of -3 means three whole digits and no sign.
struct TypingCase {
    const char* name;
    int whole;  // negative: no sign allowed
    int decimals;
    const char* before;
    const char* keys;
    const char* after;
    int beeps;
};

// In the first row 1, 2 and 3 fill the whole part, so 4 brings in the decimal and lands behind it:
// "123.4|". Where an edit joins the two parts, the result is cut to the whole limit: "123|.45"
// would become 12345 and keeps 123, and "12.|5" with two whole digits would become 125 and keeps
// 12. A sign takes none of the whole positions, so "-123|" is full just as "123|" is.
const TypingCase kTyping[] = {
    {"digits_past_the_whole_part_insert_the_decimal", 3, 2, "|", "1234", "123.4|", 0},
    {"digit_after_the_last_decimal_does_nothing", 3, 2, "123.45|", "6", "123.45|", 0},
    {"deleting_the_decimal_drops_merged_digits", 3, 2, "123|.45", "\x7f", "123|", 0},
    {"sign_between_digits_toggles_in_front", 3, 2, "1|2", "-", "-1|2", 0},
    {"sign_again_removes_it", 3, 2, "-1|2", "-", "1|2", 0},
    {"sign_at_the_start_is_inserted", 3, 2, "|12", "-", "-|12", 0},
    {"sign_where_none_is_allowed_beeps", -3, 2, "1|2", "-", "1|2", 1},
    {"decimal_symbol_jumps_behind_the_existing_one", 3, 2, "12|.5", ".", "12.|5", 0},
    {"decimal_symbol_replaces_a_selection_holding_one", 3, 2, "1[2.5]", ".", "1.|", 0},
    {"decimal_symbol_ignored_without_decimals", 3, 0, "12|", ".", "12|", 0},
    {"full_whole_part_overwrites_at_the_caret", 3, 2, "1|23", "9", "19|3", 0},
    {"full_decimals_overwrite_at_the_caret", 3, 2, "1.2|3", "9", "1.29|", 0},
    {"letters_are_ignored_without_a_beep", 3, 2, "12|", "a", "12|", 0},
    {"backspace_merging_digits_revalidates", 2, 2, "12.|5", "\b", "12|", 0},
    {"negative_number_gets_one_more_whole_position", 3, 2, "-123|", "4", "-123.4|", 0},
    {"typing_into_a_full_selection_replaces_it", 3, 2, "[123.45]", "7", "7|", 0},
};

void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

// The 16 rows run under both symbol sets, which makes 32 tests.
class NumericTyping : public ::testing::TestWithParam<std::tuple<NumberSymbols, TypingCase>> {};

TEST_P(NumericTyping, KeepsTheTextValid)
{
    const auto& [sym, c] = GetParam();
    // The recorder has to exist before the first key, or a beep would go uncounted.
    BeepRecorder beeps;
    EditBuffer buffer = bufferFrom(c.before, sym);
    CEditValidation::NumericBehavior numeric(&buffer, c.whole, c.decimals, sym);
    for (char32_t k : utf8ToUtf32(c.keys)) {
        // Delete takes the key-down route, while backspace goes through onChar as a character. A
        // "." or "-" in keys is typed as the locale's own symbol; taking the first character is
        // enough because both sets use symbols of one character.
        if (k == kDel)
            numeric.onKeyDown(VK_DELETE);
        else
            numeric.onChar(k == U'.' ? localize(".", sym)[0] : k == U'-' ? localize("-", sym)[0] : k);
    }
    EXPECT_EQ(utf32ToUtf8(localize(c.after, sym)), marked(buffer)) << c.name;
    EXPECT_EQ(static_cast<std::size_t>(c.beeps), beeps.beeps.size()) << c.name;
}

std::string typingName(const ::testing::TestParamInfo<NumericTyping::ParamType>& info)
{
    // The prefix keeps the names unique across the two sets and spells the symbol out, since a
    // test name may not contain punctuation.
    return std::string(std::get<0>(info.param).decimal == "," ? "comma_" : "C_") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Rules, NumericTyping,
                         ::testing::Combine(::testing::Values(kC, kComma), ::testing::ValuesIn(kTyping)),
                         typingName);

class NumericLocale : public ::testing::TestWithParam<NumberSymbols> {};

TEST_P(NumericLocale, PasteKeepsOnlyTheValidNumber)
{
    const NumberSymbols sym = GetParam();
    // The sign of the limit decides whether a minus is accepted: 3 and -3 both allow three whole
    // digits.
    for (const bool negatives : {true, false}) {
        EditBuffer buffer;
        CEditValidation::NumericBehavior numeric(&buffer, negatives ? 3 : -3, 2, sym);
        // The "a" and the second decimal are dropped while the digits around them stay: "-1a2.3.4"
        // becomes "-12.34", or "12.34" where no sign is allowed.
        CEditValidation::pasteInto(buffer, numeric, localize("-1a2.3.4", sym));
        EXPECT_EQ(localize(negatives ? "-12.34" : "12.34", sym), buffer.text());
    }
}

TEST_P(NumericLocale, ValidTextFollowsTheRules)
{
    const NumberSymbols sym = GetParam();
    EditBuffer buffer;
    CEditValidation::NumericBehavior numeric(&buffer, 3, 2, sym);
    // Unlike typed digits, surplus ones are cut and do not move behind a decimal: "12345" gives
    // "123", not "123.45". A sign inside the digits moves to the front, so "1-2" gives "-12". A
    // lone "-" and a leading decimal stay, as they can begin a number.
    const std::pair<const char*, const char*> cases[] = {
        {"12345", "123"}, {"1-2", "-12"}, {"1.2.3", "1.23"}, {"1.234", "1.23"},
        {"x", ""},        {"-", "-"},     {".5", ".5"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(localize(out, sym), numeric.getValidText(localize(in, sym))) << in;
}

TEST_P(NumericLocale, ReadsTheNumberBackWithPlainSymbols)
{
    const NumberSymbols sym = GetParam();
    // A text without digits reads as 0, whether it is empty, a lone sign or a lone decimal.
    const std::pair<const char*, double> cases[] = {
        {"", 0.0}, {"-", 0.0}, {"12.5", 12.5}, {"-0.25", -0.25}, {"-.5", -0.5}, {"123", 123.0}, {".", 0.0},
    };
    for (const auto& [text, value] : cases) {
        EditBuffer buffer(localize(text, sym));
        CEditValidation::NumericBehavior numeric(&buffer, 3, 2, sym);
        EXPECT_EQ(value, numeric.getDouble()) << text;
    }
    EditBuffer buffer;
    CEditValidation::NumericBehavior numeric(&buffer, 3, 2, sym);
    // With true the result uses "." and "-" whatever the locale, the form that reads as a plain
    // number; with false it keeps the locale's symbols. The "x" is dropped and the sign moves
    // forward either way.
    EXPECT_EQ(U"-12.5", numeric.extractNumber(localize("1x2-.5", sym), true));
    EXPECT_EQ(localize("-12.5", sym), numeric.extractNumber(localize("1x2-.5", sym), false));
}

TEST_P(NumericLocale, ValuesThatDoNotFitAreRefusedNotTruncated)
{
    const NumberSymbols sym = GetParam();
    EditBuffer buffer;
    CEditValidation::NumericBehavior numeric(&buffer, 3, 2, sym);
    // A refused value must leave the caller's text untouched, which this start value makes
    // visible.
    std::u32string text = U"unchanged";
    EXPECT_FALSE(numeric.textForValue(12345, 0, text));
    // The fit is judged after rounding: 999.996 has three whole digits, but to two places it is
    // 1000.00, which has four.
    EXPECT_FALSE(numeric.textForValue(999.996, 2, text));  // rounds to 1000
    EXPECT_FALSE(numeric.textForValue(std::nan(""), 2, text));
    EXPECT_EQ(U"unchanged", text);
    // Three places are asked for where two are allowed, yet 123.4 needs just one, so it is
    // accepted and written without trailing zeros.
    EXPECT_TRUE(numeric.textForValue(123.4, 3, text));
    EXPECT_EQ(localize("123.4", sym), text);
    EXPECT_TRUE(numeric.textForValue(-2.5, 1, text));
    EXPECT_EQ(localize("-2.5", sym), text);
    numeric.setAllowNegative(false);
    EXPECT_FALSE(numeric.textForValue(-2.5, 1, text));
}

TEST_P(NumericLocale, ChangingTheLimitsRevalidatesTheText)
{
    const NumberSymbols sym = GetParam();
    EditBuffer buffer(localize("-123.45", sym));
    CEditValidation::NumericBehavior numeric(&buffer, 3, 2, sym);
    // A tighter limit applies to the present text at once and cuts the last digit.
    numeric.setMaxDecimalPlaces(1);
    EXPECT_EQ(localize("-123.4", sym), buffer.text());
    // One call changes two rules: -2 forbids the sign and allows two whole digits, so "-123.4"
    // becomes "12.4".
    numeric.setMaxWholeDigits(-2);
    EXPECT_EQ(localize("12.4", sym), buffer.text());
    EXPECT_FALSE(numeric.isNegativeAllowed());
    numeric.setAllowNegative(true);
    EXPECT_TRUE(numeric.isNegativeAllowed());
    // Allowing the sign again keeps the limit of two digits, held as a positive count.
    EXPECT_EQ(2, DialogPeer::getMaxWholeDigits(numeric));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumericLocale, ::testing::Values(kC, kComma), [](const auto& info) {
    return std::string(info.param.decimal == "," ? "comma" : "C");
});

// If both symbols were the same, a decimal could not be told from a group mark. The decimal wins
// and the group takes the other of "." and ",".
TEST(NumericSymbols, DecimalEqualToGroupMovesTheGroupAside)
{
    EditBuffer buffer;
    CEditValidation::NumericBehavior a(&buffer, 3, 2, NumberSymbols{"-", ",", ","});
    EXPECT_EQ(U'.', DialogPeer::groupSeparator(a));
    CEditValidation::NumericBehavior b(&buffer, 3, 2, NumberSymbols{"-", ".", "."});
    EXPECT_EQ(U',', DialogPeer::groupSeparator(b));
}

TEST(NumericSymbols, UserLocaleGivesTheDecimalComma)
{
    if (numberSymbolsOf("de_DE.UTF-8").decimal != ",")
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // LC_ALL outranks the other locale variables, so it alone decides here. The symbols are read
    // into a local, and the environment is restored before they are checked.
    const NumberSymbols sym = userNumberSymbols();
    if (old != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(",", sym.decimal);
    EXPECT_EQ(".", sym.group);
    EXPECT_EQ("-", sym.negativeSign);
    EXPECT_EQ(".", numberSymbolsOf("C").decimal);
}

// The control in a dialog, driven by key presses, the clipboard and code.
const UINT IDD_NUMERIC = 9401;
const int IDC_NUMBER = 400;

// The template supplies a plain QLineEdit, and number attaches itself to it in OnInitDialog; until
// then number has no control to work on. EN_CHANGE is counted in changes, so tests can also tell
// when nothing was reported.
class NumericDialog : public CDialog {
public:
    explicit NumericDialog(const NumberSymbols& sym) : CDialog(IDD_NUMERIC), number(3, 2, sym)
    {
        RegisterDialogTemplate(IDD_NUMERIC, [](QWidget* d) {
            auto* e = new QLineEdit(d);
            e->setProperty(kCtrlIdProperty, IDC_NUMBER);
        });
        onControl(IDC_NUMBER, EN_CHANGE, [this] { ++changes; });
    }
    CNumericEdit number;
    int changes = 0;

protected:
    BOOL OnInitDialog() override
    {
        number.SubclassDlgItem(IDC_NUMBER, this);
        return CDialog::OnInitDialog();
    }
};

void type(CWnd& control, const QString& keys)
{
    for (QChar ch : keys) {
        // Digits map to Qt's digit keys, other characters to their own code; the event also
        // carries the character as text, which is what gets typed. sendEvent delivers at once, so
        // no pumping is needed.
        const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(control.widget(), &press);
    }
}

class NumericControl : public ::testing::TestWithParam<NumberSymbols> {
protected:
    // A fatal failure here keeps the test body from running on a dialog without a window.
    void SetUp() override { ASSERT_TRUE(dlg.Create(IDD_NUMERIC)); }
    void TearDown() override { dlg.DestroyWindow(); }
    std::string loc(const char* s) const { return utf32ToUtf8(localize(s, GetParam())); }
    NumericDialog dlg{GetParam()};
};

TEST_P(NumericControl, KeyPressesRunTheRulesAndNotify)
{
    type(dlg.number, QStringLiteral("1234"));
    EXPECT_EQ(loc("123.4"), dlg.number.GetWindowText());
    // Four keys give at least four changes; the decimal that the rules insert may be reported
    // separately.
    EXPECT_GE(dlg.changes, 4);
    EXPECT_EQ(123.4, dlg.number.getDouble());
    // The caret stands before the decimal, so Delete would leave 1234, which is cut to three whole
    // digits.
    dlg.number.SetSel(3, 3);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dlg.number.widget(), &del);
    EXPECT_EQ("123", dlg.number.GetWindowText());
}

TEST_P(NumericControl, PasteAndCodeTextAreValidated)
{
    QGuiApplication::clipboard()->setText(QString::fromStdU32String(localize("-1a2.3.4", GetParam())));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(dlg.number.widget(), &paste);
    EXPECT_EQ(loc("-12.34"), dlg.number.GetWindowText());
    // Text set by code passes the same rules as a paste and is cut to "123".
    dlg.number.SetWindowText("12345");
    EXPECT_EQ("123", dlg.number.GetWindowText());
}

TEST_P(NumericControl, SetDoubleRefusesAValueItCannotShow)
{
    EXPECT_TRUE(dlg.number.setDouble(1.25, 2));
    EXPECT_EQ(loc("1.25"), dlg.number.GetWindowText());
    // A refused value must not notify either, so the count is taken after the accepted one.
    const int changes = dlg.changes;
    EXPECT_FALSE(dlg.number.setDouble(12345, 0));
    EXPECT_EQ(loc("1.25"), dlg.number.GetWindowText());  // the old text stays
    EXPECT_EQ(changes, dlg.changes);
    EXPECT_EQ(1.25, dlg.number.getDouble());
    dlg.number.setAllowNegative(false);
    EXPECT_FALSE(dlg.number.setDouble(-1, 0));
    // Three places again exceed the limit of two, but 0.5 fits and is shown without padding.
    EXPECT_TRUE(dlg.number.setDouble(0.5, 3));
    EXPECT_EQ(loc("0.5"), dlg.number.GetWindowText());
}

INSTANTIATE_TEST_SUITE_P(Locales, NumericControl, ::testing::Values(kC, kComma), [](const auto& info) {
    return std::string(info.param.decimal == "," ? "comma" : "C");
});

}  // namespace
