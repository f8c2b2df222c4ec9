// The update records and their serialization descriptions: field tables, the descriptor's
// construct, create, copy, move, destroy and compare, and the vector descriptor of the file list.
#include "updater/update_info.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using updater::FileInfo;
using updater::UpdateInfo;

// Sets each field that the FileInfo table lists, so a copy that drops one differs from its source.
// Only status comes out as its default when the caller passes 0.
FileInfo MakeFile(const char16_t* name, std::uint32_t status) {
    FileInfo f;
    f.filename = name;
    f.path = u"bases/av";
    f.status = status;
    f.apply_reaction = u"restart";
    f.apply_period = 0x01d9000000000000ull;
    f.file_type = 3;
    f.fix_name = u"a fix name longer than seven units";
    return f;
}

// The index becomes the status, so MakeUpdate(3) holds files with statuses 0, 1 and 2 that are
// otherwise equal.
UpdateInfo MakeUpdate(int files) {
    UpdateInfo u;
    for (int i = 0; i < files; ++i)
        u.files.push_back(MakeFile(u"file.avc", static_cast<std::uint32_t>(i)));
    u.component = u"Updater";
    u.release_date = 133000000000000000ull;
    return u;
}

struct FieldRow {
    const char* name;
    std::uint32_t type;
    std::uint32_t flags;
    std::size_t offset;
    std::size_t size;
};

// Walks the table to its end marker, since the meta info is not asked for a count. A table longer
// than rows stops at the ASSERT_LT before rows[i] is read out of range, and a shorter one is
// caught by the comparison after the loop. The ASSERT leaves only this helper; the calling test
// goes on.
void ExpectFields(const oru::StructMetaInfo& meta, const std::vector<FieldRow>& rows) {
    std::size_t i = 0;
    for (const oru::SerFieldInfo* f = meta.fields; !oru::IsFieldsEnd(*f); ++f, ++i) {
        ASSERT_LT(i, rows.size());
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(f->name, rows[i].name);
        EXPECT_EQ(f->type, rows[i].type);
        EXPECT_EQ(f->flags, rows[i].flags);
        EXPECT_EQ(f->offset, rows[i].offset);
        EXPECT_EQ(f->size, rows[i].size);
        // A vector helper has to be present for a field flagged as a struct vector and null for
        // every other field.
        EXPECT_EQ(f->vector != nullptr, rows[i].flags == oru::ser::flag_struct_vector);
    }
    EXPECT_EQ(i, rows.size());
}

TEST(UpdateInfoMetaInfo, DescribesFileInfoFieldsInOrder) {
    const oru::StructMetaInfo& meta = updater::file_info_meta_info;
    // The same number is expected as the type of the files field in the UpdateInfo table, which
    // ties that vector to its element record.
    EXPECT_EQ(meta.struct_id, 0x224bc44fu);
    EXPECT_STREQ(meta.name, "FileInfo");
    EXPECT_EQ(meta.size, sizeof(FileInfo));
    EXPECT_EQ(updater::file_info_meta_info_ptr, &meta);
    const std::uint32_t s = oru::ser::type_wstring, u = oru::ser::type_uint32, t = oru::ser::type_datetime;
    // Row i is compared with field i, so the order counts. Offsets and string sizes follow the
    // struct's layout through offsetof and sizeof, while 4 and 8 are pinned for the numbers.
    ExpectFields(meta,
                 {
                     {"filename", s, 0, offsetof(FileInfo, filename), sizeof(oru::wstring_t)},
                     {"path", s, 0, offsetof(FileInfo, path), sizeof(oru::wstring_t)},
                     {"status", u, 0, offsetof(FileInfo, status), 4},
                     {"apply_reaction", s, 0, offsetof(FileInfo, apply_reaction), sizeof(oru::wstring_t)},
                     {"apply_period", t, 0, offsetof(FileInfo, apply_period), 8},
                     {"file_type", u, 0, offsetof(FileInfo, file_type), 4},
                     {"fix_name", s, 0, offsetof(FileInfo, fix_name), sizeof(oru::wstring_t)},
                 });
}

