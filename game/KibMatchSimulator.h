#pragma once
// Turns the time-ordered command list into the simulated board. Each advance re-simulates
// from a snapshot taken at a time both sides have confirmed, so a command that arrives late
// still takes effect at its own time.
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibCommand.h"

#include <cstdint>
#include <vector>

class CKibBoard;
class CKibNamedEntry;
class CTorvelString;
class CTorvelTimer;
class IKibGameContext;
class IKibStepObserver;

// The simulator's step: the board moves in whole steps of this length between snapshots.
constexpr uint32_t kKibStepMs = 100;

class CKibMatchSimulator {
public:
    CKibMatchSimulator();
    ~CKibMatchSimulator();
    CKibMatchSimulator(const CKibMatchSimulator&) = delete;
    CKibMatchSimulator& operator=(const CKibMatchSimulator&) = delete;

    void Init(IKibGameContext* game);
    void ResetClock();
    void SetClock(uint32_t t);
    void Reset();

    // The queued command, valid until the next command is queued or merged; null when
    // refused.
    CKibCommand* QueueCommand(int type, int side, int lane, uint32_t time, int argument);
    // TE_OK, or TE_ERR_ARGUMENT for a side or lane that names no lane end.
    [[nodiscard]] int AddCommand(int type, int side, int lane, uint32_t time);
    void InsertSorted(const CKibCommand& command);
    void MergeIncoming();

    void SetLocalConfirmedTime(uint32_t t);
    void SetPeerConfirmedTime(uint32_t t);

    int Advance(uint32_t t);
    void TakeSnapshot(uint32_t e);
    uint32_t RestoreSnapshot();
    void ApplyCommand(const CKibCommand& command);
    void SpendEnergy(int side, int amount);
    void SpendPlasma(int side, int amount);
    void UpdateTowerStates();
    void ResolveDeaths();

    // Adds {name, id} unless the id or the name (ignoring case) is there; the entry count.
    int AddPlayerName(int id, const CTorvelString& name);
    CKibNamedEntry* FindPlayerById(int id) const;
    CKibNamedEntry* FindPlayerByName(const CTorvelString& name) const;

    CKibBoard* GetBoard() const { return m_board; }
    CKibBoard* GetSnapshotBoard() const { return m_snapshot; }
    int GetCommandCount() const;
    const CKibCommand* GetCommand(int index) const;
    void SetStepObserver(IKibStepObserver* observer) { m_stepObserver = observer; }

    IKibGameContext* m_game = nullptr;
    CTorvelTimer* m_timer = nullptr;
    uint32_t m_clockOrigin = 0;
    uint32_t m_requestedTime = 0;
    uint32_t m_matchTime = 0;
    uint32_t m_lastAdvanceTime = 0;
    CKibBoard* m_board = nullptr;
    CKibBoard* m_snapshot = nullptr;
    uint32_t m_snapshotTime = 0;
    int m_savedIndex = 0;
    uint32_t m_peerConfirmedTime = 0;
    uint32_t m_localConfirmedTime = 0;
    uint32_t m_targetTime = 0;
    int m_snapshotPending = 0;
    int m_snapshotValid = 0;
    CTorvelPtrArrayOf<CKibNamedEntry> m_playerNames;
    // Kept by value: a match's commands are many small records, sorted by time.
    std::vector<CKibCommand> m_commands;
    std::vector<CKibCommand> m_incoming;

private:
    uint32_t ReadTimer();
    // Applies the commands from index on that are due by h; the index of the first left.
    int ApplyDue(int index, uint32_t h);
    void RunStep(uint32_t begin, int length, int confirmed, int first);
    static void CopyState(const CKibBoard& from, CKibBoard& to);

    IKibStepObserver* m_stepObserver = nullptr;
};
