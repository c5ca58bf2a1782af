// Registers (or with -u unregisters) the classes of component modules, as an
// installer does for each library it puts in place. A folder named on the
// command line stands for every component module in it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <cstdio>

#include "platform/com/ModuleRegistration.h"

namespace {

constexpr const char* kUsage =
    "usage: lumiregsvr [-u] (MODULE | FOLDER)...\n"
    "Registers the component classes of each module (a plug-in or control library),\n"
    "or of every component module in a folder; -u unregisters them.\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool unregister = args.removeAll(QStringLiteral("-u")) > 0;
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int failed = 0;
    auto report = [&](const QString& path, const lumi::com::RegistrationOutcome& out) {
        bool ok = out.result == lumi::com::RegistrationResult::Registered;
        std::fprintf(ok ? stdout : stderr, "%s: %s\n", qPrintable(path),
                     ok ? "done" : qPrintable(out.error));
        if (!ok) ++failed;
    };
    for (const QString& path : args) {
        if (QFileInfo(path).isDir()) {
            auto all = lumi::com::registerFolder(path, unregister, std::chrono::seconds(10));
            if (all.empty()) std::fprintf(stderr, "%s: no component module\n", qPrintable(path));
            for (const auto& one : all) report(one.path, one.outcome);
            continue;
        }
        report(path, lumi::com::runSelfRegistration(path, unregister, std::chrono::seconds(10)));
    }
    // The process ends either way; a registration still running ends with it.
    (void)lumi::com::waitForPendingRegistrations(std::chrono::seconds(1));
    return failed ? 1 : 0;
}
