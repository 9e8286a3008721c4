#pragma once
// Raw primitives of the protocol's BER subset: identifiers, definite lengths and integers
// on plain buffers. Every reader is told how many octets it may look at and never reads
// past them; writers accept a null output to measure only.
#include <cstdint>

// Results of the length readers besides a count of octets.
enum : int {
    BER_INCOMPLETE = -1, // the octets that would decide are not all there yet
    BER_INVALID = -2,    // the octets can never form a valid length
};

// Identifier size of a message: 2 when the first octet is 0xBF, else 1; 0 when avail < 1 or
// for a tag of 128 or more (0xBF and an octet with its top bit set), which the protocol
// never carries.
[[nodiscard]] int BerTagSize(const char* message, int avail);
// Message tag: the octet after 0xBF, else the first octet's low five bits; -1 when the
// identifier is not all within avail octets or is refused by BerTagSize.
[[nodiscard]] int BerReadTag(const char* message, int avail);
// Definite length octets: returns their number and stores the length, BER_INCOMPLETE when
// they run past limit, BER_INVALID for a length of 2^31 or more or more than four octets.
[[nodiscard]] int BerReadLength(const char* in, int* length, int limit);
// Size of the whole message (identifier, length octets, content) once its identifier and
// length octets are within available; BER_INCOMPLETE before, BER_INVALID for a length
// that cannot be or a refused identifier.
[[nodiscard]] int BerTotalLength(const char* message, int available);
// Count octet and a 32-bit integer (sign-extended for counts 1 to 3). Returns count + 1,
// or 0 when the integer does not fit in avail octets (value untouched).
[[nodiscard]] int BerReadInt(const char* in, int avail, int* value);
// Count octet and up to 64 bits, right-aligned without sign extension; count + 1 or 0.
[[nodiscard]] int BerReadInt64(const char* in, int avail, int64_t* value);
// Writers: return the octets written (or needed, with a null out).
int BerWriteInt(char* out, int value);
int BerWriteInt64(char* out, int64_t value);
int BerWriteLength(char* out, int length);
int BerWriteSmallInt(char* out, int value);
// Keep-alive (QUOR_MSG_KEEP_ALIVE): TE_OK with the integer stored, TE_ERR_MALFORMED for
// another tag or a malformed message.
[[nodiscard]] int BerReadKeepAlive(const char* message, int avail, int* value);
// A record of up to six integer elements [0]..[5] {year, month, day, hour, minute,
// second}: 1 with used = length octets + content, 4 when it does not fit in avail.
[[nodiscard]] int BerReadDateTime(const char* record, int avail, int* six, int* used);
// 1 when a is later, -1 when earlier, 0 when equal, from the year down.
int BerCompareDateTime(const int* a, const int* b);
