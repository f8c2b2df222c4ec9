/*
 * Moves records between memory and storage nodes by walking the field table of their meta
 * information. A scalar field becomes a named value of the node. A vector field becomes a child
 * node with one item node per element, and each element is a record handled by the same code, so
 * vectors may nest. Writing uses free functions that return a code; reading goes through a Reader
 * made for one call, which also remembers where it stopped. The public methods check arguments and
 * turn exceptions into result codes.
 */
#include "storage_serializer.h"

#include "base_service_factories.h"
#include "class_factory.h"

#include "rtl/objptr.h"
#include "rtl/storage.h"
#include "rtl/variant.h"

#include <cstring>
#include <typeinfo>

namespace tl_service {

namespace {

namespace ser = oru::ser;
namespace vt = oru::types::vt;
using oru::ResultCode;

// The name of each element node of a vector field.
constexpr const char* element_node_name = "item";

// The flags must equal the vector flag exactly and a helper must be present; any other field takes
// the scalar path, where its type and size decide.
bool IsVectorField(const oru::SerFieldInfo& field) {
    return field.flags == ser::flag_struct_vector && field.vector;
}

// Both codes count as "not there", which a keep-missing read forgives; other failures still end
// the read.
bool IsMissing(ResultCode rc) {
    return rc == oru::codes::not_found || rc == oru::codes::path_not_found;
}

// The name is not required here, as Fail puts an empty string for a null one.
bool ValidMeta(const oru::StructMetaInfo* meta) {
    return meta && meta->fields;
}

// The variant type a scalar field is stored as; 0 for a field the serializer cannot store.
std::uint32_t VariantTypeOf(const oru::SerFieldInfo& field) {
    // The size checks protect the fixed-size copies and casts in WriteScalar and Store: a
    // type_uint32 field of size 2 gives 0 and is refused, where a four-byte copy would run past
    // it. Binary fields have no size of their own, so their length is taken from the field table.
    switch (field.type) {
    case ser::type_uint32:
        return field.size == sizeof(std::uint32_t) ? vt::uint32 : 0;
    case ser::type_bool:
        return field.size == sizeof(bool) ? vt::boolean : 0;
    case ser::type_datetime:
        return field.size == sizeof(std::uint64_t) ? vt::datetime : 0;
    case ser::type_wstring:
        return field.size == sizeof(oru::wstring_t) ? vt::wstring : 0;
    case ser::type_binary:
        return (field.flags & ser::flag_binary) ? vt::byte_vector : 0;
    default:
        return 0;
    }
}

// Declared ahead because WriteVector and WriteRecord call each other.
ResultCode WriteRecord(oru::IStorage* node, const unsigned char* record, const oru::StructMetaInfo* meta);

ResultCode WriteScalar(oru::IStorage* node, const oru::SerFieldInfo& field, const unsigned char* place) {
    oru::types::variant_t value;
    switch (VariantTypeOf(field)) {
    case vt::uint32: {
        std::uint32_t n;
        // Copying the bytes puts no alignment demand on the field's place, which may lie at any
        // offset in the record.
        std::memcpy(&n, place, sizeof n);
        value.set_uint32(n);
        break;
    }
    case vt::boolean:
        value.set_bool(*reinterpret_cast<const bool*>(place));
        break;
    case vt::datetime: {
        std::uint64_t t;
        std::memcpy(&t, place, sizeof t);
        value.set_datetime(t);
        break;
    }
    case vt::wstring:
        // The place must hold a constructed wstring_t, since it is used as a live object and not
        // as raw bytes.
        value.set_wstring(*reinterpret_cast<const oru::wstring_t*>(place));
        break;
    case vt::byte_vector: {
        oru::types::byte_vector bytes;
        // The field's bytes are stored as they lie in memory, exactly field.size of them; Store
        // asks for the same length on the way back.
        bytes.assign(place, place + field.size);
        value.set_byte_vector(std::move(bytes));
        break;
    }
    default:
        return oru::codes::invalid_type;
    }
    return node->SetValue(field.name, value, nullptr);
}

ResultCode WriteVector(oru::IStorage* node, const oru::SerFieldInfo& field, const unsigned char* place) {
    const oru::SerVectorHelper& helper = *field.vector;
    // The helper takes a pointer to non-const; here it is only asked for the size and the
    // elements.
    void* vector = const_cast<unsigned char*>(place);
    std::uint32_t count = 0;
    ResultCode rc = helper.Size(vector, &count);
    if (oru::Failed(rc))
        return rc;
    const oru::StructMetaInfo* element_meta = nullptr;
    rc = helper.ElementMetaInfo(&element_meta);
    if (oru::Failed(rc))
        return rc;
    // The result is dropped because on a first write there is no such node to remove.
    node->RemoveNode(field.name); // a node of an earlier write is replaced
    oru::objptr_t<oru::IStorage> list;
    rc = node->CreateNode(field.name, list.put());
    if (oru::Failed(rc))
        return rc;
    for (std::uint32_t i = 0; i < count; ++i) {
        void* element = nullptr;
        rc = helper.At(vector, i, &element);
        if (oru::Failed(rc))
            return rc;
        oru::objptr_t<oru::IStorage> item;
        // The item nodes share one name, so an element is known by its position alone; ReadVector
        // opens them by index. An empty vector leaves a list node without items, which reads back
        // as count 0 and not as a missing field.
        rc = list->CreateNode(element_node_name, item.put());
        if (oru::Failed(rc))
            return rc;
        rc = WriteRecord(item.get(), static_cast<const unsigned char*>(element), element_meta);
        if (oru::Failed(rc))
            return rc;
    }
    return oru::codes::no_error;
}

ResultCode WriteRecord(oru::IStorage* node, const unsigned char* record, const oru::StructMetaInfo* meta) {
    if (!ValidMeta(meta))
        return oru::codes::invalid_argument;
    // The table has no count: it must close with the entry IsFieldsEnd recognises, or the walk
    // runs on past it. A field with offset 8 is handled at record + 8.
    for (const oru::SerFieldInfo* field = meta->fields; !oru::IsFieldsEnd(*field); ++field) {
        const ResultCode rc = IsVectorField(*field) ? WriteVector(node, *field, record + field->offset)
                                                    : WriteScalar(node, *field, record + field->offset);
        // The first failure ends the write, and values stored before it stay in the node.
        if (oru::Failed(rc))
            return rc;
    }
    return oru::codes::no_error;
}

// Reading, with the place where it stopped.
class Reader {
public:
    explicit Reader(bool keep_missing)
        : m_keep_missing(keep_missing) {}

