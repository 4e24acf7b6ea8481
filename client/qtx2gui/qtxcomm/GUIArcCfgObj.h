#pragma once

#include <string>

#include "qtx/source/ArcCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"

class Properties;

// The arc detection configuration with the three settings of the client that never reach the receiver:
// the folder of arc event files ("Arc.BaseDir"), whether they are saved ("Arc.SaveDataEn") and whether a
// message window pops up on each transient ("Arc.PopUpWindowEn"). They live with the receiver fields in
// the property bag of the instance's registry section "ArcCfg", which the pages write. A bag line cuts its
// value at "=" and "#" and trims its blanks, so the folder is also kept whole, escaped, as "Arc.BaseDirPath";
// "Arc.BaseDir" stays the plain folder that earlier versions read.
//
// Reading the receiver's object copy (deserialize) replaces the receiver fields and reloads the three
// settings from that section, so what the user saved survives every refresh from the receiver.
//
// Every access to the three settings holds the object lock of ArcCfgObj. operator= and operator== take only
// this object's lock: the caller keeps the other object still.
class GUIArcCfgObj : public ArcCfgObj {
public:
    static constexpr const char* SECTION = ARC_CFG_SECTION;

    // Receiver fields as ArcCfgObj builds them; no folder, both flags 0 (the pop-up window off until the
    // defaults are set or the settings loaded).
    GUIArcCfgObj();
    // The receiver fields of other; no folder, both flags 0.
    explicit GUIArcCfgObj(const ArcCfgObj& other);
    GUIArcCfgObj(const GUIArcCfgObj& other);
    ~GUIArcCfgObj() override;

    // The receiver fields with ArcCfgObj's reader, then the three settings from the registry (also when the
    // reader took nothing). Returns the reader's byte count.
    int deserialize(const uint8_t* buf, int len) override;
    // ArcCfgObj's defaults, no folder, no saving, the pop-up window on.
    void setDefaults() override;
    // From a GUIArcCfgObj everything; from another ArcCfgObj its receiver fields only.
    void copy(const MCObject& other) override;
    // False for anything but a GUIArcCfgObj.
    bool equals(const MCObject& other) override;

    // ArcCfgObj's keys and the three of this class with their defaults "", "0" and "1".
    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    // ArcCfgObj's keys, then the three settings (absent keys give their defaults).
    void fromProps(Properties* p_props) override;

    using ArcCfgObj::operator=;
    using ArcCfgObj::assign;
    using ArcCfgObj::operator==;
    // The receiver fields and the three settings; nothing for the object itself.
    virtual GUIArcCfgObj& operator=(const GUIArcCfgObj& other);
    // *this = *p_other; nothing for null.
    virtual void assign(const GUIArcCfgObj* p_other);
    // Receiver fields, folder texts and both flags equal.
    virtual bool operator==(const GUIArcCfgObj& other) const;

    std::string getBaseDir() const;
    void setBaseDir(const std::string& folder);
    bool isSaveDataEn() const;
    void setSaveDataEn(bool enabled);
    bool isPopUpWindowEn() const;
    void setPopUpWindowEn(bool enabled);

    // Reloads the three settings from the registry section "ArcCfg" of the running instance.
    void loadGuiSettings();

private:
    void guiFromProps(Properties* p_props);

    std::string baseDir_;
    int saveDataEn_ = 0;
    int popUpWindowEn_ = 0;
};
