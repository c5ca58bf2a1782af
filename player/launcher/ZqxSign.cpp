// zqx-sign: keys and signatures for player upgrades.
//
//   zqx-sign keygen PUBLIC.KEY SECRET.KEY   a key pair, both as hex text
//   zqx-sign sign SECRET.KEY PROGRAM OUT    the signed upgrade file
//   zqx-sign verify PUBLIC.KEY FILE         exit code 0 when it verifies
//
// PUBLIC.KEY is what the player's UPGRADE.KEY holds.

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player/FirmwareLoader.h"

namespace {

std::string readFile(const char* p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new file only (an existing one is left alone), readable by its owner
// alone when `secret`.
bool createFile(const char* p, const std::string& s, bool secret) {
    const int fd = ::open(p, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) {
        std::fprintf(stderr, "zqx-sign: cannot create %s: %s\n", p, std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == s.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) std::fprintf(stderr, "zqx-sign: cannot write %s\n", p);
    return ok;
}

bool writeFile(const char* p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    return static_cast<bool>(out.flush());
}

std::string toHex(const unsigned char* b, std::size_t n) {
    std::string h(2 * n + 1, '\0');
    sodium_bin2hex(h.data(), h.size(), b, n);
    h.pop_back();
    return h + "\n";
}

std::string fromHex(const std::string& text, std::size_t n) {
    std::string out(n, '\0');
    std::size_t len = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), n, text.c_str(), text.size(),
                       " \r\n", &len, nullptr) != 0 ||
        len != n)
        return {};
    return out;
}

}  // namespace

constexpr const char* kSignUsage =
    "usage: zqx-sign keygen PUBLIC.KEY SECRET.KEY | sign SECRET.KEY PROGRAM OUT | "
    "verify PUBLIC.KEY FILE\n"
    "Makes a key pair, signs a player upgrade, or checks a signed upgrade.\n";

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--help" || cmd == "-h") {
        std::fputs(kSignUsage, stdout);
        return 0;
    }
    if (sodium_init() < 0) return 1;
    if (cmd == "keygen" && argc == 4) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        std::error_code ec;
        for (const char* p : {argv[2], argv[3]})
            if (std::filesystem::exists(p, ec)) {
                std::fprintf(stderr, "zqx-sign: %s exists; not overwritten\n", p);
                return 1;
            }
        crypto_sign_keypair(pk, sk);
        const bool ok = createFile(argv[3], toHex(sk, sizeof sk), true) &&
                        createFile(argv[2], toHex(pk, sizeof pk), false);
        sodium_memzero(sk, sizeof sk);
        return ok ? 0 : 1;
    }
    if (cmd == "sign" && argc == 5) {
        const std::string sk = fromHex(readFile(argv[2]), crypto_sign_SECRETKEYBYTES);
        if (sk.empty()) {
            std::fprintf(stderr, "zqx-sign: bad secret key\n");
            return 1;
        }
        const std::string signed_ = lumi::player::SignUpgrade(readFile(argv[3]), sk);
        return !signed_.empty() && writeFile(argv[4], signed_) ? 0 : 1;
    }
    if (cmd == "verify" && argc == 4) {
        const std::string pk = fromHex(readFile(argv[2]), crypto_sign_PUBLICKEYBYTES);
        if (pk.empty()) {
            std::fprintf(stderr, "zqx-sign: %s: not a public key\n", argv[2]);
            return 1;
        }
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zqx-sign: %s: cannot read\n", argv[3]);
            return 1;
        }
        const std::string file = readFile(argv[3]);
        const std::size_t magic = lumi::player::kSignatureMagic.size();
        if (file.size() <= magic + crypto_sign_BYTES ||
            file.compare(file.size() - magic, magic, lumi::player::kSignatureMagic) != 0) {
            std::fprintf(stderr, "zqx-sign: %s: not signed\n", argv[3]);
            return 1;
        }
        if (!lumi::player::VerifyUpgradeFile(argv[3], pk)) {
            std::fprintf(stderr,
                         "zqx-sign: %s: the signature does not match (the file was altered or "
                         "signed with another key)\n",
                         argv[3]);
            return 1;
        }
        std::printf("%s: signature good\n", argv[3]);
        return 0;
    }
    std::fputs(kSignUsage, stderr);
    return 2;
}
