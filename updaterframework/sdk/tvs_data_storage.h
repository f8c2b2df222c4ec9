// TvsDataStorage: the storage::IDataStorage over one open revocation container file, whose only item is
// "tvscrl.rdb" (names compare exactly). It hands the revocation provider the same stream each time,
// rewound to its start, and refuses every change. A process-heap object whose count starts at 1; it
// keeps the stream until its last release.
#pragma once

#include "tvs/itvs_crl_provider.h"

#include "rtl/io.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"

class TvsDataStorage : public storage::IDataStorage {
public:
    using interfaces = oru::interface_list<storage::IDataStorage>;

    explicit TvsDataStorage(oru::IIO* stream) noexcept
        : m_stream(stream) {}

    // 0x80000045 with the write flag, 0x8000004c for another name, else the stream rewound (the seek's
    // failure code) with one reference added.
    oru::ResultCode OpenStream(const char16_t* name, std::uint32_t write, oru::IIO** stream) override;
    // Changes and the item listing: 0x80000045, 0x80000045, 0x80000043, 0x80000043, 0x80000045.
    oru::ResultCode DeleteItem(const char16_t* name) override;
    oru::ResultCode RenameItem(const char16_t* from, const char16_t* to) override;
    oru::ResultCode GetItemCount(std::uint32_t* count) override;
    oru::ResultCode GetItemName(std::uint32_t index, oru::basic_string_t<char16_t>* name) override;
    oru::ResultCode Commit() override;

protected:
    ~TvsDataStorage() = default;

private:
    oru::objptr_t<oru::IIO> m_stream;
};

// A new storage over `stream` (one reference added to it), holding the storage's one reference.
oru::objptr_t<storage::IDataStorage> NewTvsDataStorage(oru::IIO* stream);
