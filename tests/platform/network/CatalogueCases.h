/*
 * Builds test messages from a table: each row pairs a message tag with a factory that binds a new
 * message to the fields of one CatalogueVars object. A user constructs the variables from a seed,
 * calls a row's factory and gets a message that works on those fields, so the variables must
 * outlive it. Factories return a plain new pointer, which the caller has to delete. Rows share
 * slots such as s[0] and i[0], so messages that must not affect one another need variables of
 * their own.
 */
#pragma once
// Every catalogued message class, each made over one set of variables: shared by the
// round-trip test and the fuzz target of the message readers.
#include <functional>

#include "platform/network/ASN1Messages.h"

// One variable of every kind a message binds, in as many slots as the widest message.
struct CatalogueVars {
    int i[8] = {};
    int64_t l = 0;
    CTorvelString s[8];
    // The constructor leaves this null with length 0 for every seed. The destructor does not
    // release it, so a user that lets it point to an array keeps that duty.
    char* bytes = nullptr;
    int bytesLength = 0;
    CTorvelIntArray ints;
    CTorvelStringArray strings;
    CQuorTournamentScoresArray scores;
    CQuorAchievementInfoArray achievements;
    CQuorPlayerListItemArray players;
    CQuorGroupListItemArray groups;
    CQuorLanguageInfoArray languages;
    CQuorShopItemDataArray shopItems;

