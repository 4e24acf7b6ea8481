#include "qtx2gui/qtxcomm/CCFeatures.h"

#include <algorithm>

CCFeatures::CCFeatures(QTXClient* p_client, CriticalSection* p_lock)
    : MCClassClient(p_client, &cls_, CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCFeatures::~CCFeatures()
{
    clearFeatures();
    setCls(nullptr);
}

void CCFeatures::clearFeatures()
{
    for (auto& p_feature : features_) {
        p_feature.reset();
    }
    numFeatures_ = 0;
}

void CCFeatures::refresh()
{
    clearFeatures();
    uint8_t classList[NUM_SLOTS] = {};
    uint8_t instList[NUM_SLOTS] = {};
    uint8_t listed = 0;
    cls_.setInstID(0);
    // A list longer than the table does not decode (15): the features are then unknown, never read
    // from the zeroed entries.
    if (!exchange([&](MCPacket& cmd) { return cls_.cmdGetInstList(cmd); },
                  [&](MCPacket& resp) {
                      return cls_.respGetInstList(resp, &listed, classList, instList, NUM_SLOTS);
                  })) {
        return;
    }
    const int n = std::min<int>(listed, MAX_FEATURES);
    for (int p = 0; p < n; ++p) {
        try {
            readFeature(instList[p], p + 1);
        } catch (const LocalNAKExc& exc) {
            // A lost link or a reply time-out fails every further read as well.
            if (exc.getErrorCode() == e_mcerrUnknown) {
                throw;
            }
        } catch (const NAKExc&) {
            // Refused by the host: this feature stays unknown.
        }
    }
}

void CCFeatures::readFeature(uint8_t inst, int slot)
{
    cls_.setInstID(inst);
    exchange([&](MCPacket& cmd) { return cls_.cmdGetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls_.respGetObjCopy(resp); });
    auto p_attr = std::make_unique<FeatureAttr>();
    cls_.getFeature().getAttr(*p_attr);
    features_[slot] = std::move(p_attr);
    ++numFeatures_;
}

const FeatureAttr* CCFeatures::getFeature(int n) const
{
    if (n < 0 || n >= NUM_SLOTS) {
        return nullptr;
    }
    return features_[n].get();
}

float CCFeatures::getFeatureFloat(int n) const
{
    const FeatureAttr* p_attr = getFeature(n);
    return p_attr != nullptr ? p_attr->floatValue : 0.0f;
}

int32_t CCFeatures::getFeatureInt(int n) const
{
    const FeatureAttr* p_attr = getFeature(n);
    return p_attr != nullptr ? static_cast<int32_t>(p_attr->intValue) : 0;
}
