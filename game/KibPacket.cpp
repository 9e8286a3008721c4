/*
 * Turns orders and clock messages into fixed-size byte packets and back. Numbers go byte by byte
 * through Put32 and Get32, so the layout does not depend on the device's byte order; the decoders
 * check a packet before they write any output.
 */
#include "game/KibPacket.h"

#include "engine/runtime/TorvelTypes.h"

namespace {
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

void CKibPacket::EncodeOrder(const CKibOrderPacket& o, uint8_t out[KIB_ORDER_PACKET_SIZE])
{
    out[0] = KIB_PACKET_ORDER;
    out[1] = uint8_t(int8_t(o.kind));
    out[2] = uint8_t(int8_t(o.lane));
    out[3] = uint8_t(int8_t(o.side));
    Put32(out + 4, o.time);
    Put32(out + 8, o.delay);
    Put32(out + 12, uint32_t(o.argument));
    // The last four bytes are sent as zero, and DecodeOrder does not look at them.
    Put32(out + 16, 0);
}

int CKibPacket::DecodeOrder(const uint8_t* bytes, size_t size, CKibOrderPacket* o)
{
    if (!bytes || !o || size != KIB_ORDER_PACKET_SIZE || bytes[0] != KIB_PACKET_ORDER)
        return TE_ERR_MALFORMED;
    o->kind = int8_t(bytes[1]);
    o->lane = int8_t(bytes[2]);
    o->side = int8_t(bytes[3]);
    o->time = Get32(bytes + 4);
    o->delay = Get32(bytes + 8);
    o->argument = int32_t(Get32(bytes + 12));
    return TE_OK;
}

void CKibPacket::EncodeClock(int kind, uint32_t time, uint8_t out[KIB_CLOCK_PACKET_SIZE])
{
    // Low byte first puts the kind in byte 0, as in an order packet: 0x20 becomes 20 00 00 00.
    // DecodeClock checks all four bytes.
    Put32(out, uint32_t(kind));
    Put32(out + 4, time);
}

int CKibPacket::DecodeClock(const uint8_t* bytes, size_t size, int* kind, uint32_t* time)
{
    if (!bytes || !kind || !time || size != KIB_CLOCK_PACKET_SIZE) return TE_ERR_MALFORMED;
    const uint32_t k = Get32(bytes);
    if (k != KIB_PACKET_CLOCK_REQUEST && k != KIB_PACKET_CLOCK_ANSWER) return TE_ERR_MALFORMED;
    *kind = int(k);
    *time = Get32(bytes + 4);
    return TE_OK;
}
