// Image loading from memory, files and packs, the "_alpha" companion, requested sizes and
// saving. Every image is made here with gdk-pixbuf.
#include "tests/engine/graphics/TestSurface.h"
#include "engine/runtime/TorvelDataScrambler.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelString.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Painter = std::function<void(int x, int y, guchar* rgba)>;

// Builds an image by asking paint for each pixel, which starts as opaque black. The caller owns
// the result; Encode takes that reference over.
GdkPixbuf* MakePixbuf(int w, int h, bool alpha, const Painter& paint)
{
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            guchar px[4] = {0, 0, 0, 255};
            paint(x, y, px);
            // Rows are found through the rowstride because they can be padded: a 5 pixel RGB row
            // needs 15 bytes but may occupy 16. Copying n bytes drops the alpha when the image has
            // no such channel.
            std::memcpy(gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * n, px,
                        size_t(n));
        }
    return p;
}

// Compresses the pixbuf in memory and releases it, so p must not be used afterwards. The checks
// use EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Encode(GdkPixbuf* p, const char* type)
{
    gchar* data = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &data, &size, type, nullptr, nullptr));
    std::vector<uint8_t> out(data, data + size);
    g_free(data);
    g_object_unref(p);
    return out;
}

// The names are fixed, so a later run overwrites the files of an earlier one in the same folder.
std::string Scratch(const std::string& name)
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return (dir ? std::string(dir) : testing::TempDir()) + "/" + name;
}

// A failed ASSERT leaves only this function, not the calling test. Callers therefore wrap it in
// ASSERT_NO_FATAL_FAILURE or look at HasFatalFailure before they go on.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A PNG whose pixel (x, 0) is white with alpha {0, 128, 255, 64}[x] and row 1 red.
std::vector<uint8_t> AlphaPng()
{
    // PNG is lossless and stores the colour without multiplying it by alpha, so the tests can
    // expect exact values and see whether the loader premultiplies.
    return Encode(MakePixbuf(4, 2, true,
                             [](int x, int y, guchar* c) {
                                 static const guchar alpha[4] = {0, 128, 255, 64};
                                 c[0] = 255;
                                 c[1] = y ? 0 : 255;
                                 c[2] = y ? 0 : 255;
                                 c[3] = y ? 255 : alpha[x];
                             }),
                  "png");
}

// A flat grey without an alpha channel survives JPEG compression almost unchanged, which lets the
// tests name the alpha and colour they expect from it.
std::vector<uint8_t> Uniform(int w, int h, guchar grey, const char* type)
{
    return Encode(
        MakePixbuf(w, h, false, [grey](int, int, guchar* c) { c[0] = c[1] = c[2] = grey; }), type);
}

class ImageTest : public testing::Test {
protected:
    FakeGraphicsHost host;
    CTorvelSurface surface;
    // Runs before the members are destroyed, so the surface gives up its pixels while the host it
    // was created with still exists.
    ~ImageTest() override { surface.Destroy(); }
};

TEST_F(ImageTest, PngFromMemoryIsPremultipliedOn32BitFormats)
{
    const std::vector<uint8_t> png = AlphaPng();
    for (int format : {6, 7}) {
        SCOPED_TRACE(format);
        // The fields are set by position: the first two are the requested width and height, where
        // zero keeps the image's own, the fourth is the pixel format and the fifth the load flags.
        const TorvelImageLoadOptions options = {0, 0, 0, format, 0};
        // A surface that already has the image's size keeps its format, so without this the second
        // pass would still load into format 6.
        surface.Destroy();
        ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, png.data(), png.size(), &options),
                  TE_OK);
        EXPECT_EQ(surface.GetWidth(), 4);
        EXPECT_EQ(surface.GetPixelFormat(), format);
        EXPECT_EQ(surface.GetPixel(0, 0), 0x00000000u);
        // White at alpha 128 premultiplies to exactly 128 here. The companion image takes another
        // path, where 255 * 128 >> 8 gives 127.
        EXPECT_EQ(surface.GetPixel(1, 0), 0x80808080u);
        EXPECT_EQ(surface.GetPixel(2, 0), 0xFFFFFFFFu);
        EXPECT_EQ(surface.GetPixel(3, 1), 0xFFFF0000u);
    }
}

