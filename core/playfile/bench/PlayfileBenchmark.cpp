// Writing and reading playfiles of 1,000 and 10,000 frames, against a plain
// write of the same bytes made durable with the same syncs (the file and its
// folder, as saves are) and a plain read.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/BenchRatio.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileTextFile.h"

namespace {

using lumi::FrameInfoClass;

// Text frames of three RTF lines, pictures and command files.
FrameInfoClass framesOf(int16_t count) {
    FrameInfoClass p;
    p.TotalFrames(count);
    // The counter has the same 16-bit type as count, so count must stay below 32767 or the loop
    // condition could not become false.
    for (int16_t f = 1; f <= count; ++f) {
        // The setters below act on the selected frame, so the selection has to come first; frames
        // count from 1.
        p.CurrentFrame(f);
        // The types cycle 2, 3, 4, 1. Frame 3 gets type 4 and a command file, frame 4 gets type 1
        // and a picture, matching the two conditions below.
        p.FrameType(f % 4 + 1);
        // Odd frames get a fractional delay, 2000.5 for frame 1, so number conversion with a
        // decimal point is part of the load.
        p.DelayTime(2000 + f * 0.5);
        p.PrefixCode(5000);
        p.SuffixCode(11006);
        p.FrameName("Frame " + std::to_string(f));
        if (f % 4 == 0)
            p.PicturefileName("C:\\Shows\\Pictures\\picture" + std::to_string(f) + ".bmp");
        if (f % 4 == 3) p.commandfile("C:\\Shows\\Commands\\SIGN" + std::to_string(f) + ".CMD");
        p.TotalLinesAllowed(3);
        for (int16_t l = 1; l <= 3; ++l) {
            p.CurrentLineNumber(l);
            p.CurrentLineText(
                "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl "
                ";\\red255\\green0\\blue0;}"
                "\\viewkind4\\uc1\\pard\\qc\\cf1\\f0\\fs20 Line " +
                std::to_string(l) + " of frame " + std::to_string(f) + "\\par\r\n}\r\n");
            p.LineFontSize(static_cast<int16_t>(l));
            p.Scrolling(l == 2);
        }
    }
    return p;
}

// The bytes written and made durable with the syncs every save of the suite
// makes: beside the file, synced, renamed over it, and the folder synced.
void writeBytes(const std::string& file, const std::string& bytes) {
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    const std::string temp = file + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: the data is synced before the rename, so the final name does not come to
    // stand for bytes still waiting in memory. A short write counts as a failure too.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0)
        throw std::runtime_error("cannot write " + file);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // The rename is a change to the folder, so it takes a sync of the folder itself to make the
    // new name durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) throw std::runtime_error("cannot sync " + folder);
    ::close(dir);
}

std::string readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number gives 0 rounds, because atoi reports no error.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    lumi::bench::ScopedHome home;
    for (int16_t count : {int16_t(1000), int16_t(10000)}) {
        const FrameInfoClass source = framesOf(count);
        const std::string file = (home.root() / "documents" / "bench.LQ3").string();
        const std::string plain = (home.root() / "documents" / "plain.bin").string();
        FrameInfoClass writer = source;
        // This untimed write supplies the bytes that the plain baseline and the parse timing below
        // both work on.
        if (!writer.WritePlayfileToDisk(file))
            throw std::runtime_error("cannot write the playfile");
        const std::string bytes = readBytes(file);
        FrameInfoClass reader;
        const auto both = lumi::bench::compare(
            rounds,
            [&] {
                if (!writer.WritePlayfileToDisk(file) || !reader.GetPlayfileFromDisk(file))
                    throw std::runtime_error("playfile write or read failed");
            },
            [&] {
                writeBytes(plain, bytes);
                // readBytes gives an empty string when the file cannot be opened, so comparing
                // sizes also catches a failed read.
                if (readBytes(plain).size() != bytes.size())
                    throw std::runtime_error("plain read failed");
            });
        // The baseline is empty because parsing has no plain counterpart here; only the path time
        // of this result is used.
        const auto parse = lumi::bench::compare(
            rounds, [&] { (void)lumi::PlayfileTextFile::read(bytes); }, [&] {});
        const std::string n = std::to_string(count);
        lumi::bench::report("playfile write+read, " + n + " frames, us per frame",
                            both.path * 1e6 / count, both.baseline * 1e6 / count, "us", 2.0);
        std::printf("%-58s %12.4g us per frame (%.0f %% of a write+read)\n",
                    ("  of which parsing, " + n + " frames").c_str(), parse.path * 1e6 / count,
                    100.0 * parse.path / both.path);
    }
    return 0;
}
