// A table of command-builder cases run against one protocol class: each row's result and, on
// success, the whole packet it built.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "marncomm/McTestPackets.h"
#include "marncomm/client/MCCClass.h"

enum class CommandKind { Get, Set, Exec, Reset };

struct CommandCase {
    const char* what;
    CommandKind kind;
    uint8_t id;
    bool inst;
    Bytes value;  // native bytes of the value or parameter
    uint8_t code;
    Bytes wire;
};

// A set without a value still passes a pointer (to zeros), so that only its length is wrong.
inline void expectCommands(MCCClass& cls, std::span<const CommandCase> cases)
{
    for (const CommandCase& c : cases) {
        TestCommand cmd;
        const uint8_t spare[4] = {0, 0, 0, 0};
        const void* value = c.value.empty() ? nullptr : c.value.data();
        const int len = static_cast<int>(c.value.size());
        uint8_t code = 0;
        switch (c.kind) {
        case CommandKind::Get:
            code = cls.cmdGetAttrib(cmd.pk(), c.id, c.inst);
            break;
        case CommandKind::Set:
            code = cls.cmdSetAttrib(cmd.pk(), c.id, value == nullptr ? spare : value, len, c.inst);
            break;
        case CommandKind::Exec:
            code = cls.cmdExecute(cmd.pk(), c.id, value, len, c.inst);
            break;
        case CommandKind::Reset:
            code = cls.cmdReset(cmd.pk(), c.inst);
            break;
        }
        EXPECT_EQ(c.code, code) << c.what;
        if (c.code == e_mcerrSuccess) {
            EXPECT_EQ(hex(c.wire), hex(cmd.wire())) << c.what;
        }
    }
}
