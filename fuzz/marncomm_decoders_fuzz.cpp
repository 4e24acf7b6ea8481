// Arbitrary bytes into every response decoder of the protocol library (directly and through the
// dispatcher) and into every object's deserialize. The input is a packet as it comes off the
// wire; every buffer handed to a decoder is exactly as large as its contents, so that a read or
// write past a payload, a caller's buffer or an object's form is caught by the sanitizers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "marncomm/client/MCCConfigClass.h"
#include "marncomm/client/MCCConnectionClass.h"
#include "marncomm/client/MCCDAQClass.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/client/MCCSupervisorClass.h"
#include "marncomm/client/MCConnectionObj.h"
#include "marncomm/client/MCIdentityObj.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCTimestamp.h"
#include "marncomm/source/MCWire.h"
#include "marncomm/source/MCWireCursor.h"

namespace {

const int k_lengths[] = {0, 1, 2, 3, 4, 255, 256};

// A caller's buffer of exactly len bytes (a distinct, unreadable pointer for 0).
std::unique_ptr<uint8_t[]> exactBuffer(int len)
{
    return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(len)]);
}

void objectForms(const uint8_t* data, int len)
{
    MCConnectionObj conn;
    conn.deserialize(data, len);
    MCIdentityObj id;
    if (id.deserialize(data, len) > 0) {
        std::vector<uint8_t> out(static_cast<size_t>(id.size()));
        id.serialize(out.data(), static_cast<int>(out.size()));
    }
    MCTimestamp ts;
    if (ts.deserialize(data, len) > 0) {
        // Whatever the record holds, the calendar arithmetic ends and the forms stay printable.
        int n = 0;
        if (len >= 16)
            std::memcpy(&n, data + 12, sizeof(n));
        ts.addMicroseconds(n);
        ts.addSeconds(n);
        ts.addDays(n);
        ts.addMonths(n);
        ts.addYears(n);
        char text[40];
        ts.toString(text, static_cast<int>(sizeof(text)), true, true, true);
        ts.toString(true, true, true);
    }

    MCT_DateAndTime dt;
    readDateAndTime(data, len, &dt);
    MCT_Timestamp packed;
    readTimestamp(data, len, &packed);
    for (int size : k_lengths) {
        if (size < 1)
            continue;
        auto dst = exactBuffer(size);
        readString(data, len, reinterpret_cast<char*>(dst.get()), size);
    }
    MCWireReader r(data, len);
    uint16_t a = 0;
    char name[8];
    float f = 0;
    r.u16(a);
    r.string(name, sizeof(name));
    r.f32(f);
}

void decodeWith(MCCClass& cls, MCPacket& pk)
{
    for (int len : k_lengths) {
        auto param = exactBuffer(len);
        cls.parseResp(pk, param.get(), len);
        for (int id = 0; id <= 10; ++id) {
            auto dst = exactBuffer(len);
            cls.respGetAttrib(pk, static_cast<uint8_t>(id), dst.get(), len);
            cls.respGetAttrib(pk, static_cast<uint8_t>(id), nullptr, len);
            cls.respExecute(pk, static_cast<uint8_t>(id), dst.get(), len);
        }
        auto dst = exactBuffer(len);
        cls.getU8(pk, nullptr, dst.get(), len);
        cls.getU16(pk, nullptr, dst.get(), len);
        cls.getU32(pk, nullptr, dst.get(), len);
    }
    cls.respSetAttrib(pk, 1);
    cls.respGetObjCopy(pk);
    cls.respSetObjCopy(pk);
    uint16_t value = 0;
    cls.respService6(pk, &value);
    cls.respReset(pk);
    uint8_t inst = 0;
    cls.respCreateInst(pk, &inst);
    cls.respDestroyInst(pk);
    for (int room : {0, 1, 2, 255}) {
        uint8_t num = 0;
        auto classes = exactBuffer(room);
        auto insts = exactBuffer(room);
        cls.respGetInstList(pk, &num, classes.get(), insts.get(), room);
    }
}

void decoders(MCPacket& pk)
{
    uint8_t err = 0;
    MCPacketAsm::getNAKCode(pk, &err);

    MCTimestamp configObj;
    MCCConfigClass config(53, &configObj, 2);
    MCCDAQClass daq(54, nullptr, 1);
    MCCDAQClass plainDaq;
    MCCSupervisorClass supervisor;
    MCCConnectionClass connection(4);
    MCCIdentityClass identity(1);
    MCCClass* const classes[] = {&config, &daq, &plainDaq, &supervisor, &connection, &identity};
    for (MCCClass* cls : classes)
        decodeWith(*cls, pk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    const int n = static_cast<int>(size);

    // The bytes as an object's packet form, in a buffer of exactly their size.
    {
        std::vector<uint8_t> form(data, data + size);
        objectForms(form.empty() ? nullptr : form.data(), n);
    }

    // The bytes as a packet off the wire: a buffer of exactly their size (at least the smallest
    // packet), the announced length when the buffer holds it, else as many bytes as there are.
    const int capacity = n < 10 ? 10 : n;
    std::vector<uint8_t> buf(static_cast<size_t>(capacity), 0);
    if (size > 0)
        std::memcpy(buf.data(), data, size);
    MCPacket pk(buf.data(), capacity);
    const int announced = n >= 2 ? getBE16(data) : 0;
    if (pk.setLength(announced) != e_mcerrSuccess)
        pk.setLength(n - 2);
    globalChecksum16().calculate(pk.getBody(), pk.getBodyLength());
    decoders(pk);
    return 0;
}
