/*
 * Makes GOST keys and signatures by running the openssl command with its gost engine as a child
 * process. Run feeds the child's standard input, collects its standard output and turns a failed
 * exit into an exception. MakeKey creates a key file and continues into LoadKey, which sets the
 * path and public key in the GostKey; Sign needs that path, so one of the two must come first.
 */
#include "openssl_signer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvs_fixture {

// The first column names key files and is what callers look keys up by. The two empty members at
// the end are filled by MakeKey or LoadKey.
std::vector<GostKey> GostKeySets() {
    return {
        {"cp-a", "gost2012_256", "A", "1.2.643.2.2.35.1", 256, {}, {}},
        {"cp-b", "gost2012_256", "B", "1.2.643.2.2.35.2", 256, {}, {}},
        {"cp-c", "gost2012_256", "C", "1.2.643.2.2.35.3", 256, {}, {}},
        {"tc26-256-a", "gost2012_256", "TCA", "1.2.643.7.1.2.1.1.1", 256, {}, {}},
        {"tc26-512-a", "gost2012_512", "A", "1.2.643.7.1.2.1.2.1", 512, {}, {}},
        {"tc26-512-b", "gost2012_512", "B", "1.2.643.7.1.2.1.2.2", 512, {}, {}},
        {"tc26-512-c", "gost2012_512", "C", "1.2.643.7.1.2.1.2.3", 512, {}, {}},
    };
}

void Run(const std::vector<std::string>& arguments, const Bytes& input, Bytes* output) {
    int in[2], out[2];
    // Close-on-exec drops the child's spare pipe ends. If the child kept the write end of its own
    // input, it would never see end of file. The copies made by dup2 do not inherit the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The engine announces itself on the error stream; keep it quiet unless asked.
        if (!getenv("TVS_FIXTURE_VERBOSE")) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the nonzero status makes the parent throw.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, the read loop below would never reach end of file.
    close(out[1]);
    // The inputs are small digests: written whole before the output is read.
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed write just ends the loop; the child's exit status decides whether the command
        // failed.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    close(in[1]);
    Bytes result;
    std::uint8_t buffer[4096];
    // Output is drained before waitpid, since a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.insert(result.end(), buffer, buffer + n);
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too, not just a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("command failed: " + arguments[0] + " " +
                                 (arguments.size() > 1 ? arguments[1] : ""));
    if (output)
        *output = std::move(result);
}

void MakeKey(GostKey& key, const std::string& key_folder) {
    key.pem = key_folder + "/" + key.name + ".pem";
    // The umask affects only newly created files, so an old file would keep its permissions.
    unlink(key.pem.c_str());
    // The child inherits this mask. It is process-wide, hence the restore on both the normal and
    // the throwing path.
    const mode_t old = umask(077);
    try {
        Run({"openssl", "genpkey", "-engine", "gost", "-algorithm", key.algorithm, "-pkeyopt",
             "paramset:" + key.paramset, "-out", key.pem},
            {}, nullptr);
    } catch (...) {
        umask(old);
        throw;
    }
    umask(old);
    chmod(key.pem.c_str(), 0600);
    LoadKey(key, key_folder);
}

void LoadKey(GostKey& key, const std::string& key_folder) {
    key.pem = key_folder + "/" + key.name + ".pem";
    Bytes spki;
    Run({"openssl", "pkey", "-engine", "gost", "-in", key.pem, "-pubout", "-outform", "DER"}, {}, &spki);
    // The subjectPublicKey BIT STRING holds one OCTET STRING of X || Y: the last bytes of the key.
    const std::size_t n = key.bits / 4;
    if (spki.size() < n)
        throw std::runtime_error("short public key for " + key.name);
    // Two coordinates of bits / 8 bytes each: 64 bytes for a 256-bit key, 128 for a 512-bit one.
    key.public_key.assign(spki.end() - static_cast<std::ptrdiff_t>(n), spki.end());
}

Bytes Sign(const GostKey& key, const Bytes& digest) {
    // The engine signs whatever it is given as a digest, so the length is checked here.
    if (digest.size() != key.bits / 8)
        throw std::invalid_argument("digest length does not match the key " + key.name);
    Bytes signature;
    Run({"openssl", "pkeyutl", "-engine", "gost", "-sign", "-inkey", key.pem}, digest, &signature);
    // The signature is two numbers of the key's size: a 256-bit key takes a 32-byte digest and
    // returns 64 bytes.
    if (signature.size() != key.bits / 4)
        throw std::runtime_error("unexpected signature length for " + key.name);
    return signature;
}

} // namespace tvs_fixture
