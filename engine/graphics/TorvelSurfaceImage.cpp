// Image loading from memory, packs and files through gdk-pixbuf over GIO memory streams,
// the "_alpha" companion image, and saving.
#include "engine/graphics/TorvelSurfaceInternal.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/runtime/TorvelDataScrambler.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelString.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace torvel_surface;

namespace {

// Turns encoded images into surface pixels and surfaces back into image files. The loaders wrap
// their source in a CTorvelFile and pass it to Decode, which calls TorvelDecodeImage; that reads
// the bytes into one buffer, decodes them and hands plain RGB or RGBA rows to TorvelConvertImage,
// which writes the surface's own format. LoadFromPack and LoadFromFile may then load a second
// image as a mask, which must come after decoding because SetAlphaPlane multiplies the pixels
// already there. Alpha ends up in the fourth byte of 32-bit pixels, or in m_alphaPlane for 8-bit
// and 16-bit ones.
const TorvelImageLoadOptions kNoOptions = {0, 0, 0, 0, 0};

std::string Narrow(const CTorvelString& s)
{
    // The first call, without a buffer, only asks for the length. That length includes the
    // terminator, which is why the result is cut to n - 1 at the end.
    const int n = s.ToNarrow(nullptr, 0);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    s.ToNarrow(out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Largest image decoded, in pixels, before or after scaling: a header may claim any size,
// and the decoder would try to allocate it.
constexpr long long kMaxImagePixels = 1LL << 24;

struct SizeRequest {
    int width, height; // 0 keeps the image's own
};

// Scales to the requested size without keeping the aspect (a zero keeps that side), and
// stops the decoder before it allocates an image beyond the limit.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    // Called by the loader while DecodeStream is still feeding it, so the request can live on that
    // function's stack.
    const auto* want = static_cast<const SizeRequest*>(data);
    const int w = want->width > 0 ? want->width : width;
    const int h = want->height > 0 ? want->height : height;
    // Both the size in the header and the size after scaling must pass. The limit is 16777216
    // pixels, so 4096 x 4096 is still accepted and 4097 x 4096 is not. The products are taken in
    // 64 bits, as two large ints could overflow.
    if (static_cast<long long>(width) * height > kMaxImagePixels ||
        static_cast<long long>(w) * h > kMaxImagePixels) {
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    if (w != width || h != height) gdk_pixbuf_loader_set_size(loader, w, h);
}

// Decodes the whole stream; null when it is no image or too large.
GdkPixbuf* DecodeStream(GInputStream* input, int width, int height)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (!loader) return nullptr;
    SizeRequest want = {width, height};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &want);
    bool ok = true;
    guchar chunk[16384];
    for (;;) {
        const gssize n = g_input_stream_read(input, chunk, sizeof chunk, nullptr, nullptr);
        // A negative count is a read error and fails the whole image; zero is the normal end of
        // the stream.
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!gdk_pixbuf_loader_write(loader, chunk, static_cast<gsize>(n), nullptr)) {
            ok = false;
            break;
        }
    }
    // The loader has to be closed before its last reference goes, even after a failed write.
    // Closing can fail by itself when the data stops early, and that also discards the image.
    if (!gdk_pixbuf_loader_close(loader, nullptr)) ok = false;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf it returns. The extra reference keeps the image alive once the
    // loader is released, and the caller must drop it.
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

bool WantsCompanion(const TorvelImageLoadOptions* o)
{
    // TE_LOAD_NO_ALPHA_IMAGE wins when both flags are set. LoadAlphaCompanion passes it, so
    // loading a mask never starts a search for a mask of the mask.
    return o && (o->flags & TE_LOAD_ALPHA_IMAGE) && !(o->flags & TE_LOAD_NO_ALPHA_IMAGE);
}

} // namespace

int CTorvelSurface::LoadFromMemory(CTorvelSurface* surface, ITorvelGraphicsHost* application,
                                   const void* bytes, size_t size,
                                   const TorvelImageLoadOptions* options)
{
    if (!surface) return TE_ERR_ARGUMENT;
    // Stored before the other checks because Decode passes m_application on to the decoder.
    surface->m_application = application;
    // The size limit comes from OpenMemory, which takes an int.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return TE_ERR_ARGUMENT;
    CTorvelFile stream;
    const int opened =
        stream.OpenMemory(const_cast<void*>(bytes), static_cast<int>(size), TE_FILE_READ);
    if (opened != TE_OK) return opened;
    const int result = surface->Decode(&stream, size, options);
    stream.Close();
    return result;
}

