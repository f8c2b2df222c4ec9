// An update source that is a folder: files are read from below it.
#pragma once

#include "update_source.h"

namespace updater_engine {

class FolderSource final : public UpdateSourceReader {
public:
    FolderSource(std::string folder, const std::atomic<bool>* cancel);

    FetchResult FetchIndex(const std::string& path, std::size_t limit, std::string* content) override;
    FetchResult FetchFile(const std::string& path, std::uint64_t size, ByteSink& sink) override;

private:
    std::string m_folder;
    const std::atomic<bool>* m_cancel;
};

} // namespace updater_engine
