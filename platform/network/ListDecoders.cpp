/*
 * Fills client records from received octets in two ways. Lobby players and match results go
 * through ReadRecords, which splits the list into records and lets ReadNumbered hand each element
 * to a reader chosen by its number. The other decoders run a CASN1_FixedReader over one record and
 * assign fields purely by position, so the order of their calls is the wire order. Values are
 * written straight into the caller's record or array, so what was read before a bad element stays
 * there. Score arrays are separate heap objects owned through their records and released by
 * FreeTournamentScores.
 */
#include "platform/network/ListDecoders.h"

#include <new>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/ASN1_FixedReader.h"
#include "platform/network/Ber.h"

namespace {

// Passes no result back: a decoder sees how far it got only through r.Position(). The field object
// lives for this one call, while value belongs to the record.
void ReadInt(CASN1_FixedReader& r, int* value)
{
    CASN1_IntField field(value);
    r.Read(field);
}

void ReadText(CASN1_FixedReader& r, CTorvelString* value)
{
    CASN1_StringField field(value);
    r.Read(field);
}

template <class Field, class Value>
int ReadElement(Value* value, const char* in, int inLength)
{
    Field field(value);
    return field.Decode(in, inLength);
}

// Element reader of a record by number: the octets its field used (0 when it did not read or
// the number is not known), or -1 to end the record.
using NumberedReader = int (*)(void* record, int number, const char* in, int inLength);

void ReadNumbered(void* record, NumberedReader read, const char* in, int inLength)
{
    int pos = 0;
    while (pos < inLength) {
        // The low five bits give 0 to 31, so the tag octets 0x84 and 0xA4 both name element 4.
        int number = static_cast<unsigned char>(in[pos]) & 0x1F;
        ++pos;
        int used = read(record, number, in + pos, inLength - pos);
        if (used < 0) return;
        // With used at 0 only the tag octet has been passed, so the loop still moves on and ends,
        // and the next octet is taken as a tag in turn.
        pos += used;
    }
}

int ReadPlayerElement(void* record, int number, const char* in, int inLength)
{
    CQuorLobbyPlayerItem& p = *static_cast<CQuorLobbyPlayerItem*>(record);
    switch (number) {
    case 0: return ReadElement<CASN1_IntField>(&p.id, in, inLength);
    case 1: return ReadElement<CASN1_StringField>(&p.name, in, inLength);
    case 2: return ReadElement<CASN1_StringField>(&p.secondText, in, inLength);
    case 3: return ReadElement<CASN1_DateTextField>(p.date, in, inLength);
    case 4: return ReadElement<CASN1_IntField>(&p.value, in, inLength);
    case 5: return ReadElement<CASN1_StringField>(&p.thirdText, in, inLength);
    case 6: {
        int used = 0;
        return BerReadDateTime(in, inLength, p.dateTime, &used) == TE_OK ? used : 0;
    }
    // The tag alone sets the flag; no content is read. The -1 drops the rest of this record, but
    // ReadRecords steps by the record's own length and still finds the next one.
    case 7: p.flag = 1; return -1;
    default: return 0;
    }
}

int ReadMatchResultElement(void* record, int number, const char* in, int inLength)
{
    CQuorMatchResult& r = *static_cast<CQuorMatchResult*>(record);
    // The mask in ReadNumbered keeps number from being negative, so the index stays within the
    // four values.
    if (number <= 3) return ReadElement<CASN1_IntField>(&r.values[number], in, inLength);
    if (number == 4) return ReadElement<CASN1_StringField>(&r.text, in, inLength);
    if (number == 5) return ReadElement<CASN1_DateTextField>(r.date, in, inLength);
    return 0;
}

// Walks a list of records, each after an optional 30; 0 when the list does not fit, else the
// list's octets. A record whose length passes the list ends the walk, and with failOnBadRecord
// false the list is still taken whole.
template <class Item>
int ReadRecords(const char* in, int inLength, CTorvelArray<Item>* items, NumberedReader read,
                bool failOnBadRecord)
{
    // For the octets 05 30 03 a b c, l is 1 and n is 5, so end is 6. The 30 at 1 is skipped, the
    // length at 2 gives il 1 and length 3, and pos becomes 2 + 1 + 3 = 6, which ends the walk.
    int n = 0;
    int l = CASN1_Field::DecodeContent(in, inLength, &n);
    if (l == 0) return 0;
    int end = l + n;
    int pos = l;
    while (pos < end) {
        if (static_cast<unsigned char>(in[pos]) == 0x30) ++pos;
        // A 30 as the list's last octet leaves no length to decode; the list then counts as
        // complete, whatever failOnBadRecord says.
        if (pos >= end) break;
        int length = 0;
        int il = CASN1_Field::DecodeContent(in + pos, end - pos, &length);
        if (il == 0) return failOnBadRecord ? 0 : end;
        // The record is appended with its defaults before it is read, so elements that are absent
        // keep them.
        items->SetAt(items->Count(), Item());
        ReadNumbered(&items->At(items->Count() - 1), read, in + pos + il, length);
        pos += il + length;
    }
    return end;
}

} // namespace

