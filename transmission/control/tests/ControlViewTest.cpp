// The control's face on a host window, headless.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <cstdlib>

#include "tests/support/Screenshot.h"
#include "transmission/control/nyxDispTransView.h"

namespace lumi {
namespace {

TEST(ControlView, KeepsThePictureSizeWhateverTheHostAsks) {
    QWidget host;
    nyxDispTransView view(&host);
    // The host asks for 300 by 40, and the view must remain the square of its picture.
    view.resize(300, 40);
    EXPECT_EQ(view.size(), QSize(nyxDispTransView::kPictureSize, nyxDispTransView::kPictureSize));
    // The host finds the view under the object name nyxDispTrans, which the view sets itself.
    EXPECT_EQ(host.findChild<nyxDispTransView*>(QStringLiteral("nyxDispTrans")), &view);
    if (!test::screenshotFolder().isEmpty()) {
        view.show();
        QApplication::processEvents();
        test::saveScreenshot(view.grab().toImage().scaled(4 * view.width(), 4 * view.height()),
                             "control-face");
    }
}

TEST(ControlView, TheControlRaisesItsEventsAsSignals) {
    nyxDispTransView view;
    QSignalSpy status(&view.control(), &nyxDispTrans::Status);
    // The call fails with an empty name and reports it through Status exactly once. The spy is
    // attached first, or it would miss the signal.
    EXPECT_EQ(view.control().CreateBufferedFile("x"), "");
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(view.control().parent(), &view);
}

}  // namespace
}  // namespace lumi