TEST(UpdateInfoMetaInfo, DescribesUpdateInfoWithItsFileVector) {
    const oru::StructMetaInfo& meta = updater::update_info_meta_info;
    EXPECT_STREQ(meta.name, "UpdateInfo");
    EXPECT_EQ(meta.size, sizeof(UpdateInfo));
    // For files the type is the struct id of FileInfo instead of one of the oru::ser type
    // constants. Its flags must equal flag_struct_vector, or ExpectFields would want no vector
    // helper there.
    ExpectFields(
        meta,
        {
            {"files", 0x224bc44f, 0x12000, offsetof(UpdateInfo, files),
             sizeof(oru::types::vector_t<FileInfo>)},
            {"component", oru::ser::type_wstring, 0, offsetof(UpdateInfo, component), sizeof(oru::wstring_t)},
            {"release_date", oru::ser::type_datetime, 0, offsetof(UpdateInfo, release_date), 8},
        });
    EXPECT_EQ(meta.fields[0].vector, &updater::file_info_vector_helper);
}

TEST(UpdateInfoDescriptor, ConstructsDefaultsAndCopies) {
    const oru::SerObjDescriptorHelper& d = *updater::update_info_meta_info.descriptor;
    // Raw, suitably aligned room: the descriptor builds the objects in place, so their lifetimes
    // are run by hand through Construct and Destroy.
    alignas(UpdateInfo) unsigned char a[sizeof(UpdateInfo)];
    alignas(UpdateInfo) unsigned char b[sizeof(UpdateInfo)];
    // A null source asks for a default-constructed object; the later call with a source makes a
    // copy.
    d.Construct(a, nullptr);
    const UpdateInfo& empty = *reinterpret_cast<UpdateInfo*>(a);
    EXPECT_TRUE(empty.files.empty());
    EXPECT_TRUE(empty.component.empty());
    EXPECT_EQ(empty.release_date, 0u);

    const UpdateInfo source = MakeUpdate(3);
    d.Construct(b, &source);
    EXPECT_TRUE(d.Equal(b, &source));
    EXPECT_FALSE(d.Equal(a, &source));
    // The source comes first here, while Construct takes its target first. The target must already
    // hold a live object, as a does since the first Construct.
    d.Copy(&source, a);
    EXPECT_TRUE(d.Equal(a, b));
    // The status of this file was 2. Changing it in one object must show in Equal, which proves
    // that the compare reaches into the vector's elements and that a and b do not share them.
    reinterpret_cast<UpdateInfo*>(a)->files[2].status = 9;
    EXPECT_FALSE(d.Equal(a, b));
    // The arrays end without running a destructor, so each constructed object needs its own
    // Destroy.
    d.Destroy(a);
    d.Destroy(b);
}

TEST(UpdateInfoDescriptor, MoveHandsOverFilesAndAllocator) {
    const oru::SerObjDescriptorHelper& d = *updater::update_info_meta_info.descriptor;
    // Declared before both records so that it outlives them: after the move, target's vector still
    // refers to it.
    oru_test::CountingAllocator allocator;
    UpdateInfo source;
    source.files = oru::types::vector_t<FileInfo>(&allocator);
    source.files.push_back(MakeFile(u"a", 1));
    source.component = u"component name beyond in-place";
    source.release_date = 42;
    // Starts with two files and no allocator of its own choosing, so that one file and the
    // source's allocator afterwards can only have come from the move.
    UpdateInfo target = MakeUpdate(2);

    EXPECT_TRUE(d.Move(&source, &target));
    ASSERT_EQ(target.files.size(), 1u);
    EXPECT_EQ(target.files.allocator(), &allocator);
    EXPECT_TRUE(target.component == oru::wstring_t(u"component name beyond in-place"));
    EXPECT_EQ(target.release_date, 42u);
    // The source holds the target's former, emptied vector.
    EXPECT_TRUE(source.files.empty());
    // The component is left empty too; what the move leaves in the source's release_date is not
    // checked.
    EXPECT_TRUE(source.component.empty());
}

