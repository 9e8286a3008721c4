#pragma once
// A text form of every simulation field of a board (display fields left out), so two boards
// compare as strings. reflect negates every position and direction, which maps a board
// mirrored for the second side onto the unmirrored one.
#include <string>

class CKibBoard;

std::string KibDumpBoard(const CKibBoard& board, bool reflect = false);