// Loads one entry of an open pack. With a key set, the entry is read whole and run through the
// scrambler in memory; otherwise it is decoded directly from the pack's file.
int CTorvelSurface::LoadFromPack(CTorvelSurface* surface, ITorvelGraphicsHost* application,
                                 CTorvelMediaPack* pack, const CTorvelString& entryName,
                                 int entryIndex, const TorvelImageLoadOptions* options)
{
    if (!surface) return TE_ERR_ARGUMENT;
    surface->m_application = application;
    if (!pack || !pack->IsOpen()) return TE_ERR_NOT_FOUND;
    // A negative index counts as 0. The reads below do no seeking, so they rely on Locate leaving
    // the pack's file at the start of the entry.
    const uint32_t size =
        pack->Locate(entryName, entryIndex < 0 ? 0u : static_cast<unsigned>(entryIndex));
    if (size == 0 || size > static_cast<uint32_t>(INT_MAX)) return TE_ERR_NOT_FOUND;

    int result;
    const CTorvelString* key = pack->GetKey();
    if (key && !key->IsEmpty()) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(size));
        if (!buffer) return TE_ERR_MEMORY;
        const int got = pack->GetFile()->Read(buffer, static_cast<int>(size));
        CTorvelDataScrambler scrambler;
        CTorvelFile stream;
        // Each step stores its code in result and the next runs only after TE_OK, so the caller
        // gets the code of the first step that failed. A short read counts as malformed data.
        if (got != static_cast<int>(size))
            result = TE_ERR_MALFORMED;
        else if ((result = scrambler.Scramble(*key, buffer, got)) == TE_OK &&
                 (result = stream.OpenMemory(buffer, got, TE_FILE_READ)) == TE_OK)
            result = surface->Decode(&stream, size, options);
        // The stream reads from the buffer, so it is closed before the buffer is freed.
        stream.Close();
        std::free(buffer);
    } else {
        CTorvelFile stream;
        // Attaching to the pack's open file cannot fail.
        (void)stream.Attach(pack->GetFile());
        result = surface->Decode(&stream, size, options);
        stream.Close();
    }
    if (result == TE_OK) surface->SetName(entryName);
    // The alpha companion is optional: an image without one keeps its own alpha.
    if (WantsCompanion(options)) (void)surface->LoadAlphaCompanion(entryName, pack);
    return result;
}

int CTorvelSurface::LoadFromFile(CTorvelSurface* surface, ITorvelGraphicsHost* application,
                                 const CTorvelString& path, const TorvelImageLoadOptions* options)
{
    if (!surface) return TE_ERR_ARGUMENT;
    surface->m_application = application;
    CTorvelFile stream;
    // Every failure to open is reported as TE_ERR_OPEN, whatever code Open gave.
    if (stream.Open(path, TE_FILE_READ) != TE_OK) return TE_ERR_OPEN;
    const int size = stream.GetSize();
    // An empty file or a failed size query becomes 0, which Decode refuses with
    // TE_ERR_UNSUPPORTED.
    const int result = surface->Decode(&stream, size > 0 ? static_cast<size_t>(size) : 0, options);
    stream.Close();
    // The alpha companion is optional: an image without one keeps its own alpha.
    if (WantsCompanion(options)) (void)surface->LoadAlphaCompanion(path, nullptr);
    return result;
}

// Decodes the stream into this surface and, if TE_LOAD_TEXTURE is set, goes on to create the
// texture. In that case the texture step's code is what the caller sees.
int CTorvelSurface::Decode(CTorvelFile* stream, size_t size, const TorvelImageLoadOptions* options)
{
    if (!stream || size == 0) return TE_ERR_UNSUPPORTED;
    const int result = TorvelDecodeImage(m_application, options, this, stream, size);
    if (result == TE_OK && options && (options->flags & TE_LOAD_TEXTURE))
        return CreateTextureAuto(0);
    return result;
}

