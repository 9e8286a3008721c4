#pragma once
// Turns the time-ordered command list into the simulated board. Each advance re-simulates
// from a snapshot taken at a time both sides have confirmed, so a command that arrives late
// still takes effect at its own time.
#include "engine/runtime/TorvelPtrArray.h"

#include <cstdint>

class CKibBoard;
class CKibCommand;
class CKibNamedEntry;
class CTorvelString;
class CTorvelTimer;
class IKibGameContext;
class IKibStepObserver;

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

    CKibCommand* QueueCommand(int type, int side, int lane, uint32_t time, int argument);
    CKibCommand* AddCommand(int type, int side, int lane, uint32_t time);
    void InsertSorted(CKibCommand* command);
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

    CKibBoard* GetBoard() const { return m_Board; }
    CKibBoard* GetSnapshotBoard() const { return m_Snapshot; }
    int GetCommandCount() const;
    const CKibCommand* GetCommand(int index) const;
    void SetStepObserver(IKibStepObserver* observer) { m_StepObserver = observer; }

    IKibGameContext* m_Game = nullptr;
    CTorvelTimer* m_Timer = nullptr;
    uint32_t m_ClockOrigin = 0;
    uint32_t m_RequestedTime = 0;
    uint32_t m_MatchTime = 0;
    uint32_t m_LastAdvanceTime = 0;
    CKibBoard* m_Board = nullptr;
    CKibBoard* m_Snapshot = nullptr;
    uint32_t m_SnapshotTime = 0;
    int m_SavedIndex = 0;
    uint32_t m_PeerConfirmedTime = 0;
    uint32_t m_LocalConfirmedTime = 0;
    uint32_t m_TargetTime = 0;
    int m_SnapshotPending = 0;
    int m_SnapshotValid = 0;
    CTorvelPtrArray m_PlayerNames;
    CTorvelPtrArray m_Commands;
    CTorvelPtrArray m_Incoming;

private:
    uint32_t ReadTimer();
    // Applies the commands from index on that are due by h; the index of the first left.
    int ApplyDue(int index, uint32_t h);
    void RunStep(uint32_t begin, int length, int confirmed, int first);
    static void CopyState(const CKibBoard& from, CKibBoard& to);
    static void DeleteCommands(CTorvelPtrArray& list);

    IKibStepObserver* m_StepObserver = nullptr;
};
