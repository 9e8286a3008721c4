#include "game/KibSoundLayers.h"

#include "TorvelSound/TorvelSoundSource.h"
#include "game/KibGameContext.h"
#include "engine/runtime/TorvelPtrArray.h"

#include <algorithm>

namespace {
constexpr int kVoice = 0;
constexpr int kLoop = 1;
// A fading layer at this volume or below is silenced outright.
constexpr int kSilentVolume = 1;
} // namespace

CKibSoundLayers::~CKibSoundLayers()
{
    for (int i = 0; i < m_layers.Count(); ++i) delete m_layers.At(i);
}

void CKibSoundLayers::AddLayer(int sound, int group)
{
    CKibSoundLayer* layer = new CKibSoundLayer;
    layer->sound = sound;
    layer->group = group;
    m_layers.Add(layer);
}

CKibSoundLayer* CKibSoundLayers::FindLayer(int group) const
{
    for (int i = 0; i < m_layers.Count(); ++i)
        if (m_layers.At(i)->group == group) return m_layers.At(i);
    return nullptr;
}

void CKibSoundLayers::StopSounds()
{
    if (!m_game) return;
    for (int i = 0; i < m_layers.Count(); ++i) {
        ITorvelSoundSource* s = m_game->GetSound(m_layers.At(i)->sound);
        // Sound is optional: a voice that does not follow stays as it was.
        if (s && s->IsPlaying(kVoice)) (void)s->StopAndRewind(kVoice);
    }
}

void CKibSoundLayers::StopAll()
{
    StopSounds();
    m_currentGroup = 0;
}

void CKibSoundLayers::RestartAll()
{
    if (!m_game) return;
    for (int i = 0; i < m_layers.Count(); ++i) {
        ITorvelSoundSource* s = m_game->GetSound(m_layers.At(i)->sound);
        if (!s) continue;
        // Sound is optional: a voice that does not follow stays as it was.
        (void)s->SetVolume(0, kVoice);
        // Sound is optional: a voice that does not follow stays as it was.
        (void)s->Restart(kLoop, kVoice, 0);
        // Sound is optional: a voice that does not follow stays as it was.
        (void)s->SetVolume(0, kVoice);
    }
}

int CKibSoundLayers::TakeTicks(float seconds)
{
    m_tickAccumulator += seconds;
    const int ticks = static_cast<int>(m_tickAccumulator / kTickSeconds);
    m_tickAccumulator -= static_cast<float>(ticks) * kTickSeconds;
    if (ticks > kMaxTicks) m_tickAccumulator = 0.0f;
    return ticks;
}

void CKibSoundLayers::Update(float seconds)
{
    if (!m_game) return;
    const int target = m_game->GetMusicVolume();
    if (m_game->IsMusicMuted() || target == 0) {
        StopAll();
        return;
    }
    const int ticks = TakeTicks(seconds);
    for (int i = 0; i < m_layers.Count(); ++i) {
        const CKibSoundLayer* layer = m_layers.At(i);
        ITorvelSoundSource* s = m_game->GetSound(layer->sound);
        if (!s) continue;
        const int playing = s->IsPlaying(kVoice);
        const int v = s->GetVolume(kVoice);
        if (layer->group == m_currentGroup) {
            if (!playing) {
                // A finished or stopped layer restarts them all, so they stay in step; the
                // group stays, unlike a stop for muting.
                StopSounds();
                RestartAll();
                return;
            }
            // Sound is optional: a voice that does not follow stays as it was.
            if (ticks && v < target) (void)s->SetVolume(std::min(v + ticks, target), kVoice);
            // Sound is optional: a voice that does not follow stays as it was.
            if (ticks && v > target) (void)s->SetVolume(std::max(v - ticks, target), kVoice);
        } else if (playing) {
            // Sound is optional: a voice that does not follow stays as it was.
            (void)s->SetVolume(v - ticks <= kSilentVolume ? 0 : v - ticks, kVoice);
        }
    }
}
