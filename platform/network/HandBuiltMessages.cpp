/*
 * Builds and parses the protocol's messages by hand on plain buffers. A writer describes its
 * elements once in a lambda, which WriteMessage runs twice over a CBerOut, first to measure and
 * then to write. A reader opens the message with Open, which checks the tag and confines a CBerIn
 * to the content, then steps over each identifier with Skip before reading the value behind it.
 * Some readers pick fields by element number in any order, others expect a fixed order, so the two
 * styles treat missing elements differently. Lists and nested records are read through a copy of
 * the cursor that ends where the record does.
 */
#include "platform/network/HandBuiltMessages.h"

#include <cstring>
#include <new>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/QuorMessageTags.h"
#include "platform/network/Ber.h"
#include "platform/network/Utf8Text.h"

namespace {

const char16_t* Units(const CTorvelString& text) { return text.Data(); }

// Content of a message: counts octets with a null output, writes them otherwise.
class CBerOut {
public:
    // A null out selects measuring; the buffer is borrowed and its size is not known here, so
    // WriteMessage must have checked the room.
    explicit CBerOut(char* out) : m_out(out) {}

    void Octet(unsigned value)
    {
        // The position moves on whether or not anything is stored, which keeps the measured and
        // the written size equal.
        if (m_out) m_out[m_pos] = static_cast<char>(value);
        ++m_pos;
    }
    void Int(int number, int value)
    {
        // Number and class share one octet, so element numbers must stay at 30 or below: 31 in the
        // low five bits marks a longer identifier.
        Octet(0x80 | number);
        m_pos += BerWriteInt(Here(), value);
    }
    void Int64(int number, int64_t value)
    {
        Octet(0x80 | number);
        m_pos += BerWriteInt64(Here(), value);
    }
    void Text(int number, const CTorvelString& text)
    {
        Octet(0x80 | number);
        m_pos += BerWriteWideString(Here(), text);
    }
    void Bytes(int number, const char* data, int size)
    {
        Octet(0x80 | number);
        m_pos += BerWriteLength(Here(), size);
        // The copy is skipped for size 0, so data may be null then; a negative size goes out as an
        // empty element.
        if (m_out && size > 0) std::memcpy(m_out + m_pos, data, static_cast<size_t>(size));
        m_pos += size > 0 ? size : 0;
    }
    // A constructed element of INTEGER items.
    void IntList(int number, const CTorvelIntArray& values)
    {
        // List number 3 with the values 5 and 300 becomes A3 07 02 01 05 02 02 01 2C: the items
        // take 3 and 4 octets, and their sum 7 stands before them.
        Octet(0xA0 | number);
        int content = 0;
        for (int i = 0; i < values.Count(); ++i) content += 1 + BerWriteInt(nullptr, values.At(i));
        m_pos += BerWriteLength(Here(), content);
        for (int i = 0; i < values.Count(); ++i) {
            Octet(0x02);
            m_pos += BerWriteInt(Here(), values.At(i));
        }
    }
    int Size() const { return m_pos; }

private:
    // Null has to stay null while measuring. With the position added it would look like a real
    // buffer, and the Ber writers would store through it.
    char* Here() const { return m_out ? m_out + m_pos : nullptr; }

    char* m_out;
    int m_pos = 0;
};

// Five bits hold tags up to 30, as 31 is the mark for a tag in the next octet.
int TagSize(int tag) { return tag <= 30 ? 1 : 2; }

// The content is measured first, so a message is written whole or not at all.
template <class Content>
int WriteMessage(int tag, char* out, int room, Content content)
{
    // content runs twice and must emit the same elements both times, so a lambda passed here may
    // not change what it reads. With tag 44 and the integer 5 the content is 80 01 05, the head BF
    // 2C 03, and the result 6.
    CBerOut measure(nullptr);
    content(measure);
    int length = measure.Size();
    int head = TagSize(tag) + BerWriteLength(nullptr, length);
    // A room of 0 asks for the size only, even when out is given.
    if (room == 0) return head + length;
    if (room < head + length || !out) return 0;
    if (tag <= 30) {
        out[0] = static_cast<char>(0xA0 | tag);
    } else {
        out[0] = static_cast<char>(0xBF);
        // One octet carries the tag, so it must not exceed 127; BerTagSize refuses a second octet
        // with its top bit set.
        out[1] = static_cast<char>(tag);
    }
    BerWriteLength(out + TagSize(tag), length);
    // Starts behind the identifier and length octets, whose size was worked out from the measured
    // content.
    CBerOut writer(out + head);
    content(writer);
    return head + length;
}

// Reading position inside one message, never beyond its content.
struct CBerIn {
    // The start of the whole message or list, not of the current element; pos and end are offsets
    // from it.
    const char* p = nullptr;
    int pos = 0;
    int end = 0;