TEST_F(ImageTest, PngOn16BitAndPaletteSurfacesFillsTheAlphaPlane)
{
    const std::vector<uint8_t> png = AlphaPng();
    const TorvelImageLoadOptions rgb565 = {0, 0, 0, 4, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, png.data(), png.size(), &rgb565),
              TE_OK);
    ASSERT_NE(surface.GetAlphaPlane(), nullptr);
    EXPECT_EQ(surface.GetAlphaPlane()[1], 128);
    // The premultiplied 128 is cut to each field: 128 >> 3 is 16 and 128 >> 2 is 32. The pixel has
    // no room for alpha, which is why the plane holds it.
    EXPECT_EQ(surface.GetPixelRaw(1, 0), (16 << 11) | (32 << 5) | 16);
    // Red comes back as 31 << 3 = 0xF8 because the lost low bits are not filled in, while the
    // alpha of 255 is read from the plane.
    EXPECT_EQ(surface.GetPixel(3, 1), 0xFFF80000u);
    surface.Destroy();
    const TorvelImageLoadOptions palette = {0, 0, 0, 1, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, png.data(), png.size(), &palette),
              TE_OK);
    EXPECT_EQ(surface.GetPixelRaw(3, 1), 0xE0);
    // Entry 3 is pixel (3, 0), whose alpha is 64 in the PNG.
    EXPECT_EQ(surface.GetAlphaPlane()[3], 64);
}

TEST_F(ImageTest, RequestedSizeAndExistingSurfaces)
{
    const std::vector<uint8_t> jpg = Uniform(8, 6, 200, "jpeg");
    const TorvelImageLoadOptions half = {4, 3, 0, 7, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, jpg.data(), jpg.size(), &half),
              TE_OK);
    EXPECT_EQ(surface.GetWidth(), 4);
    EXPECT_EQ(surface.GetHeight(), 3);
    // The surface is still 4 x 3 from the load above; a load of another size replaces it without a
    // Destroy in between.
    const TorvelImageLoadOptions wide = {16, 0, 0, 7, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, jpg.data(), jpg.size(), &wide),
              TE_OK);
    EXPECT_EQ(surface.GetWidth(), 16) << "a zero height keeps the image's";
    EXPECT_EQ(surface.GetHeight(), 6);
    // Same size: the surface keeps its format whatever the options say.
    TestSurface keep(&host, 8, 6, 4);
    const TorvelImageLoadOptions other = {0, 0, 0, 7, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&keep, &host, jpg.data(), jpg.size(), &other), TE_OK);
    EXPECT_EQ(keep.GetPixelFormat(), 4);
    // The tolerance covers JPEG loss and the 5-bit red together: 200 survives as 25 << 3, but a
    // decoded 199 would drop to 24 << 3 = 192.
    EXPECT_NEAR(int((keep.GetPixel(3, 3) >> 16) & 0xFF), 200, 8);
    // Without options: the screen format.
    surface.Destroy();
    ASSERT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, jpg.data(), jpg.size(), nullptr),
              TE_OK);
    EXPECT_EQ(surface.GetPixelFormat(), 7);
}

TEST_F(ImageTest, MemoryErrors)
{
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Null data and a zero size are both refused as bad arguments, while bytes that do not decode
    // give TE_ERR_MEMORY.
    EXPECT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, nullptr, 10, nullptr),
              TE_ERR_ARGUMENT);
    EXPECT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, junk, 0, nullptr), TE_ERR_ARGUMENT);
    EXPECT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, junk, sizeof junk, nullptr),
              TE_ERR_MEMORY);
    EXPECT_EQ(surface.GetPixels(), nullptr);
    // A header claiming 100000 x 1000 pixels is refused before anything that size is made.
    uint8_t bmp[54] = {'B', 'M'};
    // BMP numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    auto put32 = [&bmp](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bmp[at + k] = uint8_t(v >> (8 * k));
    };
    // File size at 2, start of the pixels at 10, info header size at 14, width at 18 and height at
    // 22; below, one plane at 26 and 24 bits per pixel at 28. At 3 bytes a pixel the claimed image
    // would need 300 MB.
    put32(2, 54 + 300000);
    put32(10, 54);
    put32(14, 40);
    put32(18, 100000);
    put32(22, 1000);
    bmp[26] = 1;
    bmp[28] = 24;
    EXPECT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, bmp, sizeof bmp, nullptr),
              TE_ERR_MEMORY);
    std::vector<uint8_t> png = AlphaPng();
    // Half a PNG still has a valid header, so decoding starts and then runs out of data. Only
    // failure is required, not a particular code.
    png.resize(png.size() / 2);
    EXPECT_NE(CTorvelSurface::LoadFromMemory(&surface, &host, png.data(), png.size(), nullptr),
              TE_OK);
}

