// The message catalogue: the octets the peers expect, and every message class reading back
// what it wrote.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/network/ASN1Messages.h"
#include "tests/platform/network/Octets.h"

namespace {

std::string Encode(CASN1_Message& m)
{
    int size = m.Encode(nullptr, 0);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(m.Encode(out.data(), size), size);
    return out;
}

// One variable of every kind a message binds, in as many slots as the widest message.
struct Vars {
    int i[8] = {};
    int64_t l = 0;
    CTorvelString s[8];
    char* bytes = nullptr;
    int bytesLength = 0;
    CTorvelArray<int> ints;
    CTorvelArray<CTorvelString> strings;
    CQuorTournamentScoresArray scores;
    CQuorAchievementInfoArray achievements;
    CQuorPlayerListItemArray players;
    CQuorGroupListItemArray groups;
    CQuorLanguageInfoArray languages;
    CQuorShopItemDataArray shopItems;

    explicit Vars(int seed)
    {
        for (int k = 0; k < 8; ++k) {
            i[k] = seed * 100 + k * 37 - 50;
            s[k].Format(L"text %d \u00E9\u20AC", seed * 10 + k);
        }
        l = 4294967296LL * seed + 77;
        for (int k = 0; k < seed; ++k) {
            ints.SetAt(k, k * 300 - 1);
            strings.SetAt(k, s[k]);
            // Record items carry no fields on the way out.
            scores.SetAt(k, CQuorUserTournamentScores());
            achievements.SetAt(k, CQuorAchievementInfo());
            players.SetAt(k, CQuorPlayerListItem());
            groups.SetAt(k, CQuorGroupListItem());
            languages.SetAt(k, CQuorLanguageInfo());
            shopItems.SetAt(k, CQuorShopItemData());
        }
    }
    ~Vars() { FreeTournamentScores(scores); }
};

using Factory = std::function<CASN1_Message*(Vars&)>;

TEST(Asn1Messages, EveryMessageReadsBackWhatItWrote)
{
    static char payload[] = {1, 2, 3, 4, 5};
    struct Case { int tag; Factory make; };
    const Case cases[] = {
        {2, [](Vars& v) { return new CASN1ConnectACK(&v.s[0], &v.i[0], &v.s[1], &v.i[1]); }},
        {10, [](Vars& v) { return new CASN1GetAchievementList(&v.i[0], &v.i[1], &v.i[2], &v.i[3]); }},
        {11, [](Vars& v) { return new CASN1AchievementList(&v.i[0], &v.i[1], &v.i[2], &v.achievements, &v.i[3]); }},
        {14, [](Vars& v) { return new CASN1GetTournamentScores(&v.ints, &v.i[0], &v.i[1]); }},
        {16, [](Vars& v) { return new CASN1TournamentScores(&v.strings, &v.scores, &v.i[0]); }},
        {17, [](Vars& v) { return new CASN1KeyValue(&v.s[0], &v.s[1]); }},
        {20, [](Vars& v) { return new CASN1PlayerList(&v.i[0], &v.i[1], &v.i[2], &v.players, &v.groups); }},
        {25, [](Vars& v) { return new CASN1GetKeyValue(&v.s[0]); }},
        {29, [](Vars& v) { return new CASN1AvailableLanguagesList(&v.languages); }},
        {30, [](Vars& v) { return new CASN1GetLanguagePack(&v.s[0], &v.s[1]); }},
        {31, [](Vars& v) { return new CASN1LanguagePack(&v.s[0], &v.s[1], &v.s[2], &v.i[0], &v.bytes, &v.bytesLength); }},
        {32, [](Vars& v) { return new CASN1GetThemePack(&v.s[0]); }},
        {33, [](Vars& v) { return new CASN1ThemePack(&v.s[0], &v.s[1], &v.bytes, &v.bytesLength); }},
        {37, [](Vars& v) { return new CASN1ChangeLanguageMessage(&v.s[0]); }},
        {39, [](Vars& v) { return new CASN1ChallengeReceived(&v.l, &v.i[0], &v.s[0], &v.s[1], &v.i[1], &v.i[2]); }},
        {45, [](Vars& v) { return new CASN1Notification(&v.i[0], &v.s[0], &v.i[1]); }},
        {46, [](Vars& v) { return new CASN1GameReady(&v.i[0], &v.l, &v.i[1], &v.i[2], &v.i[3], &v.i[4], &v.s[0]); }},
        {52, [](Vars& v) { return new CASN1ImageAndLink(&v.s[0], &v.bytes, &v.bytesLength, &v.s[1], &v.s[2], &v.s[3]); }},
        {64, [](Vars& v) { return new CASN1ChatMessage(&v.i[0], &v.s[0], &v.i[1]); }},
        {76, [](Vars& v) { return new CASN1BlockUser(&v.i[0], &v.i[1]); }},
        {80, [](Vars& v) {
             return new CASN1AdvertisementInfo(&v.s[0], &v.s[1], &v.bytes, &v.bytesLength, &v.i[0], &v.i[1], &v.ints,
                                               &v.s[2], &v.i[2], &v.s[3], &v.s[4]);
         }},
        {99, [](Vars& v) { return new CASN1GetShopItemImage(&v.ints, &v.i[0]); }},
        {104, [](Vars& v) { return new CASN1ConfirmBuyItem(&v.i[0], &v.i[1], &v.ints); }},
        {105, [](Vars& v) { return new CASN1ConfirmBuyItemResponse(&v.i[0], &v.i[1], &v.s[0]); }},
        {106, [](Vars& v) { return new CASN1UpdateItemStateResponse(&v.i[0], &v.i[1], &v.s[0], &v.i[2]); }},
        {107, [](Vars& v) { return new CASN1ConfirmUserName(&v.s[0]); }},
        {108, [](Vars& v) { return new CASN1ConfirmUserNameACK(&v.i[0], &v.s[0]); }},
        {109, [](Vars& v) { return new CASN1ConfirmEmail(&v.s[0], &v.s[1], &v.s[2], &v.i[0], &v.s[3], &v.s[4]); }},
        {110, [](Vars& v) { return new CASN1ConfirmEmailACK(&v.i[0], &v.s[0]); }},
        {111, [](Vars& v) { return new CASN1ExternalLogin(&v.i[0], &v.s[0], &v.s[1], &v.s[2], &v.s[3]); }},
        {114, [](Vars& v) { return new CASN1PlayerGiftItems(&v.i[0], &v.s[0], &v.shopItems); }},
        {115, [](Vars& v) { return new CASN1ConfirmBuyPlayerItems(&v.i[0], &v.i[1], &v.ints); }},
        {116, [](Vars& v) { return new CASN1ConfirmBuyPlayerItemsResponse(&v.i[0], &v.i[1], &v.s[0]); }},
        {51, [](Vars& v) { return new CASN1String2Message(51, &v.s[0], &v.s[1]); }},
        {3, [](Vars& v) { return new CASN1StringMessage(3, &v.s[0]); }},
        {28, [](Vars&) { return new CASN1_Message(28); }},
    };
    for (const Case& c : cases) {
        Vars sent(3);
        sent.bytes = payload;
        sent.bytesLength = sizeof payload;
        CASN1_Message* out = c.make(sent);
        // Constructors that preset variables must not spoil the values to send.
        Vars fresh(3);
        sent.i[1] = fresh.i[1];
        sent.i[2] = fresh.i[2];
        sent.s[1] = fresh.s[1];
        EXPECT_EQ(out->Type(), c.tag);
        std::string wire = Encode(*out);
        delete out;

        Vars received(1);
        CASN1_Message* in = c.make(received);
        EXPECT_EQ(in->Decode(wire.data(), static_cast<int>(wire.size())), static_cast<int>(wire.size())) << c.tag;
        EXPECT_EQ(ToHex(Encode(*in)), ToHex(wire)) << c.tag;
        delete in;
        delete[] received.bytes;
        sent.bytes = nullptr;
    }
}

TEST(Asn1Messages, OctetsThePeersExpect)
{
    CASN1_Message languages(28);
    EXPECT_EQ(ToHex(Encode(languages)), "BC 00");

    CTorvelString key(u"guestLogin");
    CASN1GetKeyValue get(&key);
    EXPECT_EQ(ToHex(Encode(get)), "B9 0C 80 0A " + ToHex("guestLogin"));

    int one = 1, players = 2, flag = 0, own = 7, game = 3;
    int64_t room = 5;
    CTorvelString version(u"2.05");
    CASN1GameReady ready(&one, &room, &players, &flag, &own, &game, &version);
    EXPECT_EQ(ToHex(Encode(ready)),
              "BF 2E 18 80 01 01 81 01 05 82 01 02 83 01 00 84 01 07 85 01 03 86 04 " + ToHex("2.05"));

    CTorvelArray<int> ids;
    ids.SetAt(0, 4);
    ids.SetAt(1, 9);
    int mode = 2, scoreFlag = 1;
    CASN1GetTournamentScores scores(&ids, &mode, &scoreFlag);
    EXPECT_EQ(ToHex(Encode(scores)), "AE 0E 80 06 02 01 04 02 01 09 81 01 02 82 01 01");
}

TEST(Asn1Messages, ConnectAckLeavesAbsentElementsAtTheirPresets)
{
    struct Case { const char* hex; int result; int release; const char16_t* message; };
    const Case cases[] = {
        {"A2 08 80 00 81 01 01 82 01 58", 1, 0, u"X"},               // no [3]
        {"A2 03 81 01 02", 2, 0, u""},                               // only [1]
        {"A2 0B 80 00 81 01 01 82 01 58 83 01 07", 1, 7, u"X"},
    };
    for (const Case& c : cases) {
        std::string octets = Hex(c.hex);
        CTorvelString error, message(u"stale");
        int result = -1, release = 99;
        CASN1ConnectACK ack(&error, &result, &message, &release);
        ack.Decode(octets.data(), static_cast<int>(octets.size()));
        EXPECT_EQ(result, c.result) << c.hex;
        EXPECT_EQ(release, c.release);
        EXPECT_EQ(message.Compare(CTorvelString(c.message)), 0);
    }
}

TEST(Asn1Messages, ChatMessageSurvivesEveryCutOfItsOctets)
{
    int kind = 2, sender = 1234;
    CTorvelString text(u"Hello \u00E9\u20AC");
    CASN1ChatMessage out(&kind, &text, &sender);
    std::string wire = Encode(out);
    for (size_t cut = 0; cut < wire.size(); ++cut) {
        std::string piece = wire.substr(0, cut);
        int k = -1, s = -1;
        CTorvelString t;
        CASN1ChatMessage in(&k, &t, &s);
        EXPECT_EQ(in.Decode(piece.data(), static_cast<int>(piece.size())), 0) << cut;
    }
}

} // namespace
