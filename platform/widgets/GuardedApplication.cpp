#include "platform/widgets/GuardedApplication.h"

#include <string>

#include "platform/Error.h"
#include "platform/widgets/FocusReport.h"

namespace lumi {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    installFocusReport(*this);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string where = "event handler";
        if (receiver) {
            where += std::string(" of ") + receiver->metaObject()->className();
            if (!receiver->objectName().isEmpty())
                where += " " + receiver->objectName().toStdString();
        }
        trappedVoid(where, [] { throw; });
        return false;
    }
}

}  // namespace lumi