TEST_F(ImageTest, JpegFileWithAlphaCompanion)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(Scratch("tank.jpg"), Uniform(4, 4, 255, "jpeg")));
    // The companion is found by putting "_alpha" before the extension, and its grey becomes the
    // alpha of the main image.
    ASSERT_NO_FATAL_FAILURE(WriteFile(Scratch("tank_alpha.jpg"), Uniform(4, 4, 128, "jpeg")));
    const TorvelImageLoadOptions options = {0, 0, 0, 7, TE_LOAD_ALPHA_IMAGE};
    ASSERT_EQ(CTorvelSurface::LoadFromFile(&surface, &host,
                                           CTorvelString(Scratch("tank.jpg").c_str()), &options),
              TE_OK);
    const uint32_t c = surface.GetPixel(2, 2);
    EXPECT_EQ(c >> 24, 128u);
    EXPECT_EQ(c & 0xFF, 127u) << "255 x 128 >> 8";
    // The same on RGB565: a plane, and premultiplied fields.
    surface.Destroy();
    const TorvelImageLoadOptions rgb565 = {0, 0, 0, 4, TE_LOAD_ALPHA_IMAGE};
    ASSERT_EQ(CTorvelSurface::LoadFromFile(&surface, &host,
                                           CTorvelString(Scratch("tank.jpg").c_str()), &rgb565),
              TE_OK);
    ASSERT_NE(surface.GetAlphaPlane(), nullptr);
    EXPECT_EQ(surface.GetAlphaPlane()[5], 128);
    // The fields are scaled in their own precision: 31 * 128 >> 8 is 15 and 63 * 128 >> 8 is 31.
    EXPECT_EQ(surface.GetPixelRaw(1, 1), (15 << 11) | (31 << 5) | 15);
    // 0x10 forbids the companion.
    surface.Destroy();
    // Both flags are set to show that the forbidding one wins; the image then stays opaque white.
    const TorvelImageLoadOptions none = {0, 0, 0, 7, TE_LOAD_ALPHA_IMAGE | TE_LOAD_NO_ALPHA_IMAGE};
    ASSERT_EQ(CTorvelSurface::LoadFromFile(&surface, &host,
                                           CTorvelString(Scratch("tank.jpg").c_str()), &none),
              TE_OK);
    EXPECT_EQ(surface.GetPixel(2, 2), 0xFFFFFFFFu);
}

TEST_F(ImageTest, CompanionProblemsAreNotReported)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(Scratch("odd.jpg"), Uniform(4, 4, 255, "jpeg")));
    // Grey 0 would make the image fully transparent if it were applied, so the opaque white pixel
    // below proves that it was not.
    ASSERT_NO_FATAL_FAILURE(WriteFile(Scratch("odd_alpha.jpg"), Uniform(2, 2, 0, "jpeg")));
    const TorvelImageLoadOptions options = {0, 0, 0, 7, TE_LOAD_ALPHA_IMAGE};
    ASSERT_EQ(CTorvelSurface::LoadFromFile(&surface, &host,
                                           CTorvelString(Scratch("odd.jpg").c_str()), &options),
              TE_OK);
    EXPECT_EQ(surface.GetPixel(0, 0), 0xFFFFFFFFu) << "a companion of another size is dropped";
    // Called directly, the same mismatch is reported; only LoadFromFile swallows it.
    EXPECT_EQ(surface.LoadAlphaCompanion(CTorvelString(Scratch("odd.jpg").c_str()), nullptr),
              TE_ERR_MALFORMED);
    EXPECT_EQ(surface.LoadAlphaCompanion(CTorvelString("noextension"), nullptr), TE_ERR_NOT_FOUND);
    // The extension decides before a file is opened: a PNG name is refused as unsupported, whereas
    // a missing JPEG gives TE_ERR_OPEN.
    EXPECT_EQ(surface.LoadAlphaCompanion(CTorvelString("a.png"), nullptr), TE_ERR_UNSUPPORTED);
    EXPECT_EQ(surface.LoadAlphaCompanion(CTorvelString("missing.jpg"), nullptr), TE_ERR_OPEN);
    // A missing main image is still an error; the leniency covers the companion alone.
    EXPECT_EQ(CTorvelSurface::LoadFromFile(&surface, &host,
                                           CTorvelString(Scratch("absent.jpg").c_str()), &options),
              TE_ERR_OPEN);
}

