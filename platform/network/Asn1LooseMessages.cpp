/*
 * Writes and reads small tagged messages by wrapping the caller's variables in temporary ASN.1
 * field objects. The writers list their fields with element numbers and pass them to
 * WriteElements, which measures, checks the room and then writes. The readers set up a
 * CASN1_FixedReader over the input, open the message and read its fields in wire order straight
 * into the bound variables. Some accept whatever tag arrives through OpenAny and report it; the
 * others open one fixed tag. No reader acts on the outcome of a single read, so the returned
 * position is what tells a caller how far reading got.
 */
#include "platform/network/Asn1LooseMessages.h"

#include "platform/network/ASN1_FixedReader.h"
#include "platform/network/ListDecoders.h"

namespace {

// Pairs a field with the number written in front of it. The field is borrowed: the writers keep it
// on their own stack until WriteElements returns.
struct Element {
    int number;
    CASN1_Field* field;
};

// Identifier of the tag, length, then each element's identifier and encoding.
int WriteElements(int tag, const Element* elements, int count, char* out, int room)
{
    // First pass, measuring only: the message's length goes out before its content, so the content
    // size must be known first.
    int content = 0;
    for (int i = 0; i < count; ++i) {
        // The tag field works through a pointer, so the number is copied to a variable it can
        // point at.
        int number = elements[i].number;
        content +=
            CASN1_TagField(&number).Encode(nullptr, 0) + elements[i].field->Encode(nullptr, 0);
    }
    int messageTag = tag;
    CASN1_TagField identifier(&messageTag, 0xA0);
    int head = identifier.Encode(nullptr, 0) + CASN1_Field::EncodeLength(nullptr, 0, content);
    int size = head + content;
    if (room == 0) return size;
    // Tested against the full size before the first octet is written, so out never holds part of a
    // message.
    if (room < size || !out) return 0;
    int pos = identifier.Encode(out, room);
    pos += CASN1_Field::EncodeLength(out + pos, room - pos, content);
    // The second pass must visit the same elements in the same order as the first, or the length
    // already written would not match.
    for (int i = 0; i < count; ++i) {
        int number = elements[i].number;
        pos += CASN1_TagField(&number).Encode(out + pos, room - pos);
        pos += elements[i].field->Encode(out + pos, room - pos);
    }
    return pos;
}

// Opens a message of any tag, storing the tag; false when it cannot be read further.
bool OpenAny(CASN1_FixedReader& r, const char* in, int inLength, int* tag)
{
    // Starting at -1 makes an identifier that stores no number count as unreadable.
    int number = -1;
    CASN1_TagField identifier(&number, 0xA0);
    if (identifier.Decode(in, inLength) == 0 || number < 0) return false;
    *tag = number;
    // The number was just decoded from the same input, so the reader's own tag check accepts
    // whatever tag arrived. The caller's tag is already stored even if opening fails here.
    return r.OpenMessage(number);
}

} // namespace

int Asn1WriteEmptyMessage(const CAsn1TagBinding& b, char* out, int room)
{
    // With a count of 0 neither loop touches the null list, and the message is just an identifier
    // and a zero length.
    return WriteElements(*b.tag, nullptr, 0, out, room);
}

int Asn1WriteIntMessage(const CAsn1IntBinding& b, char* out, int room)
{
    CASN1_IntField v(b.value);
    Element e[] = {{0, &v}};
    return WriteElements(*b.tag, e, 1, out, room);
}

int Asn1WriteTwoIntMessage(const CAsn1TwoIntBinding& b, char* out, int room)
{
    CASN1_IntField v0(b.value0), v1(b.value1);
    Element e[] = {{0, &v0}, {1, &v1}};
    return WriteElements(*b.tag, e, 2, out, room);
}

int Asn1WriteThreeIntMessage(const CAsn1ThreeIntBinding& b, char* out, int room)
{
    CASN1_IntField v0(b.value0), v1(b.value1), v2(b.value2);
    Element e[] = {{0, &v0}, {1, &v1}, {2, &v2}};
    return WriteElements(*b.tag, e, 3, out, room);
}

int Asn1WriteInt64Message(const CAsn1Int64Binding& b, char* out, int room)
{
    CASN1_LongIntField v(b.value);
    Element e[] = {{0, &v}};
    return WriteElements(*b.tag, e, 1, out, room);
}

