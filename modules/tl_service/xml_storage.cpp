/*
 * Serves an XML document as a tree of storage nodes. OpenXmlFile and OpenXmlStream fill a
 * Document, get its tree from ParseOrStart or start with a bare root, and hand out an XmlNode for
 * that root; further nodes come from MakeNode and share the same Document. Methods that touch the
 * tree's names, values or children do so through Guarded, which takes the document's lock, and
 * those that alter it set `changed`. Values are held as text, with ValueToText and TextToValue
 * converting on the way in and out.
 */
#include "xml_storage.h"

#include "xml_document.h"
#include "xml_value.h"

#include "rtl/exception_to_result.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"
#include "util/qt_string.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tl_service::xml {
namespace {

// The document all nodes of one storage share, with what it is written back to.
struct Document {
    // Guards the tree and `changed`. The other fields are set before the first node is made and
    // stay as they are afterwards.
    std::mutex lock;
    std::shared_ptr<Element> root;
    // Looked at when empty text or a missing file is opened and when the document is flushed. The
    // methods that alter the tree do not check it, so a read-only document can change in memory
    // but is not written back.
    bool read_only = false;
    bool changed = false;           // since it was read or last written
    QString path;                   // a file document
    oru::objptr_t<oru::IIO> stream; // a stream document

    oru::ResultCode FlushLocked();
};

oru::ResultCode WriteFile(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return oru::codes::access_denied;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return oru::codes::out_of_space;
    }
    return file.commit() ? oru::codes::no_error : oru::codes::unspecified_platform_error;
}

// Overwrites from the start and cuts the stream after that: when 300 bytes replace 500, the last
// 200 old bytes would otherwise still follow the new root element, and Parse would refuse the
// text.
oru::ResultCode WriteStream(oru::IIO& stream, const QByteArray& text) {
    if (const oru::ResultCode rc = stream.Seek(oru::seek_begin, 0, nullptr); oru::Failed(rc))
        return rc;
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(text.size());
    if (const oru::ResultCode rc = stream.Write(text.constData(), size, &written); oru::Failed(rc))
        return rc;
    if (written != size)
        return oru::codes::out_of_space;
    if (const oru::ResultCode rc = stream.SetSize(size); oru::Failed(rc))
        return rc;
    return stream.Flush();
}

// The caller must hold the lock, as XmlNode::Flush does through Guarded, because the whole tree is
// walked here and `changed` is read and reset.
oru::ResultCode Document::FlushLocked() {
    if (read_only)
        return oru::codes::access_denied;
    if (!changed)
        return oru::codes::no_error; // the file or stream already holds this document
    // Every name, value and depth that would not read back was refused when it was set (and a document
    // that was read reads back by Parse's checks), so the text written always opens again.
    const oru::ResultCode rc = stream ? WriteStream(*stream, Write(*root)) : WriteFile(path, Write(*root));
    // After a failure `changed` stays set, so that a later Flush tries again instead of reporting
    // success.
    if (!oru::Failed(rc))
        changed = false;
    return rc;
}

