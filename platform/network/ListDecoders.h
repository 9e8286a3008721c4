#pragma once
// Decode-only item classes of the server's record lists, and the list instances over
// them. Each reads one record's fields in fixed order; Encode writes nothing.
#include "platform/application/lobby/QuorLobbyPlayerItem.h"
#include "platform/network/ASN1_SequenceOf.h"
#include "platform/network/QuorListItems.h"

template <class Record>
class CASN1_RecordDecoder : public CASN1_Field {
public:
    explicit CASN1_RecordDecoder(Record* record) : m_record(record) {}
    int Encode(char*, int) override { return 0; }

protected:
    Record* m_record;
};

#define QUOR_DECLARE_RECORD_DECODER(Name, Record)                                                  \
    class Name : public CASN1_RecordDecoder<Record> {                                              \
    public:                                                                                        \
        explicit Name(Record* record) : CASN1_RecordDecoder<Record>(record) {}                     \
        [[nodiscard]] int Decode(const char* in, int inLength) override;                           \
    }

QUOR_DECLARE_RECORD_DECODER(CPlayerListItemDecoder, CQuorPlayerListItem);
QUOR_DECLARE_RECORD_DECODER(CGroupListItemDecoder, CQuorGroupListItem);
QUOR_DECLARE_RECORD_DECODER(CShopItemDataDecoder, CQuorShopItemData);
QUOR_DECLARE_RECORD_DECODER(CShopGroupDataDecoder, CQuorShopGroupData);
QUOR_DECLARE_RECORD_DECODER(CItemDataDecoder, CQuorItemData);
QUOR_DECLARE_RECORD_DECODER(CBuyItemPlayerInfoDecoder, CQuorBuyItemPlayerInfo);
QUOR_DECLARE_RECORD_DECODER(CLanguageInfoDecoder, CQuorLanguageInfo);
QUOR_DECLARE_RECORD_DECODER(CAchievementInfoDecoder, CQuorAchievementInfo);
QUOR_DECLARE_RECORD_DECODER(CASN1UserTournamentScores, CQuorUserTournamentScores);

#undef QUOR_DECLARE_RECORD_DECODER

using CASN1_PlayerListItemList =
    CASN1_SequenceOf<CPlayerListItemDecoder, CQuorPlayerListItem, 0x30>;
using CASN1_GroupListItemList = CASN1_SequenceOf<CGroupListItemDecoder, CQuorGroupListItem, 0x30>;
using CASN1_ShopItemDataList = CASN1_SequenceOf<CShopItemDataDecoder, CQuorShopItemData, 0x30>;
using CASN1_ShopGroupDataList = CASN1_SequenceOf<CShopGroupDataDecoder, CQuorShopGroupData, 0x30>;
using CASN1_ItemDataList = CASN1_SequenceOf<CItemDataDecoder, CQuorItemData, 0x30>;
using CASN1_BuyItemPlayerInfoList =
    CASN1_SequenceOf<CBuyItemPlayerInfoDecoder, CQuorBuyItemPlayerInfo, 0x30>;
using CASN1_LanguageInfoList = CASN1_SequenceOf<CLanguageInfoDecoder, CQuorLanguageInfo, 0x30>;
using CASN1_AchievementInfoList =
    CASN1_SequenceOf<CAchievementInfoDecoder, CQuorAchievementInfo, 0x30>;
// The score arrays belong to their records, so a list read again (a message may carry the
// field twice) frees those of the earlier reading before it empties the array.
class CASN1_TournamentScoresList
    : public CASN1_SequenceOf<CASN1UserTournamentScores, CQuorUserTournamentScores, 0x30> {
public:
    using CASN1_SequenceOf::CASN1_SequenceOf;

    int Decode(const char* in, int inLength) override
    {
        FreeTournamentScores(*m_items);
        return CASN1_SequenceOf::Decode(in, inLength);
    }
};

// The lobby's and a room's player list, and the list of match results: a length, then the
// records, each after an optional 30 and read by element number as the peers have always
// written them (an element of no known number moves one octet on; a player's element 7
// sets its flag and ends the record). The records are appended; Encode writes an empty
// list.
class CASN1_LobbyPlayerList : public CASN1_Field {
public:
    explicit CASN1_LobbyPlayerList(CQuorLobbyPlayerItemArray* players) : m_players(players) {}
    int Encode(char* out, int room) override;
    // The list's octets; a record whose length passes the list ends the list there.
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    CQuorLobbyPlayerItemArray* m_players;
};

class CASN1_MatchResultList : public CASN1_Field {
public:
    explicit CASN1_MatchResultList(CQuorMatchResultArray* results) : m_results(results) {}
    int Encode(char* out, int room) override;
    // The list's octets, or 0 for a record whose length passes the list.
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    CQuorMatchResultArray* m_results;
};
