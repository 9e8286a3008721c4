#pragma once
// An image drawn inside a decorative frame: a nine-slice border image lies over the image
// and a nine-slice mask gives the result its alpha, so that the picture takes the frame's
// outline. One three-texture shader program, shared by name, composes them in one pass on
// the OpenGL ES renderer; without it, or without border, mask or image, the widget draws as
// a plain image widget.
#include "platform/ui/widgets/ImageWidget.h"

class CTorvel3DProgram;

class CFrameWidget : public CImageWidget {
public:
    CFrameWidget() = default;
    ~CFrameWidget() override = default;

    static const CWidgetType* StaticType() { return UIWidgetTypes::Frame(); }
    static CFrameWidget* Cast(CWidget* widget) { return WidgetCast<CFrameWidget>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CFrameWidget; }
    void OnRectChanged(const CRect& oldRect, const CRect& newRect) override
    {
        CWidget::OnRectChanged(oldRect, newRect);
    }
    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;
    void SetImage(CTorvelSurface* surface) override;

    virtual CTorvelSurface* GetMaskSurface() const { return m_mask; }
    virtual void SetMaskSurface(CTorvelSurface* surface) { HoldSurface(m_mask, surface); }
    virtual CTorvelSurface* GetBorderSurface() const { return m_border; }
    virtual void SetBorderSurface(CTorvelSurface* surface) { HoldSurface(m_border, surface); }
    // Makes sure the widget has the frame program.
    virtual void Build();
    virtual void NoOperation() {}

    CTorvel3DProgram* GetProgram() const { return m_program; }
    void GetCacheKey(CTorvelString& out) const;

    struct Slices {
        CRect inner;      // the widget rectangle less the border's corner cells
        CRect imageInner; // the matching rectangle in the image's pixels
    };
    // The slices for rectangle r, the border's cell size and the image's size.
    static Slices ComputeSlices(const CRect& r, int cellWidth, int cellHeight, int imageWidth,
                                int imageHeight);

    static constexpr const wchar_t* kProgramName = L"framewidget_shader";

private:
    void DropProgram();
    int DrawFramed(ITorvelGraphicsContext* context, const CRect& rect);

    CTorvelSurface* m_mask = nullptr;
    CTorvelSurface* m_border = nullptr;
    CTorvel3DProgram* m_program = nullptr;
};
