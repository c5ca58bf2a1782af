// Pack and go of a playfile with large movies, against a plain copy of the
// same files into a folder that, as pack and go's saves do, puts each copy
// on disk (the file and its folder synced) before it counts as done.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "core/playfile/FrameInfoClass.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

void sync(const fs::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A plain copy, then the copy and its folder on disk.
void copyAndSync(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to);
    sync(to, O_RDONLY);
    sync(to.parent_path(), O_RDONLY | O_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
    bench::ScopedHome home;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kMovies = 4;
    constexpr size_t kBytes = 24u << 20;
    const fs::path root =
        fs::temp_directory_path() / ("lumi-packbench-" + std::to_string(getpid()));
    fs::create_directories(root / "src");
    std::mt19937 rng(3);
    std::vector<fs::path> movies;
    std::string block(1 << 20, '\0');
    for (int m = 0; m < kMovies; ++m) {
        movies.push_back(root / "src" / ("movie" + std::to_string(m) + ".avi"));
        std::ofstream out(movies.back(), std::ios::binary);
        for (size_t done = 0; done < kBytes; done += block.size()) {
            for (char& c : block) c = static_cast<char>(rng());
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    FrameInfoClass pf;
    for (int m = 0; m < kMovies; ++m) {
        pf.CurrentFrame(static_cast<int16_t>(m + 1));
        pf.FrameType(1);
        pf.PictureFileType(1);
        pf.PicturefileName(movies[static_cast<size_t>(m)].string());
    }
    const std::string playfile = (root / "show.lq3").string();
    if (!pf.WritePlayfileToDisk(playfile)) return 1;

    const auto fresh = [&](const char* name) {
        fs::remove_all(root / name);
        fs::create_directories(root / name);
        return root / name;
    };
    bool ok = true;
    const auto pair = bench::compare(
        rounds,
        [&] {
            packgo::PlayfileCopier copier(playfile, fresh("pack").string());
            ok = copier.Run() && ok;
        },
        [&] {
            const fs::path to = fresh("plain");
            copyAndSync(playfile, to / "show.lq3");
            for (const fs::path& m : movies) copyAndSync(m, to / m.filename());
        });
    // Speed of at least 0.8 of the plain copy: a time ratio of at most 1.25.
    bench::report("pack and go, 4 movies of 24 MB (s)", pair.path, pair.baseline, "s", 1.25);
    fs::remove_all(root);
    return ok ? 0 : 1;
}
