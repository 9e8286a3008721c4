#pragma once
// A list of items of one kind behind universal item tags: 02 integers, 0C strings, 30
// records. Decoding empties the caller's array first and appends a copy of every item;
// each item is read from a fresh record and bounded by its own length.
#include "engine/runtime/TorvelArrays.h"
#include "platform/network/ASN1_Field.h"

template <class ItemField, class Item, int ItemTag>
class CASN1_SequenceOf : public CASN1_Field {
public:
    explicit CASN1_SequenceOf(CTorvelArray<Item>* items) : m_items(items) {}

    int Encode(char* out, int room) override
    {
        int content = 0;
        for (int i = 0; i < m_items->Count(); ++i) content += 1 + ItemSize(m_items->At(i));
        int lengthSize = EncodeLength(nullptr, 0, content);
        if (room == 0) return lengthSize + content;
        if (room < lengthSize + content || !out) return 0;
        int pos = EncodeLength(out, room, content);
        for (int i = 0; i < m_items->Count(); ++i) {
            out[pos++] = static_cast<char>(ItemTag);
            Item item = m_items->At(i);
            ItemField field(&item);
            int need = field.Encode(nullptr, 0);
            if (ItemTag == 0x30) pos += EncodeLength(out + pos, room - pos, need);
            if (need > 0) pos += field.Encode(out + pos, room - pos);
        }
        return pos;
    }

    [[nodiscard]] int Decode(const char* in, int inLength) override
    {
        m_items->SetSize(0);
        int n = 0;
        int l = DecodeContent(in, inLength, &n);
        if (l == 0) return 0;
        int end = l + n;
        int pos = l;
        while (pos < end) {
            if (static_cast<unsigned char>(in[pos]) != ItemTag) return 0;
            ++pos;
            Item item{};
            ItemField field(&item);
            if (ItemTag == 0x30) {
                int length = 0;
                int il = DecodeContent(in + pos, end - pos, &length);
                if (il == 0) return 0;
                // A record's fields read in fixed order; one that does not read keeps
                // its value, and the next item starts where this one's length ends.
                (void)field.Decode(in + pos + il, length);
                pos += il + length;
            } else {
                int used = field.Decode(in + pos, end - pos);
                if (used == 0) return 0;
                pos += used;
            }
            m_items->SetAt(m_items->Count(), item);
        }
        return end;
    }

protected:
    CTorvelArray<Item>* m_items;

private:
    static int ItemSize(const Item& value)
    {
        Item item = value;
        ItemField field(&item);
        int size = field.Encode(nullptr, 0);
        return ItemTag == 0x30 ? EncodeLength(nullptr, 0, size) + size : size;
    }
};

using CASN1_IntSequenceOf = CASN1_SequenceOf<CASN1_IntField, int, 0x02>;
using CASN1_StringSequenceOf = CASN1_SequenceOf<CASN1_StringField, CTorvelString, 0x0C>;
