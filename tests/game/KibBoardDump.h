#pragma once
// A text form of every simulation field of a board (display fields left out), so two boards
// compare as strings. reflect negates every position and direction, which maps a board
// mirrored for the second side onto the unmirrored one.
#include <cstdint>
#include <string>

class CKibBoard;

std::string KibDumpBoard(const CKibBoard& board, bool reflect = false);
// The same fields as one number: boards that dump alike hash alike.
uint64_t KibHashBoard(const CKibBoard& board, bool reflect = false);
