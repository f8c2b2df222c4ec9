// The task as the bridge drives it: settings in and out, Start while a run goes on, Stop, the end
// reports, and a driver process killed in the middle of a run.
#include "run_fixture.h"
#include "test_servers.h"

#include "app_core/task.h"
#include "updater/component_filter.h"
#include "updater/update_client_identity.h"

#include "rtl/object_factory.h"
#include "rtl/struct_meta_info.h"

#include <csignal>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine_test {
namespace {

const std::string index_path = "index/u0607g.xml";

class UpdateTask : public RunTest {
protected:
    // A source behind a slow server, so that a run is surely under way for a while.
    std::unique_ptr<HttpServer> SlowSource(std::size_t files, std::uint64_t size) {
        MakeSource(Path("www"), index_path, {"A"}, files, size);
        ::mkdir(Path("nginx").c_str(), 0755);
        HttpServer::Options options;
        options.limit_rate = "256k";
        auto server = std::make_unique<HttpServer>(Path("www"), Path("nginx"), options);
        EXPECT_TRUE(server->Running()) << server->Error();
        return server;
    }
    // Waits until files are being fetched into the temporary folder's staging.
    bool WaitForStagedFiles(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!Tree(Path("temp")).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(UpdateTask, ModuleHandsOutTheFactoriesOfItsTwoClassesOnly) {
    void* module = ::dlopen(UPDATER_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto entry =
        reinterpret_cast<oru::GetObjectFactoryFunction>(::dlsym(module, "oruGetObjectFactory"));
    ASSERT_NE(entry, nullptr);
    oru::IObjectFactory* factory = nullptr;
    EXPECT_EQ(entry(nullptr, 0x12345678, &factory), oru::codes::class_not_found);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(entry(nullptr, updater::updater_clsid, nullptr), oru::codes::invalid_argument);
    for (const oru::clsid_t clsid : {updater::updater_clsid, updater::universal_update_task_clsid}) {
        ASSERT_EQ(entry(nullptr, clsid, &factory), 0);
        factory->Release();
    }
    ::dlclose(module);
}

TEST_F(UpdateTask, KeepsTheSettingsItIsGiven) {
    EngineHarness engine;
    engine.SetSources({{3, u"/x", u"diffs/", true}});
    engine.AddTarget();
    auto updater_settings = engine.Get<updater::IUpdaterSettings>(updater::updater_clsid);
    auto task_settings = engine.Get<updater::IUniversalUpdateSettings>(updater::universal_update_task_clsid);
    ASSERT_TRUE(updater_settings && task_settings);
    updater::UpdaterSettings u;
    ASSERT_EQ(updater_settings->GetSettings(&u), 0);
    EXPECT_EQ(u.flags, 7u);
    EXPECT_EQ(u.index_path, oru::wstring_t(u"index/u1313g.xml")); // from the construction defaults
    ASSERT_EQ(u.sources.size(), 1u);
    EXPECT_EQ(u.sources[0].location, oru::wstring_t(u"/x"));
    updater::UniversalUpdateSettings t;
    ASSERT_EQ(task_settings->GetSettings(&t), 0);
    ASSERT_EQ(t.filters.size(), 1u);
    EXPECT_EQ(t.filters[0].ValueStructId(), updater::target_filter_value_struct_id);
    EXPECT_EQ(updater_settings->SetSettings(nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(task_settings->GetSettings(nullptr), oru::codes::invalid_argument);
}

TEST_F(UpdateTask, RegistersTheDescriptionsTheBridgeLooksUp) {
    EngineHarness engine;
    for (const std::uint32_t id :
         {updater::target_filter_value_struct_id, updater::standard_filter_value_struct_id,
          updater::retranslation_filter_value_struct_id, updater::update_client_identity_info_struct_id}) {
        const oru::StructMetaInfo* meta = oru::GetStructMetaInfo(engine.Locator(), id);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->struct_id, id);
    }
    EXPECT_EQ(oru::GetStructMetaInfo(engine.Locator(), updater::update_client_identity_info_struct_id)->size,
              52u);
}

TEST_F(UpdateTask, KeepsTrackOfSubscribers) {
    EngineHarness engine;
    auto source = engine.Get<updater::IUpdateEventsSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Subscribe(nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(source->Unsubscribe(nullptr), oru::codes::not_found);
}

// With no run started, Stop has nothing to stop and no end to report.
TEST_F(UpdateTask, StopWithoutARunAnswersInvalidStateAndReportsNothing) {
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddTarget();
    EXPECT_EQ(engine.Stop(), oru::codes::invalid_state);
    EXPECT_EQ(engine.Stop(), oru::codes::invalid_state);
    EXPECT_FALSE(engine.Wait(std::chrono::seconds(1)).stopped);
    EXPECT_TRUE(engine.Events().published.empty());
    EXPECT_TRUE(engine.Events().calls.empty());
}

TEST_F(UpdateTask, RefusesASecondStartWhileARunGoesOnAndStopsWithoutReporting) {
    auto server = SlowSource(4, 512 * 1024);
    ASSERT_TRUE(server->Running());
    EngineHarness engine;
    UseSource(engine, server->Address());
    engine.AddRetranslation(index_path, Path("dest"), "A");

    ASSERT_EQ(engine.Start(), 0);
    EXPECT_EQ(engine.Start(), oru::codes::invalid_state);
    ASSERT_TRUE(WaitForStagedFiles(std::chrono::seconds(30)));
    EXPECT_EQ(engine.Stop(), 0); // returns once the run has ended
    EXPECT_FALSE(engine.Wait(std::chrono::seconds(1)).stopped);
    EXPECT_TRUE(engine.Events().published.empty());
    EXPECT_TRUE(Tree(Path("dest")).empty());
    ExpectNoStaging(Path("dest"), Path("temp"));

    // A new run starts after the stop and ends normally.
    server.reset();
    engine.SetSources({{3, AsciiText(Path("www")), u"diffs/", false}});
    const Outcome outcome = engine.Run();
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(engine.Events().published, std::vector<std::int32_t>{0});
    // That run has reported its end: a Stop now is refused, so the bridge does not end it a second time.
    EXPECT_EQ(engine.Stop(), oru::codes::invalid_state);
}

// The bridge's reading of the facet (its report adapter's formula): with stage weights w, the stage i
// and the progress p, (100 * (w[0] + ... + w[i-1]) + w[i] * (p - 100 * i / n)) / (w[0] + ... + w[n-1]).
int BridgePercent(const std::vector<std::uint32_t>& weights, std::uint32_t stage, std::uint32_t progress) {
    const std::uint32_t n = static_cast<std::uint32_t>(weights.size());
    std::uint32_t before = 0, total = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        total += weights[k];
        before += k < stage ? weights[k] : 0;
    }
    return static_cast<int>((100 * before + weights[stage] * (progress - 100 * stage / n)) / total);
}

// Each stage's progress is the part of its bytes done, files already up to date included: weighted as
// the bridge weighs the stages it rises steadily, stage by stage, and reaches 100 with the run's last
// event.
TEST_F(UpdateTask, ReportsTheRunsProgressThroughItsStatisticsFacet) {
    MakeSource(Path("www"), "index/one.xml", {"A"}, 6, 20000);
    MakeSource(Path("www"), "index/two.xml", {"B"}, 2, 1000, 2);
    MakeSource(Path("www"), "index/three.xml", {"C"}, 3, 3000, 3);
    ::mkdir(Path("nginx").c_str(), 0755);
    HttpServer server(Path("www"), Path("nginx"), {});
    ASSERT_TRUE(server.Running()) << server.Error();
    EngineHarness engine;
    UseSource(engine, server.Address());
    engine.AddTarget();
    engine.AddRetranslation("index/one.xml", Path("dest1"), "A");
    engine.AddRetranslation("index/two.xml", Path("dest2"), "B");
    engine.AddRetranslation("index/three.xml", Path("dest3"), "C");
    ASSERT_EQ(engine.Run().result, 0);
    // Part of the third stage's files are up to date on the next run; they count as done at once.
    for (const char* gone : {"bases/C/0.bin", "bases/C/2.bin"})
        ASSERT_EQ(::unlink((Path("dest3/") + gone).c_str()), 0);
    engine.Events().events.clear();
    ASSERT_EQ(engine.Run().result, 0);

    const std::vector<std::uint32_t> weights = {1, 20, 1, 5};
    std::lock_guard<std::mutex> guard(engine.Events().lock);
    const auto& events = engine.Events().events;
    ASSERT_FALSE(events.empty());
    int last = 0;
    bool third_stage_began_past_its_start = false;
    for (const auto& event : events) {
        const std::uint32_t i = event.progress.stage;
        ASSERT_LT(i, 4u);
        ASSERT_GE(event.progress.percent, 25 * i) << event.message;
        ASSERT_LE(event.progress.percent, 25 * i + 100) << event.message;
        const int percent = BridgePercent(weights, i, event.progress.percent);
        EXPECT_GE(percent, last) << event.message << " " << event.parameter;
        if (i == 3 && event.code == 103 && event.progress.percent > 75)
            third_stage_began_past_its_start = true;
        last = percent;
    }
    EXPECT_TRUE(third_stage_began_past_its_start); // the file up to date counted from the start
    EXPECT_EQ(BridgePercent(weights, events.back().progress.stage, events.back().progress.percent), 100);
}

// Many small files fetched by all the run's threads at once: the progress each event carries, as
// the sink sees them one after the other, never goes back within a stage.
TEST_F(UpdateTask, TheProgressOfEventsNeverGoesBackWhileManyThreadsReport) {
    MakeSource(Path("source"), index_path, {"A"}, 3000, 600);
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    ASSERT_EQ(engine.Run().result, 0);

    std::lock_guard<std::mutex> guard(engine.Events().lock);
    const auto& events = engine.Events().events;
    ASSERT_GT(events.size(), 3000u);
    std::uint32_t stage = 0, last = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& progress = events[i].progress;
        if (progress.stage != stage) {
            ASSERT_GT(progress.stage, stage) << i;
            stage = progress.stage;
            last = 0;
        }
        ASSERT_GE(progress.percent, last)
            << "event " << i << ": " << events[i].message << " " << events[i].parameter;
        last = progress.percent;
    }
}

TEST_F(UpdateTask, LeavesAConsistentDestinationWhenItsProcessIsKilled) {
    auto server = SlowSource(6, 256 * 1024);
    ASSERT_TRUE(server->Running());
    const std::vector<std::string> arguments = {"--source", server->Address(), "--dest", Path("dest"),
                                                "--index",  index_path,        "--temp", Path("temp"),
                                                "--state",  Path("state.bin")};
    ::mkdir(Path("temp").c_str(), 0755);
    // The first run publishes the first version of the source quickly, from its folder.
    {
        std::vector<std::string> first = arguments;
        first[1] = Path("www");
        ChildProcess driver;
        ASSERT_TRUE(driver.Start(ENGINE_DRIVER, first, Path("driver1.log")));
        const int status = driver.Wait(60);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Path("driver1.log"));
    }
    // A new version of the source, fetched slowly; the driver dies in the middle.
    MakeSource(Path("www"), index_path, {"A"}, 6, 256 * 1024, 2);
    ChildProcess driver;
    ASSERT_TRUE(driver.Start(ENGINE_DRIVER, arguments, Path("driver2.log")));
    ASSERT_TRUE(WaitForStagedFiles(std::chrono::seconds(30))) << ReadFile(Path("driver2.log"));
    driver.Signal(SIGKILL);
    driver.Wait(10);

    // Every file of the destination is a whole file of the old or the new version.
    std::map<std::string, std::string> versions[2];
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        const auto files = sample_source::Plan({"A"}, 6, 256 * 1024, 256 * 1024, seed);
        for (std::size_t n = 0; n < files.size(); ++n)
            versions[seed - 1][files[n].path] = sample_source::Content(seed, n, files[n].size);
    }
    for (const auto& [path, content] : Tree(Path("dest"))) {
        if (path == index_path)
            continue;
        EXPECT_TRUE(content == versions[0][path] || content == versions[1][path]) << path;
    }

    // The next run completes and leaves no staging behind.
    ChildProcess next;
    ASSERT_TRUE(next.Start(ENGINE_DRIVER, arguments, Path("driver3.log")));
    const int status = next.Wait(120);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Path("driver3.log"));
    EXPECT_NE(ReadFile(Path("driver3.log")).find("result 0 "), std::string::npos);
    EXPECT_EQ(Tree(Path("dest")), Tree(Path("www")));
    ExpectNoStaging(Path("dest"), Path("temp"));
}

} // namespace
} // namespace engine_test