// The name protocol of oru::IStorage: the size needed with a null or small buffer, else the name
// and a NUL.
oru::ResultCode CopyName(const std::string& name, char* buffer, std::uint32_t* size) {
    if (!size)
        return oru::codes::invalid_argument;
    // The NUL counts in the size asked for but not in the size returned with the name: "root"
    // needs 5, a buffer of 4 gets buffer_too_small with 5 in `*size`, and a buffer of 5 or more
    // gets the name with 4 in `*size`.
    const auto needed = static_cast<std::uint32_t>(name.size() + 1);
    if (!buffer) {
        *size = needed;
        return oru::codes::no_error;
    }
    if (*size < needed) {
        *size = needed;
        return oru::codes::buffer_too_small;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    *size = needed - 1;
    return oru::codes::no_error;
}

// A handle on a shared Element. Opening the same child twice gives two objects over one element,
// so a change through one shows in the other.
class XmlNode : public oru::IStorage {
public:
    using interfaces = oru::interface_list<oru::IStorage>;

    XmlNode(std::shared_ptr<Document> document, std::shared_ptr<Element> element) noexcept
        : m_document(std::move(document))
        , m_element(std::move(element)) {}

    oru::ResultCode CreateNode(const char* name, oru::IStorage** node) override {
        // The depth can be read before the lock is taken because it is set before an element gets
        // its first node and stays the same. A node at depth 255 can still be given children, one
        // at 256 cannot.
        if (!name || !node || !IsStorableName(name, false) || m_element->depth >= max_depth)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            auto child = std::make_shared<Element>();
            child->name = name;
            child->depth = m_element->depth + 1;
            // Siblings may share a name, as nothing here looks for an existing one. OpenNode and
            // RemoveNode then take the first, and the others can be opened by index.
            m_element->children.push_back(child);
            const oru::ResultCode rc = MakeNode(child, node);
            // No node reached the caller, so the new element is taken off again and the document
            // does not count as changed.
            if (oru::Failed(rc))
                m_element->children.pop_back();
            else
                m_document->changed = true;
            return rc;
        });
    }

    // One call removes at most one entry, and a child goes before a value: with both named "a",
    // the first call erases the child and the second the value. Entries behind the erased one move
    // down by one index.
    oru::ResultCode RemoveNode(const char* name) override {
        if (!name)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            auto& children = m_element->children;
            const auto child = std::find_if(children.begin(), children.end(),
                                            [&](const auto& c) { return c->name == name; });
            if (child != children.end()) {
                children.erase(child);
                m_document->changed = true;
                return oru::codes::no_error;
            }
            auto& values = m_element->attributes;
            const auto value =
                std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
            if (value == values.end())
                return oru::codes::not_found;
            values.erase(value);
            m_document->changed = true;
            return oru::codes::no_error;
        });
    }

    oru::ResultCode OpenNodeByIndex(std::uint32_t n, oru::IStorage** node) override {
        if (!node)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            if (n >= m_element->children.size())
                return oru::codes::not_found;
            return MakeNode(m_element->children[n], node);
        });
    }

    oru::ResultCode OpenNode(const char* name, oru::IStorage** node) override {
        if (!name || !node)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            for (const auto& child : m_element->children)
                if (child->name == name)
                    return MakeNode(child, node);
            return oru::codes::not_found;
        });
    }

    oru::ResultCode GetName(char* buffer, std::uint32_t* size) override {
        return Guarded([&] { return CopyName(m_element->name, buffer, size); });
    }

    oru::ResultCode CountNodes(std::uint32_t* count) override {
        if (!count)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            *count = static_cast<std::uint32_t>(m_element->children.size());
            return oru::codes::no_error;
        });
    }

    oru::ResultCode GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) override {
        return Guarded([&] {
            if (n >= m_element->children.size())
                return oru::codes::not_found;
            return CopyName(m_element->children[n]->name, buffer, size);
        });
    }

    oru::ResultCode CountValues(std::uint32_t* count) override {
        if (!count)
            return oru::codes::invalid_argument;
        return Guarded([&] {
            *count = static_cast<std::uint32_t>(m_element->attributes.size());
            return oru::codes::no_error;
        });
    }

    oru::ResultCode GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) override {
        return Guarded([&] {
            if (n >= m_element->attributes.size())
                return oru::codes::not_found;
            return CopyName(m_element->attributes[n].first, buffer, size);
        });
    }

    // An empty variant removes the value, and removing one that is not there succeeds without
    // marking the document as changed.
    oru::ResultCode SetValue(const char* name, const oru::types::variant_t& value,
                             oru::IValueConverter* converter) override {
        if (!name || !IsStorableName(name, true))
            return oru::codes::invalid_argument;
        std::string text;
        // Conversion comes before the lock is taken: the converter is passed in by the caller, and
        // if it used this document under the lock, the thread would wait for a mutex it already
        // holds. A failed conversion leaves the tree as it was.
        if (!value.empty()) {
            if (const oru::ResultCode rc = ValueToText(value, converter, text); oru::Failed(rc))
                return rc;
        }
        return Guarded([&] {
            auto& values = m_element->attributes;
            const auto found =
                std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
            if (value.empty()) {
                if (found == values.end())
                    return oru::codes::no_error;
                values.erase(found);
            } else if (found != values.end()) {
                if (found->second == text)
                    return oru::codes::no_error; // the same value again changes nothing
                // Replacing the text in place keeps the value's index; a new value goes to the
                // end, so existing indexes stay valid.
                found->second.swap(text);
            } else {
                values.emplace_back(name, std::move(text));
            }
            m_document->changed = true;
            return oru::codes::no_error;
        });
    }

    oru::ResultCode GetValueByIndex(std::uint32_t n, oru::types::variant_t& value,
                                    oru::IValueConverter* converter) override {
        std::string text;
        const oru::ResultCode found = Guarded([&] {
            if (n >= m_element->attributes.size())
                return oru::codes::not_found;
            // The text is copied under the lock and converted after its release, so another thread
            // may change the value meanwhile without disturbing the conversion.
            text = m_element->attributes[n].second;
            return oru::codes::no_error;
        });
        return oru::Failed(found) ? found : TextToValue(text, converter, value);
    }

    oru::ResultCode GetValue(const char* name, oru::types::variant_t& value,
                             oru::IValueConverter* converter) override {
        if (!name)
            return oru::codes::invalid_argument;
        std::string text;
        const oru::ResultCode found = Guarded([&] {
            for (const auto& [value_name, value_text] : m_element->attributes)
                if (value_name == name) {
                    text = value_text;
                    return oru::codes::no_error;
                }
            return oru::codes::not_found;
        });
        // When the name is not found, TextToValue is not reached and `value` keeps what it held.
        return oru::Failed(found) ? found : TextToValue(text, converter, value);
    }

    oru::ResultCode Flush() override {
        return Guarded([&] { return m_document->FlushLocked(); });
    }

protected:
    ~XmlNode() = default;

