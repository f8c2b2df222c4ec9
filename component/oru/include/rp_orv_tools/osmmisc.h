// The component manifest "config.osm": the component modules to load, with their classes and
// services.
//
// The manifest is an XML file read through the base services' XML storage factory. Each child of its
// root named "component" names one component; other children are passed over:
//
//   <component module="updater" clsid="0x8f3d1c2a" service_key="0" trace_prefix="upd" name="...">
//     <interface iid="0x1234abcd"/>
//   </component>
//
// "module" (required) is a module name or a path relative to the start folder, without ".so"; it may
// not be absolute nor lead out of that folder through "..". "clsid" (required) is the class whose
// factory the module provides; "service_key" (0 or absent: the class id), "trace_prefix" and "name"
// are optional; each "interface" child adds one interface id of the service, in document order.
// Components whose module is "postbox" or "vexlink" are skipped.
#pragma once

#include "rtl/service_locator.h"

// Reads the manifest at `path` and registers every component in the locator: the module's factory
// for the class, then the service with its interface ids under its key, then its trace prefix.
// Failures throw: oru::SystemException with a text that begins "ParseOSM: ", oru::RuntimeError
// "ParseOSM error GetValueAs for: <attribute>" for a required attribute that cannot be read, and
// oru::RuntimeError "ParseOSM error processing '<name>' from module <module>" wrapping the failure of
// a component's registration. Components registered before the failure stay registered.
void ParseOSM(oru::IServiceLocator* locator, const char16_t* path);