    // The index is the element's position within its vector, or -1 for the outermost record; it
    // serves only to report a failure.
    ResultCode ReadRecord(oru::IStorage* node, unsigned char* record, const oru::StructMetaInfo* meta,
                          std::int32_t index) {
        if (!ValidMeta(meta))
            return Fail(oru::codes::invalid_argument, meta, nullptr, index);
        for (const oru::SerFieldInfo* field = meta->fields; !oru::IsFieldsEnd(*field); ++field) {
            const ResultCode rc = IsVectorField(*field)
                                      ? ReadVector(node, *field, record + field->offset, meta)
                                      : ReadScalar(node, *field, record + field->offset);
            // The innermost failure is the one kept. If field "x" of item 2 fails, the inner call
            // records the element's structure name, "x" and 2; the outer calls see m_failed set
            // and pass the code on without overwriting that place.
            if (oru::Failed(rc))
                return m_failed ? rc : Fail(rc, meta, field->name, index);
        }
        return oru::codes::no_error;
    }

    bool failed() const { return m_failed; }
    const std::string& object_name() const { return m_object_name; }
    const std::string& field_name() const { return m_field_name; }
    std::int32_t index() const { return m_index; }

private:
    // Copies the names into strings, so the place can be read after the walk, and returns rc so
    // that a caller can record and return in one statement.
    ResultCode Fail(ResultCode rc, const oru::StructMetaInfo* meta, const char* field, std::int32_t index) {
        m_failed = true;
        m_object_name = meta && meta->name ? meta->name : "";
        m_field_name = field ? field : "";
        m_index = index;
        return rc;
    }

