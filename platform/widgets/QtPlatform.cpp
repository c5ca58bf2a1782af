/*
 * Shows message and input boxes as Qt dialogs and translates between the runtime's style and
 * answer numbers and Qt's buttons. Both box functions take the same path: without a QApplication
 * they use the headless handler, on another thread they call themselves again on the window
 * thread, and there they open the dialog. Installing the platform also sets a hook that lets Qt
 * handle events during waits.
 */
#include "platform/widgets/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QThread>
#include <memory>

#include "platform/Wait.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {

using SB = QMessageBox::StandardButton;

// The buttons of each button set, in the order the runtime shows them.
std::vector<SB> buttonsOf(int style) {
    // The low three bits choose the button set; a value not listed gets OK alone.
    switch (style & 7) {
        case vbOKCancel:
            return {QMessageBox::Ok, QMessageBox::Cancel};
        case vbAbortRetryIgnore:
            return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
        case vbYesNoCancel:
            return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        case vbYesNo:
            return {QMessageBox::Yes, QMessageBox::No};
        case vbRetryCancel:
            return {QMessageBox::Retry, QMessageBox::Cancel};
        default:
            return {QMessageBox::Ok};
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void QtMessageBoxes::configure(QMessageBox& box, const std::string& prompt, int style,
                               const std::string& title) {
    box.setText(toQString(prompt));
    box.setWindowTitle(toQString(title));
    box.setIcon(iconOf(style));
    auto buttons = buttonsOf(style);
    QMessageBox::StandardButtons set;
    for (SB b : buttons) set |= b;
    box.setStandardButtons(set);
    // Bits 8 and 9 give the default button, counted from 0. The index is held to the last button:
    // 0x200 gives 2, which in a two-button set becomes 1.
    size_t which = static_cast<size_t>((style & 0x300) >> 8);
    box.setDefaultButton(buttons[std::min(which, buttons.size() - 1)]);
    // Escape answers Cancel where the set has one, OK for OK alone, and
    // nothing for Yes/No and Abort/Retry/Ignore, as the runtime's boxes do.
    for (SB b : buttons)
        if (b == QMessageBox::Cancel) box.setEscapeButton(b);
    if (buttons.size() == 1) box.setEscapeButton(buttons[0]);
}

// Cancel has no case of its own: it shares the default with any value not listed.
int QtMessageBoxes::answerOf(int standardButton) {
    switch (standardButton) {
        case QMessageBox::Ok:
            return vbOK;
        case QMessageBox::Abort:
            return vbAbort;
        case QMessageBox::Retry:
            return vbRetry;
        case QMessageBox::Ignore:
            return vbIgnore;
        case QMessageBox::Yes:
            return vbYes;
        case QMessageBox::No:
            return vbNo;
        default:
            return vbCancel;
    }
}

namespace {

// Dialogs live on the window thread: a box asked for on another thread is
// shown there while the asking thread waits.
QApplication* windowApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }
bool onWindowThread(QApplication* app) { return QThread::currentThread() == app->thread(); }

}  // namespace

int QtMessageBoxes::msgBox(const std::string& prompt, int style, const std::string& title) {
    QApplication* app = windowApp();
    if (!app) return HeadlessMessageBoxes().msgBox(prompt, style, title);
    // This check must come before the blocking call, which would deadlock if made on the window
    // thread itself.
    if (!onWindowThread(app)) {
        int result = defaultMsgBoxAnswer(style);
        // The lambda can use the caller's variables by reference because the caller stands still
        // until it has run. The window thread must be handling events and must not be waiting for
        // this thread, or neither goes on.
        QMetaObject::invokeMethod(
            app, [&] { result = msgBox(prompt, style, title); }, Qt::BlockingQueuedConnection);
        return result;
    }
    QMessageBox box(QApplication::activeWindow());
    configure(box, prompt, style, title);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) clicked = box.escapeButton();  // closed without a button
    // With neither button known, the answer is the style's default, the same value a call from
    // another thread starts with.
    if (!clicked) return defaultMsgBoxAnswer(style);
    return answerOf(box.standardButton(clicked));
}

std::optional<std::string> QtMessageBoxes::inputBox(const std::string& prompt,
                                                    const std::string& title,
                                                    const std::string& defaultText) {
    QApplication* app = windowApp();
    if (!app) return HeadlessMessageBoxes().inputBox(prompt, title, defaultText);
    if (!onWindowThread(app)) {
        // Starts as nullopt, so a call that never runs reads as cancelled.
        std::optional<std::string> result;
        QMetaObject::invokeMethod(
            app, [&] { result = inputBox(prompt, title, defaultText); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    bool ok = false;
    QString text =
        QInputDialog::getText(QApplication::activeWindow(), toQString(title), toQString(prompt),
                              QLineEdit::Normal, toQString(defaultText), &ok);
    // The flag tells Cancel from an empty entry: Cancel gives nullopt, OK on an empty box gives an
    // empty string.
    if (!ok) return std::nullopt;
    return fromQString(text);
}

void installQtPlatform() {
    setMessageBoxHandler(std::make_shared<QtMessageBoxes>());
    // Events handled here can run other window handlers in the middle of a wait, so code that
    // waits must expect its windows' state to change.
    setIdleHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

}  // namespace lumi
