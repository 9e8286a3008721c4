/*
 * Finds language pack files, reads their headers into a list and turns one pack's numbered lines
 * into the current string table. Init fills the list through AddPack and then has LoadStrings load
 * the stored choice. ReadPack serves both: it digests the file, decodes its text and parses the
 * header. LoadStrings compares that digest with the one kept at the last load to decide whether
 * the table is stale. m_current points into the owned list, so entries are overwritten in place or
 * reordered by pointer, and stay allocated until Clear.
 */
#include "platform/application/QuorLanguage.h"

#include "engine/runtime/MD5.h"
#include "engine/runtime/MD5File.h"
#include "engine/runtime/TorvelMediaPack.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorStats.h"

#include <dirent.h>

#include <string>
#include <vector>

namespace {
// The codes looked for at every start, in this order.
const char* const kProbeCodes[] = {"en", "fi", "ar-sa", "es", "fr"};
// Loaded when no choice is stored, and again as the last resort when the stored one does not load.
constexpr const char* kDefaultCode = "en";
constexpr const char* kRightToLeftCode = "ar-sa";

bool Contains(const CTorvelString& text, const char* what)
{
    return text.Find(CTorvelString(what)) >= 0;
}

// The value after "KEY=" up to the next line end, at most the longest value kept.
bool HeaderValue(const CTorvelString& text, const char* key, CTorvelString& value)
{
    // Takes the first place the key occurs. For "NAME=English\r\n" at 0, start is 5, end stops at
    // 12 and the value is the 7 units "English". A key with nothing after it still counts as
    // found, with an empty value.
    const int at = text.Find(CTorvelString(key));
    if (at < 0) return false;
    const int start = at + (int)std::char_traits<char>::length(key);
    int end = start;
    const char16_t* d = text.Data();
    while (end < text.Length() && d[end] != u'\r' && d[end] != u'\n') ++end;
    int n = end - start;
    if (n > CQuorLanguage::kMaxHeaderValue) n = CQuorLanguage::kMaxHeaderValue;
    value = CTorvelString(text, start, n);
    return true;
}

std::string Utf8(const CTorvelString& text)
{
    char buffer[4096];
    text.ToUtf8(buffer, sizeof buffer);
    return buffer;
}
} // namespace

CQuorLanguage::CQuorLanguage() : m_fallback("X-X") {}

CQuorLanguage::~CQuorLanguage() { Clear(); }

// Empty without an application; FindFile and ListFolderCodes both skip an empty path.
CTorvelString CQuorLanguage::UserPath(const CTorvelString& fileName)
{
    CTorvelString path;
    if (m_application) m_application->GetSettingsPath(path, fileName);
    return path;
}

// Works without an application too, through the static path helper, so packs beside the executable
// can still be found.
CTorvelString CQuorLanguage::ExePath(const CTorvelString& fileName)
{
    if (m_application) return m_application->ExePath(fileName);
    CTorvelString path;
    ITorvelApplication::MakeExePath(path, fileName);
    return path;
}

CQuorStats* CQuorLanguage::Stats() { return m_application ? m_application->GetStats() : nullptr; }

// The probe is a full pack path of which only the folder part is used; a folder that does not open
// adds nothing.
void CQuorLanguage::ListFolderCodes(const CTorvelString& probe, CTorvelStringArray& codes)
{
    if (probe.IsEmpty()) return;
    std::string folder = Utf8(probe);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = Utf8(m_baseName) + "_";
    const std::string suffix = ".tvp";
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The length test comes first: it demands at least one character of code and keeps the
        // suffix position from going below zero. With base name "ui", "ui_de.tvp" has 9 characters
        // against 3 + 4 and yields "de", while "ui_.tvp" is passed over.
        if (name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        CTorvelString code;
        code.AssignUtf8(
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()).c_str());
        // The same code may be in both folders; it is listed once, and FindFile later decides
        // which file is used.
        bool listed = false;
        for (int i = 0; i < codes.Count() && !listed; ++i) listed = codes.At(i).Compare(code) == 0;
        if (!listed) codes.SetAt(codes.Count(), code);
    }
    closedir(dir);
}

void CQuorLanguage::ListPackCodes(CTorvelStringArray& codes)
{
    // The code "x" is a filler: the name only has to lead to the right folder.
    const CTorvelString probe = PackFileName(CTorvelString("x"));
    ListFolderCodes(UserPath(probe), codes);
    ListFolderCodes(ExePath(probe), codes);
    // Directory order is arbitrary; keep starts repeatable.
    for (int i = 1; i < codes.Count(); ++i)
        for (int k = i; k > 0 && codes.At(k).Compare(codes.At(k - 1)) < 0; --k) {
            CTorvelString t = codes.At(k);
            codes.At(k) = codes.At(k - 1);
            codes.At(k - 1) = t;
        }
}

