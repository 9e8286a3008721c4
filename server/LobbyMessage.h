/*
 * Gathers encoded elements in m_out through chained calls, each appending identifier, length and
 * content. Message wraps them under a tag, and Record wraps them as one item whose bytes can be
 * joined with others and passed to List. Elements go out in the order of the calls.
 */
#pragma once
// Builds the protocol's messages octet by octet, independently of the client's codec: a
// message identifier, a definite length and elements 0x80 | n (0xA0 | n for constructed
// ones), with minimal two's-complement integers.
#include <cstdint>
#include <string>

class CLobbyMessage {
public:
    // Below 128 the length is its own octet. Above, the first octet counts those that follow,
    // highest first: 300 gives 82 01 2C.
    static std::string Length(size_t n)
    {
        std::string out;
        if (n < 0x80) {
            out.push_back(static_cast<char>(n));
            return out;
        }
        std::string digits;
        while (n > 0) {
            digits.insert(digits.begin(), static_cast<char>(n & 0xFF));
            n >>= 8;
        }
        out.push_back(static_cast<char>(0x80 | digits.size()));
        return out + digits;
    }
    static std::string IntOctets(int64_t v)
    {
        std::string out;
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
        // Drops a leading octet only while the next one's top bit still gives the same sign: 5
        // becomes 05, 128 stays 00 80, and -1 becomes FF. One octet always remains, so 0 is 00.
        while (out.size() > 1) {
            unsigned char a = static_cast<unsigned char>(out[0]);
            unsigned char b = static_cast<unsigned char>(out[1]);
            if ((a == 0 && !(b & 0x80)) || (a == 0xFF && (b & 0x80)))
                out.erase(0, 1);
            else
                break;
        }
        return out;
    }
    // A universal SEQUENCE record of the fields built so far.
    static std::string Record(const CLobbyMessage& fields)
    {
        std::string out(1, '\x30');
        out += Length(fields.Content().size());
        out += fields.Content();
        return out;
    }

    CLobbyMessage& Int(int n, int64_t v) { return Prim(n, IntOctets(v)); }
    CLobbyMessage& Str(int n, const std::string& s) { return Prim(n, s); }
    // n must stay below 32, or it would reach the 0x20 bit that marks a constructed element.
    CLobbyMessage& Prim(int n, const std::string& content)
    {
        m_out.push_back(static_cast<char>(0x80 | n));
        m_out += Length(content.size()) + content;
        return *this;
    }
    CLobbyMessage& List(int n, const std::string& content)
    {
        m_out.push_back(static_cast<char>(0xA0 | n));
        m_out += Length(content.size()) + content;
        return *this;
    }
    // Int(0, 5) under tag 3 gives A3 03 80 01 05. Tag 31 and above takes a second octet, since
    // five set bits announce the long form: tag 40 starts BF 28.
    std::string Message(int tag) const
    {
        std::string id;
        if (tag <= 30) {
            id.push_back(static_cast<char>(0xA0 | tag));
        } else {
            id.push_back(static_cast<char>(0xBF));
            id.push_back(static_cast<char>(tag));
        }
        return id + Length(m_out.size()) + m_out;
    }
    const std::string& Content() const { return m_out; }

private:
    std::string m_out;
};
