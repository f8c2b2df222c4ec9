// An update source at an http or https address, read with libcurl.
//
// Only http and https are spoken (redirects are not followed); TLS peers and host names are always
// verified against the system's trust store; a status other than 200 fails the transfer with the
// path named. Each thread that fetches uses its own connection, kept for the next transfer.
#pragma once

#include "http_options.h"
#include "update_source.h"

#include <memory>
#include <mutex>
#include <vector>

namespace updater_engine {

class HttpSource final : public UpdateSourceReader {
public:
    // `base` is the address of the source's root ("https://host/path"); `options` is shared with the
    // run and outlives every transfer.
    HttpSource(std::string base, std::shared_ptr<const HttpOptions> options, const std::atomic<bool>* cancel);
    ~HttpSource() override;

    FetchResult FetchIndex(const std::string& path, std::size_t limit, std::string* content) override;
    FetchResult FetchFile(const std::string& path, std::uint64_t size, ByteSink& sink) override;

private:
    struct Transfer;
    FetchResult Fetch(const std::string& path, std::uint64_t limit, ByteSink& sink);
    void* TakeHandle();
    void GiveBack(void* handle);

    std::string m_base;
    std::string m_host;
    std::shared_ptr<const HttpOptions> m_options;
    const std::atomic<bool>* m_cancel;
    std::mutex m_lock;
    std::vector<void*> m_idle; // CURL handles not in use
};

} // namespace updater_engine
