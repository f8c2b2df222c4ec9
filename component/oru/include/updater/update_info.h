// The update engine's records of an update and its files, and their serialization descriptions.
//
// updater::FileInfo (struct id 0x224bc44f, "FileInfo") describes one file of an update;
// updater::UpdateInfo one update: its files, the component and the release date. Date-times are
// 64-bit file times (100 ns ticks since 1601). Both are described by field tables whose places and
// sizes are this build's (offsetof, sizeof): the records hold framework strings and vectors, whose
// width follows the pointer size, so no byte layout is pinned.
#pragma once

#include "rtl/ser_descriptor.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace updater {

struct FileInfo {
    oru::wstring_t filename;
    oru::wstring_t path;
    std::uint32_t status = 0;
    oru::wstring_t apply_reaction;
    std::uint64_t apply_period = 0;
    std::uint32_t file_type = 0;
    oru::wstring_t fix_name;

    friend bool operator==(const FileInfo& a, const FileInfo& b);
    friend bool operator!=(const FileInfo& a, const FileInfo& b) { return !(a == b); }
};

struct UpdateInfo {
    oru::types::vector_t<FileInfo> files;
    oru::wstring_t component;
    std::uint64_t release_date = 0;

    UpdateInfo() = default;
    UpdateInfo(const UpdateInfo&) = default;
    UpdateInfo& operator=(const UpdateInfo&) = default;
    // Takes the other's files and allocator and its component text, copies the release date.
    UpdateInfo(UpdateInfo&& other) noexcept;
    // Destroys this record's files first, then exchanges the two file vectors with their allocators,
    // moves the component text and copies the release date.
    UpdateInfo& operator=(UpdateInfo&& other) noexcept;

    friend bool operator==(const UpdateInfo& a, const UpdateInfo& b);
    friend bool operator!=(const UpdateInfo& a, const UpdateInfo& b) { return !(a == b); }
};

constexpr std::uint32_t file_info_struct_id = 0x224bc44f;
// Decision: the update record's struct id is not fixed by the engine's interface that this system
// calls; this is the id its description carries here.
constexpr std::uint32_t update_info_struct_id = 0x6b1d0c3e;

// The descriptions, and the global pointers to them (set from the start of the program) that vector
// descriptors hand out as element meta information.
extern const oru::StructMetaInfo file_info_meta_info;
extern const oru::StructMetaInfo update_info_meta_info;
extern const oru::StructMetaInfo* const file_info_meta_info_ptr;
extern const oru::StructMetaInfo* const update_info_meta_info_ptr;

// The vector descriptor of UpdateInfo::files.
extern const oru::SerVectorHelperImpl<oru::types::vector_t<FileInfo>> file_info_vector_helper;

} // namespace updater
