#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegValue.h"
#include "qtx2gui/source/regopts/ValueRange.h"

class AppProfile;
class Properties;
struct StoredValue;

// The application instance number (0 to 7; 0 until set). The connection manager sets it once when it takes
// its instance slot; every record section formed afterwards is prefixed with it.
int getInstanceNum();
void setInstanceNum(int instance);

// The base of every registry-backed option record. A record keeps its values in one section of the
// application profile: "<instance>\<name>" for the records of one running instance, a plain name for the
// few shared ones. Integers are profile integers, flags the integers 0 and 1 (read as non-zero), strings
// profile strings and doubles "%f" texts in the "C" locale. A record may also hold a property bag, stored as
// "NumProps" and the lines "P1" to "Pn", each "name=value".
//
// Reads never fail: an absent value, a value of another type or a store that cannot be read gives the
// caller's default. A write the store refuses is reported on standard error and answered with false.
//
// Every value a load reads (getProfileInt, getProfileBool, getProfileDouble and the lines of a bag) is checked
// against the kind the program's catalogue of stored values declares for it (StoredValues.h): a word where a
// number is kept loads as the caller's default (a bag's line is left out, so that its record takes its own
// default) and is noted in getOutOfRange with what was used, for the program to tell once. The ranges are the
// records' own: each holds its numbers through getProfileIntInRange and holdInRange, which note a bound taken.
//
// Records load with one copy of their section (ReadScope) and save in one store transaction (WriteScope),
// so a record of thirty values reads the store once and writes the file once.
//
// No lock: each record object is used by one thread; other users build and load their own copy.
class Persistent {
public:
    // An empty section: the record names it later (setSection, loadProperties, saveProperties).
    Persistent();
    // The instance-prefixed section of the name.
    explicit Persistent(const char* name);
    virtual ~Persistent();
    Persistent(const Persistent&) = delete;
    Persistent& operator=(const Persistent&) = delete;

    // Sets the section to the instance-prefixed name and merges the stored bag lines into the bag (created
    // when absent). The bag is not cleared first. A line is split at its first and second "=": the name
    // before the first, the value up to the second; both trimmed as property values are; a line whose name
    // is empty is skipped.
    virtual void loadProperties(const char* name);
    // Sets the section to the instance-prefixed name and writes "NumProps" and one "P<i>" line per bag
    // entry. Lines numbered above the count stay in the store unread. False when the store refused.
    virtual bool saveProperties(const char* name);

    // The instance-prefixed section ("N\name"; the instance key "N" itself for an empty name), taken with the
    // instance number of this moment.
    void setSection(const char* name);
    // The name unchanged, without instance prefix.
    void setPlainSection(const char* name);
    const std::string& getSection() const { return section_; }

    int getProfileInt(const char* key, int defaultValue);
    bool writeProfileInt(const char* key, int value);
    std::string getProfileString(const char* key, const char* defaultValue = "");
    bool writeProfileString(const char* key, std::string_view text);
    // strtod of the stored text ("12.5abc" reads 12.5, "abc" 0.0); the default when absent or empty.
    double getProfileDouble(const char* key, double defaultValue);
    // "%f" in the "C" locale.
    bool writeProfileDouble(const char* key, double value);
    // The stored text into out; false (out unchanged) when the section holds no string of that name.
    bool findProfileString(const char* key, std::string& out);
    bool getProfileBool(const char* key, bool defaultValue)
    {
        return getProfileInt(key, defaultValue ? 1 : 0) != 0;
    }
    bool writeProfileBool(const char* key, bool value) { return writeProfileInt(key, value ? 1 : 0); }

    // The names of the values the section holds, as stored.
    std::vector<std::string> getProfileValueNames();

    // The bag, created empty on first use.
    Properties* getProperties();
    // The bag, or null before first use.
    Properties* peekProperties() const { return p_props_.get(); }

    // The values the last load found outside the range their page accepts, each with the bound it took, and
    // the words it found where a number is kept, each with what it used instead.
    const std::vector<OutOfRange>& getOutOfRange() const { return outOfRange_; }
    // Stores a finding of the last load as the record holds it, in the form the section keeps it (a profile
    // integer, a text, a bag's line), so that the next load takes it without a word: the program tells a
    // held value once, then keeps it. A value the record replaced by something other than one value (the
    // default sweep for one of its values) stays as stored, unless the record gave the text that stores what it
    // used (storeHeldAs). False when nothing was written.
    bool storeHeld(const OutOfRange& found) const;

    // The profile every record uses: this thread's while a ThreadProfile lasts, else applicationProfile().
    static AppProfile& profile();
    // The profile of the records outside a ThreadProfile: AppProfile::application(). Defined in a file of its own
    // (PersistentProfile.cpp): a program that links a definition of its own has its records use that.
    static AppProfile& applicationProfile();
    // Whether the profile's store takes a write now (it is written back as it stands): empty when it does, else
    // "the stored options cannot be written: " and the cause. A road that stores options asks this before it
    // asks about data or stops a capture, so that a store that cannot be written refuses it first.
    static std::string storeWriteRefusal();
    // While it lasts, the records of the calling thread (only) use the given profile: a setup is checked in
    // a copy of the profile without other threads' records seeing it.
    class ThreadProfile {
    public:
        explicit ThreadProfile(AppProfile& profile);
        ~ThreadProfile();
        ThreadProfile(const ThreadProfile&) = delete;
        ThreadProfile& operator=(const ThreadProfile&) = delete;

