// The buffer a thread reads files through: 1 MiB, made once per thread and never zero-filled, so that
// reading many small files costs no allocation or clearing per file. One read loop at a time per
// thread uses it (none of the loops that use it calls another).
#pragma once

#include <cstddef>

namespace updater_engine {

struct ReadBuffer {
    char* data;
    std::size_t size;
};

ReadBuffer ThreadReadBuffer();

} // namespace updater_engine
