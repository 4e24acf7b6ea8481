// One I/O point list as the protocol and the file system see it: a name and up to 100 point lines
// (the CSV text of one point each, see QTXPoint.h). It is the data object of the point-list protocol
// class (class 65), and it reads and writes the point-list CSV files.
//
// Packet form (the object-copy payload), no padding:
//   name   the name and its NUL (at most 99 characters)
//   count  one byte: the number of lines
//   lines  each line and its NUL (at most 511 characters each), in list order
// An empty list takes 2 bytes.
//
// CSV file form: one point line per text line, each ended by "\r\n"; no header and no list name (the
// name comes from the file name). Reading accepts "\n" and "\r\n".
//
// Every operation holds the object's lock (re-entrant) for its whole duration. The file operations
// raise IOExc naming the path and the system's reason when a file cannot be opened, read, written or
// closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCSerializable.h"

class IOPointListObj : public MCObject {
public:
    static constexpr int NAME_SIZE = 100;
    static constexpr int LINE_SIZE = 512;
    static constexpr int MAX_LINES = 100;
    // The longest text line a file read takes; a longer one is skipped whole.
    static constexpr int MAX_FILE_LINE = 1023;

    IOPointListObj();
    ~IOPointListObj() override;
    IOPointListObj(const IOPointListObj&) = delete;
    IOPointListObj& operator=(const IOPointListObj&) = delete;

    // 0 when buf is null or max is below size().
    int serialize(uint8_t* buf, int max) override;
    // Resets the object, then reads the packet form without ever reading past len: a name or line
    // longer than its field is cut to 99 or 511 characters and read to its NUL; at most 100 of the
    // counted lines are taken. 0 (and the defaults) when buf is null, len is below 2, a field has no
    // NUL within len, or fewer lines follow than counted (up to 100).
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    // Clears the name, the count and every line; the file path stays.
    void setDefaults() override;
    bool isValid() override { return true; }
    // Not supported for point lists: a programming error (asserted); nothing happens.
    void copy(const MCObject& other) override;
    bool equals(const MCObject& other) override;

    // Sets the count to 0 and adds every line of the file (addLine); lines over MAX_FILE_LINE
    // characters, blank lines and lines addLine refuses are skipped. The name is not touched.
    virtual void readLines(std::FILE* file);
    // setNameFromPath(path), the file path, then readFile.
    virtual void loadFile(const char* path);
    // makeFilePath, then reads the file.
    virtual void readFile();
    // Writes each line and "\r\n", flushing after each line.
    virtual void writeLines(std::FILE* file);
    // setNameFromPath(path), the file path, then writeFile.
    virtual void saveFile(const char* path);
    // makeFilePath, then creates or truncates the file and writes the lines.
    virtual void writeFile();
    // Sets the file path and writes the file; the name stays.
    virtual void exportFile(const char* path);

    // Replaces line index (index < count, text shorter than 512 characters; not trimmed).
    virtual bool setLine(int index, const char* text);
    // Copies line index when index < count and the line is shorter than size.
    virtual bool getLine(int index, char* buf, int size);
    // Appends a line, trimmed of leading and trailing blanks and non-printing characters (ASCII
    // controls and DEL; bytes of UTF-8 characters stay). False for a null text, a full list, a text of
    // 512 characters or more, or nothing left after trimming.
    virtual bool addLine(const char* text);
    // At most 99 characters; null clears the name.
    virtual void setName(const char* text);
    // At most size - 1 characters.
    virtual void getName(char* buf, int size);
    // Null sets it empty.
    virtual void setFilePath(const char* path);
    virtual void getFilePath(char* buf, int size);
    virtual int getCount();
    // The name becomes the last component of path ("\" and "/" separate), cut before its first ".",
    // at most 99 characters. False, with an empty name, when nothing is left.
    virtual bool setNameFromPath(const char* path);
    // An empty file path becomes default folder + name + ".csv" when the name is not empty; false when
    // both are empty.
    virtual bool makeFilePath();

    std::string name();
    std::string filePath();

    // $HOME/data/qtx_app_persist/QTX_plugins_files/IO_config_files/
    static std::string defaultFolder();
    // Whether default folder + name + ".csv" names an existing file.
    static bool existsInFolder(const char* name);

private:
    // The file path for messages, or "(no file name)".
    std::string describePath() const;
    [[noreturn]] void fail(int err) const;
    // InvalidFilenameIOExc for a missing or empty path and, with setName, for one that names no list
    // (setNameFromPath); else the path becomes the file path.
    void takePath(const char* path, bool setName);

    mutable CriticalSection lock_;
    char name_[NAME_SIZE] = {};
    uint8_t count_ = 0;
    char lines_[MAX_LINES][LINE_SIZE] = {};
    std::string filePath_;
};
