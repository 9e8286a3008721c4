#pragma once
// A per-frame task: the application runs every registered runnable once a frame with the
// seconds since the previous frame (at most 1.0).
#include "engine/runtime/TorvelID.h"

class ITorvelRunnable : public CTorvelID {
public:
    ~ITorvelRunnable() override = default;
    virtual void Run(float seconds) = 0;

    // Set on registration, cleared on removal; the frame does not consult it.
    int IsActive() const { return m_active; }
    void SetActive(int active) { m_active = active; }

protected:
    int m_active = 0;
};
