#pragma once
// The game's data packs as the server hands them out: the announced table, the check of the
// files in the per-user folder each frame, and the downloads in chunks.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorDataFile.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"
#include "platform/application/QuorMenu.h"
#include "platform/network/QuorListItems.h"

class CQuorDataPackRoom final : public CQuorMenuRoom,
                                public IQuorLobbyEvents,
                                public IQuorDataFiles,
                                public IQuorDataPackCheck {
public:
    static constexpr int kDataChunkSize = 16384;
    static constexpr float kDataChunkTimeout = 30.0f;
    // How long owned items that came after an ended check wait for a table announced with
    // them before the check runs again on the table it has.
    static constexpr float kRecheckDelay = 2.0f;

    // The check reads the player's own items from `owned`.
    CQuorDataPackRoom(IQuorRoomHost& host, IQuorOwnedItems& owned)
        : CQuorMenuRoom(host), m_owned(owned)
    {}

    // The lobby's data-pack events, from the lobby router, and the application's questions.
    void OnDataFileList(const CQuorItemDataArray& packs) override;
    void OnDataFileChunk(int packId, int offset, const char* bytes, int length,
                         int remaining) override;
    bool GetDataFileName(int packId, CTorvelString& path) override;
    int RequestDataFile(int first, int second) override;
    // The check the frame runs while a table is announced and no room is open.
    void CheckDataFiles(float seconds);
    void StopCheck()
    {
        m_dataPackCheck = 0;
        m_checkEnded = 0;
        m_recheckIn = 0.0f;
    }

    const CQuorDataFileArray& GetDataFiles() const { return m_dataFiles; }
    int IsDataPackCheckPending() const { return m_dataPackCheck; }
    // Set once the player's own items have all arrived: the next finished check has the
    // game load its resources; after a check that ended without them, the check runs again.
    void SetOwnedItemsComplete(int complete) override;
    int GetOwnedItemsComplete() const { return m_ownedItemsComplete; }

private:
    CQuorDataFile* FindDataFile(int packId);
    bool OwnsItem(int itemId);
    bool DigestMatches(const CQuorDataFile& record, const CTorvelString& path);
    void ReplaceDataFile(CQuorDataFile& record, const CTorvelString& path);
    void FinishDataFile(CQuorDataFile& record, const CTorvelString& path);
    void GiveUpDataFile(CQuorDataFile& record, const CTorvelString& path);
    void RequestChunk(const CQuorDataFile& record, int offset, int remaining);

    IQuorOwnedItems& m_owned;
    CQuorDataFileArray m_dataFiles;
    int m_dataPackCheck = 0;
    int m_ownedItemsComplete = 0;
    // The check of the last announced table ended before the owned items had all come.
    int m_checkEnded = 0;
    float m_recheckIn = 0.0f;
    CTorvelStringArray m_reopenPacks;
    char m_readBuffer[kDataChunkSize] = {};
};
