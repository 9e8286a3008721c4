#pragma once
// Writes each confirmed step of a match, its end time and a hash of the board, to a file, so
// that two devices' files can be compared step by step; and, with the machine's monotonic
// time, when each order was made, when a peer's arrived and was first simulated, and the
// end, so that two devices on one machine can be timed against each other. Named by the
// environment variable THORNET_STEP_LOG; without it nothing is made and the simulator has no
// observer.
#include "game/KibStepObserver.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CKibMatchSimulator;

class CKibStepLog : public IKibStepObserver {
public:
    static constexpr const char* kVariable = "THORNET_STEP_LOG";

    // A log appending to the file the variable names, for a simulator whose board is seen
    // from this side (side 1's board is mirrored; the hash reflects it back); null when the
    // variable is unset or empty, or the file cannot be opened.
    static CKibStepLog* FromEnvironment(const CKibMatchSimulator* simulator, int localSide);
    ~CKibStepLog() override;
    CKibStepLog(const CKibStepLog&) = delete;
    CKibStepLog& operator=(const CKibStepLog&) = delete;

    void OnStep(const CKibBoard& board, uint32_t begin, int length, int first) override;
    void OnQueued(const CKibCommand& command) override;
    // The match is over with this board result (side 0's terms, as on both devices).
    void OnMatchOver(int result);
    // The board's hash, the same on both devices for the same match state.
    static uint64_t Hash(const CKibBoard& board, int localSide);

private:
    CKibStepLog(std::FILE* file, const CKibMatchSimulator* simulator, int localSide)
        : m_file(file), m_simulator(simulator), m_localSide(localSide)
    {}

    std::FILE* m_file;
    const CKibMatchSimulator* m_simulator;
    int m_localSide;
    uint32_t m_lastEnd = 0; // the last step end written
    // The peer's orders heard since the last simulated step: "shown" at the next one.
    struct Heard {
        int type, side, lane;
        uint32_t time;
    };
    std::vector<Heard> m_heard;
};
