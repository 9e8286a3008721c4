/*
 * Reads a game's achievement definitions from a media pack, lays the player's saved progress over
 * them and writes the progress back at each new unlock. Init creates the group, fills it from the
 * text and then applies the progress; the order matters because progress is matched to definitions
 * by id. The text parsers share one read position, which the token helpers move forward.
 * Achievement and group pointers stay valid until Clear.
 */
#include "platform/application/QuorAchievementStation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/runtime/TorvelFile.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorPrivateFile.h"

namespace {

const char* const kTextsEntry = "ach_EN.txt";
const char* const kProgressFile = "ach.dat";
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedMark = 0xFFFE;

bool IsSeparator(char16_t c) { return c == ' ' || c == '\t' || c == '\n'; }

// The next token from pos: a run of anything but separators.
CTorvelString NextToken(const CTorvelString& text, int& pos)
{
    const int n = text.Length();
    const char16_t* units = text.Data();
    while (pos < n && IsSeparator(units[pos])) ++pos;
    const int start = pos;
    while (pos < n && !IsSeparator(units[pos])) ++pos;
    // Empty only when the text has ended, which the parsers use as their signal to stop.
    return CTorvelString(text, start, pos - start);
}

// Everything between the next pair of double quotes; an unclosed one runs to the end.
CTorvelString NextQuoted(const CTorvelString& text, int& pos)
{
    // With the text ' "First win" }' and pos 0, open is 1 and close is 11, so the result is the 9
    // units from 2 and pos becomes 12.
    const int open = text.FindChar('"', pos);
    if (open < 0) {
        // Without an opening quote the rest of the text is consumed, which also ends the caller's
        // loop.
        pos = text.Length();
        return CTorvelString();
    }
    int close = text.FindChar('"', open + 1);
    if (close < 0) close = text.Length();
    pos = close < text.Length() ? close + 1 : close;
    return CTorvelString(text, open + 1, close - open - 1);
}

// A decimal number with an optional sign; anything else gives 0.
int ScanId(const CTorvelString& token)
{
    int value = 0;
    return token.Scan(L"%d", &value) == 1 ? value : 0;
}

bool Is(const CTorvelString& token, const char* word) { return token == CTorvelString(word); }

std::string Utf8(const CTorvelString& text)
{
    // The first call only measures. Its count includes a terminating zero, which pop_back removes
    // so that the string holds the text alone.
    std::string out(static_cast<size_t>(text.ToUtf8(nullptr, 0)), '\0');
    if (!out.empty()) text.ToUtf8(out.data(), (int)out.size());
    if (!out.empty()) out.pop_back();
    return out;
}

// Lowest byte first on any platform: 258 is written as 02 01 00 00. GetInt32 reads the same order.
void PutInt32(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// Keeps the low 16 bits: 2024 is written as E8 07.
void PutUInt16(std::string& out, int v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The caller must make sure that four bytes exist from at. Each char goes through uint8_t first,
// since a negative char would otherwise set the higher bytes as well.
int32_t GetInt32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}
int GetUInt16(const std::string& in, size_t at)
{
    return static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8);
}

} // namespace

CQuorAchievementStation::~CQuorAchievementStation() { Clear(); }

int CQuorAchievementStation::Init(CQuorApplication* application, int gameId,
                                  const CTorvelString& packPath)
{
    m_application = application;
    m_gameId = gameId;
    m_packPath = packPath;
    // Added before LoadTexts, because ParseTexts looks the group up by game id and drops the
    // definitions without it.
    m_groups.Add(new CQuorAchievementGroup(this, gameId));
    const int texts = LoadTexts();
    if (texts != TE_OK) return texts;
    const int progress = LoadProgress();
    // An unsupported progress file is still reported, although the definitions are already loaded
    // by then.
    return progress == TE_ERR_OPEN ? TE_OK : progress;
}

void CQuorAchievementStation::Clear()
{
    for (int i = 0; i < m_groups.Count(); ++i) {
        CQuorAchievementGroup* group = m_groups.At(i);
        group->ReleaseImages();
        delete group;
    }
    m_groups.Clear();
}

