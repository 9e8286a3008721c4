// The desktop backend through GIO, with a URL handler of the test's own registered in a
// private XDG folder: the handler records how many arguments it got and the first one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/application/QuorDevice.h"
#include "platform/application/device/QuorDesktopDeviceBackend.h"
#include "tests/support/WaitUntil.h"

namespace {

// The fixture's folders and the last check of the test both hang off this path, so they agree only
// while the variable stays the same for the whole run. Without it everything lands in the working
// directory.
std::string Scratch()
{
    const char* scratch = std::getenv("THORNET_SCRATCH");
    return scratch ? scratch : ".";
}

// A file that does not exist yet gives an empty list and no error, which lets the test poll the
// record before the first handler has written to it.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DesktopDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string root = Scratch() + "/xdg";
        const std::string data = root + "/data";
        const std::string config = root + "/config";
        // The order matters: mkdir makes one level at a time, so each parent stands before its
        // child. The result is ignored because folders left by an earlier run will do.
        for (const std::string& dir : {root, data, data + "/applications", config})
            mkdir(dir.c_str(), 0755);
        s_record = root + "/opened.txt";
        // The handler only appends, so lines kept from an earlier run would be counted as
        // addresses opened by this one.
        std::remove(s_record.c_str());
        const std::string handler = root + "/record-url.sh";
        std::ofstream(handler) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << s_record
                               << "'\n";
        // A file made by ofstream has no execute bit, and the Exec entry starts the script
        // directly.
        chmod(handler.c_str(), 0755);
        std::ofstream(data + "/applications/thornet-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << handler
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
               "x-scheme-handler/file;x-scheme-handler/javascript;\n";
        // The handler would take file: and javascript: too: only the device keeps them out.
        std::ofstream(config + "/mimeapps.list")
            << "[Default Applications]\n"
               "x-scheme-handler/http=thornet-test-browser.desktop\n"
               "x-scheme-handler/https=thornet-test-browser.desktop\n"
               "x-scheme-handler/file=thornet-test-browser.desktop\n"
               "x-scheme-handler/javascript=thornet-test-browser.desktop\n"
               "text/plain=thornet-test-browser.desktop\n";
        // GLib reads the XDG folders once and keeps them, so these must be set before the first
        // GIO call in the process. Both the home and the system-wide variables are replaced, or
        // handlers installed on the machine could be picked.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_DATA_DIRS", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
        // With a desktop name set, GIO would look at that desktop's own mimeapps list before the
        // plain one written above.
        unsetenv("XDG_CURRENT_DESKTOP");
    }

    static std::string s_record;
};

std::string DesktopDeviceTest::s_record;

TEST_F(DesktopDeviceTest, OnlyWebAddressesOpenEachAsOneArgument)
{
    CQuorDevice device(new CQuorDesktopDeviceBackend);
    EXPECT_EQ(TE_OK, device.Init(nullptr));
    EXPECT_TRUE(device.GetInfo().imei.IsEmpty());
    device.Vibrate(0);

    struct Row {
        const char16_t* url;
        const char* opened; // the handler's record, or null when nothing may open
    };
    // A space goes out as "_", a character beyond ASCII as its percent-escaped UTF-8 bytes, and
    // shell characters unchanged. The scheme matches in either case but must stand at the very
    // start with something after its slashes.
    const Row rows[] = {
        {u"http://example.org/a", "1|http://example.org/a"},
        {u"https://example.org/x?q=1&r=2;echo", "1|https://example.org/x?q=1&r=2;echo"},
        {u"https://example.org/a b c", "1|https://example.org/a_b_c"},
        {u"https://example.org/\u012F/\u00E9", "1|https://example.org/%C4%AF/%C3%A9"},
        {u"http://example.org/$(touch_pwned)`id`", "1|http://example.org/$(touch_pwned)`id`"},
        {u"HTTPS://example.org/upper", "1|HTTPS://example.org/upper"},
        {u"file:///etc/passwd", nullptr},
        {u"javascript:alert(1)", nullptr},
        {u"-http://example.org/", nullptr},
        {u" https://example.org/", nullptr},
        {u"http:", nullptr},
        {u"https://", nullptr},
        {u"ftp://example.org/", nullptr},
        {u"", nullptr},
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        device.OpenUrl(CTorvelString(row.url));
        if (row.opened) expected.push_back(row.opened);
    }
    // GIO starts the handlers without waiting for them; on a busy machine they may take
    // seconds to come up.
    WaitFor(
        std::chrono::seconds(30), [&] { return ReadLines(s_record).size() >= expected.size(); },
        std::chrono::milliseconds(20));
    std::vector<std::string> opened;
    // The wait above ends as soon as enough lines are there, six for these rows. This pause gives
    // a handler started for a refused address time to add its line as well. A wait that ran out
    // shows up in the comparison below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    opened = ReadLines(s_record);
    // The handlers are separate processes and may append in any order, so both lists are sorted
    // before they are compared.
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, opened);
    EXPECT_NE(0, access((Scratch() + "/pwned").c_str(), F_OK));
}

} // namespace
