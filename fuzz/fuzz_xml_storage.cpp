// libFuzzer target: the XML storage over arbitrary bytes. Every document it opens is walked (names and
// values of every node, read as text), flushed into a stream, and must open again from what it wrote;
// flushing that gives the same bytes (write-then-read gives the same tree). A flush writes only a
// document that changed, so each is changed and changed back before its flush.
#include "xml_storage.h"

#include "rtl/memory_io.h"
#include "rtl/objptr.h"
#include "rtl/variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using oru::objptr_t;

objptr_t<oru::IIO> Stream(const void* data, std::size_t size) {
    objptr_t<oru::IIO> stream;
    if (oru::Failed(oru::CreateMemoryIO(nullptr, stream.put())))
        std::abort();
    std::uint32_t written = 0;
    stream->Write(data, static_cast<std::uint32_t>(size), &written);
    return stream;
}

std::string Contents(oru::IIO& stream) {
    std::uint64_t size = 0;
    stream.GetSize(&size);
    std::string text(static_cast<std::size_t>(size), '\0');
    stream.Seek(oru::seek_begin, 0, nullptr);
    std::uint32_t read = 0;
    stream.Read(text.data(), static_cast<std::uint32_t>(size), &read);
    text.resize(read);
    return text;
}

// Reads every node's name and every value as text, without recursion.
void Walk(oru::IStorage* root) {
    std::vector<objptr_t<oru::IStorage>> pending;
    pending.emplace_back(root);
    while (!pending.empty()) {
        objptr_t<oru::IStorage> node = std::move(pending.back());
        pending.pop_back();
        std::uint32_t size = 0;
        node->GetName(nullptr, &size);
        std::uint32_t values = 0, nodes = 0;
        node->CountValues(&values);
        for (std::uint32_t i = 0; i < values; ++i) {
            oru::types::variant_t value;
            node->GetValueByIndex(i, value, nullptr);
        }
        node->CountNodes(&nodes);
        for (std::uint32_t i = 0; i < nodes; ++i) {
            objptr_t<oru::IStorage> child;
            if (!oru::Failed(node->OpenNodeByIndex(i, child.put())))
                pending.push_back(std::move(child));
        }
    }
}

// Sets a value the root does not have and removes it again: the tree is as it was, and the document
// counts as changed.
void MarkChanged(oru::IStorage* root) {
    for (int n = 0;; ++n) {
        const std::string name = "mark" + std::to_string(n);
        oru::types::variant_t value;
        objptr_t<oru::IStorage> child;
        if (root->GetValue(name.c_str(), value, nullptr) != oru::codes::not_found ||
            root->OpenNode(name.c_str(), child.put()) != oru::codes::not_found)
            continue;
        value.set_uint32(1);
        if (oru::Failed(root->SetValue(name.c_str(), value, nullptr)) ||
            oru::Failed(root->RemoveNode(name.c_str())))
            std::abort();
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000)
        return 0;
    auto stream = Stream(data, size);
    objptr_t<oru::IStorage> root;
    if (oru::Failed(tl_service::xml::OpenXmlStream(stream.get(), 0, root.put())))
        return 0;
    Walk(root.get());
    MarkChanged(root.get());
    if (oru::Failed(root->Flush()))
        std::abort(); // a document that opened can always be written again
    const std::string first = Contents(*stream);

    auto again = Stream(first.data(), first.size());
    objptr_t<oru::IStorage> reopened;
    if (oru::Failed(tl_service::xml::OpenXmlStream(again.get(), 0, reopened.put())))
        std::abort(); // the storage never writes what it cannot open
    MarkChanged(reopened.get());
    if (oru::Failed(reopened->Flush()) || Contents(*again) != first)
        std::abort();
    return 0;
}
