// Layout bytes in, a widget tree (or nothing) out: the bytes are read as a screen file of
// areas, as a layout and as a theme file, and the trees built are updated once and freed.
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/actions/UIActionList.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "platform/ui/widgets/Widget.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
int Handler(CWidget*, TorvelContext) { return 1; }

class FuzzResources : public IUIResourceManager {
public:
    int AddRefSurface(CTorvelSurface*) override { return 0; }
    int ReleaseSurface(CTorvelSurface**) override { return 0; }
    int AddRefFont(IUIFont*) override { return 0; }
    int ReleaseFont(IUIFont**) override { return 0; }
    IUISound* GetSound(const CTorvelString&, int, int) override { return nullptr; }
    int ReleaseSound(IUISound**) override { return 0; }
};

// Every file name reads the fuzzer's bytes, so imports lead back into the same input.
class FuzzApplication : public IUIApplication, public IUILoaderServices {
public:
    FuzzApplication(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
    CTorvelString GetLanguageString(int) override { return CTorvelString(L"text"); }
    int GetLanguageTextFlags() override { return 0; }
    void Vibrate(int) override {}
    CQuorTheme* GetTheme() override { return theme; }
    IUIResourceManager* GetResourceManager() override { return &m_resources; }
    ITorvelApplication* GetShell() override { return nullptr; }

    uint8_t* ReadFile(const CTorvelString&, int* length) override
    {
        if (m_bytes.empty()) return nullptr;
        uint8_t* out = new uint8_t[m_bytes.size()];
        std::memcpy(out, m_bytes.data(), m_bytes.size());
        *length = static_cast<int>(m_bytes.size());
        return out;
    }
    CTorvelSurface* GetSurface(const CTorvelString&) override { return nullptr; }
    IUIFont* GetFont(const CTorvelString&) override { return nullptr; }
    int OpenPack(const CTorvelString&, int, int) override { return 1; }
    CTorvelString GetDeviceOS() override { return CTorvelString(L"linux"); }
    void GetSettingsPath(CTorvelString& result, const CTorvelString& name) override
    {
        result = name;
    }
    void MakeExePath(CTorvelString& result, const CTorvelString& name) override { result = name; }
    ITorvelGraphicsContext* GetGraphicsContext() override { return nullptr; }

    CQuorTheme* theme = nullptr;

private:
    std::vector<uint8_t> m_bytes;
    FuzzResources m_resources;
};

void Exercise(CWidget* root)
{
    if (!root) return;
    // A child that fails its step keeps its last state.
    (void)root->Update(0.1f);
    root->DispatchPointerDown(1, 10, 10);
    root->DispatchPointerUp(1, 10, 10);
    // A child that fails its step keeps its last state.
    (void)root->Update(0.1f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    FuzzApplication app(data, size);
    CQuorTheme theme;
    theme.Load(&app, CTorvelString(L"fuzz"));
    app.theme = &theme;

    UIActionList sequences;
    UIActionRegistry registry;
    registry.SetSequenceList(&sequences);
    registry.Register(CTorvelString(L"click"), {Handler, 0}, 1);

    CGameXMLLoader screens;
    screens.Setup(&app, &registry, nullptr);
    if (screens.Load(CTorvelString(L"screen.xml")) == 1) {
        CWidget* first = screens.Build(800, 480, nullptr);
        Exercise(first);
        CWidget* second = first ? screens.Build(480, 800, first) : nullptr;
        Exercise(second);
        if (second) {
            second->Shutdown();
            delete second;
        }
    }
    screens.Release();

    CWidget* root = new CWidget;
    CRect rect;
    rect.Set(0, 0, 800, 480);
    // A widget starts whatever it is given.
    (void)root->Init(&app, app.GetResourceManager(), rect);
    CUIXMLLoader loader;
    (void)loader.Load(&app, &registry, nullptr, root, nullptr,
                      nullptr); // the input decides; only a crash is a finding
    loader.LoadAndParse(CTorvelString(L"layout.xml"));
    loader.Finish();
    Exercise(root);
    sequences.AdvanceAll(1.0f);
    root->Shutdown();
    delete root;
    sequences.FreeAll();
    theme.Clear();
    return 0;
}
