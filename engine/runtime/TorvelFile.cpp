/*
 * Moves bytes between callers and either a stdio file or a memory block, keeping its own 32-bit
 * position for both. Read and Write first ask Reachable how much may move, which also seeks a file
 * to that position, then copy and advance by what really moved. The matrix, string and name
 * helpers are built on those two calls. Close releases only what the stream owns, as told by the
 * ownership field and the copy flag, and the open calls use it to drop the previous source. The
 * file checks of CTorvelString and the default naming of objects are also defined here.
 */
#include "engine/runtime/TorvelFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "engine/runtime/TorvelID.h"
#include "engine/runtime/TorvelMatrix4.h"
#include "engine/runtime/TorvelString.h"

namespace {

// The text (a path, a name) as 8-bit text, zero-terminated.
std::vector<char> NarrowPath(const CTorvelString& path)
{
    // The extra element holds the closing zero, so an empty path still yields a valid empty C
    // string.
    std::vector<char> out(static_cast<size_t>(path.Length()) + 1, '\0');
    if (path.Length() > 0) path.ToNarrow(out.data(), static_cast<int>(out.size()));
    return out;
}

// Append streams keep the file and start at its end, but write where their position says:
// stdio's "ab" would put every write at the end, so a chunk written again at its own offset
// would be appended a second time.
FILE* OpenForUpdate(const char* path)
{
    // Without O_TRUNC the old contents survive. The descriptor is closed by hand if fdopen fails,
    // since only a successful fdopen takes it over.
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "r+b");
    if (!file) ::close(fd);
    return file;
}

} // namespace

CTorvelFile::~CTorvelFile() { Close(); }

