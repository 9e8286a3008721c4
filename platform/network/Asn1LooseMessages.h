#pragma once
// Small messages written and read from loose fields, without a message class. Writers take
// a binding record of pointers (the tag's variable first, except for the match end) and
// follow the field rule: room 0 measures, a room too small writes nothing and gives 0.
// Readers read in fixed order and return the octets consumed; a message of another tag
// gives the identifier's size and is not read further.
#include <cstdint>

#include "engine/runtime/TorvelString.h"
#include "platform/network/QuorListItems.h"

struct CAsn1TagBinding {
    int* tag;
};
struct CAsn1IntBinding {
    int* tag;
    int* value;
};
struct CAsn1TwoIntBinding {
    int* tag;
    int* value0;
    int* value1;
};
struct CAsn1ThreeIntBinding {
    int* tag;
    int* value0;
    int* value1;
    int* value2;
};
struct CAsn1Int64Binding {
    int* tag;
    int64_t* value;
};
struct CAsn1MatchEndBinding {
    int64_t* roomId;
    int* flag;
    int* value;
};

int Asn1WriteEmptyMessage(const CAsn1TagBinding& b, char* out, int room);
int Asn1WriteIntMessage(const CAsn1IntBinding& b, char* out, int room);
int Asn1WriteTwoIntMessage(const CAsn1TwoIntBinding& b, char* out, int room);
int Asn1WriteThreeIntMessage(const CAsn1ThreeIntBinding& b, char* out, int room);
int Asn1WriteInt64Message(const CAsn1Int64Binding& b, char* out, int room);
// Tag 70: [0] room id, [1] flag, [4] value (the third element carries the number 4).
int Asn1WriteMatchEnd(const CAsn1MatchEndBinding& b, char* out, int room);

// The tag read is stored through the binding's tag pointer.
[[nodiscard]] int Asn1ReadEmptyMessage(const CAsn1TagBinding& b, const char* in, int inLength);
[[nodiscard]] int Asn1ReadIntMessage(const CAsn1IntBinding& b, const char* in, int inLength);
[[nodiscard]] int Asn1ReadTwoIntMessage(const CAsn1TwoIntBinding& b, const char* in, int inLength);
[[nodiscard]] int Asn1ReadThreeIntMessage(const CAsn1ThreeIntBinding& b, const char* in,
                                          int inLength);
[[nodiscard]] int Asn1ReadInt64Message(const CAsn1Int64Binding& b, const char* in, int inLength);

// Fixed-order readers of whole server messages. A byte array is read into a buffer that
// the read allocates (the binding's buffer pointer starts null; the caller frees it with
// delete[]); a list empties its array first.
struct CAsn1DataFileListBinding {
    CQuorItemDataArray* packs;
};
struct CAsn1DataFileChunkBinding {
    int* packId;
    int* offset;
    char** chunk;
    int* chunkLength;
    int* remaining;
};
struct CAsn1ShopGroupsBinding {
    int* value;
    CQuorShopGroupArray* groups;
};
struct CAsn1ShopItemsBinding {
    int* listKind;
    int* value;
    CQuorShopItemDataArray* items;
};
struct CAsn1ShopItemIconBinding {
    int* itemId;
    int* kind;
    char** image;
    int* imageLength;
};
struct CAsn1BuyItemOptionsBinding {
    CAsn1BuyItemOptionsBinding(int* v0, int* v1, CTorvelString* err,
                               CQuorBuyItemPlayerInfoArray* opts)
        : value0(v0), value1(v1), error(err), options(opts)
    {
        options->SetSize(0);
    }
    int* value0;
    int* value1;
    CTorvelString* error;
    CQuorBuyItemPlayerInfoArray* options;
};

[[nodiscard]] int Asn1ReadDataFileList(const CAsn1DataFileListBinding& b, const char* in,
                                       int inLength); // tag 87
[[nodiscard]] int Asn1ReadDataFileChunk(const CAsn1DataFileChunkBinding& b, const char* in,
                                        int inLength); // tag 89
[[nodiscard]] int Asn1ReadShopGroups(const CAsn1ShopGroupsBinding& b, const char* in,
                                     int inLength); // tag 93
[[nodiscard]] int Asn1ReadShopItems(const CAsn1ShopItemsBinding& b, const char* in,
                                    int inLength); // tag 97
[[nodiscard]] int Asn1ReadShopItemIcon(const CAsn1ShopItemIconBinding& b, const char* in,
                                       int inLength); // tag 100
[[nodiscard]] int Asn1ReadBuyItemOptions(const CAsn1BuyItemOptionsBinding& b, const char* in,
                                         int inLength); // tag 103
