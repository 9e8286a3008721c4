#pragma once
// The advertisement the server pushes: a pop-up over the states with a title, an image that
// may be animated frame by frame, a countdown after which it may be closed, and links that
// open in the browser. The decoded image has one owner, the "adimage" widget that shows it;
// the frames are stepped here only (the widget's own animation is off in the layout).
#include <vector>

#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLayoutNotification.h"

class CImageWidget;
class CTorvelSurface;

class CQuorAdvertisement : public CQuorLayoutNotification {
public:
    // Flag bits of the message.
    enum Flags { kFlagKeep = 2, kFlagShow = 8 };
    static constexpr float kMinDisplaySeconds = 300.0f;
    static constexpr float kMillisecond = 0.001f;
    static constexpr int kTextCountdown = 1;
    static constexpr int kTextClosable = 209;

    CQuorAdvertisement() = default;
    ~CQuorAdvertisement() override;

    void Release() override;
    int OnResize(int width, int height) override;
    // While visible with a tree every touch is the pop-up's; otherwise it takes none.
    int OnPointerDown(int button, int x, int y) override;
    int OnPointerUp(int button, int x, int y) override;
    int OnPointerMove(int button, int x, int y) override;
    void Render() override;
    void Update(float seconds) override;
    // The message's values; 0 without an application, else 1 or the layout's failure.
    [[nodiscard]] virtual int Set(const CTorvelString& name, const CTorvelString& link,
                                  int imageSize, const char* imageBytes, int displayMs,
                                  int closeDelayMs, const CTorvelIntArray& frameTimesMs,
                                  const CTorvelString& secondLink, int flags,
                                  const CTorvelString& title, const CTorvelString& forwardLink);
    int Build(int width, int height) override;
    virtual void DestroyTree();
    virtual float GetDisplayTime() { return m_displayTime; }
    // Takes the advertisement off the screen and forgets its content.
    void Hide();

    // The actions of the layout.
    int OnTitle();
    int OnClick();
    int OnOk();
    int OnClose();

    int IsVisible() const { return m_visible; }
    int IsDeferred() const { return m_deferred; }
    int IsQuitOnClose() const { return m_quitOnClose; }
    float GetCloseDelay() const { return m_closeDelay; }
    float GetClosingClock() const { return m_closingClock; }
    int GetCurrentFrame() const { return m_currentFrame; }
    int GetFrameCount() const { return m_frameTimes.Count(); }
    float GetFrameTime(int index) const { return m_frameTimes.At(index); }
    CTorvelSurface* GetImage() const { return m_image; }
    const CTorvelString& GetTitle() const { return m_title; }

private:
    void LoadImage();
    void BindContent();
    void CloseWith(const CTorvelString& link);
    void SetText(const char* widget, const CTorvelString& text);

    int m_visible = 0;
    CImageWidget* m_imageWidget = nullptr;
    float m_closingClock = 0.0f;
    CTorvelString m_name;
    CTorvelString m_link;
    CTorvelString m_secondLink;
    CTorvelString m_title;
    CTorvelString m_forwardLink;
    std::vector<char> m_imageBytes;
    // Shown by the image widget, which owns it; owned here only while no widget holds it.
    CTorvelSurface* m_image = nullptr;
    float m_displayTime = 0.0f;
    float m_closeDelay = 0.0f;
    CTorvelFloatArray m_frameTimes;
    int m_currentFrame = 0;
    float m_frameClock = 0.0f;
    // The content went into the tree on the first visible frame.
    int m_bound = 0;
    int m_deferred = 0;
    int m_quitOnClose = 0;
};
