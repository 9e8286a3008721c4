#pragma once
// Writing a pack that the server sent into the per-user folder: names from the server are
// checked before they become part of a path, and the bytes go to a temporary file that is
// verified before it replaces the old pack, so a bad pack changes nothing and a reader of
// the old file reads on.
#include "engine/runtime/TorvelString.h"

class CQuorPackFile {
public:
    static constexpr int kMaxNameLength = 32;

    // 1 to 32 characters of A-Z, a-z, 0-9, '_' and '-'.
    static bool IsSafeName(const CTorvelString& name);

    // Writes folder/fileName when the bytes open as a media pack, their MD5 equals digest
    // (when one is given, any case) and the pack holds an entry named entry (when one is
    // given). TE_OK when the file was replaced; otherwise the old file stays and no
    // temporary file is left: TE_ERR_MALFORMED for bytes that fail a check, TE_ERR_OPEN
    // when the file cannot be written.
    [[nodiscard]] static int WriteVerified(const CTorvelString& folder,
                                           const CTorvelString& fileName, const char* bytes,
                                           int size, const CTorvelString& digest,
                                           const CTorvelString& entry);
};
