/*
 * Holds one host configuration behind a re-entrant lock and converts it to and from a packet, a
 * property bag and plain HostCfgAttr copies. Texts from callers, properties or defaults pass
 * through storeText, which cuts and terminates them; packet texts are first read into a local
 * copy. Copying, assignment and construction from attributes end in setAttr. Locked methods call
 * one another, as serialize does with size(), so the lock has to stay re-entrant.
 */
#include "qtx/source/HostCfgObj.h"

#include <cstring>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

namespace {

const char KEY_IP[] = "TCPIP.IP";
const char KEY_PORT[] = "TCPIP.Port";

const char DEF_LEVEL[] = "1";
const char* const DEF_FILE = QTXProperties::DBGSTREAM_STDOUT;
const char DEF_IP[] = "";
const char DEF_PORT[] = "10050";

int hostFieldLength(const char* field)
{
    return static_cast<int>(strnlen(field, HostCfgObj::MAX_TEXT));
}

// The field emptied, then at most 254 characters of text.
void storeText(char* field, const char* text)
{
    // Zeroing all 255 bytes and then copying at most 254 leaves a NUL at the end. The field is
    // wiped before text is read, so text must not point into the same field.
    std::memset(field, 0, HostCfgAttr::TEXT_SIZE);
    const size_t n = strnlen(text, HostCfgObj::MAX_TEXT);
    std::memcpy(field, text, n);
}

char* hostCopyOut(const char* field, char* buf, int n)
{
    if (buf == nullptr || n < 1) {
        return buf;
    }
    const int len = hostFieldLength(field);
    // k is never below 0 because n is at least 1. For "stdout" and n = 4, k is 3: the caller gets
    // "std" and one NUL.
    const int k = len < n - 1 ? len : n - 1;
    if (k > 0) {
        std::memcpy(buf, field, static_cast<size_t>(k));
    }
    std::memset(buf + k, 0, static_cast<size_t>(n - k));
    return buf;
}

void writeText(MCWireWriter& w, const char* field)
{
    w.bytes(field, hostFieldLength(field));
    w.u8(0);
}

}  // namespace

HostCfgObj::HostCfgObj()
{
    setDefaults();
}

HostCfgObj::HostCfgObj(const HostCfgAttr& attr)
{
    setAttr(attr);
}

// The lock is not copied: the new object has its own, and only the attributes come over.
HostCfgObj::HostCfgObj(const HostCfgObj& other) : QTXConfigObj()
{
    *this = other;
}

HostCfgObj::~HostCfgObj() = default;

int HostCfgObj::serialize(uint8_t* buf, int max)
{
    CriticalSectionGuard guard(lock_);
    // size() is taken under the same lock hold as the writes, so no setter can lengthen a text
    // between the test and the writing.
    if (buf == nullptr || max < size()) {
        return 0;
    }
    MCWireWriter w(buf, max);
    w.u8(attr_.dbgLevel);
    writeText(w, attr_.dbgFile);
    writeText(w, attr_.ipAddr);
    w.u16(attr_.port);
    writeText(w, attr_.attr36Text);
    writeText(w, attr_.attr37Text);
    w.dateAndTime(attr_.dateTime);
    return w.ok() ? w.written() : 0;
}

int HostCfgObj::deserialize(const uint8_t* buf, int len)
{
    {
        // The texts are emptied even when buf is null or too short. This block has a lock hold of
        // its own, so another thread may read empty texts before the new ones arrive.
        CriticalSectionGuard guard(lock_);
        attr_.dbgFile[0] = '\0';
        attr_.ipAddr[0] = '\0';
        attr_.attr36Text[0] = '\0';
        attr_.attr37Text[0] = '\0';
    }
    // FIXED_SIZE counts the 16 date bytes, so a form without a date gets past this test only if
    // its texts hold at least 16 characters: 7 + 16 = 23.
    if (buf == nullptr || len < FIXED_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // Reading goes into a copy that replaces attr_ only at the end, so a form that breaks off
    // leaves level, port and date as they were. Starting from attr_ also carries the old dateTime
    // over when the form has none.
    HostCfgAttr in = attr_;
    MCWireReader r(buf, len);
    r.u8(in.dbgLevel);
    r.string(in.dbgFile, HostCfgAttr::TEXT_SIZE);
    r.string(in.ipAddr, HostCfgAttr::TEXT_SIZE);
    r.u16(in.port);
    r.string(in.attr36Text, HostCfgAttr::TEXT_SIZE);
    r.string(in.attr37Text, HostCfgAttr::TEXT_SIZE);
    if (!r.ok()) {
        return 0;
    }
    if (r.remaining() >= MC_DATEANDTIME_SIZE) {
        r.dateAndTime(in.dateTime);
    }
    attr_ = in;
    return r.consumed();
}

int HostCfgObj::size()
{
    CriticalSectionGuard guard(lock_);
    // With dbgFile "stdout" and the other three texts empty this is 23 + 6 = 29.
    return FIXED_SIZE + hostFieldLength(attr_.dbgFile) + hostFieldLength(attr_.ipAddr) +
           hostFieldLength(attr_.attr36Text) + hostFieldLength(attr_.attr37Text);
}

void HostCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_ = HostCfgAttr{};
    attr_.dbgLevel = static_cast<uint8_t>(QTXProperties::strToInt(DEF_LEVEL));
    storeText(attr_.dbgFile, DEF_FILE);
    storeText(attr_.ipAddr, DEF_IP);
    attr_.port = static_cast<uint16_t>(QTXProperties::strToInt(DEF_PORT));
}

