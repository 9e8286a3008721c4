// The device over the recording backend: what reaches the system for each call, and the
// encodings of addresses and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application/QuorDevice.h"
#include "platform/application/device/QuorRecordingDeviceBackend.h"
#include "tests/support/TestText.h"

namespace {

// Members are initialised in the order they are declared, so the backend has to stay above the
// device that is built from it. The pointer is kept for reading the recorded calls.
struct RecordedDevice {
    CQuorRecordingDeviceBackend* backend = new CQuorRecordingDeviceBackend("4711");
    CQuorDevice device{backend};
};

// The identifier is the only thing that shows up as a backend call; the other fields are filled
// without a recorded one. Init also leaves vibration switched on.
TEST(QuorDeviceTest, InitFillsTheInformationAndAsksTheIdentifier)
{
    RecordedDevice d;
    EXPECT_EQ(1, d.device.Init(nullptr));
    const CQuorDevice::Info& info = d.device.GetInfo();
    EXPECT_EQ("N900", Narrow(info.model));
    EXPECT_EQ("Nokia", Narrow(info.maker));
    EXPECT_EQ("4711", Narrow(info.imei));
    EXPECT_EQ("Linux (Maemo)", Narrow(info.os));
    EXPECT_EQ("4.1", Narrow(info.osVersion));
    EXPECT_TRUE(info.sixth.IsEmpty());
    EXPECT_EQ(1, d.device.GetVibration());
    EXPECT_EQ(std::vector<std::string>{"imei"}, d.backend->GetCalls());
}

TEST(QuorDeviceTest, VibrationOffMakesNoCall)
{
    RecordedDevice d;
    d.device.Vibrate(0); // before Init vibration is off
    EXPECT_EQ(TE_OK, d.device.Init(nullptr));
    // Drops the "imei" call made by Init, so that the list below holds vibrations alone.
    d.backend->ClearCalls();
    d.device.Vibrate(0);
    d.device.SetVibration(0);
    d.device.Vibrate(0);
    d.device.SetVibration(1);
    d.device.Vibrate(0);
    // Of the four Vibrate calls, two get through: the one right after Init and the one after
    // vibration is switched on again. The device's own count also covers the call before Init,
    // which ClearCalls would have hidden from the list.
    EXPECT_EQ((std::vector<std::string>{"vibrate", "vibrate"}), d.backend->GetCalls());
    EXPECT_EQ(2, d.device.GetVibrateCount());
}

TEST(QuorDeviceTest, OpenUrlHandsOnOnlyWebAddressesInUtf8)
{
    struct Row {
        const char16_t* url;
        const char* sent; // null: nothing reaches the backend
    };
    // An escape already in the address, such as %41, is not escaped again. U+1F600 is two 16-bit
    // units but one four-byte sequence, F0 9F 98 80. The lone half D83D becomes the replacement
    // character, EF BF BD, and the "." after it survives. In the last row U+0125 must not pass for
    // an "h".
    const Row rows[] = {
        {u"http://a.example/b c", "http://a.example/b_c"},
        {u"https://a.example/%41~", "https://a.example/%41~"},
        // A 16-bit unit cut to a byte would have made U+012F a "/".
        {u"https://a.example/\u012F", "https://a.example/%C4%AF"},
        {u"https://a.example/\U0001F600", "https://a.example/%F0%9F%98%80"},
        {u"https://a.example/\xD83D.", "https://a.example/%EF%BF%BD."},
        {u"Http://a.example/", "Http://a.example/"},
        {u"", nullptr},
        {u"file:///etc/passwd", nullptr},
        {u"javascript:alert(1)", nullptr},
        {u"-https://a.example/", nullptr},
        {u"mailto:x@a.example", nullptr},
        {u"https://", nullptr},
        {u"\u0125ttp://a.example/", nullptr},
    };
    for (const Row& row : rows) {
        // A new device for each row keeps the calls of one address apart from the next. Init is
        // left out, so no "imei" call is in the list, and opening an address does not depend on
        // it.
        RecordedDevice d;
        d.device.OpenUrl(CTorvelString(row.url));
        std::vector<std::string> expected;
        if (row.sent) expected.push_back(std::string("open ") + row.sent);
        EXPECT_EQ(expected, d.backend->GetCalls()) << row.sent;
    }
}

// Stricter than the encoding in OpenUrl: "~", "/", "-", "_" and "." are escaped here too, and a
// space becomes %20 instead of "_". U+00E9 is the bytes C3 A9 in UTF-8 and so gives %C3%A9.
TEST(QuorDeviceTest, UrlEncodeKeepsLettersAndDigitsAndEscapesUtf8Bytes)
{
    struct Row {
        const char16_t* text;
        const char* encoded;
    };
    const Row rows[] = {
        {u"abcXYZ019", "abcXYZ019"},   {u" ", "%20"},         {u"/", "%2F"},         {u"~", "%7E"},
        {u"a-b_c.d", "a%2Db%5Fc%2Ed"}, {u"\u00E9", "%C3%A9"}, {u"\u012F", "%C4%AF"}, {u"", ""},
    };
    for (const Row& row : rows) {
        // UrlEncode rewrites the string it is given, so each row needs its own copy.
        CTorvelString text(row.text);
        CQuorDevice::UrlEncode(text);
        EXPECT_EQ(row.encoded, Narrow(text));
    }
}

// Init still reports success with a null backend, and the identifier stays empty.
TEST(QuorDeviceTest, WithoutABackendEveryCallIsSilent)
{
    CQuorDevice device(nullptr);
    EXPECT_EQ(TE_OK, device.Init(nullptr));
    device.Vibrate(0);
    device.OpenUrl(CTorvelString("https://a.example/"));
    EXPECT_TRUE(device.GetInfo().imei.IsEmpty());
}

} // namespace
