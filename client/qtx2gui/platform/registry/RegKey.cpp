/*
 * Holds registry keys as a tree in which each key owns its sub-keys and values in maps that ignore
 * ASCII case. Paths are checked in full before the tree is searched or changed, so a bad path
 * throws and leaves the tree as it was. Lookups walk down one name at a time, and the changing
 * methods report whether anything changed, which lets a caller skip a needless write. Copying,
 * comparing and counting recurse through the tree; the depth limit on paths bounds that recursion.
 */
#include "qtx2gui/platform/registry/RegKey.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Folds only a to z and ignores the locale, so the bytes of UTF-8 characters outside ASCII pass
// unchanged and the order is the same on every system.
char foldCase(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Counted in bytes, so a name with UTF-8 characters outside ASCII reaches the limit with fewer
// characters.
constexpr std::size_t MAX_KEY_NAME = 255;
// The registry's own limit; it also keeps a stray file's one long line from nesting keys until the stack of
// the recursive copy, compare and write runs out.
constexpr std::size_t MAX_KEY_DEPTH = 512;

}  // namespace

// Must agree with regNameEqual(): two names are equal there exactly when neither sorts before the
// other here. The unsigned comparison puts bytes from 0x80 up after ASCII, whatever the sign of
// char.
bool RegNameLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(foldCase(x)) < static_cast<unsigned char>(foldCase(y));
    });
}

bool regNameEqual(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal() reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return foldCase(x) == foldCase(y); });
}

RegKey::RegKey(std::string name) : name_(std::move(name)) {}

// The maps own their sub-keys through unique_ptr, so a copy has to clone each one; the call
// recurses until the whole subtree is duplicated.
RegKey::RegKey(const RegKey& other) : name_(other.name_), values_(other.values_)
{
    for (const auto& [name, key] : other.subKeys_) {
        subKeys_.emplace(name, std::make_unique<RegKey>(*key));
    }
}

RegKey& RegKey::operator=(const RegKey& other)
{
    if (this != &other) {
        // The copy is finished before the old content goes. A failed allocation thus leaves this
        // key as it was, and a key can be assigned from one of its own sub-keys.
        RegKey copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

// Calls `visit` with each name of a non-empty path, without copying.
template <typename Visit>
void forEachName(std::string_view path, Visit visit)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        // "a\" is visited as "a" and an empty name, which is how checkName() catches a trailing
        // separator. An empty path would give one empty name too, so the callers test for it
        // first.
        if (!visit(path.substr(start, end == std::string_view::npos ? path.npos : end - start))) {
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

void checkName(std::string_view name, std::string_view path)
{
    if (name.empty()) {
        throw std::invalid_argument("registry key path \"" + std::string(path) + "\" has an empty key name");
    }
    if (name.size() > MAX_KEY_NAME) {
        throw std::invalid_argument("registry key name longer than 255 characters in \"" + std::string(path) +
                                    "\"");
    }
    // The cast keeps UTF-8 bytes, which are negative where char is signed, from counting as
    // control characters.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        throw std::invalid_argument("registry key path \"" + std::string(path) +
                                    "\" holds a control character");
    }
}

void checkDepth(std::size_t depth, std::string_view path)
{
    if (depth > MAX_KEY_DEPTH) {
        // Only the first 100 characters go into the message, as a path that is too deep is itself
        // long.
        throw std::invalid_argument("registry key path \"" + std::string(path.substr(0, 100)) +
                                    "...\" is deeper than " + std::to_string(MAX_KEY_DEPTH) + " keys");
    }
}

}  // namespace

void RegKey::checkPath(std::string_view path)
{
    if (!path.empty()) {
        std::size_t depth = 0;
        forEachName(path, [&](std::string_view name) {
            checkName(name, path);
            checkDepth(++depth, path);
            return true;
        });
    }
}

std::vector<std::string> RegKey::splitPath(std::string_view path)
{
    std::vector<std::string> names;
    if (!path.empty()) {
        forEachName(path, [&](std::string_view name) {
            checkName(name, path);
            // Checked before the name is added: with 512 names collected, the next one makes 513
            // and throws.
            checkDepth(names.size() + 1, path);
            names.emplace_back(name);
            return true;
        });
    }
    return names;
}

