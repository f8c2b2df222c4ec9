// ExtEnvironmentImpl: the framework variables of the update processor's private locator (class
// 0xdadac663). It expands them as oru::IEnvironment (its primary interface; the locator's own
// oru::IEnvironment forwards here) and is filled through IReplivoExtEnvironment.
//
// Variables are kept in an ordered map by exact name; the order is ordinal over UTF-16 code units (a
// prefix first), so "DATA" sorts before "Data". Expansion of a text:
//   - without "%" the text is appended as it is;
//   - "%NAME%" is looked up over the map in order, folding only 'a'-'z' to upper case; the first
//     entry that matches wins; the text before the reference is appended, then the value, expanded
//     again by the same rules, then the rest of the text;
//   - an unclosed "%" fails with 0x80000046 before anything of that part is appended, an unknown name
//     with 0x8000004b; what was appended before a failure stays.
// A value that refers back to itself, directly or through other variables, fails with 0x80000046 when
// the reference is reached again (it would otherwise recurse until the stack overflows). A failure is
// traced at level 300: "\tRpvo\tfailed to expand variable '<text>', expanded='<output>'".
//
// The map has no lock: the bridge writes every variable on the application thread during the update
// processor's construction, before any component reads them; later expansions only read.
#pragma once

#include "ireplivo_ext_environment.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/environment.h"
#include "rtl/object_impl.h"
#include "rtl/string.h"

#include <map>
#include <vector>

class ExtEnvironmentImpl : public oru::CompositeServiceStrategyHelper,
                           public oru::IEnvironment,
                           public IReplivoExtEnvironment {
public:
    using interfaces = oru::interface_list<oru::IEnvironment, IReplivoExtEnvironment>;
    // The creator adds the first reference.
    static constexpr std::int32_t initial_references = 0;

    // Takes the locator's allocator, tracer and the locator (throws oru::GetInterfaceException).
    explicit ExtEnvironmentImpl(oru::IServiceLocator* locator);

    // oru::IEnvironment: ExpandEnvironmentVars.
    oru::ResultCode ExpandVariables(const char16_t* text, oru::wstring_t* out) override;
    // Appends the expansion of the NUL-terminated text (null: empty) to `out` (0x80000046 when null).
    oru::ResultCode ExpandEnvironmentVars(const char16_t* text, oru::wstring_t* out) noexcept;

    oru::ResultCode AddVariable(const oru::wstring_t& name, const oru::wstring_t& value) override;
    oru::ResultCode RemoveVariable(const oru::wstring_t& name) override;
    oru::ResultCode SetVariable(const oru::wstring_t& name, const oru::wstring_t& value) override;

protected:
    ~ExtEnvironmentImpl();

private:
    struct OrdinalLess {
        bool operator()(const oru::wstring_t& a, const oru::wstring_t& b) const noexcept;
    };
    using Variables = std::map<oru::wstring_t, oru::wstring_t, OrdinalLess>;
    using Path = std::vector<Variables::const_iterator>;

    oru::ResultCode Expand(const char16_t* first, const char16_t* last, oru::wstring_t& out,
                           Path& path) const;
    Variables::const_iterator Find(const char16_t* first, const char16_t* last) const noexcept;
    void TraceFailure(const char16_t* text, const oru::wstring_t& out) const noexcept;

    Variables m_variables;
};
