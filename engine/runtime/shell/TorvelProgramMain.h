#pragma once
// The process entry: the single-instance lock, the game's hooks, the run loop.

class ITorvelApplication;

// What the game supplies (the engine calls them; the game defines them).
int GameEngineFlags();
ITorvelApplication* GameMain(int unused);

// The process's main function; returns the process status.
int ProgramMain();

// The same with a lock file of the caller's choice.
int TorvelProgramMainWithLock(const char* lockPath);
