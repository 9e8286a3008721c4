// The packs made from content/ read back through the system's own readers: every image
// decodes at the size it was drawn, every font loads with its pages, the language texts
// parse into their full tables and format as their callers fill them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "platform/application/QuorLanguage.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/TestText.h"

namespace fs = std::filesystem;

namespace {

// The packs are read from the build tree's bin directory, so they must have been built before
// these tests run.
const fs::path kBin = fs::path(THORNET_BINARY_DIR) / "bin";

// Takes what follows the last dot, so "a.b.png" gives "png" and a name without a dot gives an
// empty string. Case is kept: "PNG" would not match the lower-case names the image test compares
// with.
std::string Extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

TEST(ContentReaders, EveryImageDecodes)
{
    FakeGraphicsHost host(TE_PIXEL_RGBA8888);
    for (const char* name : {"gamegfx_480.tvp", "gamegfx_240.tvp", "quorlobby_480.tvp",
                             "quorlobby_240.tvp", "quorintro.tvp"}) {
        CTorvelMediaPack pack;
        // A pack that does not open ends the whole test here, since nothing below can work without
        // it; the packs after it in the list are then not tried.
        ASSERT_EQ(pack.Open(CTorvelString((kBin / name).string().c_str()), CTorvelString()), TE_OK)
            << name;
        // Counts the images decoded, so that a pack holding none fails below instead of passing
        // with nothing checked.
        int images = 0;
        for (int i = 0; i < pack.GetEntryCount(); ++i) {
            const std::string entry = Narrow(pack.GetEntry(i)->name);
            const std::string ext = Extension(entry);
            if (ext != "png" && ext != "jpg") continue;
            // The entry is picked by its index, with an empty name. The read below does no seek of
            // its own and relies on where this call leaves the pack's file, so nothing may move
            // that file in between.
            const uint32_t size = pack.Locate(CTorvelString(), static_cast<unsigned>(i));
            std::vector<uint8_t> bytes(size);
            ASSERT_EQ(pack.GetFile()->Read(bytes.data(), static_cast<int>(size)),
                      static_cast<int>(size));
            CTorvelSurface surface;
            EXPECT_EQ(CTorvelSurface::LoadFromMemory(&surface, &host, bytes.data(), bytes.size(),
                                                     nullptr),
                      1)
                << name << ": " << entry;
            EXPECT_GT(surface.GetWidth(), 0) << entry;
            EXPECT_GT(surface.GetHeight(), 0) << entry;
            surface.Destroy();
            ++images;
        }
        EXPECT_GT(images, 0) << name;
    }
}

TEST(ContentReaders, EveryFontLoadsWithItsPages)
{
    FakeGraphicsHost host(TE_PIXEL_RGBA8888);
    struct Case {
        const char* pack;
        const char* font;
    };
    // Each font is loaded from both its 480 and its 240 pack, under the same entry name.
    const Case cases[] = {
        {"quorfonts_480.tvp", "/quorfont_regular.fnt"},
        {"quorfonts_480.tvp", "/quorfont_bold.fnt"},
        {"quorfonts_240.tvp", "/quorfont_regular.fnt"},
        {"quorfonts_240.tvp", "/quorfont_bold.fnt"},
        {"gamegfx_480.tvp", "/main-b.fnt"},
        {"gamegfx_240.tvp", "/main-b.fnt"},
    };
    for (const Case& c : cases) {
        CTorvelMediaPack pack;
        ASSERT_EQ(pack.Open(CTorvelString((kBin / c.pack).string().c_str()), CTorvelString()),
                  TE_OK);
        CTorvelBitmapFont font;
        EXPECT_EQ(font.LoadFromPack(&host, &pack, CTorvelString(c.font), 0), 1) << c.pack << c.font;
        EXPECT_GT(font.GetLineHeight(), 0u) << c.pack << c.font;
        font.Unload();
    }
}

// Reads the pack's first entry as UTF-16 text, low byte first. A pack that does not open gives an
// empty text and no failure here, so callers have to check what they parse from it.
CTorvelString PackText(const fs::path& path)
{
    CTorvelMediaPack pack;
    if (pack.Open(CTorvelString(path.string().c_str()), CTorvelString()) != TE_OK) return {};
    const uint32_t size = pack.Locate(CTorvelString(), 0);
    std::vector<uint8_t> bytes(size);
    pack.GetFile()->Read(bytes.data(), static_cast<int>(size));
    std::u16string units;
    // Each pair of bytes makes one unit: 0x41 0x00 gives 0x0041, the letter A. Testing i + 1
    // leaves out an odd last byte and keeps an empty entry from being read at all.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    CTorvelString text;
    // Only a pointer is passed, with no length, so a zero unit inside the text would cut it short
    // there.
    text.AssignUtf16(units.c_str());
    return text;
}

TEST(ContentReaders, LanguageTextsParseIntoFullTables)
{
    struct Case {
        const char* pack;
        int count;
    };
    // The counts are exact: adding or removing a text in the content means changing the number
    // here too.
    for (const Case& c : {Case{"quorlanguage_en.tvp", 244}, Case{"thornetlanguage_en.tvp", 43}}) {
        const CTorvelString text = PackText(kBin / c.pack);
        CQuorLanguage::Pack header;
        ASSERT_EQ(CQuorLanguage::ParseHeader(text, header), 1) << c.pack;
        EXPECT_EQ(Narrow(header.name), "English");
        EXPECT_EQ(Narrow(header.code), "en");
        EXPECT_EQ(header.flags, 0);
        EXPECT_EQ(header.specialChars, 0);
        CTorvelStringArray table;
        CQuorLanguage::ParseTable(text, table);
        // The size is settled before the loop, which then finds any entry that parsed as empty.
        ASSERT_EQ(table.Count(), c.count) << c.pack;
        for (int n = 0; n < table.Count(); ++n) EXPECT_GT(table.At(n).Length(), 0) << c.pack << n;
    }
    const CTorvelString text = PackText(kBin / "quorlanguage_en.tvp");
    CTorvelStringArray table;
    CQuorLanguage::ParseTable(text, table);
    // Stops the test before the fixed indexes below, up to 36, could reach past a short table.
    ASSERT_GE(table.Count(), 222);
    // The 7 must turn up in the result and no percent sign may be left, which shows the
    // placeholder was replaced and not merely followed by the value.
    const std::string countdown = Narrow(CQuorLanguage::FormatText(table.At(1), {7}));
    EXPECT_NE(countdown.find('7'), std::string::npos) << countdown;
    EXPECT_EQ(countdown.find('%'), std::string::npos) << countdown;
    const std::string about = Narrow(CQuorLanguage::FormatText(table.At(2), {"Thornet", "1.0"}));
    EXPECT_NE(about.find("Thornet"), std::string::npos) << about;
    EXPECT_NE(about.find("1.0"), std::string::npos) << about;
    EXPECT_NE(about.find('\n'), std::string::npos) << "the pack's \\n is a line break";
    const std::string welcome = Narrow(CQuorLanguage::FormatText(table.At(36), {"mira"}));
    EXPECT_NE(welcome.find("mira"), std::string::npos) << welcome;
}

} // namespace
