/*
 * Shows an advertisement whose close button appears only after a countdown, with an optionally
 * animated image and links that open through the device. Set stores the content and shows it at
 * once, defers it until the game ends or just keeps it. The first visible Update binds the content
 * to the widgets, and later ones run the countdown and the animation. Clicks end in CloseWith,
 * which may also ask the application to quit. Hide resets the content state and settles who frees
 * the image.
 */
#include "platform/application/QuorAdvertisement.h"
#include "platform/ui/UIHandled.h"

#include <cmath>
#include <iterator>

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/ui/UIWebServices.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"

namespace {
constexpr const char* kLayout = "ad-root.xml";
// The platform's page that forwards to the advertised address when the message gives none.
constexpr const wchar_t* kForwardFormat = L"https://%s/api/forward.php?link=%s&%s";
constexpr const char* kForwardLinkName = "ad_title";

// The handlers are plain functions, so the context must be the advertisement's own pointer.
CQuorAdvertisement* Self(TorvelContext context)
{
    return reinterpret_cast<CQuorAdvertisement*>(context);
}
int OnAdTitle(CWidget*, TorvelContext context) { return Self(context)->OnTitle(); }
int OnAdClick(CWidget*, TorvelContext context) { return Self(context)->OnClick(); }
int OnAdOk(CWidget*, TorvelContext context) { return Self(context)->OnOk(); }
int OnAdClose(CWidget*, TorvelContext context) { return Self(context)->OnClose(); }
} // namespace

CQuorAdvertisement::~CQuorAdvertisement() { DestroyTree(); }

int CQuorAdvertisement::Build(int width, int height)
{
    DestroyTree();
    static const Handler handlers[] = {{"ad_title", OnAdTitle},
                                       {"ad_click", OnAdClick},
                                       {"ad_ok", OnAdOk},
                                       {"ad_close", OnAdClose}};
    return LoadTree(kLayout, handlers, int(std::size(handlers)), width, height);
}

void CQuorAdvertisement::DestroyTree()
{
    // Hide comes first because it still uses m_imageWidget, which belongs to the tree. After
    // FreeTree that pointer would dangle.
    Hide();
    FreeTree();
}

void CQuorAdvertisement::Release()
{
    DestroyTree();
    Hide();
}

int CQuorAdvertisement::OnResize(int width, int height)
{
    // This also ends an advertisement that is shown or deferred, since DestroyTree hides it.
    DestroyTree();
    Build(width, height);
    return UI_HANDLED;
}

void CQuorAdvertisement::Hide()
{
    m_visible = 0;
    // A withdrawn advertisement must not come back after the game, nor take input.
    m_deferred = 0;
    // Zero arms the countdown for the next advertisement; a negative clock means that it is over.
    m_closingClock = 0.0f;
    m_displayTime = 0.0f;
    m_closeDelay = 0.0f;
    m_currentFrame = 0;
    m_frameClock = 0.0f;
    m_bound = 0;
    // Once bound, the image belongs to the widget and must not be deleted here. An image that was
    // loaded but never given to a widget is still this object's to free.
    if (m_imageWidget && m_image && m_imageWidget->GetImage() == m_image)
        m_imageWidget->SetImage(nullptr); // the widget was its owner and lets it go
    else if (m_image) {
        m_image->Destroy();
        delete m_image;
    }
    m_image = nullptr;
    m_imageWidget = nullptr;
    m_imageBytes.clear();
    m_frameTimes.SetSize(0);
}

