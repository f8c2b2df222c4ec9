/*
 * Turns a folder text of the settings into a UTF-8 path: variables are expanded in UTF-16, then
 * the result is converted and its separators unified. The environment service is asked for only
 * when the text contains "%", so plain folders need no locator.
 */
#include "folder_variables.h"

#include "rtl/environment.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/text_conversion.h"

namespace updater_engine {

std::string ToUtf8(const oru::wstring_t& text) {
    // The length is computed first because WriteUtf8 fills a buffer that must already be large
    // enough.
    std::string out(oru::detail::Utf8Length(text.data(), text.size()), '\0');
    oru::detail::WriteUtf8(text.data(), text.size(), out.data());
    return out;
}

oru::wstring_t FromUtf8(const std::string& text) {
    oru::wstring_t out;
    // Failed conversion gives an empty string, which callers cannot tell from empty input.
    if (oru::Failed(oru::FromUtf8(text.data(), text.size(), out)))
        return {};
    return out;
}

std::optional<std::string> ExpandFolder(oru::IServiceLocator* locator, const oru::wstring_t& text) {
    if (text.empty())
        return std::nullopt;
    oru::wstring_t expanded;
    bool has_variable = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        has_variable = has_variable || text.data()[i] == u'%';
    if (has_variable) {
        oru::objptr_t<oru::IEnvironment> environment;
        if (oru::Failed(oru::GetInterface(locator, 0, environment)) ||
            oru::Failed(environment->ExpandVariables(text.c_str(), &expanded)) || expanded.empty())
            return std::nullopt;
    } else {
        expanded = text;
    }
    std::string path = ToUtf8(expanded);
    // Done after the expansion, so that backslashes from a variable's value are replaced too.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace updater_engine
