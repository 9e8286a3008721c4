// The wire subset octet by octet: identifiers, lengths, integers, strings, lists and the
// size of a message from its first octets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/network/ASN1_Sequence.h"
#include "platform/network/ASN1_SequenceOf.h"
#include "platform/network/Ber.h"
#include "tests/platform/network/Octets.h"

namespace {

// Works for whatever has the two-pass Encode: a null buffer returns the size, a real one is filled
// and must report the same size.
template <class Field>
std::string EncodeField(Field& field)
{
    int size = field.Encode(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(field.Encode(out.data(), size), size);
    return out;
}

TEST(Ber, IdentifiersAndLengths)
{
    struct Case {
        int number;
        uint8_t cls;
        const char* hex;
    };
    // Numbers up to 30 fit in the low five bits of the first octet. From 31 those bits are all
    // ones and the number follows in groups of seven bits, the high bit set on all but the last:
    // 128 is 1 * 128 + 0, so 81 00.
    const Case identifiers[] = {
        {2, 0xA0, "A2"},      {30, 0xA0, "BE"},        {31, 0xA0, "BF 1F"}, {59, 0xA0, "BF 3B"},
        {116, 0xA0, "BF 74"}, {128, 0xA0, "BF 81 00"}, {0, 0x80, "80"},     {4, 0x80, "84"},
    };
    for (const Case& c : identifiers) {
        int number = c.number;
        CASN1_TagField tag(&number, c.cls);
        EXPECT_EQ(ToHex(EncodeField(tag)), c.hex) << c.number;
        std::string octets = Hex(c.hex);
        int read = 0;
        CASN1_TagField reader(&read, c.cls);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())),
                  static_cast<int>(octets.size()));
        EXPECT_EQ(read, c.number);
    }

    struct Length {
        int value;
        const char* hex;
    };
    // Up to 127 the length is its own octet. Above that, the first octet is 80 plus the count of
    // octets that follow, highest first: 256 gives 82 01 00.
    const Length lengths[] = {{0, "00"},      {127, "7F"},       {128, "81 80"},
                              {255, "81 FF"}, {256, "82 01 00"}, {65536, "83 01 00 00"}};
    for (const Length& c : lengths) {
        char out[8];
        int n = BerWriteLength(out, c.value);
        EXPECT_EQ(ToHex(out, n), c.hex);
        // With a null buffer EncodeLength only counts, and it must agree with what BerWriteLength
        // wrote, since message sizes are computed before writing.
        EXPECT_EQ(CASN1_Field::EncodeLength(nullptr, 0, c.value), n);
        int value = -1;
        EXPECT_EQ(BerReadLength(out, &value, n), n);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(BerReadLength(out, &value, n - 1), n == 1 ? BER_INCOMPLETE : BER_INCOMPLETE);
    }
}

// A2 has the constructed bit set and the reader wants plain 80, so it takes nothing and stores -1.
// The 0 lets a caller try the same octet with another reader.
TEST(Ber, IdentifierOfAnotherClassIsNotConsumed)
{
    std::string octets = Hex("A2");
    int number = 7;
    CASN1_TagField element(&number, 0x80);
    EXPECT_EQ(element.Decode(octets.data(), 1), 0);
    EXPECT_EQ(number, -1);
    // Class FF accepts whatever class it meets. The stored number may then carry extra high bits,
    // so it is masked to its low 29 bits before the comparison.
    CASN1_TagField any(&number, 0xFF);
    EXPECT_EQ(any.Decode(octets.data(), 1), 1);
    EXPECT_EQ(number & 0x1FFFFFFF, 2);
    // A long identifier cut off by the end of the input consumes what it saw.
    std::string cut = Hex("BF 81");
    // Unlike the mismatch above, a cut identifier returns 2 and not 0, so callers must look for -1
    // in the number and not rely on the count alone.
    EXPECT_EQ(CASN1_TagField(&number, 0xA0).Decode(cut.data(), 2), 2);
    EXPECT_EQ(number, -1);
}