private:
    // Runs `operation` under the document's lock; an exception becomes its result code.
    template <class F>
    oru::ResultCode Guarded(F operation) noexcept {
        try {
            // This mutex is not recursive, so an operation must not call a method that goes
            // through Guarded on any node of the same document. MakeNode, CopyName and FlushLocked
            // take no lock and can be called from inside.
            std::lock_guard<std::mutex> guard(m_document->lock);
            return operation();
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
    }

    oru::ResultCode MakeNode(const std::shared_ptr<Element>& element, oru::IStorage** node) {
        return Create(m_document, element, node);
    }

public:
    // Takes no lock, so it can run inside Guarded as well as from the open functions, where no
    // other node of the document exists yet. `*out` is set only on success.
    static oru::ResultCode Create(const std::shared_ptr<Document>& document,
                                  const std::shared_ptr<Element>& element, oru::IStorage** out) {
        oru::Object<XmlNode>* object = nullptr;
        const oru::ResultCode rc = oru::Object<XmlNode>::Create(nullptr, &object, document, element);
        if (oru::Failed(rc))
            return rc;
        *out = object;
        return oru::codes::no_error;
    }

private:
    std::shared_ptr<Document> m_document;
    std::shared_ptr<Element> m_element;
};

oru::ResultCode ReadStream(oru::IIO& stream, QByteArray& text) {
    std::uint64_t size = 0;
    if (const oru::ResultCode rc = stream.GetSize(&size); oru::Failed(rc))
        return rc;
    // The buffer is resized with an int, so 2147483647 bytes is the most that can be asked for;
    // the cap also keeps the 32-bit cast below exact.
    if (size > 0x7fffffff)
        return oru::codes::file_is_too_big;
    if (const oru::ResultCode rc = stream.Seek(oru::seek_begin, 0, nullptr); oru::Failed(rc))
        return rc;
    text.resize(static_cast<int>(size));
    std::uint32_t done = 0;
    // Read may deliver less than asked: of 10 bytes it can give 6 and then the other 4. Zero bytes
    // ends the loop, since asking again might go on forever.
    while (done < size) {
        std::uint32_t read = 0;
        if (const oru::ResultCode rc =
                stream.Read(text.data() + done, static_cast<std::uint32_t>(size) - done, &read);
            oru::Failed(rc))
            return rc;
        if (read == 0)
            break;
        done += read;
    }
    // Cuts off the part that was not filled, so that Parse does not see uninitialized bytes.
    text.resize(static_cast<int>(done));
    return oru::codes::no_error;
}

// The depth stays at its default of 1, from which CreateNode counts.
std::shared_ptr<Element> EmptyRoot() {
    auto root = std::make_shared<Element>();
    root->name = "root";
    return root;
}

// The document of `text`; no text at all starts an empty document unless it is read-only.
oru::ResultCode ParseOrStart(const QByteArray& text, Document& document) {
    // `changed` stays false for a fresh document, so a Flush before the first change writes
    // nothing. Empty text of a read-only document goes on to Parse, which answers syntax_error
    // because there is no element.
    if (text.isEmpty() && !document.read_only) {
        document.root = EmptyRoot();
        return oru::codes::no_error;
    }
    return Parse(text, document.root);
}

} // namespace

oru::ResultCode OpenXmlFile(const oru::wstring_t& path, std::uint32_t flags, oru::IStorage** out) noexcept {
    if (!out || path.empty())
        return oru::codes::invalid_argument;
    try {
        auto document = std::make_shared<Document>();
        document->path = ToQString(path);
        document->read_only = (flags & oru::xml_storage_read_only) != 0;
        QFile file(document->path);
        // A missing file and one that cannot be opened are kept apart: the first may start an
        // empty document, but doing so for the second would let a later Flush replace content that
        // was never read.
        if (!QFileInfo::exists(document->path)) {
            if (document->read_only)
                return oru::codes::file_not_found;
            document->root = EmptyRoot();
        } else {
            if (!file.open(QIODevice::ReadOnly))
                return oru::codes::access_denied;
            if (const oru::ResultCode rc = ParseOrStart(file.readAll(), *document); oru::Failed(rc))
                return rc;
        }
        return XmlNode::Create(document, document->root, out);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode OpenXmlStream(oru::IIO* stream, std::uint32_t flags, oru::IStorage** out) noexcept {
    if (!out || !stream)
        return oru::codes::invalid_argument;
    try {
        auto document = std::make_shared<Document>();
        // With a stream set, FlushLocked writes to it and does not use `path`.
        document->stream = oru::objptr_t<oru::IIO>(stream);
        // Must be set before ParseOrStart, which decides by it whether empty text may start a
        // document.
        document->read_only = (flags & oru::xml_storage_read_only) != 0;
        QByteArray text;
        if (const oru::ResultCode rc = ReadStream(*stream, text); oru::Failed(rc))
            return rc;
        if (const oru::ResultCode rc = ParseOrStart(text, *document); oru::Failed(rc))
            return rc;
        return XmlNode::Create(document, document->root, out);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace tl_service::xml
