#pragma once

#include "qtx2gui/source/spectral/RingBuffer.h"
#include "qtx2gui/source/spectral/SweepPoint.h"

class DsDataset;
struct DsPoint;

// What the sweep and the time-domain display data share: the point ring, the header and their
// accessors. Points beyond the capacity are refused.
class DispDataBase {
public:
    virtual ~DispDataBase();
    DispDataBase(const DispDataBase&) = delete;
    DispDataBase& operator=(const DispDataBase&) = delete;

    // Builds the display point of a dataset point, raises the attenuation maxima and pushes it; false when
    // the ring refuses it.
    virtual bool addPoint(const DsPoint& point) = 0;
    // Pushes a display point as it is (the average, a copy), raising the attenuation maxima to its own.
    bool pushPoint(const SweepPoint& point);

    int getNumPoints() const { return ring_.getCount(); }
    int getCapacity() const { return ring_.getCapacity(); }
    bool isFull() const { return ring_.isFull(); }
    // Resizes (when n differs) and empties the ring, keeping the fill point.
    void setCapacity(int n) { ring_.setCapacity(n, ring_.getFill()); }
    // Point i, or the fill point (all zero) outside the points held.
    SweepPoint getPoint(int i) const { return ring_.getAt(i); }

    const SweepDispHeader& getHeader() const { return header_; }
    void setHeader(const SweepDispHeader& header) { header_ = header; }
    uint32_t getStatusValue() const { return header_.status; }
    void setStatusValue(uint32_t status) { header_.status = status; }
    MCT_Timestamp getTimestamp() const { return header_.timestamp; }
    void setTimestamp(const MCT_Timestamp& ts) { header_.timestamp = ts; }
    int getElapsedMs() const { return header_.elapsedMs; }
    void setElapsedMs(int ms) { header_.elapsedMs = ms; }

protected:
    DispDataBase() = default;
    explicit DispDataBase(int capacity);

    // dst's capacity becomes this point count, every point is pushed in order, the header is copied.
    void copyPointsTo(DispDataBase& dst) const;
    // The dataset-filling steps shared by both modes: false at once when full; else the header takes the
    // dataset's status and time (elapsedMs 0, the maxima stay) and up to the free room of the dataset's
    // stored points go through addPoint, the phase turned into degrees within -180..180 when asked,
    // stopping at the first refusal. The last addPoint result; false when no point was added.
    bool fillFrom(const DsDataset& dataset, bool phaseToDegrees);
    // The display point of a dataset point: attenuations, voltage, current and phase as given, impedance
    // V / I (0 without current), power V x I x cos(phaseRad) and that power in dBm.
    static SweepPoint makeDispPoint(const DsPoint& point, double phaseRad);

    RingBuffer<SweepPoint> ring_;
    SweepDispHeader header_{};
};