    // Seed 0 gives empty texts and lists; a positive seed fills every text slot and puts seed
    // items in each list. The seed must not exceed 8, because strings takes its items from the
    // eight slots of s.
    explicit CatalogueVars(int seed)
    {
        for (int k = 0; k < 8; ++k) {
            // The step of 37 keeps the slots apart, so two swapped fields show up. Seed 0 starts
            // at -50, -13, 24 and covers negative numbers; seed 3 starts at 250, 287, 324.
            i[k] = seed * 100 + k * 37 - 50;
            // The two last characters take two and three octets in UTF-8, so octet count and
            // character count differ.
            if (seed) s[k].Format(L"text %d \u00E9\u20AC", seed * 10 + k);
        }
        // From seed 1 upwards the value passes 32 bits: seed 1 gives 4294967373, which would
        // shrink to 77 if cut to an int.
        l = 4294967296LL * seed + 77;
        for (int k = 0; k < seed; ++k) {
            // Gives -1, 299, 599 and so on, mixing a negative number with ones that need two
            // octets.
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
    // Score records read from a message hold heap arrays that the list does not free by itself.
    ~CatalogueVars() { FreeTournamentScores(scores); }
};

using CatalogueFactory = std::function<CASN1_Message*(CatalogueVars&)>;

struct CatalogueCase {
    int tag;
    CatalogueFactory make;
};

// The rows for 51, 3 and 28 use general classes that take the tag as an argument, so it stands
// there twice and both places must agree.
inline const CatalogueCase kCatalogue[] = {
    {2, [](CatalogueVars& v) { return new CASN1ConnectACK(&v.s[0], &v.i[0], &v.s[1], &v.i[1]); }},
    {10,
     [](CatalogueVars& v) {
         return new CASN1GetAchievementList(&v.i[0], &v.i[1], &v.i[2], &v.i[3]);
     }},
    {11,
     [](CatalogueVars& v) {
         return new CASN1AchievementList(&v.i[0], &v.i[1], &v.i[2], &v.achievements, &v.i[3]);
     }},
    {14, [](CatalogueVars& v) { return new CASN1GetTournamentScores(&v.ints, &v.i[0], &v.i[1]); }},
    {16,
     [](CatalogueVars& v) { return new CASN1TournamentScores(&v.strings, &v.scores, &v.i[0]); }},
    {17, [](CatalogueVars& v) { return new CASN1KeyValue(&v.s[0], &v.s[1]); }},
    {20,
     [](CatalogueVars& v) {
         return new CASN1PlayerList(&v.i[0], &v.i[1], &v.i[2], &v.players, &v.groups);
     }},
    {25, [](CatalogueVars& v) { return new CASN1GetKeyValue(&v.s[0]); }},
    {29, [](CatalogueVars& v) { return new CASN1AvailableLanguagesList(&v.languages); }},
    {30, [](CatalogueVars& v) { return new CASN1GetLanguagePack(&v.s[0], &v.s[1]); }},
    {31,
     [](CatalogueVars& v) {
         return new CASN1LanguagePack(&v.s[0], &v.s[1], &v.s[2], &v.i[0], &v.bytes, &v.bytesLength);
     }},
    {32, [](CatalogueVars& v) { return new CASN1GetThemePack(&v.s[0]); }},
    {33,
     [](CatalogueVars& v) {
         return new CASN1ThemePack(&v.s[0], &v.s[1], &v.bytes, &v.bytesLength);
     }},
    {37, [](CatalogueVars& v) { return new CASN1ChangeLanguageMessage(&v.s[0]); }},
    {39,
     [](CatalogueVars& v) {
         return new CASN1ChallengeReceived(&v.l, &v.i[0], &v.s[0], &v.s[1], &v.i[1], &v.i[2]);
     }},
    {45, [](CatalogueVars& v) { return new CASN1Notification(&v.i[0], &v.s[0], &v.i[1]); }},
    {46,
     [](CatalogueVars& v) {
         return new CASN1GameReady(&v.i[0], &v.l, &v.i[1], &v.i[2], &v.i[3], &v.i[4], &v.s[0]);
     }},
    {52,
     [](CatalogueVars& v) {
         return new CASN1ImageAndLink(&v.s[0], &v.bytes, &v.bytesLength, &v.s[1], &v.s[2], &v.s[3]);
     }},
    {64, [](CatalogueVars& v) { return new CASN1ChatMessage(&v.i[0], &v.s[0], &v.i[1]); }},
    {76, [](CatalogueVars& v) { return new CASN1BlockUser(&v.i[0], &v.i[1]); }},
    {80,
     [](CatalogueVars& v) {
         return new CASN1AdvertisementInfo(&v.s[0], &v.s[1], &v.bytes, &v.bytesLength, &v.i[0],
                                           &v.i[1], &v.ints, &v.s[2], &v.i[2], &v.s[3], &v.s[4]);
     }},
    {99, [](CatalogueVars& v) { return new CASN1GetShopItemImage(&v.ints, &v.i[0]); }},
    {104, [](CatalogueVars& v) { return new CASN1ConfirmBuyItem(&v.i[0], &v.i[1], &v.ints); }},
    {105,
     [](CatalogueVars& v) { return new CASN1ConfirmBuyItemResponse(&v.i[0], &v.i[1], &v.s[0]); }},
    {106,
     [](CatalogueVars& v) {
         return new CASN1UpdateItemStateResponse(&v.i[0], &v.i[1], &v.s[0], &v.i[2]);
     }},
    {107, [](CatalogueVars& v) { return new CASN1ConfirmUserName(&v.s[0]); }},
    {108, [](CatalogueVars& v) { return new CASN1ConfirmUserNameACK(&v.i[0], &v.s[0]); }},
    {109,
     [](CatalogueVars& v) {
         return new CASN1ConfirmEmail(&v.s[0], &v.s[1], &v.s[2], &v.i[0], &v.s[3], &v.s[4]);
     }},
    {110, [](CatalogueVars& v) { return new CASN1ConfirmEmailACK(&v.i[0], &v.s[0]); }},
    {111,
     [](CatalogueVars& v) {
         return new CASN1ExternalLogin(&v.i[0], &v.s[0], &v.s[1], &v.s[2], &v.s[3]);
     }},
    {114,
     [](CatalogueVars& v) { return new CASN1PlayerGiftItems(&v.i[0], &v.s[0], &v.shopItems); }},
    {115,
     [](CatalogueVars& v) { return new CASN1ConfirmBuyPlayerItems(&v.i[0], &v.i[1], &v.ints); }},
    {116,
     [](CatalogueVars& v) {
         return new CASN1ConfirmBuyPlayerItemsResponse(&v.i[0], &v.i[1], &v.s[0]);
     }},
    {51, [](CatalogueVars& v) { return new CASN1String2Message(51, &v.s[0], &v.s[1]); }},
    {3, [](CatalogueVars& v) { return new CASN1StringMessage(3, &v.s[0]); }},
    {28, [](CatalogueVars&) { return new CASN1_Message(28); }},
};
