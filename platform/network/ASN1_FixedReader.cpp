/*
 * Walks one buffer with a position that only moves forward. OpenMessage comes first for a whole
 * message and narrows the end to its content; a reader filled by Nested already starts at content.
 */
#include "platform/network/ASN1_FixedReader.h"

bool CASN1_FixedReader::OpenMessage(int tag)
{
    int number = -1;
    CASN1_TagField identifier(&number, 0xA0);
    int used = identifier.Decode(m_in, m_end);
    m_pos = used;
    if (used == 0 || number != tag) return false;
    int length = 0;
    int l = CASN1_Field::DecodeLength(m_in + m_pos, m_end - m_pos, &length);
    // A length beyond the input leaves the position after the identifier.
    if (l == 0 || length > m_end - m_pos - l) return false;
    m_pos += l;
    m_end = m_pos + length;
    return true;
}

int CASN1_FixedReader::Identifier(uint8_t elementClass)
{
    int number = -1;
    CASN1_TagField identifier(&number, elementClass);
    int used = identifier.Decode(m_in + m_pos, m_end - m_pos);
    m_pos += used;
    return used;
}

int CASN1_FixedReader::Read(CASN1_Field& field, uint8_t elementClass)
{
    int start = m_pos;
    Identifier(elementClass);
    // A field that fails adds 0, so the next Read starts at its octets, just past the identifier.
    if (m_pos < m_end) m_pos += field.Decode(m_in + m_pos, m_end - m_pos);
    return m_pos - start;
}

bool CASN1_FixedReader::Nested(CASN1_FixedReader* inner)
{
    Identifier(0xA0);
    int length = 0;
    int l = CASN1_Field::DecodeLength(m_in + m_pos, m_end - m_pos, &length);
    if (l == 0 || length > m_end - m_pos - l) {
        *inner = CASN1_FixedReader(m_in + m_pos, 0);
        return false;
    }
    *inner = CASN1_FixedReader(m_in + m_pos + l, length);
    m_pos += l + length;
    return true;
}
