// libFuzzer target: the component catalogue parser over arbitrary bytes. A catalogue may fail with the
// parser's exceptions; it must not crash, and no product name it gives holds a NUL (a name becomes a
// property name, which a NUL would cut).
#include "common/argumentexception.h"
#include "configuration/xmlparser.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000)
        return 0;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    buffer.open(QIODevice::ReadOnly);
    XmlParser parser;
    try {
        parser.load(&buffer);
        const ConfigurationData catalogue = parser.parse();
        for (const PageRecord& page : catalogue.pages)
            for (const GroupRecord& group : page.groups)
                for (const ElementRecord& element : group.elements)
                    if (element.name.contains(QChar::Null))
                        std::abort();
    } catch (const ArgumentException&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
