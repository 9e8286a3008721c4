/*
 * Builds benchmark messages octet by octet, from the inside out. A record is filled first and
 * wrapped into a list, the list goes into the content, and Message then puts the outer tag and
 * length in front, because a BER length has to be known before its contents are written. The three
 * builders take no input, so repeated calls give equal octets and rates can be compared between
 * runs.
 */
#pragma once
// The messages the codec benchmarks measure, as the server writes them.
#include <string>

#include "platform/network/Ber.h"
#include "platform/network/ASN1SessionMessages.h"

const int kItems = 100;
// 22 characters that take 25 octets in UTF-8: the accented e needs two and the euro sign three.
const char16_t* const kChatText = u"good game, rematch? \u00E9\u20AC";

// Octets as the server writes them.
class Octets {
public:
    // The number must stay at 30 or below, since 31 in the low five bits announces a longer BER
    // identifier.
    Octets& Int(int number, int value)
    {
        char out[8];
        m_text.push_back(static_cast<char>(0x80 | number));
        m_text.append(out, static_cast<size_t>(BerWriteInt(out, value)));
        return *this;
    }
    // Encode runs twice, first without a buffer to learn the size and then into a string of that
    // size. The field works on a copy, so the caller's value can stay const.
    Octets& Text(int number, const CTorvelString& value)
    {
        CTorvelString copy = value;
        CASN1_StringField field(&copy);
        std::string out(static_cast<size_t>(field.Encode(nullptr, 0)), '\0');
        field.Encode(out.data(), static_cast<int>(out.size()));
        m_text.push_back(static_cast<char>(0x80 | number));
        m_text += out;
        return *this;
    }
    // An identifier octet, the length of the inner octets, then them.
    Octets& Wrap(int identifier, const Octets& inner)
    {
        char out[8];
        m_text.push_back(static_cast<char>(identifier));
        m_text.append(
            out, static_cast<size_t>(BerWriteLength(out, static_cast<int>(inner.m_text.size()))));
        m_text += inner.m_text;
        return *this;
    }
    Octets& Raw(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    // Tag 20 gives the single octet 0xB4, tag 97 gives 0xBF 0x61. The two-octet form holds for
    // tags up to 127.
    std::string Message(int tag) const
    {
        std::string head = tag <= 30 ? std::string(1, static_cast<char>(0xA0 | tag))
                                     : std::string("\xBF") + static_cast<char>(tag);
        char out[8];
        return head +
               std::string(
                   out, static_cast<size_t>(BerWriteLength(out, static_cast<int>(m_text.size())))) +
               m_text;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

inline CTorvelString Name(const wchar_t* format, int i)
{
    CTorvelString text;
    text.Format(format, i);
    return text;
}

inline std::string PlayerList()
{
    Octets players;
    for (int i = 0; i < kItems; ++i) {
        Octets nested, record;
        nested.Int(0, 1).Int(1, 2).Int(2, 3);
        record.Int(0, 1000 + i)
            .Text(1, Name(L"player_%d", i))
            .Text(2, u"Helsinki")
            .Text(3, u"")
            .Text(4, u"FI");
        record.Int(5, 0x11).Text(6, u"gg \u00E9\u20AC").Wrap(0xA7, nested);
        record.Int(8, i).Int(9, i / 2).Int(10, i / 3).Int(11, 40).Int(12, 7);
        players.Wrap(0x30, record);
    }
    Octets content;
    // The group list is empty, so 0xA4 is followed by a zero length.
    content.Int(0, kItems).Int(1, 0).Int(2, 1).Wrap(0xA3, players).Wrap(0xA4, Octets());
    return content.Message(20);
}

inline std::string LobbyPlayers()
{
    Octets players;
    for (int i = 0; i < kItems; ++i) {
        Octets record;
        record.Int(0, 1000 + i)
            .Text(1, Name(L"player_%d", i))
            .Text(2, u"second")
            .Text(3, u"31.12.2009 23:59:58");
        record.Int(4, i).Text(5, u"third");
        players.Wrap(0x30, record);
    }
    Octets content;
    content.Wrap(0x80, players).Int(1, 0).Int(2, kItems).Int(3, 1);
    return content.Message(8);
}

inline std::string ShopItems()
{
    Octets items;
    for (int i = 0; i < kItems; ++i) {
        Octets record;
        record.Int(0, i)
            .Text(1, Name(L"item %d", i))
            .Text(2, u"short")
            .Text(3, u"a longer description of the item");
        // Item 5 gets 45 in field 4 and 125 in field 12. PeerShopItems repeats this rule and must
        // change with it.
        for (int k = 4; k <= 12; ++k) record.Int(k, k * 10 + i);
        record.Text(13, u"").Int(14, 0);
        items.Wrap(0x30, record);
    }
    Octets content;
    content.Int(0, 1).Int(1, 0).Wrap(0xA2, items);
    return content.Message(97);
}
