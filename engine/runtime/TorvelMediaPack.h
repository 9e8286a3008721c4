#pragma once
// Reader of media packs: one file of named entries. The table is read whole at Open; an
// entry's data is reached by Locate, which leaves the pack's stream at its first byte.
//
// File form (little-endian): "TVP2", u32 entry count (>= 1), then per entry u16 name
// length (>= 1), the 8-bit name, u32 offset of its data record; a data record is u32
// (unused, 0), u32 data size, the data.
#include <cstdint>
#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"

// Shortest pack key the scrambler takes.
constexpr int TE_PACK_KEY_MIN = 3;

struct TorvelMediaPackEntry {
    uint32_t offset = 0;
    CTorvelString name;
};

class CTorvelMediaPack {
public:
    CTorvelMediaPack() = default;
    virtual ~CTorvelMediaPack();
    CTorvelMediaPack(const CTorvelMediaPack&) = delete;
    CTorvelMediaPack& operator=(const CTorvelMediaPack&) = delete;

    static CTorvelMediaPack* Create();

    // TE_OK; TE_ERR_OPEN when the file cannot be opened; TE_ERR_MALFORMED for a wrong magic,
    // a damaged table or an entry outside the file; TE_ERR_ARGUMENT for a key too short to
    // scramble with; TE_ERR_MEMORY. A wrong magic or an unopenable file leave the pack as
    // it was; later failures leave it closed.
    [[nodiscard]] int Open(const CTorvelString& path, const CTorvelString& key);
    void Close();

    // The data size of the entry, with the pack's stream at its first byte; 0 when not
    // found. A name picks the entry of exactly that name, else the first whose name
    // contains it; an empty name picks entry number index. Any index at or past the count
    // gives 0.
    uint32_t Locate(const CTorvelString& name, unsigned index);
    // The first entry whose name after its last '/' equals the name.
    uint32_t LocateBaseName(const CTorvelString& name);

    // Null for an index outside the table.
    TorvelMediaPackEntry* GetEntry(int index);
    int GetEntryCount() const { return m_entries.Count(); }
    CTorvelFile* GetFile() { return m_file; }
    // Null when the pack was opened without a key.
    const CTorvelString* GetKey() const { return m_key; }
    bool IsOpen() const { return m_file != nullptr; }

private:
    uint32_t LocateEntry(const TorvelMediaPackEntry& entry);
    TorvelMediaPackEntry* EntryAt(int index) const { return m_entries.At(index); }

    CTorvelFile* m_file = nullptr;
    // Owned records, in file order.
    CTorvelPtrArrayOf<TorvelMediaPackEntry> m_entries;
    CTorvelString* m_key = nullptr;
};
