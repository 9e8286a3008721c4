// The server's own checks of names and chat lines: every name a hostile client sent that
// could pass for another player, break a log line or never log in is refused.
#include <gtest/gtest.h>

#include <string>

#include "server/LobbyNames.h"

namespace {

TEST(LobbyNames, ReadableNamesPassAndEveryOtherKindIsRefused)
{
    struct Case {
        const char* what;
        // Held as std::string so a case can carry its own length: the NUL case passes 7, since a
        // bare literal would end at the NUL and leave "vic", refused for being too short instead.
        std::string name;
        bool accepted;
    };
    // The length cases pin both edges: four and fifteen characters pass, three and sixteen do not.
    // Apart from the length cases, each refused name is meant to break one rule.
    const Case cases[] = {
        {"plain", "Victim", true},
        {"fifteen characters", "abcdefghijklmno", true},
        {"four characters", "abcd", true},
        {"letters beyond ASCII", "J\xC3\xBCrgen", true},
        {"three characters", "abc", false},
        {"sixteen characters", "abcdefghijklmnop", false},
        {"200,000 bytes", std::string(200000, 'a'), false},
        {"empty", "", false},
        {"a NUL", std::string("vic\0tim", 7), false},
        {"a newline", "victim\nfake", false},
        {"a tab", "vic\ttim", false},
        {"DEL", "vic\x7Ftim", false},
        {"a C1 control", "vic\xC2\x85tim", false},
        {"a right-to-left override", "vic\xE2\x80\xAEtim", false},
        {"a left-to-right mark", "vic\xE2\x80\x8Etim", false},
        {"an isolate", "vic\xE2\x81\xA6tim", false},
        {"a zero-width space", "vic\xE2\x80\x8Btim", false},
        {"a byte-order mark", "\xEF\xBB\xBFvictim", false},
        {"a lone continuation byte", "vic\x80tim", false},
        {"a cut character", "victim\xC3", false},
        {"an overlong slash", "vic\xC0\xAFtim", false},
        {"a surrogate", "vic\xED\xA0\x80tim", false},
        {"beyond U+10FFFF", "vic\xF4\x90\x80\x80tim", false},
        {"a guest's name", "guest42", false},
        {"a guest's name in capitals", "GUESTly", false},
        {"a guest's name as the server gives it", "Guest1001", false},
    };
    for (const Case& c : cases) {
        // Refusal returns the reason as text, and an empty string means the name is accepted.
        const std::string why = CLobbyNames::Refusal(c.name);
        EXPECT_EQ(c.accepted, why.empty()) << c.what << ": " << why;
    }
}

TEST(LobbyNames, AChatLineIsCappedAtACharacterAndLosesWhatCouldForgeALine)
{
    struct Case {
        const char* what;
        std::string text, relayed;
    };
    const std::string euro = "\xE2\x82\xAC";
    // As many whole euro signs as fit under the cap. With a cap of 100, say, that is 33 signs in
    // 99 bytes, and a 34th would cross it.
    std::string euros;
    while (euros.size() + euro.size() <= CLobbyNames::kMaxChatLine) euros += euro;
    // Some literals are split because a hex escape takes in every hex digit after it: "\xAE"
    // followed directly by "def" would read as one escape.
    const Case cases[] = {
        {"plain", "hello there", "hello there"},
        {"letters beyond ASCII",
         "Gr\xC3\xBC\xC3\x9F"
         "e, \xC2\xA1Hola! \xC3\xA7"
         "a va",
         "Gr\xC3\xBC\xC3\x9F"
         "e, \xC2\xA1Hola! \xC3\xA7"
         "a va"},
        {"a newline and a carriage return", "one\r\ntwo", "onetwo"},
        {"a direction override",
         "abc\xE2\x80\xAE"
         "def",
         "abcdef"},
        {"250 KB", std::string(250 * 1024, 'x'), std::string(CLobbyNames::kMaxChatLine, 'x')},
        {"a cap inside a character", euros + euro + "tail", euros},
        {"ill-formed", "bad \xFF byte", ""},
    };
    for (const Case& c : cases) {
        // Controls and overrides are dropped and the rest kept, but an ill-formed line comes back
        // empty as a whole.
        const std::string out = CLobbyNames::ChatLine(c.text);
        EXPECT_EQ(c.relayed, out) << c.what;
        EXPECT_LE(out.size(), CLobbyNames::kMaxChatLine) << c.what;
        // This holds for the empty result too, so ValidUtf8 must accept an empty string.
        EXPECT_TRUE(CLobbyNames::ValidUtf8(out)) << c.what;
    }
}

TEST(LobbyNames, ALogShowsAClientsTextOnOneShortLine)
{
    // The newline becomes a question mark here, whereas ChatLine removes it.
    EXPECT_EQ("victim?fake line", CLobbyNames::ForLog("victim\nfake line"));
    // 64 characters are kept and the dots come on top, 67 in all.
    EXPECT_EQ(std::string(64, 'a') + "...", CLobbyNames::ForLog(std::string(200000, 'a')));
}

} // namespace
