#pragma once
#include <cstddef>

namespace freshmemory {

// Gives the pages of [from, from + bytes) their memory before they are
// used, leaving their bytes as they are. A block the allocator has just
// mapped is otherwise given its memory a page at a time, on the first write
// to each, and on a virtual machine each of those faults costs several
// microseconds: a large block's pages are given by several threads at once.
// Blocks under a few pages, and a system that refuses, are left as they are.
void populate(void *from, std::size_t bytes);

// The unused room of a vector whose capacity was just reserved.
template <typename Vector> void populateRoom(Vector &v)
{
    using T = typename Vector::value_type;
    populate(v.data() + v.size(), std::size_t(v.capacity() - v.size()) * sizeof(T));
}

} // namespace freshmemory
