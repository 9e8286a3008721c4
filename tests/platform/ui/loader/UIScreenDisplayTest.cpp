// A layout with a page view, a slide area holding a grid and a running list, drawn through
// OpenGL ES under Xvfb and checked at a few pixels.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/ui/loader/GameXMLLoader.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/layouts/SlideArea.h"
#include "tests/platform/ui/loader/FakeLoaderApplication.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {
// Mesa unloads its driver with the last EGL display; loaded for good, the driver's lasting
// allocations stay reachable instead of showing up as leaks of an unknown module.
const bool g_driverKept = [] {
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return true;
    return false;
}();

const int W = 800;
const int H = 480;

// The shell with its window, and the loader's services over surfaces of plain colours
// named by colour.
class CScreenApplication : public ITorvelApplication {
public:
    void Render() override {}
};

class CScreenServices : public CFakeLoaderApplication {
public:
    explicit CScreenServices(CScreenApplication* shell) : m_shell(shell) {}
    CTorvelSurface* GetSurface(const CTorvelString& path) override
    {
        const std::string name = Narrow(path);
        if (!made.count(name)) {
            static const std::map<std::string, uint32_t> colours = {{"red", 0xffff0000u},
                                                                    {"green", 0xff00ff00u},
                                                                    {"blue", 0xff0000ffu},
                                                                    {"white", 0xffffffffu},
                                                                    {"yellow", 0xffffff00u}};
            auto it = colours.find(name);
            if (it == colours.end()) return nullptr;
            CTorvelSurface* s = new CTorvelSurface;
            TorvelSurfaceDesc d{8, 8, 0, 0, TE_SURFACE_TEXTURE, 0};
            if (s->Create(m_shell, &d) != 1) {
                delete s;
                return nullptr;
            }
            EXPECT_EQ(TE_OK, s->Fill(it->second, nullptr));
            resources.AddSurface(name, s);
            made[name] = s;
        }
        return resources.GetSurface(name);
    }
    ITorvelGraphicsContext* GetGraphicsContext() override { return m_shell->GetGraphicsContext(); }
    std::map<std::string, CTorvelSurface*> made;

private:
    CScreenApplication* m_shell;
};

std::vector<uint32_t> ReadBack()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
            out[static_cast<size_t>(y) * W + x] =
                0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    return out;
}
} // namespace

TEST(UIScreen, PagesGridAndRunningListDrawThroughOpenGLES)
{
    CScreenApplication shell;
    TorvelDisplayMode mode;
    shell.GetDefaultMode(mode);
    ASSERT_EQ(shell.CreateWindow(0, &mode), 1);
    ITorvelGraphicsContext* gl = shell.GetGraphicsContext();
    ASSERT_NE(gl, nullptr);
    ASSERT_EQ(gl->GetRenderer(), 1);
    ASSERT_EQ(gl->GetWidth(), W);
    {
        CScreenServices app(&shell);
        app.AddLayouts();
        CGameXMLLoader loader;
        loader.Setup(&app, nullptr, nullptr);
        ASSERT_EQ(loader.Load(CTorvelString(L"screen.xml")), 1);
        CWidget* root = loader.Build(W, H, nullptr);
        ASSERT_NE(root, nullptr);
        auto frame = [&](float seconds) {
            EXPECT_EQ(TE_OK, root->Update(seconds));
            gl->SetClipRect(nullptr);
            EXPECT_EQ(TE_OK, gl->Fill(0xff000000u, nullptr));
            root->Render(gl);
            return ReadBack();
        };
        auto at = [](const std::vector<uint32_t>& px, int x, int y) {
            return px[static_cast<size_t>(y) * W + x];
        };

        CRunningList* chat = CRunningList::Cast(root->FindChild(CTorvelString(L"chat"), -1));
        CSlideArea* scroller = CSlideArea::Cast(root->FindChild(CTorvelString(L"scroller"), -1));
        CPageView* pages = CPageView::Cast(root->FindChild(CTorvelString(L"pages"), -1));
        ASSERT_TRUE(chat && scroller && pages);

        std::vector<uint32_t> px = frame(0.0f); // the first update takes the templates
        ASSERT_NE(chat->GetTemplate(), nullptr);
        for (int i = 0; i < 3; ++i) chat->AddItem(chat->GetTemplate()->Clone());
        px = frame(0.016f);

        // Grid cells are 200 x 240 in two columns.
        EXPECT_EQ(at(px, 100, 120), 0xffff0000u);
        EXPECT_EQ(at(px, 300, 120), 0xff00ff00u);
        EXPECT_EQ(at(px, 300, 360), 0xffffffffu);
        // The list shrank to its bottom when the template was taken and grew up by each
        // item (60 high, gaps of 12): its top is at 480 - 24 - 3 * 72 = 240.
        EXPECT_EQ(chat->GetRect().top, 240);
        EXPECT_EQ(at(px, 600, 30), 0xff0000ffu);
        EXPECT_EQ(at(px, 600, 270), 0xffffff00u);
        EXPECT_EQ(at(px, 600, 306), 0xff0000ffu);
        EXPECT_EQ(at(px, 600, 414), 0xffffff00u);
        EXPECT_EQ(at(px, 600, 460), 0xff0000ffu);

        // Scrolled by one row: the second row shows at the top and the third below it.
        scroller->ScrollBy(0, 240);
        px = frame(0.016f);
        EXPECT_EQ(at(px, 100, 120), 0xff00ff00u);
        EXPECT_EQ(at(px, 300, 120), 0xffffffffu);
        EXPECT_EQ(at(px, 100, 360), 0xffff0000u);

        // The second page covers everything.
        ASSERT_NE(pages->Navigate(CTorvelString(L"second")), nullptr);
        px = frame(0.016f);
        px = frame(0.016f);
        EXPECT_EQ(at(px, 100, 120), 0xffffffffu);
        EXPECT_EQ(at(px, 600, 270), 0xffffffffu);
        pages->Navigate(CTorvelString(L":back"));
        px = frame(0.016f);
        EXPECT_EQ(at(px, 600, 270), 0xffffff00u);

        root->Shutdown();
        delete root;
        loader.Release();
    }
    shell.Close();
}
