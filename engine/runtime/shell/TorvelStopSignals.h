#pragma once
// The signals that ask a process to end (SIGINT from a terminal's Ctrl-C, SIGTERM, SIGHUP
// when the terminal goes) are caught and handed to the run loop, which closes the
// application as the window manager's close message does, so that nothing it keeps is lost.

// Catches the three signals; one that the process was started ignoring stays ignored. Each
// handler serves once: a second signal of a kind ends the process at once, as before.
void TorvelCatchStopSignals();
// The caught signal's number, or 0; taking it clears it.
int TorvelTakeStopSignal();