int CQuorAdvertisement::Set(const CTorvelString& name, const CTorvelString& link, int imageSize,
                            const char* imageBytes, int displayMs, int closeDelayMs,
                            const CTorvelIntArray& frameTimesMs, const CTorvelString& secondLink,
                            int flags, const CTorvelString& title, const CTorvelString& forwardLink)
{
    if (!m_application) return 0;
    Hide();
    // Without kFlagShow the message only withdraws the current advertisement, which Hide has just
    // done.
    if (!(flags & kFlagShow)) return TE_OK;
    // Build also runs Hide through DestroyTree, so the tree must exist before the content below is
    // stored, or that content would be wiped.
    if (!m_root) {
        ITorvelGraphicsContext* context = m_application->GetGraphicsContext();
        if (!context) return TE_ERR_NOTHING;
        const int built = Build(context->GetWidth(), context->GetHeight());
        if (built != TE_OK) return built;
    }
    m_name = name;
    m_link = link;
    // Makes the next CloseWith ask the application to quit.
    m_quitOnClose = 1;
    // Frame times are kept only together with an image.
    if (imageBytes && imageSize > 0) {
        m_imageBytes.assign(imageBytes, imageBytes + imageSize);
        for (int i = 0; i < frameTimesMs.Count(); ++i)
            m_frameTimes.SetAt(i, frameTimesMs.At(i) * kMillisecond);
    }
    // Converted to seconds, the unit of the step that Update adds to its clocks.
    m_closeDelay = closeDelayMs * kMillisecond;
    m_displayTime = displayMs * kMillisecond;
    if (!(m_displayTime > kMinDisplaySeconds)) m_displayTime = kMinDisplaySeconds;
    m_secondLink = secondLink;
    m_title = title;
    m_forwardLink = forwardLink;
    // The content is stored but neither shown nor deferred; a pending challenge below has the same
    // result.
    if (flags & kFlagKeep) return TE_OK;
    IQuorSessionLink* session = m_application->GetSessionLink();
    if (session && session->IsChallengePending()) return TE_OK;
    // During a game only m_deferred is set, and Update turns it into m_visible once the game is
    // over.
    if (m_application->IsInGame())
        m_deferred = 1;
    else
        m_visible = 1;
    return TE_OK;
}

void CQuorAdvertisement::SetText(const char* widget, const CTorvelString& text)
{
    // A widget that is absent or not a text widget is passed over, so a layout may leave it out.
    if (CTextWidget* w = CTextWidget::Cast(FindInTree(widget))) w->SetText(text);
}

