// FindSurface and ReadFile among 5,000 cached names, beside the same lookups in a
// std::unordered_map keyed by the names.
#include <benchmark/benchmark.h>

#include "bench/support/BenchRatio.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorResourceManager.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tools/tvp/TvpPackWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {
// Measures name lookups in CQuorResourceManager beside std::unordered_map on the same 5,000 names.
// One shared fixture fills both sides with surfaces and with small text entries, the manager
// reading the latter from a pack written to a temporary folder. The four benchmarks walk the names
// in the same order, and the ratios at the end pair each manager lookup with its map counterpart.
constexpr int kNames = 5000;

// Pads the number to four digits: 7 with "txt" gives "item0007.txt".
std::string NameOf(int i, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "item%04d.%s", i, extension);
    return name;
}

// The host is declared before the manager that takes its address, so it is built first and
// destroyed last. Names are kept in both string types beforehand, so no timed loop has to convert
// one.
struct Fixture {
    FakeGraphicsHost host;
    CQuorResourceManager manager{&host};
    std::vector<CTorvelString> names, files;
    std::unordered_map<std::string, CTorvelSurface*> surfaceMap;
    std::unordered_map<std::string, std::string> fileMap;
    std::vector<std::string> plainNames, plainFiles;
    std::string folder;

    Fixture()
    {
        if (manager.Init(&host, nullptr) != TE_OK) std::fprintf(stderr, "no resource manager\n");
        char dir[] = "/tmp/resource_lookup_bench_XXXXXX";
        folder = mkdtemp(dir) ? dir : "/tmp";
        std::vector<TvpSource> sources;
        for (int i = 0; i < kNames; ++i) {
            CTorvelSurface* s = new CTorvelSurface;
            TorvelSurfaceDesc desc{1, 1, 0, 7, 0, 0};
            // Setting up: a step that fails shows in the timings, which are all the bench reports.
            (void)s->Create(&host, &desc);
            names.push_back(CTorvelString(NameOf(i, "png").c_str()));
            plainNames.push_back(NameOf(i, "png"));
            if (!manager.AddSurface(names.back(), s)) std::fprintf(stderr, "a surface not taken\n");
            surfaceMap[plainNames.back()] = s;

            const std::string file = NameOf(i, "txt");
            const std::string path = folder + "/" + file;
            std::ofstream(path) << "entry " << i;
            // The pack entry carries the "data/" prefix, while the lookups ask for the bare file
            // name.
            sources.push_back({"data/" + file, path});
            files.push_back(CTorvelString(file.c_str()));
            plainFiles.push_back(file);
            // Must stay the same text as the file written above, so that both reads deliver equal
            // content.
            fileMap[file] = "entry " + std::to_string(i);
        }
        std::string error;
        CTvpPackWriter::Write(folder + "/files.tvp", sources, &error);
        if (!manager.OpenPack(CTorvelString((folder + "/files.tvp").c_str()), 1, 0))
            std::fprintf(stderr, "the pack did not open: ReadFile measures misses\n");
    }
    ~Fixture()
    {
        // The manager lets go of its resources before the folder holding its pack is removed.
        manager.UnloadAll();
        std::filesystem::remove_all(folder);
    }
};

Fixture& TheFixture()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so the setup is
    // not measured.
    static Fixture f;
    return f;
}

void FindSurface(benchmark::State& state)
{
    Fixture& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        CTorvelSurface* s = f.manager.FindSurface(f.names[i]);
        benchmark::DoNotOptimize(s);
        // Wraps from 4999 to 0 with a compare, which costs the loop less than a division would.
        if (++i == kNames) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void UnorderedMapFind(benchmark::State& state)
{
    Fixture& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        auto it = f.surfaceMap.find(f.plainNames[i]);
        benchmark::DoNotOptimize(it);
        if (++i == kNames) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void ReadFile(benchmark::State& state)
{
    Fixture& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        uint8_t* bytes = nullptr;
        benchmark::DoNotOptimize(f.manager.ReadFile(f.files[i], &bytes));
        // The buffer belongs to the caller, so its release is part of the measured time; on a miss
        // that leaves it null, delete[] does nothing.
        delete[] bytes;
        if (++i == kNames) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void UnorderedMapRead(benchmark::State& state)
{
    Fixture& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        auto it = f.fileMap.find(f.plainFiles[i]);
        // Allocates and copies as a file read has to, plus a closing zero: "entry 7" takes 8
        // bytes. The iterator needs no check because every name in plainFiles was also put into
        // fileMap.
        uint8_t* bytes = new uint8_t[it->second.size() + 1];
        std::copy(it->second.begin(), it->second.end(), bytes);
        bytes[it->second.size()] = 0;
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
        if (++i == kNames) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(FindSurface);
BENCHMARK(UnorderedMapFind);
BENCHMARK(ReadFile);
BENCHMARK(UnorderedMapRead);

// The strings must match the registered function names, the measured benchmark first and its
// baseline second.
const bool kRatios[] = {
    ThornetBenchRatio("FindSurface among 5,000 names / std::unordered_map find", "FindSurface",
                      "UnorderedMapFind", 0),
    ThornetBenchRatio("ReadFile among 5,000 pack entries / std::unordered_map find and copy",
                      "ReadFile", "UnorderedMapRead", 0),
};
} // namespace
