// Cutting a byte stream into messages: in place when whole, gathered when split, at every
// cut of a stream of every incoming tag; growth and shrinking of the buffer; lengths that
// can never be; and chunks fed while a message is being handled.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/network/QuorStreamRecord.h"
#include "tests/platform/network/Octets.h"
#include "server/LobbyMessage.h"

namespace {

using Msg = CLobbyMessage;

// Records what the cutter hands out. Feed gives its last argument back as self, so one static
// function can serve a different Collector in each test.
struct Collector {
    std::vector<std::string> messages;
    // Addresses as handed over, kept for comparison only. They are not read through later, since
    // the bytes belong to whoever passed them and may be gone after the call.
    std::vector<const char*> where;
    static void Handle(void* self, const char* message, int size)
    {
        auto* c = static_cast<Collector*>(self);
        // Copied inside the call, because the pointer may lead into the caller's chunk or into a
        // buffer that is used again.
        c->messages.emplace_back(message, static_cast<size_t>(size));
        c->where.push_back(message);
    }
};

// One message of every tag the server sends, and a long one.
std::vector<std::string> EveryIncomingTag()
{
    // Both identifier forms occur: tags up to 30 fit in one octet, while 31 and above take a
    // second one. The text carries the tag number, so a swapped or repeated message shows up in
    // the comparison.
    const int tags[] = {2,  6,  8,  11, 12, 13,  16,  17,  20,  21,  22,  29,  31,
                        33, 39, 40, 44, 45, 52,  58,  64,  71,  72,  75,  80,  85,
                        87, 89, 91, 93, 97, 100, 103, 105, 106, 108, 110, 114, 116};
    std::vector<std::string> out;
    for (int tag : tags)
        out.push_back(Msg().Int(0, tag).Str(1, "x" + std::to_string(tag)).Message(tag));
    // The 11 octets taken off are the framing: two for the message's tag, four for its length, one
    // for the field's tag and four for the field's length. The whole message is then 70000 bytes.
    std::string big(70000 - 11, 'b');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, so the body
    // is full of octets that would pass for tags and lengths if the cutter lost its place.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    out.push_back(Msg().Str(0, big).Message(31));
    // A short message after the long one shows that cutting is still aligned once the long one is
    // done.
    out.push_back(Msg().Int(0, 1).Message(44));
    return out;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

// A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// the test as well.
void Feed(CQuorStreamRecord& record, Collector& c, const std::string& chunk)
{
    ASSERT_EQ(record.Feed(chunk.data(), static_cast<int>(chunk.size()), &Collector::Handle, &c), 1);
}

TEST(QuorStreamRecord, EdgeCasesOfCutting)
{
    const std::string a = Msg().Int(0, 1).Message(44);
    const std::string b = Msg().Str(0, "hello").Message(64);
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        int handledAfterLast; // messages handled once every chunk went in
        bool partialAfter;
    };
    // Message b is BF 40 07 80 05 and then "hello", ten octets. Its first three are a complete
    // header without a body, and its first four leave six missing, so two more still hand over
    // nothing.
    const Case cases[] = {
        {"two whole messages in one chunk", {a + b}, 2, false},
        {"identifier octet alone waits", {a.substr(0, 1), a.substr(1)}, 1, false},
        {"a message and the first half of the next", {a + b.substr(0, 3)}, 1, true},
        {"exactly the missing bytes", {b.substr(0, 4), b.substr(4)}, 1, false},
        {"half of the missing bytes", {b.substr(0, 4), b.substr(4, 2)}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorStreamRecord record;
        ASSERT_EQ(record.Init(), 1);
        Collector got;
        for (const std::string& chunk : c.chunks) ASSERT_NO_FATAL_FAILURE(Feed(record, got, chunk));
        EXPECT_EQ(static_cast<int>(got.messages.size()), c.handledAfterLast);
        EXPECT_EQ(record.IsPartial(), c.partialAfter);
        // A record that is not partial must hold no bytes at all. How many a waiting message
        // occupies is left open here.
        if (!c.partialAfter) {
            EXPECT_EQ(record.Filled(), 0);
        }
    }
}

TEST(QuorStreamRecord, WholeMessagesAreHandedOverInPlace)
{
    const std::string a = Msg().Int(0, 1).Message(44);
    const std::string both = a + Msg().Str(0, "x").Message(64);
    CQuorStreamRecord record;
    ASSERT_EQ(record.Init(), 1);
    Collector got;
    ASSERT_NO_FATAL_FAILURE(Feed(record, got, both));
    ASSERT_EQ(got.where.size(), 2u);
    EXPECT_EQ(got.messages[0], a);
    // The handler saw the caller's bytes; the record copied nothing.
    EXPECT_GE(got.where[1], got.where[0]);
    EXPECT_EQ(record.Filled(), 0);
}

TEST(QuorStreamRecord, BufferGrowsForALongMessageAndShrinksAfter)
{
    std::string big = Msg().Str(0, std::string(70000 - 11, 'z')).Message(31);
    ASSERT_EQ(big.size(), 70000u);
    CQuorStreamRecord record;
    ASSERT_EQ(record.Init(), 1);
    Collector got;
    // The first 65536 bytes hold the header but not the end, so the message has to be gathered and
    // the buffer must reach 70000.
    ASSERT_NO_FATAL_FAILURE(Feed(record, got, big.substr(0, 65536)));
    EXPECT_TRUE(got.messages.empty());
    ASSERT_NO_FATAL_FAILURE(Feed(record, got, big.substr(65536)));
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0], big);
    EXPECT_EQ(record.Capacity(), 70000);
    std::string small = Msg().Str(0, std::string(1000, 's')).Message(31);
    // Split at 10 so that this message goes through the buffer too. A whole one could be handed
    // over in place and would say nothing about the capacity.
    ASSERT_NO_FATAL_FAILURE(Feed(record, got, small.substr(0, 10)));
    ASSERT_NO_FATAL_FAILURE(Feed(record, got, small.substr(10)));
    ASSERT_EQ(got.messages.size(), 2u);
    EXPECT_EQ(got.messages[1], small);
    EXPECT_EQ(record.Capacity(), CQuorStreamRecord::kInitialCapacity);
}

