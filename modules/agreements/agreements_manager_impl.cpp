/*
 * Keeps acceptance facts in memory, one per name once registered, and mirrors them to a record
 * file together with the manager's settings. Construct fills the list from the file and then
 * writes the settings; until it has succeeded, RegisterFacts refuses to work. Registration builds
 * a new list, writes it out and only then puts it in place, while lookups are answered from memory
 * alone. One mutex guards the list and the constructed flag, and the private load and record
 * helpers rely on their caller holding it.
 */
#include "agreements_manager_impl.h"

#include "agreements_module_ids.h"
#include "record_file.h"

#include "orv_tools/storage_serializer.h"
#include "rtl/exception_to_result.h"

#include <algorithm>

namespace agreements_module {

namespace {

using licensing::agreements::AcceptanceFact;
using licensing::agreements::AgreementsManagerSettings;

// These names are the file's layout: with a changed facts_node, facts recorded earlier would no
// longer be found. Single facts are read back by index, so fact_node matters only for writing.
constexpr const char settings_node[] = "manager";
constexpr const char facts_node[] = "facts";
constexpr const char fact_node[] = "fact";

} // namespace

AgreementsManagerImpl::AgreementsManagerImpl(oru::IServiceLocator* locator)
    : oru::CompositeServiceStrategyHelper(locator) {}

oru::ResultCode AgreementsManagerImpl::Construct(const AgreementsManagerSettings* settings) {
    if (!settings)
        return oru::codes::invalid_argument;
    // The lock is taken inside the try block, so that a failure to lock also comes back as a code.
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        oru::wstring_t path;
        if (const oru::ResultCode rc = record_file::DataFilePath(Locator(), record_file_name, path);
            oru::Failed(rc))
            return rc;
        if (const oru::ResultCode rc = LoadFacts(path); oru::Failed(rc))
            return rc;
        const oru::ResultCode recorded = RecordSettings(*settings);
        // Set only after both loading and recording. If recording the settings fails, the loaded
        // facts stay in memory and GetFact can find them, but a first Construct leaves
        // RegisterFacts refusing.
        m_constructed = !oru::Failed(recorded);
        return recorded;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// The range is half open, and an empty one is valid: it records the current list again. If a name
// occurs twice in the range, the later fact wins, because the search also covers facts added by
// this call.
oru::ResultCode AgreementsManagerImpl::RegisterFacts(const AcceptanceFact* first, const AcceptanceFact* end) {
    if (!first || !end || end < first)
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_constructed)
            return oru::codes::not_initialized;
        std::vector<AcceptanceFact> facts = m_facts;
        for (; first != end; ++first) {
            const auto kept = std::find_if(facts.begin(), facts.end(),
                                           [&](const AcceptanceFact& f) { return f.name == first->name; });
            if (kept != facts.end())
                *kept = *first;
            else
                facts.push_back(*first);
        }
        // The facts are kept only once they are recorded.
        const oru::ResultCode recorded = RecordFacts(facts);
        // Swapping cannot fail, so once the file is written the list in memory follows it without
        // a further error path.
        if (!oru::Failed(recorded))
            m_facts.swap(facts);
        return recorded;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// Only the name of the given fact is used as the key. There is no check for construction: before
// Construct the list is empty and the answer is not_found.
oru::ResultCode AgreementsManagerImpl::GetFact(const AcceptanceFact* fact, AcceptanceFact* out) {
    if (!fact || !out)
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto kept = std::find_if(m_facts.begin(), m_facts.end(),
                                       [&](const AcceptanceFact& f) { return f.name == fact->name; });
        if (kept == m_facts.end())
            return oru::codes::not_found;
        *out = *kept;
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode AgreementsManagerImpl::LoadFacts(const oru::wstring_t& path) {
    record_file::Document document(Locator(), path);
    if (oru::Failed(document.Status()))
        return document.Status();
    // Cleared only after the document has opened, so an unreadable file leaves the list as it was,
    // while a repeated Construct does not add the same facts twice.
    m_facts.clear();
    const oru::objptr_t<oru::IStorage> facts = document.Node(facts_node);
    // A file without this node holds no facts yet, which is a success with an empty list.
    if (!facts)
        return oru::codes::no_error;
    oru::objptr_t<oru::IStorage> node;
    // The count is not asked for: the first index that does not open ends the list.
    for (std::uint32_t i = 0; !oru::Failed(facts->OpenNodeByIndex(i, node.put())); ++i) {
        AcceptanceFact fact;
        // A fact without a name is passed over; missing values keep their defaults.
        if (oru::Failed(record_file::GetText(node.get(), "name", fact.name)))
            continue;
        record_file::GetUInt64(node.get(), "time", fact.time);
        record_file::GetBool(node.get(), "accepted", fact.accepted);
        record_file::GetText(node.get(), "text", fact.text);
        m_facts.push_back(fact);
    }
    return oru::codes::no_error;
}

// The serializer writes the settings from their meta information, so their fields are not named
// here. The lambda's code is handed to WriteNode.
oru::ResultCode AgreementsManagerImpl::RecordSettings(const AgreementsManagerSettings& settings) {
    return record_file::WriteNode(Locator(), record_file_name, settings_node, true, [&](oru::IStorage* node) {
        oru::objptr_t<oru::IStorageSerializer> serializer;
        if (const oru::ResultCode rc = oru::GetInterface(Locator(), 0, serializer); oru::Failed(rc))
            return rc;
        return serializer->Serialize(node, &settings,
                                     &licensing::agreements::agreements_manager_settings_meta_info);
    });
}

// Writes the complete list it is given, not just the changes, so the caller must pass the kept
// facts along with the new ones.
oru::ResultCode AgreementsManagerImpl::RecordFacts(const std::vector<AcceptanceFact>& facts) {
    return record_file::WriteNode(Locator(), record_file_name, facts_node, true, [&](oru::IStorage* node) {
        for (const AcceptanceFact& fact : facts) {
            const oru::objptr_t<oru::IStorage> child = record_file::AddChild(node, fact_node);
            if (!child)
                return oru::codes::unexpected;
            // All four values are set before the list is examined, so a failed one does not keep
            // the others from being attempted; the failure then stops the remaining facts.
            const oru::ResultCode rc = record_file::FirstFailure({
                record_file::SetText(child.get(), "name", fact.name),
                record_file::SetUInt64(child.get(), "time", fact.time),
                record_file::SetBool(child.get(), "accepted", fact.accepted),
                record_file::SetText(child.get(), "text", fact.text),
            });
            if (oru::Failed(rc))
                return rc;
        }
        return oru::codes::no_error;
    });
}

} // namespace agreements_module
