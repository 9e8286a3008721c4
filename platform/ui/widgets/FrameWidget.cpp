/*
 * Draws an image under a nine-slice border and cuts the result to a mask, using one shader program
 * shared through the resource manager. UpdateSelf calls Build until a program is found or
 * compiled, and DrawSelf takes the framed path only once the program, its attribute locations and
 * three textured surfaces are there. Until then, or when the framed draw fails, the base class
 * draws the plain image. The attribute locations are shared by all frame widgets, while each
 * widget keeps its own border, mask and program pointer.
 */
#include "platform/ui/widgets/FrameWidget.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/widgets/UIOwnedObjects.h"
#include "platform/ui/UIResourceManager.h"

#include <cmath>

namespace {
// Positions pass through unchanged, so they must already be in clip space. uv carries two
// coordinate pairs: xy for the image, zw for both border and mask.
const char kFrameVertex[] = "attribute mediump vec2 position;\n"
                            "attribute mediump vec4 uv;\n"
                            "varying mediump vec4 v_uv;\n"
                            "void main() { v_uv = uv; gl_Position = vec4(position, 0.0, 1.0); }\n";
// The border lies over the image with its colour premultiplied; the mask gives the alpha.
const char kFrameFragment[] =
    "precision mediump float;\n"
    "uniform sampler2D texture01;\n"
    "uniform sampler2D texture02;\n"
    "uniform sampler2D texture03;\n"
    "varying mediump vec4 v_uv;\n"
    "void main() {\n"
    "  mediump vec4 image = texture2D(texture01, v_uv.xy);\n"
    "  mediump vec4 border = texture2D(texture02, v_uv.zw);\n"
    "  mediump float mask = texture2D(texture03, v_uv.zw).a;\n"
    "  gl_FragColor = vec4(border.rgb + image.rgb * (1.0 - border.a), mask);\n"
    "}\n";

// Shared by every frame widget: looked up by the widget that compiles the program.
struct FrameLocations {
    // -1 means not found, and DrawSelf then keeps to the plain image.
    int position = -1;
    int uv = -1;
};
FrameLocations g_locations;

int Nearest(float x) { return static_cast<int>(std::lround(x)); }

void CellSize(CTorvelSurface* surface, int* w, int* h)
{
    CRect cell;
    // The border surface is divided into frames, and the size of frame 0 serves as the size of a
    // corner.
    surface->GetFrameRect(0, &cell);
    *w = cell.right - cell.left;
    *h = cell.bottom - cell.top;
}
} // namespace

