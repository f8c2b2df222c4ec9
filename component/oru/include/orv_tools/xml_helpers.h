// Reading a record from XML text through the base services: the XML storage over a stream, the
// values-free adapter over it and the storage serializer.
#pragma once

#include "orv_tools/storage_serializer.h"
#include "rtl/objptr.h"

namespace oru {
struct IIO;
struct IServiceLocator;
} // namespace oru

namespace orv_tools {

// The source path that the XML helpers' exceptions carry.
constexpr const char* xml_helpers_source = "orv_tools/xml_helpers";

// An XML storage over `stream` from oru::IXmlStorageFactory2 (mode 1) into `out`. Raises
// oru::SystemException "Failed to get oru::IXmlStorageFactory2" (line 50) or
// "CreateXmlStorageFromIO" (line 51) with the failing code.
void CreateXmlStorageFromIO(oru::IServiceLocator* locator, oru::IIO* stream,
                            oru::objptr_t<oru::IStorage>& out);

// Fills `target` from the XML text of `stream`. Raises oru::SystemException: "Can not get
// IValuesFreeStorageAdapterFactory" (line 60), the failures of CreateXmlStorageFromIO, "Can not
// CreateValuesFreeStorageAdapter" (line 65) and those of orv_tools::Deserialize.
void ReadXmlObject(oru::IServiceLocator* locator, oru::IIO* stream, const oru::SerObjectRef& target);

} // namespace orv_tools
