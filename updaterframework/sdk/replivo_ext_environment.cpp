/*
 * Keeps named values and expands %NAME% references in a text, appending the result to the caller's
 * string. Both public expansion calls end in the recursive Expand, which finds names through Find
 * and carries a path of the variables now being expanded. Writers address entries by exact name
 * while lookup ignores ASCII case, so entries that differ only in case can exist side by side.
 */
#include "replivo_ext_environment.h"

#include "bridge_services.h"
#include "trace_current_exception.h"

#include "util/trace_line.h"

#include <algorithm>

namespace {

constexpr char16_t percent = u'%';

// Works without a locale; letters outside 'a' to 'z' are left alone and have to match exactly.
char16_t foldAsciiLetter(char16_t unit) noexcept {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

} // namespace

bool ExtEnvironmentImpl::OrdinalLess::operator()(const oru::wstring_t& a,
                                                 const oru::wstring_t& b) const noexcept {
    // char16_t is unsigned, so the units compare as unsigned 16-bit numbers.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

ExtEnvironmentImpl::ExtEnvironmentImpl(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {}

ExtEnvironmentImpl::~ExtEnvironmentImpl() = default;

oru::ResultCode ExtEnvironmentImpl::ExpandVariables(const char16_t* text, oru::wstring_t* out) {
    return ExpandEnvironmentVars(text, out);
}

oru::ResultCode ExtEnvironmentImpl::ExpandEnvironmentVars(const char16_t* text,
                                                          oru::wstring_t* out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        // A null text gives an empty range, for which Expand succeeds without appending anything.
        const char16_t* last = text ? text + std::char_traits<char16_t>::length(text) : text;
        Path path;
        const oru::ResultCode rc = Expand(text, last, *out, path);
        // Traced here and not in Expand, so a failure deep in nested values gives one trace
        // record, not one per level. The traced output includes whatever the caller's string held
        // before the call.
        if (oru::Failed(rc))
            TraceFailure(text, *out);
        return rc;
    } catch (...) {
        return traceCurrentException(Locator(), "ExtEnvironmentImpl::ExpandEnvironmentVars");
    }
}

oru::ResultCode ExtEnvironmentImpl::Expand(const char16_t* first, const char16_t* last, oru::wstring_t& out,
                                           Path& path) const {
    // Each round handles one reference and the text before it. With ROOT = "/app" and DIR =
    // "%ROOT%/data", the text "%DIR%/x" first expands DIR, which appends "/app" and "/data"; the
    // next round finds no percent sign and appends "/x".
    while (first != last) {
        const char16_t* open = std::find(first, last, percent);
        if (open == last) {
            out.append(first, static_cast<oru::wstring_t::size_type>(last - first));
            return oru::codes::no_error;
        }
        // A percent sign cannot be escaped: "%%" is a reference with an empty name, which fails
        // unless such a variable was added.
        const char16_t* close = std::find(open + 1, last, percent);
        if (close == last)
            return oru::codes::invalid_argument;
        // Looked up before the append below, so for "a%X%" with X unknown not even the "a" is
        // added.
        const Variables::const_iterator entry = Find(open + 1, close);
        if (entry == m_variables.end())
            return oru::codes::unspecified_error;
        out.append(first, static_cast<oru::wstring_t::size_type>(open - first));
        // A variable reached again while its own value is being expanded is a cycle.
        if (std::find(path.begin(), path.end(), entry) != path.end())
            return oru::codes::invalid_argument;
        // The path holds only variables whose values are still open, so "%A%%A%" is no cycle: A is
        // popped before its second use. It stores map iterators, and the value is read in place,
        // so the map must not change during an expansion.
        path.push_back(entry);
        const oru::wstring_t& value = entry->second;
        const oru::ResultCode rc = Expand(value.data(), value.data() + value.size(), out, path);
        path.pop_back();
        if (oru::Failed(rc))
            return rc;
        first = close + 1;
    }
    return oru::codes::no_error;
}

ExtEnvironmentImpl::Variables::const_iterator ExtEnvironmentImpl::Find(const char16_t* first,
                                                                       const char16_t* last) const noexcept {
    const auto length = static_cast<std::size_t>(last - first);
    // A linear scan, because the map is ordered by exact name and its own find could not ignore
    // case.
    return std::find_if(m_variables.begin(), m_variables.end(), [&](const Variables::value_type& entry) {
        const oru::wstring_t& name = entry.first;
        // The length test comes first because std::equal reads as many units from the name as the
        // range has.
        return name.size() == length && std::equal(first, last, name.begin(), [](char16_t a, char16_t b) {
                   return foldAsciiLetter(a) == foldAsciiLetter(b);
               });
    });
}

void ExtEnvironmentImpl::TraceFailure(const char16_t* text, const oru::wstring_t& out) const noexcept {
    oru::trace::TraceRecord record;
    // Returns before any formatting when no record can be started for this level.
    if (!record.Begin(Tracer(), oru::trace::level_error))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, "\tRpvo\tfailed to expand variable '");
    if (text)
        oru::trace::PutUtf16(line, text, std::char_traits<char16_t>::length(text));
    else
        oru::trace::PutText(line, "(null)");
    oru::trace::PutText(line, "', expanded='");
    oru::trace::PutUtf16(line, out.data(), out.size());
    oru::trace::PutText(line, "'");
}

oru::ResultCode ExtEnvironmentImpl::AddVariable(const oru::wstring_t& name, const oru::wstring_t& value) {
    try {
        // emplace leaves an existing entry as it is, and the call still reports success;
        // SetVariable is the way to replace a value.
        m_variables.emplace(name, value);
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "ExtEnvironmentImpl::AddVariable");
    }
}

oru::ResultCode ExtEnvironmentImpl::RemoveVariable(const oru::wstring_t& name) {
    // Matches the exact name only: removing "Data" leaves "DATA" in place, although Find would
    // match both. An absent name is also a success.
    m_variables.erase(name);
    return oru::codes::no_error;
}

oru::ResultCode ExtEnvironmentImpl::SetVariable(const oru::wstring_t& name, const oru::wstring_t& value) {
    try {
        // Copied before the map is touched, since copying can throw; the swap that follows cannot,
        // so an existing variable keeps its old value on failure.
        oru::wstring_t copy(value);
        // emplace yields either the entry already there or a new empty one, so one statement
        // covers both adding and replacing.
        m_variables.emplace(name, oru::wstring_t()).first->second.swap(copy);
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "ExtEnvironmentImpl::SetVariable");
    }
}

namespace bridge {

oru::objptr_t<oru::IObject> NewExtEnvironment(oru::IServiceLocator* locator) {
    auto* environment = oru::Object<ExtEnvironmentImpl>::New(locator, locator);
    // The count starts at 0: this holder adds the first reference.
    return oru::objptr_t<oru::IObject>(static_cast<oru::IEnvironment*>(environment));
}

} // namespace bridge
