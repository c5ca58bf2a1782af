#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/widgets/HeldClose.h"

namespace lumi {
namespace {

// A child window of a multiple-document frame, deleted when it closes, that
// refuses every close while one of its handlers runs, as its closeEvent does.
struct Document : QWidget {
    Document() : held([this] { parentWidget()->close(); }) {}
    void closeEvent(QCloseEvent* event) override {
        if (held.busy()) {
            event->ignore();
            held.close();
            return;
        }
        ++closes;
        event->accept();
    }
    // A handler that shows a box: its own event loop, in which `during` runs
    // (a queued close, say); then the handler goes on with the window.
    void handler(const std::function<void()>& during) {
        const HeldClose::Running running(held);
        QEventLoop box;
        QTimer::singleShot(0, &box, [&] {
            during();
            // The deletions the box's loop would do run before it ends.
            QTimer::singleShot(0, &box, &QEventLoop::quit);
        });
        box.exec();
        touched = objectName();  // the window itself, after the box
    }
    HeldClose held;
    int closes = 0;
    QString touched;
};

struct Frame {
    QMdiArea area;
    QPointer<Document> doc = new Document;
    QPointer<QMdiSubWindow> sub = area.addSubWindow(doc);
    Frame() {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        doc->setObjectName(QStringLiteral("doc"));
        area.show();
        sub->show();
    }
};

void letDeferredDeletesRun() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The ways a close reaches a window while its handler's box is up: each is
// held until the handler has returned, and then done once.
TEST(HeldClose, AWindowOutlivesItsHandlerAndClosesAfterIt) {
    const struct {
        const char* name;
        std::function<void(Frame&)> close;
    } cases[] = {
        {"queued close of the frame",
         [](Frame& f) { QMetaObject::invokeMethod(f.sub, "close", Qt::QueuedConnection); }},
        {"the frame's close box", [](Frame& f) { f.sub->close(); }},
        {"the held close itself", [](Frame& f) { f.doc->held.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.doc->handler([&] { c.close(f); });
        ASSERT_FALSE(f.doc.isNull()) << "deleted under its handler";
        EXPECT_EQ(f.doc->touched, "doc");
        EXPECT_FALSE(f.doc->held.busy());
        EXPECT_FALSE(f.doc->held.held());
        EXPECT_EQ(f.doc->closes, 1) << "closed once the handler returned";
        letDeferredDeletesRun();
        EXPECT_TRUE(f.sub.isNull());
        EXPECT_TRUE(f.doc.isNull());
    }
}

// Handlers inside handlers: the close waits for the outermost.
TEST(HeldClose, NestedHandlersCloseAfterTheOutermost) {
    Frame f;
    {
        const HeldClose::Running outer(f.doc->held);
        f.doc->handler([&] { f.sub->close(); });
        EXPECT_TRUE(f.doc->held.held());
        EXPECT_EQ(f.doc->closes, 0);
        letDeferredDeletesRun();
        ASSERT_FALSE(f.doc.isNull());
    }
    EXPECT_EQ(f.doc->closes, 1);
    letDeferredDeletesRun();
    EXPECT_TRUE(f.doc.isNull());
}

// Without a handler running, a close is done at once.
TEST(HeldClose, AnIdleWindowClosesAtOnce) {
    Frame f;
    f.doc->held.close();
    EXPECT_EQ(f.doc->closes, 1);
    EXPECT_FALSE(f.sub->isVisible());
    letDeferredDeletesRun();
    EXPECT_TRUE(f.doc.isNull());
}

}  // namespace
}  // namespace lumi
