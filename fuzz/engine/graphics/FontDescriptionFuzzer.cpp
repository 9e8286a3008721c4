// Bitmap font descriptions: the input is read as a font's XML file (its pages resolved beside
// it, where a small page image waits as "page.png"), and a text made of the input's last
// bytes is measured, wrapped and drawn onto a software surface with several flag sets.
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "tests/support/FakeGraphicsHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

namespace {

// A folder of its own with a 16 x 16 page of white squares.
std::string Folder(ITorvelGraphicsHost* host)
{
    static std::string folder;
    if (!folder.empty()) return folder;
    char pattern[] = "/tmp/font-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made ? made : "/tmp";
    CTorvelSurface page;
    TorvelSurfaceDesc d{16, 16, 0, 0, 0, 0};
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)page.Create(host, &d);
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)page.Fill(0, nullptr);
    for (int k = 0; k < 4; ++k) {
        CRect r{k * 4, k * 4, k * 4 + 3, k * 4 + 3};
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)page.Fill(0xFFFFFFFF, &r);
    }
    // Inputs are meant to be refused often; only a crash or an over-read counts here.
    (void)page.SaveImage(CTorvelString((folder + "/page.png").c_str()));
    page.Destroy();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeGraphicsHost host(TE_PIXEL_RGBA8888);
    const std::string folder = Folder(&host);
    const std::string path = folder + "/font.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CTorvelBitmapFont font;
    if (font.LoadFromFile(&host, CTorvelString(path.c_str()),
                          (size & 1) ? TE_FONT_KEEP_COLOR : 0) != 1) {
        return 0;
    }
    // The text: up to 64 of the last bytes, each a code unit.
    CTorvelString text;
    const size_t n = size < 64 ? size : 64;
    for (size_t i = size - n; i < size; ++i) text.AppendChar((char16_t)data[i]);
    text.Append(CTorvelString("A$COLOR=0xFF00FF00 B\nC"));

    CTorvelSurface target;
    TorvelSurfaceDesc d{64, 32, 0, 0, 0, 0};
    if (target.Create(&host, &d) != 1) return 0;
    const int flagSets[] = {0, TE_BLT_ALPHA,
                            (int)TE_TEXT_MULTILINE | (int)TE_BLT_CENTER_X | (int)TE_BLT_CENTER_Y,
                            (int)TE_TEXT_RIGHT | (int)TE_BLT_NOCLIP | (int)TE_TEXT_NO_COLOR_CODES,
                            (int)TE_TEXT_MULTILINE | (int)TE_BLT_ALPHA | (int)TE_BLT_NOCLIP};
    const CRect rects[] = {{0, 0, 64, 32}, {-20, -5, 30, 40}, {10, 10, 12, 12}};
    for (int flags : flagSets) {
        for (const CRect& r : rects) {
            font.DrawText(&r, &target, text, 0xFFFFFFFF, flags, nullptr);
            CRect m = r;
            font.MeasureText(&m, text);
            (void)font.MeasureWidth(text, flags);
            (void)font.WrapText(text, r.left, r.right, flags);
        }
    }
    target.Destroy();
    return 0;
}
