#include "platform/FreshMemory.h"
#include "platform/Parallel.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14
#endif

namespace freshmemory {

void populate(void *from, std::size_t bytes)
{
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // The call takes whole pages; the part pages at the ends come on first write.
    const std::uintptr_t start = (std::uintptr_t(from) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(from) + bytes) & ~(page - 1);
    if (end <= start || end - start < 16 * page)
        return;
    // A page is then written once, by an "or" of nothing (its bytes stay as
    // they are), which is when a virtual machine maps it for the process.
    // Each thread takes stretches of a few MiB.
    constexpr std::uintptr_t stretch = std::uintptr_t(4) << 20;
    const auto give = [](std::uintptr_t s, std::uintptr_t e) {
        madvise(reinterpret_cast<void *>(s), e - s, MADV_POPULATE_WRITE);
        for (std::uintptr_t p = s; p < e; p += page)
            __atomic_fetch_or(reinterpret_cast<unsigned char *>(p), 0, __ATOMIC_RELAXED);
    };
    const std::uintptr_t stretches = (end - start + stretch - 1) / stretch;
    if (stretches == 1)
        return give(start, end);
    parallel::forEach(int(stretches), [&](int i) {
        const std::uintptr_t s = start + std::uintptr_t(i) * stretch;
        give(s, std::min(end, s + stretch));
    });
}

} // namespace freshmemory
