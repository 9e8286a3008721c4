// fontgen: renders a TrueType font at a pixel size into page images (white glyphs, coverage
// in alpha) and writes the bitmap font description the engine reads (XML, as DIR/NAME.fnt
// beside DIR/NAME_<page>.png). With --embed it also writes a C++ source holding the page
// image and the glyph table, for a font built into the engine.
//
//   fontgen --font FILE.ttf --size PX --out DIR --name NAME [--codes LIST]
//           [--page-size N] [--line-height N] [--bold] [--charset latin1|cp1252]
//           [--embed FILE.cpp --symbol NAME]
//
// LIST is comma-separated codes and ranges ("32-126,160-255"); codes are 8-bit text codes,
// taken as Unicode (latin1) or through Windows-1252 for 128-159 (cp1252).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The defaults of size and lineHeight differ in meaning: a size of 0 is refused by Parse, which
// makes --size required, while a lineHeight of 0 asks for the face's own height. bold goes into
// the description's info element and does not change how glyphs are drawn.
struct Options {
    std::string font, out, name, codes = "32-126,160-255", charset = "latin1", embed, symbol;
    int size = 0, pageSize = 256, lineHeight = 0, bold = 0;
};

// One rendered character. The offsets and the advance are in whole pixels; x, y and page stay 0
// until the packing step gives the glyph its place.
struct Glyph {
    int id = 0, x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0,
        page = 0;
    // Rows lie directly after each other without padding, unlike FreeType's own bitmap.
    std::vector<uint8_t> bitmap; // width x height coverage
};

// Windows-1252 for 128-159 (0 where the code page leaves a hole).
const unsigned kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the failing exit status so that main can report and leave in one statement. Wrong usage
// returns 2 instead.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    return EXIT_FAILURE;
}

// Turns a list such as "65-67,66" into 65, 66, 67. A single code is treated as a range of one.
bool ParseCodes(const std::string& list, std::vector<int>* out)
{
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) {
        // Doubled or trailing commas are harmless.
        if (item.empty()) continue;
        const size_t dash = item.find('-');
        char* end = nullptr;
        const long a = std::strtol(item.c_str(), &end, 10);
        long b = a;
        if (dash != std::string::npos) {
            b = std::strtol(item.c_str() + dash + 1, &end, 10);
        }
        // Refuses reversed ranges and bounds the loop below. "5-" is refused as well, since the
        // missing end reads as 0, and so is "-5", whose start reads as -5.
        if (a < 0 || b < a || b > 0xFFFF) return false;
        for (long c = a; c <= b; ++c) out->push_back((int)c);
    }
    // unique removes only neighbouring duplicates, so the sort has to come first. The ascending
    // order also fixes the order of packing and of the written tables.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
    return !out->empty();
}

unsigned ToUnicode(int code, const std::string& charset)
{
    // Only 128-159 differ between the two charsets. Code 128 becomes 0x20AC; code 129 is a hole
    // and gives 0, which main treats as a character the face lacks.
    if (charset == "cp1252" && code >= 128 && code < 160) {
        return kCp1252[code - 128];
    }
    return (unsigned)code;
}

bool Parse(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own index on, so the value is not taken for an option in the next
        // round. Fails when the option is the last argument.
        auto next = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        // The one option without a value; it must be handled before next() would swallow the
        // argument after it.
        if (a == "--bold") {
            o->bold = 1;
            continue;
        }
        if (!next(&v)) return false;
        if (a == "--font")
            o->font = v;
        else if (a == "--out")
            o->out = v;
        else if (a == "--name")
            o->name = v;
        else if (a == "--codes")
            o->codes = v;
        else if (a == "--charset")
            o->charset = v;
        else if (a == "--embed")
            o->embed = v;
        else if (a == "--symbol")
            o->symbol = v;
        else if (a == "--size")
            o->size = std::atoi(v.c_str());
        else if (a == "--page-size")
            o->pageSize = std::atoi(v.c_str());
        else if (a == "--line-height")
            o->lineHeight = std::atoi(v.c_str());
        else
            return false;
    }
    // atoi gives 0 for text that is not a number, so a bad --size or --page-size is caught by
    // these ranges. --embed needs --symbol because the generated variables are named after it.
    return !o->font.empty() && !o->out.empty() && !o->name.empty() && o->size > 0 &&
           o->pageSize >= 16 && o->pageSize <= 4096 && (o->embed.empty() || !o->symbol.empty()) &&
           (o->charset == "latin1" || o->charset == "cp1252");
}

