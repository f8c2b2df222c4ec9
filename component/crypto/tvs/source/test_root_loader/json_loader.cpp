/*
 * Loads test root certificates from a signed JSON holder file. The free LoadTestRoots checks its
 * arguments, runs a JsonLoader and turns exceptions into codes. The loader copies the file to
 * memory, has the copy verified, cuts it to the size the verifier checked, parses it and compares
 * its build date with the current time. The order matters: parsing sees only bytes that passed
 * verification, and the caller's list is replaced only when every step has succeeded.
 */
#include "test_root_loader/json_loader.h"

#include "common_objects/printers.h"
#include "platform/file.h"
#include "platform/file_time.h"
#include "rtl/exception_to_result.h"
#include "rtl/file_io.h"
#include "rtl/memory_io.h"
#include "rtl/variant.h"
#include "serialization/json_storage.h"
#include "service/utils.h"
#include "system/datetime.h"
#include "tvs/tvs_base64.h"
#include "tvs/tvs_oid.h"

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace crypto::tvs::test_root_loader {

namespace {

using service::FailureLevel;
using service::WriteEnd;
using service::WriteReturn;
using trace::TvsTraceLine;

// 86,400 seconds of 10,000,000 ticks each, so one tick is 100 nanoseconds. Both the current time
// and the build date are counted in this unit.
constexpr std::uint64_t ticks_per_day = 864'000'000'000ull;
// The size of the copy buffer and the most that one Read asks for: 32,768 bytes.
constexpr std::uint32_t copy_chunk = 0x8000;

// Tests the line itself because the printer writes straight into the underlying line. This lets
// LoadDataFromModule trace the build date without a test of its own.
TvsTraceLine& Time(TvsTraceLine& line, std::uint64_t ticks) noexcept {
    if (line)
        common_objects::PrintTime(line.Line(), ticks);
    return line;
}

TvsTraceLine& Path(TvsTraceLine& line, const oru::basic_string_t<char16_t>& path) noexcept {
    // UTF-16 to the trace's narrow text: ASCII kept, every other unit as "?".
    std::string text;
    // One character is written per UTF-16 unit, so the traced text is as long as the path and a
    // surrogate pair shows as two question marks.
    for (std::size_t i = 0; i < path.size(); ++i)
        text.push_back(path.data()[i] < 0x80 ? static_cast<char>(path.data()[i]) : '?');
    return line.Text(text.c_str(), text.size());
}

TvsTraceLine& Purpose(TvsTraceLine& line, TvsByteRange purpose) noexcept {
    if (line)
        common_objects::PrintObjectId(line.Line(),
                                      TvsSlice{purpose.first, static_cast<std::uint32_t>(purpose.size())}, 1);
    return line;
}

// A JSON value as the wanted integer: numbers convert with a fraction cut off; a text, or a number
// outside the type, fails with 0x80000040.
template <class T>
oru::ResultCode Convert(oru::types::variant_t& value, T* out) {
    // Every numeric type passes through one long double, so a single range test below serves each
    // source type and each T.
    long double number = 0;
    switch (value.type()) {
    case oru::types::vt::int32:
        number = value.as_int32();
        break;
    case oru::types::vt::int64:
        number = static_cast<long double>(value.as_int64());
        break;
    case oru::types::vt::uint32:
        number = value.as_uint32();
        break;
    case oru::types::vt::uint64:
        number = static_cast<long double>(value.as_uint64());
        break;
    case oru::types::vt::real:
        // The fraction goes before the range test: 11.9 becomes 11, and -0.5 becomes a zero that
        // an unsigned T accepts.
        number = std::trunc(static_cast<long double>(value.as_double()));
        break;
    default:
        return oru::codes::unexpected;
    }
    // Written as a negated "inside the range" because comparisons with NaN are false, so NaN is
    // refused as well. For a 32-bit unsigned T, 4294967295 passes, while 4294967296 and -1 fail.
    if (!(number >= static_cast<long double>(std::numeric_limits<T>::min()) &&
          number <= static_cast<long double>(std::numeric_limits<T>::max())))
        return oru::codes::unexpected;
    *out = static_cast<T>(number);
    return oru::codes::no_error;
}

} // namespace

// Uses m_tracer, so it works only inside JsonLoader's members; ReadNamed, a free function, writes
// its lines by hand. The arguments after the code are statements that may use `fail_line`, and
// several can be given, separated by semicolons.
#define TVS_LOADER_FAIL(rc, ...) TVS_FAILURE_LINE(m_tracer.get(), rc, __VA_ARGS__)

oru::ResultCode JsonLoader::LoadTestRoots(ITvsSignatureVerifier* verifier,
                                          const oru::basic_string_t<char16_t>& path, std::uint64_t now,
                                          RootCertificates* roots, TvsByteRange purpose) {
    {
        TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_detail);
        if (line)
            line.Text("BEGIN ").Commit();
    }
    oru::IIO* raw_file = nullptr;
    oru::ResultCode rc = oru::CreateFileIO(path.c_str(), platform::file_access_read, &raw_file);
    // The raw pointer gets its owner before the code is tested, so the early returns need no
    // release of their own. The other raw out pointers here are handled in the same way.
    auto file = oru::objptr_t<oru::IIO>::Attach(raw_file);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, Path(fail_line.Text("Failed to open file: '"), path).Text("'."));
        return rc;
    }
    oru::IIO* raw_memory = nullptr;
    rc = oru::CreateMemoryIO(nullptr, &raw_memory);
    const auto memory = oru::objptr_t<oru::IIO>::Attach(raw_memory);
    if (oru::Failed(rc))
        return rc;
    std::uint64_t size = 0;
    // Sizes the memory stream to the file's length in advance; the loop below then fills it from
    // position 0.
    if (oru::Failed(rc = file->Seek(0, 0, nullptr)) || oru::Failed(rc = memory->Seek(0, 0, nullptr)) ||
        oru::Failed(rc = file->GetSize(&size)) || oru::Failed(rc = memory->SetSize(size)))
        return rc;
    std::vector<std::uint8_t> chunk(copy_chunk);
    // Ends when a read returns no bytes, not when `size` is reached, so short reads are fine. If
    // each read fills the chunk, a file of 70,000 bytes takes reads of 32,768, 32,768 and 4,464
    // bytes, then one of 0.
    for (;;) {
        std::uint32_t got = 0;
        if (oru::Failed(rc = file->Read(chunk.data(), copy_chunk, &got)))
            return rc;
        if (got == 0)
            break;
        std::uint32_t written = 0;
        if (oru::Failed(rc = memory->Write(chunk.data(), got, &written)))
            return rc;
        // A short write is an error and is not retried, since going on would leave a gap in the
        // copy that is about to be verified.
        if (written != got)
            return oru::codes::unspecified_error;
    }
    if (oru::Failed(rc = memory->Seek(0, 0, nullptr)))
        return rc;
    {
        TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
        if (line)
            Path(line.Text("Opened '"), path).Text("' test root holder.").Commit();
    }
    // The file is not needed any more. Verification and parsing both work on the memory copy, so a
    // change to the file on disk after this cannot come between them.
    file.reset();
    std::uint64_t checked = 0;
    rc = VerifyModuleSignature(verifier, purpose, memory.get(), &checked);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to verify test root holder."));
        return rc;
    }
    // Verification has used the same stream, so the position is set back to the start before
    // parsing.
    if (oru::Failed(rc = memory->Seek(0, 0, nullptr)))
        return rc;
    // Drops what lies behind the checked content, so the parser cannot read bytes the verifier did
    // not vouch for. With a checked size of 1,000 in a stream of 1,400 bytes, the last 400 are
    // gone.
    rc = memory->SetSize(checked);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(
            rc,
            fail_line.Text("Failed to truncate test root holder content to ").Unsigned(checked).Text("."));
        return rc;
    }
    std::uint64_t build_date = 0;
    // Kept local until the date check has passed; a holder outside its window leaves the caller's
    // list untouched.
    RootCertificates loaded;
    rc = LoadDataFromModule(memory.get(), &build_date, &loaded);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to load test root holder data."));
        return rc;
    }
    // Can run only after loading, because the build date is part of the holder's data. CheckWindow
    // traces the reason itself, so no line is added here.
    rc = CheckWindow(now, build_date);
    if (oru::Failed(rc))
        return rc;
    *roots = std::move(loaded);
    TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_detail);
    if (line)
        line.Text("END").Text(": ").Result(oru::codes::no_error).Text(". ").Commit();
    return oru::codes::no_error;
}

