#pragma once
// The single-instance lock of the process: a file holding the decimal process id of the
// instance that runs.
#include <cstddef>

// 1 when another live instance holds the lock; otherwise 0, after taking the lock when the
// lock file can be written.
int TorvelCheckSingleInstance();

// The same on a lock file of the caller's choice.
int TorvelCheckSingleInstanceAt(const char* path);

// The process id a lock file's text names: its leading decimal number, 0 when the text holds
// none (a dead process) or one out of range.
long TorvelParseLockPid(const char* text, size_t length);