CTorvelString CQuorLanguage::PackFileName(const CTorvelString& code) const
{
    CTorvelString name;
    name.Format(L"%s_%s.tvp", m_baseName, code);
    return name;
}

// The base name is part of the key, so each base name keeps its own stored choice.
CTorvelString CQuorLanguage::StoreKey() const
{
    CTorvelString key;
    key.Format(L"__Quor_Language_%s", m_baseName);
    return key;
}

// The code is pasted into a file name, so separators and ".." are refused, as is an empty code.
// "ar-sa" passes, "../en" does not.
int CQuorLanguage::IsSafeCode(const CTorvelString& code)
{
    if (code.IsEmpty()) return 0;
    return !Contains(code, "/") && !Contains(code, "\\") && !Contains(code, "..");
}

int CQuorLanguage::FindFile(const CTorvelString& code, CTorvelString& path)
{
    if (!IsSafeCode(code)) return 0;
    const CTorvelString name = PackFileName(code);
    // The per-user copy wins over the one beside the executable, which lets a newer pack replace
    // an installed one without touching it.
    CTorvelString user = UserPath(name);
    if (!user.IsEmpty() && user.FileExists()) {
        path = user;
        return TE_OK;
    }
    CTorvelString exe = ExePath(name);
    if (!exe.IsEmpty() && exe.FileExists()) {
        path = exe;
        return TE_OK;
    }
    return 0;
}

int CQuorLanguage::ParseHeader(const CTorvelString& text, Pack& pack)
{
    // Only the name is required. A missing CODE leaves pack.code as the caller passed it, which is
    // empty for a new Pack.
    if (!HeaderValue(text, "NAME=", pack.name)) return TE_ERR_MALFORMED;
    HeaderValue(text, "CODE=", pack.code);
    CTorvelString flags;
    pack.flags = 0;
    if (HeaderValue(text, "FLAGS=", flags)) {
        // This is a substring test, so a FLAGS line naming TE_TEXT_RIGHT_TO_LEFT sets
        // TE_TEXT_RIGHT as well.
        if (Contains(flags, "TE_TEXT_RIGHT")) pack.flags |= TE_TEXT_RIGHT;
        if (Contains(flags, "TE_TEXT_RIGHT_TO_LEFT")) pack.flags |= TE_TEXT_RIGHT_TO_LEFT;
        if (Contains(flags, "TE_BLT_CENTER_Y")) pack.flags |= TE_BLT_CENTER_Y;
    }
    CTorvelString special;
    int value = 0;
    pack.specialChars = 0;
    // Anything but a readable nonzero number leaves specialChars at 0.
    if (HeaderValue(text, "SPECIAL_CHARS=", special) && special.Scan(L"%d", &value) == 1)
        pack.specialChars = value != 0;
    return TE_OK;
}

