// The game's data packs as the server hands them out: the announced table, the check of
// the files in the per-user folder each frame, and the downloads in chunks.
#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/frontend/datapacks/QuorDataPackRoom.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/network/QuorNetworkSession.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
enum Results { kUnchecked = -1, kDownloading = 0, kDone = 1 };

// The largest pack this device downloads, whatever the server announces: many times the
// game's data, far below what a server flooding one pack could fill.
constexpr int64_t kDataPackCap = 64ll * 1024 * 1024;
// Room a download leaves on the disk, so that the preferences can still be saved.
constexpr int64_t kDataPackReserve = 4ll * 1024 * 1024;

// Whether a pack of this size may be written at the path: within the cap and the disk's
// free room. A disk whose room cannot be learnt is taken at its word: the writes fail.
bool Fits(int64_t size, const CTorvelString& path)
{
    if (size > kDataPackCap) return false;
    const int64_t room = CTorvelFile::FreeSpace(path);
    return room < 0 || size <= room - kDataPackReserve;
}

int Smaller(int a, int b) { return a < b ? a : b; }

void RemoveFile(const CTorvelString& path)
{
    std::vector<char> name(static_cast<size_t>(path.Length()) + 1, '\0');
    if (path.Length() > 0) path.ToNarrow(name.data(), static_cast<int>(name.size()));
    ::unlink(name.data());
}

// The file's size, or -1 when it does not open.
int SizeOf(const CTorvelString& path)
{
    CTorvelFile file;
    if (file.Open(path, TE_FILE_READ) != TE_OK) return -1;
    const int size = file.GetSize();
    file.Close();
    return size;
}
} // namespace

bool CQuorDataPackRoom::GetDataFileName(int packId, CTorvelString& path)
{
    if (!App() || !Game()) return false;
    CTorvelString name;
    name.Format(L"data_%d_%d.tvp", Game()->GetGameId(), packId);
    App()->GetSettingsPath(path, name);
    return true;
}

int CQuorDataPackRoom::RequestDataFile(int first, int second)
{
    CQuorNetworkSession* session = GetSession();
    return session ? session->RequestDataFile(first, second) : 0;
}

CQuorDataFile* CQuorDataPackRoom::FindDataFile(int packId)
{
    for (int i = 0; i < m_dataFiles.Count(); ++i)
        if (m_dataFiles.At(i).id == packId) return &m_dataFiles.At(i);
    return nullptr;
}

bool CQuorDataPackRoom::OwnsItem(int itemId)
{
    CTorvelPtrArray* owned = m_owned.GetOwnedItems();
    if (!owned) return false;
    for (int i = 0; i < owned->count; ++i) {
        const CQuorOwnedItem* item = static_cast<const CQuorOwnedItem*>(owned->items[i]);
        if (item && item->itemId == itemId) return true;
    }
    return false;
}

void CQuorDataPackRoom::OnDataFileList(const CQuorItemDataArray& packs)
{
    for (int i = 0; i < packs.Count(); ++i) {
        const CQuorItemData& item = packs.At(i);
        CQuorDataFile* record = FindDataFile(item.packId);
        if (!record) {
            m_dataFiles.SetAt(m_dataFiles.Count(), CQuorDataFile());
            record = &m_dataFiles.At(m_dataFiles.Count() - 1);
        } else {
            const int unchanged = record->size == item.size && record->version == item.version &&
                                  std::memcmp(record->md5, item.md5, sizeof record->md5) == 0;
            const int needed = item.version != 0 || OwnsItem(item.packId);
            CTorvelString path;
            const int present = GetDataFileName(item.packId, path) && path.FileExists();
            if (unchanged && record->result == kDownloading) {
                // The running download fetches exactly this pack.
            } else if (needed && !present) {
                record->state = 0;
                record->result = kUnchecked;
            } else if (unchanged && record->state == 1) {
                // Only a file this menu verified counts as good without reading it again.
                record->result = kDone;
            } else {
                record->state = 0;
                record->result = kUnchecked;
            }
        }
        record->id = item.packId;
        record->version = item.version;
        std::memcpy(record->md5, item.md5, sizeof record->md5);
        record->size = item.size;
    }
    m_dataPackCheck = 1;
    m_checkEnded = 0;
    m_recheckIn = 0.0f;
}

bool CQuorDataPackRoom::DigestMatches(const CQuorDataFile& record, const CTorvelString& path)
{
    CTorvelFile file;
    if (file.Open(path, TE_FILE_READ) != TE_OK) return false;
    if (file.GetSize() != record.size) {
        file.Close();
        return false;
    }
    CMD5 md5;
    md5.Init();
    for (;;) {
        const int got = file.Read(m_readBuffer, kDataChunkSize);
        if (got <= 0) break;
        md5.Update(m_readBuffer, static_cast<unsigned>(got));
    }
    file.Close();
    md5.Final();
    return std::memcmp(md5.Digest(), record.md5, sizeof record.md5) == 0;
}

void CQuorDataPackRoom::RequestChunk(const CQuorDataFile& record, int offset, int remaining)
{
    CQuorNetworkSession* session = GetSession();
    if (session) session->RequestDataChunk(record.id, offset, Smaller(remaining, kDataChunkSize));
}

