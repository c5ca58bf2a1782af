/*
 * Gives a test process its own temporary root, points the environment at folders below it, and
 * supplies file helpers for tests. setUpTestEnvironment fills g_root, which the folder and
 * registry functions build on, so it has to run first. Store files travel between three folders:
 * registry-start holds the seed, registry is the live one, and registry-suite the state
 * keepRegistryAsSuiteStart took. Both resets copy back into registry through copyStoreFiles.
 */
#include "tests/support/TestEnvironment.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/FreshRegistry.h"

namespace fs = std::filesystem;

namespace lumi::test {
namespace {
fs::path g_root;
std::atomic<int> g_counter{0};

// The store files of a folder (the lock files, which carry the store's change
// count, stay where they are).
bool isStoreFile(const fs::path& file) {
    // For example "a.lock" and ".tmp-a" are refused; the second is the name copyStoreFiles gives a
    // copy before renaming it.
    return file.extension() != ".lock" && file.filename().string().rfind(".tmp", 0) != 0;
}

// Makes the store files of `to` those of `from`. Each file comes in under a
// new name renamed over the old one, so that a store object that cached the
// old file sees a different file and reads it again.
void copyStoreFiles(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    // A folder that cannot be read gives an empty iteration, not an exception: with `from`
    // missing, nothing is copied and the loop below then clears the store files from `to`.
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file() || !isStoreFile(entry.path())) continue;
        // Lies in `to` itself, so the rename need not cross file systems and replaces the old file
        // in one step.
        const fs::path tmp = to / (".tmp-" + entry.path().filename().string());
        fs::copy_file(entry.path(), tmp, fs::copy_options::overwrite_existing, ec);
        fs::rename(tmp, to / entry.path().filename(), ec);
    }
    // Drops what `from` does not have; only the name is tested here, so such a folder goes too,
    // with its contents.
    for (const auto& entry : fs::directory_iterator(to, ec))
        if (isStoreFile(entry.path()) && !fs::exists(from / entry.path().filename()))
            fs::remove_all(entry.path(), ec);
}
}  // namespace

const fs::path& testRoot() { return g_root; }

fs::path makeTempDir(const std::string& hint) {
    // The counter is shared by all hints and raised before use: a first call with "tmp" gives
    // t/tmp-1, the next with "x" gives t/x-2.
    fs::path dir = g_root / "t" / (hint + "-" + std::to_string(++g_counter));
    fs::create_directories(dir);
    return dir;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    // For an empty file this sets the fail bit of `s`, which is not looked at; the result is then
    // an empty string.
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

bool writeRawMovie(const fs::path& movie, const std::string& rgb, int w, int h) {
    // The raw pictures stay beside the movie, "a.avi" leaving "a.avi.rgb". ffmpeg cuts them by
    // size alone: at 4 x 2 a picture is 24 bytes, so 48 bytes make two.
    const fs::path raw = movie.string() + ".rgb";
    writeBytes(raw, rgb);
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo "
        "-pix_fmt rgb24 -s " +
        std::to_string(w) + "x" + std::to_string(h) + " -r 10 -i '" + raw.string() +
        "' -c:v rawvideo -pix_fmt bgr24 '" + movie.string() + "'";
    return std::system(cmd.c_str()) == 0;
}

fs::path sourceDir() {
    if (const char* s = std::getenv("LUMI_SOURCE_DIR"); s && *s) return s;
    return LUMI_TEST_SOURCE_DIR;
}

void setUpTestEnvironment() {
    std::string templ = (fs::temp_directory_path() / "lumitest-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    g_root = templ;
    for (const char* sub :
         {"config", "data", "registry", "runtime", "app", "t", "home", "documents"})
        fs::create_directories(g_root / sub);
    fs::permissions(g_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
    setenv("LUMI_REGISTRY_DIR", (g_root / "registry").c_str(), 1);
    setenv("LUMI_APP_DIR", (g_root / "app").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (g_root / "documents").c_str(), 1);
    setenv("HOME", (g_root / "home").c_str(), 1);
    // The final 0 keeps a time zone the caller has already set; the folder variables above are
    // overwritten.
    setenv("TZ", "UTC", 0);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LUMI_RESOURCE_DIR", LUMI_TEST_RESOURCE_DIR, 0);
    // A test program that creates components by ProgID finds the suite's
    // modules registered by the build in "<program>.registry" beside it.
    std::error_code ec;
    const fs::path seed = fs::read_symlink("/proc/self/exe", ec).string() + ".registry";
    fs::create_directories(g_root / "registry-start");
    if (!ec && fs::is_directory(seed, ec))
        for (const auto& file : fs::directory_iterator(seed, ec))
            if (file.is_regular_file())
                fs::copy_file(file.path(), g_root / "registry-start" / file.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
    copyStoreFiles(g_root / "registry-start", g_root / "registry");
}

void resetRegistryToStart() { copyStoreFiles(g_root / "registry-start", g_root / "registry"); }

void keepRegistryAsSuiteStart() {
    std::error_code ec;
    fs::remove_all(g_root / "registry-suite", ec);
    copyStoreFiles(g_root / "registry", g_root / "registry-suite");
}

void resetRegistryToSuiteStart() { copyStoreFiles(g_root / "registry-suite", g_root / "registry"); }

void tearDownTestEnvironment() {
    if (g_root.empty() || std::getenv("LUMI_KEEP_TEST_FILES")) return;
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

ScopedUnsetEnvironment::ScopedUnsetEnvironment(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // nullopt marks a variable that was not set, as distinct from an empty one, so the
        // destructor knows whether to unset or restore it.
        saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(n);
    }
}

ScopedUnsetEnvironment::~ScopedUnsetEnvironment() {
    for (const auto& [n, v] : saved_) {
        if (v)
            setenv(n.c_str(), v->c_str(), 1);
        else
            unsetenv(n.c_str());
    }
}

}  // namespace lumi::test
