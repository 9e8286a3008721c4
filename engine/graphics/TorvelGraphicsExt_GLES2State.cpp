// The renderer's queue of vertices, the GL state it remembers, and the draws that do not go
// through the queue (glyph batches and nine-slice frames).
#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"
#include "engine/graphics/TorvelSurface.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace {
// Quad corners in fan order: top-left, bottom-left, bottom-right, top-right.
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The vertex layouts of the 2-D programs: floats per vertex, and per attribute location
// (position, uv, color) its float count and float offset; a count of 0 is not used.
struct Layout {
    int floats;
    int sizes[3];
    int offsets[3];
};
// Position x, y, z, then u, v at float 3: 5 floats make a stride of 20 bytes, and the color
// location is unused.
const Layout kTexturedLayout = {5, {3, 2, 0}, {0, 3, 0}};
// Position x, y, z, then four color floats at float 3: a stride of 28 bytes with no uv.
const Layout kColoredLayout = {7, {3, 0, 4}, {0, 0, 3}};
// The position has only x, y here, so uv starts at float 2 and color at float 4, with a stride of
// 32 bytes.
const Layout kModulatedLayout = {8, {2, 2, 4}, {0, 2, 4}};

// The glyph vertex: x, y, u, v, offset x, offset y.
const int kGlyphFloats = 6;
const int kGlyphIndicesPerGlyph = 6;
// The nine-slice grid: 4 x 4 points, 3 x 3 cells of two triangles.
const int kGridSide = 4;
// 9 cells of 6 indices.
const int kGridIndices = 54;

// Where the premultiplied source goes over the target.
CTorvelGraphicsExt_GLES2::Blend Over()
{
    // The result is source + target * (1 - alpha). A half-covering white, stored as 0.5 with alpha
    // 0.5, over a white target gives 0.5 + 0.5 = 1.
    CTorvelGraphicsExt_GLES2::Blend b;
    b.on = true;
    b.src = GL_ONE;
    b.dst = GL_ONE_MINUS_SRC_ALPHA;
    return b;
}
} // namespace

// Reading the framebuffer through GL, from anywhere in the process, sees every queued draw:
// these definitions stand in front of the GL library's and pass the call on.
extern "C" GL_APICALL void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height,
                                                    GLenum format, GLenum type, void* pixels)
{
    using Fn = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    // RTLD_NEXT finds the definition after this one in the search order; calling glReadPixels by
    // name would come back here. The static local makes the lookup happen once.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glReadPixels"));
    if (ITorvelGraphicsExt* current = ITorvelGraphicsExt::Current()) {
        current->Flush();
    }
    // If the lookup found nothing, the call returns with pixels untouched.
    if (real != nullptr) {
        real(x, y, width, height, format, type, pixels);
    }
}

// Works as glReadPixels above: the queue goes to GL before the wait, so its draws are among those
// finished.
extern "C" GL_APICALL void GL_APIENTRY glFinish()
{
    using Fn = void (*)();
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glFinish"));
    if (ITorvelGraphicsExt* current = ITorvelGraphicsExt::Current()) {
        current->Flush();
    }
    if (real != nullptr) {
        real();
    }
}

// Releasing clears the current renderer only when it is this one, so a late release does not
// unseat another that took over in the meantime.
void CTorvelGraphicsExt_GLES2::MakeCurrent(bool current)
{
    if (current) {
        SetCurrent(this);
    } else if (Current() == this) {
        SetCurrent(nullptr);
    }
}

// The rectangle goes to GL as given, so y counts from the bottom row of the framebuffer. The
// buffer needs width * height * 4 bytes.
int CTorvelGraphicsExt_GLES2::ReadPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return TE_ERR_ARGUMENT;
    }
    // The glReadPixels above flushes the current renderer, which need not be this one, so this
    // queue is drawn here.
    Flush();
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return TE_OK;
}

// ---- remembered state ------------------------------------------------------------------

