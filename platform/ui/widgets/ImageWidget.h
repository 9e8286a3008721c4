#pragma once
// Shows one image surface in the widget's rectangle: stretched, fitted to its aspect, or
// unscaled; optionally one frame of a sprite sheet with a frame animation; modulated by the
// blend colour; able to fade in over one second.
#include "platform/ui/widgets/Widget.h"

class CTorvelSurface;
class IEasingCurve;

enum : int {
    UI_IMAGE_STRETCH = 0x01,
    UI_IMAGE_SKIP_CLIPPED_DRAW = 0x02,
    UI_IMAGE_SKIP_ANIMATION = 0x04,
    UI_IMAGE_KEEP_ASPECT = 0x08,
    UI_IMAGE_SKIP_CLIPPING = 0x10,
    UI_IMAGE_FADING = 0x20,
};

class CImageWidget : public CWidget {
public:
    CImageWidget() = default;
    ~CImageWidget() override = default;

    static const CWidgetType* StaticType() { return UIWidgetTypes::Image(); }
    static CImageWidget* Cast(CWidget* widget) { return WidgetCast<CImageWidget>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CImageWidget; }
    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void OnVisibilityChanged(int visible) override;
    void CopyFrom(CWidget* other) override;

    virtual CTorvelSurface* GetImage() const { return m_image; }
    // A surface the resource manager holds is shared by reference; one it does not hold
    // belongs to the image widgets that show it and goes when the last of them lets go.
    virtual void SetImage(CTorvelSurface* surface);

    void SetSourceRect(const CRect* rect);
    [[nodiscard]] int GetSourceRect(CRect* out) const;
    int GetFlags() const { return m_imageFlags; }
    void SetFlags(int flags) { m_imageFlags = flags; }
    float GetFrameDuration() const { return m_frameDuration; }
    void SetFrameDuration(float seconds) { m_frameDuration = seconds; }
    float GetAnimationTime() const { return m_animationTime; }
    int GetFrameCount() const;
    int GetCurrentFrame() const;
    unsigned SetFrame(unsigned index);
    void StartFadeIn();
    void CancelFadeIn();
    // Starts the fade in every visible image widget below `widget`, skipping hidden branches.
    static void StartFadeInBelow(CWidget* widget);
    float GetFadeTime() const { return m_fadeTime; }

private:
    void ReleaseImage();

    CTorvelSurface* m_image = nullptr;
    int m_hasSourceRect = 0;
    CRect m_sourceRect{};
    int m_imageFlags = UI_IMAGE_STRETCH;
    float m_frameDuration = 0.0f;
    float m_animationTime = 0.0f;
    float m_fadeTime = 0.0f;
    IEasingCurve* m_fadeCurve = nullptr;
};
