/*
 * Turns single values into BER length and content octets and back, without their identifiers,
 * which CASN1_TagField handles. Encoding runs twice: a call with room 0 gives the size, and a
 * second call with enough room writes. Decoding returns the octets consumed so that a caller can
 * step to the next element, and 0 stops it. Composite fields lean on the simple ones: a flag is
 * read as an integer and a date as a string.
 */
#include "platform/network/ASN1_Field.h"

#include <cstring>
#include <new>

#include "platform/network/Ber.h"
#include "platform/network/Utf8Text.h"

namespace {

// Strings of up to three times this many octets are converted on the stack.
const int kStackUnits = 85;

// Writes size octets produced by write(out) when they fit in room (room 0 measures).
template <class Writer>
int Emit(char* out, int room, int size, Writer write)
{
    // Measuring comes before the check of out, so a null buffer is allowed with room 0. After that
    // it is all or nothing: a short room gives 0 and no partial octets.
    if (room == 0) return size;
    if (room < size || !out) return 0;
    write(out);
    return size;
}

} // namespace

int CASN1_Field::EncodeLength(char* out, int room, int length)
{
    int size = BerWriteLength(nullptr, length);
    // Unlike Encode, a room too small still returns the size, so the result does not show whether
    // anything was written. Callers compare the room themselves first.
    if (room > 0 && room >= size && out) BerWriteLength(out, length);
    return size;
}

int CASN1_Field::DecodeLength(const char* in, int inLength, int* length)
{
    int used = BerReadLength(in, length, inLength);
    return used < 0 ? 0 : used;
}

int CASN1_Field::DecodeContent(const char* in, int inLength, int* length)
{
    if (!in || inLength <= 0) return 0;
    int n = 0;
    int used = DecodeLength(in, inLength, &n);
    // Subtracting used from inLength, instead of adding it to n, keeps a huge length from
    // overflowing. With 10 octets and 1 used for the length, n may be at most 9. The caller's
    // length is stored only on success.
    if (used == 0 || n > inLength - used) return 0;
    *length = n;
    return used;
}

int CASN1_IntField::Encode(char* out, int room)
{
    return Emit(out, room, BerWriteInt(nullptr, *m_value),
                [&](char* o) { BerWriteInt(o, *m_value); });
}

int CASN1_IntField::Decode(const char* in, int inLength)
{
    // The shortest integer is one length octet and one content octet.
    if (inLength < 2) return 0;
    return BerReadInt(in, inLength, m_value);
}

int CASN1_LongIntField::Encode(char* out, int room)
{
    return Emit(out, room, BerWriteInt64(nullptr, *m_value),
                [&](char* o) { BerWriteInt64(o, *m_value); });
}

int CASN1_LongIntField::Decode(const char* in, int inLength)
{
    if (inLength < 2) return 0;
    return BerReadInt64(in, inLength, m_value);
}

int CASN1_StringField::Encode(char* out, int room)
{
    int units = m_value->Length();
    const char16_t* data = m_value->Data();
    int textSize = Utf8FromUnits(data, units, nullptr);
    int lengthSize = BerWriteLength(nullptr, textSize);
    return Emit(out, room, lengthSize + textSize, [&](char* o) {
        BerWriteLength(o, textSize);
        Utf8FromUnits(data, units, o + lengthSize);
    });
}

int CASN1_StringField::Decode(const char* in, int inLength)
{
    int n = 0;
    int l = DecodeContent(in, inLength, &n);
    if (l == 0) return 0;
    // Room for 255 units and a terminator. Valid UTF-8 never yields more UTF-16 units than it has
    // octets, so n units are enough; 256 octets or more go to the heap.
    char16_t stackUnits[kStackUnits * 3 + 1];
    char16_t* units = n <= kStackUnits * 3 ? stackUnits : new (std::nothrow) char16_t[n + 1];
    if (!units) return 0;
    int count = Utf8ToUnits(in + l, n, units);
    // AssignUtf16 gets no count, so the terminator marks the end of the text.
    units[count] = 0;
    m_value->AssignUtf16(units);
    if (units != stackUnits) delete[] units;
    return l + n;
}

int CASN1_ByteArrayField::Encode(char* out, int room)
{
    // A negative length, such as the -1 left by a skipped read, or a null buffer is written as an
    // empty array.
    int length = *m_length > 0 ? *m_length : 0;
    const char* data = m_buffer ? *m_buffer : nullptr;
    if (!data) length = 0;
    int lengthSize = BerWriteLength(nullptr, length);
    return Emit(out, room, lengthSize + length, [&](char* o) {
        BerWriteLength(o, length);
        if (length) std::memcpy(o + lengthSize, data, static_cast<size_t>(length));
    });
}

