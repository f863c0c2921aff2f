/*
 * Walks the read and write regions of an 8-slot ring through filling, wrapping and emptying,
 * committing each step with endWrite or endRead.
 */
#include "zraudio/device/buffer_access_control.h"

#include <gtest/gtest.h>

namespace {

using zr::BufferAccessControl;

TEST(BufferAccessControl, OneSlotStaysFreeAndRegionsWrap) {
    BufferAccessControl access(8);
    BufferAccessControl::Accessible a;
    access.beginWrite(100, a);
    EXPECT_EQ(a.start1, 0);
    EXPECT_EQ(a.count1, 7);
    EXPECT_EQ(a.count2, 0);
    access.endWrite(7);
    EXPECT_EQ(access.numReady(), 7);
    EXPECT_EQ(access.numFree(), 0);
    access.beginWrite(1, a);
    EXPECT_EQ(a.total(), 0);

    access.beginRead(3, a);
    EXPECT_EQ(a.start1, 0);
    EXPECT_EQ(a.count1, 3);
    access.endRead(3);
    // Writing resumes at slot 7 with three slots free: one before the end, two from 0.
    access.beginWrite(3, a);
    EXPECT_EQ(a.start1, 7);
    EXPECT_EQ(a.count1, 1);
    EXPECT_EQ(a.start2, 0);
    EXPECT_EQ(a.count2, 2);
    access.endWrite(3);

    // Seven are ready from slot 3: five up to the end, two wrapped.
    access.beginRead(100, a);
    EXPECT_EQ(a.start1, 3);
    EXPECT_EQ(a.count1, 5);
    EXPECT_EQ(a.count2, 2);
    access.endRead(a.total());
    EXPECT_EQ(access.numReady(), 0);
    EXPECT_EQ(access.numFree(), 7);
    access.clear();
    EXPECT_EQ(access.numFree(), 7);
}

} // namespace
