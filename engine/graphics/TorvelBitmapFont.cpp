// Loading, description reading, page textures and the font's lifecycle.
#include "engine/graphics/TorvelBitmapFont.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelGraphicsHost.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelXMLDataNode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

CTorvelBitmapFont::CTorvelBitmapFont() = default;

CTorvelBitmapFont::~CTorvelBitmapFont() { Unload(); }

int TorvelTrue() { return 1; }

// --- description -------------------------------------------------------------------------

static int ClampMetric(int v) { return std::clamp(v, -TE_FONT_METRIC_LIMIT, TE_FONT_METRIC_LIMIT); }

// Fills the pages and glyph records from the parsed tree. It may return an error with part of them
// already stored; the loaders pass the result to FindOrFail, which clears such leftovers.
int CTorvelBitmapFont::ReadDescription(CTorvelXMLDataNode* root)
{
    if (root == nullptr) {
        return TE_ERR_NOT_FOUND;
    }
    CTorvelXMLDataNode* chars = root->FindPath("font/chars", 0);
    CTorvelXMLDataNode* pages = root->FindPath("font/pages", 0);
    CTorvelXMLDataNode* common = root->FindPath("font/common", 0);
    if (chars == nullptr || pages == nullptr || pages->GetFirstChild() == nullptr ||
        common == nullptr) {
        return TE_ERR_NOT_FOUND;
    }
    const int lineHeight = common->GetIntValue("$lineHeight", 0);
    if (lineHeight <= 0) {
        return TE_ERR_NOT_FOUND;
    }
    // A missing count reads as -1 and is refused like a zero one. Otherwise it serves as an upper
    // limit, not as the number of records to allocate.
    const int count = chars->GetIntValue("$count", -1);
    if (count <= 0) {
        return TE_ERR_MALFORMED;
    }
    m_bold = root->GetIntValue("font/info/$bold", 0);
    m_lineHeight = (unsigned)std::min(lineHeight, TE_FONT_METRIC_LIMIT);

    for (CTorvelXMLDataNode* p = pages->GetFirstChild(); p; p = p->GetNext()) {
        if (p->IsValueNode()) {
            continue; // an attribute of "pages" itself
        }
        TorvelFontPage* page = new (std::nothrow) TorvelFontPage;
        if (page == nullptr) {
            return TE_ERR_MEMORY;
        }
        // A glyph's page number is later used as an index into this list, so the order of the page
        // elements in the description matters.
        page->file = CTorvelString(p->GetStringValue("$file", ""));
        m_pages.Add(page);
    }

    // Records for the "char" elements actually present, at most count of them: a count far
    // beyond the elements would only allocate empty records.
    int present = 0;
    // With a count of 5000 and 95 "char" elements, 95 records are made; with a count of 50, only
    // the first 50 elements are taken.
    for (CTorvelXMLDataNode* c = chars->GetFirstChild(); c && present < count; c = c->GetNext()) {
        if (c->GetName() && std::strcmp(c->GetName(), "char") == 0) {
            ++present;
        }
    }
    if (present == 0) {
        BuildGlyphTable();
        return TE_OK; // a font without glyphs: it draws nothing
    }
    m_glyphs =
        static_cast<TorvelGlyphRecord*>(std::calloc((size_t)present, sizeof(TorvelGlyphRecord)));
    if (m_glyphs == nullptr) {
        return TE_ERR_MEMORY;
    }
    m_glyphCount = present;
    int n = 0;
    for (CTorvelXMLDataNode* c = chars->GetFirstChild(); c && n < present; c = c->GetNext()) {
        if (!c->GetName() || std::strcmp(c->GetName(), "char") != 0) {
            continue;
        }
        TorvelGlyphRecord& g = m_glyphs[n];
        g.id = c->GetIntValue("$id", 0);
        // A missing position or size becomes -1, which CheckGlyphs later turns into a glyph that
        // draws nothing.
        g.x = c->GetIntValue("$x", -1);
        g.y = c->GetIntValue("$y", -1);
        g.width = c->GetIntValue("$width", -1);
        g.height = c->GetIntValue("$height", -1);
        // Offsets and advances stay within reach of any real font, so that pen positions and
        // line widths of the longest texts cannot overflow.
        g.xoffset = ClampMetric(c->GetIntValue("$xoffset", 0));
        g.yoffset = ClampMetric(c->GetIntValue("$yoffset", 0));
        g.xadvance = ClampMetric(c->GetIntValue("$xadvance", 0));
        g.page = c->GetIntValue("$page", 0);
        g.reserved = 0;
        // The index is the record's own position, and also the number of its block of 16 floats in
        // m_quads.
        g.index = n;
        ++n;
    }
    BuildGlyphTable();
    return TE_OK;
}