int Asn1WriteMatchEnd(const CAsn1MatchEndBinding& b, char* out, int room)
{
    CASN1_LongIntField roomId(b.roomId);
    CASN1_IntField flag(b.flag), value(b.value);
    // The game server reads the third element as number 4.
    Element e[] = {{0, &roomId}, {1, &flag}, {4, &value}};
    // The numbers 0, 1 and 4 go out as listed; WriteElements neither sorts nor checks them.
    return WriteElements(70, e, 3, out, room);
}

int Asn1ReadEmptyMessage(const CAsn1TagBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    // The result is not needed: there are no elements to read, and the position is returned either
    // way.
    OpenAny(r, in, inLength, b.tag);
    return r.Position();
}

int Asn1ReadIntMessage(const CAsn1IntBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    // When the message does not open, the bound value keeps what the caller put there.
    if (OpenAny(r, in, inLength, b.tag)) {
        CASN1_IntField v(b.value);
        r.Read(v);
    }
    return r.Position();
}

int Asn1ReadTwoIntMessage(const CAsn1TwoIntBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (OpenAny(r, in, inLength, b.tag)) {
        CASN1_IntField v0(b.value0), v1(b.value1);
        r.Read(v0);
        r.Read(v1);
    }
    return r.Position();
}

int Asn1ReadThreeIntMessage(const CAsn1ThreeIntBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (OpenAny(r, in, inLength, b.tag)) {
        CASN1_IntField v0(b.value0), v1(b.value1), v2(b.value2);
        r.Read(v0);
        r.Read(v1);
        r.Read(v2);
    }
    return r.Position();
}

int Asn1ReadInt64Message(const CAsn1Int64Binding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (OpenAny(r, in, inLength, b.tag)) {
        CASN1_LongIntField v(b.value);
        r.Read(v);
    }
    return r.Position();
}

int Asn1ReadDataFileList(const CAsn1DataFileListBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (r.OpenMessage(87)) {
        CASN1_ItemDataList packs(b.packs);
        // A list stands behind the constructed identifier 0xA0, so that class is passed with the
        // field.
        r.Read(packs, 0xA0);
    }
    return r.Position();
}

int Asn1ReadDataFileChunk(const CAsn1DataFileChunkBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (r.OpenMessage(89)) {
        CASN1_IntField packId(b.packId), offset(b.offset), remaining(b.remaining);
        CASN1_ByteArrayField chunk(b.chunk, b.chunkLength);
        r.Read(packId);
        r.Read(offset);
        // The order of the calls is the wire order: the chunk lies between offset and remaining,
        // although its field is declared last.
        r.Read(chunk);
        r.Read(remaining);
    }
    return r.Position();
}

int Asn1ReadShopGroups(const CAsn1ShopGroupsBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (r.OpenMessage(93)) {
        CASN1_IntField value(b.value);
        CASN1_ShopGroupDataList groups(b.groups);
        r.Read(value);
        r.Read(groups, 0xA0);
    }
    return r.Position();
}

int Asn1ReadShopItems(const CAsn1ShopItemsBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (r.OpenMessage(97)) {
        CASN1_IntField kind(b.listKind), value(b.value);
        CASN1_ShopItemDataList items(b.items);
        r.Read(kind);
        r.Read(value);
        r.Read(items, 0xA0);
    }
    return r.Position();
}

int Asn1ReadShopItemIcon(const CAsn1ShopItemIconBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    if (r.OpenMessage(100)) {
        CASN1_IntField itemId(b.itemId), kind(b.kind);
        CASN1_ByteArrayField image(b.image, b.imageLength);
        r.Read(itemId);
        r.Read(kind);
        r.Read(image);
    }
    return r.Position();
}

int Asn1ReadBuyItemOptions(const CAsn1BuyItemOptionsBinding& b, const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    // The binding's constructor has already emptied options, so a message that does not open
    // leaves an empty list.
    if (r.OpenMessage(103)) {
        CASN1_IntField v0(b.value0), v1(b.value1);
        CASN1_StringField error(b.error);
        CASN1_BuyItemPlayerInfoList options(b.options);
        r.Read(v0);
        r.Read(v1);
        r.Read(error);
        r.Read(options, 0xA0);
    }
    return r.Position();
}
