/*
 * Takes the text apart at the colon and sets host and port only after each check has passed, so a
 * false result leaves the caller's values as they were.
 */
#include "platform/network/QuorServerAddress.h"

bool CQuorServerAddress::IsValidHost(const CTorvelString& host)
{
    int length = host.Length();
    if (length < 1 || length > kMaxLength) return false;
    for (int i = 0; i < length; ++i) {
        char16_t c = host.Data()[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool CQuorServerAddress::Parse(const CTorvelString& text, CTorvelString* host, int* port)
{
    if (text.Length() > kMaxLength) return false;
    int colon = text.FindChar(':');
    // A colon at position 0 would mean an empty host.
    if (colon <= 0) return false;
    CTorvelString name(text, 0, colon);
    CTorvelString digits(text, colon + 1, -1);
    // Five digits keep value at 99999 or less, so the sum below cannot overflow; a second colon
    // fails the digit test.
    if (digits.IsEmpty() || digits.Length() > 5) return false;
    int value = 0;
    for (int i = 0; i < digits.Length(); ++i) {
        char16_t c = digits.Data()[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxPort || !IsValidHost(name)) return false;
    *host = name;
    *port = value;
    return true;
}