void CTorvelBitmapFont::BuildGlyphTable()
{
    // The table points into m_glyphs, so it has to be built again whenever that array is replaced.
    std::free(m_direct);
    m_direct = static_cast<const TorvelGlyphRecord**>(std::calloc(256, sizeof(*m_direct)));
    if (m_direct == nullptr) {
        return; // lookups fall back to the search
    }
    // Filling from the end lets the first record win when ids repeat, as in the linear search of
    // FindGlyph. If records 3 and 10 both have id 65, record 10 is written first and record 3 then
    // replaces it.
    for (int i = m_glyphCount - 1; i >= 0; --i) {
        const int id = m_glyphs[i].id;
        if (id >= 0 && id < 256) {
            m_direct[id] = &m_glyphs[i];
        }
    }
}

const TorvelGlyphRecord* CTorvelBitmapFont::FindGlyph(unsigned code) const
{
    // Once the table exists, its answer is final for codes below 256: an empty slot means the font
    // has no such glyph, and no search follows.
    if (code < 256 && m_direct != nullptr) {
        return m_direct[code];
    }
    for (int i = 0; i < m_glyphCount; ++i) {
        if ((unsigned)m_glyphs[i].id == code) {
            return &m_glyphs[i];
        }
    }
    return nullptr;
}

// A glyph that names a missing page or reaches outside its page keeps its advance and draws
// nothing: the renderers read page pixels and texture coordinates straight from the record.
static void CheckGlyphs(TorvelGlyphRecord* glyphs, int count,
                        const CTorvelPtrArrayOf<TorvelFontPage>& pages)
{
    for (int i = 0; i < count; ++i) {
        TorvelGlyphRecord& g = glyphs[i];
        bool ok = g.page >= 0 && g.page < pages.Count();
        if (ok) {
            const TorvelFontPage* p = pages.At(g.page);
            // The sums are made in 64 bits because x and width come unclamped from the description
            // and could overflow an int. On a page 256 wide, x 250 with width 6 just fits, and
            // width 7 does not.
            ok = g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0 &&
                 (long long)g.x + g.width <= p->width && (long long)g.y + g.height <= p->height;
        }
        if (!ok) {
            // The negative page makes BuildGlyphQuads skip this glyph, so its quad stays all
            // zeros.
            g.page = -1;
            g.width = 0;
            g.height = 0;
            g.x = 0;
            g.y = 0;
        }
    }
}

// --- loading -----------------------------------------------------------------------------

int CTorvelBitmapFont::FindOrFail(int result)
{
    // Each loader ends here once it has begun filling the font, so a failed load leaves no
    // half-built pages or glyphs behind.
    if (result != TE_OK) {
        Unload();
    }
    return result;
}

int CTorvelBitmapFont::LoadFromPack(ITorvelGraphicsHost* application, CTorvelMediaPack* pack,
                                    const CTorvelString& entryName, int options)
{
    // A null application is refused before Unload, so the font already loaded survives that
    // mistake. Later failures leave the font empty.
    if (application == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    Unload();
    m_application = application;
    if (pack == nullptr || pack->GetEntryCount() == 0) {
        return TE_ERR_ARGUMENT;
    }
    // ParseFile below receives the pack's file and a size but no offset, so nothing that moves the
    // file position may come between the two calls.
    const uint32_t size = pack->Locate(entryName, 0);
    if (size == 0 || size > (uint32_t)INT_MAX) {
        return TE_ERR_ARGUMENT;
    }
    int result;
    {
        // The inner block destroys the whole tree before the page images are loaded, so the two
        // are not held in memory together.
        CTorvelXMLDataNode root;
        // A description that does not parse leaves the root empty, which ReadDescription refuses.
        (void)root.ParseFile(pack->GetFile(), size);
        result = ReadDescription(&root);
    }
    if (result == TE_OK) {
        result = LoadPages(pack, CTorvelString(), options);
    }
    if (result == TE_OK) {
        result = BuildGlyphQuads(options);
    }
    if (result == TE_OK) {
        SetName(entryName);
    }
    return FindOrFail(result);
}

// The folder of the running executable, with its slash; empty when unknown.
static std::string ExecutableFolder()
{
    char buffer[4096];
    // readlink does not end its result with a zero, so the string is built from the returned
    // length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return std::string();
    }
    std::string path(buffer, (size_t)n);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

static std::string Narrow(const CTorvelString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i) {
        out += (char)(text.Data()[i] & 0xFF);
    }
    return out;
}

