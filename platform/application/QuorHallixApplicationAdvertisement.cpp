// The application's one advertisement: made on the first message, stepped and drawn by the
// frame over the top state, handed every touch while it is visible, dropped when it closes,
// when the window's focus changes and at shutdown.
#include "platform/application/QuorAdvertisement.h"
#include "platform/application/QuorHallixApplication.h"

void CQuorHallixApplication::OnAdvertisement(const CTorvelString& name, const CTorvelString& link,
                                             int imageSize, const char* imageBytes, int displayMs,
                                             int closeDelayMs, const CTorvelIntArray& frameTimesMs,
                                             const CTorvelString& secondLink, int flags,
                                             const CTorvelString& title,
                                             const CTorvelString& forwardLink)
{
    if (!m_advertisement) {
        m_advertisement = new CQuorAdvertisement;
        if (m_advertisement->Attach(this) != TE_OK) {
            DropAdvertisement();
            return;
        }
    }
    // An advertisement that does not build is not shown.
    (void)m_advertisement->Set(name, link, imageSize, imageBytes, displayMs, closeDelayMs,
                               frameTimesMs, secondLink, flags, title, forwardLink);
}

int CQuorHallixApplication::IsAdvertisementVisible() const
{
    return m_advertisement && m_advertisement->IsVisible();
}

void CQuorHallixApplication::HideAdvertisement()
{
    if (m_advertisement) m_advertisement->Hide();
}

void CQuorHallixApplication::DropAdvertisement()
{
    if (!m_advertisement) return;
    m_advertisement->Release();
    delete m_advertisement;
    m_advertisement = nullptr;
}

void CQuorHallixApplication::UpdateAdvertisement(float seconds)
{
    if (!m_advertisement) return;
    m_advertisement->Update(seconds);
    if (m_advertisement->IsClosed()) DropAdvertisement();
}

void CQuorHallixApplication::RenderAdvertisement()
{
    if (m_advertisement) m_advertisement->Render();
}

int CQuorHallixApplication::AdvertisementTakesPointer(PointerEvent event, int button, int x, int y)
{
    if (!IsAdvertisementVisible()) return 0;
    switch (event) {
    case kPointerDown: return m_advertisement->OnPointerDown(button, x, y);
    case kPointerUp: return m_advertisement->OnPointerUp(button, x, y);
    case kPointerMove: return m_advertisement->OnPointerMove(button, x, y);
    }
    return 0;
}

void CQuorHallixApplication::ResizeAdvertisement(int width, int height)
{
    if (m_advertisement) m_advertisement->OnResize(width, height);
}
