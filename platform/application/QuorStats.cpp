/*
 * Keeps a list of named, typed values in memory and stores it as a little-endian binary file.
 * Attach sets the application, which supplies the path, and loads the file at once; Save
 * serialises the whole list again. Load and Save meet in one format, a version and a count
 * followed by the records, so Serialise and Parse must change together. The list owns its values,
 * and pointers returned by Find or Add end when the value is removed or the list is cleared or
 * reloaded.
 */
#include "platform/application/QuorStats.h"

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/application/QuorPrivateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kFileName = "stats.dat";
// A name or text longer than any string the system can hold marks a damaged record.
constexpr int32_t kMaxUnits = 512000;

// The first call measures and the second fills. Cutting at the first zero byte drops any
// terminator counted in the size, and an empty text gives an empty string.
std::string Utf8(const CTorvelString& text)
{
    const int n = text.ToUtf8(nullptr, 0);
    std::string out(n > 0 ? n : 1, '\0');
    if (n > 0) text.ToUtf8(out.data(), n);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Lowest byte first, whatever the machine's byte order: 258 is written as 2, 1, 0, 0.
void PutInt32(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(u >> (8 * i)));
}

// Writes two bytes per UTF-16 unit and no length; the caller must write the length first, as
// Reader::Units expects it.
void PutUnits(std::vector<uint8_t>& out, const CTorvelString& text)
{
    const char16_t* units = text.Data();
    for (int i = 0; i < text.Length(); ++i) {
        out.push_back((uint8_t)(units[i] & 0xFF));
        out.push_back((uint8_t)(units[i] >> 8));
    }
}

// Reads little-endian fields and refuses to read past the end.
struct Reader {
    const uint8_t* bytes;
    int length;
    int pos = 0;

