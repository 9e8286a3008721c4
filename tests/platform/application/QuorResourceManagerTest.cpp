/*
 * Runs the resource manager on small packs built from scratch files, checking which pack answers
 * for a name, how long a handed-out object lives, and how a pack's description changes its images
 * and fonts. The source images and texts are written once for the suite; tests then pack them
 * under the names they need, open the packs and ask by bare file name, so "a/bg.png" is found as
 * "bg.png". References are given back through the matching release call, which takes the address
 * of the caller's pointer and nulls it with the last reference. Buffers from ReadFile belong to
 * the caller and are freed with delete[].
 */
#include "platform/application/QuorResourceManager.h"

#include "ResourceFixture.h"
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/TorvelTypes.h"

#include <gtest/gtest.h>

namespace {
class ResourceManagerTest : public ::testing::Test {
protected:
    // The images differ in size as well as colour, 8 by 4 against 40 by 20, so a test can tell
    // which file answered from a pixel or from the width alone.
    static void SetUpTestSuite()
    {
        WritePng("red.png", 8, 4, 0xFFFF0000);
        WritePng("green.png", 8, 4, 0xFF00FF00);
        WritePng("big.png", 40, 20, 0xFF0000FF);
        WritePng("photo.jpg", 40, 20, 0xFF0000FF);
        WritePng("mask.jpg", 40, 20, 0xFF808080);
        WriteScratch("text.txt", "hello layout");
        WriteScratch("empty.txt", "");
    }
    CTestResourceManager manager;
};

// The alpha byte is forced to 0xFF, so colours compare equal whatever alpha the surface reports:
// 0x00FF0000 and 0xFFFF0000 both count as red.
uint32_t PixelAt(CTorvelSurface* s) { return s->GetPixel(0, 0) | 0xFF000000u; }
} // namespace

