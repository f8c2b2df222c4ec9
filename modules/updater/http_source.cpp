/*
 * Fetches files over http(s) with libcurl's easy interface, one blocking transfer per call. Fetch
 * takes a handle from a pool or makes one, points it at a Transfer on its own stack, runs it,
 * gives the handle back and turns the outcome into a status. libcurl calls OnData and OnProgress
 * during the run; they end a transfer early and leave flags that tell Fetch why. Concurrent
 * fetches share only the handle pool, guarded by m_lock, and the base, host and options, which
 * stay unchanged after construction.
 */
#include "http_source.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>

namespace updater_engine {

namespace {

void InitializeCurl() {
    // Decision: libcurl is initialised once per process and never cleaned up; the module stays
    // loaded (nodelete), and another user in the process may rely on the initialisation.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The host of an address ("" when it does not parse).
std::string HostOf(const std::string& url) {
    std::string host;
    CURLU* parsed = curl_url();
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    // The URL parser returns an IPv6 host in brackets; "[::1]" becomes "::1", the form IsLocalHost
    // compares.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

// The address of a relative path below the base: each segment percent-encoded.
std::string AddressOf(const std::string& base, const std::string& path, CURL* handle) {
    std::string url = base;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? slash : slash - start);
        // Segments are escaped one by one because escaping the whole path would also encode its
        // slashes: "a b/c#1" becomes "a%20b/c%231".
        char* escaped = curl_easy_escape(handle, segment.data(), static_cast<int>(segment.size()));
        if (escaped) {
            url += escaped;
            curl_free(escaped);
        }
        if (slash == std::string::npos)
            return url;
        url += '/';
        start = slash + 1;
    }
}

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string* out)
        : m_out(out) {}
    bool Write(const char* data, std::size_t size) override {
        m_out->append(data, size);
        return true;
    }

private:
    std::string* m_out;
};

} // namespace

// The state of one running transfer. libcurl holds a plain pointer to it, so it must outlive
// curl_easy_perform.
struct HttpSource::Transfer {
    CURL* handle;
    ByteSink* sink;
    std::uint64_t limit;
    const std::atomic<bool>* cancel;
    std::chrono::seconds stall;
    std::uint64_t received = 0;
    bool too_large = false;
    bool sink_failed = false;
    bool error_body_cut = false; // an answer other than 200 ended at its body
    bool stalled = false;
    // No real count is -1, so the first progress call always sees a change and starts the stall
    // time.
    curl_off_t last_count = -1;
    std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();

    // Returning fewer bytes than were delivered makes libcurl end the transfer with a write error.
    // That code is the same for each refusal here, so the flag set before each `return 0` is what
    // tells them apart.
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* context) {
        auto* self = static_cast<Transfer*>(context);
        const std::size_t n = size * count;
        long status = 0;
        curl_easy_getinfo(self->handle, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            // An error page: its status fails the transfer, and nothing of the page is used, so the
            // transfer ends at its first bytes. Read on, a page that drips a byte at a time would hold
            // the run, each byte starting the stall time again.
            self->error_body_cut = true;
            return 0;
        }
        // Refused before the sink sees it: with a limit of 1000 and 900 received, a piece of 200
        // is dropped whole and the sink keeps 900.
        if (self->received + n > self->limit) {
            self->too_large = true;
            return 0; // cuts the transfer off
        }
        if (!self->sink->Write(data, n)) {
            self->sink_failed = true;
            return 0;
        }
        self->received += n;
        return n;
    }
    // Called about once a second also while nothing arrives: ends a cancelled transfer, and one that
    // has had no byte of its body for the stall time (since its start or its last byte).
    static int OnProgress(void* context, curl_off_t, curl_off_t now_count, curl_off_t, curl_off_t) {
        auto* self = static_cast<Transfer*>(context);
        if (self->cancel && self->cancel->load(std::memory_order_relaxed))
            return 1;
        const auto now = std::chrono::steady_clock::now();
        // Compares the count of body bytes, so time spent connecting or on headers counts as
        // stalled. With a stall time of 60 seconds and the last change seen at second 10, the
        // transfer ends at about second 70.
        if (now_count != self->last_count) {
            self->last_count = now_count;
            self->last_byte = now;
        } else if (now - self->last_byte >= self->stall) {
            self->stalled = true;
            // A non-zero return makes libcurl abort the transfer.
            return 1;
        }
        return 0;
    }
};

HttpSource::HttpSource(std::string base, std::shared_ptr<const HttpOptions> options,
                       const std::atomic<bool>* cancel)
    : m_base(std::move(base))
    , m_options(std::move(options))
    , m_cancel(cancel) {
    InitializeCurl();
    // AddressOf appends the path directly, so the base has to end in a slash.
    if (m_base.empty() || m_base.back() != '/')
        m_base.push_back('/');
    m_host = HostOf(m_base);
}

// Frees only the handles in the pool, so no Fetch may still be running.
HttpSource::~HttpSource() {
    for (void* handle : m_idle)
        curl_easy_cleanup(static_cast<CURL*>(handle));
}