    bool More() const { return pos < end; }
    // Reads the octet at pos, so More() must have been true. Masking drops the class bits: both 80
    // and A0 give element 0.
    int Number() const { return static_cast<unsigned char>(p[pos]) & 0x1F; }
    // Every element reader returns false, consuming nothing, when its element does not fit.
    bool Skip()
    {
        if (pos >= end) return false;
        ++pos;
        return true;
    }
    // Expects pos behind the element's identifier, on the count octet. After a failure pos stays
    // there; the identifier skipped before is not given back.
    bool Int(int* value) { return Advance(BerReadInt(p + pos, end - pos, value)); }
    bool Int64(int64_t* value) { return Advance(BerReadInt64(p + pos, end - pos, value)); }
    bool Text(CTorvelString* text) { return Advance(BerReadWideString(p + pos, end - pos, text)); }
    bool DateText(int* six) { return Advance(BerReadDateText(p + pos, end - pos, six)); }
    bool DateTime(int* six)
    {
        // used is only taken over when the record fits, so a refused record leaves pos where it
        // was.
        int used = 0;
        return BerReadDateTime(p + pos, end - pos, six, &used) == TE_OK && Advance(used);
    }
    bool Players(CQuorLobbyPlayerItemArray* players)
    {
        return Advance(BerReadPlayerList(p + pos, end - pos, players));
    }
    // Length octets of a nested part: the content's end, or -1.
    int Nested()
    {
        // On success pos moves to the first content octet, while the end is only returned: the
        // caller decides whether to narrow this cursor or a copy. On -1 the position is unchanged.
        int length = 0;
        int l = BerReadLength(p + pos, &length, end - pos);
        if (l < 0 || length > end - pos - l) return -1;
        pos += l;
        return pos + length;
    }
    bool Advance(int used)
    {
        // The Ber readers give 0 on failure, so adding it first does no harm. An empty text or
        // list still uses its length octet and counts as read.
        pos += used;
        return used > 0;
    }
};

// Checks the tag and opens the message's content.
bool Open(CBerIn* in, const char* msg, int avail, int tag)
{
    if (!msg || BerReadTag(msg, avail) != tag) return false;
    in->p = msg;
    in->pos = BerTagSize(msg, avail);
    // The whole input bounds the length octets at first. Once the length is known the end is drawn
    // in to it, so octets of a following message in the same buffer are not taken for elements.
    in->end = avail;
    int end = in->Nested();
    if (end < 0) return false;
    in->end = end;
    return true;
}

void ReadPlayerItem(CBerIn in, CQuorLobbyPlayerItem* item)
{
    // The cursor is a copy, so the caller's position does not move. Skip takes one octet in every
    // round, which ends the loop even when the value behind it cannot be read.
    while (in.More()) {
        int number = in.Number();
        in.Skip();
        switch (number) {
        case 0: in.Int(&item->id); break;
        case 1: in.Text(&item->name); break;
        case 2: in.Text(&item->secondText); break;
        case 3: in.DateText(item->date); break;
        case 4: in.Int(&item->value); break;
        case 5: in.Text(&item->thirdText); break;
        case 6: in.DateTime(item->dateTime); break;
        // The presence of element 7 is what counts: its value is not read, and anything behind it
        // in the item is ignored. The list reader finds the next item from this one's length.
        case 7: item->flag = 1; return;
        default: break;
        }
    }
}

void ReadMatchResult(CBerIn in, CQuorMatchResult* result)
{
    while (in.More()) {
        int number = in.Number();
        in.Skip();
        // Numbers 0 to 3 index values directly, so this bound has to match the array.
        if (number <= 3)
            in.Int(&result->values[number]);
        else if (number == 4)
            in.Text(&result->text);
        else if (number == 5)
            in.DateText(result->date);
    }
}

} // namespace

int BerWriteWideString(char* out, const CTorvelString& text)
{
    // The length octets count the encoded octets, not text.Length(), so the text is converted once
    // without output to get the size before it is written.
    int size = Utf8FromUnits(Units(text), text.Length(), nullptr);
    int l = BerWriteLength(out, size);
    if (out) Utf8FromUnits(Units(text), text.Length(), out + l);
    return l + size;
}

