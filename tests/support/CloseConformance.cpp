/*
 * Closes a dialog in each way a user can and compares what is left behind. Each attempt opens a
 * fresh window, so no attempt sees the state of another, and yields whether it is still open, its
 * effects and the questions asked. One way serves as the reference and the others must match it as
 * text.
 */
#include "tests/support/CloseConformance.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include "platform/MessageBox.h"
#include "tests/support/Screenshot.h"

namespace lumi::test {

namespace {

const char* wayName(CloseWay way) {
    switch (way) {
        case CloseWay::Escape:
            return "Escape";
        case CloseWay::CloseBox:
            return "the close box";
        case CloseWay::Cancel:
            return "Cancel";
    }
    return "";
}

// Puts the whole outcome in one line, so a single comparison covers all three parts and a failure
// prints them: "closed; effects: none; questions: [Save changes?]".
std::string describe(const CloseOutcome& o) {
    std::string text = o.stillOpen ? "open" : "closed";
    text += "; effects: " + o.effects + "; questions:";
    for (const std::string& q : o.questions) text += " [" + q + "]";
    return text;
}

}  // namespace

CloseOutcome closeBy(const CloseCase& c, CloseWay way) {
    // Set up before the window opens, so that a message box raised during opening is answered too.
    ScopedScriptedMessageBoxes boxes;
    CloseOutcome outcome;
    {
        // The inner block gives up this share of the window before cleanUp runs.
        std::shared_ptr<QDialog> window = c.open();
        bool closed = false;
        const std::function<void()> closeNow = [&] {
            // whileRunning may call this more than once, for instance from a repeated callback;
            // only the first call closes.
            if (closed) return;
            closed = true;
            if (way == CloseWay::Cancel || (way == CloseWay::CloseBox && c.cancel.empty()))
                (void)saveScreenshot(*window, QString::fromStdString("closing-" + c.name));
            // Drops the questions asked while opening or working, so that only those caused by
            // closing are reported.
            boxes->clear();
            switch (way) {
                case CloseWay::Escape: {
                    // The key goes to the focused control, as from a keyboard, and reaches the
                    // dialog only if that control leaves it unhandled.
                    QWidget* target = window->focusWidget();
                    QTest::keyClick(target ? target : window.get(), Qt::Key_Escape);
                    break;
                }
                case CloseWay::CloseBox:
                    // A widget has a QWindow only once its native window exists; without one the
                    // widget is closed directly.
                    if (QWindow* handle = window->windowHandle()) {
                        handle->close();
                    } else {
                        window->close();
                    }
                    break;
                case CloseWay::Cancel: {
                    auto* button =
                        window->findChild<QAbstractButton*>(QString::fromStdString(c.cancel));
                    if (!button) {
                        ADD_FAILURE() << c.name << ": no button " << c.cancel;
                    } else {
                        button->click();
                    }
                    break;
                }
            }
            // Handles events that the closing posted before the visibility is read.
            QCoreApplication::processEvents();
            outcome.stillOpen = window->isVisible();
        };
        if (c.whileRunning) {
            c.whileRunning(*window, closeNow);
            // Without this failure, a whileRunning that never calls closeNow would report a window
            // nobody tried to close.
            if (!closed) ADD_FAILURE() << c.name << ": the work ended before it was closed";
        } else {
            window->show();
            QCoreApplication::processEvents();
            closeNow();
        }
        // Read while the window still exists, since the callback is handed the window itself.
        outcome.effects = c.effects(*window);
        for (const auto& shown : boxes->shown()) outcome.questions.push_back(shown.prompt);
    }
    if (c.cleanUp) c.cleanUp();
    return outcome;
}

void expectOneWayOut(const CloseCase& c) {
    // Cancel is the reference where there is one, else the close box.
    const CloseWay reference = c.cancel.empty() ? CloseWay::CloseBox : CloseWay::Cancel;
    const CloseOutcome referenceOutcome = closeBy(c, reference);
    if (!c.expected.empty()) {
        EXPECT_EQ(referenceOutcome.effects, c.expected) << c.name << ": " << wayName(reference);
    }
    const std::string expected = describe(referenceOutcome);
    // Such a close box cannot match a reference that closes the window, so it is judged here by
    // its own rule and left out of the loop below.
    if (c.closeBoxDoesNothing) {
        const CloseOutcome byBox = closeBy(c, CloseWay::CloseBox);
        EXPECT_TRUE(byBox.stillOpen) << c.name << ": the close box closed it";
        EXPECT_TRUE(byBox.questions.empty()) << c.name << ": " << describe(byBox);
        if (!c.expected.empty()) {
            EXPECT_EQ(byBox.effects, c.expected) << c.name;
        }
    }
    for (CloseWay way : {CloseWay::Escape, CloseWay::CloseBox}) {
        // With a Cancel button both ways are compared; without one the close box is already the
        // reference and only Escape is left.
        if (way == reference || (way == CloseWay::CloseBox && c.closeBoxDoesNothing)) continue;
        EXPECT_EQ(describe(closeBy(c, way)), expected)
            << c.name << ": " << wayName(way) << " differs from " << wayName(reference);
    }
}

}  // namespace lumi::test