TEST(Ber, Integers)
{
    struct Case {
        int value;
        const char* hex;
    };
    // Integers take the fewest octets that keep the sign. 128 needs a leading 00, because 80 alone
    // means -128; -129 needs FF 7F, because 7F alone means 127.
    const Case cases[] = {
        {0, "01 00"},
        {127, "01 7F"},
        {128, "02 00 80"},
        {255, "02 00 FF"},
        {32768, "03 00 80 00"},
        {2147483647, "04 7F FF FF FF"},
        {-1, "01 FF"},
        {-128, "01 80"},
        {-129, "02 FF 7F"},
        {-32768, "02 80 00"},
        {INT32_MIN, "04 80 00 00 00"},
    };
    for (const Case& c : cases) {
        int value = c.value;
        CASN1_IntField field(&value);
        EXPECT_EQ(ToHex(EncodeField(field)), c.hex) << c.value;
        char raw[8];
        EXPECT_EQ(ToHex(raw, BerWriteInt(raw, c.value)), c.hex);
        std::string octets = Hex(c.hex);
        // 12345 is none of the case values, so it shows both that a full read stores and that a
        // short one does not.
        int read = 12345;
        CASN1_IntField reader(&read);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())),
                  static_cast<int>(octets.size()));
        EXPECT_EQ(read, c.value);
        // One octet short: nothing read, nothing stored.
        read = 12345;
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size()) - 1), 0);
        EXPECT_EQ(read, 12345);
    }
    struct Read {
        const char* hex;
        int value;
    };
    // These inputs go beyond what the writer produces. Empty content reads as 0, and six content
    // octets are consumed whole so that the next element starts in the right place, though only 12
    // 34 56 78 is kept.
    const Read reads[] = {{"01 80", -128},
                          {"02 00 80", 128},
                          {"00", 0},
                          // Longer than 32 bits: consumed whole, the low four octets kept.
                          {"06 01 02 12 34 56 78", 0x12345678}};
    for (const Read& r : reads) {
        std::string octets = Hex(r.hex);
        int value = 99;
        EXPECT_EQ(BerReadInt(octets.data(), static_cast<int>(octets.size()), &value),
                  static_cast<int>(octets.size()));
        EXPECT_EQ(value, r.value) << r.hex;
    }
}

TEST(Ber, Integers64)
{
    struct Case {
        int64_t value;
        const char* hex;
        // Differs from the value written only in the negative cases, because the 64-bit reader
        // doesn't extend the sign: FF FF comes back as 65535. Only values from 0 up survive the
        // round trip.
        int64_t readBack;
    };
    const Case cases[] = {
        {0, "01 00", 0},
        {4294967296LL, "05 01 00 00 00 00", 4294967296LL},
        {255, "02 00 FF", 255},
        {INT64_MAX, "08 7F FF FF FF FF FF FF FF", INT64_MAX},
        // Negative values travel as their low octets and come back positive.
        {-1, "02 FF FF", 65535},
        {-200, "01 38", 0x38},
    };
    for (const Case& c : cases) {
        int64_t value = c.value;
        CASN1_LongIntField field(&value);
        EXPECT_EQ(ToHex(EncodeField(field)), c.hex);
        std::string octets = Hex(c.hex);
        int64_t read = 0;
        CASN1_LongIntField reader(&read);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())),
                  static_cast<int>(octets.size()));
        EXPECT_EQ(read, c.readBack);
    }
}

