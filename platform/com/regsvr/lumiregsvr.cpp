// Registers (or with -u unregisters) the classes of component modules, as an
// installer does for each library it puts in place.
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>

#include "platform/com/ModuleRegistration.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool unregister = args.removeAll(QStringLiteral("-u")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: lumiregsvr [-u] module...\n");
        return 2;
    }
    int failed = 0;
    for (const QString& path : args) {
        auto out = lumi::com::runSelfRegistration(path, unregister, std::chrono::seconds(10));
        bool ok = out.result == lumi::com::RegistrationResult::Registered;
        std::fprintf(ok ? stdout : stderr, "%s: %s\n", qPrintable(path),
                     ok ? "done" : qPrintable(out.error));
        if (!ok) ++failed;
    }
    // The process ends either way; a registration still running ends with it.
    (void)lumi::com::waitForPendingRegistrations(std::chrono::seconds(1));
    return failed ? 1 : 0;
}
