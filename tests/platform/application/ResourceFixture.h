#pragma once
// Packs made for the resource manager's tests with the pack tool's writer, from files
// written into the test's scratch folder, and a manager whose executable folder and screen
// are the test's.
#include <gtest/gtest.h>
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorResourceManager.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tools/tvp/TvpPackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

inline std::string ScratchPath(const std::string& name)
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return std::string(dir ? dir : ".") + "/" + name;
}

inline void WriteScratch(const std::string& name, const std::string& bytes)
{
    std::ofstream out(ScratchPath(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// A PNG of width x height in one colour, written into the scratch folder.
inline void WritePng(const std::string& name, int width, int height, uint32_t argb)
{
    static FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{width, height, 0, 7, 0, 0};
    EXPECT_EQ(s.Create(&host, &desc), TE_OK);
    EXPECT_EQ(s.Fill(argb, nullptr), TE_OK);
    EXPECT_EQ(s.SaveImage(CTorvelString(ScratchPath(name).c_str())), TE_OK);
    s.Destroy();
}

// entries: {entry name in the pack, scratch file to read}
inline bool MakePack(const std::string& pack,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<TvpSource> sources;
    for (const auto& e : entries) sources.push_back({e.first, ScratchPath(e.second)});
    std::string error;
    return CTvpPackWriter::Write(ScratchPath(pack), sources, &error);
}

// The executable's folder is the scratch folder; the screen's smaller side is set by the
// test; every pack name opened is recorded.
class CTestResourceManager : public CQuorResourceManager {
public:
    explicit CTestResourceManager(int side = 480) : CQuorResourceManager(&m_host), m_side(side)
    {
        EXPECT_EQ(TE_OK, Init(&m_host, nullptr));
    }
    int ScreenSide() override { return m_side; }
    CTorvelString ExePath(const CTorvelString& name) override
    {
        char buffer[1024];
        name.ToUtf8(buffer, sizeof buffer);
        return CTorvelString(ScratchPath(buffer).c_str());
    }
    int OpenPack(const CTorvelString& name, int fullPath, int group) override
    {
        char buffer[1024];
        name.ToUtf8(buffer, sizeof buffer);
        m_opened.push_back(buffer);
        return CQuorResourceManager::OpenPack(name, fullPath, group);
    }
    void SetSide(int side) { m_side = side; }
    void SetSoundEngine(CTorvelSoundEngine* engine) { EXPECT_EQ(TE_OK, Init(&m_host, engine)); }

    FakeGraphicsHost m_host;
    int m_side;
    std::vector<std::string> m_opened;
};

inline CTorvelString Name(const char* text) { return CTorvelString(text); }