// Accepts a holder whose age in whole days lies between min_days_after_build and
// max_days_after_build, both limits included. A holder that is too early and one that is too old
// give different codes, so the caller can tell them apart.
oru::ResultCode JsonLoader::CheckWindow(std::uint64_t now, std::uint64_t build_date) {
    // The build day's midnight: only year, month and day count.
    platform::system_time day;
    oru::datetime::ToSystemTime(build_date, day);
    // FromCalendarFields counts months from 0 and the system time from 1, hence the subtraction: a
    // build day in March has month 3 and is passed as 2.
    const std::uint64_t midnight =
        oru::datetime::FromCalendarFields(day.year, day.month - 1u, day.day, 0, 0, 0, 0, 0);
    // Both times are made signed first, because an unsigned difference would wrap to a huge age
    // when `now` is before the build day. 36 hours after midnight gives 1 day, and 36 hours before
    // it gives -1.
    const std::int64_t days = (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(midnight)) /
                              static_cast<std::int64_t>(ticks_per_day);
    if (days < min_days_after_build) {
        TVS_LOADER_FAIL(
            oru::codes::less_than,
            Time(fail_line.Text("Test root holder is not valid before build date. Current date: "), now);
            Time(fail_line.Text(", build date: "), midnight));
        return oru::codes::less_than;
    }
    if (days > max_days_after_build) {
        TVS_LOADER_FAIL(oru::codes::more_than,
                        Time(fail_line.Text("Test root holder is expired. Current date: "), now);
                        Time(fail_line.Text(", build date: "), midnight);
                        fail_line.Text(", max time difference:").Decimal(max_days_after_build));
        return oru::codes::more_than;
    }
    TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
    if (line) {
        Time(line.Text("Current date: "), now);
        Time(line.Text(", build date: "), midnight).Commit();
    }
    return oru::codes::no_error;
}

