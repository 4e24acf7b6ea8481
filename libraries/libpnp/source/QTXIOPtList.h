// One point list as the I/O point editor edits it: a name, the list's instance on the receiver and an
// ordered array of owned points. It converts itself to and from the line form of IOPointListObj (what
// the class client sends and receives and what the CSV files hold), and builds the default list of a
// standard tracking configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "libpnp/source/QTXPoint.h"

class IOPointListObj;
class StdCfgObj;

class QTXIOPtList {
public:
    static constexpr int NAME_SIZE = 100;

    // Each constructor leaves the modified flag cleared and the instance 0.
    QTXIOPtList();
    explicit QTXIOPtList(int capacity);
    QTXIOPtList(IOPointListObj& obj, int capacity);
    QTXIOPtList(StdCfgObj& cfg, int capacity);
    virtual ~QTXIOPtList();
    QTXIOPtList(const QTXIOPtList&) = delete;
    QTXIOPtList& operator=(const QTXIOPtList&) = delete;

    // Appends a copy (clonePoint) of point; false when the list is full or point is null. The caller
    // keeps its point.
    bool addPoint(const QTXPoint* point);
    // Inserts a copy before position index (index == count appends); false when index is above the
    // count, the list is full or point is null.
    bool insertPoint(const QTXPoint* point, int index);
    // Takes out and deletes the point at index; false when there is none.
    bool removePoint(int index);
    // The point at index, still owned by the list; null when there is none.
    QTXPoint* getPoint(int index) const;
    // Deletes every point.
    void clear();
    // Clears the list and sets the capacity.
    void setCapacity(int n);

    int getCount() const { return static_cast<int>(points_.size()); }
    int getCapacity() const { return capacity_; }
    const char* getName() const { return name_; }
    // At most 99 characters; sets the modified flag.
    void setName(const char* name);
    uint8_t getInstID() const { return instId_; }
    void setInstID(uint8_t inst) { instId_ = inst; }
    bool isModified() const { return modified_ != 0; }
    void setModified(bool modified) { modified_ = modified ? 1 : 0; }
    bool isOnReceiver() const { return instId_ != 0; }
    bool isFromCfg() const { return fromCfg_ != 0; }
    int getTransientCount() const { return transientCount_; }
    int getTransientLengthCount() const { return transientLengthCount_; }
    int getTransientIntensityCount() const { return transientIntensityCount_; }

    // The object is reset and receives the name and one line per point (at most 100 lines).
    void toObj(IOPointListObj& obj) const;
    // Clears the list and takes the object's name and every line that parses to a point, up to the
    // capacity.
    void fromObj(IOPointListObj& obj);
    // The default list of a tracking configuration: for each fundamental its frequency point (frequency
    // field 0), then for Voltage, Current and Phase and each fundamental the fundamental, its selected
    // harmonics 1-4 and its intermodulation products with fundamental IMF2 (1-3). Points beyond the
    // capacity are dropped.
    void fromStdCfg(StdCfgObj& cfg);

private:
    void count(const QTXPoint& point, int delta);

    char name_[NAME_SIZE] = {};
    uint8_t instId_ = 0;
    int capacity_ = 0;
    std::vector<std::unique_ptr<QTXPoint>> points_;
    uint8_t modified_ = 0;
    uint8_t fromCfg_ = 0;
    int transientCount_ = 0;
    int transientLengthCount_ = 0;
    int transientIntensityCount_ = 0;
};
