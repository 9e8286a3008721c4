// The engine's MD5 beside OpenSSL's on the same inputs: a 64-byte message (link checks) and
// a 1 MiB one (data packs).
#include "bench/support/BenchRatio.h"
#include "engine/runtime/MD5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Returns size pseudo-random bytes, the same on every run. Inputs up to 64 bytes share one buffer
// and larger ones another, each refilled only when the wanted size changes. Asking for a different
// size in the same buffer changes what an earlier reference sees.
const std::vector<uint8_t>& Input(size_t size)
{
    static std::vector<uint8_t> small, large;
    std::vector<uint8_t>& v = size <= 64 ? small : large;
    if (v.size() != size) {
        v.resize(size);
        uint32_t x = 0x12345678;
        for (auto& b : v) {
            x = x * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat in short
            // cycles: the lowest merely alternates.
            b = static_cast<uint8_t>(x >> 24);
        }
    }
    return v;
}

void BM_CMD5(benchmark::State& state)
{
    const auto& data = Input(static_cast<size_t>(state.range(0)));
    CMD5 md5;
    for (auto _ : state) {
        md5.DigestBuffer(data.data(), static_cast<unsigned>(data.size()));
        benchmark::DoNotOptimize(md5.Digest()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSSL_MD5(benchmark::State& state)
{
    const auto& data = Input(static_cast<size_t>(state.range(0)));
    // Fetched once, outside the loop, so looking up the algorithm is not timed.
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!md || !ctx) {
        state.SkipWithError("OpenSSL has no MD5 here");
    } else {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        for (auto _ : state) {
            // Final ends the digest, so each round needs a new Init, while ctx itself is reused.
            EVP_DigestInit_ex(ctx, md, nullptr);
            EVP_DigestUpdate(ctx, data.data(), data.size());
            EVP_DigestFinal_ex(ctx, digest, &length);
            benchmark::DoNotOptimize(digest[0]);
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    }
    // Reached on failure too: both calls accept null.
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
}

// Both must agree before their speeds mean anything.
void BM_SameDigest(benchmark::State& state)
{
    const auto& data = Input(static_cast<size_t>(state.range(0)));
    CMD5 md5;
    md5.DigestBuffer(data.data(), static_cast<unsigned>(data.size()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    if (length != 16 || std::memcmp(digest, md5.Digest(), 16) != 0)
        state.SkipWithError("digests differ");
    // The comparison above runs once; this loop only gives the library its iterations and is not
    // entered after SkipWithError.
    for (auto _ : state) benchmark::DoNotOptimize(length);
}

} // namespace

// The library appends the argument to the name, so 1 << 20 becomes the /1048576 used in the ratios
// below.
BENCHMARK(BM_SameDigest)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_CMD5)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_MD5)->Arg(64)->Arg(1 << 20);

namespace {

const bool kRatios[] = {
    ThornetBenchRatio("MD5 of 1 MiB / OpenSSL", "BM_CMD5/1048576", "BM_OpenSSL_MD5/1048576", 1.05),
    ThornetBenchRatio("MD5 of 64 bytes / OpenSSL", "BM_CMD5/64", "BM_OpenSSL_MD5/64", 0),
};

} // namespace
