#pragma once
// Reads fields in a fixed order whatever their element numbers: each field after an
// identifier of the named class (an identifier of another class is left in place and the
// field read from there), never past the end it was given.
#include "platform/network/ASN1_Field.h"

class CASN1_FixedReader {
public:
    CASN1_FixedReader(const char* in, int end) : m_in(in), m_pos(0), m_end(end > 0 ? end : 0) {}

    // Reads a message identifier of class 0xA0 and its length octets. False when the
    // tag is another one (Position() is then the identifier's size) or the message is
    // cut off; afterwards the end is the end of the message's content.
    bool OpenMessage(int tag);
    // Reads an element identifier of the class, then the field; the octets consumed. The
    // result may go unread: a field that does not read keeps its value, and Position()
    // says what was consumed.
    int Read(CASN1_Field& field, uint8_t elementClass = 0x80);
    // Reads the identifier (class 0xA0) and the length of a nested record, points inner
    // at its content and moves past it; false when the record does not fit.
    bool Nested(CASN1_FixedReader* inner);

    int Position() const { return m_pos; }
    int End() const { return m_end; }

private:
    int Identifier(uint8_t elementClass);

    const char* m_in;
    int m_pos;
    int m_end;
};
