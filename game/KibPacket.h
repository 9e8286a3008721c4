#pragma once
// The peer packets of an online match, little-endian, the first byte telling the kind.
#include <cstddef>
#include <cstdint>

enum : int {
    KIB_PACKET_ORDER = 0x10,
    KIB_PACKET_CLOCK_REQUEST = 0x20,
    KIB_PACKET_CLOCK_ANSWER = 0x40,
    KIB_ORDER_PACKET_SIZE = 20,
    KIB_CLOCK_PACKET_SIZE = 8,
};

// One order: a unit (kinds 1..3), a booster (4..6) or a plasma fill (9).
struct CKibOrderPacket {
    int kind = 0;
    int lane = 0;
    int side = 0;
    uint32_t time = 0;  // when the command takes effect, on the sender's match clock
    uint32_t delay = 0; // time - delay is the moment of the order
    int argument = 0;   // the unit's object id, else the order kind
};

class CKibPacket {
public:
    static void EncodeOrder(const CKibOrderPacket& order, uint8_t out[KIB_ORDER_PACKET_SIZE]);
    // TE_OK, or TE_ERR_MALFORMED for anything but a whole order packet.
    [[nodiscard]] static int DecodeOrder(const uint8_t* bytes, size_t size, CKibOrderPacket* order);

    // kind is KIB_PACKET_CLOCK_REQUEST or KIB_PACKET_CLOCK_ANSWER.
    static void EncodeClock(int kind, uint32_t time, uint8_t out[KIB_CLOCK_PACKET_SIZE]);
    [[nodiscard]] static int DecodeClock(const uint8_t* bytes, size_t size, int* kind,
                                         uint32_t* time);
};
