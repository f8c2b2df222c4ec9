/*
 * Turns the XML text of an update index into a list of entries, or refuses it with a reason. Both
 * public functions go through Parse, which pulls tokens from a stream reader and returns at the
 * first one the format does not allow. ParseUpdateIndex reads to the end and then compares the
 * paths with one another, while IndexPublishedTime stops at the root's start tag. The text is read
 * in place, so the caller's buffer must stay unchanged until the call returns.
 */
#include "update_index.h"

#include "index_path.h"
#include "published_time.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace updater_engine {

namespace {

// Starts from a fresh result, so entries read before the refusal do not reach the caller.
IndexParseResult Refused(std::string error) {
    IndexParseResult result;
    result.status = IndexStatus::malformed;
    result.error = std::move(error);
    return result;
}

// A decimal number without sign, spaces or leading zeros (except "0"), that fits 64 bits.
bool ParseDecimal(QStringView text, std::uint64_t max, std::uint64_t* value) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits.
    if (text.isEmpty() || text.size() > 20 || (text.size() > 1 && text[0] == u'0'))
        return false;
    std::uint64_t v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        const std::uint64_t digit = c.unicode() - u'0';
        // Tested before the multiplication, which could wrap. With max 4294967295 and v 429496729,
        // a digit 5 passes, since (max - 5) / 10 is 429496729, and a digit 6 is refused, since
        // that gives 429496728. The subtraction needs a max of at least 9.
        if (v > (max - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *value = v;
    return true;
}

std::string Utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Refuses two entries of one path, and a path that another entry uses as a folder.
bool FindConflict(const std::vector<IndexEntry>& entries, std::string* error) {
    // Both sets hold views into the entries' own strings, so the entries must not change while the
    // sets are in use.
    std::unordered_set<std::string_view> files;
    std::unordered_set<std::string_view> folders;
    files.reserve(entries.size());
    for (const IndexEntry& entry : entries) {
        const std::string_view path = entry.path;
        if (!files.insert(path).second) {
            *error = "duplicate path '" + entry.path + "'";
            return true;
        }
        // For "a/b/c" this adds "a" and "a/b", but not the full path.
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    }
    // A second pass, because the file "a" may be listed before or after "a/b"; the folders are
    // complete once all entries have been seen.
    for (const IndexEntry& entry : entries)
        if (folders.count(entry.path)) {
            *error = "path '" + entry.path + "' is also a folder";
            return true;
        }
    return false;
}

// The index, or with `root_only` its root element alone (the rest of the text is not read).
IndexParseResult Parse(const char* data, std::size_t size, bool root_only) {
    // Comes before the cast to int below, which a larger size might not survive.
    if (size > max_index_size)
        return Refused("index larger than 64 MiB");
    QXmlStreamReader reader(QByteArray::fromRawData(data, static_cast<int>(size)));
    reader.setNamespaceProcessing(false);
    IndexParseResult result;
    // As many entries as the text has "<file" (comments may hold more): no growth of the list, whose
    // doubling would for a moment hold it twice.
    std::size_t files = 0;
    // With `root_only` the view is empty, so nothing is counted and no room is reserved.
    for (std::string_view text(data, root_only ? 0 : size); !text.empty();) {
        const std::size_t at = text.find("<file");
        if (at == std::string_view::npos)
            break;
        ++files;
        text.remove_prefix(at + 5);
    }
    result.index.entries.reserve(std::min(files, max_index_entries));
    bool in_root = false;
    bool root_seen = false;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
            break;
        // With no document type there are no entities of the document's own; predefined ones such
        // as &amp; still work in attribute values.
        case QXmlStreamReader::DTD:
            return Refused("document type declarations are not allowed");
        case QXmlStreamReader::EntityReference:
            return Refused("entity references are not allowed");
        case QXmlStreamReader::ProcessingInstruction:
            return Refused("processing instructions are not allowed");
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                return Refused("text is not allowed");
            break;
        case QXmlStreamReader::StartElement: {
            // The number of open elements: 1 at 'index', 2 at a 'file'. An empty-element tag also
            // gives an EndElement, so the count stays balanced.
            ++depth;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (depth == 1) {
                if (reader.name() != QLatin1String("index") || root_seen)
                    return Refused("the root element must be 'index'");
                root_seen = true;
                in_root = true;
                // The format is judged before the other attributes, so that an index of a higher
                // format is reported as newer even if its root has attributes this one refuses.
                if (!attributes.hasAttribute(QLatin1String("format")))
                    return Refused("'index' has no attribute 'format'");
                std::uint64_t format = 0;
                // The 32-bit limit keeps the cast below from losing digits.
                if (!ParseDecimal(attributes.value(QLatin1String("format")), 0xFFFFFFFFu, &format) ||
                    format == 0)
                    return Refused("'format' is not a format number");
                result.index.format = static_cast<std::uint32_t>(format);
                if (format > index_format) {
                    result.status = IndexStatus::newer_format;
                    return result;
                }
                // Two attributes, with both names present, leave no room for another.
                if (attributes.size() != 2 || !attributes.hasAttribute(QLatin1String("published")))
                    return Refused("'index' takes exactly the attributes 'format' and 'published'");
                const std::optional<std::int64_t> published =
                    ParsePublishedTime(Utf8(attributes.value(QLatin1String("published"))));
                if (!published)
                    return Refused("'published' is not a time YYYY-MM-DDTHH:MM:SSZ");
                result.index.published = *published;
                // Leaves with no entries and before the conflict check, so this ok vouches for the
                // root's start tag alone.
                if (root_only) {
                    result.status = IndexStatus::ok;
                    return result;
                }
                break;
            }
            if (depth > 2 || reader.name() != QLatin1String("file"))
                return Refused("unknown element '" + Utf8(reader.name()) + "'");
            // Tested before the entry is added, so exactly 1000000 entries pass and the next one
            // is refused.
            if (result.index.entries.size() == max_index_entries)
                return Refused("more than 1000000 entries");
            IndexEntry entry;
            // These flags tell a missing attribute from an empty one: component="" is accepted,
            // while a 'file' without 'component' is refused.
            bool has_path = false, has_component = false, has_size = false, has_digest = false;
            for (const QXmlStreamAttribute& attribute : attributes) {
                const QStringView name = attribute.name();
                const QStringView value = attribute.value();
                bool* seen;
                if (name == QLatin1String("path")) {
                    seen = &has_path;
                    entry.path = Utf8(value);
                    if (!IsSafeRelativePath(entry.path))
                        return Refused("a path that is not a safe relative path"); // not echoed
                } else if (name == QLatin1String("component")) {
                    seen = &has_component;
                    entry.component = Utf8(value);
                } else if (name == QLatin1String("size")) {
                    seen = &has_size;
                    if (!ParseDecimal(value, ~std::uint64_t{0}, &entry.size))
                        return Refused("'size' is not a size");
                } else if (name == QLatin1String("streebog256")) {
                    seen = &has_digest;
                    const std::optional<Digest> digest = ParseDigest(Utf8(value));
                    if (!digest)
                        return Refused("'streebog256' is not 64 hexadecimal digits");
                    entry.digest = *digest;
                } else {
                    return Refused("unknown attribute '" + Utf8(name) + "'");
                }
                *seen = true;
            }
            if (!has_path || !has_component || !has_size || !has_digest)
                return Refused("'file' needs path, component, size and streebog256");
            result.index.entries.push_back(std::move(entry));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 0)
                in_root = false;
            break;
        case QXmlStreamReader::EndDocument:
            break;
        case QXmlStreamReader::Invalid:
            return Refused("not well-formed XML: " + reader.errorString().toStdString());
        default:
            return Refused("unexpected XML content");
        }
    }
    if (reader.hasError())
        return Refused("not well-formed XML: " + reader.errorString().toStdString());
    if (!root_seen || in_root)
        return Refused("no complete 'index' element");
    // Waits for the whole list, since any two entries may conflict.
    std::string error;
    if (FindConflict(result.index.entries, &error))
        return Refused(error);
    result.status = IndexStatus::ok;
    return result;
}

} // namespace

IndexParseResult ParseUpdateIndex(const char* data, std::size_t size) {
    return Parse(data, size, false);
}

std::optional<std::int64_t> IndexPublishedTime(const char* data, std::size_t size) {
    const IndexParseResult root = Parse(data, size, true);
    // A newer format also gives nothing here, as its 'published' was not read.
    if (root.status != IndexStatus::ok)
        return std::nullopt;
    return root.index.published;
}

} // namespace updater_engine
