#pragma once
// Protocol fields bound to the caller's variables. Encode(out, room): room 0 measures,
// a room too small writes nothing and gives 0, else the octets written. Decode(in,
// inLength): the octets consumed, or 0 when the field does not fit in inLength (nothing
// is ever read beyond it). A field's encoding excludes its element identifier.
#include <cstdint>

#include "engine/runtime/TorvelString.h"

class CASN1_Field {
public:
    virtual ~CASN1_Field() = default;
    virtual int Encode(char* out, int room) = 0;
    [[nodiscard]] virtual int Decode(const char* in, int inLength) = 0;

    // Writes the length octets when room > 0; returns their number either way.
    static int EncodeLength(char* out, int room, int length);
    // Returns the number of length octets and stores the length, or 0 when they do not
    // fit in inLength or cannot form a length.
    [[nodiscard]] static int DecodeLength(const char* in, int inLength, int* length);
    // As DecodeLength, and 0 as well when the content of that length does not fit.
    [[nodiscard]] static int DecodeContent(const char* in, int inLength, int* length);
};

class CASN1_IntField : public CASN1_Field {
public:
    explicit CASN1_IntField(int* value) : m_value(value) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    int* m_value;
};

class CASN1_LongIntField : public CASN1_Field {
public:
    explicit CASN1_LongIntField(int64_t* value) : m_value(value) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    int64_t* m_value;
};

class CASN1_StringField : public CASN1_Field {
public:
    explicit CASN1_StringField(CTorvelString* value) : m_value(value) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    CTorvelString* m_value;
};

// The length is in and out: on Decode the capacity of a buffer the caller already holds
// (a null buffer of up to 1 MiB is allocated, freed by the caller with delete[]), after it
// the octets read, or -1 when the array was skipped.
class CASN1_ByteArrayField : public CASN1_Field {
public:
    static const int kMaxAllocation = 1048576;
    CASN1_ByteArrayField(char** buffer, int* length) : m_buffer(buffer), m_length(length) {}
    // A block the read allocates may be as large as maxAllocation.
    CASN1_ByteArrayField(char** buffer, int* length, int maxAllocation)
        : m_buffer(buffer), m_length(length), m_maxAllocation(maxAllocation)
    {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    char** m_buffer;
    int* m_length;
    int m_maxAllocation = kMaxAllocation;
};

// An integer read as a flag: any number but 0 is stored as 1.
class CASN1_FlagField : public CASN1_Field {
public:
    explicit CASN1_FlagField(int* flag) : m_flag(flag) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    int* m_flag;
};

// A string holding a date as "%d.%d.%d %d:%d:%d" (day, month, year, hour, minute, second),
// read into {year, month, day, hour, minute, second}; the numbers the text lacks are left
// as they were. Read only: Encode writes an empty string.
class CASN1_DateTextField : public CASN1_Field {
public:
    explicit CASN1_DateTextField(int* six) : m_six(six) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;
    // The numbers found in the text.
    static int Parse(const CTorvelString& text, int* six);

private:
    int* m_six;
};

// An identifier: class 0xA0 for a message, 0x80 for an element, 0xFF on Decode for any
// class (the stored number then carries the class octet's top three bits in bits 29-31).
class CASN1_TagField : public CASN1_Field {
public:
    CASN1_TagField(int* number, uint8_t tagClass) : m_number(number), m_class(tagClass) {}
    explicit CASN1_TagField(int* number) : m_number(number), m_class(0x80) {}
    int Encode(char* out, int room) override;
    [[nodiscard]] int Decode(const char* in, int inLength) override;

private:
    int* m_number;
    uint8_t m_class;
};