int BerReadWideString(const char* in, int avail, CTorvelString* text)
{
    int n = 0;
    int l = BerReadLength(in, &n, avail);
    if (l < 0 || n > avail - l) return 0;
    // UTF-8 never yields more UTF-16 units than it has octets (four octets give two units), so n
    // units are enough, with one more for the terminator. n is already bounded by avail here.
    char16_t* units = new (std::nothrow) char16_t[n + 1];
    if (!units) return 0;
    int count = Utf8ToUnits(in + l, n, units);
    // AssignUtf16 is given no count, so the text must be terminated. A failed allocation above
    // returns 0, the same as a text that does not fit, and leaves text untouched.
    units[count] = 0;
    text->AssignUtf16(units);
    delete[] units;
    return l + n;
}

// "24.12.2010 18:30:00" fills six with 2010, 12, 24, 18, 30, 0, the order BerCompareDateTime
// compares in.
int ParseDateText(const CTorvelString& text, int* six)
{
    // Day, month and year in the text; year, month and day in the record.
    return text.Scan(L"%d.%d.%d %d:%d:%d", &six[2], &six[1], &six[0], &six[3], &six[4], &six[5]);
}

int BerReadDateText(const char* in, int avail, int* six)
{
    CTorvelString text;
    int used = BerReadWideString(in, avail, &text);
    // The parse result is not passed on: the returned size says only that the string was read, so
    // the caller can step over a text that is no date.
    if (used > 0) ParseDateText(text, six);
    return used;
}

int BerReadPlayerList(const char* in, int avail, CQuorLobbyPlayerItemArray* players)
{
    CBerIn list;
    list.p = in;
    list.end = avail;
    // The cursor starts at 0 on the list's length octets, so the end found here is also the number
    // of octets the list takes.
    int end = in ? list.Nested() : -1;
    if (end < 0) return 0;
    list.end = end;
    while (list.More()) {
        // The 30 in front of an item is optional; any other octet is taken as the start of the
        // item's length.
        if (static_cast<unsigned char>(in[list.pos]) == 0x30 && !list.Skip()) break;
        if (!list.More()) break;
        int itemEnd = list.Nested();
        if (itemEnd < 0) break;
        // Items are added behind what players already holds; a caller wanting only this list
        // empties the array first.
        players->SetAt(players->Count(), CQuorLobbyPlayerItem());
        CBerIn item = list;
        item.end = itemEnd;
        // The item is filled in place, and its address is taken after the append because growing
        // the array may move its elements.
        ReadPlayerItem(item, &players->At(players->Count() - 1));
        // Goes by the item's stated length, not by how far ReadPlayerItem got, so an item with
        // unread parts does not disturb the next one.
        list.pos = itemEnd;
    }
    // Also returned when the loop stopped early: the items read so far stay, and the caller
    // continues behind the list.
    return end;
}

int BerWriteConnect(char* out, int room, const CBerConnectFields& f)
{
    // The lambda refers to f and the other arguments without copying them; WriteMessage has
    // finished with it before this call returns.
    return WriteMessage(QUOR_MSG_CONNECT, out, room, [&](CBerOut& w) {
        w.Int(0, f.version);
        w.Int(1, f.screenWidth);
        w.Int(2, f.screenHeight);
        w.Text(3, f.model);
        w.Text(4, f.osVersion);
        w.Int(5, f.value5);
        w.Int(6, f.value6);
        w.Text(7, f.address7);
        w.Text(8, f.address8);
        w.Int(9, f.value9);
        w.Text(10, f.clientInfo);
        w.Text(11, f.storeName);
        w.Text(12, f.deviceId);
        w.Int(13, f.value13);
        w.Text(14, f.osName);
        w.Int(15, f.value15);
        // Left out when zero or negative, in both passes alike, so the measured size still holds.
        if (f.value16 > 0) w.Int(16, f.value16);
    });
}

int BerWriteLogin(char* out, int room, const CTorvelString& user, const CTorvelString& password,
                  int value2, const CTorvelString& text3)
{
    return WriteMessage(QUOR_MSG_LOGIN, out, room, [&](CBerOut& w) {
        w.Text(0, user);
        w.Text(1, password);
        w.Int(2, value2);
        w.Text(3, text3);
    });
}

int BerWriteChallenge(char* out, int room, int gameId, int value1, int playerCount)
{
    return WriteMessage(QUOR_MSG_CHALLENGE, out, room, [&](CBerOut& w) {
        w.Int(0, gameId);
        w.Int(1, value1);
        w.Int(2, playerCount);
    });
}

