#pragma once
// The result of the application's Start, for the process status of a failed start.
int ThornetStartResult();
