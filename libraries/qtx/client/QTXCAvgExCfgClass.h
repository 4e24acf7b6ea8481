// The protocol class of the extended averaging configuration (class id 50). Its data object is an AvgExObj
// member; it has no attributes of its own: the configuration travels only as the object copy, and the
// class attributes and functions are those of the base.
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/AvgExObj.h"

class QTXCAvgExCfgClass : public QTXCConfigClass {
public:
    QTXCAvgExCfgClass();
    explicit QTXCAvgExCfgClass(uint8_t inst);
    ~QTXCAvgExCfgClass() override;

    AvgExObj& getCfg() { return cfg_; }

private:
    AvgExObj cfg_;
};
