/*
 * Reads and writes the octets of the BER subset: a one- or two-octet tag, a definite length, and
 * integers behind a plain count octet. BerTotalLength joins the tag and length readers, so a
 * receiver can tell from the first octets how large a message is. The integer readers return the
 * octets they used, or 0 when the integer does not fit, and the keep-alive and date readers
 * advance by that result. The integer and length writers take no room argument: call them with a
 * null output for the size, then again with enough space.
 */
#include "platform/network/Ber.h"

#include "engine/runtime/TorvelTypes.h"

namespace {

// char may be signed; without the cast 0xBF would come out as a huge number and the comparisons
// below would fail.
inline unsigned Octet(const char* p, int i) { return static_cast<unsigned char>(p[i]); }

// Number of octets of the minimal two's complement form of a 32-bit value.
int IntCount(int value)
{
    // A leading octet is dropped only while the next one still shows the same sign: 127 takes one
    // octet, 128 takes two (00 80), -128 takes one (80) and -129 takes two (FF 7F).
    uint32_t v = static_cast<uint32_t>(value);
    int count = 4;
    if (value >= 0) {
        while (count > 1 && ((v >> (8 * (count - 1))) & 0xFF) == 0 &&
               !((v >> (8 * (count - 2))) & 0x80))
            --count;
    } else {
        while (count > 1 && ((v >> (8 * (count - 1))) & 0xFF) == 0xFF &&
               ((v >> (8 * (count - 2))) & 0x80))
            --count;
    }
    return count;
}

int Int64Count(int64_t value)
{
    uint64_t v = static_cast<uint64_t>(value);
    if (value > 0) {
        // count < 8 is tested before the shift because shifting a 64-bit value by 64 is undefined.
        int count = 0;
        while (count < 8 && (v >> (8 * count)) != 0) ++count;
        // A leading zero octet keeps a positive value positive: 128 is written as 00 80. At eight
        // octets the top bit of a positive value is already clear.
        if (count < 8 && ((v >> (8 * (count - 1))) & 0x80)) ++count;
        return count;
    }
    // Zero and negative values go out as their low octet alone, or the low two octets
    // when that octet has its top bit set: the peers read them that way.
    return (v & 0x80) ? 2 : 1;
}

} // namespace

int BerTagSize(const char* message, int avail)
{
    if (!message || avail < 1) return 0;
    if (Octet(message, 0) != 0xBF) return 1;
    // A continued tag number (128 or more): no message of the protocol has one, and cut by
    // the two-octet rule it would take the next octets for its length.
    if (avail >= 2 && (Octet(message, 1) & 0x80)) return 0;
    // This can be more than avail when only the 0xBF has arrived, so callers compare the size with
    // avail before using the second octet.
    return 2;
}

int BerReadTag(const char* message, int avail)
{
    int size = BerTagSize(message, avail);
    if (size == 0 || size > avail) return -1;
    // A3 gives tag 3 and BF 46 gives tag 70; the class bits of a one-octet identifier are not
    // checked.
    return size == 2 ? static_cast<int>(Octet(message, 1))
                     : static_cast<int>(Octet(message, 0) & 0x1F);
}

int BerReadLength(const char* in, int* length, int limit)
{
    if (!in || limit < 1) return BER_INCOMPLETE;
    unsigned first = Octet(in, 0);
    if (first < 0x80) {
        *length = static_cast<int>(first);
        return 1;
    }
    int k = static_cast<int>(first & 0x7F);
    // Tested before the limit, so a hopeless length is refused at once instead of waiting for more
    // octets.
    if (k > 4) return BER_INVALID;
    if (k + 1 > limit) return BER_INCOMPLETE;
    uint32_t value = 0;
    for (int i = 1; i <= k; ++i) value = (value << 8) | Octet(in, i);
    if (value > 0x7FFFFFFFu) return BER_INVALID;
    *length = static_cast<int>(value);
    return k + 1;
}

int BerTotalLength(const char* message, int available)
{
    if (!message || available < 2) return BER_INCOMPLETE;
    int s = BerTagSize(message, available);
    if (s == 0) return BER_INVALID;
    if (available < s + 1) return BER_INCOMPLETE;
    int length = 0;
    int used = BerReadLength(message + s, &length, available - s);
    if (used < 0) return used;
    // Compared by subtraction because the sum itself could overflow an int.
    if (length > 0x7FFFFFFF - s - used) return BER_INVALID;
    return s + used + length;
}

