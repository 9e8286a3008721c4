// A small screen built in code and drawn onto a software surface.
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/layouts/Alignment.h"
#include "platform/ui/layouts/RatioDivider.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kBlue = 0xff0000ffu, kRed = 0xffff0000u, kGreen = 0xff00ff00u,
                   kYellow = 0xffffff00u, kWhite = 0xffffffffu, kBlack = 0xff000000u;

// Alpha blending may lose one step of a channel.
bool NearColour(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

CImageWidget* Solid(CWidget* parent, const char* name, const CRect& rect, uint32_t colour)
{
    CImageWidget* image = Make<CImageWidget>(parent, name, rect);
    image->SetImage(NewSurface(4, 4, colour));
    return image;
}
} // namespace

TEST(ScreenPixels, TreeOfLayoutsImagesAndButtonDrawsWhereItShould)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 200, 100));
    TreeOwner owner{root};
    Solid(root, "background", R(0, 0, 200, 100), kBlue);

    // Left half: a ratio split, green on top of a quarter, yellow below.
    CRatioDivider* split = Make<CRatioDivider>(root, "split", R(0, 0, 100, 100));
    split->SetOrientation(1);
    split->SetRatio(0.25f);
    Solid(split, "top", R(0, 0, 1, 1), kGreen);
    Solid(split, "bottom", R(0, 0, 1, 1), kYellow);

    // Right half: a centred button showing red; its white child sticks out and is clipped
    // to the button.
    CAlignment* anchor = Make<CAlignment>(root, "anchor", R(100, 0, 200, 100));
    anchor->SetFlags(CAlignment::H_CENTER | CAlignment::V_CENTER);
    CButton* button = Make<CButton>(anchor, "button", R(0, 0, 40, 20));
    button->SetImage(NewSurface(4, 4, kRed));
    Solid(button, "flash", R(30, 10, 80, 60), kWhite);

    // A hidden image and an image whose blend alpha is 0 draw nothing.
    Solid(root, "hidden", R(0, 0, 200, 100), kBlack)->SetVisible(0);
    Solid(root, "invisible", R(0, 0, 200, 100), kBlack)->SetBlendColour(0x00ffffffu);

    EXPECT_EQ(TE_OK, root->Update(0.016f));
    CTorvelSurface* screen = NewSurface(200, 100, 0xff202020u);
    screen->SetClipRect(nullptr);
    ASSERT_EQ(root->Render(screen), 1);

    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {10, 10, kGreen},  {90, 24, kGreen},  {10, 25, kYellow}, {50, 99, kYellow},
        {110, 5, kBlue},   {199, 99, kBlue},  {131, 41, kRed},   {150, 49, kRed},
        {165, 55, kWhite}, {169, 59, kWhite}, {175, 55, kBlue},  {165, 65, kBlue},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const uint32_t got = screen->GetPixel(p.x, p.y);
        EXPECT_TRUE(NearColour(got, p.colour)) << std::hex << got << " for " << p.colour;
    }
    screen->Destroy();
    delete screen;
}
