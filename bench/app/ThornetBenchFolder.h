#pragma once
// A folder of a benchmark run's own under /tmp, which the window driver takes as its scratch
// space: the executable beside the built packs, its home and log, and the loopback lobby with
// its log. Everything goes when it does.
#include "tests/support/window/ThornetWindowDriver.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

struct ThornetBenchFolder {
    std::filesystem::path dir;
    CThornetLobby lobby;
    CThornetWindowDriver::Launch launch;

    bool Make(int width, int height)
    {
        char made[] = "/tmp/thornet_bench_XXXXXX";
        if (!mkdtemp(made)) return false;
        dir = made;
        setenv("THORNET_SCRATCH", made, 1);
        const int port = lobby.Start((dir / "lobby.log").string());
        if (port <= 0) return false;
        launch.program = ThornetPrepareFolder((dir / "exe").string(), port, width, height);
        launch.log = (dir / "thornet.log").string();
        launch.home = (dir / "home").string();
        return true;
    }
    ~ThornetBenchFolder()
    {
        lobby.Stop();
        std::error_code error;
        if (!dir.empty()) std::filesystem::remove_all(dir, error);
    }
};