int TorvelDecodeImage(ITorvelGraphicsHost* application, const TorvelImageLoadOptions* options,
                      CTorvelSurface* surface, CTorvelFile* stream, size_t size)
{
    if (!options) options = &kNoOptions;
    if (!surface || !stream || size == 0 || size > static_cast<size_t>(INT_MAX))
        return TE_ERR_UNSUPPORTED;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer) return TE_ERR_MEMORY;
    // The read may return fewer bytes than asked for; from here on only the count received is
    // used.
    const int got = stream->Read(buffer, static_cast<int>(size));
    if (got <= 0) {
        std::free(buffer);
        return TE_ERR_UNSUPPORTED;
    }
    // With no destroy function the memory stream only borrows the buffer. The buffer must
    // therefore outlive the stream, and is freed after it is released.
    GInputStream* input = g_memory_input_stream_new_from_data(buffer, got, nullptr);
    if (!input) {
        std::free(buffer);
        return TE_ERR_MEMORY;
    }
    GdkPixbuf* pixbuf = DecodeStream(input, options->width, options->height);
    g_input_stream_close(input, nullptr, nullptr);
    g_object_unref(input);
    std::free(buffer);
    if (!pixbuf) return TE_ERR_MEMORY;

    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int result = TE_ERR_UNSUPPORTED;
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && (channels == 3 || channels == 4)) {
        // gdk-pixbuf delivers red, green, blue and then alpha if present, which is the order
        // TorvelConvertImage reads for TE_PIXEL_RGBA8888. Its colours are not multiplied by alpha,
        // so the call below asks for that with premultiply set to 1.
        TorvelDecodedImage image = {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                    gdk_pixbuf_get_rowstride(pixbuf), TE_PIXEL_RGBA8888,
                                    channels == 4};
        result = TorvelConvertImage(application, gdk_pixbuf_read_pixels(pixbuf), &image,
                                    image.hasAlpha, 1, surface, options);
    }
    g_object_unref(pixbuf);
    return result;
}