    private:
        AppProfile* previous_;
    };

    // "%d\%s" of the current instance number; the instance key alone for an empty name.
    static std::string instanceSection(const char* name);

protected:
    // The stored integer of the key (the default when absent) within the range: a value outside is taken as
    // the nearest bound and noted in getOutOfRange. A load calls clearOutOfRange first.
    int getProfileIntInRange(const char* key, int defaultValue, const ValueRange& range);
    // A value the record read as `key` (from its bag, say) within the range, noted as above when outside. A
    // value already noted keeps what was stored and takes this range and bound.
    int64_t holdInRange(const char* key, int64_t value, const ValueRange& range);
    double holdInRange(const char* key, double value, const RealRange& range);
    // The stored number of the key held, as above, to the range the catalogue declares for it (its page's).
    int getDeclaredInt(const char* key, int defaultValue);
    double getDeclaredDouble(const char* key, double defaultValue);
    // A value outside the range that the record takes as `taken` by a rule of its own rather than the nearest
    // bound (a default, the entry before): noted as holdInRange notes a bound. Returns `taken`.
    int64_t takeOutside(const char* key, int64_t stored, const ValueRange& range, int64_t taken);
    double takeOutside(const char* key, double stored, const RealRange& range, double taken);
    void clearOutOfRange()
    {
        outOfRange_.clear();
        heldForms_.clear();
    }
    // The text that stores what the record used for the noted key when that is neither the bound nor a
    // number (a list with the items outside left out), for storeHeld.
    void storeHeldAs(const char* key, std::string text);
    // A word where the record keeps a number of the range inside a value of its own form (an item of a list),
    // noted as a bag's word is, with what the record used instead.
    void noteWordOutOfRange(const char* key, const ValueRange& range, const std::string& stored,
                            const std::string& taken);
    // Forgets the finding of the key: a rule of the record's own tells that value instead.
    void forgetOutOfRange(const char* key);
    // The finding of the key in this record's section, or null.
    OutOfRange* findOutOfRange(const char* key);
    // The words of the bag that its last load left out, with what the record took instead: the value of their
    // key in `after` (the record's configuration written back into a bag).
    void noteTakenFrom(Properties& after);
    // The numbers of a bag of this record's section held, each to the range the catalogue declares for it: a
    // number outside is replaced in the bag by the nearest bound and noted (a key noted before keeps what was
    // stored). A record whose own rules take narrower or dependent ranges applies them afterwards. Answers the
    // keys held.
    std::vector<std::string> holdBagRanges(Properties& bag);

    // Serves the reads of one record load from one copy of each section read, taken when the scope opens
    // (and for any other section on its first read). Scopes nest; the copies go with the outermost one.
    class ReadScope {
    public:
        explicit ReadScope(Persistent& record);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        Persistent& record_;
    };

    // Gathers the writes of one record save into one store transaction. Scopes nest; only the outermost
    // commits. commit() answers whether the store took the writes (true for an inner scope); a scope left
    // without commit() commits then, and a failure is reported on standard error only.
    class WriteScope {
    public:
        explicit WriteScope(Persistent& record);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        bool commit();

    private:
        Persistent& record_;
        bool done_ = false;
    };

private:
    struct Snapshot {
        std::string section;
        std::unique_ptr<RegKey> key;  // null: the section does not exist (or the store could not be read)
    };
    struct PendingWrite {
        std::string section;
        std::string key;
        RegValue value;
    };

    // The value as the record sees it: a pending write, the section copy of an open read scope, else the
    // store. False when there is none.
    bool findValue(const char* key, RegValue& out);
    const Snapshot& snapshotOf(const std::string& section);
    bool putValue(const char* key, RegValue value);
    // The finding of the key in this record's section for the caller to fill in: a new one (`added`), or the
    // one a check made before, whose stored value stays.
    OutOfRange& noteOutOfRange(const char* key, bool& added);
    // The catalogue's declaration of a value of this record's section (a bag's line with `inBag`), or null.
    const StoredValue* declaredValue(const char* key, bool inBag) const;
    // A word stored where the declared number is kept, replaced by `taken` (empty: noteTakenFrom tells).
    void noteWord(const char* key, const StoredValue& declared, const std::string& stored,
                  const std::string& taken);
    // The bag line's value text as stored; nothing for a word where its declaration keeps a number (noted).
    std::optional<std::string> heldBagText(const std::string& key, const std::string& text);
    bool flushWrites();

    std::string section_;
    std::unique_ptr<Properties> p_props_;
    int readDepth_ = 0;
    std::vector<Snapshot> snapshots_;
    int writeDepth_ = 0;
    std::vector<PendingWrite> pending_;
    std::vector<OutOfRange> outOfRange_;
    // storeHeldAs: the key as noted, and the text.
    std::map<std::string, std::string> heldForms_;
};

// A record kept as a bag of properties in the instance's section `name`, read into `record` (its fromProps).
template <class Record>
void loadRecord(const char* name, Record& record)
{
    Persistent bag;
    bag.loadProperties(name);
    record.fromProps(bag.getProperties());
}