    ResultCode ReadScalar(oru::IStorage* node, const oru::SerFieldInfo& field, unsigned char* place) {
        // Checked before the storage is asked, so a field of an unsupported type fails even where
        // a missing value would be forgiven.
        const std::uint32_t type = VariantTypeOf(field);
        if (type == 0)
            return oru::codes::invalid_type;
        oru::types::variant_t value;
        // The variant is given the field's type before the call; Store still checks or converts
        // what comes back.
        value.reset(type);
        const ResultCode rc = node->GetValue(field.name, value, nullptr);
        // A forgiven missing value leaves the field untouched, so whatever the caller put in the
        // record beforehand acts as its default.
        if (oru::Failed(rc))
            return IsMissing(rc) && m_keep_missing ? oru::codes::no_error : rc;
        return Store(field, value, place);
    }

    static ResultCode Store(const oru::SerFieldInfo& field, oru::types::variant_t& value,
                            unsigned char* place) {
        try {
            switch (VariantTypeOf(field)) {
            case vt::uint32: {
                std::uint32_t n = 0;
                // The conversion goes into a local first, so one that throws leaves the record's
                // field as it was.
                value.to_uint32(n);
                std::memcpy(place, &n, sizeof n);
                return oru::codes::no_error;
            }
            case vt::boolean:
                // Booleans are taken only as booleans, unlike numbers and strings, which go
                // through the variant's conversions.
                if (value.type() != vt::boolean)
                    return oru::codes::invalid_type;
                *reinterpret_cast<bool*>(place) = value.as_bool();
                return oru::codes::no_error;
            case vt::datetime: {
                // A date may come back as a plain 64-bit number, so both types are accepted and
                // read the same way.
                if (value.type() != vt::datetime && value.type() != vt::uint64)
                    return oru::codes::invalid_type;
                const std::uint64_t t = value.as_uint64();
                std::memcpy(place, &t, sizeof t);
                return oru::codes::no_error;
            }
            case vt::wstring:
                value.to_string(*reinterpret_cast<oru::wstring_t*>(place));
                return oru::codes::no_error;
            case vt::byte_vector: {
                if (value.type() != vt::byte_vector)
                    return oru::codes::invalid_type;
                const oru::types::byte_vector& bytes = value.as_byte_vector();
                // The length must match exactly: 12 stored bytes for a 16-byte field give
                // invalid_size, and nothing is copied.
                if (bytes.size() != field.size)
                    return oru::codes::invalid_size;
                std::memcpy(place, bytes.data(), field.size);
                return oru::codes::no_error;
            }
            default:
                return oru::codes::invalid_type;
            }
        } catch (const std::bad_cast&) {
            // A failed conversion answers the same code as the explicit type checks above.
            return oru::codes::invalid_type;
        } catch (...) {
            return oru::CurrentExceptionToResult();
        }
    }

    // The meta passed in is that of the record owning the vector, needed to name the place when an
    // element cannot be reached.
    ResultCode ReadVector(oru::IStorage* node, const oru::SerFieldInfo& field, unsigned char* place,
                          const oru::StructMetaInfo* meta) {
        const oru::SerVectorHelper& helper = *field.vector;
        oru::objptr_t<oru::IStorage> list;
        ResultCode rc = node->OpenNode(field.name, list.put());
        if (oru::Failed(rc))
            return IsMissing(rc) && m_keep_missing ? oru::codes::no_error : rc;
        const oru::StructMetaInfo* element_meta = nullptr;
        rc = helper.ElementMetaInfo(&element_meta);
        if (oru::Failed(rc))
            return rc;
        std::uint32_t count = 0;
        // Each child node counts as one element, whatever its name.
        rc = list->CountNodes(&count);
        if (oru::Failed(rc))
            return rc;
        // The vector gets its final size before elements are filled: three child nodes give
        // Resize(3), then At for 0 to 2. With keep_missing, a value absent from an item leaves
        // what the resized element already held.
        rc = helper.Resize(place, count);
        if (oru::Failed(rc))
            return rc;
        for (std::uint32_t i = 0; i < count; ++i) {
            void* element = nullptr;
            oru::objptr_t<oru::IStorage> item;
            rc = list->OpenNodeByIndex(i, item.put());
            if (!oru::Failed(rc))
                rc = helper.At(place, i, &element);
            // No element record has been entered yet, so the failure is reported as the owner's
            // structure, the vector field and the element's position.
            if (oru::Failed(rc))
                return Fail(rc, meta, field.name, static_cast<std::int32_t>(i));
            rc = ReadRecord(item.get(), static_cast<unsigned char*>(element), element_meta,
                            static_cast<std::int32_t>(i));
            if (oru::Failed(rc))
                return rc;
        }
        return oru::codes::no_error;
    }