TEST_F(ImageTest, SetAlphaPlaneAnswers)
{
    TestSurface s(&host, 2, 1, 7);
    EXPECT_EQ(s.Fill(0xFFFFFFFF, nullptr), TE_OK);
    const uint8_t bytes[2] = {128, 255};
    TorvelSurfaceDesc desc = {2, 1, 2, 1, 0, 0};
    EXPECT_EQ(s.SetAlphaPlane(&desc, bytes), TE_OK);
    // 255 * 128 >> 8 is 127. Alpha 255 has to leave the colour alone, since the same formula would
    // turn 255 into 254 in the next pixel.
    EXPECT_EQ(s.GetPixel(0, 0), 0x807F7F7Fu);
    EXPECT_EQ(s.GetPixel(1, 0), 0xFFFFFFFFu);
    desc.format = 7;
    EXPECT_EQ(s.SetAlphaPlane(&desc, bytes), TE_ERR_UNSUPPORTED);
    // The format is put back first, so that the width is the only thing left to object to.
    desc.format = 1;
    desc.width = 3;
    EXPECT_EQ(s.SetAlphaPlane(&desc, bytes), TE_ERR_MALFORMED);
    TestSurface grey(&host, 2, 1, 7), small(&host, 1, 1, 7);
    EXPECT_EQ(grey.Fill(0xFF404040, nullptr), TE_OK);
    TestSurface p(&host, 2, 1, 1);
    EXPECT_EQ(p.SetAlphaFromSurface(&grey), TE_OK);
    // The alpha comes from the grey colour, 0x40, and not from the source's own alpha byte, which
    // is 0xFF.
    EXPECT_EQ(p.GetAlphaPlane()[1], 0x40);
    // Here a size mismatch is TE_ERR_ARGUMENT, while SetAlphaPlane answers TE_ERR_MALFORMED for a
    // wrong width.
    EXPECT_EQ(p.SetAlphaFromSurface(&small), TE_ERR_ARGUMENT);
}

// Packs the files of a fresh scratch folder with the project's pack tool.
std::string MakePack(const std::string& name,
                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
{
    const std::string dir = Scratch(name + ".d");
    const std::string pack = Scratch(name);
    // The folder is emptied first because the tool packs whatever it finds there, including
    // leftovers of an earlier run. The quotes keep paths with spaces in one piece.
    const std::string clear = "rm -rf '" + dir + "' '" + pack + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(clear.c_str()), 0);
    for (const auto& f : files) {
        WriteFile(dir + "/" + f.first, f.second);
        // Stops before an incomplete folder is packed; the caller gets an empty path.
        if (testing::Test::HasFatalFailure()) return std::string();
    }
    const std::string tvp = std::string(THORNET_BINARY_DIR) + "/bin/tvp";
    // The last argument becomes the folder inside the pack, so tank.jpg is later found as
    // units/tank.jpg.
    const std::string command =
        "'" + tvp + "' create '" + pack + "' '" + dir + "' units > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return pack;
}

TEST_F(ImageTest, PackEntriesWithCompanionAndRequestedSize)
{
    const std::string path = MakePack("images.tvp", {{"tank.jpg", Uniform(6, 4, 255, "jpeg")},
                                                     {"tank_alpha.jpg", Uniform(6, 4, 128, "jpeg")},
                                                     {"glow.png", AlphaPng()},
                                                     {"glow_alpha.png", Uniform(4, 2, 0, "png")}});
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString(path.c_str()), CTorvelString()), TE_OK);
    const TorvelImageLoadOptions options = {0, 0, 0, 7, TE_LOAD_ALPHA_IMAGE};
    ASSERT_EQ(CTorvelSurface::LoadFromPack(&surface, &host, &pack, CTorvelString("units/tank.jpg"),
                                           0, &options),
              TE_OK);
    EXPECT_EQ(surface.GetWidth(), 6);
    EXPECT_EQ(surface.GetPixel(5, 3) >> 24, 128u);
    EXPECT_TRUE(surface.GetName() == CTorvelString("units/tank.jpg"));
    // A PNG takes no companion.
    ASSERT_EQ(CTorvelSurface::LoadFromPack(&surface, &host, &pack, CTorvelString("units/glow.png"),
                                           0, &options),
              TE_OK);
    // The black companion in the pack would have cleared this pixel, so it was not used even
    // though the flag asks for one.
    EXPECT_EQ(surface.GetPixel(2, 0), 0xFFFFFFFFu);
    // Requested size from a pack.
    const TorvelImageLoadOptions scaled = {3, 2, 0, 7, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromPack(&surface, &host, &pack, CTorvelString("units/tank.jpg"),
                                           0, &scaled),
              TE_OK);
    EXPECT_EQ(surface.GetWidth(), 3);
    EXPECT_EQ(surface.GetHeight(), 2);
    EXPECT_EQ(CTorvelSurface::LoadFromPack(&surface, &host, &pack, CTorvelString("units/none.jpg"),
                                           0, &options),
              TE_ERR_NOT_FOUND);
    // A null pack is answered like a missing entry and is not dereferenced.
    EXPECT_EQ(
        CTorvelSurface::LoadFromPack(&surface, &host, nullptr, CTorvelString("x.jpg"), 0, &options),
        TE_ERR_NOT_FOUND);
    pack.Close();
}

