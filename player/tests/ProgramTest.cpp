// The ZQX program's command line, its ready line and ready file, and the
// signing tool's key files and messages.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "player/tests/PlayerPeers.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::player {
namespace {

namespace fs = std::filesystem;

// The code stays -1 when the command could not be started or was ended by a signal, so it cannot
// be mistaken for an exit status.
struct CommandRun {
    int code = -1;
    std::string out;  // standard output and error
};

CommandRun runCommand(const std::string& line) {
    CommandRun r;
    // popen() passes on standard output alone; the redirection adds the error messages in the same
    // text. The pipe is read to its end before pclose(), so a long output cannot block the child.
    std::FILE* p = ::popen((line + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(ZqxProgram, HelpPrintsUsageAndSucceeds) {
    const CommandRun r = runCommand(std::string(ZQX_PROGRAM) + " --help");
    EXPECT_EQ(r.code, 0);
    // rfind() with position 0 can match at the very start only, which makes this a test for a
    // prefix.
    EXPECT_EQ(r.out.rfind("usage: ZQX", 0), 0u) << r.out;
    EXPECT_EQ(runCommand(std::string(ZQX_PROGRAM) + " --no-such-option").code, 2);
}

TEST(ZqxProgram, ReadyFileThatCannotBeWrittenIsAnError) {
    const fs::path folder = lumi::test::makeTempDir("zqxready");
    // The folders "no/such" do not exist, so the file cannot be created. The call returns because
    // the program ends by itself instead of going on to serve.
    const CommandRun r =
        runCommand(std::string(ZQX_PROGRAM) + " --headless --serial none --port 0 " +
                   "--bind 127.0.0.1 --folder " + folder.string() + " --ready-file " +
                   (folder / "no" / "such" / "ready").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("cannot write the ready file"), std::string::npos) << r.out;
}

TEST(ZqxProgram, ReadyLineNamesTheBusyPortOnceItListens) {
    // Hold a port, start the player on it, then let it go.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so bind() picks a free one and getsockname() below tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    const fs::path folder = lumi::test::makeTempDir("zqxbusy");
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::close(holder);
    });
    // The port is still held for about 1.5 seconds while the program starts, so it has to keep
    // trying until the other thread closes the holder.
    test::ZqxProcess zqx(folder, {"--port", std::to_string(port)});
    // The join comes before the assertion, because ASSERT_TRUE returns on failure and destroying a
    // joinable std::thread ends the whole test program.
    release.join();
    ASSERT_TRUE(zqx.ready());
    EXPECT_EQ(zqx.port(), port) << zqx.readyLine();
}

TEST(ZqxSign, SecretKeyIsPrivateAndNeverOverwritten) {
    const fs::path dir = lumi::test::makeTempDir("zqxsign");
    const std::string pub = (dir / "pub.key").string(), sec = (dir / "sec.key").string();
    ASSERT_EQ(runCommand(std::string(ZQX_SIGN) + " keygen " + pub + " " + sec).code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(sec.c_str(), &st), 0);
    // The mask keeps the nine permission bits: read and write for the owner, nothing for group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The contents are compared as well as the exit code, since a second keygen could report an
    // error after it had already replaced the key.
    const std::string before = test::fileOrEmpty(sec);
    const CommandRun again = runCommand(std::string(ZQX_SIGN) + " keygen " + pub + " " + sec);
    EXPECT_NE(again.code, 0);
    EXPECT_NE(again.out.find("exists"), std::string::npos) << again.out;
    EXPECT_EQ(test::fileOrEmpty(sec), before);
}

TEST(ZqxSign, VerifySaysWhyItFailed) {
    const fs::path dir = lumi::test::makeTempDir("zqxverify");
    const std::string pub = (dir / "pub.key").string(), sec = (dir / "sec.key").string();
    ASSERT_EQ(runCommand(std::string(ZQX_SIGN) + " keygen " + pub + " " + sec).code, 0);
    const std::string prog = (dir / "prog").string(), signedFile = (dir / "prog.sig").string();
    std::ofstream(prog) << "#!/bin/sh\necho hi\n";
    ASSERT_EQ(
        runCommand(std::string(ZQX_SIGN) + " sign " + sec + " " + prog + " " + signedFile).code, 0);
    const CommandRun good = runCommand(std::string(ZQX_SIGN) + " verify " + pub + " " + signedFile);
    EXPECT_EQ(good.code, 0) << good.out;

    // The plain program was left as it was by signing, so it serves as the unsigned input. Exit
    // code 1 is shared with the altered file below; the message tells the two cases apart.
    const CommandRun unsignedRun =
        runCommand(std::string(ZQX_SIGN) + " verify " + pub + " " + prog);
    EXPECT_EQ(unsignedRun.code, 1);
    EXPECT_NE(unsignedRun.out.find("not signed"), std::string::npos) << unsignedRun.out;

    std::string bytes = test::fileOrEmpty(signedFile);
    // Flipping one bit keeps the length and the rest of the file, so the tool still finds a
    // signature and reports a mismatch, not a missing signature.
    bytes[3] ^= 1;
    std::ofstream(signedFile, std::ios::binary | std::ios::trunc) << bytes;
    const CommandRun altered =
        runCommand(std::string(ZQX_SIGN) + " verify " + pub + " " + signedFile);
    EXPECT_EQ(altered.code, 1);
    EXPECT_NE(altered.out.find("does not match"), std::string::npos) << altered.out;
}

}  // namespace
}  // namespace lumi::player
