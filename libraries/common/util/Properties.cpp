/*
 * Keeps an ordered list of owned key and value texts in an array of fixed size and converts it
 * from and to "key=value" lines. Loading opens the file, wraps it in a line stream and hands it to
 * readLines, which splits and trims a line and passes the pair to setProperty. That one replaces
 * or appends through findEntry, makeEntry and addEntry. Storing checks the line lengths first,
 * then sends header, date and entries through writeTextLine. Slots below count_ own their two
 * Strings; clear() must free them before the array goes.
 */
#include "common/util/Properties.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "common/io/File.h"
#include "common/io/IOExc.h"
#include "common/io/Stream.h"
#include "common/sys/TimeUtil.h"
#include "common/util/Exc.h"
#include "common/util/StrToken.h"
#include "common/util/StringBuffer.h"

namespace {

constexpr char kBlanks[] = "\t ";
constexpr char kComment = '#';
// Serves both directions: the delimiter set for StrToken when reading and the text between key and
// value when writing.
constexpr char kSeparator[] = "=";

// The 24-character asctime form ("Fri Mar  1 08:00:00 2024"), always with the English names of the
// C locale whatever the process locale is.
std::string asctime24(const struct tm& t)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = (t.tm_wday >= 0 && t.tm_wday < 7) ? kDays[t.tm_wday] : "???";
    const char* month = (t.tm_mon >= 0 && t.tm_mon < 12) ? kMonths[t.tm_mon] : "???";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, 1900 + t.tm_year);
    // The cut at 24 keeps the length fixed: a five-digit year such as 12024 would end as "1202".
    return std::string(buf, strnlen(buf, 24));
}

// The date line, or empty when the local time cannot be read.
std::string dateLine()
{
    struct tm now {};
    TimeVal tv;
    if (getLocalTimeOfDay(&now, &tv) != 0) {
        return {};
    }
    // The "#" makes the line a comment: when it is read back, trimValue cuts it to an empty key
    // and readLines skips it.
    std::string line("#");
    line += asctime24(now);
    return line;
}

