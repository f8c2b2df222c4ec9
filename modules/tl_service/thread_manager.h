// The thread manager of tl_service ("oru.threadpool.ThreadManager", class 0x88130f32). The system
// only builds it with its settings (oru::IThreadManagerConstruct, {10000000, 60000}); its three
// interfaces 0x7e948c48, 0xfe5341d4 and 0x58fa01bf are answered, and their operation answers
// 0x80000043 "Not implemented".
#pragma once

#include "not_implemented_interface.h"
#include "rtl/object_impl.h"

#include "services/thread_manager_construct.h"

#include <mutex>

namespace tl_service {

class ThreadManager : public NotImplementedInterface<0x7e948c48>,
                      public NotImplementedInterface<0xfe5341d4>,
                      public NotImplementedInterface<0x58fa01bf>,
                      public oru::IThreadManagerConstruct {
public:
    using interfaces =
        oru::interface_list<NotImplementedInterface<0x7e948c48>, NotImplementedInterface<0xfe5341d4>,
                            NotImplementedInterface<0x58fa01bf>, oru::IThreadManagerConstruct>;

    // Keeps the settings; a second construction answers 0x80000067 "Already done" and changes nothing.
    oru::ResultCode Construct(const oru::ThreadManagerSettings* settings) override;

protected:
    ~ThreadManager() = default;

private:
    std::mutex m_lock;
    bool m_constructed = false;
    oru::ThreadManagerSettings m_settings{};
};

} // namespace tl_service