// Text is held in 16-bit units and sent as UTF-8, one to three octets per unit. The empty string
// is a lone zero length.
TEST(Ber, Strings)
{
    struct Case {
        std::u16string text;
        const char* hex;
    };
    const Case cases[] = {
        {u"", "00"},
        {u"A", "01 41"},
        {u"\u00E9", "02 C3 A9"},
        {u"\u20AC", "03 E2 82 AC"},
        // A surrogate pair goes out unit by unit.
        {u"\U0001F600", "06 ED A0 BD ED B8 80"},
    };
    for (const Case& c : cases) {
        CTorvelString text(c.text.c_str());
        CASN1_StringField field(&text);
        EXPECT_EQ(ToHex(EncodeField(field)), c.hex);
        std::string octets = Hex(c.hex);
        // Starts with text so that the empty case shows the reader replacing the old string.
        CTorvelString read(u"old");
        CASN1_StringField reader(&read);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())),
                  static_cast<int>(octets.size()));
        // Data may be null for an empty string, and a std::u16string can't be built from a null
        // pointer.
        EXPECT_EQ(std::u16string(read.Data() ? read.Data() : u""), c.text);
    }

    // 43 characters of three octets make 129, just past the one-octet limit of 127. The length
    // must count octets and not characters, since 43 would still fit in one octet.
    std::u16string euros(43, u'\u20AC');
    CTorvelString text(euros.c_str());
    CASN1_StringField field(&text);
    std::string out = EncodeField(field);
    ASSERT_EQ(out.size(), 2u + 129u);
    EXPECT_EQ(ToHex(out.substr(0, 2)), "81 81");
    CTorvelString read;
    CASN1_StringField reader(&read);
    EXPECT_EQ(reader.Decode(out.data(), static_cast<int>(out.size())),
              static_cast<int>(out.size()));
    EXPECT_EQ(read.Compare(text), 0);
}

TEST(Ber, StringReaderStaysInsideItsContent)
{
    struct Case {
        const char* hex;
        std::u16string text;
    };
    // Malformed content never fails the read: all the octets are consumed and each bad form
    // becomes U+FFFD. After F8 the reader goes on with the next octet, so the A is kept.
    const Case cases[] = {
        {"03 41 00 42", u"AB"},            // a zero octet adds nothing
        {"04 F0 9F 98 80", u"\U0001F600"}, // a four-octet form is one character
        {"02 41 E2", u"A\uFFFD"},          // a form cut short by the content's end
        {"02 F8 41", u"\uFFFDA"},          // a lead octet that starts no form
        {"01 C3", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        CTorvelString read;
        CASN1_StringField reader(&read);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())),
                  static_cast<int>(octets.size()));
        EXPECT_EQ(std::u16string(read.Data() ? read.Data() : u""), c.text) << c.hex;
    }
    // Content longer than the input: nothing read, the string untouched.
    std::string cut = Hex("05 41 42");
    CTorvelString kept(u"kept");
    CASN1_StringField reader(&kept);
    EXPECT_EQ(reader.Decode(cut.data(), 3), 0);
    EXPECT_EQ(kept.Compare(CTorvelString(u"kept")), 0);
}