int CASN1_LobbyPlayerList::Encode(char* out, int room) { return EncodeLength(out, room, 0); }

int CASN1_LobbyPlayerList::Decode(const char* in, int inLength)
{
    return ReadRecords(in, inLength, m_players, ReadPlayerElement, false);
}

int CASN1_MatchResultList::Encode(char* out, int room) { return EncodeLength(out, room, 0); }

// On a 0 the results appended before the bad record remain in m_results.
int CASN1_MatchResultList::Decode(const char* in, int inLength)
{
    return ReadRecords(in, inLength, m_results, ReadMatchResultElement, true);
}

// Deletes the arrays while the records that point to them can still be reached, then empties the
// list. Records without an array are fine, as deleting null does nothing.
void FreeTournamentScores(CQuorTournamentScoresArray& scores)
{
    for (int i = 0; i < scores.Count(); ++i) {
        delete scores.At(i).scores;
        scores.At(i).scores = nullptr;
    }
    scores.SetSize(0);
}

int CPlayerListItemDecoder::Decode(const char* in, int inLength)
{
    CQuorPlayerListItem& p = *m_record;
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &p.id);
    ReadText(r, &p.name);
    ReadText(r, &p.text2);
    ReadText(r, &p.text3);
    ReadText(r, &p.location);
    ReadInt(r, &p.flags);
    ReadText(r, &p.comment);
    // Starts empty and is used only when Nested succeeds; otherwise p.nested keeps its values. The
    // fields after it are read from r again.
    CASN1_FixedReader nested(in, 0);
    if (r.Nested(&nested))
        for (int& value : p.nested) ReadInt(nested, &value);
    ReadInt(r, &p.wins);
    ReadInt(r, &p.losses);
    ReadInt(r, &p.ties);
    ReadInt(r, &p.followers);
    ReadInt(r, &p.followers2);
    return r.Position();
}

int CGroupListItemDecoder::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    ReadText(r, &m_record->name);
    ReadInt(r, &m_record->players);
    return r.Position();
}

int CShopItemDataDecoder::Decode(const char* in, int inLength)
{
    CQuorShopItemData& s = *m_record;
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &s.id);
    ReadText(r, &s.name);
    ReadText(r, &s.shortDescription);
    ReadText(r, &s.fullDescription);
    // The order in this list is the order on the wire; moving an entry puts values into the wrong
    // fields.
    for (int* value : {&s.price, &s.giftPrice, &s.refillPrice, &s.groupId, &s.value8, &s.amount,
                       &s.value10, &s.state, &s.value12})
        ReadInt(r, value);
    ReadText(r, &s.text13);
    ReadInt(r, &s.value14);
    return r.Position();
}

int CShopGroupDataDecoder::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &m_record->id);
    ReadText(r, &m_record->name);
    ReadInt(r, &m_record->type);
    for (int& value : m_record->values) ReadInt(r, &value);
    return r.Position();
}

int CItemDataDecoder::Decode(const char* in, int inLength)
{
    CQuorItemData& d = *m_record;
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &d.packId);
    ReadInt(r, &d.version);
    for (uint8_t& octet : d.md5) octet = 0;
    char digest[16] = {};
    char* buffer = digest;
    // Goes in as the size of digest and afterwards bounds the copy. If the read changes neither,
    // sixteen zeros are copied and md5 stays cleared.
    int length = 16;
    CASN1_ByteArrayField md5(&buffer, &length);
    r.Read(md5);
    if (length > 0)
        for (int i = 0; i < length; ++i) d.md5[i] = static_cast<uint8_t>(digest[i]);
    ReadInt(r, &d.size);
    return r.Position();
}

int CBuyItemPlayerInfoDecoder::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &m_record->type);
    ReadText(r, &m_record->text);
    ReadText(r, &m_record->text2);
    return r.Position();
}

int CLanguageInfoDecoder::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    ReadText(r, &m_record->code);
    ReadText(r, &m_record->pack);
    ReadText(r, &m_record->md5);
    ReadInt(r, &m_record->value);
    return r.Position();
}

int CAchievementInfoDecoder::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    // The sizes of values and texts set how many elements are consumed, so changing either shifts
    // every field after it.
    for (int& value : m_record->values) ReadInt(r, &value);
    ReadText(r, &m_record->title);
    for (CTorvelString& text : m_record->texts) ReadText(r, &text);
    return r.Position();
}

int CASN1UserTournamentScores::Decode(const char* in, int inLength)
{
    CASN1_FixedReader r(in, inLength);
    ReadInt(r, &m_record->playerId);
    CTorvelIntArray* scores = new (std::nothrow) CTorvelIntArray;
    // The earlier array is still in place here, because it is deleted only once its replacement
    // exists.
    if (!scores) return r.Position();
    // A record read twice into the same place must not lose its first array.
    delete m_record->scores;
    // The record owns the new array before the list is read, so a failed read does not leak it. On
    // entry the pointer must be null or a live array.
    m_record->scores = scores;
    CASN1_IntSequenceOf list(scores);
    r.Read(list);
    return r.Position();
}
