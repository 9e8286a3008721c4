#pragma once
// Writing a per-user file that holds the player's own data: readable by the owner only, and
// written beside the file and renamed over it after a flush to the disk, so that a crash or
// a full disk leaves the old file whole or the new one.
#include <cstddef>
#include <string>

// TE_OK, or TE_ERR_OPEN when the file could not be written whole (the old one stays).
int QuorWritePrivateFile(const std::string& path, const void* bytes, size_t size);
