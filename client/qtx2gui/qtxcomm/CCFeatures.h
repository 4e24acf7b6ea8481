// The class client of the receiver's feature list: the named values from which the connection
// manager takes the receiver's limits (features 1 to 6: minimum and maximum frequency, FPGA mode,
// frequency components, time-domain availability and mode). refresh reads the instance list, then
// each listed feature's object copy; the readers hand out what the last refresh stored.
//
// How failures arrive: refresh raises LocalNAKExc or NAKExc (MCClassClient) when the list cannot be read
// or the link fails; a refused or undecodable feature is not raised but counted out (getNumFeatures).
#pragma once

#include <cstdint>
#include <memory>

#include "qtx/client/QTXCFeatureClass.h"
#include "qtx2gui/qtxcomm/MCClassClient.h"

class CCFeatures : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 128;
    static constexpr int RESP_BUF_SIZE = 128;
    // Slots of the table; slot 0 is never used, so features 1 to 6 are held.
    static constexpr int NUM_SLOTS = 7;
    static constexpr int MAX_FEATURES = NUM_SLOTS - 1;

    CCFeatures(QTXClient* p_client, CriticalSection* p_lock);
    ~CCFeatures() override;

    // Forgets what it held, then reads the list and the first six listed features. A feature whose read is
    // refused or does not decode is skipped (its slot stays empty and the count is not raised). Raises, with
    // the table empty, when the list cannot be read or holds more entries than the table has slots
    // (LocalNAKExc(15 (`e_mcerrInvalidParam`))), and when the link fails during a feature's read (the
    // features read before stay).
    void refresh() override;

    int getNumFeatures() const { return numFeatures_; }
    // Feature n (1 to 6); null for another n or an empty slot.
    const FeatureAttr* getFeature(int n) const;
    // The values of feature n; 0 when there is none.
    float getFeatureFloat(int n) const;
    int32_t getFeatureInt(int n) const;

private:
    void clearFeatures();
    void readFeature(uint8_t inst, int slot);

    QTXCFeatureClass cls_;
    std::unique_ptr<FeatureAttr> features_[NUM_SLOTS];
    int32_t numFeatures_ = 0;
};
