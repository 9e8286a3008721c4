#pragma once
// An ordered list of fields, each behind the element identifier 0x80 | position, and the
// message that adds its type as the identifier in front.
#include "engine/runtime/TorvelPtrArray.h"
#include "platform/network/ASN1_Field.h"

class CSocketEngine;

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

    int FieldCount() const;

protected:
    CASN1_Field* FieldAt(int index) const;

private:
    int ContentSize();

    CTorvelPtrArray m_fields;
};

class CASN1_Message : public CASN1_Sequence {
public:
    explicit CASN1_Message(int type) : m_type(type) {}
    int Encode(char* out, int room) override;
    // 0 for another type, a cut-off identifier or content longer than the input.
    [[nodiscard]] int Decode(const char* in, int inLength) override;
    // Encodes into one block of the exact size and hands it to the engine: TE_OK, or
    // TE_ERR_MEMORY when
    // the block cannot be allocated.
    [[nodiscard]] int Send(CSocketEngine* engine);

    int Type() const { return m_type; }

private:
    int m_type;
};
