/*
 * Fills a fixed description of the handset and passes vibrations and web links to a backend, which
 * may be null. A link goes from UTF-16 to UTF-8, is checked for its scheme and then escaped; only
 * a non-empty result reaches the backend. The vibration switch starts at 0, so Vibrate does
 * nothing until Init or SetVibration turns it on.
 */
#include "platform/application/QuorDevice.h"

#include <cctype>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
// Only these reach the browser: a link from the server must not open files or run script.
const char* const kWebSchemes[] = {"http://", "https://"};

// Pairs of surrogates make one character of four bytes; a lone one stands for U+FFFD.
std::string ToUtf8(const CTorvelString& text)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    const char16_t* units = text.Data();
    const int n = text.Length();
    for (int i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The index then skips the second half, which would otherwise be taken for a
            // lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Sixteen bits split 4, 6 and 6: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

bool HasWebScheme(const std::string& url)
{
    for (const char* scheme : kWebSchemes) {
        const size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) continue;
        size_t i = 0;
        while (i < n && std::tolower(static_cast<unsigned char>(url[i])) == scheme[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

} // namespace

// The backend is held in a unique_ptr, so it is deleted together with the device.
CQuorDevice::CQuorDevice() : m_backend(QuorMakeDeviceBackend()) {}

CQuorDevice::CQuorDevice(IQuorDeviceBackend* backend) : m_backend(backend) {}

CQuorDevice::~CQuorDevice() = default;

int CQuorDevice::Init(CQuorApplication* application)
{
    m_application = application;
    m_vibration = 1;
    m_info.model = "N900";
    m_info.maker = "Nokia";
    m_info.imei = QueryImei();
    m_info.os = "Linux (Maemo)";
    m_info.osVersion = "4.1";
    m_info.sixth.Clear();
    return TE_OK;
}

void CQuorDevice::Vibrate(int)
{
    if (!m_vibration) return;
    // Counted before the backend is looked at, so the count also rises without one, but not while
    // vibration is off.
    ++m_vibrateCount;
    if (m_backend) m_backend->Vibrate();
}

std::string CQuorDevice::PrepareUrl(const CTorvelString& url)
{
    const std::string bytes = ToUtf8(url);
    if (!HasWebScheme(bytes)) return std::string();
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, a byte of a UTF-8 sequence is negative and would fail the test
        // against 0x80. An ASCII "%" passes unchanged, so a link that is already encoded keeps its
        // escapes.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            out += '_';
        else if (byte >= 0x80)
            AppendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

void CQuorDevice::OpenUrl(const CTorvelString& url)
{
    if (url.IsEmpty() || !m_backend) return;
    const std::string prepared = PrepareUrl(url);
    if (!prepared.empty()) m_backend->OpenUrl(prepared);
}

CTorvelString CQuorDevice::QueryImei()
{
    if (!m_backend) return CTorvelString();
    const std::string imei = m_backend->QueryImei();
    // The identifier is a byte string; each byte stands for itself.
    CTorvelString result;
    for (const char c : imei) result.AppendChar(static_cast<unsigned char>(c));
    return result;
}

void CQuorDevice::UrlEncode(CTorvelString& text)
{
    std::string out;
    for (const char c : ToUtf8(text)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // isalnum follows the locale and may accept bytes above ASCII; the second test has those
        // escaped too. Unlike in PrepareUrl, a space becomes "%20": "a b" gives "a%20b".
        if (std::isalnum(byte) && byte < 0x80)
            out += c;
        else
            AppendEscaped(out, byte);
    }
    // A zero character was written as "%00", so the C string cannot end early.
    text = CTorvelString(out.c_str());
}