    bool Int32(int32_t& v)
    {
        if (length - pos < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= (uint32_t)bytes[pos + i] << (8 * i);
        pos += 4;
        v = (int32_t)u;
        return true;
    }
    bool Int16(int16_t& v)
    {
        if (length - pos < 2) return false;
        v = (int16_t)(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool Units(CTorvelString& text)
    {
        int32_t n = 0;
        // Dividing the bytes left avoids an overflow that doubling n could cause. With 7 bytes
        // left and n = 4, 7 / 2 = 3 is less than 4, so the text is refused.
        if (!Int32(n) || n < 0 || n > kMaxUnits || (length - pos) / 2 < n) return false;
        // The extra zero unit ends the text, as AssignUtf16 is given no length.
        std::vector<char16_t> units(n + 1, 0);
        for (int i = 0; i < n; ++i)
            units[i] = (char16_t)(bytes[pos + 2 * i] | (bytes[pos + 2 * i + 1] << 8));
        pos += 2 * n;
        text.AssignUtf16(units.data());
        return true;
    }
};
} // namespace

// Each setter clears the fields of the other types, so a value that changes type keeps nothing of
// its old content.
void CQuorStats::Value::SetInt(int value)
{
    type = kInt;
    intValue = value;
    boolValue = 0;
    stringValue.Clear();
    rawValue = 0;
}

void CQuorStats::Value::SetBool(int value)
{
    type = kBool;
    intValue = 0;
    boolValue = value;
    stringValue.Clear();
    rawValue = 0;
}

void CQuorStats::Value::SetString(const CTorvelString& value)
{
    type = kString;
    intValue = 0;
    boolValue = 0;
    stringValue = value;
    rawValue = 0;
}

void CQuorStats::Value::SetRaw(uint32_t value)
{
    type = kRaw;
    intValue = 0;
    boolValue = 0;
    stringValue.Clear();
    rawValue = value;
}

CQuorStats::~CQuorStats() { Clear(); }

int CQuorStats::Attach(ITorvelApplication* application)
{
    m_application = application;
    (void)Load(); // a missing or unreadable store starts empty
    return TE_OK;
}

const CTorvelString& CQuorStats::GetPath()
{
    // The path is asked for once and then kept. While it is empty, each call tries again.
    if (m_path.IsEmpty() && m_application) m_application->GetSettingsPath(m_path, kFileName);
    return m_path;
}

void CQuorStats::Serialise(std::vector<uint8_t>& out) const
{
    int count = 0;
    // Unnamed values are not saved. The count must apply the same test as the loop below, or Parse
    // would expect the wrong number of records.
    for (int i = 0; i < m_values.Count(); ++i)
        if (!At(i)->name.IsEmpty()) ++count;
    PutInt32(out, kFileVersion);
    PutInt32(out, count);
    for (int i = 0; i < m_values.Count(); ++i) {
        const Value* v = At(i);
        if (v->name.IsEmpty()) continue;
        PutInt32(out, v->name.Length());
        PutUnits(out, v->name);
        // The type takes two bytes, matching Reader::Int16. An int named "ab" thus takes 4 + 4 + 2
        // + 4 = 14 bytes.
        out.push_back((uint8_t)(v->type & 0xFF));
        out.push_back((uint8_t)((v->type >> 8) & 0xFF));
        switch (v->type) {
        case kInt: PutInt32(out, v->intValue); break;
        case kBool: PutInt32(out, v->boolValue); break;
        case kString:
            PutInt32(out, v->stringValue.Length());
            PutUnits(out, v->stringValue);
            break;
        case kRaw: PutInt32(out, (int32_t)v->rawValue); break;
        default: break;
        }
    }
}

int CQuorStats::Parse(const uint8_t* bytes, int length)
{
    Reader in{bytes, length};
    int32_t version = 0;
    if (!in.Int32(version)) return TE_ERR_MALFORMED;
    if (version != kFileVersion) return TE_ERR_UNSUPPORTED;
    int32_t count = 0;
    if (!in.Int32(count) || count < 0) return TE_ERR_MALFORMED;
    // Records are appended only once read whole, so a damaged record leaves no half value.
    for (int32_t r = 0; r < count; ++r) {
        CTorvelString name;
        int16_t type = 0;
        if (!in.Units(name) || !in.Int16(type)) return TE_ERR_MALFORMED;
        int32_t number = 0;
        CTorvelString text;
        if (type == kInt || type == kBool || type == kRaw) {
            if (!in.Int32(number)) return TE_ERR_MALFORMED;
        } else if (type == kString) {
            if (!in.Units(text)) return TE_ERR_MALFORMED;
        }
        // A record of an unknown type keeps its name but has no payload read, just as Serialise
        // writes none for it. Records added before a damaged one stay in the list.
        Value* v = Add(name);
        switch (type) {
        case kInt: v->SetInt(number); break;
        case kBool: v->SetBool(number); break;
        case kString: v->SetString(text); break;
        case kRaw: v->SetRaw((uint32_t)number); break;
        default: break;
        }
    }
    return TE_OK;
}

int CQuorStats::Load()
{
    const std::string path = Utf8(GetPath());
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return TE_ERR_OPEN;
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    // The version is checked before Clear, so a file of another version leaves the values in
    // memory and the file itself untouched. A file under 4 bytes goes on to Parse, which reports
    // it as malformed.
    if (bytes.size() >= 4) {
        const uint32_t version =
            bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
        if (version != (uint32_t)kFileVersion) return TE_ERR_UNSUPPORTED;
    }
    Clear();
    const int result = Parse(bytes.data(), (int)bytes.size());
    if (result != TE_OK) {
        // Kept aside so that the next save does not destroy what could still be recovered.
        const std::string aside = path + ".bad";
        std::rename(path.c_str(), aside.c_str());
    }
    return result;
}

int CQuorStats::Save()
{
    const int result = Write();
    // Remembers the outcome of the latest save only; a later success resets it.
    m_lastSaveFailed = result != TE_OK;
    return result;
}

int CQuorStats::Write()
{
    const std::string path = Utf8(GetPath());
    if (path.empty()) return TE_ERR_OPEN;
    std::vector<uint8_t> bytes;
    Serialise(bytes);
    return QuorWritePrivateFile(path, bytes.data(), bytes.size());
}

// Linear search; if a name occurs twice, the first one added wins.
CQuorStats::Value* CQuorStats::Find(const CTorvelString& name)
{
    for (int i = 0; i < m_values.Count(); ++i)
        if (At(i)->name.Compare(name) == 0) return At(i);
    return nullptr;
}

// Does not look for an existing value of that name, so callers who want unique names must call
// Find first.
CQuorStats::Value* CQuorStats::Add(const CTorvelString& name)
{
    Value* v = new Value;
    v->name = name;
    m_values.Add(v);
    return v;
}

void CQuorStats::Clear()
{
    for (int i = 0; i < m_values.Count(); ++i) delete At(i);
    m_values.Clear();
}

int CQuorStats::RemoveAt(int index)
{
    if (index < 0 || index >= m_values.Count()) return 0;
    // Deleted while the index still refers to it; once the slot is removed, the same index would
    // name the next value.
    delete At(index);
    m_values.RemoveAt(index);
    return TE_OK;
}

// Matches by address, not by name, so it can remove one particular value among duplicates. A
// pointer not in the list gives 0.
int CQuorStats::RemoveValue(Value* value)
{
    for (int i = 0; i < m_values.Count(); ++i)
        if (At(i) == value) return RemoveAt(i);
    return 0;
}

// Removes just the first match and returns 0 if there is none.
int CQuorStats::Remove(const CTorvelString& name)
{
    for (int i = 0; i < m_values.Count(); ++i)
        if (At(i)->name.Compare(name) == 0) return RemoveAt(i);
    return 0;
}
