/*
 * Answers the loader's requests from containers that a test fills beforehand, so layouts can be
 * built without a real application behind them. Names arrive as engine strings and are narrowed to
 * serve as map keys. File reads look in the in-memory files first and then in the packs, in the
 * order they were opened. Requests to read a file or open a pack are recorded even when they fail,
 * so a test can check what was tried. Opened packs belong to this object and live as long as it
 * does.
 */
#pragma once
// An application for the loader tests: in-memory files, packs opened from disk, named
// surfaces and fonts from the fake resource manager, a device name, two folders and an
// optional theme.
#include "engine/runtime/TorvelMediaPack.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/UILoaderServices.h"
#include "tests/support/FakeUIServices.h"
#include "tests/support/TestText.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class CFakeLoaderApplication : public CFakeUIApplication, public IUILoaderServices {
public:
    // Base classes are constructed before members, so the base gets the address of `resources`
    // before that object exists. It may store the pointer but must not use it in its constructor.
    CFakeLoaderApplication() : CFakeUIApplication(&resources) {}
    ~CFakeLoaderApplication() override
    {
        for (CTorvelMediaPack* pack : packs) delete pack;
    }

    void AddFile(const std::string& name, const std::string& text) { files[name] = text; }
    // Every file of the test's layout folder, by its base name.
    void AddLayouts()
    {
        const std::filesystem::path dir =
            std::filesystem::path(THORNET_SOURCE_DIR) / "tests/platform/ui/loader/layouts";
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files[entry.path().filename().string()] = text.str();
        }
    }

    CQuorTheme* GetTheme() override { return theme; }

    uint8_t* ReadFile(const CTorvelString& name, int* length) override
    {
        // Counted before the lookup, so failed reads show up too.
        ++reads[Narrow(name)];
        std::string bytes;
        auto it = files.find(Narrow(name));
        if (it != files.end()) {
            bytes = it->second;
        } else if (!FromPacks(name, &bytes)) {
            // `length` is left untouched on this path, so callers must test the pointer first.
            return nullptr;
        }
        // The caller receives a new[] array. The extra byte is neither set nor counted in the
        // length, so the content must be read by length and not as a terminated string.
        uint8_t* out = new uint8_t[bytes.size() + 1];
        std::memcpy(out, bytes.data(), bytes.size());
        *length = static_cast<int>(bytes.size());
        return out;
    }
    CTorvelSurface* GetSurface(const CTorvelString& path) override
    {
        return resources.GetSurface(Narrow(path));
    }
    IUIFont* GetFont(const CTorvelString& name) override
    {
        auto it = fonts.find(Narrow(name));
        if (it == fonts.end()) return nullptr;
        // Each font handed out carries a reference of its own, on top of the one the test's map
        // relies on.
        resources.AddRefFont(it->second);
        return it->second;
    }
    int OpenPack(const CTorvelString& path, int, int) override
    {
        // Recorded before the attempt, so the list shows the order of folders tried, including
        // those without the pack.
        opened.push_back(Narrow(path));
        auto pack = std::make_unique<CTorvelMediaPack>();
        // The unique_ptr deletes a pack that fails to open; only opened ones reach `packs`, which
        // the destructor frees.
        if (pack->Open(path, CTorvelString()) != 1) return 10;
        packs.push_back(pack.release());
        return 1;
    }
    CTorvelString GetDeviceOS() override { return CTorvelString(deviceOS.c_str()); }
    void GetSettingsPath(CTorvelString& result, const CTorvelString& fileName) override
    {
        result = CTorvelString((settingsDir + "/" + Narrow(fileName)).c_str());
    }
    void MakeExePath(CTorvelString& result, const CTorvelString& fileName) override
    {
        result = CTorvelString((exeDir + "/" + Narrow(fileName)).c_str());
    }
    ITorvelGraphicsContext* GetGraphicsContext() override { return context; }

    CFakeResourceManager resources;
    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;
    std::map<std::string, IUIFont*> fonts;
    std::vector<CTorvelMediaPack*> packs;
    std::vector<std::string> opened;
    std::string deviceOS = "Linux";
    std::string settingsDir = ".";
    std::string exeDir = ".";
    ITorvelGraphicsContext* context = nullptr;
    CQuorTheme* theme = nullptr;

private:
    // As the engine's packs find entries: the first whose name holds the one asked for.
    bool FromPacks(const CTorvelString& name, std::string* bytes)
    {
        for (CTorvelMediaPack* pack : packs) {
            const uint32_t size = pack->Locate(name, 0);
            // Size 0 means the pack lacks the entry, so an empty entry also counts as absent and
            // the search moves on.
            if (size == 0) continue;
            bytes->resize(size);
            // The read starts where Locate left the pack's file, so nothing may move that position
            // in between. A short read fails the whole lookup without trying later packs.
            return pack->GetFile()->Read(bytes->data(), static_cast<int>(size)) ==
                   static_cast<int>(size);
        }
        return false;
    }
};