// Gives LoadTestRoots the number of bytes the signature covers, which it uses to cut the stream.
// `checked_size` is meaningful only when the call succeeds.
oru::ResultCode JsonLoader::VerifyModuleSignature(ITvsSignatureVerifier* verifier, TvsByteRange purpose,
                                                  oru::IIO* stream, std::uint64_t* checked_size) {
    ITvsVerificationResult* raw_result = nullptr;
    oru::ResultCode rc = verifier->VerifyObject(stream, purpose, &raw_result);
    const auto result = oru::objptr_t<ITvsVerificationResult>::Attach(raw_result);
    // Only a trusted holder gives roots: 0x80000106 (verified, not trusted) is a failure too.
    if (oru::Failed(rc)) {
        // A failed check may still come with a result. If there is one, its flags go into the
        // trace, which helps to tell why the holder was refused.
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to verify test root holder, Verification Result=");
                        if (result) service::WriteVerificationResult(fail_line, result.get());
                        else fail_line.Text("nullptr"); Purpose(fail_line.Text(", Purpose="), purpose));
        return rc;
    }
    // Success without a result is refused, because the checked size could not be read and the
    // stream could not be cut.
    if (!result)
        return oru::codes::unexpected;
    rc = result->CheckedContentSize(checked_size);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get check content size."));
        return rc;
    }
    TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
    if (line) {
        service::WriteVerificationResult(line.Text("Test root holder verification result="), result.get());
        Purpose(line.Text(", Purpose="), purpose).Commit();
    }
    return oru::codes::no_error;
}