// A keyed pack: the tool's pack with one entry's data scrambled in place.
TEST_F(ImageTest, KeyedPackEntriesAreDescrambled)
{
    const std::string path = MakePack("keyed.tvp", {{"logo.png", AlphaPng()}});
    const CTorvelString key("k3y-of-test");
    {
        CTorvelMediaPack plain;
        ASSERT_EQ(plain.Open(CTorvelString(path.c_str()), CTorvelString()), TE_OK);
        // Locate returns the entry's size and leaves the pack's file at the start of its data, so
        // Tell must come right after it and before Close.
        const uint32_t size = plain.Locate(CTorvelString("units/logo.png"), 0);
        ASSERT_GT(size, 0u);
        const long at = plain.GetFile()->Tell();
        plain.Close();
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> data(size);
        std::fseek(f, at, SEEK_SET);
        ASSERT_EQ(std::fread(data.data(), 1, size, f), size);
        CTorvelDataScrambler scrambler;
        // Scrambling keeps the length, so the bytes fit back in the same place and the rest of the
        // pack stays as the tool wrote it.
        ASSERT_EQ(scrambler.Scramble(key, data.data(), int(size)), TE_OK);
        // Returns to the start of the entry; C also requires a seek when a stream switches from
        // reading to writing.
        std::fseek(f, at, SEEK_SET);
        std::fwrite(data.data(), 1, size, f);
        std::fclose(f);
    }
    CTorvelMediaPack pack;
    ASSERT_EQ(pack.Open(CTorvelString(path.c_str()), key), TE_OK);
    const TorvelImageLoadOptions options = {0, 0, 0, 6, 0};
    ASSERT_EQ(CTorvelSurface::LoadFromPack(&surface, &host, &pack, CTorvelString("units/logo.png"),
                                           0, &options),
              TE_OK);
    // The same value as from the unscrambled PNG, which shows that the key given to Open was
    // applied to the data.
    EXPECT_EQ(surface.GetPixel(1, 0), 0x80808080u);
    pack.Close();
}

struct SaveCase {
    const char* name;
    int format;
    // True for lossless files, whose pixels must come back equal; false allows a small difference
    // per channel.
    bool exact;
};

TEST_F(ImageTest, SavedImagesLoadBackWithTheirPixels)
{
    const SaveCase cases[] = {
        {"out.png", 7, true}, {"out.bmp", 6, true}, {"OUT.PNG", 4, true}, {"out.jpg", 7, false}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface s(&host, 5, 3, c.format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                s.SetPixel(x, y,
                           c.exact
                               ? 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 80) << 8 | 0x48
                               : 0xFF4080C0u); // JPEG keeps flat colour, not sharp edges
        const std::string path = Scratch(c.name);
        // SaveImage answers 1 when the file was written and 0 when it could not be, as with the
        // missing folder below; a surface without pixels gives an error code instead.
        ASSERT_EQ(s.SaveImage(CTorvelString(path.c_str())), 1);
        CTorvelSurface back;
        // Loading into the same format makes RGB565 exact too, since both sides have lost the same
        // low bits.
        const TorvelImageLoadOptions options = {0, 0, 0, c.format, 0};
        ASSERT_EQ(CTorvelSurface::LoadFromFile(&back, &host, CTorvelString(path.c_str()), &options),
                  TE_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint32_t want = s.GetPixel(x, y), got = back.GetPixel(x, y);
                if (c.exact) {
                    EXPECT_EQ(got, want) << x << "," << y;
                } else {
                    // Compares blue, green and red only, as a JPEG carries no alpha.
                    for (int k = 0; k < 24; k += 8)
                        EXPECT_NEAR(int((got >> k) & 0xFF), int((want >> k) & 0xFF), 6);
                }
            }
        back.Destroy();
    }
    CTorvelSurface empty;
    EXPECT_EQ(empty.SaveImage(CTorvelString(Scratch("never.png").c_str())), TE_ERR_NOTHING);
    TestSurface s(&host, 1, 1, 7);
    EXPECT_EQ(s.SaveImage(CTorvelString("/nonexistent-dir/x.png")), 0);
}

} // namespace
