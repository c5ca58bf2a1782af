#pragma once

// The about box every program and plug-in shows: title, version, build, a
// description, the installation's work order and company line (both from the
// private-label texts), and a button that starts the system-information
// program named in the registry.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ProgramVersion.h"
#include "platform/clsDynamicLabeling.h"

class QLabel;
class QPushButton;

namespace lumi {

class RegistryStore;

// What a program puts in its about box. An empty `build` leaves the build
// line empty; `companyAfterDescription` appends the company name to the
// description (the plug-ins' boxes do).
struct AboutInfo {
    std::string caption = "About LumiCue";
    std::string title = "LumiCue 4.0";
    std::string version;
    std::string build;
    std::string description;
    bool companyAfterDescription = false;
};

// The editor's box: "LumiCue 4.0", "Version 4.0.1", "Build 4.0.1 (001)".
AboutInfo editorAboutInfo(const ProgramVersion& version = kSuiteVersion);
// A library's box: caption "About " + title, "Version " + major.minor, the
// description followed by the company name.
AboutInfo libraryAboutInfo(const std::string& title, const std::string& description,
                           const ProgramVersion& version = kSuiteVersion);

class frmAbout : public QDialog {
  public:
    explicit frmAbout(AboutInfo info = editorAboutInfo(), QWidget* parent = nullptr);
    // Reads the private-label texts and the system-information paths from
    // `store` instead of the process-wide registry (tests).
    frmAbout(AboutInfo info, RegistryStore& store, QWidget* parent = nullptr);
    ~frmAbout() override;

    // Finds the system-information program through the registry and starts it
    // without waiting; every failure shows "System Information Is Unavailable
    // At This Time".
    void StartSysInfo();

    // The text value SubKeyRef of KeyName under KeyRoot into KeyVal: True when
    // read (a value of another type than text reads as ""), False (KeyVal
    // empty) when the key or value is missing or longer than 1024 bytes.
    bool GetKeyValue(uint32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal);

  private:
    void build(const AboutInfo& info);
    RegistryStore& registry() const;

    RegistryStore* store_ = nullptr;
    std::unique_ptr<clsDynamicLabeling> labels_;
};

}  // namespace lumi
