#pragma once
// Writes a media pack from a folder: every file below it becomes an entry named
// prefix + "/" + its relative path, in byte order of the names, so one folder always gives
// the same bytes. Names that would make the engine's lookups ambiguous are refused.
#include <string>
#include <vector>

struct TvpSource {
    std::string name; // entry name
    std::string path; // file to read
};

class CTvpPackWriter {
public:
    // Every regular file below dir, sorted by entry name. False with a message when the
    // folder cannot be read or holds nothing.
    static bool Collect(const std::string& dir, const std::string& prefix,
                        std::vector<TvpSource>* out, std::string* error);
    // Empty when every entry is found unambiguously by "/" + its base name; otherwise a
    // message naming both entries of the first conflict.
    static std::string CheckNames(const std::vector<std::string>& names);
    // Writes the pack through a temporary file, so a failure leaves no half-written pack.
    static bool Write(const std::string& outPath, const std::vector<TvpSource>& sources,
                      std::string* error);

    static std::string BaseName(const std::string& name);
};