void CQuorAdvertisement::LoadImage()
{
    CTorvelSurface* surface = new CTorvelSurface;
    const int loaded = CTorvelSurface::LoadFromMemory(surface, m_application, m_imageBytes.data(),
                                                      m_imageBytes.size(), nullptr);
    // Cleared whatever the outcome, so a broken image is not decoded again.
    m_imageBytes.clear();
    if (loaded != TE_OK) {
        surface->Destroy();
        delete surface;
        return;
    }
    // A failed upload leaves the surface without a texture; it is shown as before.
    (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
    const int frames = m_frameTimes.Count() > 0 ? m_frameTimes.Count() : 1;
    // The frames lie one below the other: a 512-pixel-high image with 4 frame times gives frames
    // 128 high.
    surface->SetFrameSize(surface->GetWidth(), surface->GetHeight() / frames);
    m_image = surface;
}

void CQuorAdvertisement::BindContent()
{
    CWidget* closing = FindInTree("text_closing");
    CWidget* close = FindInTree("button_close");
    if (m_closingClock < 0.0f) {
        if (closing) closing->SetVisible(0);
    } else if (close) {
        close->SetVisible(0);
        if (CImageWidget* image = CImageWidget::Cast(close)) image->CancelFadeIn();
    }
    // An empty title leaves the layout's own text in place.
    if (!m_title.IsEmpty()) SetText("text_title", m_title);
    m_imageWidget = CImageWidget::Cast(FindInTree("adimage"));
    // Without the widget the image stays with this object, and Hide deletes it.
    if (!m_imageWidget) return;
    // The widget becomes the owner; m_image remains so that Hide can tell whether the widget still
    // holds it.
    m_imageWidget->SetImage(m_image);
    if (m_frameTimes.Count() > 0)
        m_imageWidget->SetFrameDuration(m_frameTimes.At(0) / m_frameTimes.Count());
}

void CQuorAdvertisement::Update(float seconds)
{
    // A missing application counts as not being in a game.
    if (m_deferred && !(m_application && m_application->IsInGame())) {
        m_deferred = 0;
        m_visible = 1;
    }
    if (!m_visible) return;
    // Bound with or without an image, so that an ad whose image is missing or broken still
    // hides its close button until the countdown ends.
    if (!m_bound) {
        // Loading must precede binding, which hands m_image to the widget.
        if (!m_imageBytes.empty()) LoadImage();
        BindContent();
        m_bound = 1;
    }
    if (m_closingClock >= 0.0f) {
        m_closingClock += seconds;
        CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
        CWidget* closing = FindInTree("text_closing");
        if (m_closingClock >= m_closeDelay) {
            if (language) SetText("text_closing", language->GetString(kTextClosable));
            if (CWidget* close = FindInTree("button_close")) close->SetVisible(1);
            // The negative clock skips this block from now on, so the close button stays visible.
            m_closingClock = -1.0f;
        } else {
            // The pack's text is a format from the server: only its one %d is filled.
            const int remaining = (int)std::floor(m_closeDelay - m_closingClock + 0.5f);
            // The time left is rounded to the nearest second: with a delay of 5 and a clock of
            // 1.4, floor(3.6 + 0.5) gives 4. In the last half second the text shows 0.
            if (language) SetText("text_closing", language->Format(kTextCountdown, {remaining}));
            if (closing) closing->SetVisible(1);
        }
    }
    if (m_frameTimes.Count() > 0) {
        m_frameClock += seconds;
        const float current = m_frameTimes.At(m_currentFrame);
        // At most one frame is advanced per call, and the surplus time is carried over: with a
        // frame time of 0.1, a clock of 0.12 moves to the next frame and leaves 0.02.
        if (m_frameClock >= current) {
            m_currentFrame = (m_currentFrame + 1) % m_frameTimes.Count();
            m_frameClock -= current;
        }
        if (m_imageWidget) m_imageWidget->SetFrame((unsigned)m_currentFrame);
    }
    // A child that fails its step keeps its last state.
    if (m_root) (void)m_root->Update(seconds);
}

void CQuorAdvertisement::Render()
{
    if (m_visible) RenderTree();
}

int CQuorAdvertisement::OnPointerDown(int button, int x, int y)
{
    // While visible, the advertisement answers every pointer event as handled, even if no widget
    // took it, so nothing beneath it should react.
    if (!m_visible || !m_root) return UI_NOT_HANDLED;
    m_root->DispatchPointerDown(button, x, y);
    return UI_HANDLED;
}

int CQuorAdvertisement::OnPointerUp(int button, int x, int y)
{
    if (!m_visible || !m_root) return UI_NOT_HANDLED;
    m_root->DispatchPointerUp(button, x, y);
    return UI_HANDLED;
}

int CQuorAdvertisement::OnPointerMove(int button, int x, int y)
{
    if (!m_visible || !m_root) return UI_NOT_HANDLED;
    m_root->DispatchPointerMove(button, x, y);
    return UI_HANDLED;
}

void CQuorAdvertisement::CloseWith(const CTorvelString& link)
{
    if (!link.IsEmpty() && m_application)
        if (CQuorDevice* device = m_application->GetDevice()) device->OpenUrl(link);
    // Only hidden, not destroyed: the call comes from a widget of the tree, which must outlive its
    // handler.
    Hide();
    if (m_quitOnClose) {
        // Cleared before the request, so one advertisement asks to quit only once.
        m_quitOnClose = 0;
        if (m_application) m_application->RequestQuit();
    }
}

int CQuorAdvertisement::OnTitle()
{
    CTorvelString link = m_forwardLink;
    IUIWebServices* web =
        m_application ? UIWebServicesOf(m_application->GetUIApplication()) : nullptr;
    IQuorSessionLink* session = m_application ? m_application->GetSessionLink() : nullptr;
    // A forward link from the message takes precedence. Otherwise one is built from the web host
    // and the session's query; without a host it stays empty and the click only closes.
    if (link.IsEmpty() && web) {
        const CTorvelString host = web->GetWebHost();
        const CTorvelString query = session ? session->GetQueryString() : CTorvelString();
        if (!host.IsEmpty())
            link.Format(kForwardFormat, host, CTorvelString(kForwardLinkName), query);
    }
    CloseWith(link);
    return UI_HANDLED;
}

int CQuorAdvertisement::OnClick()
{
    // A copy, so that CloseWith does not depend on the member staying unchanged.
    const CTorvelString link = m_link;
    CloseWith(link);
    return UI_HANDLED;
}

int CQuorAdvertisement::OnOk()
{
    const CTorvelString link = m_secondLink;
    CloseWith(link);
    return UI_HANDLED;
}

int CQuorAdvertisement::OnClose()
{
    // An empty link opens nothing, but the quit request still applies.
    CloseWith(CTorvelString());
    return UI_HANDLED;
}
