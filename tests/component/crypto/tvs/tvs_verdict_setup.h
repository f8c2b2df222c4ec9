// The verifier set-ups of the verdict table (tvs_verdict_table.h) over the generated fixtures: which
// roots a verifier trusts, which revocation container its checker reads, which catalogs are loaded
// first, which purpose is asked for and whether additional content is mixed in. The data are
// independent of the layer that verifies, so the object layer's tests can run the same table.
#pragma once

#include "tvs/tvs_oid.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"
#include "tvs_recording_callbacks.h"
#include "tvs_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace tvs_test {

// The generated trusted roots, the required one (whose database the good container holds) first.
inline const std::vector<std::string>& RootNames() {
    static const std::vector<std::string> names = {
        "root", "root512", "root-eku-code", "root-eku-stamp", "root-path0", "root-purposes", "root-no-crl"};
    return names;
}

inline Bytes Root(const std::string& name) {
    return Fixture("pki/" + name + ".der");
}

inline Bytes Purpose(const TvsSlice& oid) {
    return Bytes(oid.data, oid.data + oid.length);
}

struct VerdictSetup {
    std::string container;              // revocation/<container>.rdb, or empty for a checker without one
    std::vector<std::string> catalogs;  // catalogs/<name>.cat loaded before the check
    bool clone_before_catalogs = false; // verify with a clone made before the catalogs were loaded
    Bytes purpose;
    bool additional = false; // mix additional.txt into the digests
};

inline VerdictSetup Setup(const std::string& name) {
    VerdictSetup s;
    s.container = "good";
    if (name == "no-rdb")
        s.container.clear();
    else if (name == "unsorted-rdb")
        s.container = "unsorted";
    else if (name == "purpose-code-sign")
        s.purpose = Purpose(TvsCertificatePurposeCodeSign);
    else if (name == "purpose-public")
        s.purpose = Purpose(TvsCertificatePurposeTlPublic);
    else if (name == "purpose-other")
        s.purpose = Purpose(TvsCertificatePurposeTestCertHolderSign);
    else if (name == "additional")
        s.additional = true;
    else if (name == "catalog")
        s.catalogs = {"good"};
    else if (name == "catalog-purpose-other") {
        s.catalogs = {"good"};
        s.purpose = Purpose(TvsCertificatePurposeTestCertHolderSign);
    } else if (name == "catalog-untrusted")
        s.catalogs = {"untrusted"};
    else if (name == "clone-before-catalog") {
        s.catalogs = {"good"};
        s.clone_before_catalogs = true;
    } else
        EXPECT_EQ(name, "default") << "unknown set-up";
    return s;
}

// A read callback over bytes in memory.
struct MemoryObject {
    Bytes bytes;
    static TvsResult Read(void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                          std::uint32_t* read) {
        const Bytes& b = static_cast<MemoryObject*>(context)->bytes;
        *read = 0;
        if (offset >= b.size())
            return tvsOk;
        const std::uint64_t n = std::min<std::uint64_t>(size, b.size() - offset);
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(offset),
                  b.begin() + static_cast<std::ptrdiff_t>(offset + n), buffer);
        *read = static_cast<std::uint32_t>(n);
        return tvsOk;
    }
};

inline std::vector<TvsSlice> Slices(const std::vector<Bytes>& items) {
    std::vector<TvsSlice> out;
    for (const Bytes& b : items)
        out.push_back(Slice(b));
    return out;
}

// The core's checker over the generated roots: the first required, the others optional without a
// database.
inline TvsResult CreateChecker(const std::string& container, RecordingCallbacks& callbacks,
                               TvsRevocationChecker** checker) {
    std::vector<Bytes> roots;
    for (const std::string& name : RootNames())
        roots.push_back(Root(name));
    const std::vector<TvsSlice> slices = Slices(roots);
    const Bytes bytes = container.empty() ? Bytes{} : Fixture("revocation/" + container + ".rdb");
    return TvsCreateRevocationChecker(
        &slices[0], 1, &slices[1], static_cast<std::uint32_t>(slices.size() - 1), 0,
        bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size()),
        callbacks.Callbacks(), checker);
}

// A verifier over every generated root with the set-up's checker; the catalogs are loaded into it
// (the clone of a clone-first set-up is returned in place of the verifier that took them).
struct VerifierHolder {
    TvsVerifier* verifier = nullptr;
    TvsVerifier* other = nullptr;
    std::vector<TvsResult> catalog_results;
    ~VerifierHolder() {
        if (verifier)
            TvsFreeVerifier(verifier);
        if (other)
            TvsFreeVerifier(other);
    }
};

inline TvsResult LoadCatalog(TvsVerifier* verifier, const std::string& name, RecordingCallbacks& callbacks) {
    MemoryObject catalog{Fixture("catalogs/" + name + ".cat")};
    return TvsLoadSignaturesCatalogByCallback(verifier, MemoryObject::Read, &catalog, callbacks.Callbacks());
}

inline void MakeVerifier(const VerdictSetup& setup, VerifierHolder& holder) {
    RecordingCallbacks callbacks;
    TvsRevocationChecker* checker = nullptr;
    ASSERT_EQ(CreateChecker(setup.container, callbacks, &checker), 0);
    std::vector<Bytes> roots;
    for (const std::string& name : RootNames())
        roots.push_back(Root(name));
    const std::vector<TvsSlice> slices = Slices(roots);
    const TvsResult rc = TvsCreateVerifier_Ex(slices.data(), static_cast<std::uint32_t>(slices.size()),
                                              checker, callbacks.Callbacks(), &holder.verifier);
    checker->operations->release(checker);
    ASSERT_EQ(rc, 0);
    TvsVerifier* target = holder.verifier;
    if (setup.clone_before_catalogs) {
        ASSERT_EQ(TvsCloneVerifier(holder.verifier, &holder.other), 0);
    }
    for (const std::string& name : setup.catalogs)
        holder.catalog_results.push_back(LoadCatalog(target, name, callbacks));
    if (setup.clone_before_catalogs)
        std::swap(holder.verifier, holder.other);
}

// Verifies cms/<fixture>.bin under the set-up, recording the callbacks of the check itself.
inline TvsResult VerifyFixture(const std::string& fixture, const VerdictSetup& setup,
                               RecordingCallbacks& callbacks) {
    VerifierHolder holder;
    MakeVerifier(setup, holder);
    if (!holder.verifier)
        return -1000;
    MemoryObject object{Fixture("cms/" + fixture + ".bin")};
    if (setup.additional) {
        const Bytes additional = Fixture("additional.txt");
        return TvsVerifyObjectByCallbackWithAdditionalContent_Ex(
            holder.verifier, MemoryObject::Read, &object, additional.data(),
            static_cast<std::uint32_t>(additional.size()), setup.purpose.data(),
            static_cast<std::uint32_t>(setup.purpose.size()), callbacks.Callbacks());
    }
    return TvsVerifyObjectByCallback_Ex(holder.verifier, setup.purpose.data(),
                                        static_cast<std::uint32_t>(setup.purpose.size()),
                                        callbacks.Callbacks(), MemoryObject::Read, &object);
}

} // namespace tvs_test
