// A locale generated for one test: localedef writes it into a temporary folder of the test's own, and
// LOCPATH makes the C library find it there, so no test needs a locale installed on the machine.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace oru_test {

class GeneratedLocale {
public:
    // Builds the locale from the system's locale source and charmap (Debian's "locales") and makes it
    // the current one; ok() tells whether that worked.
    GeneratedLocale(const std::string& source, const std::string& charmap) {
        std::string pattern = ::testing::TempDir() + "oru_locale_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        m_name = source + "." + charmap;
        const std::string command = "localedef -c -f " + charmap + " -i " + source + " '" + m_folder + "/" +
                                    m_name + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        m_ok = std::setlocale(LC_ALL, m_name.c_str()) != nullptr;
    }
    ~GeneratedLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    GeneratedLocale(const GeneratedLocale&) = delete;
    GeneratedLocale& operator=(const GeneratedLocale&) = delete;

    bool ok() const { return m_ok; }
    const std::string& name() const { return m_name; }

private:
    std::string m_folder;
    std::string m_name;
    bool m_ok = false;
};

} // namespace oru_test