// Writes a square page as an RGBA PNG; coverage must hold side * side bytes. The colour is white
// throughout, even where alpha is 0, so the shape is in the alpha channel alone.
bool WritePage(const std::string& path, const std::vector<uint8_t>& coverage, int side)
{
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    if (!pb) return false;
    // gdk-pixbuf may pad its rows, so the row distance is asked for and not computed from side.
    const int stride = gdk_pixbuf_get_rowstride(pb);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            guchar* p = px + (size_t)y * stride + (size_t)x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = coverage[(size_t)y * side + x];
        }
    }
    GError* error = nullptr;
    // The null after the error pointer ends the list of save options; here there are none.
    const gboolean ok = gdk_pixbuf_save(pb, path.c_str(), "png", &error, nullptr);
    // Set only on failure. The text is dropped because the caller reports the file's name.
    if (error) g_error_free(error);
    g_object_unref(pb);
    return ok;
}

// The leading space lets calls be chained directly after an element's name.
std::string Attr(const char* name, int value)
{
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, &o)) {
        std::fprintf(
            stderr,
            "usage: fontgen --font FILE.ttf --size PX --out DIR --name NAME [--codes LIST]\n"
            "       [--page-size N] [--line-height N] [--bold] [--charset latin1|cp1252]\n"
            "       [--embed FILE.cpp --symbol NAME]\n");
        return 2;
    }
    std::vector<int> codes;
    if (!ParseCodes(o.codes, &codes)) return Fail("bad code list: " + o.codes);

    // Released on every way out, failures included.
    struct FreeType {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ~FreeType()
        {
            // The face goes first: closing the library also frees its faces, and releasing one
            // after that would touch freed memory.
            if (face) FT_Done_Face(face);
            if (library) FT_Done_FreeType(library);
        }
    } ft;
    if (FT_Init_FreeType(&ft.library)) return Fail("freetype does not start");
    if (FT_New_Face(ft.library, o.font.c_str(), 0, &ft.face))
        return Fail("cannot open font " + o.font);
    const FT_Face face = ft.face;
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)o.size);
    // Metrics come in 1/64 pixel and are rounded up so that no row is lost: 14.25 pixels are 912,
    // and (912 + 63) >> 6 is 15. The descender is negative below the baseline, hence the changed
    // sign: -3.5 pixels are -224, which gives (224 + 63) >> 6 = 4.
    const int ascender = (int)((face->size->metrics.ascender + 63) >> 6);
    const int descender = (int)((-face->size->metrics.descender + 63) >> 6);
    // A requested height moves the baseline in proportion. With ascender 15, descender 4 and a
    // height of 24, 24 * 15 / 19 is 18.9, rounded to 19; without a request the line is 19 high and
    // the baseline is at 15.
    const int lineHeight = o.lineHeight > 0 ? o.lineHeight : ascender + descender;
    // The baseline sits so that ascender and descender share the line as they do in the face.
    const int baseline =
        o.lineHeight > 0
            ? std::max(
                  1, (int)((double)lineHeight * ascender / std::max(1, ascender + descender) + 0.5))
            : ascender;

    std::vector<Glyph> glyphs;
    for (int code : codes) {
        const unsigned u = ToUnicode(code, o.charset);
        const FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
        // The space is let through even without a glyph of its own, so that text keeps an entry
        // for it.
        if (index == 0 && code != 32) continue; // the face has no such character
        // FreeType returns nonzero on error. Such a character is left out like a missing one,
        // without failing the run.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
            continue;
        }
        // The face has a single glyph slot that the next load overwrites, so the numbers and the
        // bitmap are copied out here.
        const FT_GlyphSlot s = face->glyph;
        Glyph g;
        g.id = code;
        g.width = (int)s->bitmap.width;
        g.height = (int)s->bitmap.rows;
        g.xoffset = s->bitmap_left;
        // The distance from the line's top down to the bitmap's top: with the baseline at 15 and a
        // glyph rising 11 above it, 4. It is negative for a glyph that reaches above the line.
        g.yoffset = baseline - s->bitmap_top;
        // Rounded to the nearest pixel, not up: 7.5 pixels are 480, and (480 + 32) >> 6 is 8.
        g.xadvance = (int)((s->advance.x + 32) >> 6);
        g.bitmap.resize((size_t)g.width * g.height);
        for (int y = 0; y < g.height; ++y) {
            // The pitch is the signed distance between rows and may include padding, so the offset
            // is computed in a signed type. A blank glyph has no rows and skips the loop.
            const uint8_t* row = s->bitmap.buffer + (ptrdiff_t)y * s->bitmap.pitch;
            std::memcpy(&g.bitmap[(size_t)y * g.width], row, (size_t)g.width);
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.empty()) return Fail("no glyph of the list is in the font");

    // Shelf packing, one pixel apart, in code order; a full page starts the next.
    const int side = o.pageSize;
    // x and y are the next free place, starting at 1 to keep a clear pixel at the page's edge.
    // shelf is the height of the tallest glyph in the current row.
    int pages = 1, x = 1, y = 1, shelf = 0;
    for (Glyph& g : glyphs) {
        // A glyph needs a clear pixel on both sides. Checking it first guarantees that it fits at
        // (1, 1) of a fresh page below.
        if (g.width + 2 > side || g.height + 2 > side) return Fail("a glyph is larger than a page");
        // On a page of 256, a glyph 6 wide at x 250 needs 257 and moves to the next shelf.
        if (x + g.width + 1 > side) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        // Tested after the move to a new shelf, because that move may be what runs past the
        // bottom.
        if (y + g.height + 1 > side) {
            ++pages;
            x = 1;
            y = 1;
            shelf = 0;
        }
        g.page = pages - 1;
        g.x = x;
        g.y = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    // The embedded table has no page column and a single image, so a second page could not be
    // expressed.
    if (!o.embed.empty() && pages != 1) return Fail("an embedded font must fit one page");

    // Pages begin fully transparent; the gaps between glyphs stay so.
    std::vector<std::vector<uint8_t>> coverage((size_t)pages,
                                               std::vector<uint8_t>((size_t)side * side, 0));
    for (const Glyph& g : glyphs) {
        for (int r = 0; r < g.height; ++r) {
            std::memcpy(&coverage[(size_t)g.page][(size_t)(g.y + r) * side + g.x],
                        &g.bitmap[(size_t)r * g.width], (size_t)g.width);
        }
    }
    std::vector<std::string> pageFiles;
    for (int p = 0; p < pages; ++p) {
        // The description lists this bare name, relative to its own folder, while the image is
        // written under the output directory.
        const std::string file = o.name + "_" + std::to_string(p) + ".png";
        if (!WritePage(o.out + "/" + file, coverage[(size_t)p], side))
            return Fail("cannot write " + file);
        pageFiles.push_back(file);
    }

    std::ostringstream xml;
    xml << "<font>\n  <info face=\"" << o.name << "\"" << Attr("size", o.size)
        << Attr("bold", o.bold) << "/>\n";
    xml << "  <common" << Attr("lineHeight", lineHeight) << Attr("base", baseline)
        << Attr("scaleW", side) << Attr("scaleH", side) << Attr("pages", pages)
        << "/>\n  <pages>\n";
    for (int p = 0; p < pages; ++p) {
        xml << "    <page" << Attr("id", p) << " file=\"" << pageFiles[(size_t)p] << "\"/>\n";
    }
    xml << "  </pages>\n  <chars" << Attr("count", (int)glyphs.size()) << ">\n";
    for (const Glyph& g : glyphs) {
        xml << "    <char" << Attr("id", g.id) << Attr("x", g.x) << Attr("y", g.y)
            << Attr("width", g.width) << Attr("height", g.height) << Attr("xoffset", g.xoffset)
            << Attr("yoffset", g.yoffset) << Attr("xadvance", g.xadvance) << Attr("page", g.page)
            << "/>\n";
    }
    xml << "  </chars>\n</font>\n";
    {
        std::ofstream f(o.out + "/" + o.name + ".fnt", std::ios::binary);
        f << xml.str();
        if (!f) return Fail("cannot write the description");
    }

    if (!o.embed.empty()) {
        // Reads the finished PNG back, so the embedded bytes are those of the file on disk.
        std::ifstream png(o.out + "/" + pageFiles[0], std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(png)),
                                      std::istreambuf_iterator<char>());
        std::ofstream c(o.embed, std::ios::binary);
        c << "// Made by fontgen from " << o.font << " at " << o.size
          << " pixels.\n#include <cstddef>\n\n";
        // A const at namespace scope is private to its source file in C++; extern makes it
        // linkable from others.
        c << "extern const unsigned char " << o.symbol << "Png[] = {";
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Through unsigned char, so that bytes above 127 do not print as negative numbers:
            // PNG's first byte is written as 137. Sixteen go on a line.
            c << (i % 16 == 0 ? "\n    " : " ") << (unsigned)(unsigned char)bytes[i] << ",";
        }
        c << "\n};\nextern const size_t " << o.symbol << "PngSize = " << bytes.size() << ";\n";
        c << "// id, x, y, width, height, xoffset, yoffset, xadvance\n";
        // Eight columns in the order of the comment line above; the page is left out, being 0 for
        // each glyph.
        c << "extern const int " << o.symbol << "Glyphs[][8] = {\n";
        for (const Glyph& g : glyphs) {
            c << "    {" << g.id << ", " << g.x << ", " << g.y << ", " << g.width << ", "
              << g.height << ", " << g.xoffset << ", " << g.yoffset << ", " << g.xadvance << "},\n";
        }
        c << "};\nextern const int " << o.symbol << "GlyphCount = " << glyphs.size() << ";\n";
        c << "extern const int " << o.symbol << "LineHeight = " << lineHeight << ";\n";
        c << "extern const int " << o.symbol << "PageSize = " << side << ";\n";
        if (!c) return Fail("cannot write " + o.embed);
    }
    return EXIT_SUCCESS;
}
