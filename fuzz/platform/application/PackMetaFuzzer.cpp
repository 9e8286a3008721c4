// A media pack whose description ("tvp.meta") is the input: opening it, loading its image
// and reading its files must give statuses, never a crash.
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorResourceManager.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tools/tvp/TvpPackWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/pack_meta_fuzzer_XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

FakeGraphicsHost& Host()
{
    static FakeGraphicsHost host;
    return host;
}

// A small picture the packs carry beside the description.
const std::string& Picture()
{
    static const std::string path = [] {
        const std::string p = Folder() + "/picture.png";
        CTorvelSurface s;
        TorvelSurfaceDesc desc{6, 4, 0, 7, 0, 0};
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)s.Create(&Host(), &desc);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)s.Fill(0xFF804020u, nullptr);
        // Inputs are meant to be refused often; only a crash or an over-read counts here.
        (void)s.SaveImage(CTorvelString(p.c_str()));
        s.Destroy();
        return p;
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string meta = Folder() + "/meta.xml";
    {
        std::ofstream out(meta, std::ios::binary | std::ios::trunc);
        out.write((const char*)data, (std::streamsize)size);
    }
    const std::string pack = Folder() + "/fuzz.tvp";
    std::string error;
    if (!CTvpPackWriter::Write(
            pack, {{"p/picture.png", Picture()}, {"p/tvp.meta", meta}, {"p/notes.txt", meta}},
            &error))
        return 0;
    CQuorResourceManager manager(&Host());
    (void)manager.Init(&Host(), nullptr); // a manager always initialises
    if (manager.OpenPack(CTorvelString(pack.c_str()), 1, 0) != 1) return 0;
    CTorvelSurface* surface = manager.GetSurface(CTorvelString("picture.png"));
    manager.ReleaseSurface(&surface);
    uint8_t* bytes = nullptr;
    manager.ReadFile(CTorvelString("notes.txt"), &bytes);
    delete[] bytes;
    (void)manager.ClosePack(CTorvelString(pack.c_str()),
                            0); // the input decides; only a crash is a finding
    return 0;
}
