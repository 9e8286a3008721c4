/*
 * CTorvelID names itself after its own address, as hex padded to at least eight digits, so a copy
 * gets a different name from its source until SetName replaces the default.
 */
#include "engine/runtime/TorvelID.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

TEST(TorvelID, NameDefaultsToTheWholeAddressAndCanBeReplaced)
{
    CTorvelID id;
    char want[32];
    snprintf(want, sizeof want, "0x%08" PRIxPTR, (uintptr_t)&id);
    EXPECT_EQ(id.GetName().Compare(CTorvelString(want)), 0);
    CTorvelID copy(id); // another object, another name
    snprintf(want, sizeof want, "0x%08" PRIxPTR, (uintptr_t)&copy);
    EXPECT_EQ(copy.GetName().Compare(CTorvelString(want)), 0);
    id.SetName(CTorvelString("TorvelEngine OpenGL ES 2.0 Extension"));
    EXPECT_EQ(id.GetName().Compare(CTorvelString("TorvelEngine OpenGL ES 2.0 Extension")), 0);
}