CQuorAchievementGroup* CQuorAchievementStation::FindGroup(int gameId) const
{
    for (int i = 0; i < m_groups.Count(); ++i) {
        CQuorAchievementGroup* group = m_groups.At(i);
        if (group->GetGameId() == gameId) return group;
    }
    return nullptr;
}

CTorvelString CQuorAchievementStation::GetProgressPath() const
{
    CTorvelString path;
    // Without an application the path stays empty, which loading and saving both answer with
    // TE_ERR_OPEN.
    if (m_application) m_application->GetSettingsPath(path, CTorvelString(kProgressFile));
    return path;
}

int CQuorAchievementStation::LoadTexts()
{
    CTorvelMediaPack pack;
    const int opened = pack.Open(m_packPath, CTorvelString());
    if (opened != TE_OK) return opened;
    // Locate also places the pack's file at the entry, so the Read below starts there. An empty
    // entry counts as not found.
    const uint32_t size = pack.Locate(CTorvelString(kTextsEntry), 0);
    if (size == 0) return TE_ERR_NOT_FOUND;
    std::string bytes(size, '\0');
    const int got = pack.GetFile()->Read(bytes.data(), static_cast<int>(size));
    if (got < 0) return TE_ERR_MALFORMED;
    // A short read keeps the bytes that arrived.
    bytes.resize(static_cast<size_t>(got));
    pack.Close();
    std::u16string units;
    // Two bytes make one unit, low byte first: 41 00 gives 'A'. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                       (static_cast<uint8_t>(bytes[i + 1]) << 8));
    size_t first = 0;
    if (!units.empty() && (units[0] == kByteOrderMark || units[0] == kSwappedMark)) first = 1;
    // A zero unit inside the entry would end the text early, as it ends the table's reader.
    ParseTexts(CTorvelString(units.c_str() + first));
    return TE_OK;
}

void CQuorAchievementStation::ParseTexts(const CTorvelString& text)
{
    CQuorAchievementGroup* group = FindGroup(m_gameId);
    int depth = 0;
    int pos = 0;
    while (pos < text.Length()) {
        const CTorvelString token = NextToken(text, pos);
        if (token.IsEmpty()) break;
        // The keyword counts only outside braces, so the same word inside another block starts no
        // definition. ParseDefinition consumes its own closing brace and leaves this depth
        // unchanged. A stray closing brace takes depth to -1, which still lets later definitions
        // through.
        if (depth < 1 && Is(token, "achievement"))
            ParseDefinition(text, pos, group);
        else if (Is(token, "{"))
            ++depth;
        else if (Is(token, "}"))
            --depth;
    }
}

void CQuorAchievementStation::ParseDefinition(const CTorvelString& text, int& pos,
                                              CQuorAchievementGroup* group)
{
    // For 'achievement 7 { name "First win" surfaceName "win" }' the id is 7, depth goes from 1 to
    // 0 at the last brace, and the description stays empty.
    const int id = ScanId(NextToken(text, pos));
    if (!Is(NextToken(text, pos), "{")) return;
    CTorvelString name, description, image;
    int depth = 1;
    // Keys are taken at depth 1 only, so nested blocks are skipped. Their values go through
    // NextQuoted, so braces inside the quotes do not change depth.
    while (depth > 0 && pos < text.Length()) {
        const CTorvelString token = NextToken(text, pos);
        if (token.IsEmpty()) break;
        if (Is(token, "{"))
            ++depth;
        else if (Is(token, "}"))
            --depth;
        else if (depth == 1 && Is(token, "name"))
            name = NextQuoted(text, pos);
        else if (depth == 1 && Is(token, "description"))
            description = NextQuoted(text, pos);
        else if (depth == 1 && Is(token, "surfaceName"))
            image = NextQuoted(text, pos);
    }
    // A definition needs a name; SaveProgress skips nameless entries as well.
    if (name.IsEmpty() || !group) return;
    CQuorAchievement* a = group->AddAchievement(id, name, description, 0);
    a->SetImageName(image);
}