    bool m_keep_missing;
    bool m_failed = false;
    std::string m_object_name;
    std::string m_field_name;
    std::int32_t m_index = -1;
};

} // namespace

oru::ResultCode StorageSerializer::SerializeObject(oru::IStorage*, const oru::SerObjectRef*) {
    return oru::codes::not_implemented;
}

oru::ResultCode StorageSerializer::Serialize(oru::IStorage* node, const void* record,
                                             const oru::StructMetaInfo* meta) {
    if (!node || !record || !meta)
        return oru::codes::invalid_argument;
    try {
        // An exception must not cross the interface, so it becomes a result code here.
        return WriteRecord(node, static_cast<const unsigned char*>(record), meta);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode StorageSerializer::DeserializeObject(oru::IStorage*, oru::SerObjectRef*) {
    return oru::codes::not_implemented;
}

oru::ResultCode StorageSerializer::Deserialize(oru::IStorage* node, void* record,
                                               const oru::StructMetaInfo* meta) {
    if (!node || !record || !meta)
        return oru::codes::invalid_argument;
    try {
        // This form forgives missing values in each case, and has no way to tell the caller where
        // it stopped.
        Reader reader(true);
        return reader.ReadRecord(node, static_cast<unsigned char*>(record), meta, -1);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode StorageSerializer::Serialize(oru::IStorage*, const oru::SerObjectRef*, std::uint32_t,
                                             oru::IObject**) {
    return oru::codes::not_implemented;
}

oru::ResultCode StorageSerializer::Deserialize(oru::IStorage* node, const oru::SerObjectRef* target,
                                               std::uint32_t mode, oru::IObject** error) {
    // Cleared before the argument checks, so each return leaves either null or a new object.
    if (error)
        *error = nullptr;
    if (!node || !target || !target->object || !target->meta)
        return oru::codes::invalid_argument;
    try {
        Reader reader((mode & oru::ser_mode::keep_missing) != 0);
        const ResultCode rc =
            reader.ReadRecord(node, static_cast<unsigned char*>(target->object), target->meta, -1);
        // The error object is made only for a failure with a recorded place, when the caller gave
        // an out pointer and set error_info. If making it throws, the exception's code is returned
        // in place of rc.
        if (oru::Failed(rc) && reader.failed() && error && (mode & oru::ser_mode::error_info))
            *error = oru::Object<SerializationErrorInfo>::New(nullptr, reader.object_name(),
                                                              reader.field_name(), reader.index());
        return rc;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

SerializationErrorInfo::SerializationErrorInfo(std::string object_name, std::string field_name,
                                               std::int32_t index)
    : m_object_name(std::move(object_name))
    , m_field_name(std::move(field_name))
    , m_index(index) {}

oru::ResultCode SerializationErrorInfo::GetErrorInfo(oru::SerializationErrorRecord* record) {
    if (!record)
        return oru::codes::invalid_argument;
    // The c_str() pointers lead into this object's own strings, so whoever uses them must keep a
    // reference to the object.
    record->object_name = m_object_name.c_str();
    record->field_name = m_field_name.c_str();
    record->index = m_index;
    return oru::codes::no_error;
}

oru::ResultCode MakeStorageSerializerFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<StorageSerializer>(locator, out);
}

} // namespace tl_service
