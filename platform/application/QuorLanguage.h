#pragma once
// The language packs of one base name ("%s_%s.tvp" with the code, in the per-user folder
// or next to the executable), the pack in use and its numbered string table. Every text
// the user reads comes from here by number.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"

#include <initializer_list>
#include <utility>

class CQuorApplication;

class CQuorLanguage {
public:
    // Text flags a pack's FLAGS line may name.
    static constexpr int TE_TEXT_RIGHT = 0x40000;
    static constexpr int TE_TEXT_RIGHT_TO_LEFT = 0x800000;
    static constexpr int TE_BLT_CENTER_Y = 0x200;
    // Longest header value kept, in code units.
    static constexpr int kMaxHeaderValue = 4095;

    struct Pack {
        CTorvelString path;
        CTorvelString name;
        CTorvelString code;
        CTorvelString md5;
        int flags = 0;
        int specialChars = 0;
    };
    enum SortKey { kSortByCode = 1, kSortByName = 2, kSortByPath = 3 };

    CQuorLanguage();
    virtual ~CQuorLanguage();
    CQuorLanguage(const CQuorLanguage&) = delete;
    CQuorLanguage& operator=(const CQuorLanguage&) = delete;

    // 1; 8 when no pack of the probe list exists; or the result of loading "en".
    [[nodiscard]] int Init(CQuorApplication* application, const CTorvelString& baseName);
    // Text number n, or the fallback "X-X" outside the table.
    const CTorvelString& GetString(int number) const;
    // 1; 8 when no pack matches; or the pack's open or header error. A pack that is
    // already current but whose file changed since it was read is read again.
    [[nodiscard]] int LoadStrings(const CTorvelString& codeOrName);
    [[nodiscard]] int AddPack(const CTorvelString& code);
    void ReloadPackHeader(const CTorvelString& code);
    int IsPackKnown(const CTorvelString& code);
    int HasPack(const CTorvelString& text);
    int NeedsPack(const CTorvelString& code, const CTorvelString& md5);
    void GetPackCodes(CTorvelStringArray& out);
    void GetPackNames(CTorvelStringArray& out);
    void SortPacks(int key);
    void SaveCurrent();
    void Clear();

    const Pack* GetCurrentPack() const { return m_current; }
    int GetTextFlags() const { return m_current ? m_current->flags : 0; }
    int GetPackCount() const { return m_packs.Count(); }
    const Pack* GetPack(int index) const { return (const Pack*)m_packs.At(index); }
    int GetStringCount() const { return m_strings.Count(); }
    const CTorvelString& GetBaseName() const { return m_baseName; }

    // Text n with the named placeholders filled: each "%d" and "%s" takes the next
    // argument, and only while arguments of that kind remain; "%%" gives "%"; anything
    // else, including a placeholder without an argument, shows as it stands.
    struct Arg {
        Arg(int v) : isText(false), number(v) {}
        Arg(const CTorvelString& v) : isText(true), text(v) {}
        Arg(const char* v) : isText(true), text(v) {}
        bool isText;
        int number = 0;
        CTorvelString text;
    };
    CTorvelString Format(int number, std::initializer_list<Arg> args) const;
    static CTorvelString FormatText(const CTorvelString& pattern, std::initializer_list<Arg> args);

    // The table of a pack's text (entries numbered from 0); exposed for tests.
    static void ParseTable(const CTorvelString& text, CTorvelStringArray& table);
    // The header values of a pack's text; 1, or 4 without "NAME=".
    [[nodiscard]] static int ParseHeader(const CTorvelString& text, Pack& pack);

    // 1 when a code names a pack file without leaving its folder.
    static int IsSafeCode(const CTorvelString& code);
    // Text numbers a pack may hold; lines with larger numbers are ignored.
    static constexpr int kMaxTextNumber = 65535;

protected:
    // Where pack files and the stored choice live; a test may put them elsewhere.
    virtual CTorvelString UserPath(const CTorvelString& fileName);
    virtual CTorvelString ExePath(const CTorvelString& fileName);
    virtual class CQuorStats* Stats();
    // The codes of "<base>_<code>.tvp" files in the per-user folder and next to the
    // executable, each once, in code order.
    void ListPackCodes(CTorvelStringArray& codes);

private:
    [[nodiscard]] int ReadPack(const CTorvelString& path, Pack& pack, CTorvelString* text);
    [[nodiscard]] int FindFile(const CTorvelString& code, CTorvelString& path);
    CTorvelString PackFileName(const CTorvelString& code) const;
    // Appends the codes of the pack files in the folder of that path not listed yet.
    void ListFolderCodes(const CTorvelString& probe, CTorvelStringArray& codes);
    CTorvelString StoreKey() const;

    CQuorApplication* m_application = nullptr;
    CTorvelString m_baseName;
    CTorvelString m_fallback;
    Pack* m_current = nullptr;
    CTorvelPtrArrayOf<Pack> m_packs; // owned
    CTorvelStringArray m_strings;
    // The digest of the current pack's file when its strings were read.
    CTorvelString m_loadedMd5;
};
