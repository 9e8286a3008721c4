// imagegen: draws the images of drawing recipes with cairo (README.md).
//
//   imagegen --out DIR [--scale S] [--sheet FILE.png] [--stamp FILE] RECIPE...
//
// Every image of every recipe is written to DIR under its name, as PNG, or as baseline
// JPEG when the recipe says "jpeg Q". --scale draws the same pictures smaller (0.5 for the
// half-size packs). --sheet also writes a contact sheet: every image on a checker ground,
// its cells outlined, with its id and name. --stamp touches a file once all is written.
#include "tools/imagegen/ImageCut.h"
#include "tools/imagegen/ImageRecipe.h"
#include "tools/imagegen/RecipePainter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An empty sheet or stamp means that the option was not given. Parse insists on out and at least
// one recipe, so main uses both without checking again.
struct Options {
    std::string out, sheet, stamp;
    double scale = 1.0;
    std::vector<std::string> recipes;
};

// The surface is a plain owning pointer: copying a Drawn copies the pointer alone, and main
// destroys each surface once, after the contact sheet has used it.
struct Drawn {
    RecipeImage image;
    cairo_surface_t* surface;
};

// Returns the exit code instead of exiting, so that main can store it in status and still reach
// its cleanup.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "imagegen: %s\n", message.c_str());
    return EXIT_FAILURE;
}

