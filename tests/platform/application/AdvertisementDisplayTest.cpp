// A shown advertisement drawn by the application through OpenGL ES under an Xvfb of its own,
// from the packs the build made (the real ad-root.xml, its pictures and fonts) over a flat
// screen: the message
// arrives through the advertisement observer with the sample three-frame sheet, and the
// frames on the screen are read back at moments of the application's own time.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorAdvertisement.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorState.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int W = 800;
constexpr int H = 480;
// The middle block of each frame of the sheet, in the frame's own colour.
constexpr uint32_t kFrameColours[3] = {0xFFF28C1Au, 0xFF26B3A6u, 0xFF8C40D9u};
// The screen under the pop-up.
constexpr uint32_t kUnder = 0xFF6080A0u;
// Each frame shows this long.
constexpr int kFrameMs = 400;

std::string Scratch(const std::string& name)
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return std::string(s ? s : ".") + "/" + name;
}

void SavePng(const std::vector<uint32_t>& pixels, const std::string& name)
{
    FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{W, H, 0, 6, 0, 4};
    if (s.Create(&host, &desc) != 1) return;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s.SetPixel(x, y, pixels[size_t(y) * W + x]);
    EXPECT_EQ(s.SaveImage(CTorvelString(Scratch(name).c_str())), TE_OK);
    s.Destroy();
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

int Brightness(uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }

// What lies under the pop-up: one flat colour, in place of the intro.
class CBlankState : public IQuorState {
public:
    int Init(CQuorApplication* application) override
    {
        m_application = application;
        return TE_OK;
    }
    void Release() override {}
    int Enter() override { return 1; }
    void Leave() override {}
    int Update(float) override { return 1; }
    void Render() override
    {
        if (ITorvelGraphicsContext* gc = m_application->GetGraphicsContext()) {
            EXPECT_EQ(TE_OK, gc->Fill(kUnder, nullptr));
        }
    }

private:
    CQuorApplication* m_application = nullptr;
};

// Every frame counts a fixed step of time, so the moments do not depend on the machine.
class CAdDisplayApplication : public CQuorHallixApplication {
public:
    static constexpr uint32_t kStepMs = 20;

    void UpdateFrameTime() override
    {
        CQuorHallixApplication::UpdateFrameTime();
        m_frameDelta = float(kStepMs) / 1000.0f;
        m_elapsedMs += kStepMs;
    }
    void Render() override
    {
        CQuorHallixApplication::Render();
        if (m_adFrom == 0 || !IsAdvertisementVisible()) return;
        const uint32_t shown = m_elapsedMs - m_adFrom;
        for (int f = 0; f < 3; ++f)
            if (m_frames[f].empty() && shown >= uint32_t(f * kFrameMs + kFrameMs / 2))
                m_frames[f] = ReadBackFrame(W, H);
    }
    uint32_t m_elapsedMs = 0;
    uint32_t m_adFrom = 0;
    std::vector<uint32_t> m_frames[3];
};
} // namespace

TEST(AdvertisementDisplay, AShownAdIsDrawnWithItsFramesOverADimmedScreen)
{
    std::ifstream in(AD_SHEET_PNG, std::ios::binary);
    const std::string sheet(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(sheet.empty()) << AD_SHEET_PNG;

    std::unique_ptr<CAdDisplayApplication> owned(new CAdDisplayApplication);
    CAdDisplayApplication* app = owned.get();
    app->SetExeFolder(CTorvelString((std::string(THORNET_BINARY_DIR) + "/bin").c_str()));
    ASSERT_EQ(TE_OK, app->Start(0, 480, 800, nullptr));
    ASSERT_EQ(TE_OK, app->PushState(new CBlankState));
    app->GetStateAt(0)->RequestClose();
    for (int i = 0; i < 10; ++i) {
        app->Tick();
        TorvelSleep(int(CAdDisplayApplication::kStepMs));
    }
    const std::vector<uint32_t> before = ReadBackFrame(W, H);
    CTorvelIntArray times;
    for (int f = 0; f < 3; ++f) times.SetAt(f, kFrameMs);
    app->OnAdvertisement(CTorvelString("sample"), CTorvelString("https://ads.example/click"),
                         int(sheet.size()), sheet.data(), 10000, 5000, times,
                         CTorvelString("https://ads.example/ok"), CQuorAdvertisement::kFlagShow,
                         CTorvelString("Thornet: play now"), CTorvelString());
    ASSERT_NE(nullptr, app->GetAdvertisement());
    ASSERT_EQ(1, app->IsAdvertisementVisible());
    app->m_adFrom = app->m_elapsedMs;
    for (int i = 0; i < 200 && app->m_frames[2].empty(); ++i) {
        app->Tick();
        TorvelSleep(int(CAdDisplayApplication::kStepMs));
    }
    for (int f = 0; f < 3; ++f) ASSERT_FALSE(app->m_frames[f].empty()) << "frame " << f;
    SavePng(before, "before-ad.png");
    for (int f = 0; f < 3; ++f) SavePng(app->m_frames[f], "ad-frame" + std::to_string(f) + ".png");

    // Where the image sits: the middle of its widget.
    CWidget* root = app->GetAdvertisement()->GetRoot();
    ASSERT_NE(nullptr, root);
    CWidget* image = root->FindChild(CTorvelString("adimage"), -1);
    ASSERT_NE(nullptr, image);
    CRect r = image->GetRect();
    for (CWidget* p = image->GetParent(); p; p = p->GetParent()) {
        r.left += p->GetRect().left;
        r.top += p->GetRect().top;
        r.right += p->GetRect().left;
        r.bottom += p->GetRect().top;
    }
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const auto at = [](const std::vector<uint32_t>& px, int x, int y) {
        return px[size_t(y) * W + x];
    };
    // Each frame in turn at its own time, and only that frame.
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(f == g, Near(kFrameColours[g], at(app->m_frames[f], cx, cy), 16))
                << std::hex << at(app->m_frames[f], cx, cy);
    }
    // The screen around the panel is dimmed.
    for (const auto& p : {std::pair{10, 10}, std::pair{40, 240}, std::pair{790, 470}}) {
        EXPECT_TRUE(Near(kUnder, at(before, p.first, p.second), 8))
            << std::hex << at(before, p.first, p.second);
        EXPECT_LT(Brightness(at(app->m_frames[0], p.first, p.second)) * 10, Brightness(kUnder) * 7)
            << std::hex << at(app->m_frames[0], p.first, p.second);
    }
    // The panel is drawn around the image, and the title's text on it.
    EXPECT_GT(Brightness(at(app->m_frames[0], r.left - 8, cy)), 150)
        << std::hex << at(app->m_frames[0], r.left - 8, cy);
    int titleColours = 0;
    uint32_t last = 0;
    for (int x = r.left; x < r.left + 200; ++x) {
        const uint32_t c = at(app->m_frames[0], x, r.top - 30) & 0xF0F0F0;
        titleColours += c != last;
        last = c;
    }
    EXPECT_GT(titleColours, 10) << "no title text";
    KeepGLDriverLoaded();
    app->Close();
}
