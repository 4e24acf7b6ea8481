// The connection manager's holder of the source of arc (transient) records: the arc DAQ class client of
// the open connection. The manager owns that class client; the archive client only borrows it between the
// connection and its teardown, and never deletes it.
#pragma once

class ArcFile;

// What the archive client needs of its source (the arc DAQ class client implements it).
class ArcRecordSource {
public:
    virtual ~ArcRecordSource() = default;
    // Fills the record with the receiver's next arc record; non-zero once the transaction ran.
    virtual int getNextDataset(ArcFile* p_ds) = 0;
    // The number of arc records the receiver holds.
    virtual int getNumPending() = 0;
};

class ArchiveClient {
public:
    ArchiveClient() = default;
    explicit ArchiveClient(ArcRecordSource* p_source) : p_source_(p_source) {}
    // Leaves the source to its owner.
    virtual ~ArchiveClient();
    ArchiveClient(const ArchiveClient&) = delete;
    ArchiveClient& operator=(const ArchiveClient&) = delete;

    // Replaces the source (null: none); the old one is left to its owner.
    void setSink(ArcRecordSource* p_source) { p_source_ = p_source; }
    ArcRecordSource* getSink() const { return p_source_; }
    // False without a source or a record; otherwise clears the record and reads the next one into it:
    // true when the source answered non-zero.
    bool readNext(ArcFile* p_file);
    // 0 without a source, else the source's count.
    int getNumPending();

private:
    ArcRecordSource* p_source_ = nullptr;
};