int BerWriteCancelChallenge(char* out, int room, int gameId)
{
    return WriteMessage(QUOR_MSG_CANCEL_CHALLENGE, out, room,
                        [&](CBerOut& w) { w.Int(0, gameId); });
}

int BerWriteRelayData(char* out, int room, const char* data, int size)
{
    // Null data is sent as an empty payload whatever size says, so the copy never reads from null.
    return WriteMessage(QUOR_MSG_RELAY_DATA, out, room,
                        [&](CBerOut& w) { w.Bytes(0, data, data ? size : 0); });
}

int BerWriteMatchResult(char* out, int room, int64_t roomId, int gameId, int value2,
                        const CTorvelIntArray& players, const CTorvelIntArray& ranks, int leaving)
{
    return WriteMessage(QUOR_MSG_MATCH_RESULT, out, room, [&](CBerOut& w) {
        w.Int64(0, roomId);
        w.Int(1, gameId);
        w.Int(2, value2);
        // Each list carries its own length, and the two counts are not compared here.
        w.IntList(3, players);
        w.IntList(4, ranks);
        w.Int(5, leaving);
    });
}

int BerWritePlayerListRequest(char* out, int room, int kind, int firstIndex, int value2,
                              const CTorvelString& search, int value4, int value5)
{
    return WriteMessage(QUOR_MSG_PLAYER_LIST_REQUEST, out, room, [&](CBerOut& w) {
        w.Int(0, kind);
        w.Int(1, firstIndex);
        w.Int(2, value2);
        // An empty search is still sent, as an element of length 0, so the later elements keep
        // their places.
        w.Text(3, search);
        w.Int(4, value4);
        w.Int(5, value5);
    });
}

int BerWriteFollow(char* out, int room, int tag, int value0, int value1, int value2, int value3,
                   const CTorvelString& text4)
{
    // The two tags share one layout. Another tag gives 0, the same result as too little room.
    if (tag != QUOR_MSG_FOLLOW && tag != QUOR_MSG_FOLLOW_BACK) return 0;
    return WriteMessage(tag, out, room, [&](CBerOut& w) {
        w.Int(0, value0);
        w.Int(1, value1);
        w.Int(2, value2);
        w.Int(3, value3);
        w.Text(4, text4);
    });
}

int BerWriteChallengeRequest(char* out, int room, int gameId, const CTorvelIntArray& players,
                             const CTorvelString& text)
{
    return WriteMessage(QUOR_MSG_CHALLENGE_REQUEST, out, room, [&](CBerOut& w) {
        w.Int(0, gameId);
        // The list's identifier is A1, between 80 and 82 for its neighbours: the number counts on
        // while the class changes.
        w.IntList(1, players);
        w.Text(2, text);
    });
}

int BerWriteChallengeAnswer(char* out, int room, int answer, int gameId, int ownPlayerId,
                            int challengerId, const CTorvelString& text4, const CTorvelString& text)
{
    return WriteMessage(QUOR_MSG_CHALLENGE_ANSWER, out, room, [&](CBerOut& w) {
        w.Int(0, answer);
        w.Int(1, gameId);
        w.Int(2, ownPlayerId);
        w.Int(3, challengerId);
        w.Text(4, text4);
        w.Text(5, text);
    });
}

int BerWriteKeepAlive(char* out, int room, int value)
{
    // The single element matches BerReadKeepAlive, which steps over one identifier and reads one
    // integer.
    return WriteMessage(QUOR_MSG_KEEP_ALIVE, out, room, [&](CBerOut& w) { w.Int(0, value); });
}

int BerWriteNameLogin(char* out, int room, const CTorvelString& name)
{
    return WriteMessage(QUOR_MSG_NAME_LOGIN, out, room, [&](CBerOut& w) { w.Text(0, name); });
}

int BerWritePlayerQuery(char* out, int room, int gameId, int value1, int value2)
{
    return WriteMessage(QUOR_MSG_PLAYER_QUERY, out, room, [&](CBerOut& w) {
        w.Int(0, gameId);
        w.Int(1, value1);
        // A negative value2 leaves the element out, while 0 is sent.
        if (value2 >= 0) w.Int(2, value2);
    });
}

int BerWriteImageRequest(char* out, int room, int value0, int value1)
{
    return WriteMessage(QUOR_MSG_IMAGE_REQUEST, out, room, [&](CBerOut& w) {
        w.Int(0, value0);
        w.Int(1, value1);
    });
}

