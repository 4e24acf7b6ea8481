#pragma once

#include "qtx2gui/source/graph/PEPointBuffer.h"

#include <string>

// One plotted series: a title (subsets are looked up by it), a ring of points, and the selection of the
// measured value that feeds it. Units is a quantity code 0 to 14 (QUANTITY_TITLES, UNIT_NAMES).
class PESubset {
public:
    PESubset(const std::string& title, int capacity, int units, int fund, int harm, int state);
    PESubset(const std::string& title, int capacity, int units, int id);
    PESubset(const std::string& title, int capacity, int units, int fund, int state);
    virtual ~PESubset() = default;

    const std::string& getTitle() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    PEPointBuffer& getPoints() { return points_; }
    const PEPointBuffer& getPoints() const { return points_; }
    int getId() const { return id_; }
    int getUnits() const { return units_; }
    void setUnits(int units) { units_ = units; }
    int getFund() const { return fund_; }
    void setFund(int fund) { fund_ = fund; }
    int getHarm() const { return harm_; }
    void setHarm(int harm) { harm_ = harm; }
    int getState() const { return state_; }
    void setState(int state) { state_ = state; }
    int getSpare() const { return spare_; }
    void setSpare(int v) { spare_ = v; }
    bool getSpareFlag() const { return spareFlag_; }
    void setSpareFlag(bool v) { spareFlag_ = v; }

private:
    std::string title_;
    PEPointBuffer points_;
    int id_ = 0;
    int units_ = 0;
    int fund_ = 0;
    int harm_ = 0;
    int spare_ = 0;
    bool spareFlag_ = false;
    int state_ = 0;
};