int CTorvelBitmapFont::LoadFromFile(ITorvelGraphicsHost* application, const CTorvelString& path,
                                    int options)
{
    if (application == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    Unload();
    m_application = application;
    int result;
    // The check separates a file that cannot be read (TE_ERR_OPEN) from one that is read but is no
    // usable description (TE_ERR_NOT_FOUND or TE_ERR_MALFORMED).
    if (access(Narrow(path).c_str(), R_OK) != 0) {
        result = TE_ERR_OPEN;
    } else {
        CTorvelXMLDataNode root;
        // A description that does not load leaves the root empty, which ReadDescription refuses.
        (void)root.LoadFile(path);
        result = ReadDescription(&root);
    }
    // Pages are looked for by their name, then beside the description, then beside the
    // executable.
    std::string folder = Narrow(path);
    const size_t slash = folder.rfind('/');
    // "fonts/a.fnt" gives "fonts/", and a bare "a.fnt" gives an empty folder, which makes the
    // second place tried for a page the same as the first.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    if (result == TE_OK) {
        result = LoadPages(nullptr, CTorvelString(folder.c_str()), options);
    }
    if (result == TE_OK) {
        result = BuildGlyphQuads(options);
    }
    if (result == TE_OK) {
        SetName(path);
    }
    return FindOrFail(result);
}

int CTorvelBitmapFont::LoadPages(CTorvelMediaPack* pack, const CTorvelString& folder, int options)
{
    // Kept so that RebuildTextures can make the pages again in the same kind.
    m_options = options;
    for (int i = 0; i < m_pages.Count(); ++i) {
        TorvelFontPage* page = GetPage(i);
        page->surface = CTorvelSurface::CreateInstance();
        if (page->surface == nullptr) {
            return TE_ERR_MEMORY;
        }
        int result;
        if (pack != nullptr) {
            result = CTorvelSurface::LoadFromPack(page->surface, m_application, pack, page->file, 0,
                                                  nullptr);
        } else {
            // This stays the result when none of the three paths is readable.
            result = TE_ERR_OPEN;
            std::string name = Narrow(page->file);
            const std::string tries[3] = {name, Narrow(folder) + name, ExecutableFolder() + name};
            for (const std::string& t : tries) {
                // The first readable path decides: if its image then fails to load, the remaining
                // places are not tried and the whole font load fails.
                if (access(t.c_str(), R_OK) == 0) {
                    result = CTorvelSurface::LoadFromFile(page->surface, m_application,
                                                          CTorvelString(t.c_str()), nullptr);
                    break;
                }
            }
        }
        if (result != TE_OK) {
            return result;
        }
        result = MakePageTexture(page, options);
        if (result != TE_OK) {
            return result;
        }
    }
    // The check needs the width and height that MakePageTexture stores, so it waits until every
    // page is loaded. It must also come before BuildGlyphQuads, which divides by those sizes and
    // trusts the rectangles.
    CheckGlyphs(m_glyphs, m_glyphCount, m_pages);
    return TE_OK;
}

// The renderer of the application, when it is a hardware one.
static ITorvelGraphicsExt* Renderer(ITorvelGraphicsHost* application)
{
    ITorvelGraphicsContext* context =
        application != nullptr ? application->GetGraphicsContext() : nullptr;
    return context != nullptr ? context->GetHardwareRenderer() : nullptr;
}

