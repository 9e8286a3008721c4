/*
 * Cuts messages out of a byte stream and splits them into elements, with one length reader under
 * both. TotalLength says when enough bytes have come; Tag and ElementsOf then work on that whole
 * message.
 */
#include "server/LobbyMessageReader.h"

namespace {
const unsigned char kLongTag = 0xBF;
const size_t kMaxLengthOctets = 4;

// A definite length at pos; false when absent or of a form the protocol has not.
bool ReadLength(const std::string& s, size_t* pos, size_t* length, bool* incomplete)
{
    *incomplete = *pos >= s.size();
    if (*incomplete) return false;
    const unsigned char first = static_cast<unsigned char>(s[(*pos)++]);
    if (!(first & 0x80)) {
        *length = first;
        return true;
    }
    const size_t count = first & 0x7F;
    // 0x80 alone, the indefinite form, and counts above four octets are refused outright; waiting
    // for more bytes would not help.
    if (count == 0 || count > kMaxLengthOctets) return false;
    *incomplete = *pos + count > s.size();
    if (*incomplete) return false;
    *length = 0;
    for (size_t i = 0; i < count; ++i)
        *length = (*length << 8) | static_cast<unsigned char>(s[(*pos)++]);
    return true;
}

size_t HeaderOf(const std::string& s)
{
    // Counts the identifier octets without asking whether the second has come; ReadLength then
    // finds pos at or past the end and reports the message incomplete.
    return !s.empty() && static_cast<unsigned char>(s[0]) == kLongTag ? 2 : 1;
}
} // namespace

long long CLobbyMessageReader::TotalLength(const std::string& stream, size_t max)
{
    if (stream.empty()) return 0;
    size_t pos = HeaderOf(stream);
    size_t length = 0;
    bool incomplete = false;
    if (!ReadLength(stream, &pos, &length, &incomplete)) return incomplete ? 0 : -1;
    if (length > max) return -1;
    // Header and content together: A3 03 80 01 05 has pos 2 and length 3, so 5.
    return static_cast<long long>(pos + length);
}

int CLobbyMessageReader::Tag(const std::string& message)
{
    if (message.empty()) return -1;
    const unsigned char first = static_cast<unsigned char>(message[0]);
    if (first == kLongTag) return message.size() > 1 ? static_cast<unsigned char>(message[1]) : -1;
    return first & 0x1F;
}

CLobbyMessageReader::Elements CLobbyMessageReader::ElementsOf(const std::string& message)
{
    Elements out;
    size_t pos = HeaderOf(message);
    size_t length = 0;
    bool incomplete = false;
    if (!ReadLength(message, &pos, &length, &incomplete)) return out;
    // A length running past the string is cut to what is there.
    const size_t end = length < message.size() - pos ? pos + length : message.size();
    while (pos < end) {
        const unsigned char id = static_cast<unsigned char>(message[pos++]);
        size_t n = 0;
        // The length octets may themselves run past end; without the pos test, end - pos would
        // then wrap to a huge number.
        if (!ReadLength(message, &pos, &n, &incomplete) || pos > end || n > end - pos) break;
        // The low five bits are the number, so 0x81 and 0xA1 are both element 1 and differ in the
        // flag.
        out[id & 0x1F] = {(id & 0x20) != 0, message.substr(pos, n)};
        pos += n;
    }
    return out;
}
