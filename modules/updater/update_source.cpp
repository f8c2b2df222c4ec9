/*
 * Chooses a reader from the text of the location alone: an http or https prefix leads to
 * HttpSource, other text with "://" is refused, and the rest is taken as a folder path. A refusal
 * returns null and sets the error text.
 */
#include "update_source.h"

#include "folder_source.h"
#include "http_source.h"

#include <cctype>

namespace updater_engine {

namespace {

// Folds just the text, so the prefix must be given in lower case; a text shorter than the prefix
// does not match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::unique_ptr<UpdateSourceReader> OpenUpdateSource(const std::string& location,
                                                     std::shared_ptr<const HttpOptions> options,
                                                     const std::atomic<bool>* cancel, std::string* error) {
    const bool http = StartsWithNoCase(location, "http://");
    const bool https = StartsWithNoCase(location, "https://");
    if (http || https) {
        const std::size_t authority = location.find("//") + 2;
        const std::size_t end = location.find_first_of("/?#", authority);
        const std::string host_part =
            location.substr(authority, end == std::string::npos ? end : end - authority);
        if (host_part.find('@') != std::string::npos) {
            // Decision: credentials belong in the proxy settings, never in an address that reports and
            // traces would show.
            *error = "The update source's address carries credentials; it is not used";
            return nullptr;
        }
        return std::make_unique<HttpSource>(location, std::move(options), cancel);
    }
    // Must follow the http branch, whose addresses contain "://" too.
    if (location.find("://") != std::string::npos) {
        *error = "Only http and https addresses and folders are update sources here";
        return nullptr;
    }
    return std::make_unique<FolderSource>(location, cancel);
}

} // namespace updater_engine