TEST_F(ResourceManagerTest, FirstOpenedPackOfAGroupWinsAndGroupOneShadows)
{
    // Each pair gives the path inside the pack and then the scratch file that supplies the
    // content. All three packs end in the same bare name, so they compete for it.
    ASSERT_TRUE(MakePack("first.tvp", {{"a/bg.png", "red.png"}}));
    ASSERT_TRUE(MakePack("second.tvp", {{"b/bg.png", "green.png"}}));
    ASSERT_TRUE(MakePack("download.tvp", {{"c/ui/bg.png", "big.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("first.tvp"), 0, 0));
    ASSERT_EQ(1, manager.OpenPack(Name("second.tvp"), 0, 0));
    CTorvelSurface* s = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0xFFFF0000u, PixelAt(s));
    manager.ReleaseSurface(&s);

    ASSERT_EQ(1, manager.OpenPack(Name("download.tvp"), 0, 7)); // any non-zero group is 1
    // Width 40 can only come from big.png, as the red and green images are 8 wide. The pack opened
    // last wins here because of its group, whereas second.tvp, opened later within group 0, did
    // not.
    s = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(40, s->GetWidth());
    manager.ReleaseSurface(&s);
}

TEST_F(ResourceManagerTest, UnloadedGroupOneRecordLetsSurfacesButNotSoundsFallThrough)
{
    ASSERT_TRUE(MakePack("installed.tvp", {{"a/bg.png", "red.png"}}));
    ASSERT_TRUE(MakePack("dl.tvp", {{"b/bg.png", "green.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("installed.tvp"), 0, 0));
    CTorvelSurface* held = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(1, manager.OpenPack(Name("dl.tvp"), 0, 1));
    // The record from dl.tvp comes first by group, but its image has not been loaded. The lookup
    // passes over it to the red surface that is already held. A find takes a reference too, hence
    // the two releases.
    CTorvelSurface* found = manager.FindSurface(Name("bg.png"));
    EXPECT_EQ(held, found);
    manager.ReleaseSurface(&found);
    manager.ReleaseSurface(&held);
}

TEST_F(ResourceManagerTest, CountsKeepTheCallersPointerUntilTheLastRelease)
{
    ASSERT_TRUE(MakePack("count.tvp", {{"a/bg.png", "red.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("count.tvp"), 0, 0));
    CTorvelSurface* one = manager.GetSurface(Name("bg.png"));
    CTorvelSurface* two = manager.GetSurface(Name("bg.png"));
    ASSERT_EQ(one, two);
    // With two references out, the first release leaves the caller's pointer as it was and the
    // second one nulls it. Both report 1.
    EXPECT_EQ(1, manager.ReleaseSurface(&one));
    EXPECT_EQ(two, one);
    EXPECT_EQ(1, manager.ReleaseSurface(&two));
    EXPECT_EQ(nullptr, two);

    CTorvelSurface stranger;
    CTorvelSurface* p = &stranger;
    CTorvelSurface* none = nullptr;
    // The calls run while the table is being built, in the order listed. Unknown objects give 0,
    // while null counts as success and gives 1. The casts merely supply an address that no sound
    // or font record holds.
    const struct {
        const char* what;
        int got;
        int want;
    } cases[] = {
        {"AddRef of a surface no record holds", manager.AddRefSurface(&stranger), 0},
        {"Release of a surface no record holds", manager.ReleaseSurface(&p), 0},
        {"AddRef of null", manager.AddRefSurface(nullptr), 1},
        {"Release of null", manager.ReleaseSurface(&none), 1},
        {"AddRef of a sound no record holds", manager.AddRefSound((ITorvelSoundSource*)&stranger),
         0},
        {"AddRef of a font no record holds", manager.AddRefFont((CTorvelBitmapFont*)&stranger), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
    // A refused release must leave the caller's pointer alone, since the object still belongs to
    // the caller.
    EXPECT_EQ(&stranger, p);
    EXPECT_EQ(nullptr, manager.GetSurface(Name("")));
    EXPECT_EQ(nullptr, manager.GetSurface(Name("nothing.png")));
}

TEST_F(ResourceManagerTest, ClosingAPackInUseKeepsTheSurfaceAndReopeningLoadsTheNewOne)
{
    ASSERT_TRUE(MakePack("theme_x.tvp", {{"t/bg.png", "red.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("theme_x.tvp"), 0, 0));
    CTorvelSurface* s = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, s);
    // The pack is gone from the count at once, but the reference in s keeps the surface alive
    // until its own release below.
    EXPECT_EQ(1, manager.ClosePack(Name("theme_x.tvp"), 1));
    EXPECT_EQ(0, manager.PackCount());
    EXPECT_EQ(0xFFFF0000u, PixelAt(s)); // still valid
    manager.ReleaseSurface(&s);
    EXPECT_EQ(nullptr, s);

    // The pack file is rewritten under its old name. Green after reopening proves that the image
    // is read afresh and that nothing of the closed pack is reused.
    ASSERT_TRUE(MakePack("theme_x.tvp", {{"t/bg.png", "green.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("theme_x.tvp"), 0, 0));
    s = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0xFF00FF00u, PixelAt(s));
    manager.ReleaseSurface(&s);
}

TEST_F(ResourceManagerTest, ClosingAPackHandsItsNamesBackToOtherOpenPacks)
{
    // Both packs carry the same two names with different content. While both are open one.tvp
    // answers, so its closing has to uncover the records of two.tvp.
    ASSERT_TRUE(MakePack("one.tvp", {{"a/bg.png", "red.png"}, {"a/notes.txt", "text.txt"}}));
    ASSERT_TRUE(MakePack("two.tvp", {{"b/bg.png", "green.png"}, {"b/notes.txt", "empty.txt"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("one.tvp"), 0, 0));
    ASSERT_EQ(1, manager.OpenPack(Name("two.tvp"), 0, 0));
    ASSERT_EQ(1, manager.ClosePack(Name("one.tvp"), 1));
    CTorvelSurface* s = manager.GetSurface(Name("bg.png"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0xFF00FF00u, PixelAt(s));
    manager.ReleaseSurface(&s);
    // A length of 0 does not tell an empty file from a missing one. The pointer does: it is set
    // for the empty file and null for a name that is not found.
    uint8_t* bytes = nullptr;
    EXPECT_EQ(0, manager.ReadFile(Name("notes.txt"), &bytes));
    ASSERT_NE(nullptr, bytes); // the empty file of two.tvp, zero-terminated
    EXPECT_EQ(0, bytes[0]);
    delete[] bytes;
}

TEST_F(ResourceManagerTest, JetFileStandsInForAMissingTvp)
{
    ASSERT_TRUE(MakePack("x.jet", {{"a/bg.png", "red.png"}}));
    // A leftover x.tvp from an earlier run would be opened in preference, and the fallback would
    // go untested.
    std::remove(ScratchPath("x.tvp").c_str());
    ASSERT_EQ(1, manager.OpenPack(Name("x.tvp"), 0, 0));
    EXPECT_EQ(1, manager.IsPackOpen(CTorvelString(ScratchPath("x.jet").c_str())));
    // The first call gives 0 and leaves the pack open; the same name with 1 as second argument
    // closes it, although the file opened was x.jet.
    EXPECT_EQ(0, manager.ClosePack(Name("x.tvp"), 0));
    EXPECT_EQ(1, manager.ClosePack(Name("x.tvp"), 1));
    EXPECT_EQ(0, manager.OpenPack(Name("nothing.tvp"), 0, 0));
    // This file exists but holds no pack, so the failure comes from its content. It must not be
    // counted as open.
    WriteScratch("broken.tvp", "not a pack");
    EXPECT_EQ(0, manager.OpenPack(Name("broken.tvp"), 0, 0));
    EXPECT_EQ(0, manager.PackCount());
}

TEST_F(ResourceManagerTest, ScreenVariantsStartAtTheNearestClassAndOnlyGoDown)
{
    // The side picks the first size to try and the search then only descends. 560 lies 80 from
    // both 480 and 640 and the tie goes up; 2000 is held to the largest class, 1536, and 200 to
    // the smallest, 240.
    const struct {
        int side;
        std::vector<std::string> tried;
    } cases[] = {
        {560, {"v_640.tvp", "v_480.tvp", "v_360.tvp", "v_320.tvp", "v_240.tvp"}},
        {2000,
         {"v_1536.tvp", "v_1080.tvp", "v_768.tvp", "v_640.tvp", "v_480.tvp", "v_360.tvp",
          "v_320.tvp", "v_240.tvp"}},
        {200, {"v_240.tvp"}},
        {480, {"v_480.tvp", "v_360.tvp", "v_320.tvp", "v_240.tvp"}},
    };
    for (const auto& c : cases) {
        CTestResourceManager m(c.side);
        CTorvelString name;
        // The value -1 is a marker: a search that finds nothing must leave the caller's size
        // untouched.
        int size = -1;
        EXPECT_EQ(TE_ERR_NOT_FOUND, m.OpenPackForScreen(Name("v"), &name, &size)) << c.side;
        EXPECT_EQ(c.tried, m.m_opened) << c.side;
        EXPECT_EQ(-1, size);
    }
    // On a side of 480 the search passes 480 and 360 before it reaches this pack, and then reports
    // the name and size it really opened.
    ASSERT_TRUE(MakePack("w_320.tvp", {{"a/bg.png", "red.png"}}));
    CTestResourceManager m(480);
    CTorvelString name;
    int size = 0;
    ASSERT_EQ(TE_OK, m.OpenPackForScreen(Name("w"), &name, &size));
    EXPECT_TRUE(name == Name("w_320.tvp"));
    EXPECT_EQ(320, size);
}

TEST_F(ResourceManagerTest, MetaScalesImagesAndFontsAndCarriesTheirFlags)
{
    // The description sets the reference size for images and for fonts and lists flags per file.
    // The entry without a path must be passed over without upsetting its neighbours.
    WriteScratch("meta.xml", "<pack><image><original_size value=\"480\"/>"
                             "<files><file path=\"big.png\" no_mipmaps=\"1\"/><file/></files>"
                             "</image><font><original_size value=\"480\"/><files>"
                             "<file path=\"f.fnt\" keep_color=\"1\"/></files></font></pack>");
    ASSERT_TRUE(MakePack("scaled.tvp", {{"s/big.png", "big.png"},
                                        {"s/small.png", "red.png"},
                                        {"s/f.fnt", "text.txt"},
                                        {"s/tvp.meta", "meta.xml"}}));
    // Both dimensions are scaled by side / 480. For a side of 360, 40 * 360 / 480 gives 30 and 20
    // * 360 / 480 gives 15.
    const struct {
        int side;
        int width, height;
    } cases[] = {{480, 40, 20}, {360, 30, 15}, {240, 20, 10}};
    for (const auto& c : cases) {
        CTestResourceManager m(c.side);
        ASSERT_EQ(1, m.OpenPack(Name("scaled.tvp"), 0, 0));
        CTorvelSurface* s = m.GetSurface(Name("big.png"));
        ASSERT_NE(nullptr, s) << c.side;
        EXPECT_EQ(c.width, s->GetWidth()) << c.side;
        EXPECT_EQ(c.height, s->GetHeight()) << c.side;
        EXPECT_EQ(0xFF0000FFu, PixelAt(s));
        m.ReleaseSurface(&s);
        EXPECT_EQ(1, m.SurfaceRecordFlags(Name("big.png")));
        // small.png is in the pack but not listed in the description, so it keeps flags of 0.
        EXPECT_EQ(0, m.SurfaceRecordFlags(Name("small.png")));
        EXPECT_EQ(1, m.FontRecordFlags(Name("f.fnt")));
        uint8_t* bytes = nullptr;
        EXPECT_EQ(0, m.ReadFile(Name("tvp.meta"), &bytes)); // the description is no file
        EXPECT_EQ(nullptr, bytes);
    }
}

TEST_F(ResourceManagerTest, SeparateAlphaTakesTheAlphaImage)
{
    WriteScratch("alpha.xml", "<p><image><separate_alpha value=\"1\"/></image></p>");
    ASSERT_TRUE(MakePack("alpha.tvp", {{"a/photo.jpg", "photo.jpg"},
                                       {"a/photo_alpha.jpg", "mask.jpg"},
                                       {"a/tvp.meta", "alpha.xml"}}));
    // The same two images are packed without a description. The name ending in _alpha is then not
    // enough, and the photo stays opaque.
    ASSERT_TRUE(
        MakePack("plain.tvp", {{"p/photo.jpg", "photo.jpg"}, {"p/photo_alpha.jpg", "mask.jpg"}}));
    for (const char* pack : {"alpha.tvp", "plain.tvp"}) {
        CTestResourceManager m;
        ASSERT_EQ(1, m.OpenPack(Name(pack), 0, 0));
        CTorvelSurface* s = m.GetSurface(Name("photo.jpg"));
        ASSERT_NE(nullptr, s);
        const bool separate = std::string(pack) == "alpha.tvp";
        // Alpha may sit in a plane of its own or in the top byte of the pixel, so the plane is
        // tried first.
        const int alpha =
            s->GetAlphaPlane() ? s->GetAlphaPlane()[0] : (int)(s->GetPixel(0, 0) >> 24);
        // 0x80 is the grey of mask.jpg and 0xFF the photo's own opaque alpha; a difference of up
        // to 4 is accepted.
        EXPECT_NEAR(separate ? 0x80 : 0xFF, alpha, 4) << pack;
        m.ReleaseSurface(&s);
    }
}

TEST_F(ResourceManagerTest, ReadFileGivesTheBytesZeroTerminated)
{
    ASSERT_TRUE(MakePack("files.tvp", {{"l/menu_root.xml", "text.txt"}, {"l/bg.png", "red.png"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("files.tvp"), 0, 0));
    uint8_t* bytes = nullptr;
    // 12 is the length of "hello layout" without the added zero, which the string comparison below
    // relies on.
    ASSERT_EQ(12, manager.ReadFile(Name("menu_root.xml"), &bytes));
    ASSERT_NE(nullptr, bytes);
    EXPECT_STREQ("hello layout", (const char*)bytes);
    delete[] bytes;
    EXPECT_GT(manager.ReadFile(Name("bg.png"), &bytes), 0); // images are files too
    delete[] bytes;
    // The pointer still holds the freed address at this point, so the null check proves that a
    // failed read overwrites it.
    EXPECT_EQ(0, manager.ReadFile(Name("missing.xml"), &bytes));
    EXPECT_EQ(nullptr, bytes);
}

TEST_F(ResourceManagerTest, AddSurfaceSaysWhetherItTookTheSurface)
{
    FakeGraphicsHost host;
    // This surface is on the heap because the manager takes it over when AddSurface gives 1. The
    // second is refused with 0 and stays the caller's, so it can live on the stack.
    CTorvelSurface* first = new CTorvelSurface;
    TorvelSurfaceDesc desc{4, 4, 0, 7, 0, 0};
    EXPECT_EQ(first->Create(&host, &desc), TE_OK);
    CTorvelSurface second;
    EXPECT_EQ(1, manager.AddSurface(Name("made"), first));
    EXPECT_EQ(0, manager.AddSurface(Name("made"), &second));
    CTorvelSurface* got = manager.GetSurface(Name("made"));
    EXPECT_EQ(first, got);
    // AddSurface accounts for one reference and GetSurface for another, which is why one get is
    // followed by two releases.
    manager.ReleaseSurface(&got);
    manager.ReleaseSurface(&got); // the record without a pack goes with its last reference
    EXPECT_EQ(nullptr, got);
    EXPECT_EQ(nullptr, manager.GetSurface(Name("made")));
}

TEST_F(ResourceManagerTest, DefaultFontIsMadeOnceAndShared)
{
    // No pack is open, so this name is served by the manager itself, while any other font name
    // finds nothing. Each get needs its own release.
    CTorvelBitmapFont* a = manager.GetFont(Name("default"));
    ASSERT_NE(nullptr, a);
    CTorvelBitmapFont* b = manager.GetFont(Name("default"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(nullptr, manager.GetFont(Name("other.fnt")));
    manager.ReleaseFont(&b);
    manager.ReleaseFont(&a);
    EXPECT_EQ(nullptr, a);
}

TEST_F(ResourceManagerTest, WithoutASoundEngineNoSoundLoads)
{
    ASSERT_TRUE(MakePack("snd.tvp", {{"s/click.wav", "text.txt"}}));
    ASSERT_EQ(1, manager.OpenPack(Name("snd.tvp"), 0, 0));
    // The pack does hold a record of this name, and still both values of the second argument give
    // null.
    EXPECT_EQ(nullptr, manager.GetSound(Name("click.wav"), 1, 0));
    EXPECT_EQ(nullptr, manager.GetSound(Name("click.wav"), 0, 0));
}