int BerReadLoginReply(const char* msg, int avail, int* playerId, CTorvelString* token,
                      CTorvelString* text2, CTorvelString* text3, int* value4, CTorvelString* text5)
{
    *value4 = 0;
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_LOGIN_REPLY)) return TE_ERR_MALFORMED;
    // Elements may come in any order and any may be missing; a missing one keeps the caller's
    // value, except value4, which was set to 0 beforehand. A repeated element overwrites the
    // earlier one.
    while (in.More()) {
        int number = in.Number();
        in.Skip();
        switch (number) {
        case 0: in.Int(playerId); break;
        case 1: in.Text(token); break;
        case 2: in.Text(text2); break;
        case 3: in.Text(text3); break;
        case 4: in.Int(value4); break;
        case 5: in.Text(text5); break;
        default: break;
        }
    }
    // Says only that the tag and length were good, not that any particular element was found.
    return TE_OK;
}

// The three integers become -1 before the message is even opened, so -1 stands for not received,
// also after a failure. The players are appended to the array.
int BerReadLobbyPlayers(const char* msg, int avail, CQuorLobbyPlayerItemArray* players, int* value1,
                        int* value2, int* value3)
{
    *value1 = *value2 = *value3 = -1;
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_LOBBY_PLAYERS)) return TE_ERR_MALFORMED;
    while (in.More()) {
        int number = in.Number();
        in.Skip();
        switch (number) {
        case 0: in.Players(players); break;
        case 1: in.Int(value1); break;
        case 2: in.Int(value2); break;
        case 3: in.Int(value3); break;
        default: break;
        }
    }
    return TE_OK;
}

int BerReadRoom(const char* msg, int avail, int64_t* roomId, CQuorLobbyPlayerItemArray* players,
                int* serverFlag, int* flag3, CTorvelString* address, int* value5)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_ROOM)) return TE_ERR_MALFORMED;
    int flag = 0;
    int second = 0;
    // Read by position: the identifiers are stepped over without looking at their numbers, and the
    // first failure stops the chain. Outputs stored before it keep their new values although the
    // result is TE_ERR_MALFORMED.
    bool ok = in.Skip() && in.Int64(roomId) && in.Skip() && in.Players(players);
    // The integer goes through a local, so the caller's flag becomes 0 or 1 and is not touched
    // when the read fails.
    if (ok && in.Skip() && in.Int(&flag))
        *serverFlag = flag != 0;
    else
        ok = false;
    if (ok && in.Skip() && in.Int(&second))
        *flag3 = second != 0;
    else
        ok = false;
    ok = ok && in.Skip() && in.Text(address) && in.Skip() && in.Int(value5);
    return ok ? TE_OK : TE_ERR_MALFORMED;
}

int BerReadRelayData(const char* msg, int avail, char* buffer, int capacity, int* length)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_RELAY_DATA) || !in.Skip()) return TE_ERR_MALFORMED;
    int end = in.Nested();
    if (end < 0) return TE_ERR_MALFORMED;
    // Nested has moved pos to the first payload octet, so the difference is the payload alone.
    int size = end - in.pos;
    // A payload larger than the caller's buffer is refused whole, never cut.
    if (size > capacity || (size > 0 && !buffer)) {
        *length = -1;
        // The length of -1 tells this refusal from a malformed message, which leaves length as it
        // was.
        return TE_ERR_MALFORMED;
    }
    // An empty payload is accepted with a null buffer, and the copy is skipped then.
    if (size > 0) std::memcpy(buffer, in.p + in.pos, static_cast<size_t>(size));
    *length = size;
    return TE_OK;
}

int BerReadFollow(const char* msg, int avail, int* value0, int* value1, int* value2, int* value3,
                  CTorvelString* text4, CTorvelString* text5)
{
    CBerIn in;
    // Either tag opens the message, and the caller is not told which; Open sets the cursor afresh
    // on the second attempt.
    if (!Open(&in, msg, avail, QUOR_MSG_FOLLOW) && !Open(&in, msg, avail, QUOR_MSG_FOLLOW_BACK))
        return TE_ERR_MALFORMED;
    int* ints[4] = {value0, value1, value2, value3};
    // Unlike the purely positional readers, this one wants numbers 0 to 4 in sequence. A missing
    // or misnumbered element gives 0, not TE_ERR_MALFORMED, and the values read before it stay
    // stored.
    for (int i = 0; i < 4; ++i)
        if (!in.More() || in.Number() != i || !in.Skip() || !in.Int(ints[i])) return 0;
    if (!in.More() || in.Number() != 4 || !in.Skip() || !in.Text(text4)) return 0;
    // Element 5 may be absent; text5 then keeps what the caller had in it.
    if (in.More() && in.Number() == 5) {
        in.Skip();
        if (!in.Text(text5)) return 0;
    }
    return TE_OK;
}

