#include "platform/network/ListDecoders.h"

#include <new>

#include "platform/network/ASN1_FixedReader.h"

namespace {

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

} // namespace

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
    if (!scores) return r.Position();
    // A record read twice into the same place must not lose its first array.
    delete m_record->scores;
    m_record->scores = scores;
    CASN1_IntSequenceOf list(scores);
    r.Read(list);
    return r.Position();
}
