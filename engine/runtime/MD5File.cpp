/*
 * Digests a stream in fixed blocks, rewinding it first and reading until Read returns zero or
 * less, so memory use stays constant.
 */
#include "engine/runtime/MD5File.h"

#include <cstdint>

#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelFile.h"

int TorvelMD5DigestFile(CMD5& md5, CTorvelFile& file)
{
    md5.Init();
    file.Seek(0, 0);
    uint8_t block[256];
    int total = 0;
    for (int got; (got = file.Read(block, sizeof(block))) > 0; total += got)
        md5.Update(block, static_cast<unsigned>(got));
    md5.Final();
    return total;
}
