#pragma once
// The MD5 digest of a whole stream, from its first byte, read in 256-byte blocks. Used for
// pack versions and for verifying downloaded data packs.
class CMD5;
class CTorvelFile;

// Leaves the digest in md5 (Init, Update per block, Final) and returns the bytes digested.
// The stream's position ends at its end.
int TorvelMD5DigestFile(CMD5& md5, CTorvelFile& file);