// Shared body of the two named GetValueByName overloads; T selects the range that Convert
// enforces. `out` is written only when the value exists and converts.
template <class T>
static oru::ResultCode ReadNamed(oru::ITracer* tracer, oru::IStorage* node, const char* name, T* out) {
    oru::types::variant_t value;
    oru::ResultCode rc = node->GetValue(name, value, nullptr);
    if (oru::Failed(rc)) {
        TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
        if (line)
            WriteReturn(line, rc).Text("Failed to get '").Text(name).Text("' value.").Commit();
        return rc;
    }
    // Covers the conversion only. An exception from GetValue itself passes up to the catch in the
    // free LoadTestRoots.
    try {
        rc = Convert(value, out);
    } catch (...) {
        rc = oru::HandleCurrentException(tracer, "tvs");
        TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
        if (line)
            WriteReturn(line, rc).Text("Exception managed! ").Commit();
    }
    // Also reached with the code of a caught exception, so such a failure gets two lines: the
    // exception, then the name and type number of the value.
    if (oru::Failed(rc)) {
        TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
        if (line) {
            WriteReturn(line, rc).Text("Failed to convert '").Text(name).Text("' value from '");
            line.Unsigned(value.type()).Text("' type.").Commit();
        }
    }
    return rc;
}

oru::ResultCode JsonLoader::GetValueByName(oru::IStorage* node, const char* name, std::uint32_t* out) {
    return ReadNamed(m_tracer.get(), node, name, out);
}

// The date fields are read as signed so that a negative number gets past conversion and shows up
// with its value in the "Invalid date" line.
oru::ResultCode JsonLoader::GetValueByName(oru::IStorage* node, const char* name, std::int32_t* out) {
    return ReadNamed(m_tracer.get(), node, name, out);
}

oru::ResultCode JsonLoader::GetValueByIndex(oru::IStorage* node, std::uint32_t index, oru::wstring_t* out) {
    oru::types::variant_t value;
    oru::ResultCode rc = node->GetValueByIndex(index, value, nullptr);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get #").Unsigned(index).Text(" value."));
        return rc;
    }
    // Only a text is accepted here; unlike the named values, nothing is converted, so a number in
    // the certificate list is an error.
    if (value.type() != oru::types::vt::wstring) {
        rc = oru::codes::unexpected;
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to convert #").Unsigned(index).Text("' value from '");
                        fail_line.Unsigned(value.type()).Text("' type."));
        return rc;
    }
    *out = value.as_wstring();
    return oru::codes::no_error;
}

