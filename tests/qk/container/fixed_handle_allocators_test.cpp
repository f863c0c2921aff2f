#include "qk/container/fixed_tree_handle_allocator.h"
#include "qk/container/handle_allocator.h"
#include "qk/container/handle_hash_map_alloc.h"
#include "qk/container/tree_of.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using H = uint16_t;
constexpr H kNoHandle = qk::kInvalidHandle;

struct FixedNode;
struct FixedTree : qk::TreeOf<FixedTree, FixedNode, qk::FixedTreeHandleAllocatorT<65>> {};
struct FixedNode : qk::TreeNodeOf<FixedTree, FixedNode> {
    using TreeNodeOf::TreeNodeOf;
};

using Registry = qk::HandleHashMapAllocT<64, uint32_t>;

std::vector<uint32_t> keysInBucket(uint32_t bucket, size_t n) {
    std::vector<uint32_t> out;
    for (uint32_t k = 1; out.size() < n; ++k) {
        if (Registry::bucketOf(k) == bucket) out.push_back(k);
    }
    return out;
}

} // namespace

TEST(HandleAllocatorT, GivesEveryHandleInOrderThenNone) {
    qk::HandleAllocatorT<128> allocator;
    for (int i = 0; i < 128; ++i) ASSERT_EQ(allocator.alloc(), i);
    EXPECT_EQ(allocator.alloc(), kNoHandle);
    EXPECT_EQ(allocator.getSize(), 128);
    allocator.free(5);
    EXPECT_FALSE(allocator.isValid(5));
    EXPECT_TRUE(allocator.isValid(6));
    EXPECT_EQ(allocator.alloc(), 5);
    allocator.free(127);
    allocator.free(0);
    EXPECT_EQ(allocator.alloc(), 0);
    EXPECT_EQ(allocator.alloc(), 127);
    EXPECT_FALSE(allocator.isValid(kNoHandle));
    EXPECT_FALSE(allocator.isValid(128));
}

TEST(FixedTreeHandleAllocatorT, FreedRecordsAreUnlinkedBeforeReuse) {
    qk::FixedTreeHandleAllocatorT<65> store;
    const H a = store.alloc();
    ASSERT_LT(a, 65);
    store[a].parent = 3;
    store[a].childCount = 2;
    store[a].stale = 1;
    store.free(a);
    EXPECT_TRUE(store[a].isUnlinked());
    EXPECT_EQ(store.alloc(), a);
    EXPECT_TRUE(store[a].isUnlinked());
}

TEST(FixedTreeHandleAllocatorT, ServesAsTheStoreOfAFixedTree) {
    FixedTree tree;
    const H root = tree.getRoot();
    EXPECT_EQ(root, 0);
    std::vector<H> children;
    for (int i = 0; i < 64; ++i) {
        const H h = tree.allocHandle();
        ASSERT_NE(h, kNoHandle);
        tree.insertChildBefore(root, h, kNoHandle);
        children.push_back(h);
    }
    EXPECT_EQ(tree.allocHandle(), kNoHandle);  // 65 nodes including the root
    tree.deleteNode(children[10]);
    const H reused = tree.allocHandle();
    EXPECT_EQ(reused, children[10]);
    EXPECT_TRUE(tree.links(reused).isUnlinked());
    tree.clear();
    EXPECT_EQ(tree.getRoot(), 0);
    EXPECT_TRUE(tree.links(0).isUnlinked());
    EXPECT_EQ(tree.allocHandle(), 1);
    EXPECT_TRUE(tree.links(1).isUnlinked());
}

TEST(HandleHashMapAllocT, FilesKeysAndRefusesDuplicates) {
    Registry registry;
    EXPECT_EQ(registry.getBucketCount(), 96u);
    const H first = registry.insert(0xDEADBEEF);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(registry.find(0xDEADBEEF), first);
    EXPECT_EQ(registry.insert(0xDEADBEEF), kNoHandle);
    EXPECT_EQ(registry.getCount(), 1u);
    EXPECT_EQ(registry.getHandles().getSize(), 1);
    EXPECT_EQ(registry.insert(12345), 1);  // the refused handle was given back
    EXPECT_EQ(registry.find(999), kNoHandle);
}

TEST(HandleHashMapAllocT, BucketIsTheHashLaneStepModuloTheBuckets) {
    struct Case { uint32_t key; uint32_t bucket; };
    // x = key * 0x85EBCA77, rotated left by 13, times 0x9E3779B1, modulo 96.
    auto reference = [](uint32_t key) {
        uint32_t x = key * 0x85EBCA77u;
        x = (x << 13) | (x >> 19);
        return (x * 0x9E3779B1u) % 96u;
    };
    for (uint32_t key : {0u, 1u, 2u, 64u, 0xFFFFFFFFu, 0x12345678u}) EXPECT_EQ(Registry::bucketOf(key), reference(key));
    EXPECT_EQ(Registry::bucketOf(0), 0u);
}

TEST(HandleHashMapAllocT, SixtyFifthKeyFailsForLackOfHandles) {
    Registry registry;
    for (uint32_t k = 0; k < 64; ++k) ASSERT_NE(registry.insert(k * 7919 + 1), kNoHandle) << k;
    EXPECT_EQ(registry.insert(999999), kNoHandle);
    EXPECT_EQ(registry.getCount(), 64u);  // 32 buckets still empty
    for (uint32_t k = 0; k < 64; ++k) EXPECT_NE(registry.find(k * 7919 + 1), kNoHandle);
}

TEST(HandleHashMapAllocT, CollidingKeysWrapFromTheLastBucket) {
    Registry registry;
    const auto keys = keysInBucket(95, 3);
    for (uint32_t k : keys) ASSERT_NE(registry.insert(k), kNoHandle);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(registry.find(keys[i]), i);
    const auto atZero = keysInBucket(0, 1);
    EXPECT_EQ(registry.find(atZero[0]), kNoHandle);  // probes past the two wrapped entries
}
