#pragma once
// What the music player needs of the application that runs it each frame: a place in its
// runnable list. The application shell implements it; the sound library never sees the shell.
class ITorvelRunnable;

class ITorvelSoundMusicHost {
public:
    virtual ~ITorvelSoundMusicHost() = default;
    virtual int AddRunnable(ITorvelRunnable* runnable) = 0;
    virtual void RemoveRunnable(ITorvelRunnable* runnable) = 0;
};
