// Cost of the protocol's packet work per packet, beside a plain memcpy of the same bytes:
// building and assembling a command in place in a caller's buffer, and accepting and decoding a
// response. Counters: ns_per_packet, memcpy_ns_per_packet and ratio_vs_memcpy.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "marncomm/client/MCCDAQClass.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs op once per iteration, then as many memcpy calls of bytes bytes, and reports both costs.
template <class Op>
void measureAgainstMemcpy(benchmark::State& state, int bytes, Op op)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        op();
    const double opNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();

    const int64_t iterations = state.iterations();
    // The size is opaque to the compiler, as a received length is to the link.
    size_t size = static_cast<size_t>(bytes);
    benchmark::DoNotOptimize(size);
    std::vector<uint8_t> src(static_cast<size_t>(bytes), 0x5A);
    std::vector<uint8_t> dst(static_cast<size_t>(bytes), 0);
    const Clock::time_point copyStart = Clock::now();
    for (int64_t i = 0; i < iterations; ++i) {
        std::memcpy(dst.data(), src.data(), size);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    const double copyNs = std::chrono::duration<double, std::nano>(Clock::now() - copyStart).count();

    const double perPacket = opNs / static_cast<double>(iterations);
    const double copyPerPacket = copyNs / static_cast<double>(iterations);
    state.counters["ns_per_packet"] = perPacket;
    state.counters["memcpy_ns_per_packet"] = copyPerPacket;
    state.counters["ratio_vs_memcpy"] = copyPerPacket > 0 ? perPacket / copyPerPacket : 0;
    state.counters["wire_bytes"] = bytes;
    state.SetBytesProcessed(iterations * bytes);
}

MCDataIntegrity* integrityOf(const benchmark::State& state)
{
    return state.range(0) != 0 ? static_cast<MCDataIntegrity*>(&globalChecksum16()) : nullptr;
}

// Set the DAQ sample period: a 4-byte attribute command, 14 bytes on the wire.
void BM_BuildSetAttribCommand(benchmark::State& state)
{
    MCCDAQClass daq;
    daq.setConnInst(3);
    daq.setDataIntegrity(integrityOf(state));
    uint8_t buf[64];
    MCPacket cmd(buf, sizeof(buf));
    uint32_t period = 1000;
    daq.cmdSetAttrib(cmd, e_mccdaqSamplePeriod, &period, 4, false);
    measureAgainstMemcpy(state, cmd.getWireLength(), [&] {
        ++period;
        benchmark::DoNotOptimize(daq.cmdSetAttrib(cmd, e_mccdaqSamplePeriod, &period, 4, false));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_BuildSetAttribCommand)->ArgName("checksum16")->Arg(0)->Arg(1);

// The client's identity ("QTX2 GUI") as an object copy: 36 bytes on the wire.
void BM_BuildSetObjCopyCommand(benchmark::State& state)
{
    MCCIdentityClass identity(2);
    identity.setConnInst(3);
    identity.setDataIntegrity(integrityOf(state));
    MCT_Identity rec{};
    rec.idWord1 = 1;
    rec.idWord2 = 1;
    std::strcpy(rec.name, "QTX2 GUI");
    rec.versionMajor = 3;
    rec.versionMinor = 6;
    rec.build = 20210420;
    rec.idPair2 = 1;
    rec.idByte7 = 2;
    identity.getIdentityObj().setAttr(rec);
    uint8_t buf[512];
    MCPacket cmd(buf, sizeof(buf));
    identity.cmdSetObjCopy(cmd);
    measureAgainstMemcpy(state, cmd.getWireLength(), [&] {
        benchmark::DoNotOptimize(identity.cmdSetObjCopy(cmd));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_BuildSetObjCopyCommand)->ArgName("checksum16")->Arg(0)->Arg(1);

// A received get-attribute reply of the sample period: accept the length, verify the check word,
// decode into the class record and the caller's variable.
void BM_DecodeGetAttribResponse(benchmark::State& state)
{
    MCCDAQClass daq;
    MCDataIntegrity* integrity = integrityOf(state);
    uint8_t buf[64] = {0x00, 0x0C, 3, 3, 1, 5, 0, 4, 0x00, 0x00, 0x03, 0xE8};
    MCPacket resp(buf, sizeof(buf));
    resp.setLength(12);
    const uint16_t check = static_cast<uint16_t>(integrity ? integrity->calculate(resp.getBody(), 10) : 0);
    buf[12] = static_cast<uint8_t>(check >> 8);
    buf[13] = static_cast<uint8_t>(check);
    uint32_t value = 0;
    measureAgainstMemcpy(state, 14, [&] {
        resp.setLength(12);
        const int sum = integrity ? integrity->calculate(resp.getBody(), resp.getBodyLength()) : 0;
        benchmark::DoNotOptimize(sum == resp.getIntegrity());
        benchmark::DoNotOptimize(daq.respGetAttrib(resp, e_mccdaqSamplePeriod, &value, sizeof(value)));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_DecodeGetAttribResponse)->ArgName("checksum16")->Arg(0)->Arg(1);

// The host's identity ("ABC") as an object copy reply, 31 bytes, decoded through the dispatcher.
void BM_DecodeObjCopyResponse(benchmark::State& state)
{
    MCCIdentityClass host(1);
    uint8_t buf[64] = {0x00, 0x1D, 3,    3,    4,    2,    1,    0,    0x00, 0x01, 0x00,
                       0x01, 0x41, 0x42, 0x43, 0x00, 0x00, 0x03, 0x00, 0x06, 0x01, 0x34,
                       0x62, 0xF4, 0x00, 0x00, 0x00, 0x01, 0x02, 0,    0};
    MCPacket resp(buf, sizeof(buf));
    measureAgainstMemcpy(state, 31, [&] {
        resp.setLength(29);
        benchmark::DoNotOptimize(host.parseResp(resp, nullptr, 0));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_DecodeObjCopyResponse);

}  // namespace
