#pragma once

// The display information window "Display Information": a thin window over
// DisplayInfoReader. Reads the display on its first activation; "Get Sign
// Info" reads again (from the node typed in txtID); "Save to File" writes the
// report. Escape and the close box during a read cancel the read, wait for
// its end, then close; after a read they close.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QTabWidget;
class QTreeWidget;

namespace lumi {

class DisplayDatabaseClass;
class DisplayInfoReader;
class nyxDispTrans;

class dlgGetDisplayInfo : public QDialog {
    Q_OBJECT
  public:
    explicit dlgGetDisplayInfo(DisplayDatabaseClass& disp, QWidget* parent = nullptr);
    ~dlgGetDisplayInfo() override;

    // Set before showing: a complete read updates the record.
    bool UpdateDisplayData = false;

    DisplayInfoReader& reader() { return *reader_; }
    nyxDispTrans& control() { return *trans_; }
    // True once the first read has started.
    bool activated() const { return activated_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void build();
    void refresh();
    void firstRead();
    void runRead(bool fresh);
    void cmdOK_Click();
    void cmdSaveToFile_Click();
    // Escape and the close box: false keeps the window open.
    bool closeRequested();

    DisplayDatabaseClass& disp_;
    std::unique_ptr<nyxDispTrans> trans_;
    std::unique_ptr<DisplayInfoReader> reader_;
    bool activated_ = false;
    bool closeAfterRead_ = false;

    QTabWidget* tab_ = nullptr;
    QLabel* labels_[14] = {};
    QLabel* lblStatus_ = nullptr;
    QLabel* lblID_ = nullptr;
    QLabel* lblDirNum_ = nullptr;
    QLabel* lblPlayEntries_ = nullptr;
    QLineEdit* txtID_ = nullptr;
    QLineEdit* txtSerialNumber_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdGetSignInfo_ = nullptr;
    QPushButton* cmdSaveToFile_ = nullptr;
    QPushButton* cmdGetSerialNumber_ = nullptr;
    QPushButton* cmdSetSerialNumber_ = nullptr;
    QProgressBar* aniMorph_ = nullptr;
    QTreeWidget* lstvFiles_ = nullptr;
    QTreeWidget* lstvPlayorder_ = nullptr;
    QTreeWidget* lstvAdvancedDiagnostics_ = nullptr;
    std::size_t shownAdvanced_ = 0, shownFiles_ = 0, shownPlay_ = 0;
};

}  // namespace lumi
