// tvp create OUT.tvp DIR [PREFIX] | tvp list PACK | tvp extract PACK NAME
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/TorvelMediaPack.h"
#include "tools/tvp/TvpPackWriter.h"

namespace {

int Usage()
{
    std::fprintf(
        stderr,
        "usage: tvp create OUT.tvp DIR [PREFIX]   pack every file below DIR as PREFIX/relative/path\n"
        "       tvp list PACK                     print each entry's name, offset and size\n"
        "       tvp extract PACK NAME             write the entry's bytes to standard output\n");
    return 2;
}

std::string Narrow(const CTorvelString& s)
{
    // One byte longer than the text, to leave room for a terminator; the resize below cuts it off
    // again, so a name of 5 characters comes back as 5 bytes.
    std::string out(static_cast<size_t>(s.Length()) + 1, '\0');
    if (s.Length() > 0) s.ToNarrow(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(s.Length()));
    return out;
}

// The caller owns the pack and goes on using it when the answer is TE_OK. Failures are already
// printed here, so callers just return.
int OpenPack(CTorvelMediaPack& pack, const char* path)
{
    const int result = pack.Open(CTorvelString(path), CTorvelString());
    if (result != TE_OK)
        std::fprintf(stderr, "tvp: cannot open pack \"%s\" (status %d)\n", path, result);
    return result;
}

int Create(const char* out, const char* dir, const char* prefix)
{
    std::vector<TvpSource> sources;
    std::string error;
    // Write runs only if Collect succeeded, so a failed scan of the directory does not touch the
    // output, and error holds the message of the step that failed.
    if (!CTvpPackWriter::Collect(dir, prefix, &sources, &error) ||
        !CTvpPackWriter::Write(out, sources, &error)) {
        std::fprintf(stderr, "tvp: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int List(const char* path)
{
    CTorvelMediaPack pack;
    if (OpenPack(pack, path) != TE_OK) return EXIT_FAILURE;
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        const TorvelMediaPackEntry* entry = pack.GetEntry(i);
        // The result serves as the entry's size, here as in Extract.
        const uint32_t size = pack.Locate(CTorvelString(), static_cast<unsigned>(i));
        // Separated by tabs, so names with spaces stay readable to scripts. The temporary string
        // from Narrow lives until printf returns.
        std::printf("%s\t%u\t%u\n", Narrow(entry->name).c_str(), entry->offset, size);
    }
    return EXIT_SUCCESS;
}

int Extract(const char* path, const char* name)
{
    CTorvelMediaPack pack;
    if (OpenPack(pack, path) != TE_OK) return EXIT_FAILURE;
    const CTorvelString wanted(name); // 8-bit: each byte one character
    // A linear search where the first entry with the name wins; a later one with the same name is
    // not reached.
    for (int i = 0; i < pack.GetEntryCount(); ++i) {
        if (pack.GetEntry(i)->name.Compare(wanted) != 0) continue;
        // The read loop below does no seek of its own and relies on this call for the file
        // position, so nothing may move the pack's file between the two.
        uint32_t left = pack.Locate(CTorvelString(), static_cast<unsigned>(i));
        char buffer[65536];
        while (left > 0) {
            // Capped at what is left, so that reading stops at the entry's end and not in the
            // bytes after it. 150000 bytes go as 65536, 65536 and 18928.
            const int want =
                left < sizeof(buffer) ? static_cast<int>(left) : static_cast<int>(sizeof(buffer));
            // A short read is fine, as the loop asks again for the rest. Zero or less while bytes
            // are still due is an error, and what was already written stays on standard output.
            const int got = pack.GetFile()->Read(buffer, want);
            if (got <= 0 || std::fwrite(buffer, 1, static_cast<size_t>(got), stdout) !=
                                static_cast<size_t>(got)) {
                std::fprintf(stderr, "tvp: cannot copy entry \"%s\"\n", name);
                return EXIT_FAILURE;
            }
            left -= static_cast<uint32_t>(got);
        }
        // Flushed here so that a write error still held in the buffer shows in the exit status. An
        // entry of size 0 skips the loop and succeeds with no output.
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    std::fprintf(stderr, "tvp: pack \"%s\" has no entry \"%s\"\n", path, name);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before argv[1] is used. A known command with the wrong number of arguments matches
    // none of the lines below and also ends in the usage text.
    if (argc < 2) return Usage();
    const char* command = argv[1];
    if (std::strcmp(command, "create") == 0 && (argc == 4 || argc == 5))
        return Create(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (std::strcmp(command, "list") == 0 && argc == 3) return List(argv[2]);
    if (std::strcmp(command, "extract") == 0 && argc == 4) return Extract(argv[2], argv[3]);
    return Usage();
}
