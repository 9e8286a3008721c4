#include "platform/application/QuorLanguage.h"

#include "engine/runtime/TorvelTypes.h"

CQuorLanguage::CQuorLanguage() : m_fallback("X-X") {}

CQuorLanguage::~CQuorLanguage() { Clear(); }

int CQuorLanguage::Init(CQuorApplication* application, const CTorvelString& baseName)
{
    m_application = application;
    m_baseName = baseName;
    return TE_ERR_NOT_FOUND;
}

const CTorvelString& CQuorLanguage::GetString(int number) const
{
    if (number < 0 || number >= m_strings.Count()) return m_fallback;
    return m_strings.At(number);
}

int CQuorLanguage::LoadStrings(const CTorvelString&) { return TE_ERR_NOT_FOUND; }
int CQuorLanguage::AddPack(const CTorvelString&) { return TE_ERR_NOT_FOUND; }
void CQuorLanguage::ReloadPackHeader(const CTorvelString&) {}
int CQuorLanguage::IsPackKnown(const CTorvelString&) { return 0; }
int CQuorLanguage::HasPack(const CTorvelString&) { return 0; }
int CQuorLanguage::NeedsPack(const CTorvelString&, const CTorvelString&) { return 1; }
void CQuorLanguage::GetPackCodes(CTorvelStringArray&) {}
void CQuorLanguage::GetPackNames(CTorvelStringArray&) {}
void CQuorLanguage::SortPacks(int) {}
void CQuorLanguage::SaveCurrent() {}

void CQuorLanguage::Clear()
{
    for (int i = 0; i < m_packs.count; ++i) delete (Pack*)m_packs.items[i];
    m_packs.Clear();
    m_strings.SetSize(0);
    m_current = nullptr;
    m_application = nullptr;
}

CTorvelString CQuorLanguage::Format(int number, std::initializer_list<Arg> args) const
{
    return FormatText(GetString(number), args);
}

CTorvelString CQuorLanguage::FormatText(const CTorvelString& pattern, std::initializer_list<Arg>)
{
    return pattern;
}

void CQuorLanguage::ParseTable(const CTorvelString&, CTorvelStringArray& table)
{
    table.SetSize(0);
}
int CQuorLanguage::ParseHeader(const CTorvelString&, Pack&) { return TE_ERR_MALFORMED; }