int BerReadInt(const char* in, int avail, int* value)
{
    if (!in || avail < 1) return 0;
    int count = static_cast<int>(Octet(in, 0));
    if (count + 1 > avail) return 0;
    // Longer forms than 32 bits keep their low four octets.
    int first = count > 4 ? count - 3 : 1;
    // A count of 6 starts at octet 3 and reads octets 3 to 6; a count of 0 reads nothing and gives
    // 0.
    uint32_t v = 0;
    for (int i = first; i <= count; ++i) v = (v << 8) | Octet(in, i);
    int n = count - first + 1;
    // Sign extension: 01 FF reads 255, less 256 gives -1. With four octets the sign bit is already
    // in place.
    if (n >= 1 && n <= 3 && (Octet(in, first) & 0x80)) v -= 1u << (8 * n);
    *value = static_cast<int>(v);
    return count + 1;
}

int BerReadInt64(const char* in, int avail, int64_t* value)
{
    if (!in || avail < 1) return 0;
    int count = static_cast<int>(Octet(in, 0));
    if (count + 1 > avail) return 0;
    int first = count > 8 ? count - 7 : 1;
    uint64_t v = 0;
    for (int i = first; i <= count; ++i) v = (v << 8) | Octet(in, i);
    *value = static_cast<int64_t>(v);
    return count + 1;
}

int BerWriteInt(char* out, int value)
{
    int count = IntCount(value);
    if (out) {
        out[0] = static_cast<char>(count);
        uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < count; ++i) out[1 + i] = static_cast<char>(v >> (8 * (count - 1 - i)));
    }
    return count + 1;
}

int BerWriteInt64(char* out, int64_t value)
{
    int count = Int64Count(value);
    if (out) {
        out[0] = static_cast<char>(count);
        uint64_t v = static_cast<uint64_t>(value);
        for (int i = 0; i < count; ++i) out[1 + i] = static_cast<char>(v >> (8 * (count - 1 - i)));
    }
    return count + 1;
}

int BerWriteLength(char* out, int length)
{
    if (length < 0) length = 0;
    if (length <= 127) {
        if (out) out[0] = static_cast<char>(length);
        return 1;
    }
    int k = 0;
    for (uint32_t v = static_cast<uint32_t>(length); v; v >>= 8) ++k;
    // Most significant octet first: 300 becomes 82 01 2C.
    if (out) {
        out[0] = static_cast<char>(0x80 | k);
        for (int i = 0; i < k; ++i)
            out[1 + i] = static_cast<char>(static_cast<uint32_t>(length) >> (8 * (k - 1 - i)));
    }
    return k + 1;
}

int BerWriteSmallInt(char* out, int value)
{
    if (out) {
        out[0] = 1;
        // Only the low octet is kept, so the value must lie in -128 to 127 to read back unchanged.
        out[1] = static_cast<char>(value);
    }
    return 2;
}

int BerReadKeepAlive(const char* message, int avail, int* value)
{
    // This also turns away a null or cut-off message, for which BerReadTag gives -1.
    if (BerReadTag(message, avail) != 44) return TE_ERR_MALFORMED;
    int pos = BerTagSize(message, avail);
    int length = 0;
    int used = BerReadLength(message + pos, &length, avail - pos);
    if (used < 0 || length > avail - pos - used) return TE_ERR_MALFORMED;
    pos += used;
    int end = pos + length;
    if (end - pos < 2) // an element identifier and at least a count octet
        return TE_ERR_MALFORMED;
    // The element's identifier is stepped over without a check of its number.
    ++pos;
    if (BerReadInt(message + pos, end - pos, value) == 0) return TE_ERR_MALFORMED;
    return TE_OK;
}

int BerReadDateTime(const char* record, int avail, int* six, int* used)
{
    int length = 0;
    int l = BerReadLength(record, &length, avail);
    if (l < 0 || length > avail - l) return TE_ERR_MALFORMED;
    int pos = l;
    int end = l + length;
    while (pos < end) {
        int number = static_cast<int>(Octet(record, pos) & 0x1F);
        // The number picks the slot, so elements may come in any order and missing ones keep the
        // caller's values. A number above 5 would index past six and ends the reading; used still
        // covers the whole record.
        if (number > 5) break;
        ++pos;
        int n = BerReadInt(record + pos, end - pos, &six[number]);
        if (n == 0) break;
        pos += n;
    }
    *used = end;
    return TE_OK;
}

int BerCompareDateTime(const int* a, const int* b)
{
    // The first differing field decides, so a later year wins whatever the month.
    for (int i = 0; i < 6; ++i) {
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    return 0;
}
