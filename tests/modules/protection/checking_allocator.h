// An allocator that remembers the size of every block and counts the blocks that were freed while a
// byte of them was not zero: the check that secrets are wiped before their memory goes back.
#pragma once

#include "rtl/allocator.h"

#include <cstdlib>
#include <map>

namespace protection_test {

class CheckingAllocator : public oru::IAllocator {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }

    void* Alloc(std::size_t size) override {
        void* block = std::malloc(size ? size : 1);
        blocks[block] = size;
        return block;
    }
    void* Realloc(void*, std::size_t) override { return nullptr; }
    void Free(void* block) override {
        if (!block)
            return;
        const auto found = blocks.find(block);
        const auto* bytes = static_cast<const unsigned char*>(block);
        for (std::size_t i = 0; found != blocks.end() && i < found->second; ++i) {
            if (bytes[i] != 0) {
                ++dirty_frees;
                break;
            }
        }
        ++frees;
        blocks.erase(block);
        std::free(block);
    }

    std::int32_t refs = 1;
    int frees = 0;
    int dirty_frees = 0;
    std::map<void*, std::size_t> blocks;
};

} // namespace protection_test
