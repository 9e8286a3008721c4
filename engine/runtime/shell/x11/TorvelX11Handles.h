#pragma once
// The two X11 handles that the shell's interface names (its display connection and the raw
// event that filters and DispatchXEvent take), declared without the X11 headers. Everything
// else of X11 stays inside this folder.
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