void CTorvelGraphicsExt_GLES2::ForgetState()
{
    // Flushing has to come first: it sets GL state and records it, which would put entries back
    // into a State that was just cleared.
    Flush();
    // m_firstLevelTextures lies outside State and survives, since a min filter belongs to the
    // texture object and not to what is bound.
    m_state = State{};
}

// Has to run before a draw. The fixed part is sent once per State, the scissor is compared on
// every call.
void CTorvelGraphicsExt_GLES2::Prepare()
{
    if (!m_state.fixedSet) {
        // Depth and culling mean nothing to 2-D drawing in clip space; vertices and indices
        // always come from client memory.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // With a buffer bound, GL would take the addresses given to glVertexAttribPointer and
        // glDrawElements as byte offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_state.fixedSet = true;
    }
    // Queued vertices are cut by the clip in force when they are flushed, not by the one in force
    // when they were queued.
    UseClipScissor();
}

void CTorvelGraphicsExt_GLES2::UseProgram(unsigned id)
{
    if (m_state.program == id) {
        return;
    }
    glUseProgram(id);
    m_state.program = id;
}

void CTorvelGraphicsExt_GLES2::UseTexture(int unit, unsigned texture)
{
    // A match returns before glActiveTexture, so after this call the texture is bound on the unit,
    // but the unit need not be the active one.
    if (unit < 0 || unit >= kTextureUnits || m_state.textures[unit] == texture) {
        return;
    }
    if (m_state.activeUnit != unit) {
        glActiveTexture((GLenum)(GL_TEXTURE0 + unit));
        m_state.activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    m_state.textures[unit] = texture;
}

// Switches a mipmapped texture between sampling its levels and sampling the full-size level alone.
// m_firstLevelTextures lists the textures whose min filter is now GL_LINEAR. The texture must
// already be bound on the unit, because glTexParameteri acts on the binding and not on a name.
void CTorvelGraphicsExt_GLES2::UseLevels(int unit, unsigned texture, bool levels)
{
    // Ends at the texture's index in the list, or at -1 when it is not there.
    int at = m_firstLevelTextures.Count() - 1;
    while (at >= 0 && m_firstLevelTextures.At(at) != texture) {
        --at;
    }
    // Returns when the filter is right already: levels wanted and not listed (true != false), or
    // first level wanted and listed (false != true).
    if (levels != (at >= 0)) {
        return;
    }
    if (m_state.activeUnit != unit) {
        glActiveTexture((GLenum)(GL_TEXTURE0 + unit));
        m_state.activeUnit = unit;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    levels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    if (levels) {
        m_firstLevelTextures.RemoveAt(at);
    } else {
        m_firstLevelTextures.SetAt(m_firstLevelTextures.Count(), texture);
    }
}

void CTorvelGraphicsExt_GLES2::UseBlend(const Blend& blend)
{
    if (m_state.blendKnown && m_state.blend == blend) {
        return;
    }
    // While the blend is unknown, both flags are false and GL is told everything.
    bool wasOn = m_state.blendKnown && m_state.blend.on;
    bool sameFactors =
        m_state.blendKnown && m_state.blend.src == blend.src && m_state.blend.dst == blend.dst;
    if (!blend.on) {
        glDisable(GL_BLEND);
        // glDisable leaves GL's factors alone, so src and dst stay remembered, and enabling again
        // with the same pair sends no glBlendFunc.
        m_state.blend.on = false;
    } else {
        if (!wasOn) {
            glEnable(GL_BLEND);
        }
        if (!sameFactors) {
            glBlendFunc(blend.src, blend.dst);
        }
        m_state.blend = blend;
    }
    m_state.blendKnown = true;
}

// The switch and the box are remembered apart, each with its own known flag, so turning the test
// off and on again with the same box sends no glScissor.
void CTorvelGraphicsExt_GLES2::UseScissor(bool on, int x, int y, int w, int h)
{
    if (!on) {
        // An unknown switch counts as on here and as off below, so the first call reaches GL
        // either way.
        if (!m_state.scissorKnown || m_state.scissorOn) {
            glDisable(GL_SCISSOR_TEST);
        }
        m_state.scissorOn = false;
        m_state.scissorKnown = true;
        return;
    }
    if (!m_state.scissorKnown || !m_state.scissorOn) {
        glEnable(GL_SCISSOR_TEST);
    }
    m_state.scissorOn = true;
    m_state.scissorKnown = true;
    // GL keeps the box while the test is off, and so does the cache.
    const int box[4] = {x, y, w, h};
    if (!m_state.boxKnown || memcmp(box, m_state.scissorBox, sizeof box) != 0) {
        glScissor(x, y, w, h);
        memcpy(m_state.scissorBox, box, sizeof box);
        m_state.boxKnown = true;
    }
}

void CTorvelGraphicsExt_GLES2::UseClipScissor()
{
    // The clip counts from the top, GL's box from the bottom. With height 480, top 20 and bottom
    // 120, the box starts at 480 - 120 = 360 and is 100 high.
    UseScissor(m_scissorOn != 0, m_clipLeft, m_height - m_clipBottom, m_clipRight - m_clipLeft,
               m_clipBottom - m_clipTop);
}

void CTorvelGraphicsExt_GLES2::UseClearColor(uint32_t argb)
{
    if (m_state.clearKnown && m_state.clear == argb) {
        return;
    }
    // GL takes red, green, blue, alpha while the word holds alpha on top: 0x80FF0000 becomes 1, 0,
    // 0 and 128 / 255 = 0.502. The colour is not multiplied by its alpha.
    glClearColor((float)((argb >> 16) & 0xFF) / 255.0f, (float)((argb >> 8) & 0xFF) / 255.0f,
                 (float)(argb & 0xFF) / 255.0f, (float)(argb >> 24) / 255.0f);
    m_state.clear = argb;
    m_state.clearKnown = true;
}

// Aims one float attribute at client memory. GL reads that memory at the draw, so new contents at
// the same address need no call, but the memory has to stay valid until then.
void CTorvelGraphicsExt_GLES2::UseAttribute(int location, int size, int stride,
                                            const float* pointer)
{
    if (location < 0 || location >= kAttributes) {
        return;
    }
    if (!m_state.attributesKnown) {
        // Nothing is known of any array: disable all, then enable what is used.
        for (int i = 0; i < kAttributes; ++i) {
            glDisableVertexAttribArray((GLuint)i);
            // A null pointer differs from the address the caller passes, so the first use of the
            // location sends glVertexAttribPointer.
            m_state.pointers[i] = nullptr;
        }
        m_state.attributesEnabled = 0;
        m_state.attributesKnown = true;
    }
    unsigned bit = 1u << location;
    if (!(m_state.attributesEnabled & bit)) {
        glEnableVertexAttribArray((GLuint)location);
        m_state.attributesEnabled |= bit;
    }
    if (m_state.pointers[location] != pointer || m_state.sizes[location] != size ||
        m_state.strides[location] != stride) {
        glVertexAttribPointer((GLuint)location, size, GL_FLOAT, GL_FALSE, stride, pointer);
        m_state.pointers[location] = pointer;
        m_state.sizes[location] = size;
        m_state.strides[location] = stride;
    }
}

// Run after the UseAttribute calls of a draw, with a bit for each location they used. An array
// left enabled from an earlier layout would have GL read through an old pointer. With locations 0
// and 1 enabled, a mask of binary 101 disables location 1.
void CTorvelGraphicsExt_GLES2::KeepAttributes(unsigned mask)
{
    for (int i = 0; i < kAttributes; ++i) {
        unsigned bit = 1u << i;
        if ((m_state.attributesEnabled & bit) && !(mask & bit)) {
            glDisableVertexAttribArray((GLuint)i);
            m_state.attributesEnabled &= ~bit;
        }
    }
}

// A program that is neither m_textured nor m_colored counts as modulated. UseLayout makes the same
// choice, and the two must agree, or vertices would be written with one stride and read with
// another.
int CTorvelGraphicsExt_GLES2::FloatsPerVertex(const CTorvel3DProgram* program) const
{
    if (program == m_textured) {
        return kTexturedLayout.floats;
    }
    if (program == m_colored) {
        return kColoredLayout.floats;
    }
    return kModulatedLayout.floats;
}

// Aims at the start of m_vertices, since the queued indices count from there. The addresses
// therefore stay the same from flush to flush and change only with the layout.
void CTorvelGraphicsExt_GLES2::UseLayout(const CTorvel3DProgram* program)
{
    const Layout& l = program == m_textured  ? kTexturedLayout
                      : program == m_colored ? kColoredLayout
                                             : kModulatedLayout;
    unsigned mask = 0;
    for (int i = 0; i < 3; ++i) {
        if (l.sizes[i] > 0) {
            // For the colored layout, location 2 starts at m_vertices + 3 with a stride of 28
            // bytes.
            UseAttribute(i, l.sizes[i], l.floats * (int)sizeof(float), m_vertices + l.offsets[i]);
            mask |= 1u << i;
        }
    }
    KeepAttributes(mask);
}

// ---- the queue -------------------------------------------------------------------------

float* CTorvelGraphicsExt_GLES2::Queue(const RunKey& key, int vertices, const uint16_t* indices,
                                       int indexCount)
{
    // A different key or a lack of room ends the run. One request must fit an empty queue by
    // itself, as the room is not tested again after the flush.
    if (!(key == m_run) || m_queuedVertices + vertices > kQueueVertices ||
        m_queuedIndices + indexCount > kQueueIndices) {
        Flush();
        // Set after the flush, which still draws with the old key.
        m_run = key;
    }
    const int floats = FloatsPerVertex(key.program);
    // The program is part of the key, so all vertices in the queue have this same size.
    float* out = m_vertices + (size_t)m_queuedVertices * (size_t)floats;
    uint16_t base = (uint16_t)m_queuedVertices;
    uint16_t* dst = m_indices + m_queuedIndices;
    for (int i = 0; i < indexCount; ++i) {
        // The caller's indices count from its own first vertex. A second quad has base 4, so 0, 1,
        // 2, 0, 2, 3 become 4, 5, 6, 4, 6, 7.
        dst[i] = (uint16_t)(base + indices[i]);
    }
    // The vertices count as queued from here on although the caller has yet to write them through
    // the returned pointer, so it must fill them before anything flushes.
    m_queuedVertices += vertices;
    m_queuedIndices += indexCount;
    return out;
}

float* CTorvelGraphicsExt_GLES2::QueueQuad(CTorvel3DProgram* program, CTorvelSurface* source,
                                           const Blend& blend, float width, float height,
                                           float uSpan, float vSpan)
{
    RunKey key;
    key.program = program;
    key.texture = source != nullptr ? source->GetTexture() : 0;
    key.blend = blend;
    key.primitive = GL_TRIANGLES;
    key.mipmapped = source != nullptr && source->IsMipmapped();
    // Width and height are in clip space, where 2 spans the target, hence the half. On a target
    // 800 wide, width 0.5 covers 200 pixels; a uSpan of 0.25 on a texture 1024 wide is 256 texels.
    // The full-size level serves when 256 <= kFirstLevelScale * 200 and the height passes too.
    // Mirrored quads have negative spans, hence fabsf.
    if (key.mipmapped) {
        const float texelsX = fabsf(uSpan) * (float)source->GetWidth();
        const float texelsY = fabsf(vSpan) * (float)source->GetHeight();
        const float pixelsX = fabsf(width) * 0.5f * (float)m_width;
        const float pixelsY = fabsf(height) * 0.5f * (float)m_height;
        key.firstLevel =
            texelsX <= kFirstLevelScale * pixelsX && texelsY <= kFirstLevelScale * pixelsY;
    }
    // The caller writes the four corners in the order of kQuadIndices: top-left, bottom-left,
    // bottom-right, top-right.
    return Queue(key, 4, kQuadIndices, 6);
}

// Sends the queued run as one glDrawElements. m_run stays as it is, so the next shape with the
// same key starts filling the empty queue without another flush.
void CTorvelGraphicsExt_GLES2::Flush()
{
    // Without indices or a program there is nothing to draw; the counts are reset so that stray
    // vertices do not shift the next base.
    if (m_queuedIndices == 0 || m_run.program == nullptr) {
        m_queuedVertices = 0;
        m_queuedIndices = 0;
        return;
    }
    Prepare();
    UseBlend(m_run.blend);
    // A run without a texture leaves the binding on unit 0 alone.
    if (m_run.texture != 0) {
        UseTexture(0, m_run.texture);
        if (m_run.mipmapped) {
            // Comes after UseTexture, because the filter is set on the bound texture.
            UseLevels(0, m_run.texture, !m_run.firstLevel);
        }
    }
    UseProgram((unsigned)m_run.program->GetProgramId());
    UseLayout(m_run.program);
    glDrawElements(m_run.primitive, m_queuedIndices, GL_UNSIGNED_SHORT, m_indices);
    ++m_draws;
    // GL has read the client arrays by the time the draw call returns, so both can be overwritten
    // at once.
    m_queuedVertices = 0;
    m_queuedIndices = 0;
}

// Turns a fan into separate triangles so that it can share a run with its neighbours. The vertices
// come in the colored layout, 7 floats apiece. Five points give 3 triangles: 0, 1, 2, then 0, 2,
// 3, then 0, 3, 4.
int CTorvelGraphicsExt_GLES2::DrawColoredFan(const float* vertices, int count)
{
    if (vertices == nullptr || m_colored == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    // Fewer than three points cover no area, which is not an error.
    if (count < 3) {
        return TE_OK;
    }
    const int triangles = count - 2;
    // A fan that an empty queue could not hold is refused, so after the flush below it is sure to
    // fit.
    if (count > kQueueVertices || triangles * 3 > kQueueIndices) {
        return TE_ERR_ARGUMENT;
    }
    RunKey key;
    key.program = m_colored;
    key.primitive = GL_TRIANGLES;
    // Counted before queuing: the fan's indices are made in place below.
    if (!(key == m_run) || m_queuedVertices + count > kQueueVertices ||
        m_queuedIndices + triangles * 3 > kQueueIndices) {
        Flush();
        m_run = key;
    }
    uint16_t base = (uint16_t)m_queuedVertices;
    uint16_t* dst = m_indices + m_queuedIndices;
    for (int k = 0; k < triangles; ++k) {
        dst[k * 3] = base;
        dst[k * 3 + 1] = (uint16_t)(base + k + 1);
        dst[k * 3 + 2] = (uint16_t)(base + k + 2);
    }
    memcpy(m_vertices + (size_t)m_queuedVertices * kColoredLayout.floats, vertices,
           sizeof(float) * (size_t)count * kColoredLayout.floats);
    m_queuedVertices += count;
    m_queuedIndices += triangles * 3;
    return TE_OK;
}

// ---- draws of their own ----------------------------------------------------------------

int CTorvelGraphicsExt_GLES2::DrawGlyphs(CTorvel3DProgram* program, const TorvelTextBatch& batch,
                                         float scaleX, float scaleY)
{
    if (program == nullptr || program->GetProgramId() == 0) {
        return TE_ERR_ARGUMENT;
    }
    if (batch.count <= 0) {
        return TE_OK;
    }
    // Earlier shapes in the queue have to land beneath the glyphs. Flushing also changes program,
    // blend and attributes, so it precedes the setup here.
    Flush();
    Prepare();
    UseBlend(Over());
    UseTexture(0, batch.texture);
    const unsigned id = (unsigned)program->GetProgramId();
    UseProgram(id);
    // Uniform values live in the program object, and they are remembered for one program only.
    // Another program makes both unknown.
    if (m_state.uniformProgram != id) {
        m_state.uniformProgram = id;
        m_state.scaleKnown = false;
        m_state.colourKnown = false;
    }
    if (!m_state.scaleKnown || m_state.scale[0] != scaleX || m_state.scale[1] != scaleY) {
        glUniform2f(program->GetUniformLocation("scale"), scaleX, scaleY);
        m_state.scale[0] = scaleX;
        m_state.scale[1] = scaleY;
        m_state.scaleKnown = true;
    }
    // The colour is multiplied by its alpha, as Over() expects: 0x80FF0000 becomes 0.502, 0, 0,
    // 0.502.
    const float a = (float)(batch.colour >> 24) / 255.0f;
    const float colour[4] = {(float)((batch.colour >> 16) & 0xFF) / 255.0f * a,
                             (float)((batch.colour >> 8) & 0xFF) / 255.0f * a,
                             (float)(batch.colour & 0xFF) / 255.0f * a, a};
    if (!m_state.colourKnown || memcmp(colour, m_state.colour, sizeof colour) != 0) {
        glUniform4f(program->GetUniformLocation("color"), colour[0], colour[1], colour[2],
                    colour[3]);
        memcpy(m_state.colour, colour, sizeof colour);
        m_state.colourKnown = true;
    }
    // 24 bytes per vertex, with uv at float 2 and the offset at float 4.
    const int stride = kGlyphFloats * (int)sizeof(float);
    UseAttribute(CTorvel3DProgram::TE_ATTRIB_POSITION, 2, stride, batch.vertices);
    UseAttribute(CTorvel3DProgram::TE_ATTRIB_UV, 2, stride, batch.vertices + 2);
    UseAttribute(CTorvel3DProgram::TE_ATTRIB_OFFSET, 2, stride, batch.vertices + 4);
    KeepAttributes((1u << CTorvel3DProgram::TE_ATTRIB_POSITION) |
                   (1u << CTorvel3DProgram::TE_ATTRIB_UV) |
                   (1u << CTorvel3DProgram::TE_ATTRIB_OFFSET));
    glDrawElements(GL_TRIANGLES, batch.count * kGlyphIndicesPerGlyph, GL_UNSIGNED_SHORT,
                   batch.indices);
    ++m_draws;
    return TE_OK;
}

// Draws a frame from three textures with one grid of 16 points. The outer and inner rectangles fix
// the grid lines, so the corner cells keep their size while the middle ones stretch. The mesh is
// built on the stack and drawn at once, past the queue.
int CTorvelGraphicsExt_GLES2::DrawNineSlice(const TorvelNineSlice& s)
{
    CTorvelSurface* units[3] = {TexturedSource(s.image), TexturedSource(s.border),
                                TexturedSource(s.mask)};
    // The pointers are tested before anything is flushed or bound, so a refused call leaves GL and
    // the queue alone.
    if (s.program == nullptr || s.program->GetProgramId() == 0 || units[0] == nullptr ||
        units[1] == nullptr || units[2] == nullptr) {
        return TE_ERR_ARGUMENT;
    }
    const float nx = ToNormalizedX(1), ny = ToNormalizedY(1);
    // Both rectangles are read as left, top, right, bottom.
    const int xs[kGridSide] = {s.outer[0], s.inner[0], s.inner[2], s.outer[2]};
    const int ys[kGridSide] = {s.outer[1], s.inner[1], s.inner[3], s.outer[3]};
    // The outer lines sit at the texture's edges 0 and 1, the inner ones at the fractions given;
    // the border has fractions of its own.
    const float iu[kGridSide] = {0.0f, s.imageInner[0], s.imageInner[2], 1.0f};
    const float iv[kGridSide] = {0.0f, s.imageInner[1], s.imageInner[3], 1.0f};
    const float ou[kGridSide] = {0.0f, s.borderInner[0], s.borderInner[2], 1.0f};
    const float ov[kGridSide] = {0.0f, s.borderInner[1], s.borderInner[3], 1.0f};
    float positions[kGridSide * kGridSide * 2];
    float uvs[kGridSide * kGridSide * 4];
    for (int row = 0; row < kGridSide; ++row) {
        for (int column = 0; column < kGridSide; ++column) {
            const int v = row * kGridSide + column;
            // Pixels to clip space: on a target 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5.
            // The y line is flipped, so row 0 of the target is at 1.
            positions[v * 2] = (float)xs[column] * nx * 2.0f - 1.0f;
            positions[v * 2 + 1] = 1.0f - (float)ys[row] * ny * 2.0f;
            // One attribute of four floats carries both pairs: the image's uv first, the border's
            // after it.
            uvs[v * 4] = iu[column];
            uvs[v * 4 + 1] = iv[row];
            uvs[v * 4 + 2] = ou[column];
            uvs[v * 4 + 3] = ov[row];
        }
    }
    uint16_t indices[kGridIndices];
    int k = 0;
    for (int row = 0; row < kGridSide - 1; ++row) {
        for (int column = 0; column < kGridSide - 1; ++column) {
            const uint16_t v = (uint16_t)(row * kGridSide + column);
            // The first cell has v = 0 and gives the triangles 0, 4, 5 and 5, 1, 0, which share
            // the diagonal from top-left to bottom-right.
            const uint16_t cell[6] = {v,
                                      (uint16_t)(v + kGridSide),
                                      (uint16_t)(v + kGridSide + 1),
                                      (uint16_t)(v + kGridSide + 1),
                                      (uint16_t)(v + 1),
                                      v};
            for (uint16_t i : cell) {
                indices[k++] = i;
            }
        }
    }
    Flush();
    Prepare();
    UseBlend(Over());
    for (int u = 0; u < 3; ++u) {
        UseTexture(u, units[u]->GetTexture());
        if (units[u]->IsMipmapped()) {
            // A quad drawn earlier may have left this texture on its first level; here the levels
            // are used again.
            UseLevels(u, units[u]->GetTexture(), true);
        }
    }
    const unsigned id = (unsigned)s.program->GetProgramId();
    UseProgram(id);
    // A program keeps its sampler units, so they are set again only when a different program
    // comes.
    if (m_state.samplersProgram != id) {
        static const char* const kSamplers[3] = {"texture01", "texture02", "texture03"};
        for (int u = 0; u < 3; ++u) {
            glUniform1i(s.program->GetUniformLocation(kSamplers[u]), u);
        }
        m_state.samplersProgram = id;
    }
    UseAttribute(CTorvel3DProgram::TE_ATTRIB_POSITION, 2, 2 * (int)sizeof(float), positions);
    UseAttribute(CTorvel3DProgram::TE_ATTRIB_UV, 4, 4 * (int)sizeof(float), uvs);
    KeepAttributes((1u << CTorvel3DProgram::TE_ATTRIB_POSITION) |
                   (1u << CTorvel3DProgram::TE_ATTRIB_UV));
    glDrawElements(GL_TRIANGLES, kGridIndices, GL_UNSIGNED_SHORT, indices);
    ++m_draws;
    // The arrays were on the stack: the next user must aim the attributes again.
    for (int i = 0; i < kAttributes; ++i) {
        if (m_state.pointers[i] == positions || m_state.pointers[i] == uvs) {
            m_state.pointers[i] = nullptr;
        }
    }
    return TE_OK;
}
