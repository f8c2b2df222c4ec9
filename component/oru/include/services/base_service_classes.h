// Class ids of the base services that the module "tl_service" provides and that
// oru_helpers::AddStandardServices registers.
#pragma once

#include <cstdint>

namespace oru::base_services {

constexpr std::uint32_t timer = 0x002849bc;
constexpr std::uint32_t sync_factory = 0xcfc85774;
constexpr std::uint32_t allocator_factory = 0x50346620;
constexpr std::uint32_t storage_serializer = 0x79131e29;
constexpr std::uint32_t binary_serializer = 0x7bbedf0d;
constexpr std::uint32_t registry_storage_factory = 0x6df6c1d8;
constexpr std::uint32_t xml_storage_factory = 0x624d978f;
constexpr std::uint32_t xml_storage_factory2 = 0x6332d8fd;
constexpr std::uint32_t json_storage_factory = 0x0d08a85c;
constexpr std::uint32_t values_free_storage_adapter_factory = 0x51efb850;
constexpr std::uint32_t struct_meta_info_registry = 0xd7f83506;
constexpr std::uint32_t ps_factory_registry = 0x59e90960;
constexpr std::uint32_t memory_trace_channel = 0xd175b2a3;
constexpr std::uint32_t factory_only_1 = 0x4887d3f5; // registered as a factory only, no service
constexpr std::uint32_t factory_only_2 = 0x81ac2edf; // registered as a factory only, no service
constexpr std::uint32_t thread_manager = 0x88130f32;
constexpr std::uint32_t thread_pool = 0x1b494082;

} // namespace oru::base_services
