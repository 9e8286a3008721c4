#pragma once
// The time a log line of thornet-lobby carries: UTC to the millisecond, as
// "2026-12-25T18:40:05.123Z", so that the lines of two machines compare.
#include <string>

std::string LobbyLogTime();
