// product_platform::TvsTrustedRootProvider: the bridge's trusted-root provider (class 0x27f112ba). It
// serves the main root read from "<Data>/TVSROOT/3520p1.cer", roots added under a 32-bit id and the
// test roots of the test-root loader.
//
// Trust class 0: the main root, then every id's roots (the map's order, each id's in their order);
// classes 1 and 0xd6e715de: the main root; any other class: the roots of that id. The main root is
// loaded (and after a failure tried again) before the class is looked at, so without it every request
// fails. Lock A guards the main root and the added roots, lock B the test roots; no operation takes
// both.
//
// The trust anchor sits in Data/, which the program itself writes: whoever can replace it decides which
// keys every check trusts. So Data, TVSROOT and 3520p1.cer are opened without following symbolic links
// and each must be a folder (a regular file for the certificate), owned by the process's user or root
// and writable by neither group nor others; anything else is refused with 0x80000045 and traced.
#pragma once

#include "itvs_additional_roots_loader.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/string.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace product_platform {

class TvsTrustedRootProvider : public oru::CompositeServiceStrategyHelper,
                               public ITvsTrustedRootProvider,
                               public ITvsTestRootProvider,
                               public ITvsAdditionalRootsLoader {
public:
    using interfaces =
        oru::interface_list<ITvsTrustedRootProvider, ITvsTestRootProvider, ITvsAdditionalRootsLoader>;
    // The creator adds the first reference.
    static constexpr std::int32_t initial_references = 0;

    static constexpr oru::clsid_t clsid = 0x27f112ba;

    // Takes the locator's allocator, tracer and the locator (throws oru::GetInterfaceException).
    TvsTrustedRootProvider(oru::IServiceLocator* locator, const oru::wstring_t& dataFolder);

    // Appends to `roots` (never clears it): 0, or the main root's load failure.
    oru::ResultCode GetTrustedRootCertificates(std::uint32_t trustClass,
                                               crypto::tvs::RootCertificates* roots) override;
    // With test roots: a copy of them into `roots` and 0 into `policy`; without: both untouched. 0.
    oru::ResultCode GetTestRootCertificates(std::uint32_t trustClass, crypto::tvs::RootCertificates* roots,
                                            std::uint32_t* policy) override;
    oru::ResultCode SetTestRoots(const crypto::tvs::RootCertificates& roots) override;
    oru::ResultCode AddTrustedRoots(std::uint32_t id, const crypto::tvs::RootCertificates& roots) override;

protected:
    ~TvsTrustedRootProvider();

private:
    // Under lock A. Throws oru::CheckResultFailedException with the failure's code.
    void LoadMainRoot();

    oru::wstring_t m_dataFolder;
    std::mutex m_lockA;
    crypto::tvs::RootCertificate m_mainRoot;
    std::map<std::uint32_t, crypto::tvs::RootCertificates> m_additionalRoots;
    std::mutex m_lockB;
    crypto::tvs::RootCertificates m_testRoots;
};

} // namespace product_platform

// Creates the provider over "<start directory>/Data" and registers it with its object under 0x27f112ba
// for 0x915313e9 and 0x25f2ee25 (before the signature library's configurable provider, so a lookup of
// 0x915313e9 by interface id alone gets this one). Throws oru::SystemException "TvsTrustedRootProvider
// registration failed".
void RegisterTvsTrustedRootProvider(oru::IServiceLocator* locator, const oru::wstring_t& startDirectory);
