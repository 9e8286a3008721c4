#pragma once
// An ordered list of fields, each behind the element identifier 0x80 | position, and the
// message that adds its type as the identifier in front.
#include <cstdint>

#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/network/ASN1_Field.h"

class CSocketEngine;

// How an element goes on the wire besides its field's octets, for the wire forms that are
// not one element per position: another element number, a constructed identifier (0xA0
// for a list of integers), an element written only while a bound number is at least a
// least value, and an element that may be missing at the end of a strict reading.
struct CASN1_ElementForm {
    int number = -1; // -1: the field's position
    uint8_t idClass = 0x80;
    const int* guard = nullptr;
    int least = 0;
    bool optional = false;
};

class CASN1_Sequence : public CASN1_Field {
public:
    CASN1_Sequence() = default;
    CASN1_Sequence(const CASN1_Sequence&) = delete;
    CASN1_Sequence& operator=(const CASN1_Sequence&) = delete;
    ~CASN1_Sequence() override;
    int Encode(char* out, int room) override;
    // Reads the elements in any order and subset. Ends with 0 at an element number
    // without a field or at an element whose field fails; the fields read before keep
    // their new values.
    [[nodiscard]] int Decode(const char* in, int inLength) override;
    // Appends the field (element number = fields before it) and takes ownership.
    virtual void AddField(CASN1_Field* field);
    // Appends the field with its wire form and takes ownership.
    void AddElement(CASN1_Field* field, const CASN1_ElementForm& form);

    int FieldCount() const;

protected:
    CASN1_Field* FieldAt(int index) const;
    const CASN1_ElementForm& FormAt(int index) const;
    // The element number of the field at index.
    int NumberAt(int index) const;
    bool Written(int index) const;

private:
    int ContentSize();

    CTorvelPtrArrayOf<CASN1_Field> m_fields;
    CTorvelArray<CASN1_ElementForm> m_forms;
};

// How a message reads its elements.
enum class CASN1_Reading {
    // By element number, in any order and subset (the catalogue's rule).
    kByNumber,
    // In field order whatever the numbers, each after an identifier of its class; a field
    // that does not read keeps its value and the next one is read from there. The result is
    // what was consumed, also for a message cut short (the identifier's size alone for
    // another type).
    kFixedOrder,
    // In field order whatever the numbers; every element that is not optional must be there
    // and read, else the result is 0.
    kPositional,
    // As kPositional, and each element must carry its own number: an optional element of
    // another number is not read.
    kNumbered,
};

class CASN1_Message : public CASN1_Sequence {
public:
    explicit CASN1_Message(int type, CASN1_Reading reading = CASN1_Reading::kByNumber)
        : m_type(type), m_reading(reading)
    {}
    int Encode(char* out, int room) override;
    // 0 for another type, a cut-off identifier or content longer than the input.
    [[nodiscard]] int Decode(const char* in, int inLength) override;
    // Encodes into one block of the exact size and hands it to the engine: TE_OK, or
    // TE_ERR_MEMORY when
    // the block cannot be allocated.
    [[nodiscard]] int Send(CSocketEngine* engine);

    int Type() const { return m_type; }

private:
    int DecodeFixedOrder(const char* in, int inLength);
    int DecodeStrict(const char* in, int inLength);

    int m_type;
    CASN1_Reading m_reading;
};
