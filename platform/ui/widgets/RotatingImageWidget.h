#pragma once
// Turns its image at a constant speed, continuously or in angle steps (busy indicators).
#include "platform/ui/widgets/ImageWidget.h"

class CTorvelXMLDataNode;
class CUIXMLLoader;

class CRotatingImageWidget : public CImageWidget {
public:
    CRotatingImageWidget() { SetFlags(GetFlags() | UI_IMAGE_SKIP_CLIPPING); }

    static const CWidgetType* StaticType() { return UIWidgetTypes::RotatingImage(); }
    static CRotatingImageWidget* Cast(CWidget* widget)
    {
        return WidgetCast<CRotatingImageWidget>(widget);
    }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CRotatingImageWidget; }
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;

    void SetSpeed(float radiansPerSecond) { m_speed = radiansPerSecond; }
    float GetSpeed() const { return m_speed; }
    void SetAngle(float radians) { m_angle = radians; }
    float GetAngle() const { return m_angle; }
    void SetSteps(int count);
    int GetSteps() const;
    float GetStep() const { return m_step; }
    // The angle the image is drawn at: the angle cut to whole steps, toward zero.
    float GetDrawnAngle() const;

    // The layout loader's creator of "rotating_image" elements.
    static CWidget* CreateFromXML(CUIXMLLoader* loader, CTorvelXMLDataNode* element,
                                  CWidget* parent, CWidget* candidate);

private:
    float m_speed = 3.1415927f;
    float m_angle = 0.0f;
    float m_step = 0.0f;
};
