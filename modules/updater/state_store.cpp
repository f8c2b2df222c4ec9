/*
 * Each state has one file, found by a name computed from its key and checked against the key
 * stored inside it. The constructor ends with an open folder or leaves the store keeping nothing,
 * and Load and Save ask Keeps before anything else. Both derive the key and the name the same way;
 * Load then reads and decodes, while Save replaces the file. Load also calls Save to carry over an
 * older record and sets m_moved, which Finish turns into one flush, so Finish belongs after the
 * last Load.
 */
#include "state_store.h"

#include "file_placement.h"

#include "app_core/key_value_storage.h"
#include "platform/errors.h"
#include "platform/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace updater_engine {

namespace {

constexpr const char* state_folder_name = "replivo-state";
constexpr char file_magic[4] = {'R', 'P', 'S', 'F'};
// A record of a million files with the longest paths is far below this; a larger file is not read.
constexpr off_t max_state_file = off_t{1} << 31;

// The line feed keeps pairs apart that would otherwise join to the same text: "/m" with "ab" and
// "/ma" with "b".
std::string KeyOf(const std::string& destination, const std::string& index) {
    return destination + "\n" + index;
}

// Fails unless the whole size seen by fstat is read, so a file that shrinks meanwhile is refused
// instead of decoded in part. The largest size let through, 2147483648, still fits the 32-bit
// count.
bool ReadAll(int fd, std::vector<std::uint8_t>* bytes) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_state_file)
        return false;
    bytes->resize(static_cast<std::size_t>(st.st_size));
    const auto size = static_cast<std::uint32_t>(bytes->size()); // below max_state_file
    std::uint32_t done = 0;
    return platform::file_read(fd, bytes->data(), size, done) == platform::error_success && done == size;
}

// The magic, the key's length in four bytes with the lowest first, then the key. A key of 300
// bytes (0x12c) gives the length bytes 2c 01 00 00, and the record starts at offset 308.
std::vector<std::uint8_t> FileHead(const std::string& key) {
    std::vector<std::uint8_t> out(file_magic, file_magic + 4);
    const auto length = static_cast<std::uint32_t>(key.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

// The key's state as the file `name` of the folder, whole: written to a temporary file as it is
// encoded, synced, renamed over the file (never through a link: the rename replaces whatever has the
// name), and the folder synced.
bool ReplaceFile(int folder, const std::string& name, const std::string& key, const PublishedState& state) {
    const std::string part = name + ".part";
    ::unlinkat(folder, part.c_str(), 0);
    const std::unique_ptr<WriteBehind> writer = NewFile(folder, part);
    // Empties the buffer after each write so that it can be filled again without repeating bytes.
    // It uses the writer unchecked, so it may run only after the null test below.
    const auto write = [&](std::vector<std::uint8_t>& bytes) {
        const bool ok = writer->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        bytes.clear();
        return ok;
    };
    std::vector<std::uint8_t> bytes = FileHead(key);
    // The order matters: the last write sends what is still in the buffer, and the file is closed
    // before the rename, so an incomplete file never gets the final name. The first failure skips
    // the remaining steps.
    const bool written = writer && AppendState(state, &bytes, write) && write(bytes) && writer->Close() &&
                         ::renameat(folder, part.c_str(), folder, name.c_str()) == 0 && ::fsync(folder) == 0;
    if (!written)
        ::unlinkat(folder, part.c_str(), 0);
    return written;
}

} // namespace

std::vector<std::uint8_t> EncodeStateFile(const std::string& key, const PublishedState& state) {
    std::vector<std::uint8_t> out = FileHead(key);
    AppendState(state, &out);
    return out;
}

std::optional<PublishedState> DecodeStateFile(const std::string& key,
                                              const std::vector<std::uint8_t>& bytes) {
    // The size test comes first because it covers the magic, the four length bytes and the key,
    // all read below without further checks.
    const std::size_t head = 8 + key.size();
    if (bytes.size() < head || std::memcmp(bytes.data(), file_magic, 4) != 0)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | bytes[4 + i];
    if (length != key.size() || std::memcmp(bytes.data() + 8, key.data(), key.size()) != 0)
        return std::nullopt; // another key's file (names are digests: not to be expected)
    return DecodeState(bytes.data() + head, bytes.size() - head);
}

StateStore::StateStore(const std::optional<std::string>& data_folder, ITvsHasherFactory* hashers,
                       app_core::component::IKeyValueStorage* storage)
    : m_hashers(hashers)
    , m_storage(storage) {
    // Each early return leaves m_folder invalid, so Keeps is false and m_hashers is never used
    // while null.
    if (!data_folder || !hashers || !MakeFolders(*data_folder))
        return;
    const std::optional<DestinationFolder> data = DestinationFolder::Open(*data_folder);
    if (!data)
        return;
    Lookup lookup;
    std::vector<std::string> made;
    m_folder = data->OpenFolder(state_folder_name, &lookup, &made);
    // A new folder's name is an entry of the data folder, so that one must be synced too, or a
    // crash could lose the folder with the files in it.
    if (m_folder.Valid() && !made.empty())
        SyncFolder(data->Fd());
}

// Callers check Keeps first, since the hasher factory is used here without a test.
std::optional<std::string> StateStore::FileName(const std::string& key) const {
    const std::optional<Digest> digest = DigestOf(*m_hashers, key.data(), key.size());
    if (!digest)
        return std::nullopt;
    return DigestText(*digest) + ".state";
}

PublishedState StateStore::Load(const std::string& destination, const std::string& index) {
    if (!Keeps())
        return {};
    const std::string key = KeyOf(destination, index);
    const std::optional<std::string> name = FileName(key);
    if (!name)
        return {};
    std::optional<PublishedState> state;
    std::vector<std::uint8_t> bytes;
    // O_NONBLOCK keeps the open from waiting on a pipe that has this name; ReadAll then turns it
    // down as not a regular file.
    const UniqueFd fd(
        ::openat(m_folder.Get(), name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Valid() && ReadAll(fd.Get(), &bytes))
        state = DecodeStateFile(key, bytes);
    bytes = {};

    // An earlier engine's record: moved into the file, then out of the storage. A record left in the
    // storage beside a file (the move was interrupted) only goes.
    if (m_storage) {
        const std::string old_key = StateKey(destination, index);
        const auto* k = reinterpret_cast<const std::uint8_t*>(old_key.data());
        oru::types::vector_t<std::uint8_t> value;
        if (!oru::Failed(m_storage->GetValue(k, k + old_key.size(), &value))) {
            bool moved = state.has_value();
            if (!state) {
                state = DecodeState(value.data(), value.size());
                // A record that does not decode counts as moved and is dropped. One that decodes
                // leaves the storage only after Save succeeds; otherwise it stays for the next
                // Load, and its state is still returned now.
                moved = !state || Save(destination, index, *state);
            }
            if (moved && !oru::Failed(m_storage->RemoveValue(k, k + old_key.size())))
                m_moved = true;
        }
    }
    return state ? std::move(*state) : PublishedState{};
}

bool StateStore::Save(const std::string& destination, const std::string& index, const PublishedState& state) {
    if (!Keeps())
        return false;
    const std::string key = KeyOf(destination, index);
    const std::optional<std::string> name = FileName(key);
    return name && ReplaceFile(m_folder.Get(), *name, key, state);
}

void StateStore::Finish() {
    if (m_moved && m_storage)
        m_storage->Flush();
    m_moved = false;
}

} // namespace updater_engine