// A handle from the pool keeps its options and its open connections, so later files can reuse a
// connection. Options equal for all transfers are therefore set once, when the handle is made;
// Fetch sets those that change. The lock covers only the pool, not the creation of a handle.
void* HttpSource::TakeHandle() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_idle.empty()) {
            void* handle = m_idle.back();
            m_idle.pop_back();
            return handle;
        }
    }
    CURL* handle = curl_easy_init();
    if (!handle)
        return nullptr;
    const HttpOptions& options = *m_options;
    // Keeps libcurl from using signals for its time-outs, which is unsuitable when several threads
    // transfer.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so its 3xx status reaches Fetch as an answer other than 200 and
    // fails the transfer.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
    // libcurl calls the progress function only with this off; without it neither cancelling nor
    // the stall time would work while nothing arrives.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnData);

    // The host decides only when local addresses bypass the proxy: "server" then goes direct,
    // while a dotted name still uses the proxy.
    const bool direct = options.proxy_mode == 0 || (!options.proxy_local_addresses && IsLocalHost(m_host));
    if (direct) {
        curl_easy_setopt(handle, CURLOPT_PROXY, ""); // also keeps the environment's proxy out
    } else {
        if (options.proxy_mode == 1) {
            curl_easy_setopt(handle, CURLOPT_PROXY, options.proxy_address.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(options.proxy_port));
        }
        // Mode 3 leaves the proxy to libcurl's reading of the environment.
        if (!options.proxy_user.empty()) {
            // Lets libcurl choose among the methods the proxy offers.
            curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
            // libcurl keeps its own copies for the handle's life.
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME,
                             reinterpret_cast<const char*>(options.proxy_user.data()));
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD,
                             reinterpret_cast<const char*>(options.proxy_password.data()));
        }
    }
    return handle;
}

// The handle still points at the finished Transfer and its sink; Fetch replaces both pointers
// before the handle runs again.
void HttpSource::GiveBack(void* handle) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_idle.push_back(handle);
}

FetchResult HttpSource::Fetch(const std::string& path, std::uint64_t limit, ByteSink& sink) {
    CURL* handle = static_cast<CURL*>(TakeHandle());
    if (!handle)
        return {FetchStatus::unavailable, "Cannot start a transfer of '" + path + "'"};
    Transfer transfer{handle, &sink, limit, m_cancel, std::chrono::seconds(m_options->stall_seconds)};
    const std::string url = AddressOf(m_base, path, handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    // Read before GiveBack, after which another thread may take the handle and start a transfer on
    // it.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    GiveBack(handle);

    // Cancelling comes first, so it is reported even when the transfer had just completed or
    // failed in another way.
    if (m_cancel && m_cancel->load())
        return {FetchStatus::cancelled, {}};
    if (transfer.too_large)
        return {FetchStatus::too_large, "More bytes than the index lists in '" + path + "'"};
    if (transfer.sink_failed)
        return {FetchStatus::sink_failed, "Cannot write the copy of '" + path + "'"};
    // A 404 with a page is cut off by OnData, so its code is a write error and only error_body_cut
    // shows that the server did answer. Without that flag it would be reported as a failed
    // transfer instead of not_found. A status whose transfer broke off for another reason is not
    // counted as an answer.
    const bool answered = status != 0 && status != 200 && (code == CURLE_OK || transfer.error_body_cut);
    if (answered && (status == 404 || status == 410))
        return {FetchStatus::not_found,
                "The source has no file '" + path + "' (status " + std::to_string(status) + ")"};
    if (answered)
        return {FetchStatus::unavailable,
                "The source answered status " + std::to_string(status) + " for '" + path + "'"};
    // Comes before the general failure, whose text would only say that a callback aborted the
    // transfer.
    if (transfer.stalled)
        return {FetchStatus::unavailable, "Transfer of '" + path + "' stalled: nothing arrived for " +
                                              std::to_string(m_options->stall_seconds) + " seconds"};
    if (code != CURLE_OK)
        return {FetchStatus::unavailable,
                std::string("Transfer of '") + path + "' failed: " + curl_easy_strerror(code)};
    // Only status 0 is left here, a transfer that ended well without any http status.
    if (status != 200)
        return {FetchStatus::unavailable,
                "The source answered status " + std::to_string(status) + " for '" + path + "'"};
    return {};
}

FetchResult HttpSource::FetchIndex(const std::string& path, std::size_t limit, std::string* content) {
    content->clear();
    StringSink sink(content);
    FetchResult result = Fetch(path, limit, sink);
    // Part of an index may have arrived before the failure; the caller gets either all of it or an
    // empty string.
    if (result.status != FetchStatus::ok)
        content->clear();
    return result;
}

// A body shorter than `size` is not reported here; only a longer one is refused.
FetchResult HttpSource::FetchFile(const std::string& path, std::uint64_t size, ByteSink& sink) {
    return Fetch(path, size, sink);
}

bool IsLocalHost(const std::string& host) {
    in_addr v4;
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (host == "localhost" || host == "::1")
        return true;
    return host.find('.') == std::string::npos;
}

} // namespace updater_engine
