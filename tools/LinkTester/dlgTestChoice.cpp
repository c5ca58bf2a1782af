/*
 * Shows two large buttons, one for each test panel. A click creates the panel on the stack with
 * this dialog as parent, and showPanel() gives it to the optional hook and then blocks in exec()
 * until it closes.
 */
#include "tools/LinkTester/dlgTestChoice.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "tools/LinkTester/frmDisplayTester.h"
#include "tools/LinkTester/frmTest2.h"

namespace lumi::linktester {

dlgTestChoice::dlgTestChoice(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgTestChoice");
    setWindowTitle("Tester Choice");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* l = new QHBoxLayout(this);
    auto* one = new QPushButton("Show Test Panel 1");
    one->setObjectName("cmdTestPanel1");
    auto* two = new QPushButton("Show Test Panel 2");
    two->setObjectName("cmdTestPanel2");
    for (auto* b : {one, two}) {
        b->setMinimumSize(180, 90);
        b->setAutoDefault(false);
        l->addWidget(b);
    }
    connect(one, &QPushButton::clicked, this, [this] {
        // The panel is destroyed when this handler returns, so no input carries over to the next
        // click.
        frmDisplayTester panel(this);
        showPanel(panel);
    });
    connect(two, &QPushButton::clicked, this, [this] {
        frmTest2 panel(this);
        showPanel(panel);
    });
}

void dlgTestChoice::showPanel(PanelWindow& panel) {
    // Calling an empty std::function throws, hence the test.
    if (hook_) hook_(panel);
    panel.exec();
}

}  // namespace lumi::linktester
