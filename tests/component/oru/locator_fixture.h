// A service locator for tests: an oru::AutoObject over oru_helpers::SLocImpl whose tracer writes to a
// file of its own, read back line by line without the time and thread part of the header; and a
// sample service class with a factory that the tests configure.
#pragma once

#include "rtl/generic_object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "util/factory_impl.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"
#include "util/trace_line.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace oru_test {

inline oru::types::vector_t<std::uint32_t> Ids(std::initializer_list<std::uint32_t> ids) {
    oru::types::vector_t<std::uint32_t> out;
    for (auto id : ids)
        out.push_back(id);
    return out;
}

// Writes one line through a tracer.
inline void Trace(oru::ITracer* tracer, std::uint32_t level, const char* text) {
    oru::trace::TraceRecord record;
    if (!record.Begin(tracer, level))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, text);
    line.Commit();
}

// A trace file path of its own for each fixture.
inline std::string TempTracePath() {
    static std::atomic<int> n{0};
    return ::testing::TempDir() + "oru_trace_" + std::to_string(getpid()) + "_" + std::to_string(n++) +
           ".log";
}

// Reads the lines of the trace file as "LVL\ttext" (the part of the header before the level is cut
// off once it is checked to start with "ORU_TRACE: ").
inline std::vector<std::string> TraceLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.rfind("ORU_TRACE: ", 0), 0u) << line;
        const auto tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& l : lines)
        if (l == wanted)
            return true;
    return false;
}

class LocatorFixture {
public:
    LocatorFixture()
        : trace_path(TempTracePath()) {
        oru_helpers::TracerSettings settings;
        settings.level = 0xFFFFFFFF;
        settings.trace_file = trace_path.c_str();
        locator->SetTracerSettings(&settings);
    }
    ~LocatorFixture() { std::remove(trace_path.c_str()); }

    oru::IServiceLocator* Locator() { return locator.get(); }
    std::vector<std::string> Lines() const { return TraceLines(trace_path); }

    std::string trace_path;
    std::unique_ptr<oru::AutoObject<oru_helpers::SLocImpl>> locator =
        std::make_unique<oru::AutoObject<oru_helpers::SLocImpl>>();
};

// A sample service: interface 0x5001, built through a factory with the locator policy.
struct IWidget : oru::IObject {
    static constexpr oru::iid_t IID = 0x5001;
    virtual oru::IServiceLocator* View() = 0;
    virtual int Serial() = 0;
};

struct WidgetConfig {
    static inline std::atomic<int> built{0};
    static inline std::atomic<int> failures_left{0}; // constructions that throw before one succeeds
    static inline std::atomic<int> build_delay_ms{0};
    // Each construction takes the next key and asks its view for IWidget of that key, recording the
    // answer.
    static inline std::mutex ask_mutex;
    static inline std::vector<std::uint32_t> ask_keys;
    static inline std::vector<oru::ResultCode> ask_results;
    static void Reset() {
        built = 0;
        failures_left = 0;
        build_delay_ms = 0;
        std::lock_guard<std::mutex> lock(ask_mutex);
        ask_keys.clear();
        ask_results.clear();
    }
    static bool NextKey(std::uint32_t& key) {
        std::lock_guard<std::mutex> lock(ask_mutex);
        if (ask_keys.empty())
            return false;
        key = ask_keys.front();
        ask_keys.erase(ask_keys.begin());
        return true;
    }
    static void Record(oru::ResultCode rc) {
        std::lock_guard<std::mutex> lock(ask_mutex);
        ask_results.push_back(rc);
    }
};

class Widget : public oru::CompositeServiceStrategyHelper, public IWidget {
public:
    using interfaces = oru::interface_list<IWidget>;
    explicit Widget(oru::IServiceLocator* view)
        : CompositeServiceStrategyHelper(view)
        , m_serial(++WidgetConfig::built) {
        if (WidgetConfig::failures_left.fetch_sub(1) > 0)
            throw std::runtime_error("widget refused");
        if (int ms = WidgetConfig::build_delay_ms.load())
            usleep(static_cast<useconds_t>(ms) * 1000);
        std::uint32_t key = 0;
        if (WidgetConfig::NextKey(key)) {
            void* out = nullptr;
            const oru::ResultCode rc = view->GetInterface(IWidget::IID, key, &out);
            WidgetConfig::Record(rc);
            if (!oru::Failed(rc))
                static_cast<oru::IObject*>(out)->Release();
        }
    }
    oru::ResultCode Initialize() { return 0; }
    oru::IServiceLocator* View() override { return Locator(); }
    int Serial() override { return m_serial; }

private:
    int m_serial;
};

inline oru::ResultCode GetWidgetFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
    *out = oru::Object<oru::GenericObjectFactory<Widget>>::New(nullptr);
    return 0;
}

// Registers the widget class under `clsid` as a service for the ids (key 0: the class id).
inline void AddWidget(oru::IServiceLocator* locator, oru::clsid_t clsid,
                      std::initializer_list<std::uint32_t> ids, std::uint32_t key = 0,
                      const char* name = nullptr) {
    ASSERT_EQ(oru_helpers::AddClassFactory(locator, clsid, &GetWidgetFactory), 0);
    ASSERT_EQ(oru_helpers::AddServices(locator, clsid, Ids(ids), nullptr, key, name), 0);
}

template <class I>
oru::objptr_t<I> Get(oru::IServiceLocator* locator, std::uint32_t key, oru::ResultCode* rc = nullptr,
                     oru::iid_t iid = I::IID) {
    void* out = nullptr;
    const oru::ResultCode result = locator->GetInterface(iid, key, &out);
    if (rc)
        *rc = result;
    return oru::Failed(result) ? oru::objptr_t<I>() : oru::objptr_t<I>::Attach(static_cast<I*>(out));
}

} // namespace oru_test
