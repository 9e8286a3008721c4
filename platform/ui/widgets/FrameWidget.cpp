#include "platform/ui/widgets/FrameWidget.h"

#include "engine/graphics/Torvel3DProgram.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/widgets/UIOwnedObjects.h"
#include "platform/ui/UIResourceManager.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace {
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
    int position = -1;
    int uv = -1;
    int texture01 = -1;
    int texture02 = -1;
    int texture03 = -1;
};
FrameLocations g_locations;

int Nearest(float x) { return static_cast<int>(std::lround(x)); }

void CellSize(CTorvelSurface* surface, int* w, int* h)
{
    CRect cell;
    surface->GetFrameRect(0, &cell);
    *w = cell.right - cell.left;
    *h = cell.bottom - cell.top;
}
} // namespace

int CFrameWidget::Init(IUIApplication* application, IUIResourceManager* resources,
                       const CRect& rect)
{
    int status = CImageWidget::Init(application, resources, rect);
    if (status == 1) {
        DropSurface(m_mask);
        DropSurface(m_border);
        DropProgram();
        SetTransparent(0);
        if (!application || !resources) status = 0;
    }
    if (status != 1) return ReportError(status);
    return TE_OK;
}

void CFrameWidget::DropProgram()
{
    if (!m_program) return;
    IUIResourceManager* resources = GetResourceManager();
    if (!(resources && resources->ReleaseProgram(&m_program)) && UIOwnedObjects::Drop(m_program)) {
        m_program->Release();
        delete m_program;
    }
    m_program = nullptr;
}

void CFrameWidget::Shutdown()
{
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
    if (m_program) return;
    IUIResourceManager* resources = GetResourceManager();
    const CTorvelString name(kProgramName);
    if (resources && (m_program = resources->GetProgram(name)) != nullptr) return;
    IUIApplication* application = GetApplication();
    ITorvelApplication* shell = application ? application->GetShell() : nullptr;
    ITorvelGraphicsContext* owner = shell ? shell->GetGraphicsContext() : nullptr;
    // Shaders compile only on the OpenGL ES renderer.
    if (!owner || owner->GetRenderer() != TE_RENDERER_GLES2) return;
    CTorvel3DProgram* program = new CTorvel3DProgram;
    if (program->Create(owner, CTorvelString(kFrameVertex), CTorvelString(kFrameFragment)) != 1) {
        CTorvelString log;
        program->GetLog(log);
        program->Release();
        delete program;
        return;
    }
    if (!resources || !resources->AddProgram(name, program)) UIOwnedObjects::Hold(program);
    m_program = program;
    g_locations.position = program->GetAttributeLocation("position");
    g_locations.uv = program->GetAttributeLocation("uv");
    g_locations.texture01 = program->GetUniformLocation("texture01");
    g_locations.texture02 = program->GetUniformLocation("texture02");
    g_locations.texture03 = program->GetUniformLocation("texture03");
}

void CFrameWidget::GetCacheKey(CTorvelString& out) const
{
    out.Format(L"frame:%d:%d:%d:%d:%d", GetImage(), m_border, m_mask, GetWidth(), GetHeight());
}

CFrameWidget::Slices CFrameWidget::ComputeSlices(const CRect& r, int a, int e, int iw, int ih)
{
    Slices s;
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
    if (m_program && image && m_border && m_mask && g_locations.position >= 0 &&
        g_locations.uv >= 0 && context->GetRenderer() == TE_RENDERER_GLES2 && image->GetTexture() &&
        m_border->GetTexture() && m_mask->GetTexture() && image->GetWidth() > 0 &&
        image->GetHeight() > 0 && m_border->GetWidth() > 0 && m_border->GetHeight() > 0)
        return DrawFramed(context, rect);
    return CImageWidget::DrawSelf(context, rect);
}

int CFrameWidget::DrawFramed(ITorvelGraphicsContext* context, const CRect& R)
{
    CTorvelSurface* image = GetImage();
    int a, e;
    CellSize(m_border, &a, &e);
    const int iw = image->GetWidth(), ih = image->GetHeight();
    const Slices s = ComputeSlices(R, a, e, iw, ih);

    glUseProgram(static_cast<GLuint>(m_program->GetProgramId()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const struct {
        CTorvelSurface* surface;
        int uniform;
    } units[3] = {{image, g_locations.texture01},
                  {m_border, g_locations.texture02},
                  {m_mask, g_locations.texture03}};
    for (int u = 0; u < 3; ++u) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
        glBindTexture(GL_TEXTURE_2D, units[u].surface->GetTexture());
        glUniform1i(units[u].uniform, u);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const float nx = context->ToNormalizedX(1), ny = context->ToNormalizedY(1);
    const int xs[4] = {R.left, s.inner.left, s.inner.right, R.right};
    const int ys[4] = {R.top, s.inner.top, s.inner.bottom, R.bottom};
    const float fiw = static_cast<float>(iw), fih = static_cast<float>(ih);
    const float bu = static_cast<float>(a) / static_cast<float>(m_border->GetWidth());
    const float bv = static_cast<float>(e) / static_cast<float>(m_border->GetHeight());
    const float iu[4] = {0.0f, static_cast<float>(s.imageInner.left) / fiw,
                         static_cast<float>(s.imageInner.right) / fiw, 1.0f};
    const float iv[4] = {0.0f, static_cast<float>(s.imageInner.top) / fih,
                         static_cast<float>(s.imageInner.bottom) / fih, 1.0f};
    const float ou[4] = {0.0f, bu, 1.0f - bu, 1.0f};
    const float ov[4] = {0.0f, bv, 1.0f - bv, 1.0f};
    float positions[16 * 2];
    float uvs[16 * 4];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int v = row * 4 + column;
            positions[v * 2] = static_cast<float>(xs[column]) * nx * 2.0f - 1.0f;
            positions[v * 2 + 1] = 1.0f - static_cast<float>(ys[row]) * ny * 2.0f;
            uvs[v * 4] = iu[column];
            uvs[v * 4 + 1] = iv[row];
            uvs[v * 4 + 2] = ou[column];
            uvs[v * 4 + 3] = ov[row];
        }
    }
    GLubyte indices[54];
    int k = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const GLubyte v = static_cast<GLubyte>(row * 4 + column);
            const GLubyte tri[6] = {v,
                                    static_cast<GLubyte>(v + 4),
                                    static_cast<GLubyte>(v + 5),
                                    static_cast<GLubyte>(v + 5),
                                    static_cast<GLubyte>(v + 1),
                                    v};
            for (GLubyte i : tri) indices[k++] = i;
        }
    }
    const GLuint position = static_cast<GLuint>(g_locations.position);
    const GLuint uv = static_cast<GLuint>(g_locations.uv);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(uv, 4, GL_FLOAT, GL_FALSE, 0, uvs);
    glEnableVertexAttribArray(uv);
    glDrawElements(GL_TRIANGLES, 54, GL_UNSIGNED_BYTE, indices);

    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(uv);
    glDisable(GL_BLEND);
    for (int u = 0; u < 3; ++u) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    return TE_OK;
}
