/*
 * Advances an angle on each update and draws the image turned by it, smoothly or snapped to steps.
 * The raw angle keeps accumulating and is snapped only when the drawn angle is asked for, so small
 * movements are not lost between steps. The static creator reuses or builds a widget for a layout
 * element and fills in its image, blend colour and rotation.
 */
#include "platform/ui/widgets/RotatingImageWidget.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/widgets/UIClipScope.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/loader/UIXMLLoader.h"

#include <cmath>

namespace {
constexpr float kTurn = 6.2831855f;
} // namespace

void CRotatingImageWidget::SetSteps(int count)
{
    // A count of zero or less stores 0, which GetDrawnAngle takes as continuous turning.
    m_step = count > 0 ? kTurn / static_cast<float>(count) : 0.0f;
}

int CRotatingImageWidget::GetSteps() const
{
    return m_step != 0.0f ? static_cast<int>(kTurn / m_step) : 0;
}

float CRotatingImageWidget::GetDrawnAngle() const
{
    if (!(m_step > 0.0f)) return m_angle;
    // With 8 steps of about 0.785, an angle of 2.0 is drawn at 1.571 and -2.0 at -1.571.
    return m_step * std::trunc(m_angle / m_step);
}

int CRotatingImageWidget::UpdateSelf(float seconds)
{
    m_angle -= seconds * m_speed;
    // Holding the angle within one turn either way keeps its float precision over long runs. A
    // single turn is corrected per update, which is enough while one update moves by less than a
    // turn.
    if (m_angle > kTurn)
        m_angle -= kTurn;
    else if (m_angle < -kTurn)
        m_angle += kTurn;
    return TE_OK;
}

int CRotatingImageWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    CTorvelSurface* image = GetImage();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return TE_OK;
    CRect source;
    CRect* sourcePtr = nullptr;
    if (GetSourceRect(&source)) sourcePtr = &source;
    // With this flag an image that crosses any edge of the target is left out whole instead of
    // being drawn in part.
    if ((GetFlags() & UI_IMAGE_SKIP_CLIPPED_DRAW) &&
        (rect.left < 0 || rect.top < 0 || rect.right > context->GetWidth() ||
         rect.bottom > context->GetHeight()))
        return TE_OK;
    UIClipScope clip(context, (GetFlags() & UI_IMAGE_SKIP_CLIPPING) ? nullptr : &rect);
    const float t = GetDrawnAngle();
    const uint32_t blend = GetBlendColour();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Only GLES2 with a blend other than opaque white takes the matrix path, which receives the
    // tint and the source rectangle. The other path receives the shorter side instead: 64 for a
    // rectangle of 100 by 64.
    if (blend == 0xFFFFFFFFu || context->GetRenderer() != TE_RENDERER_GLES2)
        return context->BlitRotated(rect.left, rect.top, image, t, w < h ? w : h, TE_BLT_ALPHA);
    return context->BlitMatrix(&rect, image, sourcePtr, t, blend, TE_BLT_ALPHA);
}

void CRotatingImageWidget::CopyFrom(CWidget* other)
{
    CImageWidget::CopyFrom(other);
    CRotatingImageWidget* o = Cast(other);
    if (!o || o == this) return;
    m_speed = o->m_speed;
    m_angle = o->m_angle;
}

CWidget* CRotatingImageWidget::CreateFromXML(CUIXMLLoader* loader, CTorvelXMLDataNode* element,
                                             CWidget* parent, CWidget* candidate)
{
    CRotatingImageWidget* widget = Cast(candidate);
    IUIApplication* application = loader->GetApplication();
    IUIResourceManager* resources = application ? application->GetResourceManager() : nullptr;
    // A candidate is reused only if its type equals this one; otherwise a new widget starts on the
    // parent's client rectangle, or on an empty one without a parent.
    if (!widget || !CWidgetType::AreEqual(widget->GetType(), StaticType())) {
        widget = new CRotatingImageWidget;
        CRect rect;
        if (parent)
            rect = parent->GetClientRect();
        else
            rect.Set(0, 0, 0, 0);
        // A widget starts whatever it is given.
        (void)widget->Init(application, resources, rect);
    }
    CTorvelSurface* surface = loader->LoadImage(element, "image", nullptr, nullptr);
    // The widget takes its hold on the surface before the loader's reference is given back below.
    widget->SetImage(surface);
    // One the manager does not hold stays with the image.
    if (surface && resources) (void)resources->ReleaseSurface(&surface);
    if (CTorvelXMLDataNode* blend = XMLFindChild(element, "blend_color")) {
        uint32_t argb = widget->GetBlendColour();
        // The colour is applied only when parsing succeeds, so an unreadable one leaves the blend
        // as it was.
        if (loader->PlainColour(XMLGetStringAttribute(blend, "$value"), &argb))
            widget->SetBlendColour(argb);
    }
    // Without this element the widget keeps its speed, by default half a turn per second. With it,
    // a missing $speed means 0 and the image stands still.
    if (CTorvelXMLDataNode* rotation = XMLFindChild(element, "rotation")) {
        widget->SetSpeed(XMLGetFloatAttribute(rotation, "$speed", 0.0f));
        widget->SetAngle(XMLGetFloatAttribute(rotation, "$angle", 0.0f));
        widget->SetSteps(XMLGetIntAttribute(rotation, "$steps", 0));
    }
    return widget;
}