// The length variable works both ways: it gives the buffer's capacity before the read and the
// octets stored after it. With a null buffer the capacity doesn't matter.
TEST(Ber, ByteArrays)
{
    std::string octets = Hex("03 01 02 03");
    // Into a null buffer: allocated to size.
    char* buffer = nullptr;
    int length = 0;
    CASN1_ByteArrayField field(&buffer, &length);
    EXPECT_EQ(field.Decode(octets.data(), 4), 4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(ToHex(buffer, length), "01 02 03");
    EXPECT_EQ(ToHex(EncodeField(field)), "03 01 02 03");
    // The reader allocated this block, and the caller must free it.
    delete[] buffer;
    // Into a buffer too small: skipped with length -1, still consumed.
    char small[2];
    // The field takes the address of a pointer, so that it can store a new block there; an array
    // therefore needs a pointer variable of its own.
    char* smallPtr = small;
    length = 2;
    CASN1_ByteArrayField tooSmall(&smallPtr, &length);
    // Three octets don't fit in two, yet all 4 are consumed so that the elements after this one
    // can still be read. Only the -1 shows that no data arrived.
    EXPECT_EQ(tooSmall.Decode(octets.data(), 4), 4);
    EXPECT_EQ(length, -1);
    // Content beyond the input: the element fails.
    buffer = nullptr;
    length = 0;
    CASN1_ByteArrayField cut(&buffer, &length);
    // One octet is missing, so the result is 0 as well as the length -1. The return value
    // separates this from the skipped array above, and nothing was allocated.
    EXPECT_EQ(cut.Decode(octets.data(), 3), 0);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(buffer, nullptr);
}

// A message numbers its fields in the order they are added, starting at 0: 80 for the first, 81
// for the second.
TEST(Ber, Messages)
{
    int five = 5;
    CASN1_Message nine(9);
    nine.AddField(new CASN1_IntField(&five));
    char out[32];
    EXPECT_EQ(ToHex(out, nine.Encode(out, sizeof out)), "A9 03 80 01 05");
    // The message needs 5 octets: identifier, length and a 3-octet element.
    EXPECT_EQ(nine.Encode(out, 4), 0); // too small: nothing

    int seven = 7, one = 1;
    CASN1_Message block(76);
    block.AddField(new CASN1_IntField(&seven));
    block.AddField(new CASN1_IntField(&one));
    EXPECT_EQ(ToHex(out, block.Encode(out, sizeof out)), "BF 4C 06 80 01 07 81 01 01");

    // Elements in reverse order give the same values; one of another message fails.
    std::string reversed = Hex("BF 4C 06 81 01 01 80 01 07");
    int a = 0, b = 0;
    CASN1_Message reader(76);
    reader.AddField(new CASN1_IntField(&a));
    reader.AddField(new CASN1_IntField(&b));
    // Two identifier octets, one length octet and 6 of content make 9. The element's number picks
    // the field, so a sender may use another order.
    EXPECT_EQ(reader.Decode(reversed.data(), static_cast<int>(reversed.size())), 9);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 1);
    std::string other = Hex("A9 03 80 01 05");
    // The reader is for 76 and these octets start message 9, so it refuses them although element 0
    // would fit its first field.
    EXPECT_EQ(reader.Decode(other.data(), 5), 0);
    EXPECT_EQ(reader.Decode(reversed.data(), 0), 0);
    EXPECT_EQ(reader.Decode(reversed.data(), 8), 0); // content longer than the input
}

