/*
 * Ties an AvgExObj member to its class id and instance, and leaves all commands and replies to the
 * base.
 */
#include "qtx/client/QTXCAvgExCfgClass.h"

#include "qtx/client/QTXCTypes.h"

QTXCAvgExCfgClass::QTXCAvgExCfgClass() : QTXCAvgExCfgClass(0) {}

QTXCAvgExCfgClass::QTXCAvgExCfgClass(uint8_t inst) : QTXCConfigClass(e_qtxclsAvgExCfg, &cfg_, inst) {}

QTXCAvgExCfgClass::~QTXCAvgExCfgClass() = default;
