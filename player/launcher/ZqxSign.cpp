// zqx-sign: keys and signatures for player upgrades.
//
//   zqx-sign keygen PUBLIC.KEY SECRET.KEY   a key pair, both as hex text
//   zqx-sign sign SECRET.KEY PROGRAM OUT    the signed upgrade file
//   zqx-sign verify PUBLIC.KEY FILE         exit code 0 when it verifies
//
// PUBLIC.KEY is what the player's UPGRADE.KEY holds.

#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player/FirmwareLoader.h"

namespace {

// A file that cannot be opened gives an empty string, with no error of its own. For a key file,
// fromHex then turns that into the empty result its callers test for.
std::string readFile(const char* p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flushes before the stream state is read, so a failed open and an error that shows only when
// buffered bytes go out both give false.
bool writeFile(const char* p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    return static_cast<bool>(out.flush());
}

// sodium_bin2hex also writes a closing NUL, so the buffer takes 2n + 1 characters and pop_back
// drops the NUL again: 32 bytes need 65, leaving 64 digits and the newline.
std::string toHex(const unsigned char* b, std::size_t n) {
    std::string h(2 * n + 1, '\0');
    sodium_bin2hex(h.data(), h.size(), b, n);
    h.pop_back();
    return h + "\n";
}

// Gives exactly n bytes or an empty string. Spaces and line ends are skipped, so the newline from
// toHex does no harm; with no end pointer passed, other stray characters make the call fail, and
// the length test catches a key that is too short.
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
    // A negative result alone means failure; libsodium returns 1 when it was already set up.
    if (sodium_init() < 0) return 1;
    if (cmd == "keygen" && argc == 4) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const bool ok =
            writeFile(argv[2], toHex(pk, sizeof pk)) && writeFile(argv[3], toHex(sk, sizeof sk));
        // sodium_memzero is used because a compiler may drop a plain memset on an array that is
        // not read again.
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
        // An empty result from SignUpgrade counts as failure, and the && then keeps OUT from being
        // touched.
        return !signed_.empty() && writeFile(argv[4], signed_) ? 0 : 1;
    }
    if (cmd == "verify" && argc == 4) {
        const std::string pk = fromHex(readFile(argv[2]), crypto_sign_PUBLICKEYBYTES);
        return !pk.empty() && lumi::player::VerifyUpgradeFile(argv[3], pk) ? 0 : 1;
    }
    std::fputs(kSignUsage, stderr);
    return 2;
}
