// The application's web services: what the toolkit's web links may send to the platform's
// web front, and the browser they open in.
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorSessionLink.h"

namespace {
// Section and key of the settings entry that GetWebHost reads.
const wchar_t* const kNetworkSection = L"NETWORK";
const wchar_t* const kWebHostKey = L"webhost";
const char* const kDefaultLanguageCode = "en";
} // namespace

int CQuorHallixApplication::GetRelease() { return m_session ? m_session->GetRelease() : 0; }

// The code comes from the current pack's own header; "en" stands in while there is no language
// object or no pack has been loaded.
CTorvelString CQuorHallixApplication::GetLanguageCode()
{
    const CQuorLanguage::Pack* pack = m_language ? m_language->GetCurrentPack() : nullptr;
    return pack ? pack->code : CTorvelString(kDefaultLanguageCode);
}

// Both branches assign out, so a caller's older value does not survive when there is no session.
void CQuorHallixApplication::GetSessionToken(CTorvelString& out)
{
    out = m_session ? m_session->GetToken() : CTorvelString();
}

void CQuorHallixApplication::GetSessionLinkCheck(CTorvelString& out)
{
    out = m_session ? m_session->GetLinkCheck() : CTorvelString();
}

CTorvelString CQuorHallixApplication::GetWebHost()
{
    // Nothing is cached here: each call asks the settings again, so a changed host shows at the
    // next call.
    CTorvelString host;
    m_settings.GetString(&host, CTorvelString(kNetworkSection), CTorvelString(kWebHostKey),
                         CTorvelString());
    return host;
}

void CQuorHallixApplication::OpenUrl(const CTorvelString& url)
{
    // Without a device the request is dropped, and the caller is not told.
    if (m_device) m_device->OpenUrl(url);
}
