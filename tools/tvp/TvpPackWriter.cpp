/*
 * Gathers the files below a folder, checks that their names can be looked up unambiguously, and
 * writes them into one pack. Collect produces the sorted source list that Write takes; Write runs
 * CheckNames itself, so a list built elsewhere gets the same checks. The pack is a table of names
 * and offsets followed by the data records in the same order. The methods share no state and
 * report failure through their results and messages.
 */
#include "tools/tvp/TvpPackWriter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelString.h"

namespace fs = std::filesystem;

namespace {

// The table stores each name length in 16 bits, so a longer name could not be represented.
constexpr size_t kMaxNameLength = 0xFFFF;

// Writes the low byte first whatever the host byte order: 0x0102 becomes 02 01.
void PutU16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool ReadFileBytes(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

std::string CTvpPackWriter::BaseName(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool CTvpPackWriter::Collect(const std::string& dir, const std::string& prefix,
                             std::vector<TvpSource>* out, std::string* error)
{
    out->clear();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        *error = "\"" + dir + "\" is not a folder";
        return false;
    }
    // Trailing slashes are dropped because one is added back below: "video/" and "video" both give
    // "video/a.x". An empty prefix gives "/a.x".
    std::string head = prefix;
    while (!head.empty() && head.back() == '/') head.pop_back();
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // generic_string joins the parts with forward slashes on every platform, which the lookups
        // and BaseName rely on.
        const std::string relative = fs::relative(it->path(), dir, ec).generic_string();
        if (ec) break;
        out->push_back({head + "/" + relative, it->path().string()});
    }
    if (ec) {
        *error = "cannot read \"" + dir + "\": " + ec.message();
        return false;
    }
    if (out->empty()) {
        *error = "\"" + dir + "\" holds no files; a pack needs at least one entry";
        return false;
    }
    // Directory iteration has no guaranteed order, so sorting is what makes the table order
    // repeatable.
    std::sort(out->begin(), out->end(),
              [](const TvpSource& a, const TvpSource& b) { return a.name < b.name; });
    return true;
}

std::string CTvpPackWriter::CheckNames(const std::vector<std::string>& names)
{
    // Maps each base name to its owner's element in names. The pointers stay valid because names
    // is not changed here, and they let the second pass recognise the owner by address.
    std::map<std::string, const std::string*> byBase;
    for (const std::string& name : names) {
        if (name.size() > kMaxNameLength)
            return "entry name \"" + name.substr(0, 80) + "...\" is too long";
        if (name.find('\\') != std::string::npos)
            return "entry \"" + name +
                   "\" holds a backslash, which the resource lookup cuts names at";
        const std::string base = BaseName(name);
        if (base.empty()) return "entry \"" + name + "\" has no file name";
        auto [it, added] = byBase.emplace(base, &name);
        if (!added)
            return "entries \"" + *it->second + "\" and \"" + name +
                   "\" have the same base name \"" + base + "\"";
    }
    // Entries are found by the first name containing "/" + base name; no other entry may
    // contain that text anywhere but at its own end.
    for (const auto& [base, owner] : byBase) {
        const std::string needle = "/" + base;
        for (const std::string& name : names) {
            if (&name == owner) continue;
            // Example: "v/ab" gives the needle "/ab", which is found in "v/abc" at 1. It ends at
            // 4, short of length 5, so the pair is refused.
            for (size_t at = name.find(needle); at != std::string::npos;
                 at = name.find(needle, at + 1)) {
                if (at + needle.size() != name.size())
                    return "entry \"" + name + "\" contains \"" + needle +
                           "\", so lookups of entry \"" + *owner + "\" would find it";
            }
        }
    }
    return std::string();
}

bool CTvpPackWriter::Write(const std::string& outPath, const std::vector<TvpSource>& sources,
                           std::string* error)
{
    if (sources.empty()) {
        *error = "a pack needs at least one entry";
        return false;
    }
    std::vector<std::string> names;
    for (const TvpSource& s : sources) names.push_back(s.name);
    const std::string conflict = CheckNames(names);
    if (!conflict.empty()) {
        *error = conflict;
        return false;
    }

    // Data starts after the 8-byte header and the whole table, where each entry takes 2 bytes of
    // length, the name and 4 bytes of offset. Two 5-byte names give 8 + 11 + 11 = 30.
    uint64_t offset = 8;
    for (const TvpSource& s : sources) offset += 2 + s.name.size() + 4;
    std::string table = "TVP2";
    PutU32(table, static_cast<uint32_t>(sources.size()));
    std::vector<std::string> data(sources.size());
    // Everything is read before the output is opened, so offsets follow from the bytes actually
    // held and a read failure creates no file.
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!ReadFileBytes(sources[i].path, &data[i])) {
            *error = "cannot read \"" + sources[i].path + "\"";
            return false;
        }
        PutU16(table, static_cast<uint32_t>(sources[i].name.size()));
        table += sources[i].name;
        PutU32(table, static_cast<uint32_t>(offset));
        // Each record has 8 bytes ahead of its data, matching the two words written below. With a
        // first offset of 30 and 10 data bytes, the next entry starts at 48. An empty file still
        // takes 8.
        offset += 8 + data[i].size();
        // Streams address the pack with signed 32-bit positions.
        if (offset > INT_MAX) {
            *error = "the pack would exceed 2 GiB";
            return false;
        }
    }

    const std::string temporary = outPath + ".part";
    CTorvelFile file;
    if (file.Open(CTorvelString(temporary.c_str()), TE_FILE_WRITE) != TE_OK) {
        *error = "cannot create \"" + temporary + "\"";
        return false;
    }
    bool ok =
        file.Write(table.data(), static_cast<int>(table.size())) == static_cast<int>(table.size());
    // Records must go out in table order, since the stored offsets assume it.
    for (const std::string& bytes : data) {
        std::string record;
        PutU32(record, 0);
        PutU32(record, static_cast<uint32_t>(bytes.size()));
        record += bytes;
        // After one failed or short write, ok stays false and no later record is written.
        ok = ok && file.Write(record.data(), static_cast<int>(record.size())) ==
                       static_cast<int>(record.size());
    }
    file.Close();
    // The file is closed before this rename, and outPath is touched only once every write has
    // succeeded.
    if (!ok || std::rename(temporary.c_str(), outPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot write \"" + outPath + "\"";
        return false;
    }
    return true;
}
