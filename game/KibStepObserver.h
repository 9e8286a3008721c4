#pragma once
// Sees the simulated board after every step of the lockstep simulator, and the commands
// queued for it.
#include <cstdint>

class CKibBoard;
class CKibCommand;

class IKibStepObserver {
public:
    virtual ~IKibStepObserver() = default;
    // begin: the step that ended at end, of length ms; first: the first step after the board
    // was reset or restored from the snapshot.
    virtual void OnStep(const CKibBoard& board, uint32_t begin, int length, int first) = 0;
    // A command queued: an own order's as the order is made, a peer's as it arrives.
    virtual void OnQueued(const CKibCommand&) {}
};
