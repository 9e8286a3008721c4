#pragma once
// The platform application as the tests start it: over a folder of the test's scratch space
// that stands for the executable's, holding links to the packs the build made and a settings
// file of an 800 x 480 window that names the lobby; links go to a recording device.
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/device/QuorRecordingDeviceBackend.h"
#include "tests/platform/application/ResourceFixture.h"
#include "tests/support/TestText.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_application {
using ::Narrow;
} // namespace test_application

// The scratch folder made afresh with links to the build's packs, but for those named in
// `own`, which the test writes itself.
inline void LinkBuiltPacks(const std::string& folder, const std::vector<std::string>& own = {})
{
    namespace fs = std::filesystem;
    const fs::path dir = ScratchPath(folder);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(fs::path(THORNET_BINARY_DIR) / "bin")) {
        if (entry.path().extension() != ".tvp") continue;
        bool skip = false;
        for (const std::string& o : own) skip = skip || entry.path().filename() == o;
        if (!skip) fs::create_symlink(entry.path(), dir / entry.path().filename());
    }
}

// A file of the test's own in place of the folder's link to the built one: copying over the
// link would write through it into the build's bin, under every other test that reads it.
inline void CopyInPlaceOfLink(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
}

// The settings of the test's window and of the lobby on 127.0.0.1 at this port; `network`
// holds further lines of that section.
inline void WriteTestSettings(const std::string& folder, int port, const std::string& network = "")
{
    WriteScratch(folder + "/settings.txt",
                 "[GRAPHICS]\nresx=800\nresy=480\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\n"
                 "port=" +
                     std::to_string(port) + "\n" + network);
}

// The application over a scratch folder of its own, which stands for the executable's.
class CTestApplication : public CQuorHallixApplication {
public:
    explicit CTestApplication(const std::string& folder) : m_folder(folder)
    {
        SetExeFolder(CTorvelString(ScratchPath(folder).c_str()));
        SetTitle(CTorvelString("Thornet"));
    }
    // As after a start-up whose OnCreate succeeded.
    void SetCreatedForTest() { m_createdPlatform = 1; }
    // Links go to a recorder, never to the machine's browser; the device keeps the
    // identifier the start gave it.
    CQuorRecordingDeviceBackend* UseRecordingDevice()
    {
        auto* backend = new CQuorRecordingDeviceBackend;
        const CTorvelString imei = m_device ? m_device->GetInfo().imei : CTorvelString();
        delete m_device;
        m_device = new CQuorDevice(backend);
        EXPECT_EQ(TE_OK, m_device->Init(this));
        m_device->GetInfo().imei = imei;
        backend->ClearCalls();
        return backend;
    }
    const std::string m_folder;
};
