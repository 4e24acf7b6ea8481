/*
 * Keeps chart properties in a map from id to a tagged value, and converts that map to and from a
 * text block. Each set replaces the value's former kind, while reads convert between int and
 * double on the fly and leave the stored value as it was. storeBlock walks the map and writes what
 * isBlockProperty admits; parseBlock reads the same line grammar through BlockReader into a
 * temporary store, and hands it over only once the last byte has been accepted. The writer and the
 * parser therefore have to change together, and isBlockProperty governs both.
 */
#include "qtx2gui/platform/chart/ChartProps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// parseBlock compares the whole line, newline included, so changing the number makes it refuse
// blocks stored before.
constexpr std::string_view BLOCK_MAGIC = "QTXCHART 1\n";
// Bounds that keep a damaged block from asking for huge allocations.
constexpr std::size_t MAX_BLOCK_VALUES = 1u << 20;
// textCount returns the highest index plus one and callers loop up to it, so one entry with a huge
// index would make those loops run that long.
constexpr int MAX_TEXT_INDEX = 1 << 16;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and infinities give 0, and
// values beyond int stop at its limits. The range tests have to come first, since neither lround
// nor the cast has a dependable result for a value that doesn't fit.
int toInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(v));
}

void appendNumber(std::string& out, long long v)
{
    // The longest value, the smallest long long, takes 20 characters, so to_chars can't run out of
    // room.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendNumber(std::string& out, double v)
{
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 is stored as "0.1" and a store and parse round trip loses nothing.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The length counts bytes, which lets a text hold blanks, colons or newlines without escaping: "a
// b" becomes "3:a b".
void appendText(std::string& out, const std::string& text)
{
    appendNumber(out, static_cast<long long>(text.size()));
    out += ':';
    out += text;
}

// Reads the block's tokens: numbers separated by single blanks, length-prefixed texts, lines.
class BlockReader {
public:
    // Keeps a view and no copy, so the block's bytes must outlive the reader.
    explicit BlockReader(std::string_view s) : s_(s) {}

    bool atEnd() const { return pos_ >= s_.size(); }
    bool expect(char c)
    {
        if (pos_ >= s_.size() || s_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    bool tag(char& c)
    {
        if (pos_ >= s_.size())
            return false;
        c = s_[pos_++];
        return true;
    }
    template <typename T>
    bool number(T& v)
    {
        // from_chars skips no leading blanks and accepts no plus sign, so a doubled blank fails
        // here. A number too large for T is an error too, and a failed read leaves the position
        // where it was.
        auto r = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
        if (r.ec != std::errc())
            return false;
        pos_ = static_cast<std::size_t>(r.ptr - s_.data());
        return true;
    }
    bool text(std::string& t)
    {
        std::size_t n = 0;
        // Comparing n with the bytes left, rather than adding it to pos_, can't overflow however
        // large the stored length is.
        if (!number(n) || !expect(':') || n > s_.size() - pos_)
            return false;
        t.assign(s_.substr(pos_, n));
        pos_ += n;
        return true;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

void ChartPropertyStore::setInts(int id, std::span<const int> values)
{
    // Starting from a fresh value leaves the lists of any former kind empty; otherwise the
    // defaulted comparison of ChartPropValue would see stale contents.
    ChartPropValue v;
    v.kind = ChartPropValue::e_ints;
    v.ints.assign(values.begin(), values.end());
    props_[id] = std::move(v);
}

void ChartPropertyStore::setDoubles(int id, std::span<const double> values)
{
    ChartPropValue v;
    v.kind = ChartPropValue::e_doubles;
    v.doubles.assign(values.begin(), values.end());
    props_[id] = std::move(v);
}

void ChartPropertyStore::setText(int id, std::string text)
{
    ChartPropValue v;
    v.kind = ChartPropValue::e_text;
    v.text = std::move(text);
    props_[id] = std::move(v);
}

void ChartPropertyStore::setTextAt(int id, int index, std::string text)
{
    if (index < 0)
        return;
    // A new id starts out as e_ints, so its first entry also passes through the change of kind
    // below. The index test stands before this line so that an ignored call creates no property.
    ChartPropValue& v = props_[id];
    if (v.kind != ChartPropValue::e_texts) {
        v = ChartPropValue();
        v.kind = ChartPropValue::e_texts;
    }
    v.texts[index] = std::move(text);
}

const ChartPropValue* ChartPropertyStore::find(int id) const
{
    auto it = props_.find(id);
    return it == props_.end() ? nullptr : &it->second;
}

int ChartPropertyStore::getInt(int id, int def) const
{
    int v = def;
    // getInts writes nothing when it fails, so v still holds def for a missing property, a text or
    // an empty list.
    getInts(id, std::span<int>(&v, 1));
    return v;
}

double ChartPropertyStore::getDouble(int id, double def) const
{
    double v = def;
    getDoubles(id, std::span<double>(&v, 1));
    return v;
}

std::string ChartPropertyStore::getText(int id) const
{
    const ChartPropValue* v = find(id);
    if (!v)
        return {};
    // An indexed text reads as its entry 0, and a numeric property as an empty string.
    if (v->kind == ChartPropValue::e_text)
        return v->text;
    if (v->kind == ChartPropValue::e_texts)
        return getTextAt(id, 0);
    return {};
}

std::string ChartPropertyStore::getTextAt(int id, int index) const
{
    const ChartPropValue* v = find(id);
    if (!v || v->kind != ChartPropValue::e_texts)
        return {};
    auto it = v->texts.find(index);
    return it == v->texts.end() ? std::string() : it->second;
}

int ChartPropertyStore::textCount(int id) const
{
    const ChartPropValue* v = find(id);
    if (!v || v->kind != ChartPropValue::e_texts || v->texts.empty())
        return 0;
    // The map is sorted, so its last key is the highest index. Entries 0 and 5 give 6; the gaps
    // between them read as empty texts through getTextAt.
    return v->texts.rbegin()->first + 1;
}

std::vector<int> ChartPropertyStore::intArray(int id) const
{
    const ChartPropValue* v = find(id);
    if (!v)
        return {};
    if (v->kind == ChartPropValue::e_ints)
        return v->ints;
    std::vector<int> out;
    // Texts leave the result empty, the same as a missing property.
    if (v->kind == ChartPropValue::e_doubles)
        for (double d : v->doubles)
            out.push_back(toInt(d));
    return out;
}

std::vector<double> ChartPropertyStore::doubleArray(int id) const
{
    const ChartPropValue* v = find(id);
    if (!v)
        return {};
    if (v->kind == ChartPropValue::e_doubles)
        return v->doubles;
    std::vector<double> out;
    if (v->kind == ChartPropValue::e_ints)
        out.assign(v->ints.begin(), v->ints.end());
    return out;
}

bool ChartPropertyStore::getInts(int id, std::span<int> out) const
{
    const ChartPropValue* v = find(id);
    if (!v)
        return false;
    // A longer list is fine, and only its first out.size() values are copied. When false is
    // returned, out has not been touched, which getInt relies on.
    if (v->kind == ChartPropValue::e_ints && v->ints.size() >= out.size()) {
        std::copy_n(v->ints.begin(), out.size(), out.begin());
        return true;
    }
    if (v->kind == ChartPropValue::e_doubles && v->doubles.size() >= out.size()) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = toInt(v->doubles[i]);
        return true;
    }
    return false;
}

bool ChartPropertyStore::getDoubles(int id, std::span<double> out) const
{
    const ChartPropValue* v = find(id);
    if (!v)
        return false;
    if (v->kind == ChartPropValue::e_doubles && v->doubles.size() >= out.size()) {
        std::copy_n(v->doubles.begin(), out.size(), out.begin());
        return true;
    }
    if (v->kind == ChartPropValue::e_ints && v->ints.size() >= out.size()) {
        std::copy_n(v->ints.begin(), out.size(), out.begin());
        return true;
    }
    return false;
}

// Unlisted ids count as block properties, so ids without a meaning here survive a store and load.
// Adding an id to the list also makes parseBlock refuse blocks that already contain it.
bool ChartPropertyStore::isBlockProperty(int id)
{
    switch (id) {
    case e_cpXData:
    case e_cpYData:
    case e_cpAppendX:
    case e_cpAppendY:
    case e_cpKeyRecord:
    case e_cpCursorPos:
    case e_cpBottomTexts:
    case e_cpGraphAnnColours:
    case e_cpXAxisAnnColours:
    case e_cpGraphAnnTextSize:
    case e_cpXAxisAnnTextSize:
    case e_cpGraphAnnTypes:
    case e_cpGraphAnnX:
    case e_cpGraphAnnY:
    case e_cpGraphAnnTexts:
    case e_cpXAxisAnnX:
    case e_cpXAxisAnnTexts:
        return false;
    default:
        return true;
    }
}

// Block lines, after the magic line:
//   I <id> <n> <v>...        ints
//   D <id> <n> <v>...        doubles
//   T <id> <len>:<bytes>     text
//   X <id> <index> <len>:<bytes>   one entry of an indexed text
//   G <grid>                 customisation
//   E                        end
std::vector<std::uint8_t> ChartPropertyStore::storeBlock(const ChartCustom& custom) const
{
    std::string out(BLOCK_MAGIC);
    // The map's order fixes the order of the lines, so equal stores give identical bytes. An int
    // property 2115 holding 3 becomes "I 2115 1 3".
    for (const auto& [id, v] : props_) {
        if (!isBlockProperty(id))
            continue;
        switch (v.kind) {
        case ChartPropValue::e_ints:
            out += "I ";
            appendNumber(out, static_cast<long long>(id));
            out += ' ';
            appendNumber(out, static_cast<long long>(v.ints.size()));
            for (int i : v.ints) {
                out += ' ';
                appendNumber(out, static_cast<long long>(i));
            }
            out += '\n';
            break;
        case ChartPropValue::e_doubles:
            out += "D ";
            appendNumber(out, static_cast<long long>(id));
            out += ' ';
            appendNumber(out, static_cast<long long>(v.doubles.size()));
            for (double d : v.doubles) {
                out += ' ';
                appendNumber(out, d);
            }
            out += '\n';
            break;
        case ChartPropValue::e_text:
            out += "T ";
            appendNumber(out, static_cast<long long>(id));
            out += ' ';
            appendText(out, v.text);
            out += '\n';
            break;
        case ChartPropValue::e_texts:
            // Gaps between the indexes are not written, which is why every line carries its own
            // index.
            for (const auto& [index, text] : v.texts) {
                out += "X ";
                appendNumber(out, static_cast<long long>(id));
                out += ' ';
                appendNumber(out, static_cast<long long>(index));
                out += ' ';
                appendText(out, text);
                out += '\n';
            }
            break;
        }
    }
    out += "G ";
    appendNumber(out, static_cast<long long>(custom.grid));
    out += "\nE\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

bool ChartPropertyStore::parseBlock(std::span<const std::uint8_t> block, ChartPropertyStore& props,
                                    ChartCustom& custom)
{
    std::string_view s(reinterpret_cast<const char*>(block.data()), block.size());
    if (s.substr(0, BLOCK_MAGIC.size()) != BLOCK_MAGIC)
        return false;
    BlockReader r(s.substr(BLOCK_MAGIC.size()));
    ChartPropertyStore parsed;
    // A block without a G line keeps these defaults.
    ChartCustom parsedCustom;
    bool ended = false;
    while (!ended) {
        char tag = 0;
        if (!r.tag(tag))
            return false;
        int id = 0;
        switch (tag) {
        case 'I':
        case 'D': {
            std::size_t n = 0;
            // The count is bounded before the loop, and the lists below grow only as values are
            // really read, so a large count followed by few values fails early and allocates
            // little.
            if (!r.expect(' ') || !r.number(id) || !r.expect(' ') || !r.number(n) || n > MAX_BLOCK_VALUES)
                return false;
            std::vector<int> ints;
            std::vector<double> doubles;
            for (std::size_t i = 0; i < n; ++i) {
                if (!r.expect(' '))
                    return false;
                if (tag == 'I') {
                    int v = 0;
                    if (!r.number(v))
                        return false;
                    ints.push_back(v);
                } else {
                    double v = 0;
                    if (!r.number(v))
                        return false;
                    doubles.push_back(v);
                }
            }
            if (tag == 'I')
                parsed.setInts(id, ints);
            else
                parsed.setDoubles(id, doubles);
            break;
        }
        case 'T': {
            std::string text;
            if (!r.expect(' ') || !r.number(id) || !r.expect(' ') || !r.text(text))
                return false;
            // If an id occurs again, the later line replaces the earlier one, whereas X lines of
            // one id add up to a single indexed text.
            parsed.setText(id, std::move(text));
            break;
        }
        case 'X': {
            int index = 0;
            std::string text;
            if (!r.expect(' ') || !r.number(id) || !r.expect(' ') || !r.number(index) || index < 0 ||
                index > MAX_TEXT_INDEX || !r.expect(' ') || !r.text(text))
                return false;
            parsed.setTextAt(id, index, std::move(text));
            break;
        }
        case 'G':
            // The grid is used as bit flags when drawing, so only 0 to 3 are accepted.
            if (!r.expect(' ') || !r.number(parsedCustom.grid) ||
                parsedCustom.grid < ChartCustom::e_gridNone || parsedCustom.grid > ChartCustom::e_gridBoth)
                return false;
            break;
        case 'E':
            ended = true;
            break;
        default:
            return false;
        }
        // This also applies after E, so a block cut off just before its final newline is refused.
        if (!r.expect('\n'))
            return false;
        // The id is known only after its line has been read. A property that doesn't belong in a
        // block rejects the whole block instead of being skipped.
        if ((tag == 'I' || tag == 'D' || tag == 'T' || tag == 'X') && !isBlockProperty(id))
            return false;
    }
    if (!r.atEnd())
        return false;
    // The caller's objects are first touched here, after the last point at which parsing can fail.
    props = std::move(parsed);
    custom = parsedCustom;
    return true;
}
