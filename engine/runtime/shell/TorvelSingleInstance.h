#pragma once
// The single-instance lock of the process: a file holding the decimal process id of the
// instance that runs.

// 1 when another live instance holds the lock; otherwise 0, after taking the lock when the
// lock file can be written.
int TorvelCheckSingleInstance();

// The same on a lock file of the caller's choice.
int TorvelCheckSingleInstanceAt(const char* path);
