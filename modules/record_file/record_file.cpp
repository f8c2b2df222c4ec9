/*
 * Reads and changes named nodes of an XML file in the data folder. WriteNode is the complete path:
 * it expands the file name, opens a Document, picks or makes the root's child, lets the callback
 * fill it and flushes. A Document holds the module's lock from before the file is opened until
 * after its root is released, so changes by different threads run one after another. The typed
 * setters and getters carry values between a node and plain variables through a variant.
 */
#include "record_file.h"

#include "rtl/environment.h"
#include "rtl/exception_to_result.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"

namespace record_file {

namespace {

// One lock serves every Document, whatever its path. It is not recursive: a thread that holds a
// Document must not construct another or call WriteNode, or it would wait for itself. The local
// static is initialized once even when threads race to the first call.
std::mutex& ModuleLock() {
    static std::mutex lock;
    return lock;
}

template <class Set>
oru::ResultCode SetValue(oru::IStorage* node, const char* name, Set set) {
    oru::types::variant_t value;
    set(value);
    return node->SetValue(name, value, nullptr);
}

// Reads the value as the type that `set` gives the variant, then takes it out with `as`.
template <class T, class Set, class As>
oru::ResultCode GetValue(oru::IStorage* node, const char* name, T& value, Set set, As as) {
    oru::types::variant_t v;
    (v.*set)(T{});
    const oru::ResultCode rc = node->GetValue(name, v, nullptr);
    if (!oru::Failed(rc))
        value = (v.*as)();
    return rc;
}

} // namespace

oru::ResultCode DataFilePath(oru::IServiceLocator* locator, const char16_t* file_name, oru::wstring_t& path) {
    try {
        oru::objptr_t<oru::IEnvironment> environment;
        if (const oru::ResultCode rc = oru::GetInterface(locator, 0, environment); oru::Failed(rc))
            return rc;
        // For the file name "a.xml" the text to expand is "%Data%/a.xml".
        oru::wstring_t text(u"%Data%/");
        text.append(file_name);
        oru::wstring_t expanded;
        if (const oru::ResultCode rc = environment->ExpandVariables(text.c_str(), &expanded); oru::Failed(rc))
            return rc;
        // `path` is touched only after all steps have succeeded, so a failure leaves the caller's
        // string as it was.
        path.swap(expanded);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// m_lock is the first member, so it is taken before the file is opened and released after m_root
// has been destroyed. Reordering the members would break this. When a step fails, the object still
// exists with its code in m_status, so callers have to look at Status().
Document::Document(oru::IServiceLocator* locator, const oru::wstring_t& path)
    : m_lock(ModuleLock()) {
    oru::objptr_t<oru::IXmlStorageFactory> factory;
    m_status = oru::GetInterface(locator, 0, factory);
    if (!oru::Failed(m_status))
        m_status = factory->CreateStorageFromFile(path, 0, m_root.put());
}

oru::objptr_t<oru::IStorage> Document::Node(const char* name) {
    oru::objptr_t<oru::IStorage> node;
    // A failed open clears the pointer, so callers need to test only for null.
    if (m_root && oru::Failed(m_root->OpenNode(name, node.put())))
        node.reset();
    return node;
}

oru::objptr_t<oru::IStorage> Document::ReplaceNode(const char* name) {
    if (!m_root)
        return {};
    // The result of the removal is not looked at: a name that does not exist yet simply gets its
    // first node below.
    m_root->RemoveNode(name);
    return AddChild(m_root.get(), name);
}

oru::objptr_t<oru::IStorage> Document::OpenOrCreateNode(const char* name) {
    oru::objptr_t<oru::IStorage> node = Node(name);
    // Without a root both Node and AddChild answer null, so no separate check is needed here.
    return node ? node : AddChild(m_root.get(), name);
}

oru::ResultCode Document::Flush() {
    // Without a root there is nothing to flush, and the code of the failed opening is repeated.
    return m_root ? m_root->Flush() : m_status;
}

oru::ResultCode WriteNode(oru::IServiceLocator* locator, const char16_t* file_name, const char* node_name,
                          bool replace,
                          const std::function<oru::ResultCode(oru::IStorage*)>& write) noexcept {
    try {
        oru::wstring_t path;
        if (const oru::ResultCode rc = DataFilePath(locator, file_name, path); oru::Failed(rc))
            return rc;
        // The path is worked out before this point, so the lock is not held during the expansion.
        // From here it is held through the callback and the flush, and is given up on each return
        // or exception.
        Document document(locator, path);
        if (oru::Failed(document.Status()))
            return document.Status();
        const oru::objptr_t<oru::IStorage> node =
            replace ? document.ReplaceNode(node_name) : document.OpenOrCreateNode(node_name);
        if (!node)
            return oru::codes::unexpected;
        // A failing callback skips the flush. An empty std::function throws when called, and the
        // catch below turns that into a code as well.
        if (const oru::ResultCode rc = write(node.get()); oru::Failed(rc))
            return rc;
        return document.Flush();
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// Accepts a null node and answers null, so the result of one AddChild can be passed to the next
// and tested once at the end.
oru::objptr_t<oru::IStorage> AddChild(oru::IStorage* node, const char* name) {
    oru::objptr_t<oru::IStorage> child;
    if (!node || oru::Failed(node->CreateNode(name, child.put())))
        child.reset();
    return child;
}

oru::ResultCode SetUInt32(oru::IStorage* node, const char* name, std::uint32_t value) {
    return SetValue(node, name, [&](oru::types::variant_t& v) { v.set_uint32(value); });
}
oru::ResultCode SetUInt64(oru::IStorage* node, const char* name, std::uint64_t value) {
    return SetValue(node, name, [&](oru::types::variant_t& v) { v.set_uint64(value); });
}
oru::ResultCode SetBool(oru::IStorage* node, const char* name, bool value) {
    return SetValue(node, name, [&](oru::types::variant_t& v) { v.set_bool(value); });
}
oru::ResultCode SetText(oru::IStorage* node, const char* name, const oru::string_t& value) {
    return SetValue(node, name, [&](oru::types::variant_t& v) { v.set_string(value); });
}
oru::ResultCode SetText(oru::IStorage* node, const char* name, const oru::wstring_t& value) {
    return SetValue(node, name, [&](oru::types::variant_t& v) { v.set_wstring(value); });
}

oru::ResultCode GetUInt32(oru::IStorage* node, const char* name, std::uint32_t& value) {
    // The two member pointers must name the same type: the first tells the storage what to read,
    // the second takes the result out.
    return GetValue(node, name, value, &oru::types::variant_t::set_uint32, &oru::types::variant_t::as_uint32);
}
oru::ResultCode GetUInt64(oru::IStorage* node, const char* name, std::uint64_t& value) {
    return GetValue(node, name, value, &oru::types::variant_t::set_uint64, &oru::types::variant_t::as_uint64);
}
oru::ResultCode GetBool(oru::IStorage* node, const char* name, bool& value) {
    return GetValue(node, name, value, &oru::types::variant_t::set_bool, &oru::types::variant_t::as_bool);
}
oru::ResultCode GetText(oru::IStorage* node, const char* name, oru::string_t& value) {
    return GetValue(node, name, value, &oru::types::variant_t::set_string, &oru::types::variant_t::as_string);
}

} // namespace record_file
