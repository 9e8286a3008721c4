/*
 * Joins fields into a length-prefixed sequence, and a sequence into a message with a leading
 * identifier. Writing measures everything first, then emits identifier and field in the order they
 * were added. Reading depends on the message's mode: by number accepts elements in any order,
 * fixed order reads on past mismatches, and the two strict modes fail on the first element that
 * does not fit. Decoded values go directly into the bound variables, so a read that fails midway
 * has already changed the earlier ones.
 */
#include "platform/network/ASN1_Sequence.h"

#include <new>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/ASN1_FixedReader.h"
#include "platform/network/SocketEngine.h"

CASN1_Sequence::~CASN1_Sequence()
{
    // The sequence owns its fields from the moment they are added, so a field must not be shared
    // or deleted elsewhere.
    for (int i = 0; i < FieldCount(); ++i) delete FieldAt(i);
    m_fields.Clear();
}

void CASN1_Sequence::AddField(CASN1_Field* field) { AddElement(field, CASN1_ElementForm()); }

void CASN1_Sequence::AddElement(CASN1_Field* field, const CASN1_ElementForm& form)
{
    // Fields and forms are parallel arrays: both must grow together, as each index is used for
    // both.
    m_fields.Add(field);
    m_forms.SetAt(m_forms.Count(), form);
}

int CASN1_Sequence::FieldCount() const { return m_fields.Count(); }

CASN1_Field* CASN1_Sequence::FieldAt(int index) const
{
    return static_cast<CASN1_Field*>(m_fields.At(index));
}

const CASN1_ElementForm& CASN1_Sequence::FormAt(int index) const { return m_forms.At(index); }

int CASN1_Sequence::NumberAt(int index) const
{
    int number = FormAt(index).number;
    return number < 0 ? index : number;
}

bool CASN1_Sequence::Written(int index) const
{
    const CASN1_ElementForm& form = FormAt(index);
    return !form.guard || *form.guard >= form.least;
}

int CASN1_Sequence::ContentSize()
{
    int total = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        // This must skip the same elements as Encode, or the length written would not match the
        // content.
        if (!Written(i)) continue;
        int number = NumberAt(i);
        CASN1_TagField tag(&number, FormAt(i).idClass);
        total += tag.Encode(nullptr, 0) + FieldAt(i)->Encode(nullptr, 0);
    }
    return total;
}

int CASN1_Sequence::Encode(char* out, int room)
{
    int content = ContentSize();
    int lengthSize = EncodeLength(nullptr, 0, content);
    int size = lengthSize + content;
    if (room == 0) return size;
    if (room < size || !out) return 0;
    int pos = EncodeLength(out, room, content);
    for (int i = 0; i < FieldCount(); ++i) {
        if (!Written(i)) continue;
        int number = NumberAt(i);
        CASN1_TagField tag(&number, FormAt(i).idClass);
        int used = tag.Encode(out + pos, room - pos);
        if (used == 0) return 0;
        pos += used;
        // A field of no octets (an empty record list item) is valid.
        CASN1_Field* field = FieldAt(i);
        // Measured first because 0 from a real write means failure, while an empty field rightly
        // measures 0.
        int need = field->Encode(nullptr, 0);
        if (need > 0 && field->Encode(out + pos, room - pos) != need) return 0;
        pos += need;
    }
    return pos;
}

int CASN1_Sequence::Decode(const char* in, int inLength)
{
    int n = 0;
    int l = DecodeContent(in, inLength, &n);
    if (l == 0) return 0;
    int end = l + n;
    int pos = l;
    while (pos < end) {
        int number = -1;
        CASN1_TagField tag(&number, 0xFF);
        int used = tag.Decode(in + pos, end - pos);
        if (used == 0 || number == -1) return 0;
        // Drops the class bits, so elements are matched by number alone. A repeated number decodes
        // again into the same variable, an absent one leaves its variable as it was, and an
        // unknown one fails the message.
        number &= 0x1FFFFFFF;
        int index = 0;
        while (index < FieldCount() && NumberAt(index) != number) ++index;
        if (index == FieldCount()) return 0;
        pos += used;
        int consumed = FieldAt(index)->Decode(in + pos, end - pos);
        if (consumed == 0) return 0;
        pos += consumed;
    }
    return end;
}

