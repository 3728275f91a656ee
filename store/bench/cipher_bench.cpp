// Throughput of the cipher suite on the sizes the system moves: pictures
// inside question HTML (Base64), files checked by CRC-32, and the short
// stored secrets (DES) as well as larger blocks.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "store/base64.h"
#include "store/crc32.h"
#include "store/des_cipher.h"

namespace {

std::string PseudoRandomBytes(size_t n) {
    std::string bytes(n, '\0');
    uint32_t state = 0x12345678u;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

void BM_Base64Encode(benchmark::State& state) {
    const std::string data = PseudoRandomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store::Base64Encode(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(64)->Arg(64 << 10)->Arg(4 << 20);

void BM_Base64Decode(benchmark::State& state) {
    const std::string text = store::Base64Encode(PseudoRandomBytes(static_cast<size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(store::Base64Decode(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(64)->Arg(64 << 10)->Arg(4 << 20);

void BM_Crc32(benchmark::State& state) {
    const std::string data = PseudoRandomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store::Crc32Bytes(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(64 << 10)->Arg(4 << 20);

// The yardstick for BM_Crc32: zlib's own call on the same data, whose speed
// the checksum is to stay within 1.5 times of.
void BM_ZlibCrc32(benchmark::State& state) {
    const std::string data = PseudoRandomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32_z(0L, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(64 << 10)->Arg(4 << 20);

// A whole encipher call: key schedule, padding and the blocks.
void BM_DesEncrypt(benchmark::State& state) {
    const std::string data = PseudoRandomBytes(static_cast<size_t>(state.range(0)));
    store::DesCipher cipher;
    for (auto _ : state) benchmark::DoNotOptimize(cipher.Encrypt(data, "12345678"));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesEncrypt)->Arg(16)->Arg(4 << 10)->Arg(64 << 10);

void BM_DesDecrypt(benchmark::State& state) {
    store::DesCipher cipher;
    const std::string data =
        cipher.Encrypt(PseudoRandomBytes(static_cast<size_t>(state.range(0))), "12345678");
    for (auto _ : state) benchmark::DoNotOptimize(cipher.Decrypt(data, "12345678"));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesDecrypt)->Arg(16)->Arg(4 << 10)->Arg(64 << 10);

}  // namespace