int CFrameWidget::Init(IUIApplication* application, IUIResourceManager* resources,
                       const CRect& rect)
{
    int status = CImageWidget::Init(application, resources, rect);
    if (status == TE_OK) {
        DropSurface(m_mask);
        DropSurface(m_border);
        DropProgram();
        // Overrides the SetTransparent(1) made by the base Init.
        SetTransparent(0);
        // Without an application or a resource manager Init reports failure, although the base is
        // already set up by then.
        if (!application || !resources) status = 0;
    }
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

void CFrameWidget::DropProgram()
{
    if (!m_program) return;
    IUIResourceManager* resources = GetResourceManager();
    // Mirrors the two ways Build stores a program. The manager is asked first; the program is
    // deleted here only if the manager does not take it back and UIOwnedObjects::Drop returns
    // true.
    if (!(resources && resources->ReleaseProgram(&m_program)) && UIOwnedObjects::Drop(m_program)) {
        m_program->Release();
        delete m_program;
    }
    m_program = nullptr;
}

void CFrameWidget::Shutdown()
{
    // Goes before the base Shutdown, because DropProgram still needs the resource manager.
    DropProgram();
    DropSurface(m_mask);
    DropSurface(m_border);
    CImageWidget::Shutdown();
}

void CFrameWidget::SetImage(CTorvelSurface* surface)
{
    if (surface != GetImage()) CImageWidget::SetImage(surface);
}

void CFrameWidget::CopyFrom(CWidget* other)
{
    CImageWidget::CopyFrom(other);
    CFrameWidget* o = Cast(other);
    if (!o || o == this) return;
    // The program is not copied; a widget without one gets it from Build at its next update.
    SetMaskSurface(o->m_mask);
    SetBorderSurface(o->m_border);
}

int CFrameWidget::UpdateSelf(float seconds)
{
    Build();
    return CImageWidget::UpdateSelf(seconds);
}

void CFrameWidget::Build()
{
    // Build runs at every update, so this keeps it cheap once the program exists, and an attempt
    // that failed is made again at the next update.
    if (m_program) return;
    IUIResourceManager* resources = GetResourceManager();
    const CTorvelString name(kProgramName);
    // A program found by name returns without looking up locations; it relies on the widget that
    // compiled it having filled g_locations.
    if (resources && (m_program = resources->GetProgram(name)) != nullptr) return;
    IUIApplication* application = GetApplication();
    ITorvelApplication* shell = application ? application->GetShell() : nullptr;
    ITorvelGraphicsContext* owner = shell ? shell->GetGraphicsContext() : nullptr;
    // Shaders compile only on the OpenGL ES renderer.
    if (!owner || owner->GetRenderer() != TE_RENDERER_GLES2) return;
    CTorvel3DProgram* program = new CTorvel3DProgram;
    if (program->Create(owner, CTorvelString(kFrameVertex), CTorvelString(kFrameFragment)) !=
        TE_OK) {
        CTorvelString log;
        program->GetLog(log);
        program->Release();
        delete program;
        return;
    }
    // When the manager does not take the program, UIOwnedObjects records it instead, and
    // DropProgram later checks there.
    if (!resources || !resources->AddProgram(name, program)) UIOwnedObjects::Hold(program);
    m_program = program;
    g_locations.position = program->GetAttributeLocation("position");
    g_locations.uv = program->GetAttributeLocation("uv");
}

void CFrameWidget::GetCacheKey(CTorvelString& out) const
{
    out.Format(L"frame:%d:%d:%d:%d:%d", GetImage(), m_border, m_mask, GetWidth(), GetHeight());
}

CFrameWidget::Slices CFrameWidget::ComputeSlices(const CRect& r, int a, int e, int iw, int ih)
{
    Slices s;
    // For a 200x100 rectangle at the origin, 20x10 cells and a 400x300 image, inner is (20, 10,
    // 180, 90). The image's left inset is 20 / 200 * 400 = 40 and its top inset 10 / 100 * 300 =
    // 30, so imageInner is (40, 30, 360, 270).
    s.inner.Set(r.left + a, r.top + e, r.right - a, r.bottom - e);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int left =
        w != 0 ? Nearest(static_cast<float>(a) / static_cast<float>(w) * static_cast<float>(iw))
               : 0;
    const int top =
        h != 0 ? Nearest(static_cast<float>(e) / static_cast<float>(h) * static_cast<float>(ih))
               : 0;
    s.imageInner.Set(left, top, iw - left, ih - top);
    return s;
}

int CFrameWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    CTorvelSurface* image = GetImage();
    // The size checks matter as much as the pointers: DrawFramed divides by the width and height
    // of the image and of the border.
    if (m_program && image && m_border && m_mask && g_locations.position >= 0 &&
        g_locations.uv >= 0 && image->GetTexture() && m_border->GetTexture() &&
        m_mask->GetTexture() && image->GetWidth() > 0 && image->GetHeight() > 0 &&
        m_border->GetWidth() > 0 && m_border->GetHeight() > 0 && DrawFramed(context, rect) == TE_OK)
        return TE_OK;
    return CImageWidget::DrawSelf(context, rect);
}

int CFrameWidget::DrawFramed(ITorvelGraphicsContext* context, const CRect& R)
{
    CTorvelSurface* image = GetImage();
    int a, e;
    CellSize(m_border, &a, &e);
    // The whole image is used here; the base class's source rectangle, animation frame and fade
    // are not passed on.
    const int iw = image->GetWidth(), ih = image->GetHeight();
    const Slices s = ComputeSlices(R, a, e, iw, ih);

    TorvelNineSlice slice{};
    slice.program = m_program;
    slice.image = image;
    slice.border = m_border;
    slice.mask = m_mask;
    const int outer[4] = {R.left, R.top, R.right, R.bottom};
    const int inner[4] = {s.inner.left, s.inner.top, s.inner.right, s.inner.bottom};
    const float fiw = static_cast<float>(iw), fih = static_cast<float>(ih);
    // Corner size as a fraction of the border texture: 32-pixel cells in a 96-pixel border put the
    // cuts at 1/3 and 2/3. The shader reads the mask at the same coordinates, so the mask needs
    // the same proportions but not the same pixel size.
    const float bu = static_cast<float>(a) / static_cast<float>(m_border->GetWidth());
    const float bv = static_cast<float>(e) / static_cast<float>(m_border->GetHeight());
    const float imageInner[4] = {static_cast<float>(s.imageInner.left) / fiw,
                                 static_cast<float>(s.imageInner.top) / fih,
                                 static_cast<float>(s.imageInner.right) / fiw,
                                 static_cast<float>(s.imageInner.bottom) / fih};
    const float borderInner[4] = {bu, bv, 1.0f - bu, 1.0f - bv};
    for (int i = 0; i < 4; ++i) {
        slice.outer[i] = outer[i];
        slice.inner[i] = inner[i];
        slice.imageInner[i] = imageInner[i];
        slice.borderInner[i] = borderInner[i];
    }
    return context->DrawNineSlice(slice);
}