void writeTextLine(OutputStream* out, const std::string& line)
{
    // A line stream is given the bare text, without a line end. It reports failure by returning
    // false, which becomes an IOExc here.
    if (auto* lines = dynamic_cast<ASCIIOutputStream*>(out)) {
        if (!lines->writeLine(line.c_str())) {
            throw IOExc("Unable to write property line", errno);
        }
        return;
    }
    // A plain byte stream gets the line end of the property files.
    const std::string bytes = line + "\r\n";
    out->write(reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

// One line of at most `length` characters from a line stream, or from a plain byte stream read
// byte by byte ("\n" and "\r\n" end a line). Null at the end of the input.
char* readTextLine(InputStream* in, char* buf, int length)
{
    if (auto* lines = dynamic_cast<ASCIIInputStream*>(in)) {
        return lines->readLine(buf, length);
    }
    int stored = 0;
    unsigned char c = 0;
    // The terminator may land at buf[length], so buf needs length + 1 bytes. A longer line comes
    // out in pieces: after a full buffer the next call goes on with the rest of that line.
    while (stored < length && in->read(&c, 0, 1) == 1) {
        if (c == '\n') {
            buf[stored] = '\0';
            // For "a=b\r\n" stored is 4 when the line feed arrives; dropping the carriage return
            // leaves the 3 characters "a=b".
            if (stored > 0 && buf[stored - 1] == '\r') {
                buf[--stored] = '\0';
            }
            return buf;
        }
        buf[stored++] = static_cast<char>(c);
    }
    buf[stored] = '\0';
    // A last line without a line end still counts. An empty line in the middle returned buf above,
    // so null means that nothing was left to read.
    return stored > 0 ? buf : nullptr;
}

// Closes the file of a load or store on every way out and clears the owner's handle.
class FileCloser {
public:
    // Holds a reference to the owner's pointer, not its value: it may be created before the file
    // is opened, and an owner that closes the file itself sets the pointer to null to prevent a
    // second close.
    explicit FileCloser(std::FILE*& file) : file_(file) {}
    ~FileCloser()
    {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE*& file_;
};

}  // namespace

Properties::Properties() : Properties(kDefaultCapacity) {}

Properties::Properties(int capacity)
{
    // Virtual calls in a constructor run this class's versions, so a subclass's setCapacity is not
    // used here. The member initializers have already given an empty list without an array.
    setCapacity(capacity);
}

Properties::Properties(const Properties& other)
{
    copyFrom(other);
}

Properties& Properties::operator=(const Properties& other)
{
    // Needed because copyFrom empties this list first; assigning a list to itself would lose its
    // entries.
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

Properties::~Properties()
{
    // The order matters: clear() reaches the Strings through the array, so the array goes last.
    clear();
    delete[] p_propList_;
}

void Properties::copyFrom(const Properties& other)
{
    // Empties this list and gives it the source's size, so the entries added below fit. The open
    // file handle is not copied.
    setCapacity(other.capacity_);
    fileName_.assign(other.fileName_);
    // A header without storage means "no header line", which differs from an empty header, so that
    // state is carried over too.
    if (other.header_.getData() != nullptr) {
        header_.assign(other.header_);
    } else {
        header_.release();
    }
    for (int i = 0; i < other.count_; ++i) {
        // makeEntry allocates new Strings, so the two lists share no text.
        addEntry(makeEntry(*other.p_propList_[i].key, *other.p_propList_[i].value));
    }
}

void Properties::setCapacity(int n)
{
    // Comes before the size test, so setting the capacity the list already has still empties it.
    clear();
    const int slots = n > 0 ? n : 0;
    if (slots != capacity_ || (slots > 0 && p_propList_ == nullptr)) {
        delete[] p_propList_;
        // The trailing parentheses start the slots with null key and value pointers.
        p_propList_ = slots > 0 ? new PropEntry[static_cast<size_t>(slots)]() : nullptr;
        capacity_ = slots;
    }
}

void Properties::load(InputStream* in, bool clearFirst)
{
    // A null stream leaves the list as it is, even with clearFirst.
    if (in != nullptr) {
        readLines(in, clearFirst);
    }
}

void Properties::load(const char* fileName, bool clearFirst)
{
    // Null is turned into "" because String::assign ignores null and would keep the old name.
    fileName_.assign(fileName != nullptr ? fileName : "");
    if (!isNonEmpty(fileName)) {
        throw InvalidFilenameIOExc(fileName);
    }
    // Bound to the member before the open, so a throw while reading also closes the file and
    // resets file_. It is declared before the streams and therefore destroyed after them.
    FileCloser closer(file_);
    file_ = std::fopen(fileName, "rb");
    if (file_ == nullptr) {
        throw IOExc(fileName);
    }
    FileStreamSource source(file_);
    ASCIIFileInputStream in(&source);
    // Clearing happens in readLines, after the open succeeded, so a file that cannot be opened
    // leaves the old entries in place.
    load(&in, clearFirst);
}

void Properties::reload()
{
    // A copy: load assigns the name again before it reads.
    const String name(fileName_);
    // Clearing first drops entries that are no longer in the file. Without a file name this throws
    // InvalidFilenameIOExc.
    load(name.c_str(), true);
}

void Properties::getProperty(String& out, const char* key, const char* defaultValue)
{
    if (const PropEntry* e = findEntry(key)) {
        assert(e->value != nullptr && "p_val != 0");
        out.assign(*e->value);
    } else {
        // assign(nullptr) would leave the old text in out, so a missing default has to become "".
        out.assign(defaultValue != nullptr ? defaultValue : "");
    }
}

void Properties::getProperty(String& out, const String& key, const String& defaultValue)
{
    getProperty(out, key.c_str(), defaultValue.c_str());
}

void Properties::getProperty(String& out, const String& key)
{
    const PropEntry* e = findEntry(key.c_str());
    // Thrown before out is touched, so the caller's text survives a missing key.
    if (e == nullptr) {
        throw PropNotFoundExc(key.c_str());
    }
    assert(e->value != nullptr && "p_val != 0");
    out.assign(*e->value);
}

String Properties::getPrefixedProperty(const char* prefix, const char* key, const char* defaultValue)
{
    String value;
    getProperty(value, key, defaultValue);
    // The prefix is put before the default as well: prefix "/opt/" with an absent key and default
    // "x" gives "/opt/x".
    return String(prefix != nullptr ? prefix : "").concat(value);
}

String Properties::getProperty(const char* key, const char* defaultValue)
{
    String value;
    getProperty(value, key, defaultValue);
    return value;
}

String Properties::getProperty(const String& key, const String& defaultValue)
{
    // The throwing form tells an absent key from one with an empty value: only the first gives the
    // default.
    try {
        return getProperty(key);
    } catch (const PropNotFoundExc&) {
        return defaultValue;
    }
}

String Properties::getProperty(const String& key)
{
    String value("");
    getProperty(value, key);
    return value;
}

void Properties::setProperty(const char* key, const char* value, bool addIfAbsent)
{
    setProperty(String(key), String(value), addIfAbsent);
}

void Properties::setProperty(const String& key, const String& value, bool addIfAbsent)
{
    // This lookup only decides whether to throw; the two-argument form searches again. With
    // addIfAbsent, a new key can still be dropped by a full list.
    if (findEntry(key.c_str()) == nullptr && !addIfAbsent) {
        throw PropNotFoundExc(key.c_str());
    }
    setProperty(key, value);
}

void Properties::setProperty(const char* key, const char* value)
{
    setProperty(String(key), String(value));
}

void Properties::setProperty(const String& key, const String& value)
{
    // A null key text arrives here as a String without storage and is ignored. An empty text has
    // storage and is accepted as a key, though readLines does not pass one.
    if (key.getData() == nullptr) {
        return;
    }
    // Searching first keeps keys unique and lets existing values change when the list is full.
    if (PropEntry* e = findEntry(key.c_str())) {
        setEntryValue(e, value);
        return;
    }
    PropEntry e = makeEntry(key, value);
    if (!addEntry(e)) {
        // A refused entry still belongs to this method, so its two Strings are freed here.
        freeEntry(e);
    }
}

// The date line is always 25 characters; the header and the entries are checked.
void Properties::checkLineLengths(const char* header)
{
    // The 1 stands for the leading "#": a header of 1022 characters just fits, one of 1023 is
    // refused.
    if (header != nullptr && std::strlen(header) + 1 > static_cast<size_t>(kMaxLine)) {
        throw IOExc("Property header too long");
    }
    for (int i = 0; i < count_; ++i) {
        const PropEntry& e = p_propList_[i];
        // The 1 is the separator: a key of 4 and a value of 1018 characters make 1023 and pass;
        // one more is refused.
        if (e.key->length() + 1 + e.value->length() > kMaxLine) {
            const std::string text = "Property line too long: " + std::string(e.key->c_str());
            throw IOExc(text.c_str());
        }
    }
}

void Properties::store(OutputStream* out, const char* header, bool withDate)
{
    if (out == nullptr) {
        return;
    }
    checkLineLengths(header);
    if (header != nullptr) {
        writeTextLine(out, std::string("#") + header);
    }
    if (withDate) {
        const std::string date = dateLine();
        if (!date.empty()) {
            writeTextLine(out, date);
        }
    }
    for (int i = 0; i < count_; ++i) {
        const PropEntry& e = p_propList_[i];
        writeTextLine(out, std::string(e.key->c_str()) + kSeparator + e.value->c_str());
    }
}

void Properties::store(std::FILE* f, const char* header, bool withDate)
{
    if (f == nullptr) {
        return;
    }
    FileStreamSource source(f);
    ASCIIFileOutputStream out(&source);
    store(&out, header, withDate);
}

void Properties::store()
{
    // getData() is null when no header is set, and that null suppresses the header line.
    store(header_.getData());
}

void Properties::store(const char* header)
{
    store(fileName_.c_str(), header);
}

void Properties::store(OutputStream* out, const char* header)
{
    store(out, header, true);
}

void Properties::store(const char* fileName, const char* header)
{
    if (!isNonEmpty(fileName)) {
        throw InvalidFilenameIOExc(fileName);
    }
    // Refuse an unwritable list before the file is truncated.
    checkLineLengths(header);
    std::FILE* file = std::fopen(fileName, "wb");
    if (file == nullptr) {
        throw IOExc(fileName);
    }
    // From here a throw closes the file. The normal path below closes it by hand, because the
    // result of fclose is needed.
    FileCloser closer(file);
    try {
        store(file, header, true);
    } catch (const IOExc&) {
        // The inner exception does not name the file, so it is replaced by one that does. EIO
        // stands in when errno carries no reason.
        throw IOExc(fileName, errno != 0 ? errno : EIO);
    }
    // Buffered data may fail only when it is pushed out, for example on a full disk; ferror also
    // finds an error from an earlier write.
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    // Saved before fclose, which may change errno.
    const int flushError = errno;
    const int closed = std::fclose(file);
    // Tells the FileCloser that the file is already closed.
    file = nullptr;
    if (!flushed || closed != 0) {
        throw IOExc(fileName, !flushed ? flushError : errno);
    }
}

void Properties::clear()
{
    if (p_propList_ == nullptr) {
        count_ = 0;
        return;
    }
    for (int i = 0; i < count_; ++i) {
        freeEntry(p_propList_[i]);
    }
    // The array, its capacity, the header and the file name stay, so the list can be refilled at
    // once.
    count_ = 0;
}

void Properties::setHeader(const char* text)
{
    // Without a header text the stores that take none write no header line.
    if (text != nullptr) {
        // An empty text is still a header: it is stored as a line holding just "#".
        header_.assign(text);
    } else {
        header_.release();
    }
}

void Properties::getHeader(String& out)
{
    out.assign(header_);
}

String Properties::getHeader()
{
    return header_;
}

String Properties::trimValue(const char* text)
{
    StringBuffer out(text != nullptr ? text : "");
    // Without this test a text made of blanks alone would be trimmed to nothing instead of staying
    // as it is.
    if (out.findFirstNotOf(String(kBlanks)) >= 0) {
        out.trimLeft(kBlanks);
        out.trimRight(kBlanks);
    }
    // Cut after trimming, so blanks before the "#" stay: " a b # c" becomes "a b ", and "# note"
    // becomes empty.
    const int comment = out.indexOf(kComment);
    if (comment >= 0) {
        out.truncate(comment);
    }
    return out;
}

const PropEntry* Properties::entryAt(int i)
{
    assert(p_propList_ != nullptr && "p_propList_ != 0");
    if (p_propList_ == nullptr || i < 0 || i >= count_) {
        return nullptr;
    }
    // Points into the list itself; it must not be used after clear() or a change of capacity.
    return &p_propList_[i];
}

int Properties::getCount()
{
    return count_;
}

void Properties::readLines(InputStream* in, bool clearFirst)
{
    assert(in != nullptr && "p_ips != 0");
    if (in == nullptr) {
        return;
    }
    if (clearFirst) {
        clear();
    }
    char line[kMaxLine + 1] = {};
    while (readTextLine(in, line, kMaxLine) != nullptr) {
        // The tokenizer writes into line and its tokens point there, so both are copied into
        // Strings before line is wiped below.
        StrToken tokens(line, kSeparator, false);
        const char* keyText = tokens.next();
        // Null for a line such as "a=", which trimValue turns into an empty value. For "a=b=c" the
        // value is "b"; later tokens are not read.
        const char* valueText = tokens.next();
        const String key = trimValue(keyText);
        const String value = trimValue(valueText);
        // Skips empty lines, comment lines and lines such as "=x".
        if (key.length() > 0) {
            // A key that occurs twice keeps its first position and takes the last value.
            setProperty(key, value);
        }
        std::memset(line, 0, sizeof line);
    }
}

PropEntry Properties::makeEntry(const String& key, const String& value)
{
    // The result owns new copies of both texts. It must end up in addEntry, which takes them over,
    // or in freeEntry.
    PropEntry e;
    e.key = new String(key.c_str());
    e.value = new String(value.c_str());
    return e;
}

void Properties::freeEntry(PropEntry& e)
{
    delete e.key;
    delete e.value;
    // Nulling the pointers makes a second freeEntry on the same slot harmless, as deleting null
    // does nothing.
    e.key = nullptr;
    e.value = nullptr;
}

bool Properties::addEntry(const PropEntry& e)
{
    assert(p_propList_ != nullptr && "p_propList_ != 0");
    // On false the caller still owns the Strings of e.
    if (p_propList_ == nullptr || e.key == nullptr || count_ >= capacity_) {
        return false;
    }
    PropEntry& slot = p_propList_[count_];
    // Copies the pointers, not the texts: the list owns them from here on.
    slot = e;
    if (slot.value == nullptr) {
        slot.value = new String("");
    }
    ++count_;
    return true;
}

PropEntry* Properties::findEntry(const char* key)
{
    if (key == nullptr || p_propList_ == nullptr) {
        return nullptr;
    }
    // A linear search over the used slots; equals compares exactly, so "Key" and "key" are
    // different entries.
    for (int i = 0; i < count_; ++i) {
        if (p_propList_[i].key->equals(key)) {
            return &p_propList_[i];
        }
    }
    return nullptr;
}

void Properties::setEntryValue(PropEntry* e, const String& value)
{
    if (e == nullptr) {
        return;
    }
    if (e->value == nullptr) {
        e->value = new String("");
    }
    // An owning String reuses its storage when the text fits and grows it otherwise.
    e->value->assign(value.c_str());
}

void Properties::setFileName(const char* name)
{
    fileName_.assign(name != nullptr ? name : "");
}

String Properties::getFileName()
{
    return fileName_;
}