int CASN1_Message::Encode(char* out, int room)
{
    int type = m_type;
    CASN1_TagField tag(&type, 0xA0);
    int tagSize = tag.Encode(nullptr, 0);
    int seqSize = CASN1_Sequence::Encode(nullptr, 0);
    if (room == 0) return tagSize + seqSize;
    if (room < tagSize + seqSize || !out) return 0;
    tag.Encode(out, room);
    return tagSize + CASN1_Sequence::Encode(out + tagSize, room - tagSize);
}

int CASN1_Message::Decode(const char* in, int inLength)
{
    switch (m_reading) {
    case CASN1_Reading::kByNumber: break;
    case CASN1_Reading::kFixedOrder: return DecodeFixedOrder(in, inLength);
    case CASN1_Reading::kPositional:
    case CASN1_Reading::kNumbered: return DecodeStrict(in, inLength);
    }
    int number = -1;
    CASN1_TagField tag(&number, 0xA0);
    int used = tag.Decode(in, inLength);
    if (used == 0 || number != m_type || used >= inLength) return 0;
    int rest = CASN1_Sequence::Decode(in + used, inLength - used);
    return rest == 0 ? 0 : used + rest;
}

int CASN1_Message::DecodeFixedOrder(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    // With another tag no field is read, yet the result is the identifier's size, so a result
    // above 0 does not prove a match.
    if (r.OpenMessage(m_type))
        for (int i = 0; i < FieldCount(); ++i) r.Read(*FieldAt(i), FormAt(i).idClass);
    return r.Position();
}

int CASN1_Message::DecodeStrict(const char* in, int inLength)
{
    int type = -1;
    CASN1_TagField identifier(&type, 0xA0);
    int used = identifier.Decode(in, inLength);
    if (used == 0 || type != m_type) return 0;
    int length = 0;
    int l = DecodeContent(in + used, inLength - used, &length);
    if (l == 0) return 0;
    int pos = used + l;
    int end = pos + length;
    for (int i = 0; i < FieldCount(); ++i) {
        bool optional = FormAt(i).optional;
        if (pos >= end) {
            // Past the end only optional fields may remain; a required one fails the message.
            if (optional) continue;
            return 0;
        }
        int number = -1;
        CASN1_TagField tag(&number, 0xFF);
        int tagSize = tag.Decode(in + pos, end - pos);
        if (tagSize == 0 || number == -1) return 0;
        // A skipped optional field leaves the position in place, so the next field tries the same
        // identifier: with [2] waiting, an optional [1] is passed over and field 2 reads it. By
        // position the number is ignored, so an optional field is skipped only at the end.
        if (m_reading == CASN1_Reading::kNumbered && (number & 0x1FFFFFFF) != NumberAt(i)) {
            if (optional) continue;
            return 0;
        }
        pos += tagSize;
        int consumed = FieldAt(i)->Decode(in + pos, end - pos);
        if (consumed == 0) return 0;
        pos += consumed;
    }
    // Elements after the last field are left unread, and the result then stops short of the
    // message's end.
    return pos;
}

int CASN1_Message::Send(CSocketEngine* engine)
{
    // The first pass sizes the block exactly, so the bound variables must not change before the
    // second.
    int size = Encode(nullptr, 0);
    char* block = new (std::nothrow) char[size];
    if (!block) return TE_ERR_MEMORY;
    int written = Encode(block, size);
    // Only a completely encoded message goes out; the result reports on memory alone.
    if (engine && written == size) engine->Send(block, size);
    delete[] block;
    return TE_OK;
}
