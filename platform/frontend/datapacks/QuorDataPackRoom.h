#pragma once
// The game's data packs as the server hands them out: the announced table, the check of the
// files in the per-user folder each frame, and the downloads in chunks.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorDataFile.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorOwnedItems.h"
#include "platform/network/QuorListItems.h"

class CQuorDataPackRoom final : public CQuorMenuRoom, public IQuorLobbyEvents {
public:
    static constexpr int kDataChunkSize = 16384;
    static constexpr float kDataChunkTimeout = 30.0f;

    // The check reads the player's own items from `owned`.
    CQuorDataPackRoom(IQuorRoomHost& host, IQuorOwnedItems& owned)
        : CQuorMenuRoom(host), m_owned(owned)
    {}

    // The lobby's data-pack events, from the lobby router, and the application's questions.
    void OnDataFileList(const CQuorItemDataArray& packs) override;
    void OnDataFileChunk(int packId, int offset, const char* bytes, int length,
                         int remaining) override;
    int GetDataFileName(int packId, CTorvelString& path);
    int RequestDataFile(int first, int second);
    // The check the frame runs while a table is announced and no room is open.
    void CheckDataFiles(float seconds);
    void StopCheck() { m_dataPackCheck = 0; }

    const CQuorDataFileArray& GetDataFiles() const { return m_dataFiles; }
    int IsDataPackCheckPending() const { return m_dataPackCheck; }
    // Set once the player's own items have all arrived: the next finished check has the
    // game load its resources.
    void SetOwnedItemsComplete(int complete) { m_ownedItemsComplete = complete; }
    int GetOwnedItemsComplete() const { return m_ownedItemsComplete; }

private:
    CQuorDataFile* FindDataFile(int packId);
    int OwnsItem(int itemId);
    int DigestMatches(const CQuorDataFile& record, const CTorvelString& path);
    void ReplaceDataFile(CQuorDataFile& record, const CTorvelString& path);
    void FinishDataFile(CQuorDataFile& record, const CTorvelString& path);
    void GiveUpDataFile(CQuorDataFile& record, const CTorvelString& path);
    void RequestChunk(const CQuorDataFile& record, int offset, int remaining);

    IQuorOwnedItems& m_owned;
    CQuorDataFileArray m_dataFiles;
    int m_dataPackCheck = 0;
    int m_ownedItemsComplete = 0;
    CTorvelStringArray m_reopenPacks;
    char m_readBuffer[kDataChunkSize] = {};
};