TEST(QuorStreamRecord, EveryCutOfEveryIncomingTagGivesTheSameMessagesOnce)
{
    const std::vector<std::string> expected = EveryIncomingTag();
    const std::string stream = Join(expected);
    CQuorStreamRecord record;
    ASSERT_EQ(record.Init(), 1);
    // Both ends are included: cut 0 feeds an empty chunk first and the last cut feeds one at the
    // end, and each must be accepted. One record serves all cuts, so anything left behind by one
    // would spoil the next.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Collector got;
        EXPECT_EQ(record.Feed(stream.data(), static_cast<int>(cut), &Collector::Handle, &got), 1);
        EXPECT_EQ(record.Feed(stream.data() + cut, static_cast<int>(stream.size() - cut),
                              &Collector::Handle, &got),
                  1);
        // Compared by hand so that a failure names the cut and ends the test, instead of printing
        // 70000-byte messages for cut after cut.
        if (got.messages != expected) FAIL() << "cut at " << cut;
        if (record.IsPartial() || record.Filled() != 0) FAIL() << "record not empty at " << cut;
    }
}

TEST(QuorStreamRecord, OneByteChunksAndRandomCuts)
{
    const std::vector<std::string> expected = EveryIncomingTag();
    const std::string stream = Join(expected);
    {
        CQuorStreamRecord record;
        ASSERT_EQ(record.Init(), 1);
        Collector got;
        // Each byte is passed from the same loop variable, which the next round overwrites. A
        // record that kept the pointer instead of the byte would fail here.
        for (char c : stream) EXPECT_EQ(record.Feed(&c, 1, &Collector::Handle, &got), 1);
        EXPECT_EQ(got.messages, expected);
        EXPECT_FALSE(record.IsPartial());
    }
    // Fixed seeds make a failing series of cuts repeatable.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        CQuorStreamRecord record;
        ASSERT_EQ(record.Init(), 1);
        Collector got;
        size_t pos = 0;
        while (pos < stream.size()) {
            // Sizes run from 1 to 9000, so the long message always spans at least eight chunks.
            size_t n = 1 + random() % 9000;
            if (n > stream.size() - pos) n = stream.size() - pos;
            EXPECT_EQ(
                record.Feed(stream.data() + pos, static_cast<int>(n), &Collector::Handle, &got), 1);
            pos += n;
        }
        EXPECT_EQ(got.messages, expected);
        EXPECT_FALSE(record.IsPartial());
        EXPECT_EQ(record.Filled(), 0);
    }
}

