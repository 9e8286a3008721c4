/*
 * Builds a triangle fan for a pie sector and hands it to the graphics context. Angle and segment
 * count are clamped when set, the segment count sizes the vertex buffer, and each draw refills
 * that buffer from the current rectangle, colour and angle. Shutdown frees the buffer, and a later
 * build allocates it again.
 */
#include "platform/ui/widgets/PieWidget.h"

#include "platform/ui/widgets/UIClipScope.h"

#include <cmath>

CPieWidget::~CPieWidget() { delete[] m_vertices; }

int CPieWidget::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    SetSegments(m_segments);
    return TE_OK;
}

void CPieWidget::Shutdown()
{
    delete[] m_vertices;
    m_vertices = nullptr;
    CWidget::Shutdown();
}

void CPieWidget::SetAngle(float radians)
{
    // The negated test also turns NaN into 0, which radians < 0 would let through.
    if (!(radians > 0.0f)) radians = 0.0f;
    if (radians > kFullTurn) radians = kFullTurn;
    m_angle = radians;
}

void CPieWidget::SetSegments(int count)
{
    if (count < 6) count = 6;
    if (count > 256) count = 256;
    m_segments = count;
    delete[] m_vertices;
    // One centre vertex and count rim vertices, seven floats each: 12 segments take 13 * 7 = 91
    // floats. Pointers taken earlier from GetVertices are dead after this.
    m_vertices = new float[static_cast<size_t>(count + 1) * 7]();
}

void CPieWidget::CopyFrom(CWidget* other)
{
    CWidget::CopyFrom(other);
    CPieWidget* o = Cast(other);
    if (!o || o == this) return;
    m_colour = o->m_colour;
    m_angle = o->m_angle;
    SetSegments(o->m_segments);
}

int CPieWidget::BuildFan(float left, float top, float right, float bottom)
{
    if (!m_vertices) SetSegments(m_segments);
    // Coordinates of 0..1 with y downwards become clip space of -1..1 with y upwards: left 0.25
    // gives -0.5, top 0.25 gives 0.5.
    const float l = 2.0f * left - 1.0f, r = 2.0f * right - 1.0f;
    const float t = 1.0f - 2.0f * top, b = 1.0f - 2.0f * bottom;
    const float rx = (r - l) / 2.0f, ry = (t - b) / 2.0f;
    const float cx = l + rx, cy = b + ry;
    const float colour[4] = {static_cast<float>((m_colour >> 16) & 0xff) / 255.0f,
                             static_cast<float>((m_colour >> 8) & 0xff) / 255.0f,
                             static_cast<float>(m_colour & 0xff) / 255.0f,
                             static_cast<float>(m_colour >> 24) / 255.0f};
    auto put = [&](int k, float x, float y) {
        float* v = m_vertices + static_cast<size_t>(k) * 7;
        v[0] = x;
        v[1] = y;
        v[2] = 0.0f;
        for (int c = 0; c < 4; ++c) v[3 + c] = colour[c];
    };
    put(0, cx, cy);
    const float step = kFullTurn / static_cast<float>(m_segments - 1);
    for (int k = 0; k < m_segments; ++k) {
        float a = static_cast<float>(k) * step;
        // Points past the angle collapse onto the sector's last edge, so the vertex count stays
        // fixed. With 12 segments the step is about 0.571, and at an angle of 1.0 the points from
        // k = 2 on all sit at 1.0.
        if (a > m_angle) a = m_angle;
        // Angle 0 is the top; the minus sign makes growing angles run counter-clockwise.
        put(k + 1, cx - std::sin(a) * rx, cy + std::cos(a) * ry);
    }
    return m_segments + 1;
}

int CPieWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    UIClipScope clip(context, &rect);
    const int count =
        BuildFan(context->ToNormalizedX(rect.left), context->ToNormalizedY(rect.top),
                 context->ToNormalizedX(rect.right), context->ToNormalizedY(rect.bottom));
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)context->DrawColoredFan(m_vertices, count);
    return TE_OK;
}