CTorvel3DProgram* CTorvelBitmapFont::FontProgramOn(ITorvelGraphicsExt* renderer, int options)
{
    // Without a hardware renderer there is no program, and loading still succeeds; the coverage
    // kept for each page serves software targets.
    if (renderer == nullptr) {
        return nullptr;
    }
    return renderer->GetBuiltInProgram((options & TE_FONT_KEEP_COLOR) ? TE_PROGRAM_FONT_COLOR
                                                                      : TE_PROGRAM_FONT);
}

CTorvel3DProgram* CTorvelBitmapFont::RendererFontProgram(int options) const
{
    return FontProgramOn(Renderer(m_application), options);
}

// Uploads the coverage as an alpha texture; without a GL context nothing is made.
static unsigned UploadCoverage(const TorvelFontPage* page)
{
    ITorvelGraphicsExt* gl = ITorvelGraphicsExt::Current();
    unsigned name = gl != nullptr ? gl->NewTexture() : 0;
    // A zero name means no texture was made. It is not reported as an error, so the page stays
    // loaded with its coverage alone.
    if (name == 0) {
        return 0;
    }
    gl->WriteTexture(name, 0, page->width, page->height, TE_GL_ALPHA, TE_GL_UNSIGNED_BYTE,
                     page->coverage, true);
    gl->SetTextureSampling(name, false, 0);
    return name;
}

static void DeletePageTexture(unsigned texture)
{
    if (ITorvelGraphicsExt* gl = ITorvelGraphicsExt::Current()) {
        gl->DeleteTexture(texture);
    }
}

// Derives the coverage and the texture from the page's surface. It runs at load and again from
// RebuildTextures, so it has to replace an earlier coverage buffer rather than assume there is
// none. Only a failed allocation is an error.
int CTorvelBitmapFont::MakePageTexture(TorvelFontPage* page, int options)
{
    CTorvelSurface* s = page->surface;
    page->width = s->GetWidth();
    page->height = s->GetHeight();
    // Software targets draw from the coverage, so every page keeps it.
    std::free(page->coverage);
    // The extra byte keeps the request above zero for an empty page, since malloc(0) may return
    // null, which would look like running out of memory here.
    page->coverage = static_cast<uint8_t*>(std::malloc((size_t)page->width * page->height + 1));
    if (page->coverage == nullptr) {
        return TE_ERR_MEMORY;
    }
    for (int y = 0; y < page->height; ++y) {
        for (int x = 0; x < page->width; ++x) {
            // The lowest 8 bits of the pixel value become the coverage: 0xFF204080 gives 0x80.
            // Rows are packed without padding, so the stride is the page width.
            page->coverage[(size_t)y * page->width + x] = (uint8_t)(s->GetPixel(x, y) & 0xFF);
        }
    }
    if (options & TE_FONT_KEEP_COLOR) {
        // A surface's texture has linear filters already.
        // A page whose upload fails has no texture; loading goes on as before.
        (void)s->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
        // Here the texture still belongs to the surface and the page only repeats its name.
        // DeleteTextures and Unload compare the two names so that it is not deleted twice.
        page->texture = s->GetTexture();
    } else {
        page->texture = UploadCoverage(page);
    }
    return TE_OK;
}

// Prepares 16 floats per glyph, four corners of x, y, u, v, in the order top left, bottom left,
// bottom right, top right. Glyphs without a valid page keep the zeros of calloc, so the block of
// glyph i always starts at i * 16.
int CTorvelBitmapFont::BuildGlyphQuads(int options)
{
    std::free(m_quads);
    m_quads = nullptr;
    if (m_glyphCount > 0) {
        m_quads = static_cast<float*>(std::calloc((size_t)m_glyphCount * 16, sizeof(float)));
        if (m_quads == nullptr) {
            return TE_ERR_MEMORY;
        }
    }
    for (int i = 0; i < m_glyphCount; ++i) {
        const TorvelGlyphRecord& g = m_glyphs[i];
        if (g.page < 0 || g.page >= m_pages.Count()) {
            continue;
        }
        const TorvelFontPage* p = GetPage(g.page);
        // An empty page would otherwise cause a division by zero.
        const float pw = p->width > 0 ? (float)p->width : 1.0f;
        const float ph = p->height > 0 ? (float)p->height : 1.0f;
        const float u0 = (float)g.x / pw, v0 = (float)g.y / ph;
        const float u1 = (float)(g.x + g.width) / pw, v1 = (float)(g.y + g.height) / ph;
        // Positions are twice the pixel size, with y pointing down as negative. A 16 by 16 glyph
        // at (64, 32) on a 256 by 128 page gets w2 32, h2 -32, u from 0.25 to 0.3125 and v from
        // 0.25 to 0.375.
        const float w2 = 2.0f * (float)g.width, h2 = -2.0f * (float)g.height;
        const float q[16] = {0, 0, u0, v0, 0, h2, u0, v1, w2, h2, u1, v1, w2, 0, u1, v0};
        std::memcpy(m_quads + (size_t)i * 16, q, sizeof(q));
    }
    // The program is borrowed from the renderer: Unload only drops the pointer and does not
    // release it.
    m_program = RendererFontProgram(options);
    return TE_OK;
}

