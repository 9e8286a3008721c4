#pragma once
// A sector of the ellipse inscribed in the widget, from twelve o'clock by an angle, in one
// colour; drawn by the OpenGL ES renderer as a triangle fan (other targets draw nothing).
#include "platform/ui/widgets/Widget.h"

class CPieWidget : public CWidget {
public:
    CPieWidget() = default;
    ~CPieWidget() override;

    static const CWidgetType* StaticType() { return UIWidgetTypes::Pie(); }
    static CPieWidget* Cast(CWidget* widget) { return WidgetCast<CPieWidget>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CPieWidget; }
    int UpdateSelf(float) override { return TE_OK; }
    void CopyFrom(CWidget* other) override;

    void SetAngle(float radians);
    float GetAngle() const { return m_angle; }
    void SetSegments(int count);
    int GetSegments() const { return m_segments; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t argb) { m_colour = argb; }
    // Fills the fan's vertices (x, y, z, r, g, b, a, in clip space) for a rectangle given in
    // the target's normalised coordinates; answers the vertex count.
    int BuildFan(float left, float top, float right, float bottom);
    const float* GetVertices() const { return m_vertices; }

    static constexpr float kFullTurn = 6.2831855f;

private:
    uint32_t m_colour = 0xFF00FF00u;
    float m_angle = kFullTurn;
    int m_segments = 12;
    float* m_vertices = nullptr;
};
