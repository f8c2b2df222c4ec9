// libFuzzer target: the JSON reader over arbitrary bytes, from memory and through a stream, and the
// writer over every tree the reader accepts (its output must read back to the same text).
#include "rtl/memory_io.h"
#include "serialization/json_grammar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<oru::json::Node> Parse(oru::json::Input& input, oru::ResultCode& code) {
    oru::json::Node* root = nullptr;
    code = oru::json::ParseValue(input, &root, 0);
    return std::unique_ptr<oru::json::Node>(root);
}

oru::string_t Write(const oru::json::Node& root, std::int32_t first, std::int32_t second) {
    oru::string_t text;
    oru::json::StringSink sink(text);
    oru::json::WriteOptions options;
    options.first = first;
    options.second = second;
    if (oru::Failed(oru::json::WriteDocument(root, sink, options)))
        std::abort(); // the reader never builds a tree the writer refuses
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    oru::json::MemoryInput memory(text, text + size);
    oru::ResultCode code = 0;
    const auto tree = Parse(memory, code);

    // The same bytes through a memory stream in 512-byte blocks give the same answer.
    oru::IIO* stream = nullptr;
    if (size <= 0xFFFFFFFF && !oru::Failed(oru::CreateMemoryIO(nullptr, &stream))) {
        std::uint32_t written = 0;
        stream->Write(data, static_cast<std::uint32_t>(size), &written);
        stream->Seek(oru::seek_begin, 0, nullptr);
        oru::json::StreamInput input(stream);
        oru::ResultCode stream_code = 0;
        const auto stream_tree = Parse(input, stream_code);
        stream->Release();
        if (stream_code != code)
            std::abort();
    }

    if (code == 0 && tree) {
        const oru::string_t compact = Write(*tree, -1, -1);
        Write(*tree, 4, 2);
        oru::json::MemoryInput again(compact.data(), compact.data() + compact.size());
        oru::ResultCode again_code = 0;
        const auto reread = Parse(again, again_code);
        if (again_code != 0 || !reread)
            std::abort();
        const oru::string_t rewritten = Write(*reread, -1, -1);
        if (rewritten.size() != compact.size() ||
            std::memcmp(rewritten.data(), compact.data(), compact.size()) != 0)
            std::abort();
    }
    return 0;
}
