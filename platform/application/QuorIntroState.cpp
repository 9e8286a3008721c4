#include "platform/application/QuorIntroState.h"
#include "platform/ui/UIHandled.h"

#include "TorvelSound/TorvelSoundSource.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorApplication.h"

#include <cmath>

namespace {
constexpr const char* kPack = "quorintro.tvp";
constexpr const char* kWelcome = "ql-welcome.wav";
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kCentred = TE_BLT_CENTER_X | TE_BLT_CENTER_Y;
constexpr float kFramesPerSecond = 11.0f;
} // namespace

int CQuorIntroState::Init(CQuorApplication* application)
{
    m_application = application;
    return TE_OK;
}

CTorvelString CQuorIntroState::PictureName(int index)
{
    CTorvelString name;
    name.Format(L"quorhallix_logo%d.jpg", index + 1);
    return name;
}

int CQuorIntroState::Enter()
{
    m_time = 0.0f;
    m_framesToSkip = kFramesToSkip;
    m_rendered = 0;
    // Without the pack the pictures are missing, checked below.
    (void)m_application->GetResourceManager().OpenPack(CTorvelString(kPack), 0, 0);
    // The first frame shows the first picture only: the others are decoded as the frames
    // come to them, which takes their cost out of the start.
    if (!Picture(0)) return 0;
    m_sound = m_application->GetResourceManager().GetSound(CTorvelString(kWelcome),
                                                           CQuorResourceManager::kSoundLoadNow, 0);
    return TE_OK;
}

CTorvelSurface* CQuorIntroState::Picture(int index)
{
    if (index < 0 || index >= kPictureCount) return nullptr;
    if (!m_pictures[index] && !m_pictureTried[index]) {
        m_pictureTried[index] = 1;
        m_pictures[index] = m_application->GetResourceManager().GetSurface(PictureName(index));
    }
    return m_pictures[index];
}

void CQuorIntroState::Leave()
{
    for (CTorvelSurface*& picture : m_pictures)
        if (picture) m_application->GetResourceManager().ReleaseSurface(&picture);
    for (int i = 0; i < kPictureCount; ++i) {
        m_pictures[i] = nullptr;
        m_pictureTried[i] = 0;
    }
    if (m_sound) m_application->GetResourceManager().ReleaseSound(&m_sound);
    m_sound = nullptr;
    // A pack that is not open has nothing to close.
    (void)m_application->GetResourceManager().ClosePack(CTorvelString(kPack), 1);
}

int CQuorIntroState::Update(float seconds)
{
    if (m_framesToSkip > 0)
        --m_framesToSkip;
    else
        m_time += seconds;
    if (!m_soundPlayed && m_sound) {
        // Sound is optional: a voice that does not follow stays as it was.
        (void)m_sound->Play(0, 0, 0);
        m_soundPlayed = 1;
    }
    // One picture ahead a frame once the first is shown, so that a frame seldom decodes the
    // one it draws.
    for (int i = 0; m_rendered && i < kPictureCount; ++i)
        if (!m_pictureTried[i]) {
            Picture(i);
            break;
        }
    if (m_time >= kSeconds && !m_platformStarted) {
        // Once only, however long the start takes.
        m_platformStarted = 1;
        // A platform that does not start shows its own error.
        (void)m_application->StartPlatform();
        RequestClose();
    }
    return UI_HANDLED;
}

void CQuorIntroState::Render()
{
    ITorvelGraphicsContext* context = m_application->GetGraphicsContext();
    if (!context) return;
    m_rendered = 1;
    const CRectF whole{0.0f, 0.0f, 1.0f, 1.0f};
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)context->FillNormalized(kBlack, &whole);
    float f = m_time * kFramesPerSecond;
    int index;
    if (f > (float)(kPictureCount - 1)) {
        f = (float)(kPictureCount - 1);
        index = kPictureCount - 1;
    } else {
        index = (int)f;
    }
    const CTorvelVector2 origin{0.0f, 0.0f};
    if (CTorvelSurface* picture = Picture(index))
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)context->BlitNormalized(&origin, picture, nullptr, kCentred);
    if (f + 1.0f < (float)kPictureCount) {
        const int next = (int)(f + 1.0f);
        // The next picture comes in as the fraction of f grows, so the two blend.
        const float fraction = f - std::floor(f);
        const uint32_t alpha = (uint32_t)(fraction * 255.0f + 0.5f);
        CTorvelSurface* picture = alpha > 0 ? Picture(next) : nullptr;
        if (picture)
            // A draw that fails leaves this frame without it; the next frame draws again.
            (void)context->BlitTintedNormalized(&origin, picture, nullptr,
                                                (alpha << 24) | 0x00FFFFFFu, kCentred);
    }
    if (m_time >= kFadeStart) {
        float factor = (kSeconds - m_time) * 2.0f;
        if (factor < 0.0f) factor = 0.0f;
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)context->ScaleColorsNormalized(&whole, factor);
    }
}
