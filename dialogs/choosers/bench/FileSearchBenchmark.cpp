// The playfile search over a generated tree of 20,000 files in 2,000
// folders, against std::filesystem::recursive_directory_iterator collecting
// the same matches in the same run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "dialogs/choosers/FileSearch.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    // Without an argument 7 rounds run; a smaller number, or text that atoi reads as 0, is raised
    // to 5.
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    lumi::bench::ScopedHome home;
    const fs::path root = home.root() / "tree";
    // 2,000 folders: 40 top folders of 49 sub-folders each, plus the top ones
    // themselves and the root's 39 more; 10 files in each, 2 of them playfiles.
    int folders = 0, files = 0;
    // Each folder gets file0.LQ3 and file1.LQ3, which match the mask, and file2.txt to file9.txt,
    // which do not.
    auto fill = [&](const fs::path& dir) {
        fs::create_directories(dir);
        ++folders;
        for (int i = 0; i < 10; ++i) {
            const std::string name = "file" + std::to_string(i) + (i < 2 ? ".LQ3" : ".txt");
            std::FILE* f = std::fopen((dir / name).c_str(), "w");
            if (f) std::fclose(f);
            ++files;
        }
    };
    // Each pass fills 1 + 49 = 50 folders, so 40 passes make 2,000 folders with 20,000 files,
    // 4,000 of them matching.
    for (int top = 0; top < 40; ++top) {
        const fs::path t = root / ("top" + std::to_string(top));
        fill(t);
        for (int sub = 0; sub < 49; ++sub) fill(t / ("sub" + std::to_string(sub)));
    }
    for (int extra = 0; folders < 2000; ++extra) fill(root / ("extra" + std::to_string(extra)));

    std::size_t walked = 0, iterated = 0;
    const auto times = lumi::bench::compare(
        rounds,
        [&] {
            // The vector is made anew in every round, so the count does not add up over rounds and
            // collecting the matches is part of the measured time.
            std::vector<lumi::FoundFile> found;
            lumi::FileWalker walker([&](const lumi::FoundFile& f) { found.push_back(f); });
            walker.SearchDriveForFiles("*.LQ3", root.string());
            walked = found.size();
        },
        [&] {
            std::vector<lumi::FoundFile> found;
            // The iterator also yields the folders themselves, but names such as top0 or sub3 fail
            // the mask. Using the same mask function and building the same FoundFile entries keeps
            // the two sides comparable.
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                const std::string name = e.path().filename().string();
                if (lumi::MatchesMask(name, "*.LQ3"))
                    found.push_back({name, e.path().parent_path().string() + "/"});
            }
            iterated = found.size();
        });
    std::printf("tree: %d folders, %d files; matches: walk %zu, iterator %zu\n", folders, files,
                walked, iterated);
    lumi::bench::report("playfile search over 20,000 files (FileWalker)", times.path,
                        times.baseline, "s", 3.0);
    // Exit code 0 needs both equal match counts and a walk within three times the baseline: with a
    // baseline of 0.10 s, up to 0.30 s passes. A fast walk that misses files still fails.
    return walked == iterated && times.path <= 3.0 * times.baseline ? 0 : 1;
}
