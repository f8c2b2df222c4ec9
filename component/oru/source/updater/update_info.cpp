/*
 * Gives the update records their comparison and move operations and describes their fields to the
 * serializer. Each record has a field table, a descriptor and a meta info entry that ties both to
 * the struct's id, name and size. The files of an UpdateInfo are reached through a vector helper
 * that points to the FileInfo meta info, which lets the tables nest.
 */
#include "updater/update_info.h"

#include <utility>

namespace updater {

// All seven fields count, so a changed status alone makes two entries differ.
bool operator==(const FileInfo& a, const FileInfo& b) {
    return a.filename == b.filename && a.path == b.path && a.status == b.status &&
           a.apply_reaction == b.apply_reaction && a.apply_period == b.apply_period &&
           a.file_type == b.file_type && a.fix_name == b.fix_name;
}

UpdateInfo::UpdateInfo(UpdateInfo&& other) noexcept
    : files(std::move(other.files))
    , component(std::move(other.component))
    , release_date(other.release_date) {}

UpdateInfo& UpdateInfo::operator=(UpdateInfo&& other) noexcept {
    // Without this test, assigning an object to itself would clear its own files.
    if (this != &other) {
        // Clearing before the swap leaves the source with an empty list rather than the old
        // entries of this object.
        files.clear();
        files.swap(other.files);
        component = std::move(other.component);
        release_date = other.release_date;
    }
    return *this;
}

bool operator==(const UpdateInfo& a, const UpdateInfo& b) {
    // Equal sizes are settled here, so the loop may index both lists with one counter. Order
    // matters: the same files in another sequence compare unequal.
    if (a.component != b.component || a.release_date != b.release_date || a.files.size() != b.files.size())
        return false;
    for (std::uint32_t i = 0; i < a.files.size(); ++i)
        if (a.files[i] != b.files[i])
            return false;
    return true;
}

namespace {

namespace ser = oru::ser;

const oru::SerObjDescriptorImpl<FileInfo> file_info_descriptor;
const oru::SerObjDescriptorImpl<UpdateInfo> update_info_descriptor;

// The type given in each row must match the member's declared type, and the end marker must stay
// last. A new member needs a row here and a place in the comparison.
const oru::SerFieldInfo file_info_fields[] = {
    ORU_SER_FIELD(FileInfo, filename, ser::type_wstring, "filename", 0),
    ORU_SER_FIELD(FileInfo, path, ser::type_wstring, "path", 0),
    ORU_SER_FIELD(FileInfo, status, ser::type_uint32, "status", 0),
    ORU_SER_FIELD(FileInfo, apply_reaction, ser::type_wstring, "apply_reaction", 0),
    ORU_SER_FIELD(FileInfo, apply_period, ser::type_datetime, "apply_period", 0),
    ORU_SER_FIELD(FileInfo, file_type, ser::type_uint32, "file_type", 0),
    ORU_SER_FIELD(FileInfo, fix_name, ser::type_wstring, "fix_name", 0),
    oru::ser_fields_end,
};

} // namespace

// Takes the address of the pointer, not its value, because the pointer is defined further down.
const oru::SerVectorHelperImpl<oru::types::vector_t<FileInfo>>
    file_info_vector_helper(&file_info_meta_info_ptr);

namespace {

const oru::SerFieldInfo update_info_fields[] = {
    ORU_SER_VECTOR_FIELD(UpdateInfo, files, file_info_struct_id, "files", &file_info_vector_helper),
    ORU_SER_FIELD(UpdateInfo, component, ser::type_wstring, "component", 0),
    ORU_SER_FIELD(UpdateInfo, release_date, ser::type_datetime, "release_date", 0),
    oru::ser_fields_end,
};

} // namespace

const oru::StructMetaInfo file_info_meta_info = {file_info_struct_id, "FileInfo", sizeof(FileInfo),
                                                 file_info_fields, &file_info_descriptor};
const oru::StructMetaInfo update_info_meta_info = {update_info_struct_id, "UpdateInfo", sizeof(UpdateInfo),
                                                   update_info_fields, &update_info_descriptor};
const oru::StructMetaInfo* const file_info_meta_info_ptr = &file_info_meta_info;
const oru::StructMetaInfo* const update_info_meta_info_ptr = &update_info_meta_info;

} // namespace updater
