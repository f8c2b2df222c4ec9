// The framework exceptions.
//
// Inside a component, framework code reports failures by throwing these by value; at every framework
// interface boundary the exception is turned back into a result code (rtl/exception_to_result.h). An
// exception carries the source path (without extension) and line of the raising code, a UTF-16
// message and optionally a nested exception that it wraps; most classes add a result code.
//
// what() gives the class name ("Unknown exception" for a plain oru::Exception); Describe gives the
// description: the message, and for result-code exceptions ": " (when the message is not empty), "0x"
// with the code as 8 lower-case hexadecimal digits, " (", the code's text and ")". Clone and Rethrow
// copy the most-derived class, so a handler that catches by base class still receives it.
#pragma once

#include "rtl/object.h"
#include "rtl/result_code.h"
#include "rtl/string.h"

#include <cstdint>
#include <exception>

namespace oru {

class Exception : public std::exception {
public:
    Exception() noexcept;
    Exception(const char* file, std::int32_t line, wstring_t message = {}) noexcept;
    // Copies the fields and clones the nested exception (std::bad_alloc when memory runs out).
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    const char* what() const noexcept override;
    // The description text, written into `out` (replacing what it held).
    virtual void Describe(wstring_t& out) const;
    // Throws a copy of this exception as its own class.
    [[noreturn]] virtual void Rethrow() const;
    // A heap copy of this exception as its own class; the nested chain is cloned deep.
    virtual Exception* Clone() const;

    // The source path of the raising code (a static text), or null.
    const char* File() const noexcept { return m_file; }
    std::int32_t Line() const noexcept { return m_line; }
    const wstring_t& Message() const noexcept { return m_message; }
    const Exception* Nested() const noexcept { return m_nested; }

    // Setters for filling an exception step by step before it is thrown.
    Exception& SetMessage(const wstring_t& message);
    Exception& SetFile(const char* file) noexcept;
    Exception& SetLine(std::int32_t line) noexcept;
    // Stores a clone of `wrapped` as the nested exception (replacing an earlier one).
    Exception& SetNested(const Exception& wrapped);

private:
    const char* m_file;
    std::int32_t m_line;
    wstring_t m_message;
    Exception* m_nested;
};

// Gives a class Derived over Base its own Rethrow and Clone.
template <class Derived, class Base>
class ExceptionBase : public Base {
public:
    using Base::Base;

    [[noreturn]] void Rethrow() const override { throw static_cast<const Derived&>(*this); }
    Exception* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

class ResultCodeException : public ExceptionBase<ResultCodeException, Exception> {
public:
    ResultCodeException() noexcept = default;
    ResultCodeException(const char* file, std::int32_t line, ResultCode code,
                        wstring_t message = {}) noexcept;

    const char* what() const noexcept override;
    void Describe(wstring_t& out) const override;

    ResultCode Code() const noexcept { return m_code; }
    ResultCodeException& SetCode(ResultCode code) noexcept;

private:
    ResultCode m_code = codes::no_error;
};

class SystemException : public ExceptionBase<SystemException, ResultCodeException> {
public:
    SystemException() noexcept = default;
    SystemException(const char* file, std::int32_t line, ResultCode code, wstring_t message = {}) noexcept;
    const char* what() const noexcept override;
};

// Throws a SystemException with the NUL-terminated text as its message.
[[noreturn]] void ThrowSystemException(const char* file, std::int32_t line, ResultCode code,
                                       const char16_t* text);
// The same when `code` is a failure; nothing otherwise.
void CheckSystemResult(const char* file, std::int32_t line, ResultCode code, const char16_t* text);

// Raised by the structure meta-information lookup; its file is that lookup's source path.
class InvalidResultException : public ExceptionBase<InvalidResultException, ResultCodeException> {
public:
    static constexpr const char* source_path = "util/rtl_impl/anyptr_helpers";

    InvalidResultException(std::int32_t line, ResultCode code, wstring_t message) noexcept;
    const char* what() const noexcept override;
};

// A result code that had to be a success was a failure.
class CheckResultFailedException : public ExceptionBase<CheckResultFailedException, ResultCodeException> {
public:
    CheckResultFailedException(const char* file, std::int32_t line, ResultCode code) noexcept;
    const char* what() const noexcept override;
};

// A service locator did not hand out an interface. Describes itself with ": iid:" and the id as 8
// lower-case hexadecimal digits behind the code.
class GetInterfaceException : public ExceptionBase<GetInterfaceException, ResultCodeException> {
public:
    // The line every such exception carries: the interface access functions raise it from one place.
    static constexpr std::int32_t raise_line = 55;

    GetInterfaceException(iid_t iid, const char* file, ResultCode code) noexcept;
    const char* what() const noexcept override;
    void Describe(wstring_t& out) const override;

    iid_t InterfaceId() const noexcept { return m_iid; }

private:
    iid_t m_iid;
};

// An interface cast did not find the interface; carries no code.
class BadQueryInterfaceException : public ExceptionBase<BadQueryInterfaceException, Exception> {
public:
    // The interface cast raises it from one place, so its file and line are fixed.
    static constexpr const char* source_path = "rtl/query_interface_cast";
    static constexpr std::int32_t raise_line = 33;

    explicit BadQueryInterfaceException(iid_t iid) noexcept;
    const char* what() const noexcept override;
    void Describe(wstring_t& out) const override;

    iid_t InterfaceId() const noexcept { return m_iid; }

private:
    iid_t m_iid;
};

// A condition that had to hold did not.
class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> {
public:
    CheckFailedException(const char* file, std::int32_t line) noexcept;
    const char* what() const noexcept override;
};

class RuntimeError : public ExceptionBase<RuntimeError, Exception> {
public:
    explicit RuntimeError(wstring_t message) noexcept;
    // Wraps a clone of `wrapped` as the nested exception.
    RuntimeError(wstring_t message, const Exception& wrapped);
    const char* what() const noexcept override;
};

// The display text that traces show: what() + " - " + description + ". At " + file + "(" + line +
// ") ", what() and the file widened through the locale. Empty when it cannot be built (no memory, or
// a file text that the locale cannot convert).
wstring_t ExceptionDisplayText(const Exception& e) noexcept;

} // namespace oru