// Fills pack from the file and, when text is not null, hands back the whole decoded text. The pack
// may be partly filled on an error, so callers pass a fresh one and drop it on failure.
int CQuorLanguage::ReadPack(const CTorvelString& path, Pack& pack, CTorvelString* text)
{
    CTorvelMediaPack media;
    const int opened = media.Open(path, CTorvelString());
    if (opened != TE_OK) return opened;
    CMD5 md5;
    CTorvelFile* file = media.GetFile();
    // The digest covers the file from its start, not just the text inside, so it can be compared
    // with the digest NeedsPack is given. It is taken before Locate because hashing moves the file
    // position that the later Read depends on.
    file->Seek(0, 0);
    TorvelMD5DigestFile(md5, *file);
    CMD5::DigestToHex(md5.Digest(), pack.md5);
    const uint32_t size = media.Locate(CTorvelString(), 0);
    // Bounds the buffer allocated below: an empty entry or one above 64 MiB (1 << 26 bytes) is
    // refused.
    if (size == 0 || size > (1u << 26)) {
        media.Close();
        return TE_ERR_NOT_FOUND;
    }
    std::vector<uint8_t> bytes(size);
    const int read = file->Read(bytes.data(), (int)size);
    media.Close();
    // Two bytes make one unit, low byte first, so the bytes 41 00 become 'A'. An odd last byte is
    // dropped, and the extra unit in chars stays zero to end the text.
    const int units = read / 2;
    std::vector<char16_t> chars(units + 1, 0);
    for (int i = 0; i < units; ++i) chars[i] = (char16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // A zero unit inside the text would end it early; show it as a blank instead.
    for (int i = 0; i < units; ++i)
        if (chars[i] == 0) chars[i] = u' ';
    CTorvelString all;
    all.AssignUtf16(chars.data());
    pack.path = path;
    const int header = ParseHeader(all, pack);
    if (header != TE_OK) return header;
    if (text) *text = all;
    return TE_OK;
}

void CQuorLanguage::ParseTable(const CTorvelString& text, CTorvelStringArray& table)
{
    // Rebuilds the table from nothing, so texts of the former pack do not linger under numbers the
    // new one lacks.
    table.SetSize(0);
    const char16_t* d = text.Data();
    const int length = text.Length();
    int pos = 0;
    while (pos < length) {
        int end = pos;
        while (end < length && d[end] != u'\n') ++end;
        int lineEnd = end;
        if (lineEnd > pos && d[lineEnd - 1] == u'\r') --lineEnd;
        // A line "N=text": N decimal, no sign, no blanks.
        int i = pos;
        long number = 0;
        // The limit in the condition ends the loop soon after 65535 is passed, so number stays
        // below 655360 and cannot overflow however many digits a line has.
        while (i < lineEnd && d[i] >= u'0' && d[i] <= u'9' && number <= kMaxTextNumber) {
            number = number * 10 + (d[i] - u'0');
            ++i;
        }
        // For a repeated number the first text that is not empty stays. Header lines such as
        // "NAME=" fail here because they have no leading digits.
        if (i > pos && i < lineEnd && d[i] == u'=' && number <= kMaxTextNumber &&
            (number >= table.Count() || table.At((int)number).IsEmpty())) {
            CTorvelString value(text, i + 1, lineEnd - i - 1);
            // A backslash followed by n in the file becomes a real line break, since an entry
            // cannot span lines.
            value.ReplaceAll(CTorvelString("\\n"), CTorvelString("\n"));
            // "7=Play" in a table of 3 grows it to 8; the numbers skipped, 3 to 6, are left
            // without text until a later line fills them.
            if (number >= table.Count()) table.SetSize((int)number + 1);
            table.At((int)number) = value;
        }
        pos = end + 1;
    }
}

// Reads the header only; the strings wait for LoadStrings. It does not look for an entry already
// listed, so callers must avoid adding a code twice.
int CQuorLanguage::AddPack(const CTorvelString& code)
{
    if (!IsSafeCode(code)) return TE_ERR_ARGUMENT;
    CTorvelString path;
    if (!FindFile(code, path)) return TE_ERR_NOT_FOUND;
    Pack* pack = new Pack;
    const int result = ReadPack(path, *pack, nullptr);
    if (result != TE_OK) {
        delete pack;
        return result;
    }
    // From here the list owns the pack, and Clear deletes it.
    m_packs.Add(pack);
    return TE_OK;
}

int CQuorLanguage::Init(CQuorApplication* application, const CTorvelString& baseName)
{
    // Both members must be set before the first AddPack, because the paths and the store key are
    // built from them.
    m_application = application;
    m_baseName = baseName;
    // A language whose pack does not read is simply not offered.
    for (const char* code : kProbeCodes) (void)AddPack(CTorvelString(code));
    // Packs the server sent earlier live only in the per-user folder; the build installs
    // languages of its own beside the executable.
    CTorvelStringArray extra;
    // The folders are listed after the probe codes, so those keep the front places and the rest
    // follow in code order.
    ListPackCodes(extra);
    for (int i = 0; i < extra.Count(); ++i) {
        bool probed = false;
        for (const char* code : kProbeCodes)
            probed = probed || extra.At(i).Compare(CTorvelString(code)) == 0;
        if (!probed && IsSafeCode(extra.At(i))) (void)AddPack(extra.At(i));
    }
    if (m_packs.Count() == 0) return TE_ERR_NOT_FOUND;
    CTorvelString code(kDefaultCode);
    if (CQuorStats* stats = Stats()) {
        if (CQuorStats::Value* v = stats->Find(StoreKey()))
            code = v->stringValue;
        else
            stats->Add(StoreKey())->SetString(code);
    }
    // When the stored pack is gone or unreadable, loading "en" also saves "en" as the new choice
    // through SaveCurrent.
    if (LoadStrings(code) != TE_OK) return LoadStrings(CTorvelString(kDefaultCode));
    return TE_OK;
}

const CTorvelString& CQuorLanguage::GetString(int number) const
{
    // A number inside the table that no line supplied gives an empty text, not the fallback. The
    // reference points into the table, so do not keep it across LoadStrings or Clear.
    if (number < 0 || number >= m_strings.Count()) return m_fallback;
    return m_strings.At(number);
}

int CQuorLanguage::LoadStrings(const CTorvelString& codeOrName)
{
    // The first pack in list order whose name or code matches is taken, whatever the letter case,
    // so "EN" finds "en".
    Pack* chosen = nullptr;
    for (int i = 0; i < m_packs.Count() && !chosen; ++i) {
        Pack* p = m_packs.At(i);
        if (p->name.CompareNoCase(codeOrName) == 0 || p->code.CompareNoCase(codeOrName) == 0)
            chosen = p;
    }
    if (!chosen) return TE_ERR_NOT_FOUND;
    // A pack replaced since its strings were read (its header was read again) is read anew.
    if (chosen == m_current && chosen->md5.Compare(m_loadedMd5) == 0) return TE_OK;
    // Reads into a separate Pack first, so a failed read leaves the list, the current pack and its
    // strings as they were.
    Pack fresh;
    CTorvelString text;
    const int result = ReadPack(chosen->path, fresh, &text);
    if (result != TE_OK) return result;
    *chosen = fresh;
    // From here nothing can fail, so the table, the current pack and its digest change together.
    ParseTable(text, m_strings);
    m_current = chosen;
    m_loadedMd5 = chosen->md5;
    SaveCurrent();
    return TE_OK;
}

// Refreshes an entry already listed after its file changed; a pack not in the list is not added.
// The string table is left alone: the new digest no longer equals m_loadedMd5, so the next
// LoadStrings reads the strings again.
void CQuorLanguage::ReloadPackHeader(const CTorvelString& code)
{
    CTorvelString path;
    if (!FindFile(code, path)) return;
    Pack fresh;
    if (ReadPack(path, fresh, nullptr) != TE_OK) return;
    const CTorvelString name = PackFileName(code);
    const CTorvelString exe = ExePath(name), user = UserPath(name);
    for (int i = 0; i < m_packs.Count(); ++i) {
        Pack* p = m_packs.At(i);
        // Matching either folder lets an entry first read beside the executable move over to a
        // copy that has since appeared in the per-user folder.
        if (p->path.Compare(path) == 0 || p->path.Compare(exe) == 0 || p->path.Compare(user) == 0) {
            *p = fresh;
            return;
        }
    }
}

// Compares file paths rather than header codes, so it answers for the file name even if the pack's
// CODE line says something else.
int CQuorLanguage::IsPackKnown(const CTorvelString& code)
{
    if (!IsSafeCode(code)) return 0;
    const CTorvelString name = PackFileName(code);
    const CTorvelString exe = ExePath(name), user = UserPath(name);
    for (int i = 0; i < m_packs.Count(); ++i) {
        const Pack* p = GetPack(i);
        if (p->path.Compare(exe) == 0 || p->path.Compare(user) == 0) return 1;
    }
    return 0;
}

// The engine draws every special character, so every pack is usable.
static bool Usable(const CQuorLanguage::Pack*) { return true; }

// The text may be a name, a code or a full path, in any letter case.
int CQuorLanguage::HasPack(const CTorvelString& text)
{
    for (int i = 0; i < m_packs.Count(); ++i) {
        const Pack* p = GetPack(i);
        if (Usable(p) && (p->name.CompareNoCase(text) == 0 || p->code.CompareNoCase(text) == 0 ||
                          p->path.CompareNoCase(text) == 0))
            return 1;
    }
    return 0;
}

int CQuorLanguage::NeedsPack(const CTorvelString& code, const CTorvelString& md5)
{
    for (int i = 0; i < m_packs.Count(); ++i) {
        const Pack* p = GetPack(i);
        // The first pack with this code decides: equal digests give 0, a different one 1. A code
        // not listed at all is needed too.
        if (p->code.CompareNoCase(code) == 0) return p->md5.Compare(md5) != 0;
    }
    return 1;
}

// Appends to out without emptying it. GetPackNames walks the packs in the same order, so with two
// empty arrays entry i of both belongs to the same pack.
void CQuorLanguage::GetPackCodes(CTorvelStringArray& out)
{
    for (int i = 0; i < m_packs.Count(); ++i)
        if (Usable(GetPack(i))) out.SetAt(out.Count(), GetPack(i)->code);
}

void CQuorLanguage::GetPackNames(CTorvelStringArray& out)
{
    for (int i = 0; i < m_packs.Count(); ++i)
        if (Usable(GetPack(i))) out.SetAt(out.Count(), GetPack(i)->name);
}

// Moves only pointers, so m_current stays valid, but an index used with GetPack may mean another
// pack afterwards.
void CQuorLanguage::SortPacks(int key)
{
    auto isFirst = [](const Pack* p) {
        return p->code.CompareNoCase(CTorvelString(kRightToLeftCode)) == 0;
    };
    auto keyOf = [key](const Pack* p) -> const CTorvelString* {
        switch (key) {
        case kSortByCode: return &p->code;
        case kSortByName: return &p->name;
        case kSortByPath: return &p->path;
        // An unknown key gives no order among the other packs; the right-to-left ones still move
        // to the front.
        default: return nullptr;
        }
    };
    // A stable insertion sort: the right-to-left packs first in their order, then the
    // others by the key, equal keys keeping their order.
    for (int i = 1; i < m_packs.Count(); ++i) {
        // Sorting "fr", "ar-sa", "en" by code: "ar-sa" passes "fr" at i = 1, then "en" passes "fr"
        // at i = 2 and stops at "ar-sa", giving "ar-sa", "en", "fr".
        for (int k = i; k > 0; --k) {
            Pack* a = m_packs.At(k - 1);
            Pack* b = m_packs.At(k);
            bool swap = false;
            if (isFirst(b) && !isFirst(a)) {
                swap = true;
            } else if (!isFirst(a) && !isFirst(b)) {
                const CTorvelString* ka = keyOf(a);
                const CTorvelString* kb = keyOf(b);
                swap = ka && kb && kb->Compare(*ka) < 0;
            }
            if (!swap) break;
            m_packs.SetAt(k - 1, b);
            m_packs.SetAt(k, a);
        }
    }
}

void CQuorLanguage::SaveCurrent()
{
    // Does nothing without a current pack, a stats store or the entry that Init creates.
    if (!m_current) return;
    CQuorStats* stats = Stats();
    if (!stats) return;
    CQuorStats::Value* v = stats->Find(StoreKey());
    if (!v) return;
    v->SetString(m_current->code);
    stats->Save();
}

void CQuorLanguage::Clear()
{
    for (int i = 0; i < m_packs.Count(); ++i) delete m_packs.At(i);
    m_packs.Clear();
    m_strings.SetSize(0);
    // It pointed at a pack deleted above. The digest goes with it, so nothing is left to match at
    // the next load.
    m_current = nullptr;
    m_loadedMd5.Clear();
    m_application = nullptr;
}

CTorvelString CQuorLanguage::Format(int number, std::initializer_list<Arg> args) const
{
    return FormatText(GetString(number), args);
}

CTorvelString CQuorLanguage::FormatText(const CTorvelString& pattern,
                                        std::initializer_list<Arg> args)
{
    // Numbers and texts are queued apart, so only the order within a kind matters: "%s: %d" with
    // the arguments 5, "Score" gives "Score: 5". This lets a translation swap the two. The
    // pointers refer to args and are used only during this call.
    std::vector<const Arg*> numbers, texts;
    for (const Arg& a : args) (a.isText ? texts : numbers).push_back(&a);
    size_t nextNumber = 0, nextText = 0;
    CTorvelString out;
    const char16_t* d = pattern.Data();
    const int n = pattern.Length();
    for (int i = 0; i < n; ++i) {
        // A "%" at the very end has no partner and is copied as it is.
        if (d[i] == u'%' && i + 1 < n) {
            const char16_t c = d[i + 1];
            if (c == u'%') {
                out.AppendChar(u'%');
                ++i;
                continue;
            }
            if (c == u'd' && nextNumber < numbers.size()) {
                CTorvelString value;
                value.Format(L"%d", numbers[nextNumber++]->number);
                out.Append(value);
                ++i;
                continue;
            }
            if (c == u's' && nextText < texts.size()) {
                // Inserted text goes straight to out and is not scanned, so a "%d" inside an
                // argument stays literal.
                out.Append(texts[nextText++]->text);
                ++i;
                continue;
            }
        }
        // A placeholder whose arguments have run out also lands here: the "%" is copied now and
        // its letter on the next round.
        out.AppendChar(d[i]);
    }
    return out;
}
