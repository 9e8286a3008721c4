#pragma once
// The one byte stream of the engine: a stdio file opened by path, or a block of memory
// handed in by the caller. Every read and write goes to the stream's own position, so
// several streams may share one stdio file (see Attach) without disturbing each other.
#include <cstdint>
#include <cstdio>

#include "engine/runtime/TorvelTypes.h"

class CTorvelID;
class CTorvelString;
struct CTorvelMatrix4;

// Open flags.
enum : uint32_t {
    TE_FILE_READ = 0x1,  // the value a new stream starts with
    TE_FILE_WRITE = 0x2, // a file is created or truncated
    TE_FILE_COPY = 0x8,  // memory only: the stream keeps a private copy of the block
    TE_FILE_APPEND =
        0x10 // a file is kept, created when missing, and the position starts at its end
};

// Longest text ReadString takes, the zero byte included.
constexpr int TE_FILE_STRING_MAX = 512;

class CTorvelFile {
public:
    CTorvelFile() = default;
    virtual ~CTorvelFile();
    CTorvelFile(const CTorvelFile&) = delete;
    CTorvelFile& operator=(const CTorvelFile&) = delete;

    static CTorvelFile* Create();
    // Bytes an unprivileged writer may still put on the file system that holds the path (a
    // file or a folder that exists); -1 when that cannot be learnt.
    static int64_t FreeSpace(const CTorvelString& path);

    // TE_OK, or TE_ERR_OPEN when the file cannot be opened (the stream stays closed).
    [[nodiscard]] int Open(const CTorvelString& path, int flags);
    // TE_OK; TE_ERR_ARGUMENT for a null or empty block (nothing changes); TE_ERR_MEMORY when
    // the private copy cannot be made.
    [[nodiscard]] int OpenMemory(void* block, int size, int flags);
    // Shares the other stream's file or block, position and size; never closes or frees it.
    [[nodiscard]] int Attach(CTorvelFile* other);
    void Close();

    int Read(void* destination, int count);
    int Write(const void* source, int count);
    // Origin 0 from the start, 1 back from the last byte, 2 from the position. The result
    // is not clamped; reads and writes outside the stream simply move no bytes.
    int Seek(int offset, int origin);
    int Tell() const { return m_position; }
    int GetSize() const { return m_size; }

    // The file form of a matrix: the first three floats of each of its four rows, 48 bytes.
    // Reading starts from identity, so the fourth column stays (0, 0, 0, 1).
    int ReadMatrixRows(CTorvelMatrix4* matrix);
    int WriteMatrixRows(const CTorvelMatrix4* matrix);

    // Reads up to and including a zero byte, at most TE_FILE_STRING_MAX bytes.
    CTorvelString* ReadString(CTorvelString* out);

    // The object's name as 8-bit text and its zero byte; a null object writes the zero only.
    int WriteObjectName(const CTorvelID* object);

    bool IsOpen() const { return m_memory != nullptr || m_file != nullptr; }
    bool IsWritable() const { return m_writable != 0; }
    uint32_t GetFlags() const { return m_flags; }

private:
    // How many of count bytes the next read or write may move at the position; a file
    // stream is sought there first.
    int Reachable(int count);

    uint8_t* m_memory = nullptr;
    int32_t m_size = 0;
    int32_t m_position = 0;
    int32_t m_ownsFile = 0;
    uint32_t m_flags = TE_FILE_READ;
    FILE* m_file = nullptr;
    int32_t m_writable = 0;
};

// The name of a named engine object, and the reset of it to the object's address.
const CTorvelString& TorvelNameOf(const CTorvelID& object);
void TorvelSetDefaultName(CTorvelID& object);
