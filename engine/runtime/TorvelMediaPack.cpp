/*
 * Opens a pack by reading its table into memory and checking every record against the file size,
 * then answers lookups by placing the one shared stream on an entry's data. Each lookup moves that
 * stream, so a caller reads the data through GetFile before it locates another entry. The key is
 * only copied and handed out here; no data is unscrambled. Entries, stream and key belong to the
 * pack, and pointers to them end with Close.
 */
#include "engine/runtime/TorvelMediaPack.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Assembles the value by shifts, so the host's byte order does not matter: 01 02 00 00 gives 513.
// A short read returns false and leaves *value untouched.
bool ReadU32(CTorvelFile& file, uint32_t* value)
{
    uint8_t b[4];
    if (file.Read(b, 4) != 4) return false;
    *value = b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ReadU16(CTorvelFile& file, uint32_t* value)
{
    uint8_t b[2];
    if (file.Read(b, 2) != 2) return false;
    *value = b[0] | uint32_t(b[1]) << 8;
    return true;
}

// Each byte becomes one character.
void WidenBytes(const uint8_t* bytes, int length, CTorvelString* out)
{
    // Allocate zeroes the block, so the extra unit is already the terminator. On failure the
    // string stays empty, which Open detects by its length.
    char16_t* units = out->Allocate(length + 1);
    if (!units) return;
    for (int i = 0; i < length; ++i) units[i] = bytes[i];
}

// The name after its last '/'.
bool BaseNameEquals(const CTorvelString& entryName, const CTorvelString& name)
{
    const int slash = entryName.FindCharReverse('/');
    // Without a '/' the search gives -1 and start becomes 0, so the whole name is compared. For
    // "a/b.png", start is 2 and length 5.
    const int start = slash + 1;
    const int length = entryName.Length() - start;
    if (length != name.Length()) return false;
    return std::memcmp(entryName.Data() + start, name.Data(), sizeof(char16_t) * length) == 0;
}

// Smallest entry header: length, one name byte, offset.
constexpr uint32_t kMinEntryHeader = 2 + 1 + 4;
constexpr uint32_t kRecordHeader = 8;

} // namespace

CTorvelMediaPack::~CTorvelMediaPack() { Close(); }

CTorvelMediaPack* CTorvelMediaPack::Create() { return new (std::nothrow) CTorvelMediaPack; }

