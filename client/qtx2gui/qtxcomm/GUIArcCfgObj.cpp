/*
 * Adds three client-only settings to the arc detection configuration and moves them between the
 * object, a property bag and the registry section. Each override runs the ArcCfgObj part first and
 * then handles the three settings under the inherited lock. Both deserialize and fromProps end in
 * guiFromProps, which decides between the two stored forms of the folder. toProps writes both
 * forms from the same text, so that a later read finds them in agreement.
 */
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"

#include <cassert>

#include "common/util/Properties.h"
#include "qtx/source/QTXProperties.h"
#include "qtx2gui/source/regopts/Persistent.h"

namespace {
const char* const KEY_BASE_DIR = "Arc.BaseDir";
const char* const KEY_BASE_DIR_PATH = "Arc.BaseDirPath";
const char* const KEY_SAVE_DATA = "Arc.SaveDataEn";
const char* const KEY_POP_UP = "Arc.PopUpWindowEn";
// The default texts for the bag. setDefaults states the same values as members, so a change here
// needs one there too.
const char* const DEFAULT_BASE_DIR = "";
const char* const DEFAULT_SAVE_DATA = "0";
const char* const DEFAULT_POP_UP = "1";

// The folder in a form that a bag line keeps whole: "%", "#", "=" and every blank or control character as
// "%" and two hex digits.
std::string encodePath(const std::string& path)
{
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for
        // control characters and pass through unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '#' || c == '=' || byte <= ' ' || byte == 0x7F) {
            out += '%';
            // "#" is 0x23 and becomes "%23"; "/a b" becomes "/a%20b". "%" is escaped as well, so
            // that decodePath does not mistake one in the folder's name for an escape.
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// The value of one hex digit in either case, or -1 for another character, which decodePath uses to
// recognise an incomplete escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A "%" without two hex digits after it stays as it is.
std::string decodePath(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps both digits inside the text. "%20" gives high 2 and low 0, so
        // character 32, a blank; in "%2" at the end of the text high stays -1 and the "%" is
        // copied.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The folder as the bag's plain line keeps it: up to the first "=", blanks trimmed, cut at "#".
std::string plainLineOf(Properties* p_props, const std::string& path)
{
    // For "/data/run=3" this gives "/data/run", the text that guiFromProps compares with the
    // stored plain line.
    return p_props->trimValue(path.substr(0, path.find('=')).c_str()).c_str();
}
}  // namespace

GUIArcCfgObj::GUIArcCfgObj() = default;

GUIArcCfgObj::GUIArcCfgObj(const ArcCfgObj& other) : ArcCfgObj(other) {}

// The base is built with its defaults instead of copied, because the assignment brings over the
// receiver fields together with the three settings.
GUIArcCfgObj::GUIArcCfgObj(const GUIArcCfgObj& other) : ArcCfgObj()
{
    *this = other;
}

GUIArcCfgObj::~GUIArcCfgObj() = default;

int GUIArcCfgObj::deserialize(const uint8_t* buf, int len)
{
    // The three settings are not part of the receiver's bytes, so the count returned covers the
    // base's fields alone.
    const int read = ArcCfgObj::deserialize(buf, len);
    loadGuiSettings();
    return read;
}

void GUIArcCfgObj::loadGuiSettings()
{
    // The registry is read without the lock; only the assignment holds it.
    Persistent reg;
    reg.loadProperties(SECTION);
    guiFromProps(reg.getProperties());
}

void GUIArcCfgObj::setDefaults()
{
    // Held across both parts, so that a getter of the three settings waits until all of them have
    // their defaults.
    CriticalSectionGuard guard(lock_);
    ArcCfgObj::setDefaults();
    baseDir_ = DEFAULT_BASE_DIR;
    saveDataEn_ = 0;
    popUpWindowEn_ = 1;
}

void GUIArcCfgObj::copy(const MCObject& other)
{
    // The derived type must be tested first: a GUIArcCfgObj is also an ArcCfgObj, and the other
    // order would drop its three settings. An object of neither type changes nothing.
    if (const auto* p_gui = dynamic_cast<const GUIArcCfgObj*>(&other)) {
        *this = *p_gui;
    } else if (const auto* p_arc = dynamic_cast<const ArcCfgObj*>(&other)) {
        ArcCfgObj::operator=(*p_arc);
    }
}

bool GUIArcCfgObj::equals(const MCObject& other)
{
    const auto* p_gui = dynamic_cast<const GUIArcCfgObj*>(&other);
    return p_gui != nullptr && *this == *p_gui;
}

void GUIArcCfgObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0 && "p_props != 0");
    // Where assertions are compiled out, a null bag is ignored.
    if (p_props == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    ArcCfgObj::setDefaultProps(p_props);
    // "Arc.BaseDirPath" is not written here. One already in the bag counts in guiFromProps only if
    // its plain form matches the empty folder set here.
    p_props->setProperty(KEY_BASE_DIR, DEFAULT_BASE_DIR);
    p_props->setProperty(KEY_SAVE_DATA, DEFAULT_SAVE_DATA);
    p_props->setProperty(KEY_POP_UP, DEFAULT_POP_UP);
}

void GUIArcCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0 && "p_props != 0");
    if (p_props == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    ArcCfgObj::toProps(p_props);
    p_props->setProperty(KEY_BASE_DIR, baseDir_.c_str());
    // The escaped form holds no "=", "#" or blank, so the bag line keeps it unchanged.
    p_props->setProperty(KEY_BASE_DIR_PATH, encodePath(baseDir_).c_str());
    p_props->setProperty(KEY_SAVE_DATA, QTXProperties::intToStr(saveDataEn_).c_str());
    p_props->setProperty(KEY_POP_UP, QTXProperties::intToStr(popUpWindowEn_).c_str());
}

void GUIArcCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0 && "p_props != 0");
    if (p_props == nullptr) {
        return;
    }
    ArcCfgObj::fromProps(p_props);
    guiFromProps(p_props);
}

void GUIArcCfgObj::guiFromProps(Properties* p_props)
{
    // The plain line is what earlier versions read and write; the whole form holds the folder when the
    // plain line is what it leaves of it (an earlier version that changed the folder wrote only the plain line).
    std::string baseDir = p_props->getProperty(KEY_BASE_DIR, DEFAULT_BASE_DIR).c_str();
    // "=" marks an absent key. encodePath writes "=" as "%3D", so no folder is stored as a bare
    // "=", and an empty stored text still counts as present.
    const std::string whole = p_props->getProperty(KEY_BASE_DIR_PATH, "=").c_str();
    if (whole != "=") {
        const std::string decoded = decodePath(whole);
        // With "/data/run%3D3" stored whole and "/data/run" plain, the plain form of the decoded
        // folder matches and "/data/run=3" is taken. If the plain line now says "/other", nothing
        // matches and "/other" stands.
        if (decoded == baseDir || plainLineOf(p_props, decoded) == baseDir) {
            baseDir = decoded;
        }
    }
    const int32_t saveData = QTXProperties::strToInt(p_props->getProperty(KEY_SAVE_DATA, DEFAULT_SAVE_DATA));
    const int32_t popUp = QTXProperties::strToInt(p_props->getProperty(KEY_POP_UP, DEFAULT_POP_UP));
    // Taken only after the bag has been read and the texts converted, so other threads wait just
    // for the three assignments.
    CriticalSectionGuard guard(lock_);
    baseDir_ = baseDir;
    saveDataEn_ = saveData;
    popUpWindowEn_ = popUp;
}

GUIArcCfgObj& GUIArcCfgObj::operator=(const GUIArcCfgObj& other)
{
    if (&other == this) {
        return *this;
    }
    CriticalSectionGuard guard(lock_);
    ArcCfgObj::operator=(other);
    baseDir_ = other.baseDir_;
    saveDataEn_ = other.saveDataEn_;
    popUpWindowEn_ = other.popUpWindowEn_;
    return *this;
}

void GUIArcCfgObj::assign(const GUIArcCfgObj* p_other)
{
    if (p_other != nullptr) {
        *this = *p_other;
    }
}

bool GUIArcCfgObj::operator==(const GUIArcCfgObj& other) const
{
    if (&other == this) {
        return true;
    }
    CriticalSectionGuard guard(lock_);
    return ArcCfgObj::operator==(other) && baseDir_ == other.baseDir_ && saveDataEn_ == other.saveDataEn_ &&
           popUpWindowEn_ == other.popUpWindowEn_;
}

std::string GUIArcCfgObj::getBaseDir() const
{
    CriticalSectionGuard guard(lock_);
    // The copy is made while the lock is held, so a setBaseDir on another thread cannot change the
    // text during it.
    return baseDir_;
}

void GUIArcCfgObj::setBaseDir(const std::string& folder)
{
    CriticalSectionGuard guard(lock_);
    baseDir_ = folder;
}

bool GUIArcCfgObj::isSaveDataEn() const
{
    CriticalSectionGuard guard(lock_);
    // The number from the bag is kept as read and a value such as 2 counts as on here, while
    // operator== compares the numbers themselves and tells 1 from 2.
    return saveDataEn_ != 0;
}

void GUIArcCfgObj::setSaveDataEn(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    saveDataEn_ = enabled ? 1 : 0;
}

bool GUIArcCfgObj::isPopUpWindowEn() const
{
    CriticalSectionGuard guard(lock_);
    return popUpWindowEn_ != 0;
}

void GUIArcCfgObj::setPopUpWindowEn(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    popUpWindowEn_ = enabled ? 1 : 0;
}