TEST(UpdateInfoDescriptor, CreateUsesTheAllocatorAndConstructsNothingWithoutMemory) {
    const oru::SerObjDescriptorHelper& d = *updater::file_info_meta_info.descriptor;
    oru_test::CountingAllocator allocator;
    const FileInfo source = MakeFile(u"x", 5);
    // Create takes one block of sizeof(FileInfo) from the allocator and copies the source into it.
    // A single recorded allocation also means that the record's strings do not draw on this
    // allocator.
    void* made = d.Create(&source, &allocator);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(allocator.sizes.size(), 1u);
    EXPECT_EQ(allocator.sizes[0], sizeof(FileInfo));
    EXPECT_TRUE(d.Equal(made, &source));
    // Destroy ends the object but keeps its block, so the memory has to go back separately to the
    // allocator it came from. Doing both leaves no live block at the end.
    d.Destroy(made);
    allocator.Free(made);

    allocator.fail = true;
    EXPECT_EQ(d.Create(&source, &allocator), nullptr);
    // A null allocator gives null as well, rather than falling back to some other heap.
    EXPECT_EQ(d.Create(nullptr, nullptr), nullptr);
    EXPECT_EQ(allocator.live_blocks(), 0);
}

TEST(FileInfoVectorHelper, SizesIndexesAndResizes) {
    const oru::SerVectorHelper& h = updater::file_info_vector_helper;
    UpdateInfo update = MakeUpdate(3);
    std::uint32_t count = 0;
    ASSERT_EQ(h.Size(&update.files, &count), 0);
    EXPECT_EQ(count, 3u);
    std::uint32_t size = 0;
    ASSERT_EQ(h.ElementSize(&size), 0);
    EXPECT_EQ(size, sizeof(FileInfo));
    void* element = nullptr;
    // At hands out the address of the element inside the vector, not a copy. Valid indexes run
    // from 0 to size - 1, so with three files 2 works and 3 is refused.
    ASSERT_EQ(h.At(&update.files, 2, &element), 0);
    EXPECT_EQ(element, &update.files[2]);
    EXPECT_EQ(h.At(&update.files, 3, &element), oru::codes::invalid_argument);
    const oru::StructMetaInfo* meta = nullptr;
    ASSERT_EQ(h.ElementMetaInfo(&meta), 0);
    EXPECT_EQ(meta, &updater::file_info_meta_info);

    // Growing may move the elements, so a pointer got from At before this call must not be used
    // after it. The added elements are default-constructed.
    ASSERT_EQ(h.Resize(&update.files, 5), 0);
    EXPECT_EQ(update.files.size(), 5u);
    EXPECT_TRUE(update.files[4] == FileInfo());
}

TEST(FileInfoVectorHelper, RefusesNullArguments) {
    const oru::SerVectorHelper& h = updater::file_info_vector_helper;
    oru::types::vector_t<FileInfo> files;
    std::uint32_t n;
    // A null vector and a null output are both answered with a returned code, not with an
    // exception.
    EXPECT_EQ(h.Resize(nullptr, 1), oru::codes::invalid_argument);
    EXPECT_EQ(h.Size(nullptr, &n), oru::codes::invalid_argument);
    EXPECT_EQ(h.Size(&files, nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(h.At(&files, 0, nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(h.ElementMetaInfo(nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(h.ElementSize(nullptr), oru::codes::invalid_argument);
}

TEST(VectorHelpers, WithoutElementMetaInfoOrVectorTheyRefuse) {
    const oru::StructMetaInfo* unset = nullptr;
    // The helper takes the address of the meta info pointer, so it can be built while that pointer
    // is still null. Asking for the element's meta info then gives not_found.
    const oru::SerVectorHelperImpl<oru::types::vector_t<FileInfo>> unset_helper(&unset);
    const oru::StructMetaInfo* meta = nullptr;
    EXPECT_EQ(unset_helper.ElementMetaInfo(&meta), oru::codes::not_found);

    const oru::NoSerVectorHelperImpl<void> none;
    std::uint32_t n = 0;
    void* p = nullptr;
    // The arguments are non-null but n is no vector: not_supported has to be answered without
    // looking at what they point to.
    EXPECT_EQ(none.Resize(&n, 1), oru::codes::not_supported);
    EXPECT_EQ(none.Size(&n, &n), oru::codes::not_supported);
    EXPECT_EQ(none.At(&n, 0, &p), oru::codes::not_supported);
    EXPECT_EQ(none.ElementMetaInfo(&meta), oru::codes::not_supported);
    EXPECT_EQ(none.ElementSize(&n), oru::codes::not_supported);
}

} // namespace