int CTorvelMediaPack::Open(const CTorvelString& path, const CTorvelString& key)
{
    // The scrambler refuses short keys, so a pack opened with one could never be read.
    if (!key.IsEmpty() && key.Length() < TE_PACK_KEY_MIN) return TE_ERR_ARGUMENT;

    CTorvelFile* file = CTorvelFile::Create();
    if (!file) return TE_ERR_MEMORY;
    int result = file->Open(path, TE_FILE_READ);
    if (result != TE_OK) {
        delete file;
        return result;
    }
    char magic[4];
    if (file->Read(magic, 4) != 4 || std::memcmp(magic, "TVP2", 4) != 0) {
        delete file;
        return TE_ERR_MALFORMED;
    }
    // The earlier pack is dropped only now, once the new file has opened and shown the right
    // magic; until here the new file is held in a local.
    Close();
    m_file = file;

    const uint32_t fileSize = static_cast<uint32_t>(m_file->GetSize());
    uint32_t count = 0;
    // The count is bounded before anything is allocated for it. A successful read proves at least
    // 8 bytes, so fileSize - 8 cannot wrap; a file of 100 bytes allows 92 / 7 = 13 entries.
    if (!ReadU32(*m_file, &count) || count == 0 || count > (fileSize - 8) / kMinEntryHeader) {
        Close();
        return TE_ERR_MALFORMED;
    }
    std::vector<uint8_t> name;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!ReadU16(*m_file, &length) || length == 0) {
            Close();
            return TE_ERR_MALFORMED;
        }
        name.resize(length);
        auto* entry = new (std::nothrow) TorvelMediaPackEntry;
        if (!entry) {
            Close();
            return TE_ERR_MEMORY;
        }
        // The list takes the entry before its fields are read, so that Close also frees it on the
        // failure paths below.
        m_entries.Add(entry);
        if (m_file->Read(name.data(), static_cast<int>(length)) != static_cast<int>(length) ||
            !ReadU32(*m_file, &entry->offset)) {
            Close();
            return TE_ERR_MALFORMED;
        }
        WidenBytes(name.data(), static_cast<int>(length), &entry->name);
        if (entry->name.Length() != static_cast<int>(length)) {
            Close();
            return TE_ERR_MEMORY;
        }
    }
    // Every record and its data must lie inside the file; a reader would otherwise be
    // handed a size that the file cannot give.
    for (int i = 0; i < m_entries.Count(); ++i) {
        const TorvelMediaPackEntry* entry = EntryAt(i);
        // Comparing by subtraction, after offset > fileSize is ruled out, avoids a sum that could
        // wrap. With 100 bytes and offset 80, 20 remain, so the data may take up to 12.
        if (entry->offset > fileSize || fileSize - entry->offset < kRecordHeader) {
            Close();
            return TE_ERR_MALFORMED;
        }
        uint32_t size = 0;
        // Seeking loses the position in the table, which is why the records are checked in a
        // second loop after the table is complete.
        m_file->Seek(static_cast<int>(entry->offset + 4), 0);
        if (!ReadU32(*m_file, &size) || size > fileSize - entry->offset - kRecordHeader) {
            Close();
            return TE_ERR_MALFORMED;
        }
    }
    if (!key.IsEmpty()) {
        m_key = new (std::nothrow) CTorvelString(key);
        if (!m_key || m_key->Length() != key.Length()) {
            Close();
            return TE_ERR_MEMORY;
        }
    }
    return TE_OK;
}

void CTorvelMediaPack::Close()
{
    delete m_file;
    m_file = nullptr;
    for (int i = 0; i < m_entries.Count(); ++i) delete EntryAt(i);
    m_entries.Clear();
    delete m_key;
    m_key = nullptr;
}

// Rereads the size with the bounds used in Open. The size is the last field of the record header,
// so reading it leaves the stream on the first data byte. An entry with no data also returns 0,
// just like a failure.
uint32_t CTorvelMediaPack::LocateEntry(const TorvelMediaPackEntry& entry)
{
    const uint32_t fileSize = static_cast<uint32_t>(m_file->GetSize());
    if (entry.offset > fileSize || fileSize - entry.offset < kRecordHeader) return 0;
    m_file->Seek(static_cast<int>(entry.offset + 4), 0);
    uint32_t size = 0;
    if (!ReadU32(*m_file, &size) || size > fileSize - entry.offset - kRecordHeader) return 0;
    return size;
}

uint32_t CTorvelMediaPack::Locate(const CTorvelString& name, unsigned index)
{
    if (!m_file || index >= static_cast<unsigned>(m_entries.Count())) return 0;
    if (name.IsEmpty()) return LocateEntry(*EntryAt(static_cast<int>(index)));
    // The entry of exactly that name first: a longer name that merely contains it must not
    // shadow it.
    for (int i = 0; i < m_entries.Count(); ++i)
        if (EntryAt(i)->name.Compare(name) == 0) return LocateEntry(*EntryAt(i));
    for (int i = 0; i < m_entries.Count(); ++i)
        if (EntryAt(i)->name.Find(name) >= 0) return LocateEntry(*EntryAt(i));
    return 0;
}

uint32_t CTorvelMediaPack::LocateBaseName(const CTorvelString& name)
{
    // An empty name is refused because it would equal the empty base name of an entry ending in
    // '/'.
    if (!m_file || name.IsEmpty()) return 0;
    for (int i = 0; i < m_entries.Count(); ++i)
        if (BaseNameEquals(EntryAt(i)->name, name)) return LocateEntry(*EntryAt(i));
    return 0;
}

TorvelMediaPackEntry* CTorvelMediaPack::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return EntryAt(index);
}
