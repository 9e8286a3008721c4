/*
 * Turns a stored link into the one to open and hands it to the web services on a click. ExpandURL
 * undoes the entities, uses HostOf to decide whether the session values may go in, then builds the
 * result piece by piece, passing each value through Encode. The stored link is left as it was, so
 * every click expands it afresh with the values of that moment.
 */
#include "platform/ui/widgets/WebButton.h"

#include "platform/ui/UIWebServices.h"

#include <vector>

namespace {
bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

CTorvelString Decimal(int value)
{
    CTorvelString s;
    s.SetInt(value, 10);
    return s;
}

bool StartsWithNoCase(const CTorvelString& text, const wchar_t* prefix)
{
    const CTorvelString p(prefix);
    if (text.Length() < p.Length()) return false;
    return CTorvelString(text, 0, p.Length()).CompareNoCase(p) == 0;
}
} // namespace

CTorvelString CWebButton::Encode(const CTorvelString& value)
{
    CTorvelString out;
    if (value.IsEmpty()) return out;
    // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair four for its two
    // units, so three per unit plus the terminator is enough.
    std::vector<char> utf8(static_cast<size_t>(value.Length()) * 3 + 1);
    value.ToUtf8(utf8.data(), static_cast<int>(utf8.size()));
    static const char hex[] = "0123456789ABCDEF";
    for (const char* p = utf8.data(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (Unreserved(c)) {
            out.AppendChar(static_cast<char16_t>(c));
        } else {
            out.AppendChar(u'%');
            // The high four bits come first: the byte 0x2F gives %2F, and a two-byte character
            // such as 0xC3 0xA9 gives %C3%A9.
            out.AppendChar(static_cast<char16_t>(hex[c >> 4]));
            out.AppendChar(static_cast<char16_t>(hex[c & 15]));
        }
    }
    return out;
}

CTorvelString CWebButton::HostOf(const CTorvelString& url)
{
    const int scheme = url.Find(CTorvelString(L"://"));
    // Covers both a missing separator and one with no scheme in front of it.
    if (scheme <= 0) return CTorvelString();
    const int start = scheme + 3;
    int end = url.Length();
    for (int i = start; i < url.Length(); ++i) {
        const char16_t c = url.Data()[i];
        // Browsers read a backslash in a web link as a slash, so it ends the host too. With a\@b
        // after the scheme the result is a, not b.
        if (c == u'/' || c == u'?' || c == u'#' || c == u'\\') {
            end = i;
            break;
        }
    }
    CTorvelString authority(url, start, end - start);
    // User information before an "@" is not the host.
    const int at = authority.FindCharReverse(u'@');
    if (at >= 0) authority = CTorvelString(authority, at + 1, authority.Length() - at - 1);
    const int colon = authority.FindChar(u':');
    if (colon >= 0) authority = CTorvelString(authority, 0, colon);
    authority.ToLower();
    return authority;
}

CTorvelString CWebButton::ExpandURL(const CTorvelString& url, IUIWebServices* services)
{
    CTorvelString link = url;
    // Done before the search below, because the positions found there must refer to the final form
    // of the link.
    link.ReplaceAll(CTorvelString(L"&amp;"), CTorvelString(L"&"));
    if (!services) return link;
    CTorvelString host = services->GetWebHost();
    host.ToLower();
    // An empty web host matches nothing, so without one the token and the check are neither
    // fetched nor filled in.
    const bool own =
        !host.IsEmpty() && StartsWithNoCase(link, L"https://") && HostOf(link).Compare(host) == 0;
    CTorvelString token, check;
    if (own) {
        services->GetSessionToken(token);
        services->GetSessionLinkCheck(check);
    }
    struct Placeholder {
        const wchar_t* name;
        CTorvelString value;
        bool fill;
    } placeholders[] = {
        {L"APPLICATION_ID", Decimal(services->GetGameId()), true},
        {L"RELEASE_ID", Decimal(services->GetRelease()), true},
        {L"RESELLER_ID", services->GetStoreName(), true},
        {L"LANGUAGE", services->GetLanguageCode(), true},
        {L"APPLICATION_TOKEN", token, own},
        {L"APPLICATION_CHECK", check, own},
    };
    // Each placeholder's first occurrence is found in the link as written, so that a value
    // filled in is never searched for the placeholders after it.
    const int count = static_cast<int>(sizeof placeholders / sizeof placeholders[0]);
    int at[count];
    // A placeholder that may not be filled gets -1 and stays in the link as plain text.
    for (int i = 0; i < count; ++i)
        at[i] = placeholders[i].fill ? link.Find(CTorvelString(placeholders[i].name)) : -1;
    CTorvelString out;
    int position = 0;
    while (true) {
        // Picks the leftmost placeholder still ahead. In a=LANGUAGE&b=RELEASE_ID they stand at 2
        // and 13: the first round copies "a=" and moves the position to 10, the second copies
        // "&b=" from 10 to 13.
        int next = -1;
        for (int i = 0; i < count; ++i)
            if (at[i] >= position && (next < 0 || at[i] < at[next])) next = i;
        if (next < 0) break;
        out.Append(CTorvelString(link, position, at[next] - position));
        out.Append(Encode(placeholders[next].value));
        position = at[next] + CTorvelString(placeholders[next].name).Length();
        at[next] = -1;
    }
    out.Append(CTorvelString(link, position, link.Length() - position));
    return out;
}

void CWebButton::FireClick()
{
    if (IUIApplication* application = GetApplication()) {
        IUIWebServices* services = UIWebServicesOf(application);
        if (services) services->OpenUrl(ExpandURL(m_url, services));
    }
    // Runs even when there is no application or service to open the link.
    CButton::FireClick();
}

void CWebButton::CopyFrom(CWidget* other)
{
    CButton::CopyFrom(other);
    CWebButton* o = Cast(other);
    if (o && o != this) SetURL(o->GetURL());
}
