/*
 * Answers the session from plain fields the test may change, and writes what the session asks for
 * into `calls`, in the order it happened. Socket engines come in through AddRunnable and move only
 * when the test calls RunEngines, so time is the test's to choose. Strings cross the border
 * through Text and Utf8, which keeps the fields and the recorded lines plain UTF-8.
 */
#include "tests/support/session/FakeSessionHost.h"

#include <cstdlib>
#include <filesystem>

CFakeSessionHost::CFakeSessionHost()
{
    // An empty THORNET_SCRATCH counts as unset. mkdtemp writes the folder's real name over the X's
    // in `pattern`; if it fails, `folder` stays empty.
    const char* base = std::getenv("THORNET_SCRATCH");
    std::string root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::string pattern = root + "/session-host-XXXXXX";
    if (char* made = mkdtemp(pattern.data())) folder = made;
}

CFakeSessionHost::~CFakeSessionHost()
{
    std::error_code ignored;
    // The error_code form does not throw on a file that cannot be removed, which in a destructor
    // would end the process.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

CTorvelString CFakeSessionHost::Text(const std::string& utf8)
{
    CTorvelString text;
    text.AssignUtf8(utf8.c_str());
    return text;
}

std::string CFakeSessionHost::Utf8(const CTorvelString& text)
{
    // The first call only asks for the size, closing zero included: a three-byte text gives 4,
    // fills 4 bytes and is cut back to 3.
    int size = text.ToUtf8(nullptr, 0);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size), '\0');
    text.ToUtf8(out.data(), size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

void CFakeSessionHost::RunEngines(float seconds)
{
    // By index over the live list, as the frame does: a runnable removed meanwhile is not
    // run again.
    for (size_t i = 0; i < m_runnables.size(); ++i) m_runnables[i]->Run(seconds);
}

int CFakeSessionHost::AddRunnable(ITorvelRunnable* runnable)
{
    runnable->SetActive(1);
    m_runnables.push_back(runnable);
    // The count after adding, so the first runnable gets 1. The host does not own the runnable.
    return static_cast<int>(m_runnables.size());
}

void CFakeSessionHost::RemoveRunnable(ITorvelRunnable* runnable)
{
    for (size_t i = 0; i < m_runnables.size(); ++i)
        if (m_runnables[i] == runnable) {
            runnable->SetActive(0);
            // The later ones move down a place. If the runnable at index 0 removes itself while it
            // runs, its neighbour takes index 0 and first runs in the next frame.
            m_runnables.erase(m_runnables.begin() + static_cast<long>(i));
            return;
        }
}

CQuorSessionDeviceTexts CFakeSessionHost::GetDeviceTexts()
{
    CQuorSessionDeviceTexts d;
    d.model = Text("RX-51");
    d.osVersion = Text("5.0");
    d.osName = Text("Maemo");
    d.userAgent = Text("test-agent");
    d.deviceId = Text("device-1");
    return d;
}

CTorvelString CFakeSessionHost::GetLanguageText(int number)
{
    return Text("text " + std::to_string(number));
}

int CFakeSessionHost::NeedsLanguagePack(int game, const CTorvelString& code,
                                        const CTorvelString& digest)
{
    std::string key = std::to_string(game) + "/" + Utf8(code);
    auto it = digests.find(key);
    // Only an equal digest under a key such as "0/de" gives 0. AddLanguagePack leaves `digests`
    // alone, so the test fills them.
    return it == digests.end() || it->second != Utf8(digest) ? 1 : 0;
}

bool CFakeSessionHost::HasLanguagePack(int game, const CTorvelString& code)
{
    return packs.count(std::to_string(game) + "/" + Utf8(code)) > 0;
}

void CFakeSessionHost::ReloadLanguagePackHeader(int game, const CTorvelString& code)
{
    calls.push_back("reload " + std::to_string(game) + " " + Utf8(code));
}

void CFakeSessionHost::AddLanguagePack(int game, const CTorvelString& code)
{
    packs.insert(std::to_string(game) + "/" + Utf8(code));
    calls.push_back("add " + std::to_string(game) + " " + Utf8(code));
}

void CFakeSessionHost::ChangeLanguage(const CTorvelString& code)
{
    calls.push_back("change " + Utf8(code));
}

void CFakeSessionHost::SetTheme(const CTorvelString& name)
{
    calls.push_back("theme " + Utf8(name));
}

void CFakeSessionHost::ScheduleRelogin(const CTorvelString& host, int port)
{
    calls.push_back("relogin " + Utf8(host) + ":" + std::to_string(port));
    // Called after the line is recorded, so the callback already finds it in `calls`.
    if (onRelogin) onRelogin(Utf8(host), port);
}

void CFakeSessionHost::OnChatMessage(const CQuorChatEntry& entry, int incoming)
{
    calls.push_back(std::string("chat ") + (incoming ? "in " : "out ") +
                    std::to_string(entry.kind) + " " + std::to_string(entry.playerId) + " " +
                    Utf8(entry.text));
    if (onChat) onChat(entry, incoming);
}

CTorvelSurface* CFakeSessionHost::LoadImageFromMemory(const char* bytes, int size)
{
    (void)bytes;
    calls.push_back("image " + std::to_string(size));
    return nullptr;
}