void RegKey::checkValueName(std::string_view name)
{
    // The length 3 is given because the set itself holds a NUL, at which a plain literal would
    // end. An empty name passes.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument("registry value name holds a line break or NUL character");
    }
}

const RegKey* RegKey::findKey(std::string_view path) const
{
    // Done before the search, so a malformed path throws even when its first key is missing.
    checkPath(path);
    const RegKey* key = this;
    if (!path.empty()) {
        forEachName(path, [&](std::string_view name) {
            // The transparent comparator lets find() take the view directly, without building a
            // string for each step.
            const auto it = key->subKeys_.find(name);
            key = it == key->subKeys_.end() ? nullptr : it->second.get();
            return key != nullptr;
        });
    }
    return key;
}

RegKey* RegKey::findKey(std::string_view path)
{
    // Casting const away is allowed because this overload runs only on a non-const key.
    return const_cast<RegKey*>(static_cast<const RegKey*>(this)->findKey(path));
}

RegKey& RegKey::createKey(std::string_view path)
{
    RegKey* key = this;
    // splitPath() has checked the whole path before the loop makes its first key. Keys already
    // there keep their spelling; only new ones take it from the path.
    for (std::string& name : splitPath(path)) {
        auto it = key->subKeys_.find(name);
        if (it == key->subKeys_.end()) {
            // The child copies the name before the next line moves it into the map.
            auto child = std::make_unique<RegKey>(name);
            it = key->subKeys_.emplace(std::move(name), std::move(child)).first;
        }
        key = it->second.get();
    }
    return *key;
}

bool RegKey::removeKey(std::string_view path)
{
    std::vector<std::string> names = splitPath(path);
    // There is no parent to erase from here, so the key is emptied and keeps its own name.
    if (names.empty()) {
        const bool had = !subKeys_.empty() || !values_.empty();
        subKeys_.clear();
        values_.clear();
        return had;
    }
    RegKey* parent = this;
    // Stops at the parent of the last name: for "a\b\c" it walks to "a" and "b", and "c" is erased
    // there with its whole subtree.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        const auto it = parent->subKeys_.find(names[i]);
        if (it == parent->subKeys_.end()) {
            return false;
        }
        parent = it->second.get();
    }
    return parent->subKeys_.erase(names.back()) > 0;
}

const RegValue* RegKey::findValue(std::string_view name) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

bool RegKey::setValue(std::string_view name, RegValue value)
{
    checkValueName(name);
    const auto it = values_.find(name);
    if (it == values_.end()) {
        values_.emplace(std::string(name), std::move(value));
        return true;
    }
    // Type and data must both match, so the same bytes under another type count as a change.
    if (it->second == value) {
        return false;
    }
    it->second = std::move(value);
    return true;
}

bool RegKey::removeValue(std::string_view name)
{
    const auto it = values_.find(name);
    if (it == values_.end()) {
        return false;
    }
    values_.erase(it);
    return true;
}

std::size_t RegKey::totalValueCount() const
{
    std::size_t count = values_.size();
    for (const auto& entry : subKeys_) {
        count += entry.second->totalValueCount();
    }
    return count;
}

bool RegKey::operator==(const RegKey& other) const
{
    // Unlike the lookup, equality respects the case of names. The sizes are compared here because
    // the loops below advance both maps together and test only one for its end.
    if (name_ != other.name_ || values_.size() != other.values_.size() ||
        subKeys_.size() != other.subKeys_.size()) {
        return false;
    }
    for (auto a = values_.begin(), b = other.values_.begin(); a != values_.end(); ++a, ++b) {
        if (a->first != b->first || !(a->second == b->second)) {
            return false;
        }
    }
    // The map keys need no test of their own, since comparing the keys compares their names.
    for (auto a = subKeys_.begin(), b = other.subKeys_.begin(); a != subKeys_.end(); ++a, ++b) {
        if (!(*a->second == *b->second)) {
            return false;
        }
    }
    return true;
}