TEST(QuorStreamRecord, LengthsThatCanNeverBeGiveTheStreamUp)
{
    // Traced: 83 20 00 01 is a length of 2097153, one over 2 MiB; FF 7F is tag 127 * 128 + 127 =
    // 16383. In the fourth case the zeros appended below complete the length, 83 30 00 00, which
    // is 3 MiB.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"length of 2^31", Hex("A5 84 80 00 00 00")},
        {"five length octets", Hex("A5 85 00 00 00 00 01")},
        {"a message over 2 MiB", Hex("A5 83 20 00 01")},
        {"over 2 MiB after a split", Hex("BF 40 83 30")},
        {"a tag of 128 or more", Hex("BF FF 7F 03 80 01 00")},
        {"a tag of 128 or more after a split", Hex("BF FF 7F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorStreamRecord record;
        ASSERT_EQ(record.Init(), 1);
        Collector got;
        std::string stream = Msg().Int(0, 1).Message(44) + c.bytes + std::string(16, '\0');
        // The second chunk is the 16 zeros plus the last two octets of the case, so the cut falls
        // inside the bad header or message: BF 40 is parted from 83 30, and BF from FF 7F.
        int first = static_cast<int>(stream.size()) - 18;
        int ok = record.Feed(stream.data(), first, &Collector::Handle, &got);
        // Either chunk may be the one refused, and after a refusal nothing more is fed.
        if (ok) ok = record.Feed(stream.data() + first, 18, &Collector::Handle, &got);
        EXPECT_EQ(ok, 0);
        // The good message ahead of the bad bytes is still delivered, and the refused bytes are
        // not kept.
        EXPECT_EQ(got.messages.size(), 1u);
        EXPECT_FALSE(record.IsPartial());
        EXPECT_EQ(record.Filled(), 0);
    }
}

// A handler that feeds the record again (as a connection closed in a handler delivers what
// its engine still held) and resets it.
struct Reentrant {
    CQuorStreamRecord* record;
    std::vector<std::string> messages;
    std::string nested;
    bool reset = false;
    static void Handle(void* self, const char* message, int size)
    {
        auto* r = static_cast<Reentrant*>(self);
        std::string copy(message, static_cast<size_t>(size));
        // True only during the first message, which is stored after the nested Feed returns. That
        // Feed must therefore put its chunk aside: handling it at once would find the list still
        // empty and feed again without end.
        if (r->messages.empty()) {
            EXPECT_EQ(r->record->Feed(r->nested.data(), static_cast<int>(r->nested.size()), &Handle,
                                      self),
                      1);
            if (r->reset) r->record->Reset();
        }
        // The message in hand is untouched by what was fed meanwhile.
        EXPECT_EQ(std::string(message, static_cast<size_t>(size)), copy);
        r->messages.push_back(copy);
    }
};

TEST(QuorStreamRecord, ChunksFedDuringAHandlerFollowInStreamOrder)
{
    const std::string a = Msg().Str(0, std::string(300, 'a')).Message(64);
    // b and c share a tag and differ in their value, so the comparison can tell their order.
    const std::string b = Msg().Int(0, 2).Message(44);
    const std::string c = Msg().Int(0, 3).Message(44);
    const std::string d = Msg().Str(0, "dd").Message(64);
    // Both runs expect the same four messages: a reset in the handler of a must not lose b, c and
    // d, which were already fed or fed in that same handler. Only the two leftover octets of the
    // last message differ, kept without a reset and dropped with one.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset in the handler" : "no reset");
        CQuorStreamRecord record;
        ASSERT_EQ(record.Init(), 1);
        Reentrant r;
        r.record = &record;
        r.reset = reset;
        // The drain delivers the rest of c, d and the start of another message.
        std::string tail = c.substr(3) + d + b.substr(0, 2);
        r.nested = tail;
        // a arrives split, so it is handled from the record's own buffer.
        EXPECT_EQ(record.Feed(a.data(), 10, &Reentrant::Handle, &r), 1);
        // This chunk ends three octets into c and the nested one starts with the fourth, so c
        // comes out right only if the nested chunk is taken after the rest of this one.
        std::string second = a.substr(10) + b + c.substr(0, 3);
        EXPECT_EQ(
            record.Feed(second.data(), static_cast<int>(second.size()), &Reentrant::Handle, &r), 1);
        std::vector<std::string> expected = {a, b, c, d};
        EXPECT_EQ(r.messages, expected);
        // After a reset asked for in the handler nothing of the old stream is kept.
        EXPECT_EQ(record.IsPartial(), !reset);
    }
}

} // namespace