bool HostCfgObj::isValid()
{
    return true;
}

void HostCfgObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const HostCfgObj*>(&other)) {
        *this = *p_other;
    }
}

bool HostCfgObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const HostCfgObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    // A different port or address alone still gives true.
    return attr_.dbgLevel == p_other->attr_.dbgLevel &&
           std::strncmp(attr_.dbgFile, p_other->attr_.dbgFile, HostCfgAttr::TEXT_SIZE) == 0;
}

void HostCfgObj::setDefaultProps(Properties* p_props)
{
    if (p_props == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(KEY_IP, DEF_IP);
    p_props->setProperty(KEY_PORT, DEF_PORT);
}

void HostCfgObj::toProps(Properties* p_props)
{
    if (p_props == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(QTXProperties::DBG_LEVEL_KEY, QTXProperties::intToStr(attr_.dbgLevel).c_str(), true);
    p_props->setProperty(QTXProperties::DBG_FILE_KEY, attr_.dbgFile, true);
    p_props->setProperty(KEY_IP, attr_.ipAddr, true);
    p_props->setProperty(KEY_PORT, QTXProperties::intToStr(attr_.port).c_str(), true);
}

void HostCfgObj::fromProps(Properties* p_props)
{
    if (p_props == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    // Only these four values have keys; the two further texts and the date keep what they held. An
    // absent key falls back to the same default text that setDefaults uses.
    attr_.dbgLevel = static_cast<uint8_t>(
        QTXProperties::strToInt(p_props->getProperty(QTXProperties::DBG_LEVEL_KEY, DEF_LEVEL)));
    storeText(attr_.dbgFile, p_props->getProperty(QTXProperties::DBG_FILE_KEY, DEF_FILE).c_str());
    storeText(attr_.ipAddr, p_props->getProperty(KEY_IP, DEF_IP).c_str());
    attr_.port = static_cast<uint16_t>(QTXProperties::strToInt(p_props->getProperty(KEY_PORT, DEF_PORT)));
}

HostCfgObj& HostCfgObj::operator=(const HostCfgObj& other)
{
    if (&other != this) {
        setAttr(other.attr_);
    }
    return *this;
}

void HostCfgObj::setDbgLevel(uint8_t level)
{
    CriticalSectionGuard guard(lock_);
    attr_.dbgLevel = level;
}

void HostCfgObj::setPort(uint16_t port)
{
    CriticalSectionGuard guard(lock_);
    attr_.port = port;
}

char* HostCfgObj::getDbgFile(char* buf, int n)
{
    CriticalSectionGuard guard(lock_);
    return hostCopyOut(attr_.dbgFile, buf, n);
}

char* HostCfgObj::getIPAddr(char* buf, int n)
{
    CriticalSectionGuard guard(lock_);
    return hostCopyOut(attr_.ipAddr, buf, n);
}

char* HostCfgObj::getAttr36Text(char* buf, int n)
{
    CriticalSectionGuard guard(lock_);
    return hostCopyOut(attr_.attr36Text, buf, n);
}

char* HostCfgObj::getAttr37Text(char* buf, int n)
{
    CriticalSectionGuard guard(lock_);
    return hostCopyOut(attr_.attr37Text, buf, n);
}

void HostCfgObj::setDbgFile(const char* text)
{
    if (text == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    storeText(attr_.dbgFile, text);
}

void HostCfgObj::setIPAddr(const char* text)
{
    if (text == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    storeText(attr_.ipAddr, text);
}

void HostCfgObj::setAttr36Text(const char* text)
{
    if (text == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    storeText(attr_.attr36Text, text);
}

void HostCfgObj::setAttr37Text(const char* text)
{
    if (text == nullptr) {
        return;
    }
    CriticalSectionGuard guard(lock_);
    storeText(attr_.attr37Text, text);
}

void HostCfgObj::getDateTime(MCT_DateAndTime& out)
{
    // The eight fields are copied under one lock hold, so the caller does not get half of an old
    // date and half of one being set.
    CriticalSectionGuard guard(lock_);
    out = attr_.dateTime;
}

void HostCfgObj::setDateTime(const MCT_DateAndTime& dt)
{
    CriticalSectionGuard guard(lock_);
    attr_.dateTime = dt;
}

void HostCfgObj::getAttr(HostCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

void HostCfgObj::setAttr(const HostCfgAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    // Without this test storeText would wipe each text before copying it from itself, and the
    // texts would end up empty.
    if (&attr == &attr_) {
        return;
    }
    // The texts go through storeText rather than a struct assignment, so a source field that lacks
    // its NUL is still stored terminated, cut to 254 characters.
    attr_.dbgLevel = attr.dbgLevel;
    storeText(attr_.dbgFile, attr.dbgFile);
    storeText(attr_.ipAddr, attr.ipAddr);
    attr_.port = attr.port;
    storeText(attr_.attr36Text, attr.attr36Text);
    storeText(attr_.attr37Text, attr.attr37Text);
    attr_.dateTime = attr.dateTime;
}