int64_t CTorvelFile::FreeSpace(const CTorvelString& path)
{
    struct statvfs fs {};
    // Both factors are widened before multiplying, so large file systems do not overflow a 32-bit
    // product.
    if (path.Length() == 0 || ::statvfs(NarrowPath(path).data(), &fs) != 0) return -1;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

CTorvelFile* CTorvelFile::Create() { return new (std::nothrow) CTorvelFile; }

int CTorvelFile::Open(const CTorvelString& path, int flags)
{
    Close();
    std::vector<char> name = NarrowPath(path);
    const uint32_t bits = static_cast<uint32_t>(flags);
    FILE* file = nullptr;
    // Append is tested before write, so with both flags set the file is kept and not truncated.
    if (bits & TE_FILE_APPEND)
        file = OpenForUpdate(name.data());
    else if (bits & TE_FILE_WRITE)
        file = std::fopen(name.data(), "wb");
    else
        file = std::fopen(name.data(), "rb");
    if (!file) return TE_ERR_OPEN;
    // Writes go straight to the file, so the count a Write answers is what the file took;
    // a buffered write would fail only at Close (a full disk) and nobody would hear of it.
    if (bits & (TE_FILE_WRITE | TE_FILE_APPEND)) std::setvbuf(file, nullptr, _IONBF, 0);

    long length = -1;
    // The size is found by seeking to the end.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // Sizes and positions are 32-bit; a longer file (or a folder) is no stream.
    if (length < 0 || length > INT_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        // The members are not set yet, so Close could not release this file; it has to be closed
        // here.
        std::fclose(file);
        return TE_ERR_OPEN;
    }
    m_file = file;
    m_size = static_cast<int32_t>(length);
    m_flags = bits;
    m_position = (bits & TE_FILE_APPEND) ? m_size : 0;
    m_ownsFile = 1;
    m_writable = (bits & (TE_FILE_WRITE | TE_FILE_APPEND)) ? 1 : 0;
    return TE_OK;
}

int CTorvelFile::OpenMemory(void* block, int size, int flags)
{
    if (!block || size <= 0) return TE_ERR_ARGUMENT;
    // The old source goes first, so a failed copy below leaves the stream closed. The append flag
    // only permits writing here; unlike in Open, it does not move the position to the end.
    if (IsOpen()) Close();
    const uint32_t bits = static_cast<uint32_t>(flags);
    if (bits & TE_FILE_COPY) {
        auto* copy = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
        if (!copy) return TE_ERR_MEMORY;
        std::memcpy(copy, block, static_cast<size_t>(size));
        m_memory = copy;
    } else {
        // Without the copy flag the caller still owns the block and must keep it alive while this
        // stream uses it.
        m_memory = static_cast<uint8_t*>(block);
    }
    m_size = size;
    m_flags = bits;
    m_writable = (bits & (TE_FILE_WRITE | TE_FILE_APPEND)) ? 1 : 0;
    return TE_OK;
}

int CTorvelFile::Attach(CTorvelFile* other)
{
    if (!other || other == this) return TE_ERR_ARGUMENT;
    // Size and position are copied once and then move separately in each stream. Clearing the
    // ownership field and the copy flag is what keeps Close from releasing the shared source, so
    // the other stream must stay open while this one is in use.
    Close();
    m_memory = other->m_memory;
    m_file = other->m_file;
    m_size = other->m_size;
    m_position = other->m_position;
    m_writable = other->m_writable;
    m_ownsFile = 0;
    m_flags = other->m_flags & ~static_cast<uint32_t>(TE_FILE_COPY);
    return TE_OK;
}

void CTorvelFile::Close()
{
    if (m_file && m_ownsFile) std::fclose(m_file);
    m_file = nullptr;
    // The copy flag decides whether the block is deleted, so it must be read before the flags are
    // reset below.
    if (m_flags & TE_FILE_COPY) delete[] m_memory;
    m_memory = nullptr;
    m_size = 0;
    m_position = 0;
    m_flags = 0;
    m_writable = 0;
    m_ownsFile = 0;
}

int CTorvelFile::Reachable(int count)
{
    if (m_memory) {
        // Only bytes inside the block: a memory stream never grows.
        if (m_position < 0 || m_position >= m_size) return 0;
        // With size 10 and position 8, a request for 5 bytes is cut to 2.
        return count > m_size - m_position ? m_size - m_position : count;
    }
    // A failed seek must not read or write at whatever place the file stood.
    if (!m_file || m_position < 0 || std::fseek(m_file, m_position, SEEK_SET) != 0) return 0;
    // The cap keeps position plus count within INT_MAX. The seek above also meets stdio's rule
    // that a stream open for update is repositioned between reading and writing.
    return count > INT_MAX - m_position ? INT_MAX - m_position : count;
}

int CTorvelFile::Read(void* destination, int count)
{
    if (!destination || count <= 0) return 0;
    count = Reachable(count);
    if (count <= 0) return 0;
    if (m_memory) {
        std::memcpy(destination, m_memory + m_position, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    size_t got = std::fread(destination, 1, static_cast<size_t>(count), m_file);
    // Advances by the bytes actually read, so after a short read the position still matches the
    // data delivered.
    m_position += static_cast<int32_t>(got);
    return static_cast<int>(got);
}

int CTorvelFile::Write(const void* source, int count)
{
    if (!m_writable || !source || count <= 0) return 0;
    count = Reachable(count);
    if (count <= 0) return 0;
    if (m_memory) {
        std::memcpy(m_memory + m_position, source, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    size_t put = std::fwrite(source, 1, static_cast<size_t>(count), m_file);
    m_position += static_cast<int32_t>(put);
    // Only a file can grow; for memory Reachable has already cut the count to the block.
    if (m_position > m_size) m_size = m_position;
    return static_cast<int>(put);
}

int CTorvelFile::Seek(int offset, int origin)
{
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    // Offset 0 means the last byte: with size 100 it gives position 99, and offset 99 gives
    // position 0.
    case 1: target = int64_t(m_size) - 1 - offset; break;
    case 2: target = int64_t(m_position) + offset; break;
    default: return m_position;
    }
    // The target is computed in 64 bits and limited here, so extreme offsets do not wrap round. An
    // unknown origin has already returned with the position unchanged.
    if (target > INT_MAX) target = INT_MAX;
    if (target < INT_MIN) target = INT_MIN;
    m_position = static_cast<int32_t>(target);
    return m_position;
}

int CTorvelFile::ReadMatrixRows(CTorvelMatrix4* matrix)
{
    if (!matrix) return 0;
    matrix->SetIdentity();
    int total = 0;
    for (int row = 0; row < 4; ++row) {
        // Twelve bytes are three floats; the step of four elements skips the fourth column. A
        // short row ends the loop, so a total below 48 tells the caller that the matrix is
        // incomplete.
        const int got = Read(&matrix->m[row * 4], 12);
        total += got;
        if (got != 12) break;
    }
    return total;
}

int CTorvelFile::WriteMatrixRows(const CTorvelMatrix4* matrix)
{
    if (!matrix || !m_writable) return 0;
    int total = 0;
    for (int row = 0; row < 4; ++row) total += Write(&matrix->m[row * 4], 12);
    return total;
}

CTorvelString* CTorvelFile::ReadString(CTorvelString* out)
{
    // Bytes are taken one at a time so that the position stops right after the zero. If 512 bytes
    // pass without a zero, the text ends there and the rest stays for the next read. At the end of
    // the stream the result is an empty string.
    char text[TE_FILE_STRING_MAX + 1];
    int length = 0;
    char byte = 0;
    while (length < TE_FILE_STRING_MAX && Read(&byte, 1) == 1 && byte != '\0')
        text[length++] = byte;
    text[length] = '\0';
    if (out) out->AssignChars(text);
    return out;
}

int CTorvelFile::WriteObjectName(const CTorvelID* object)
{
    // The empty literal still holds one byte, its closing zero, and that is what gets written.
    if (!object) return Write("", 1);
    std::vector<char> name = NarrowPath(object->GetName());
    return Write(name.data(), static_cast<int>(name.size()));
}

const CTorvelString& TorvelNameOf(const CTorvelID& object) { return object.GetName(); }

void TorvelSetDefaultName(CTorvelID& object)
{
    CTorvelString name;
    name.Format(L"0x%08x", static_cast<const void*>(&object));
    object.SetName(name);
}

int CTorvelString::FileExists() const
{
    // Existence is judged by opening for reading, so a file that the process may not read counts
    // as missing.
    std::vector<char> name = NarrowPath(*this);
    FILE* file = std::fopen(name.data(), "r");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

int CTorvelString::ClearFile() const
{
    // A missing file is reported and not created. An existing one is unlinked and made anew, so a
    // stream already open on the old file keeps the old contents.
    const int existed = FileExists();
    if (existed) {
        // The path goes to the system call whole; nothing of it is read by a shell.
        std::vector<char> name = NarrowPath(*this);
        ::unlink(name.data());
    }
    if (!existed) return TE_ERR_NOT_FOUND;
    CTorvelFile file;
    int result = file.Open(*this, TE_FILE_WRITE);
    file.Close();
    return result;
}