int BerReadChallengeAnswer(const char* msg, int avail, int* value0, int* value1, int* value2,
                           int* value3, CTorvelString* text4, CTorvelString* text5)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_CHALLENGE_ANSWER)) return TE_ERR_MALFORMED;
    CTorvelString fifth;
    // All six elements must be present in this order, their numbers unchecked. The sixth is read
    // only to get past it, and its text is dropped.
    bool ok = in.Skip() && in.Int(value0) && in.Skip() && in.Int(value1) && in.Skip() &&
              in.Int(value2) && in.Skip() && in.Int(value3) && in.Skip() && in.Text(text4) &&
              in.Skip() && in.Text(&fifth);
    if (!ok) return TE_ERR_MALFORMED;
    // The answer's text is the seventh element; without one it is empty.
    if (in.More()) {
        if (!(in.Skip() && in.Text(text5))) return TE_ERR_MALFORMED;
    } else {
        text5->Clear();
    }
    return TE_OK;
}

int BerReadLoginChallenge(const char* msg, int avail, CTorvelString* text0, CTorvelString* text1)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_LOGIN_CHALLENGE) || !(in.Skip() && in.Text(text0)))
        return TE_ERR_MALFORMED;
    // The second text counts only when it carries number 1. Otherwise text1 is cleared, so no
    // earlier text is mistaken for a received one.
    if (in.More() && in.Number() == 1) {
        in.Skip();
        if (!in.Text(text1)) return TE_ERR_MALFORMED;
    } else {
        text1->Clear();
    }
    return TE_OK;
}

int BerReadPlayerLeft(const char* msg, int avail, int64_t* roomId, int* playerId)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_PLAYER_LEFT)) return TE_ERR_MALFORMED;
    // roomId may already be stored when the player id fails, so both outputs are meaningful only
    // with TE_OK.
    bool ok = in.Skip() && in.Int64(roomId) && in.Skip() && in.Int(playerId);
    return ok ? TE_OK : TE_ERR_MALFORMED;
}

int BerReadMatchResults(const char* msg, int avail, CQuorMatchResultArray* results)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_MATCH_RESULTS) || !in.Skip()) return TE_ERR_MALFORMED;
    int listEnd = in.Nested();
    if (listEnd < 0) return TE_ERR_MALFORMED;
    // Narrowed to the list, so elements behind it in the message are not read as items.
    in.end = listEnd;
    while (in.More()) {
        if (static_cast<unsigned char>(in.p[in.pos]) == 0x30) in.Skip();
        // An item tag as the list's last octet ends the list without an error.
        if (!in.More()) break;
        int itemEnd = in.Nested();
        // A bad item length fails the whole call, where BerReadPlayerList would just stop; results
        // appended before it remain in the array.
        if (itemEnd < 0) return TE_ERR_MALFORMED;
        results->SetAt(results->Count(), CQuorMatchResult());
        CBerIn item = in;
        item.end = itemEnd;
        ReadMatchResult(item, &results->At(results->Count() - 1));
        // The next result starts at this one's stated end, whatever ReadMatchResult used of it.
        in.pos = itemEnd;
    }
    return TE_OK;
}

int BerReadImage(const char* msg, int avail, int* playerId, int* value1, char** image, int* length)
{
    CBerIn in;
    if (!Open(&in, msg, avail, QUOR_MSG_IMAGE)) return TE_ERR_MALFORMED;
    // The last Skip steps over the image's identifier, leaving the cursor on the length octets
    // Nested needs.
    if (!(in.Skip() && in.Int(playerId) && in.Skip() && in.Int(value1) && in.Skip()))
        return TE_ERR_MALFORMED;
    int end = in.Nested();
    if (end < 0) return TE_ERR_MALFORMED;
    int size = end - in.pos;
    char* block = nullptr;
    if (size > 0) {
        // The caller owns the block and frees it with delete[]. An empty image gives a null
        // pointer, length 0 and TE_OK; on an error image and length are not written.
        block = new (std::nothrow) char[size];
        if (!block) return TE_ERR_MEMORY;
        std::memcpy(block, in.p + in.pos, static_cast<size_t>(size));
    }
    *image = block;
    *length = size;
    return TE_OK;
}