int CQuorAchievementStation::LoadProgress()
{
    const std::string path = Utf8(GetProgressPath());
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) return TE_ERR_OPEN;
    std::string bytes;
    char buffer[4096];
    // A read error ends the loop just as the end of the file does, and ParseProgress then works
    // with the bytes that were read.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return ParseProgress(bytes);
}

int CQuorAchievementStation::ParseProgress(const std::string& bytes)
{
    // The size is tested first so that both header fields, the version at byte 0 and the count at
    // byte 4, can be read within bounds.
    if (bytes.size() < static_cast<size_t>(kHeaderBytes) || GetInt32(bytes, 0) != kProgressVersion)
        return TE_ERR_UNSUPPORTED;
    const int32_t count = GetInt32(bytes, 4);
    CQuorAchievementGroup* group = FindGroup(m_gameId);
    // A short file keeps the entries before the cut.
    for (int32_t i = 0; i < count; ++i) {
        // Entry 2 starts at 8 + 2 * 16 = 40 and must end by byte 56. A negative count never enters
        // the loop.
        const size_t at = kHeaderBytes + static_cast<size_t>(i) * kEntryBytes;
        if (at + kEntryBytes > bytes.size()) break;
        CQuorAchievement* a = group ? group->Find(GetInt32(bytes, at)) : nullptr;
        // An id without a definition is skipped and does not fail the load.
        if (!a) continue;
        CTorvelDateTime date;
        // After the 4-byte id come six 2-byte fields: year, month, day, hour, minute and second.
        // SaveProgress must write them in this order.
        date.Set(GetUInt16(bytes, at + 4), GetUInt16(bytes, at + 6), GetUInt16(bytes, at + 8),
                 GetUInt16(bytes, at + 10), GetUInt16(bytes, at + 12), GetUInt16(bytes, at + 14));
        a->SetAchieved(1);
        a->SetDate(date);
    }
    return TE_OK;
}

int CQuorAchievementStation::SaveProgress()
{
    CQuorAchievementGroup* group = FindGroup(m_gameId);
    if (!group) return TE_ERR_NOT_FOUND;
    // Entries are collected first because the header before them needs their count; three achieved
    // ones give 8 + 3 * 16 = 56 bytes.
    std::string entries;
    int count = 0;
    for (int i = 0; i < group->GetCount(); ++i) {
        const CQuorAchievement* a = group->GetAchievement(i);
        if (a->GetName().IsEmpty() || !a->IsAchieved()) continue;
        const CTorvelDateTime& d = a->GetDate();
        PutInt32(entries, a->GetId());
        for (int v : {d.year, d.month, d.day, d.hour, d.minute, d.second}) PutUInt16(entries, v);
        ++count;
    }
    std::string bytes;
    PutInt32(bytes, kProgressVersion);
    PutInt32(bytes, count);
    bytes += entries;
    const std::string path = Utf8(GetProgressPath());
    if (path.empty()) return TE_ERR_OPEN;
    return QuorWritePrivateFile(path, bytes.data(), bytes.size());
}

int CQuorAchievementStation::Unlock(int gameId, int id)
{
    CQuorAchievementGroup* group = FindGroup(gameId);
    CQuorAchievement* a = group ? group->Find(id) : nullptr;
    if (!a) return 0;
    // A repeated unlock keeps the first date and writes no file, yet still returns TE_OK.
    if (!a->IsAchieved()) {
        CTorvelDateTime now;
        now.SetNow();
        a->SetAchieved(1);
        a->SetDate(now);
        // The unlock stands in memory; the next save writes it again.
        (void)SaveProgress();
    }
    return TE_OK;
}

int CQuorAchievementStation::IsUnlocked(int gameId, int id) const
{
    CQuorAchievementGroup* group = FindGroup(gameId);
    CQuorAchievement* a = group ? group->Find(id) : nullptr;
    // An unknown game or id counts as locked.
    return a && a->IsAchieved() ? 1 : 0;
}