// Reads the version, the build date and the certificates in that order and stops at the first
// failure. The out parameters are set in the last statements, so a holder that is only partly
// readable changes neither of them.
oru::ResultCode JsonLoader::LoadDataFromModule(oru::IIO* stream, std::uint64_t* build_date,
                                               RootCertificates* roots) {
    oru::objptr_t<oru::IObject> factory_object;
    // Has its own catch so that the trace names the failed step; the handler in the free
    // LoadTestRoots would only report that an exception was managed.
    try {
        factory_object = oru::objptr_t<oru::IObject>::Attach(oru::json::CreateStorageFactory());
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(m_tracer.get(), "tvs");
        TVS_LOADER_FAIL(rc, fail_line.Text("Exception managed! ").Text("Failed to create JSON factory."));
        return rc;
    }
    oru::objptr_t<oru::json::IStorageFactory> factory;
    oru::ResultCode rc = oru::QueryInterface(factory_object.get(), factory);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get JSON factory."));
        return rc;
    }
    oru::IStorage* raw_storage = nullptr;
    rc = factory->Load(stream, true, nullptr, &raw_storage);
    const auto storage = oru::objptr_t<oru::IStorage>::Attach(raw_storage);
    if (oru::Failed(rc)) {
        TVS_LOADER_FAIL(rc, fail_line.Text("Failed to open JSON storage."));
        return rc;
    }
    // Sub-node handles are released before the storage (declared after it).
    {
        oru::IStorage* raw_node = nullptr;
        rc = storage->OpenNode("version", &raw_node);
        const auto version = oru::objptr_t<oru::IStorage>::Attach(raw_node);
        if (oru::Failed(rc)) {
            TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get 'version' node."));
            return rc;
        }
        // Both numbers must be present and convert to unsigned 32-bit values, otherwise loading
        // fails. Beyond that they only go into the trace.
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        if (oru::Failed(rc = GetValueByName(version.get(), "major", &major)) ||
            oru::Failed(rc = GetValueByName(version.get(), "minor", &minor)))
            return rc;
        TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
        if (line)
            line.Text("Test root holder version: ").Unsigned(major).Text(".").Unsigned(minor).Commit();
    }
    std::uint64_t built = 0;
    {
        oru::IStorage* raw_node = nullptr;
        rc = storage->OpenNode("build-date", &raw_node);
        const auto date = oru::objptr_t<oru::IStorage>::Attach(raw_node);
        if (oru::Failed(rc)) {
            TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get 'build-date' node."));
            return rc;
        }
        std::int32_t f[6] = {};
        // The order is shared by three users: the read loop, the trace text built by `fields` and
        // the argument order of FromCalendarFields. A change here has to be made in all of them.
        const char* names[6] = {"year", "month", "day", "hour", "minute", "second"};
        for (int i = 0; i < 6; ++i) {
            if (oru::Failed(rc = GetValueByName(date.get(), names[i], &f[i])))
                return rc;
        }
        const auto u = [&](int i) { return static_cast<std::uint32_t>(f[i]); };
        const auto fields = [&](TvsTraceLine& line, const char* head) -> TvsTraceLine& {
            line.Text(head).Decimal(f[0]);
            for (int i = 1; i < 6; ++i)
                line.Text(", ").Text(names[i]).Text("=").Decimal(f[i]);
            return line;
        };
        // The cast in `u` turns a negative field into a large number, so one upper limit catches
        // both ends: a month of -1 becomes 4294967295 and fails "> 11". The year has no upper
        // limit here and is therefore tested as signed. Months run from 0 to 11, so December is
        // stored as 11. The day is compared with 31 whatever the month.
        if (f[0] < 0 || u(1) > 11 || u(2) < 1 || u(2) > 31 || u(3) > 23 || u(4) > 59 || u(5) > 59) {
            TVS_LOADER_FAIL(oru::codes::invalid_argument, fields(fail_line, "Invalid date: year="));
            return oru::codes::invalid_argument;
        }
        // An exception from the conversion is caught here so that the trace can show all six
        // fields, which an outer handler no longer has.
        try {
            built = oru::datetime::FromCalendarFields(u(0), u(1), u(2), u(3), u(4), u(5), 0, 0);
        } catch (...) {
            rc = oru::HandleCurrentException(m_tracer.get(), "tvs");
            TVS_LOADER_FAIL(rc, fail_line.Text("Exception managed! ");
                            fields(fail_line, "Invalid date time format: year="));
            return rc;
        }
        TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
        Time(line.Text("Build date: "), built).Commit();
    }
    RootCertificates loaded;
    {
        oru::IStorage* raw_node = nullptr;
        rc = storage->OpenNode("test-root-certificates", &raw_node);
        const auto list = oru::objptr_t<oru::IStorage>::Attach(raw_node);
        if (oru::Failed(rc)) {
            TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get 'test-root-certificates' node."));
            return rc;
        }
        std::uint32_t count = 0;
        rc = list->CountValues(&count);
        if (oru::Failed(rc)) {
            TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get amount of values."));
            return rc;
        }
        loaded = RootCertificates(oru::reserve_tag, count);
        // One bad entry fails the whole load; entries are not skipped. A holder gives either all
        // its certificates or none.
        for (std::uint32_t i = 0; i < count; ++i) {
            oru::wstring_t text;
            if (oru::Failed(rc = GetValueByIndex(list.get(), i, &text))) {
                // GetValueByIndex has already traced the cause; this second line adds that the
                // value was a test root certificate.
                TVS_LOADER_FAIL(rc, fail_line.Text("Failed to get test-root-certificate #").Unsigned(i));
                return rc;
            }
            if (text.size() == 0) {
                TVS_LOADER_FAIL(oru::codes::invalid_argument,
                                fail_line.Text("Empty test-root-certificate #").Unsigned(i));
                return oru::codes::invalid_argument;
            }
            std::string ascii(text.size(), '\0');
            for (std::size_t k = 0; k < text.size(); ++k) {
                const char16_t unit = text.data()[k];
                // Must come before the narrowing below, which keeps only the low byte: U+0141
                // would turn into 0x41, the letter "A", and pass as a valid Base64 character.
                if (unit >= 128) {
                    TVS_LOADER_FAIL(oru::codes::invalid_argument,
                                    fail_line.Text("Not ASCII symbol in position #").Unsigned(k);
                                    fail_line.Text(" for test-root-certificate #").Unsigned(i));
                    return oru::codes::invalid_argument;
                }
                ascii[k] = static_cast<char>(unit & 0xFF);
            }
            {
                TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_detail);
                if (line) {
                    line.Text("Certificate #").Unsigned(i).Text(": loaded encoded string length=");
                    line.Unsigned(ascii.size()).Commit();
                }
            }
            // Sizes the buffer before decoding. The value is unsigned, so the test below refuses
            // exactly 0.
            const std::uint32_t measured = Base64DecodedSize(ascii.c_str());
            if (measured < 1) {
                TVS_LOADER_FAIL(oru::codes::unexpected,
                                fail_line.Text("Invalid measured blob size (").Unsigned(measured);
                                fail_line.Text(") for certificate #").Unsigned(i));
                return oru::codes::unexpected;
            }
            RootCertificate buffer;
            // The code returned by resize is tested, so a failed allocation is traced with the
            // requested size and ends the load.
            if (oru::Failed(buffer.resize(measured))) {
                TVS_LOADER_FAIL(oru::codes::out_of_memory,
                                fail_line.Text("Failed to allocate ").Unsigned(measured));
                return oru::codes::out_of_memory;
            }
            const std::uint32_t decoded = Base64Decode(buffer.data(), ascii.c_str());
            // Zero means nothing was decoded. Because a count above the measured size is refused
            // too, the resize further down can only keep the length or shorten it.
            if (decoded == 0 || decoded > measured) {
                TVS_LOADER_FAIL(
                    oru::codes::unexpected,
                    fail_line.Text("Invalid decodedBlobSize blob size (measured:").Unsigned(measured);
                    fail_line.Text(", decoded: ").Unsigned(decoded).Text(") for certificate #").Unsigned(i));
                return oru::codes::unexpected;
            }
            {
                TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_detail);
                if (line) {
                    line.Text("Certificate #").Unsigned(i).Text(": measured=").Unsigned(measured);
                    line.Text(", decoded=").Unsigned(decoded).Commit();
                }
            }
            // Cuts off the unused tail, so the stored certificate has exactly the decoded length:
            // with 6 bytes measured and 4 decoded, 4 remain.
            buffer.resize(decoded);
            loaded.push_back(std::move(buffer));
        }
    }
    TVS_TRACE_LINE(line, m_tracer.get(), oru::trace::level_info);
    if (line)
        line.Text("Loaded ").Unsigned(loaded.size()).Text(" certificates.").Commit();
    *build_date = built;
    *roots = std::move(loaded);
    return oru::codes::no_error;
}

// The entry point, and the place where exceptions stop: it is noexcept, and its catch covers
// building the loader and allocations such as the copy buffer.
oru::ResultCode LoadTestRoots(ITvsSignatureVerifier* verifier, oru::ITracer* tracer,
                              const oru::basic_string_t<char16_t>& path, std::uint64_t now,
                              RootCertificates* roots) noexcept {
    // Returns without a trace line, since the tracer may be the missing argument.
    if (!verifier || !tracer || !roots)
        return oru::codes::invalid_argument;
    try {
        JsonLoader loader(tracer);
        // The purpose is fixed here and not left to the caller, so the holder is always verified
        // for this one usage. The range runs from the first byte of the id to one past its last.
        const TvsSlice& oid = TvsCertificatePurposeTestCertHolderSign;
        return loader.LoadTestRoots(verifier, path, now, roots,
                                    TvsByteRange{oid.data, oid.data + oid.length});
    } catch (...) {
        const oru::ResultCode rc = oru::HandleCurrentException(tracer, "tvs");
        TVS_TRACE_LINE(line, tracer, FailureLevel(rc));
        if (line)
            WriteReturn(line, rc).Text("Exception managed! ").Commit();
        return rc;
    }
}

} // namespace crypto::tvs::test_root_loader
