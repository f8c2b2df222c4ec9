/*
 * Implements the exception classes: each carries a file, a line, a message and optionally one
 * nested exception, which it owns as a clone. Copying therefore copies the whole nested chain, and
 * two exceptions do not share a nested object. what() names the type, Describe builds the text
 * special to it, and ExceptionDisplayText joins both with the source place.
 */
#include "rtl/exceptions.h"

#include "rtl/text_conversion.h"
#include "util/format.h"

#include <utility>

namespace oru {

namespace {

// Zero-filled to eight digits, so 0x40 is written as 00000040.
void AppendHex8(wstring_t& out, std::uint32_t value) {
    format::FormatSpec spec;
    spec.width = 8;
    spec.fill = u'0';
    format::AppendUnsigned(out, spec, value, 16);
}

// message, ": " when the message is not empty, "0x" + 8 hexadecimal digits, " (", text, ")".
void DescribeWithCode(wstring_t& out, const wstring_t& message, ResultCode code) {
    // The text is built aside and swapped in at the end, so out is unchanged when a step throws.
    // Message "Load" with code 0x80000040 gives "Load: 0x80000040 (Unexpected)"; with an empty
    // message the text starts at "0x".
    wstring_t text(message);
    if (!text.empty())
        text.append(u": ");
    text.append(u"0x");
    AppendHex8(text, static_cast<std::uint32_t>(code));
    text.append(u" (");
    const ResultCodeText code_text = GetResultCodeText(code);
    text.append(wstring_t::from_bytes(code_text.text, code_text.text + code_text.length));
    text.append(u")");
    out.swap(text);
}

// ": " when the text is not empty, then "iid:" + 8 hexadecimal digits.
void AppendInterfaceId(wstring_t& out, iid_t iid) {
    if (!out.empty())
        out.append(u": ");
    out.append(u"iid:");
    AppendHex8(out, iid);
}

} // namespace

Exception::Exception() noexcept
    : m_file(nullptr)
    , m_line(0)
    , m_nested(nullptr) {}

Exception::Exception(const char* file, std::int32_t line, wstring_t message) noexcept
    : m_file(file)
    , m_line(line)
    , m_message(std::move(message))
    , m_nested(nullptr) {}

// Cloning the nested exception clones its own nested one in turn. A failing clone makes the
// construction fail, and nothing is left half copied.
Exception::Exception(const Exception& other)
    : std::exception(other)
    , m_file(other.m_file)
    , m_line(other.m_line)
    , m_message(other.m_message)
    , m_nested(other.m_nested ? other.m_nested->Clone() : nullptr) {}

Exception& Exception::operator=(const Exception& other) {
    if (this == &other)
        return *this;
    // The two steps that can throw, copying the message and cloning, come before the first member
    // is changed, so a failure leaves this exception as it was. The old message goes away with the
    // local variable after the swap.
    wstring_t message(other.m_message);
    Exception* nested = other.m_nested ? other.m_nested->Clone() : nullptr;
    m_file = other.m_file;
    m_line = other.m_line;
    m_message.swap(message);
    delete m_nested;
    m_nested = nested;
    return *this;
}

// Deleting the nested exception runs this same destructor for it, which frees the rest of the
// chain.
Exception::~Exception() {
    delete m_nested;
}

const char* Exception::what() const noexcept {
    return "Unknown exception";
}

// Replaces the content of out; it does not append. Overrides that add to the text rely on this and
// call the base version first.
void Exception::Describe(wstring_t& out) const {
    wstring_t copy(m_message);
    out.swap(copy);
}

// A throw copies the static type of its operand, here Exception. A derived class keeps its type
// only through an override of its own, and the same holds for Clone.
void Exception::Rethrow() const {
    throw *this;
}

Exception* Exception::Clone() const {
    return new Exception(*this);
}

Exception& Exception::SetMessage(const wstring_t& message) {
    m_message = message;
    return *this;
}

Exception& Exception::SetFile(const char* file) noexcept {
    m_file = file;
    return *this;
}

Exception& Exception::SetLine(std::int32_t line) noexcept {
    m_line = line;
    return *this;
}

// The clone is made before the old nested exception is deleted. A failing clone then changes
// nothing, and wrapped may even be the exception already nested here or a part of its chain.
Exception& Exception::SetNested(const Exception& wrapped) {
    Exception* nested = wrapped.Clone();
    delete m_nested;
    m_nested = nested;
    return *this;
}

ResultCodeException::ResultCodeException(const char* file, std::int32_t line, ResultCode code,
                                         wstring_t message) noexcept
    : ExceptionBase(file, line, std::move(message))
    , m_code(code) {}

const char* ResultCodeException::what() const noexcept {
    return "ResultCodeException";
}

// Unlike the base version, this gives a text even without a message, since the code is always
// written.
void ResultCodeException::Describe(wstring_t& out) const {
    DescribeWithCode(out, Message(), m_code);
}

ResultCodeException& ResultCodeException::SetCode(ResultCode code) noexcept {
    m_code = code;
    return *this;
}

SystemException::SystemException(const char* file, std::int32_t line, ResultCode code,
                                 wstring_t message) noexcept
    : ExceptionBase(file, line, code, std::move(message)) {}

const char* SystemException::what() const noexcept {
    return "SystemException";
}

void ThrowSystemException(const char* file, std::int32_t line, ResultCode code, const char16_t* text) {
    throw SystemException(file, line, code, wstring_t(text));
}

// Returns normally for a code that is not a failure, so success codes other than 0 pass without an
// exception.
void CheckSystemResult(const char* file, std::int32_t line, ResultCode code, const char16_t* text) {
    if (Failed(code))
        ThrowSystemException(file, line, code, text);
}

InvalidResultException::InvalidResultException(std::int32_t line, ResultCode code, wstring_t message) noexcept
    : ExceptionBase(source_path, line, code, std::move(message)) {}

const char* InvalidResultException::what() const noexcept {
    return "InvalidResultException";
}

CheckResultFailedException::CheckResultFailedException(const char* file, std::int32_t line,
                                                       ResultCode code) noexcept
    : ExceptionBase(file, line, code) {}

const char* CheckResultFailedException::what() const noexcept {
    return "CheckResultFailedException";
}

// Only the file comes from the caller; the line is the fixed raise_line.
GetInterfaceException::GetInterfaceException(iid_t iid, const char* file, ResultCode code) noexcept
    : ExceptionBase(file, raise_line, code)
    , m_iid(iid) {}

const char* GetInterfaceException::what() const noexcept {
    return "GetInterfaceException";
}

// The base text is never empty, so the id always follows a separator, as in "0x80000040
// (Unexpected): iid:00000010" for id 0x10.
void GetInterfaceException::Describe(wstring_t& out) const {
    ResultCodeException::Describe(out);
    AppendInterfaceId(out, m_iid);
}

BadQueryInterfaceException::BadQueryInterfaceException(iid_t iid) noexcept
    : ExceptionBase(source_path, raise_line)
    , m_iid(iid) {}

const char* BadQueryInterfaceException::what() const noexcept {
    return "BadQueryInterfaceException";
}

// There is no result code here. The constructor sets no message, so the text is just
// "iid:00000010" for id 0x10, unless a message was set later, which then comes first.
void BadQueryInterfaceException::Describe(wstring_t& out) const {
    Exception::Describe(out);
    AppendInterfaceId(out, m_iid);
}

CheckFailedException::CheckFailedException(const char* file, std::int32_t line) noexcept
    : ExceptionBase(file, line) {}

const char* CheckFailedException::what() const noexcept {
    return "CheckFailedException";
}

RuntimeError::RuntimeError(wstring_t message) noexcept
    : ExceptionBase(nullptr, 0, std::move(message)) {}

// Cloning the wrapped exception may throw, which is why this constructor, unlike the other one, is
// not noexcept. The clone lets the wrapped exception end with its handler while its text stays
// available.
RuntimeError::RuntimeError(wstring_t message, const Exception& wrapped)
    : ExceptionBase(nullptr, 0, std::move(message)) {
    SetNested(wrapped);
}

const char* RuntimeError::what() const noexcept {
    return "RuntimeError";
}

wstring_t ExceptionDisplayText(const Exception& e) noexcept {
    try {
        wstring_t text = WideFromMultibyte(e.what());
        text.append(u" - ");
        wstring_t description;
        e.Describe(description);
        text.append(description);
        text.append(u". At ");
        text.append(WideFromMultibyte(e.File()));
        text.append(u"(");
        const std::int32_t line = e.Line();
        if (line < 0)
            text.append(u'-');
        // The line is widened to 64 bits before it is negated, because -2147483648 has no positive
        // counterpart in 32 bits. The minus sign was already written above.
        format::AppendUnsigned(
            text, format::FormatSpec{},
            static_cast<std::uint64_t>(line < 0 ? -std::int64_t{line} : std::int64_t{line}), 10);
        text.append(u") ");
        return text;
    } catch (...) {
        return wstring_t();
    }
}

} // namespace oru
