#pragma once

#include <cstdio>

#include "common/util/String.h"

class InputStream;
class OutputStream;

// One entry of a Properties list: owned key and value. An entry in use has both.
struct PropEntry {
    String* key = nullptr;
    String* value = nullptr;
};

// An ordered list of named text values with a line form: "key=value" lines, "#" comments. Keys are
// unique and compared exactly; entries keep the order in which their keys were first added. The
// list never grows: once full, new keys are dropped silently while existing ones still change.
// Not locked: the owner's lock guards a shared list. Subclasses replace single operations (the
// archive block replaces store(OutputStream*, ...) and readLines).
//
// Note on the getters: getProperty(String& out, const String& key) writes into its first argument;
// with two String lvalues getProperty(a, b) is that form, not the (key, default) one.
class Properties {
public:
    static constexpr int kDefaultCapacity = 256;
    // A line as read or written holds at most this many characters.
    static constexpr int kMaxLine = 1023;

    Properties();
    explicit Properties(int capacity);
    Properties(const Properties& other);
    Properties& operator=(const Properties& other);
    virtual ~Properties();

    // Clears the list; a different n reallocates it with n slots (none for n <= 0).
    virtual void setCapacity(int n);
    // Reads "key=value" lines; nothing for a null stream.
    virtual void load(InputStream* in, bool clearFirst);
    // Keeps the name (even when loading fails); throws InvalidFilenameIOExc for a null or empty
    // name and IOExc (message: the name) when the file cannot be opened.
    virtual void load(const char* fileName, bool clearFirst);
    virtual void reload();

    virtual void getProperty(String& out, const char* key, const char* defaultValue);
    virtual void getProperty(String& out, const String& key, const String& defaultValue);
    // Throws PropNotFoundExc (message: the key) when the key is absent.
    virtual void getProperty(String& out, const String& key);
    // prefix followed by the value (or the default).
    virtual String getPrefixedProperty(const char* prefix, const char* key, const char* defaultValue);
    virtual String getProperty(const char* key, const char* defaultValue);
    virtual String getProperty(const String& key, const String& defaultValue);
    // Throws PropNotFoundExc (message: the key) when the key is absent.
    virtual String getProperty(const String& key);

    // An absent key is added when addIfAbsent is true, else PropNotFoundExc is thrown.
    virtual void setProperty(const char* key, const char* value, bool addIfAbsent);
    virtual void setProperty(const String& key, const String& value, bool addIfAbsent);
    virtual void setProperty(const char* key, const char* value);
    // Replaces the value of an existing key, else appends the entry (dropped when the list is full).
    virtual void setProperty(const String& key, const String& value);

    // Writes "#header" (when header is not null), "#" and the local time in the 24-character
    // asctime form (when withDate), then "key=value" per entry, each through the line writer.
    // A line longer than kMaxLine characters is refused with IOExc before anything is written;
    // a line the stream does not take throws IOExc. Nothing for a null stream.
    virtual void store(OutputStream* out, const char* header, bool withDate);
    // Through a line stream over f ("\r\n" line ends); f stays open. Nothing for a null f.
    virtual void store(std::FILE* f, const char* header, bool withDate);
    virtual void store();
    virtual void store(const char* header);
    virtual void store(OutputStream* out, const char* header);
    // Creates or truncates the file and writes the list with the date; InvalidFilenameIOExc for a
    // null or empty name, IOExc when the file cannot be opened or written. A list that cannot be
    // written (an overlong line) leaves an existing file untouched. Does not change the file name.
    virtual void store(const char* fileName, const char* header);

    virtual void clear();
    // Null removes the header: store() then writes no header line.
    virtual void setHeader(const char* text);
    virtual void getHeader(String& out);
    virtual String getHeader();
    // A copy without leading and trailing tabs and blanks (a text of only those stays as it is),
    // then cut before its first "#". Empty for null.
    virtual String trimValue(const char* text);
    // Null when i is outside 0 .. getCount() - 1.
    virtual const PropEntry* entryAt(int i);
    virtual int getCount();

protected:
    // in must not be null.
    virtual void readLines(InputStream* in, bool clearFirst);
    virtual PropEntry makeEntry(const String& key, const String& value);
    virtual void freeEntry(PropEntry& e);
    // False when e has no key or the list is full.
    virtual bool addEntry(const PropEntry& e);
    virtual PropEntry* findEntry(const char* key);
    virtual void setEntryValue(PropEntry* e, const String& value);

public:
    virtual void setFileName(const char* name);
    virtual String getFileName();

private:
    void copyFrom(const Properties& other);
    void checkLineLengths(const char* header);

    std::FILE* file_ = nullptr;
    String fileName_;
    String header_;
    PropEntry* p_propList_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};