bool WritePng(cairo_surface_t* surface, const std::string& path)
{
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// JPEG holds no alpha: the picture is laid over the recipe's background colour.
bool WriteJpeg(cairo_surface_t* surface, const RecipeImage& image, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    // libjpeg's standard error handler prints the message and exits the process on a fatal error,
    // so nothing after a failing call runs. It must be in place before jpeg_create_compress, which
    // can already fail.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    // Size, component count and colour space go in before jpeg_set_defaults, which derives its
    // settings from the colour space. The quality comes after it, since the defaults set a quality
    // of their own; TRUE keeps the quantization tables within the baseline range.
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, image.jpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    const double* bg = image.background;
    // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
    while (info.next_scanline < info.image_height) {
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(
            data + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x]; // premultiplied ARGB
            const double a = ((p >> 24) & 0xFF) / 255.0;
            for (int c = 0; c < 3; ++c) {
                // The shift walks 16, 8, 0 and so picks red, green, blue, the byte order JCS_RGB
                // expects in the row.
                const double premultiplied = ((p >> (16 - 8 * c)) & 0xFF) / 255.0;
                // The colour already carries its alpha, so only the background is weighted. Alpha
                // 128 with red 128 over a background of 1.0 gives 0.502 + 0.498 = 1.0, stored as
                // 255; over 0.0 it gives 128. The 0.5 added below rounds to nearest, and the clamp
                // keeps a background outside 0..1 from wrapping in the byte.
                const double value = premultiplied + bg[c] * (1.0 - a);
                row[static_cast<size_t>(x) * 3 + c] =
                    static_cast<unsigned char>(std::min(255.0, std::max(0.0, value * 255.0 + 0.5)));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes the last buffered data through the FILE, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failing close.
    return std::fclose(file) == 0;
}

// "dir/name.png" -> "dir/name.cut": the pack tool refuses a name that holds another's.
std::string CutPath(const std::string& imagePath)
{
    const size_t dot = imagePath.rfind('.');
    const size_t slash = imagePath.rfind('/');
    // A dot counts only after the last slash: "out.d/slime" has no extension and becomes
    // "out.d/slime.cut", not "out.cut".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? imagePath.substr(0, dot) : imagePath) + ".cut";
}

// The clear middle of the drawn image beside it, so that the game can leave it out.
bool WriteCut(cairo_surface_t* surface, const RecipeImage& image, const std::string& path,
              std::string* error)
{
    // cairo may hold back drawing; the flush completes it before the pixels are read straight from
    // memory.
    cairo_surface_flush(surface);
    const ImageCut cut = FindImageCut(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
    // FindImageCut takes 2 texels off each side, so a largest clear rectangle just 4 texels wide
    // or high ends up empty too. A recipe that asks for a cut and gets none is an error, not an
    // empty file.
    if (cut.Empty()) {
        *error = image.name + " has no clear middle to cut";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    const std::string text = ImageCutText(cut, image.name);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first in the condition so that the file is closed even when the write fell
    // short.
    if (std::fclose(file) != 0 || !written) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Lays the images out six to a row, each in a 200 pixel box with a strip for two lines of text
// below. It only reads the surfaces, so they must still be alive here.
bool WriteSheet(const std::vector<Drawn>& drawn, const std::string& path)
{
    constexpr int kBox = 200, kLabel = 34, kGap = 12, kColumns = 6;
    const int count = static_cast<int>(drawn.size());
    // Rounds up, so that 7 images take (7 + 5) / 6 = 2 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    const int width = kColumns * (kBox + kGap) + kGap;
    const int height = rows * (kBox + kLabel + kGap) + kGap;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    for (int i = 0; i < count; ++i) {
        const Drawn& d = drawn[static_cast<size_t>(i)];
        // Image 7 falls in column 1 of row 1: x0 = 12 + 212 = 224 and y0 = 12 + 246 = 258.
        const double x0 = kGap + (i % kColumns) * (kBox + kGap);
        const double y0 = kGap + (i / kColumns) * (kBox + kLabel + kGap);
        // Checker ground so that transparency shows.
        for (int cy = 0; cy < kBox / 10; ++cy)
            for (int cx = 0; cx < kBox / 10; ++cx) {
                const double g = ((cx + cy) % 2) ? 0.42 : 0.55;
                cairo_set_source_rgb(cr, g, g, g);
                cairo_rectangle(cr, x0 + cx * 10, y0 + cy * 10, 10, 10);
                cairo_fill(cr);
            }
        const int w = cairo_image_surface_get_width(d.surface);
        const int h = cairo_image_surface_get_height(d.surface);
        // The smaller ratio keeps the whole picture in the box: 400x100 gets min(0.5, 2) = 0.5, is
        // shown as 200x50 and sits 75 pixels down. Small images are enlarged the same way.
        const double fit = std::min(static_cast<double>(kBox) / w, static_cast<double>(kBox) / h);
        const double dw = w * fit, dh = h * fit;
        const double ox = x0 + (kBox - dw) / 2, oy = y0 + (kBox - dh) / 2;
        if (d.image.jpegQuality > 0) {
            // A JPEG shows on its background, as it is written.
            cairo_set_source_rgb(cr, d.image.background[0], d.image.background[1],
                                 d.image.background[2]);
            cairo_rectangle(cr, ox, oy, dw, dh);
            cairo_fill(cr);
        }
        // The scale must apply to the picture alone; left in place it would also stretch the grid
        // lines and labels, which use sheet coordinates.
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, fit, fit);
        cairo_set_source_surface(cr, d.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 0.2, 0.8, 0.6);
        cairo_set_line_width(cr, 1);
        // Runs to c == columns so that the right edge gets its line too: 4 columns take 5 lines.
        // All lines, the rows' included, gather in one path that a single stroke draws.
        for (int c = 0; c <= d.image.columns; ++c) {
            cairo_move_to(cr, ox + dw * c / d.image.columns, oy);
            cairo_line_to(cr, ox + dw * c / d.image.columns, oy + dh);
        }
        for (int r = 0; r <= d.image.rows; ++r) {
            cairo_move_to(cr, ox, oy + dh * r / d.image.rows);
            cairo_line_to(cr, ox + dw, oy + dh * r / d.image.rows);
        }
        cairo_stroke(cr);
        // snprintf cuts a long name to fit, so the label stays terminated whatever the recipe's
        // name is.
        char label[160];
        if (d.image.id >= 0)
            std::snprintf(label, sizeof label, "%d  %s", d.image.id, d.image.name.c_str());
        else
            std::snprintf(label, sizeof label, "%s", d.image.name.c_str());
        char size[80];
        std::snprintf(size, sizeof size, "%dx%d  grid %dx%d", w, h, d.image.columns, d.image.rows);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 12);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x0, y0 + kBox + 14);
        cairo_show_text(cr, label);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0.75, 0.8, 0.85);
        cairo_move_to(cr, x0, y0 + kBox + 28);
        cairo_show_text(cr, size);
    }
    cairo_destroy(cr);
    const bool ok = WritePng(sheet, path);
    cairo_surface_destroy(sheet);
    return ok;
}

// Returns false for a command line that main should answer with the usage text. Options and
// recipes may come in any order, and a repeated option keeps its last value.
bool Parse(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read it again as a recipe.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (a == "--out") {
            if (!value(&o->out)) return false;
        } else if (a == "--sheet") {
            if (!value(&o->sheet)) return false;
        } else if (a == "--stamp") {
            if (!value(&o->stamp)) return false;
        } else if (a == "--scale") {
            if (!value(&text)) return false;
            char* end = nullptr;
            o->scale = std::strtod(text.c_str(), &end);
            // The whole word must be a number, so "0.5x" is refused; an empty word converts to 0
            // and fails the range check.
            if (*end != '\0' || o->scale <= 0 || o->scale > 8) return false;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            o->recipes.push_back(a);
        }
    }
    return !o->out.empty() && !o->recipes.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: imagegen --out DIR [--scale S] [--sheet FILE.png] "
                             "[--stamp FILE] RECIPE...\n");
        return 2;
    }
    // One CImageRecipe for each file, so the defines and globals of one recipe are not seen by the
    // next.
    std::vector<CImageRecipe> recipes(options.recipes.size());
    std::vector<Drawn> drawn;
    int status = EXIT_SUCCESS;
    for (size_t r = 0; r < recipes.size() && status == 0; ++r) {
        std::string error;
        if (!recipes[r].Load(options.recipes[r], &error)) {
            status = Fail(error);
            break;
        }
        CRecipePainter painter(recipes[r]);
        for (const RecipeImage& image : recipes[r].Images()) {
            // All recipes write into the same directory, so a name is compared with the images of
            // earlier recipes as well; a second one would overwrite the first file.
            for (const Drawn& d : drawn)
                if (d.image.name == image.name) status = Fail("two images named " + image.name);
            if (status != 0) break;
            cairo_surface_t* surface = painter.Paint(image, options.scale, &error);
            if (!surface) {
                status = Fail(options.recipes[r] + ": " + error);
                break;
            }
            // Stored before anything is written, so that the loop at the end also destroys the
            // surface of an image whose write failed.
            drawn.push_back({image, surface});
            const std::string path = options.out + "/" + image.name;
            const bool ok =
                image.jpegQuality > 0 ? WriteJpeg(surface, image, path) : WritePng(surface, path);
            if (!ok) {
                status = Fail("cannot write " + path);
                break;
            }
            // Recipe parsing refuses a cut on a JPEG, so this always goes with a PNG.
            if (image.cut && !WriteCut(surface, image, CutPath(path), &error)) {
                status = Fail(options.recipes[r] + ": " + error);
                break;
            }
        }
    }
    if (status == 0 && !options.sheet.empty() && !WriteSheet(drawn, options.sheet))
        status = Fail("cannot write " + options.sheet);
    // Runs after failures too. cairo wants its objects gone before its static data is reset, and
    // fontconfig is shut down last because cairo's font caches use it.
    for (Drawn& d : drawn) cairo_surface_destroy(d.surface);
    // Hand back the font caches, so that a leak checker sees only our own leaks.
    cairo_debug_reset_static_data();
    FcFini();
    // Comes last and only on success, so a failed run leaves an older stamp's time unchanged and a
    // build that depends on it runs again.
    if (status == 0 && !options.stamp.empty()) {
        FILE* stamp = std::fopen(options.stamp.c_str(), "w");
        if (!stamp) return Fail("cannot write " + options.stamp);
        std::fclose(stamp);
    }
    return status;
}
