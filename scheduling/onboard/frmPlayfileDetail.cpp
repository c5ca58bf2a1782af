/*
 * Builds a read-only text window and shows the report handed to setReport() in it. The constructor
 * makes all the widgets, so setReport() may be called before the window is shown.
 */
#include "scheduling/onboard/frmPlayfileDetail.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::onboard {

frmPlayfileDetail::frmPlayfileDetail(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPlayfileDetail");
    setWindowTitle("Playfile Detail");
    rtxtDetails_ = named(new QTextEdit(this), "rtxtDetails");
    rtxtDetails_->setReadOnly(true);
    // The report has fixed columns of text in view here: without wrapping and with a fixed-width
    // font, characters of one column stay under each other and long lines scroll sideways.
    rtxtDetails_->setLineWrapMode(QTextEdit::NoWrap);
    rtxtDetails_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtxtDetails_->setToolTip(
        "This is a quick overview of the contents of the playfile. NOT EDITABLE.");
    auto* ok = named(new QPushButton("OK", this), "cmdOK");
    QFont font("Arial", 10);
    font.setBold(true);
    ok->setFont(font);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtxtDetails_, 1);
    layout->addLayout(buttons);
    resize(760, 420);
}

// Replaces the whole text; as plain text, characters such as < in a report are shown and not read
// as markup.
void frmPlayfileDetail::setReport(const std::string& text) {
    rtxtDetails_->setPlainText(toQString(text));
}

}  // namespace lumi::onboard