int CASN1_ByteArrayField::Decode(const char* in, int inLength)
{
    int n = 0;
    // DecodeContent would also refuse an overlong array, but here that case must set the length to
    // -1 first.
    int l = DecodeLength(in, inLength, &n);
    if (l == 0) return 0;
    if (n > inLength - l) {
        // Content beyond the input is never skipped over: the element fails.
        *m_length = -1;
        return 0;
    }
    // With no buffer pointer the caller learns the size only, and the content is stepped over.
    if (!m_buffer) {
        *m_length = n;
        return l + n;
    }
    if (n <= 0) {
        *m_length = n;
        return l + n;
    }
    if (!*m_buffer) {
        // An array too large to allocate is skipped, not failed: returning its full size lets the
        // message go on to the next element.
        if (n > m_maxAllocation) {
            *m_length = -1;
            return l + n;
        }
        *m_buffer = new (std::nothrow) char[n];
        if (!*m_buffer) {
            *m_length = -1;
            return l + n;
        }
        *m_length = n;
    }
    // After an allocation the length equals n, so this always copies. With a caller's buffer of 4
    // and content of 6 behind one length octet, nothing is copied, the length becomes -1 and 7
    // octets are consumed.
    if (n <= *m_length) {
        std::memcpy(*m_buffer, in + l, static_cast<size_t>(n));
        *m_length = n;
    } else {
        *m_length = -1;
    }
    return l + n;
}

// The number goes out unchanged: a 5 is written as 5, though reading it back stores 1.
int CASN1_FlagField::Encode(char* out, int room)
{
    CASN1_IntField value(m_flag);
    return value.Encode(out, room);
}

int CASN1_FlagField::Decode(const char* in, int inLength)
{
    int value = 0;
    CASN1_IntField field(&value);
    int used = field.Decode(in, inLength);
    if (used > 0) *m_flag = value != 0;
    return used;
}

int CASN1_DateTextField::Encode(char* out, int room) { return EncodeLength(out, room, 0); }

int CASN1_DateTextField::Decode(const char* in, int inLength)
{
    CTorvelString text;
    CASN1_StringField field(&text);
    int used = field.Decode(in, inLength);
    if (used > 0) Parse(text, m_six);
    return used;
}

// The text "1.2.3 4:5:6" gives {3, 2, 1, 4, 5, 6}.
int CASN1_DateTextField::Parse(const CTorvelString& text, int* six)
{
    // Day, month and year in the text; year, month and day in the record.
    return text.Scan(L"%d.%d.%d %d:%d:%d", &six[2], &six[1], &six[0], &six[3], &six[4], &six[5]);
}

int CASN1_TagField::Encode(char* out, int room)
{
    int number = *m_number;
    uint8_t cls = m_class == 0xFF ? 0x80 : m_class;
    // A number up to 30 fits the low five bits; 31 there announces base-128 digits. Number 200 in
    // class 0x80 becomes 0x9F, 0x81, 0x48. Two digits hold at most 16383.
    int size = number <= 30 ? 1 : number <= 127 ? 2 : 3;
    return Emit(out, room, size, [&](char* o) {
        if (size == 1) {
            o[0] = static_cast<char>(cls | number);
        } else if (size == 2) {
            o[0] = static_cast<char>(cls | 0x1F);
            o[1] = static_cast<char>(number);
        } else {
            o[0] = static_cast<char>(cls | 0x1F);
            o[1] = static_cast<char>(0x80 | ((number >> 7) & 0x7F));
            o[2] = static_cast<char>(number & 0x7F);
        }
    });
}

int CASN1_TagField::Decode(const char* in, int inLength)
{
    *m_number = -1;
    if (inLength <= 0 || !in) return 0;
    unsigned first = static_cast<unsigned char>(in[0]);
    // The top three bits must match, or 0 is returned and the caller can try the same octets as
    // something else.
    if (m_class != 0xFF && (first & 0xE0) != m_class) return 0;
    unsigned number;
    int used;
    if ((first & 0x1F) != 0x1F) {
        number = first & 0x1F;
        used = 1;
    } else {
        number = 0;
        used = 1;
        bool complete = false;
        // Four base-128 digits hold every number a 29-bit element number can carry.
        while (used < inLength && used <= 4) {
            unsigned o = static_cast<unsigned char>(in[used++]);
            number = (number << 7) | (o & 0x7F);
            if (!(o & 0x80)) {
                complete = true;
                break;
            }
        }
        // A number cut off by the end of the input consumes what was there but stays -1, so
        // callers test the number as well as the result.
        if (!complete) return used < inLength ? 0 : used;
    }
    // Identifier 0x82 gives 0x80000002, a negative int, so callers mask with 0x1FFFFFFF. The
    // digits fill at most 28 bits, so the result is never -1.
    if (m_class == 0xFF) number |= (first & 0xE0u) << 24;
    *m_number = static_cast<int>(number);
    return used;
}