void CQuorDataPackRoom::ReplaceDataFile(CQuorDataFile& record, const CTorvelString& path)
{
    record.result = kDownloading;
    record.state = 0;
    record.silence = 0.0f;
    if (App()) {
        if (App()->GetResourceManager().IsPackOpen(path))
            m_reopenPacks.SetAt(m_reopenPacks.Count(), path);
        // A pack that was not open has nothing to close.
        (void)App()->GetResourceManager().ClosePack(path, 0);
    }
    if (path.ClearFile() != TE_OK) {
        CTorvelFile file;
        if (file.Open(path, TE_FILE_WRITE) == TE_OK) file.Close();
    }
    // Measured once the old file is gone: its room counts.
    if (!Fits(record.size, path)) {
        GiveUpDataFile(record, path);
        return;
    }
    RequestChunk(record, 0, record.size > 0 ? record.size : kDataChunkSize);
}

void CQuorDataPackRoom::GiveUpDataFile(CQuorDataFile& record, const CTorvelString& path)
{
    // A pack that is not whole and correct is neither kept nor opened; the next
    // announcement tries again.
    record.result = kDone;
    record.state = 0;
    RemoveFile(path);
    for (int i = m_reopenPacks.Count() - 1; i >= 0; --i)
        if (m_reopenPacks.At(i).Compare(path) == 0) m_reopenPacks.RemoveAt(i);
    m_host.ShowStatusMessage(Text(kTextDataPackFailed));
}

void CQuorDataPackRoom::FinishDataFile(CQuorDataFile& record, const CTorvelString& path)
{
    if (!DigestMatches(record, path)) {
        GiveUpDataFile(record, path);
        return;
    }
    record.state = 1;
    record.result = kDone;
}

void CQuorDataPackRoom::OnDataFileChunk(int packId, int offset, const char* bytes, int length,
                                        int remaining)
{
    if (length <= 0 || !bytes) return;
    CQuorDataFile* record = FindDataFile(packId);
    CTorvelString path;
    // Only the running download's next bytes are written: at the file's end, within the
    // announced size.
    if (!record || record->result != kDownloading || !GetDataFileName(packId, path)) return;
    const int size = SizeOf(path);
    if (size < 0 || offset != size) return;
    if (length > record->size - size) {
        GiveUpDataFile(*record, path);
        return;
    }
    CTorvelFile file;
    if (file.Open(path, TE_FILE_APPEND) != TE_OK) return;
    file.Seek(offset, 0);
    const int written = file.Tell() == offset ? file.Write(bytes, length) : 0;
    file.Close();
    if (written != length) {
        // The disk filled while the pack came; a part of it is no use.
        GiveUpDataFile(*record, path);
        return;
    }
    record->silence = 0.0f;
    const int end = offset + length;
    if (remaining > 0 && end < record->size)
        RequestChunk(*record, end, remaining);
    else
        FinishDataFile(*record, path);
}

void CQuorDataPackRoom::CheckDataFiles(float seconds)
{
    if (m_recheckIn > 0.0f) {
        m_recheckIn -= seconds;
        if (m_recheckIn <= 0.0f) {
            m_recheckIn = 0.0f;
            m_dataPackCheck = 1;
        }
    }
    if (!m_dataPackCheck || m_host.IsInRoom()) return;
    int ready = 1;
    for (int i = 0; i < m_dataFiles.Count(); ++i) {
        CQuorDataFile& record = m_dataFiles.At(i);
        if (record.result == kDone) continue;
        CTorvelString path;
        if (!GetDataFileName(record.id, path)) continue;
        if (record.result == kDownloading) {
            record.silence += seconds;
            if (record.silence >= kDataChunkTimeout)
                GiveUpDataFile(record, path);
            else
                ready = 0;
            continue;
        }
        const int size = SizeOf(path);
        if (size < 0 && record.version == 0 && !OwnsItem(record.id)) {
            record.result = kDone;
            continue;
        }
        if (size == record.size && DigestMatches(record, path)) {
            record.state = 1;
            record.result = kDone;
            continue;
        }
        ReplaceDataFile(record, path);
        ready = 0;
    }
    if (!ready) {
        // Over a dialog already up (the login's) the page it returns to stays: the thanks for
        // a new account would be lost otherwise, and the Quor button would reopen it later.
        // Taking the screen itself, the check closes the overlay when it ends.
        const int dialogUp = m_host.IsLoadingDialogCurrent();
        m_host.ShowLoadingDialog(Text(kTextLoadingTitle), Text(kTextLoadingConnecting));
        if (!dialogUp) m_host.ForgetSavedOpen();
        return;
    }
    m_dataPackCheck = 0;
    for (int i = 0; i < m_reopenPacks.Count(); ++i)
        // The new file passed its digest; one that still does not open leaves its content
        // missing, as a pack never downloaded does.
        if (App()) (void)App()->GetResourceManager().OpenPack(m_reopenPacks.At(i), 1, 1);
    m_reopenPacks.SetSize(0);
    // Ended without the owned items: their list, when it comes, runs the check once more.
    m_checkEnded = !m_ownedItemsComplete;
    if (m_ownedItemsComplete) {
        m_ownedItemsComplete = 0;
        if (Game()) Game()->LoadResources();
    }
    m_host.HideLoadingDialog();
}

void CQuorDataPackRoom::SetOwnedItemsComplete(int complete)
{
    m_ownedItemsComplete = complete;
    // Packs verified at once (a login after the first) end the check before the item list
    // arrives; the game, whose screens a logout deleted, must load all the same.
    if (!complete || m_dataPackCheck || !m_checkEnded) return;
    m_checkEnded = 0;
    m_recheckIn = kRecheckDelay;
}
