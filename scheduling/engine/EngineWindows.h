#pragma once

// The engine's windows over SchedulerEngine: the main window, the options,
// the master schedule, the event log and the tray menu. The windows keep no
// state of their own beyond what they show.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

namespace lumi {
class OtherStarts;
}

namespace lumi::engine {

class SchedulerEngine;

// The tray menu (frmMenu) and its icon; the icon exists only where the
// desktop has a tray.
class EngineTray : public QObject {
    Q_OBJECT

  public:
    explicit EngineTray(QObject* parent = nullptr);
    ~EngineTray() override;
    QMenu* menu() const { return menu_.get(); }
    QAction* access() const { return access_; }
    QAction* minimize() const { return minimize_; }
    QAction* disable() const { return disable_; }
    // The three icons: Normal ("Display Manager"), Transmitting, Error.
    void setIcon(int which, bool on);
    // The tool tip shown now ("" when no icon is on).
    QString toolTip() const;
    bool hasTray() const { return icon_ != nullptr; }
    // Exactly one of Access and Minimize is enabled.
    void windowShown(bool shown);

  private:
    void refresh();
    std::unique_ptr<QMenu> menu_;
    QAction* access_ = nullptr;
    QAction* minimize_ = nullptr;
    QAction* disable_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    bool on_[3] = {false, false, false};
};

class frmEventLogger : public QDialog {
    Q_OBJECT

  public:
    explicit frmEventLogger(QWidget* parent = nullptr);
    ~frmEventLogger() override;
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QListWidget* lstLog_;
    QPushButton* btnClear_;
    QPushButton* btnOK_;
    QPushButton* btnAutoRefresh_;
};

class frmSettings : public QDialog {
    Q_OBJECT

  public:
    frmSettings(SchedulerEngine& engine, QWidget* parent = nullptr);
    // Redraws the samples from the options as selected now.
    void drawSamples();

  private:
    void optCombine_Click(int index);
    void cmdOK_Click();
    SchedulerEngine& engine_;
    QCheckBox* chk_[4];
    QButtonGroup* combine_;
    QButtonGroup* start_;
    QLabel* samples_[2][13];
};

class frmMasterSchedule : public QDialog {
    Q_OBJECT

  public:
    frmMasterSchedule(SchedulerEngine& engine, QWidget* parent = nullptr);
    void FillGrid();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    SchedulerEngine& engine_;
    QComboBox* cmbActiveDisplay_;
    QTableWidget* grid_;
};

class frmManagerDisplay : public QMainWindow {
    Q_OBJECT

  public:
    frmManagerDisplay(SchedulerEngine& engine, EngineTray& tray, QWidget* parent = nullptr);
    ~frmManagerDisplay() override;
    void refresh();
    frmEventLogger& eventLog();
    // Shows a window of its own (not modal): master schedule, options.
    void showSchedule();
    void showSettings();
    // The engine ends: the window closes without asking.
    void engineEnds() { ending_ = true; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void unloadAll();
    bool ending_ = false;
    SchedulerEngine& engine_;
    EngineTray& tray_;
    QLabel* lblCompany_;
    QWidget* fraEventTimer_;
    QLabel* lblNow_;
    QLabel* lblNextTransmission_;
    QTimer clock_;
    QPointer<frmMasterSchedule> schedule_;
    QPointer<frmSettings> settings_;
    std::unique_ptr<frmEventLogger> log_;
};

// The program around the engine: windows, tray and the hooks between them.
class EngineProgram : public QObject {
    Q_OBJECT

  public:
    explicit EngineProgram(SchedulerEngine& engine, QObject* parent = nullptr);
    ~EngineProgram() override;
    // After a successful engine start: shows the main window as the settings say.
    void showAtStart();
    // "Access PC-Scheduler Engine": the main window shown in normal state.
    void OpenDM();
    // Another start of the engine asks at `socketPath` for this engine's window.
    bool listenForOtherStarts(const std::string& socketPath);
    frmManagerDisplay* mainWindow() const { return main_.get(); }
    EngineTray& tray() { return tray_; }

  private:
    frmManagerDisplay& ensureMain();
    SchedulerEngine& engine_;
    EngineTray tray_;
    std::unique_ptr<frmManagerDisplay> main_;
    OtherStarts* others_ = nullptr;
};

// The socket beside the single-instance lock at `lockPath`.
std::string otherStartsSocket(const std::string& lockPath);
// A second start: asks the running engine to show its window; false when
// none answered.
bool showRunningEngine(const std::string& socketPath);

}  // namespace lumi::engine