// Converts rows of source pixels to whatever format the surface has, creating the surface first if
// its size differs from the image's.
int TorvelConvertImage(ITorvelGraphicsHost* application, const uint8_t* pixels,
                       const TorvelDecodedImage* image, int hasAlpha, int premultiply,
                       CTorvelSurface* surface, const TorvelImageLoadOptions* options)
{
    if (!options) options = &kNoOptions;
    if (!pixels || !image || !surface || image->width <= 0 || image->height <= 0)
        return TE_ERR_ARGUMENT;
    int srcBpp;
    switch (image->format) {
    case TE_PIXEL_RGBA8888:
    // hasAlpha decides whether a source pixel takes 4 or 3 bytes, so it must match the real layout
    // or the reading position drifts with every pixel.
    case TE_PIXEL_ARGB8888: srcBpp = hasAlpha ? 4 : 3; break;
    case TE_PIXEL_RGB444:
    case TE_PIXEL_RGB555:
    case TE_PIXEL_RGB565: srcBpp = 2; break;
    default: return TE_ERR_UNSUPPORTED;
    }
    if (image->stride < image->width * srcBpp) return TE_ERR_ARGUMENT;
    // A surface that already has the image's size is reused with the format it has;
    // options->format only counts when a new one is created.
    if (surface->m_width != image->width || surface->m_height != image->height) {
        TorvelSurfaceDesc desc = {image->width,    image->height,  0,
                                  options->format, options->flags, 0};
        const int created = surface->Create(application, &desc);
        if (created != TE_OK) return created;
    }
    // Pixels of one or two bytes have no room for 8-bit alpha, so it goes into a separate plane.
    // If that cannot be made, the surface is freed rather than left half set up.
    if (hasAlpha && (surface->m_bytesPerPixel == 1 || surface->m_bytesPerPixel == 2)) {
        const int made = surface->CreateAlphaPlane();
        if (made != TE_OK) {
            surface->Free();
            return made;
        }
    }
    surface->Lock(nullptr, 0);
    const uint8_t* lut = surface->m_format == TE_PIXEL_PALETTE ? surface->Lookup() : nullptr;
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* s = pixels + static_cast<ptrdiff_t>(y) * image->stride;
        uint8_t* d = surface->Row(y);
        uint8_t* plane = surface->m_alphaPlane
                             ? surface->m_alphaPlane + static_cast<ptrdiff_t>(y) * surface->m_width
                             : nullptr;
        for (int x = 0; x < image->width; ++x, s += srcBpp) {
            uint32_t r, g, b, a = 255;
            // Sources of two bytes per pixel carry no alpha here, so a stays at 255 for them.
            if (srcBpp == 2) {
                const Rgb c = Unpack16(image->format, Get16(s));
                r = uint32_t(c.r), g = uint32_t(c.g), b = uint32_t(c.b);
            } else if (image->format == TE_PIXEL_RGBA8888) {
                r = s[0], g = s[1], b = s[2];
                if (hasAlpha) a = s[3];
            } else {
                r = s[2], g = s[1], b = s[0];
                if (hasAlpha) a = s[3];
            }
            // With alpha 128 a red of 200 becomes 200 * 128 / 255 = 100, and alpha 0 turns the
            // pixel black. Opaque pixels would not change, so they skip the divisions.
            if (hasAlpha && premultiply && a < 255) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            switch (surface->m_format) {
            case TE_PIXEL_PALETTE: d[x] = lut ? lut[TorvelColourKey12(r, g, b)] : 0; break;
            // Green needs no shift because its upper four bits already sit in place: red 0xAB,
            // green 0xCD and blue 0xEF pack to 0xACE.
            case TE_PIXEL_RGB444: Put16(d + x * 2, ((r >> 4) << 8) | (g & 0xF0) | (b >> 4)); break;
            case TE_PIXEL_RGB555:
                Put16(d + x * 2, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                break;
            case TE_PIXEL_RGB565:
                Put16(d + x * 2, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                break;
            case TE_PIXEL_RGB888:
                d[x * 3] = uint8_t(r);
                d[x * 3 + 1] = uint8_t(g);
                d[x * 3 + 2] = uint8_t(b);
                break;
            // This format lies in memory as blue, green, red, alpha. The default case below stores
            // red first, and both keep alpha in byte 3, which SetAlphaPlane relies on.
            case TE_PIXEL_ARGB8888:
                d[x * 4] = uint8_t(b);
                d[x * 4 + 1] = uint8_t(g);
                d[x * 4 + 2] = uint8_t(r);
                d[x * 4 + 3] = uint8_t(a);
                break;
            default:
                d[x * 4] = uint8_t(r);
                d[x * 4 + 1] = uint8_t(g);
                d[x * 4 + 2] = uint8_t(b);
                d[x * 4 + 3] = uint8_t(a);
                break;
            }
            if (plane && surface->m_bytesPerPixel <= 2) plane[x] = uint8_t(a);
        }
    }
    surface->Unlock();
    return TE_OK;
}

// Finds the mask by putting "_alpha" before the last dot, so "tree.bmp" looks for
// "tree_alpha.bmp". A name without a dot has no companion, and a .png name is turned away.
int CTorvelSurface::LoadAlphaCompanion(const CTorvelString& imageName, CTorvelMediaPack* pack)
{
    const int dot = imageName.FindCharReverse(u'.');
    if (dot < 0) return TE_ERR_NOT_FOUND;
    if (CTorvelString(imageName, dot, 4) == CTorvelString(".png")) return TE_ERR_UNSUPPORTED;
    CTorvelString companion(imageName, 0, dot);
    companion.Append(CTorvelString("_alpha"));
    companion.Append(CTorvelString(imageName, dot, -1));

    // The mask is loaded in this surface's own pixel format.
    const TorvelImageLoadOptions options = {0, 0, 0, m_format, TE_LOAD_NO_ALPHA_IMAGE};
    CTorvelSurface alpha;
    const int loaded = pack ? LoadFromPack(&alpha, m_application, pack, companion, 0, &options)
                            : LoadFromFile(&alpha, m_application, companion, &options);
    if (loaded != TE_OK) {
        alpha.Destroy();
        return loaded;
    }
    const int w = alpha.GetWidth(), h = alpha.GetHeight();
    std::vector<uint8_t> bytes;
    // Only the lowest byte of each mask pixel is kept; the upper three have no effect. The copy is
    // packed with no gaps, so its pitch below is simply w.
    bytes.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bytes[static_cast<size_t>(y) * w + x] = uint8_t(alpha.GetPixel(x, y) & 0xFF);
    alpha.Destroy();
    const TorvelSurfaceDesc desc = {w, h, w, TE_PIXEL_PALETTE, 0, 0};
    return SetAlphaPlane(&desc, bytes.data());
}

// Applies one byte of alpha per pixel. On 32-bit, and also on RGB565, the colours are multiplied
// by it as well, so applying a mask twice darkens them twice.
int CTorvelSurface::SetAlphaPlane(const TorvelSurfaceDesc* desc, const uint8_t* alpha)
{
    if (!desc || !alpha) return TE_ERR_ARGUMENT;
    // TE_PIXEL_PALETTE stands here for "one byte per pixel"; the bytes are alpha values, not
    // palette indices.
    if (desc->format != TE_PIXEL_PALETTE) return TE_ERR_UNSUPPORTED;
    if (desc->width != m_width || desc->height != m_height) return TE_ERR_MALFORMED;
    if (desc->pitch < desc->width) return TE_ERR_ARGUMENT;
    LockScope lock(this);
    if (!m_pixels) return TE_ERR_NOTHING;
    // Both 32-bit orders keep alpha in byte 3, so the other three bytes can be scaled without
    // knowing which is red. With alpha 128 a byte of 200 becomes 100.
    if (m_bytesPerPixel == 4) {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * desc->pitch;
            uint8_t* p = Row(y);
            for (int x = 0; x < m_width; ++x, p += 4) {
                const uint32_t b = a[x];
                // Full alpha leaves the pixel untouched, including the alpha byte it already has.
                if (b == 255) continue;
                p[0] = uint8_t((p[0] * b) >> 8);
                p[1] = uint8_t((p[1] * b) >> 8);
                p[2] = uint8_t((p[2] * b) >> 8);
                p[3] = uint8_t(b);
            }
        }
        return TE_OK;
    }
    if (m_width <= 0 || m_height <= 0) return TE_ERR_NOTHING;
    auto* plane = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m_width) * m_height));
    if (!plane) return TE_ERR_MEMORY;
    // The old plane is released only once the new one is allocated, so running out of memory
    // leaves the surface as it was.
    std::free(m_alphaPlane);
    m_alphaPlane = plane;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * desc->pitch;
        std::memcpy(plane + static_cast<ptrdiff_t>(y) * m_width, a, static_cast<size_t>(m_width));
        // Other formats stop at storing the plane; their colours are not multiplied.
        if (m_format != TE_PIXEL_RGB565) continue;
        uint8_t* p = Row(y);
        for (int x = 0; x < m_width; ++x, p += 2) {
            const uint32_t b = a[x];
            if (b == 255) continue;
            const uint32_t v = Get16(p);
            // Each field is scaled within its own bits: with alpha 128 a full red of 31 becomes
            // (128 * 31) >> 8 = 15.
            Put16(p, (((b * ((v >> 11) & 0x1F)) >> 8) << 11) |
                         (((b * ((v >> 5) & 0x3F)) >> 8) << 5) | ((b * (v & 0x1F)) >> 8));
        }
    }
    return TE_OK;
}

