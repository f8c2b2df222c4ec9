// The interface ids used across the system, in one place; each interface header takes its IID from
// here. Interface ids and class ids are unsigned 32-bit numbers; id 0 stands for oru::IObject and is
// answered by every object.
#pragma once

#include <cstdint>

namespace oru::iids {

constexpr std::uint32_t object = 0;                      // oru::IObject
constexpr std::uint32_t object_factory = 0x80077a33;     // oru::IObjectFactory
constexpr std::uint32_t object_v2_creator = 0x63efc7fa;  // oru_helpers::IObjectV2Creator
constexpr std::uint32_t service_locator = 0x84b5bc07;    // oru::IServiceLocator
constexpr std::uint32_t allocator = 0x9cca5603;          // oru::IAllocator
constexpr std::uint32_t factory_registry = 0x0ff1d94d;   // oru::IFactoryRegistry
constexpr std::uint32_t environment = 0x6dd4bcbb;        // oru::IEnvironment
constexpr std::uint32_t locator_controller = 0xba32ef77; // oru_helpers::ILocatorController
constexpr std::uint32_t shutdown = 0xfe614bf3;           // oru::IShutdown
constexpr std::uint32_t service_holder = 0xc7b41aa6;     // oru_helpers::IServiceHolder
constexpr std::uint32_t constructor_caller = 0x1078604f; // oru_helpers::IConstuctorCaller
constexpr std::uint32_t tracer = 0x6ef3329b;             // oru::ITracer
constexpr std::uint32_t prefix_tracer = 0xce153b3b;      // oru::trace::IPrefixTracer
constexpr std::uint32_t persistent_storage = 0x0eecd30a; // oru::IPersistentStorage
constexpr std::uint32_t pstorage_provider = 0xf57d9d71;  // oru_helpers::ITestPStorageProvider

} // namespace oru::iids