// --- lifecycle ---------------------------------------------------------------------------

void CTorvelBitmapFont::DeleteTextures()
{
    // The quads go together with the textures; BuildGlyphQuads makes them again in
    // RebuildTextures. Glyph records, surfaces and coverage stay, since the rebuild starts from
    // them.
    std::free(m_quads);
    m_quads = nullptr;
    for (int i = 0; i < m_pages.Count(); ++i) {
        TorvelFontPage* page = GetPage(i);
        // A texture owned by the surface is only forgotten here and deleted by the surface's own
        // DeleteTexture below. What is left after this test is a coverage texture, which the page
        // must delete itself.
        if (page->surface != nullptr && page->texture == page->surface->GetTexture()) {
            page->texture = 0;
        }
        if (page->texture != 0) {
            DeletePageTexture(page->texture);
            page->texture = 0;
        }
        if (page->surface != nullptr) {
            page->surface->DeleteTexture();
        }
    }
    if (m_cacheSurface != nullptr) {
        m_cacheSurface->DeleteTexture();
    }
}

void CTorvelBitmapFont::RebuildTextures()
{
    // Pages come back in the kind they were loaded with: full-colour fonts keep their colours.
    for (int i = 0; i < m_pages.Count(); ++i) {
        TorvelFontPage* page = GetPage(i);
        if (page->surface != nullptr) {
            // A page or cache whose texture cannot be made again stays without one; the others still come back.
            (void)MakePageTexture(page, m_options);
        }
    }
    (void)BuildGlyphQuads(m_options);
    // The cache surface is separate from the pages, so it has to be recreated on its own.
    if (m_cacheSurface != nullptr) {
        (void)m_cacheSurface->RecreateTexture();
    }
}

// Returns the font to its empty state. The destructor, both loaders and FindOrFail call it, so it
// must also cope with a font that is empty or only partly loaded; freed pointers are reset so that
// a second call does not free them again.
void CTorvelBitmapFont::Unload()
{
    // An open GL text run is ended first, while the glyphs, pages and textures are still there.
    if (m_glText) {
        EndGLText();
    }
    std::free(m_direct);
    m_direct = nullptr;
    std::free(m_glyphs);
    m_glyphs = nullptr;
    m_glyphCount = 0;
    for (int i = 0; i < m_pages.Count(); ++i) {
        TorvelFontPage* page = GetPage(i);
        std::free(page->coverage);
        // The comparison has to come before the surface is destroyed, because it asks the surface
        // for its texture name. A texture shared with the surface is left to Destroy.
        if (page->texture != 0 &&
            (page->surface == nullptr || page->texture != page->surface->GetTexture())) {
            DeletePageTexture(page->texture);
        }
        if (page->surface != nullptr) {
            page->surface->Destroy();
            delete page->surface;
        }
        delete page;
    }
    // The pages were deleted one by one above, so the list holds dangling pointers until it is
    // cleared.
    m_pages.Clear();
    ClearTextCache();
    ReleaseSystemLayout();
    if (m_cacheSurface != nullptr) {
        m_cacheSurface->Destroy();
        delete m_cacheSurface;
        m_cacheSurface = nullptr;
    }
    std::free(m_quads);
    m_quads = nullptr;
    m_program = nullptr;
    m_lineHeight = 0;
    m_bold = 0;
}