// A failed decode returns 0 but does not undo fields already stored, so callers must not use the
// variables as if they were unchanged.
TEST(Ber, SequenceStopsAtABadElement)
{
    struct Case {
        const char* hex;
        int a;
        int b;
    };
    const Case cases[] = {
        // An element number equal to the number of fields fails; what came before stays.
        {"A1 06 80 01 03 82 01 09", 3, -1},
        // A field that cannot be read ends the decode: its content is not taken as elements.
        {"A1 04 80 81 01 09", -1, -1},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        int a = -1, b = -1;
        CASN1_Message m(1);
        m.AddField(new CASN1_IntField(&a));
        m.AddField(new CASN1_IntField(&b));
        EXPECT_EQ(m.Decode(octets.data(), static_cast<int>(octets.size())), 0) << c.hex;
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(Ber, IntegerLists)
{
    CTorvelIntArray values;
    values.SetAt(0, 1);
    values.SetAt(1, 300);
    CASN1_IntSequenceOf list(&values);
    // The list writes only a length and its items; the identifier in front comes from the message
    // around it. 1 takes 3 octets and 300 takes 4 (02 02 01 2C), so the length is 07.
    EXPECT_EQ(ToHex(EncodeField(list)), "07 02 01 01 02 02 01 2C");

    struct Case {
        const char* hex;
        int result;
        int count;
    };
    // A wrong item gives 0 but keeps the items before it, here one. A length beyond the input
    // gives 0 and an empty list.
    const Case cases[] = {
        {"07 02 01 01 02 02 01 2C", 8, 2},
        {"00", 1, 0},
        {"07 02 01 01 04 02 01 2C", 0, 1}, // an item of another kind stops the list
        {"09 02 01 01", 0, 0},             // longer than the input
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        CTorvelIntArray read;
        // An old entry shows that the reader empties the array first, even when the read then
        // fails.
        read.SetAt(0, 77);
        CASN1_IntSequenceOf reader(&read);
        EXPECT_EQ(reader.Decode(octets.data(), static_cast<int>(octets.size())), c.result) << c.hex;
        EXPECT_EQ(read.Count(), c.count);
    }
}

// The size is known as soon as the header is complete: A9 82 01 00 gives 1 + 3 + 256 = 260 with no
// content present. BER_INCOMPLETE means more octets may settle it; BER_INVALID means none can.
TEST(Ber, TotalLength)
{
    struct Case {
        const char* hex;
        int total;
    };
    const Case cases[] = {
        {"BF 4C", BER_INCOMPLETE},
        {"A9 82 01", BER_INCOMPLETE},
        {"A9 82 01 00", 260},
        {"A9", BER_INCOMPLETE},
        {"A9 03 80", 5},
        // Lengths that can never be: 2^31 and more, or more than four length octets.
        {"A9 84 80 00 00 00", BER_INVALID},
        {"A9 85 00 00 00 00 01", BER_INVALID},
        {"A9 84 7F FF FF FF", BER_INVALID}, // the whole message would pass 2^31
        // Tags of 128 or more (a continued tag number) are no message of the protocol.
        {"BF FF 7F 03 80 01 00", BER_INVALID},
        {"BF 80", BER_INVALID},
        {"BF 7F 00", 3},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        EXPECT_EQ(BerTotalLength(octets.data(), static_cast<int>(octets.size())), c.total) << c.hex;
    }
}

// A lone BF has size 2 and tag -1: the size comes from the first octet and can exceed the input,
// so callers must compare it with what they hold. A continued number and empty input both give
// size 0.
TEST(Ber, TagsAndTheirSizes)
{
    struct Case {
        const char* hex;
        int size;
        int tag;
    };
    const Case cases[] = {
        {"A2 00", 1, 2},     {"BF 2C 00", 2, 44}, {"BF 7F", 2, 127}, {"BF", 2, -1},
        {"BF FF 7F", 0, -1}, {"BF 81 00", 0, -1}, {"", 0, -1},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        const int n = static_cast<int>(octets.size());
        EXPECT_EQ(BerTagSize(octets.data(), n), c.size) << c.hex;
        EXPECT_EQ(BerReadTag(octets.data(), n), c.tag) << c.hex;
    }
}

// Both readers return 1 on success and 4 on failure, so a plain test for non-zero would take a
// failure for a success.
TEST(Ber, KeepAliveAndDateTime)
{
    struct Case {
        const char* hex;
        int result;
        int value;
    };
    const Case cases[] = {
        {"BF 2C 03 80 01 2A", 1, 42},
        {"BF 2C 00", 4, -1},          // an empty keep-alive has nothing to read
        {"BF 2C 03 80 01", 4, -1},    // the length runs past the message
        {"BF 2D 03 80 01 2A", 4, -1}, // another tag
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        int value = -1;
        EXPECT_EQ(BerReadKeepAlive(octets.data(), static_cast<int>(octets.size()), &value),
                  c.result)
            << c.hex;
        EXPECT_EQ(value, c.value);
    }

    // The length 0D covers 4 + 3 + 3 + 3 octets, and its own octet makes the 14 stored in used.
    // Elements 2 to 4 are absent, and element 9, beyond the six numbers, doesn't make the read
    // fail.
    std::string record = Hex("0D 80 02 07 D9 81 01 0C 85 01 3A 89 01 05");
    int six[6] = {};
    int used = 0;
    EXPECT_EQ(BerReadDateTime(record.data(), static_cast<int>(record.size()), six, &used), 1);
    EXPECT_EQ(used, 14);
    // The year's octets 07 D9 are 7 * 256 + 217 = 2009.
    EXPECT_EQ(six[0], 2009);
    EXPECT_EQ(six[1], 12);
    EXPECT_EQ(six[5], 58);
    // Five octets are too few for a record that declares 13 of content.
    EXPECT_EQ(BerReadDateTime(record.data(), 5, six, &used), 4);
    // Has the record's 2009 and 12 but ends in 59 where the record has 58, so the order is decided
    // only by the last number. The result is 1, -1 or 0 for later, earlier or equal.
    int later[6] = {2009, 12, 0, 0, 0, 59};
    EXPECT_EQ(BerCompareDateTime(later, six), 1);
    EXPECT_EQ(BerCompareDateTime(six, later), -1);
    EXPECT_EQ(BerCompareDateTime(six, six), 0);
}

} // namespace
