#include "platform/FreshMemory.h"

#include <gtest/gtest.h>

#include <vector>

// Populating memory gives it pages and leaves what it holds as it was:
// blocks of a few bytes, a few pages and many stretches, at odd offsets.
TEST(FreshMemory, PopulatingLeavesTheBytesAsTheyWere)
{
    for (const size_t bytes : {size_t(5), size_t(20 << 12) + 3, size_t(40) << 20}) {
        std::vector<unsigned char> block(bytes + 16);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i * 131 + 7);
        const std::vector<unsigned char> before = block;
        freshmemory::populate(block.data() + 3, bytes);
        EXPECT_TRUE(block == before) << bytes << " bytes";
    }
    std::vector<int> room;
    room.reserve(size_t(3) << 20);
    room.push_back(42);
    freshmemory::populateRoom(room);
    EXPECT_EQ(room, std::vector<int>{42});
}
