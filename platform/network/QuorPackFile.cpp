/*
 * Puts received bytes on disk through a chain of checks, cheapest first: the digest is compared in
 * memory, then the bytes go to a temporary file, which is opened as a pack from disk and finally
 * renamed over the target. Once the temporary file exists, each failing path unlinks it before
 * returning. IsSafeName is a separate step for the caller: WriteVerified joins fileName to the
 * folder as given.
 */
#include "platform/network/QuorPackFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelTypes.h"

namespace {

std::string Utf8(const CTorvelString& text)
{
    // The size counts the closing zero: "abc" gives 4, so 4 bytes are filled and the string is cut
    // to 3.
    int size = text.ToUtf8(nullptr, 0);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    text.ToUtf8(out.data(), size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

bool HoldsEntry(CTorvelMediaPack& pack, const CTorvelString& entry)
{
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        TorvelMediaPackEntry* e = pack.GetEntry(i);
        if (!e) continue;
        if (e->name == entry) return true;
        // An entry stored as "a/b/c.png" also answers to "c.png", but not to "b/c.png".
        int slash = e->name.FindCharReverse('/');
        if (slash >= 0 && CTorvelString(e->name, slash + 1, -1) == entry) return true;
    }
    return false;
}

bool WriteAll(int fd, const char* bytes, int size)
{
    int done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(size - done));
        // A short write continues from where it stopped; zero or an error gives up, and the caller
        // removes the file.
        if (n <= 0) return false;
        done += static_cast<int>(n);
    }
    return true;
}

} // namespace

bool CQuorPackFile::IsSafeName(const CTorvelString& name)
{
    int length = name.Length();
    if (length < 1 || length > kMaxNameLength) return false;
    for (int i = 0; i < length; ++i) {
        char16_t c = name.Data()[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int CQuorPackFile::WriteVerified(const CTorvelString& folder, const CTorvelString& fileName,
                                 const char* bytes, int size, const CTorvelString& digest,
                                 const CTorvelString& entry)
{
    if (!bytes || size <= 0) return TE_ERR_MALFORMED;
    if (!digest.IsEmpty()) {
        CMD5 md5;
        md5.DigestBuffer(bytes, static_cast<unsigned>(size));
        CTorvelString hex;
        CMD5::DigestToHex(md5.Digest(), hex);
        if (hex.CompareNoCase(digest) != 0) return TE_ERR_MALFORMED;
    }
    std::string dir = Utf8(folder);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string target = dir + Utf8(fileName);
    // In the target's own folder, so the rename stays within one file system; mkstemp overwrites
    // the X's in place with the name it picked.
    std::string temporary = dir + "." + Utf8(fileName) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return TE_ERR_OPEN;
    bool written = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own error also counts as a
    // failure.
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(temporary.c_str());
        return TE_ERR_OPEN;
    }
    CTorvelString temporaryPath;
    temporaryPath.AssignUtf8(temporary.c_str());
    bool valid = false;
    {
        // The block ends the pack's lifetime before its file is renamed or unlinked.
        CTorvelMediaPack pack;
        if (pack.Open(temporaryPath, CTorvelString()) == TE_OK)
            valid = entry.IsEmpty() || HoldsEntry(pack, entry);
    }
    if (!valid) {
        unlink(temporary.c_str());
        return TE_ERR_MALFORMED;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return TE_ERR_OPEN;
    }
    return TE_OK;
}
