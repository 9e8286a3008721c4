#pragma once
// A cross-fader over looping sounds of the game's sound table: every layer runs in step with
// the others, the layers of the current group are raised to the music volume and all others
// faded out, so that changing the group cross-fades. It follows the music's volume and mute.
#include "engine/runtime/TorvelPtrArray.h"

class IKibGameContext;

struct CKibSoundLayer {
    int sound = 0; // index of the game's sound table
    int group = 0;
};

class CKibSoundLayers {
public:
    // One volume step per period: a full fade from 0 to 100 takes 2.5 s.
    static constexpr float kTickSeconds = 0.025f;
    // More ticks than this in one update empty the accumulator.
    static constexpr int kMaxTicks = 1000;

    explicit CKibSoundLayers(IKibGameContext* game) : m_game(game) {}
    ~CKibSoundLayers();
    CKibSoundLayers(const CKibSoundLayers&) = delete;
    CKibSoundLayers& operator=(const CKibSoundLayers&) = delete;

    void AddLayer(int sound, int group);
    void SetGroup(int group) { m_currentGroup = group; }
    int GetGroup() const { return m_currentGroup; }
    CKibSoundLayer* FindLayer(int group) const;
    // Stops every layer and goes back to group 0.
    void StopAll();
    // Restarts every layer from the beginning, looping and silent.
    void RestartAll();
    void Update(float seconds);

private:
    void StopSounds();
    int TakeTicks(float seconds);

    IKibGameContext* m_game;
    CTorvelPtrArrayOf<CKibSoundLayer> m_layers;
    int m_currentGroup = 0;
    float m_tickAccumulator = 0.0f;
};