// Takes the alpha from the lowest byte of the other surface's pixels, which must match this one in
// size. All of it is copied out before SetAlphaPlane locks this surface.
int CTorvelSurface::SetAlphaFromSurface(CTorvelSurface* other)
{
    if (!other || other->GetWidth() != m_width || other->GetHeight() != m_height)
        return TE_ERR_ARGUMENT;
    std::vector<uint8_t> bytes(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            bytes[static_cast<size_t>(y) * m_width + x] = uint8_t(other->GetPixel(x, y) & 0xFF);
    const TorvelSurfaceDesc desc = {m_width, m_height, m_width, TE_PIXEL_PALETTE, 0, 0};
    return SetAlphaPlane(&desc, bytes.data());
}

int CTorvelSurface::SaveImage(const CTorvelString& path)
{
    if (!m_application || !m_pixels) return TE_ERR_NOTHING;
    std::string name = Narrow(path);
    if (name.empty() || name.size() > 1023) return TE_FAILED;
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The type is searched for anywhere in the lowered name, with .jpg tried first. "Shot.JPG"
    // gives jpeg, and a name holding neither ending gives bmp.
    const char* type = lower.find(".jpg") != std::string::npos   ? "jpeg"
                       : lower.find(".png") != std::string::npos ? "png"
                                                                 : "bmp";
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, m_width, m_height);
    if (!pixbuf) return TE_FAILED;
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    Lock(nullptr, 0);
    for (int y = 0; y < m_height; ++y) {
        // gdk-pixbuf may pad its rows, so each row starts from the stride rather than from m_width
        // * 4.
        guchar* d = out + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < m_width; ++x, d += 4) {
            const uint32_t c = PixelToColour(x, y);
            d[0] = guchar(c >> 16);
            d[1] = guchar(c >> 8);
            d[2] = guchar(c);
            // The picture is saved opaque; the surface's alpha is not written out.
            d[3] = 255;
        }
    }
    Unlock();
    gboolean saved;
    if (std::string(type) == "jpeg")
        saved = gdk_pixbuf_save(pixbuf, name.c_str(), type, nullptr, "quality", "85", nullptr);
    else
        saved = gdk_pixbuf_save(pixbuf, name.c_str(), type, nullptr, nullptr);
    g_object_unref(pixbuf);
    // Reports a finished write as 1 and a failed one as 0.
    return saved ? 1 : 0;
}

int TorvelSaveSurface(CTorvelSurface* surface, const CTorvelString& path)
{
    // A null surface gives 0, the same as a write that failed.
    return surface ? surface->SaveImage(path) : 0;
}
