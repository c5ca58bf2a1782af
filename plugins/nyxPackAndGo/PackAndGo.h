#pragma once

// Pack and go without windows: the space a playfile and its files take, the
// free space of a destination, the wizard's page rules and the copy of a
// playfile with every file its frames use into one folder, with a copy of
// the playfile that names the copied files.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace lumi {

class FrameInfoClass;

namespace packgo {

// Bytes in whole KB, rounded to the nearest.
int32_t roundKB(uintmax_t bytes);
// KB available on the volume that holds `path`; 0 when it cannot be found out.
int32_t GetFreeSpaceKB(const std::string& path);
// "12,345" (thousands separators, at least one digit).
std::string formatKB(int32_t kb);
// The folder that "A:\ drive" stands for: the first mounted removable
// medium; empty when there is none.
std::string floppyFolder();
// KB that the playfile file, its pictures, movies, command files and the
// pictures these name take; 0 when the playfile cannot be read.
int32_t ComputeSpaceNeeded(const std::string& playfile);

// The copy of dlgCopyPF. Messages and Retry/Cancel questions go through
// MsgBox; `status` hears every status text.
class PlayfileCopier {
  public:
    PlayfileCopier(std::string sPFName, std::string sPath,
                   std::function<void(const std::string&)> status = {});
    // True when every file was copied and the playfile copy written; shows
    // the success or failure message.
    bool Run();
    const std::string& sNewPath() const { return sNewPath_; }

  private:
    enum class Outcome { Success, Retry, Cancel };
    // Copies `source` into the destination folder and gives back the stored
    // name of the copy in `copied`.
    Outcome copyIntoDestination(const std::string& source, std::string& copied);
    Outcome CopyOneFile(const std::string& source, const std::string& destination);
    // The copy's name: the file-name part, or the first free "name_n.ext"
    // when a file of other bytes has that name (packed by this run, lying at
    // the destination as a file of the playfile, or already there).
    std::string destinationFor(const std::string& source);
    // Every file of the playfile (and of its command files) that already lies
    // at its destination keeps its name: other files of that name get their own.
    void reserveFilesInPlace(FrameInfoClass& pf);
    Outcome MoveCMDDependentFile(const std::string& commandFile);
    void status(const std::string& text) {
        if (status_) status_(text);
    }

    std::string sPFName_;
    std::string sNewPath_;
    std::function<void(const std::string&)> status_;
    // Names packed or reserved by this run (lower case) -> the local source path.
    std::map<std::string, std::string> packed_;
};

// The four pages of the wizard: which may be entered, the buttons and texts.
class PackWizard {
  public:
    static constexpr int kPages = 4;

    PackWizard();

    int page() const { return page_; }
    bool IsPageComplete(int n) const;
    bool backEnabled() const { return page_ > 1; }
    bool nextEnabled() const { return page_ < kPages && IsPageComplete(page_ + 1); }
    bool finishEnabled() const { return IsPageComplete(kPages); }

    void cmdNext_Click();
    void cmdBack_Click();
    // A click on a node (1..4, 0 for none): false (a beep) when it may not be entered.
    bool NodeClick(int node);

    // Destination: "A:\ drive" or "Choose destination:".
    bool optFloppy() const { return optFloppy_; }
    void optFloppy_Click();
    void optChoose_Click();
    // The browsed playfile (empty when cancelled); false when it cannot be read.
    bool PlayfileChosen(const std::string& path);
    // The browsed destination folder (empty when cancelled).
    void DestinationChosen(const std::string& folder);

    const std::string& txtPlayfile() const { return playfile_; }
    const std::string& txtDestination() const { return destination_; }
    int32_t freeSpace() const { return freeKB_; }
    int32_t spaceNeeded() const { return neededKB_; }
    const std::string& lblNeeded() const { return lblNeeded_; }
    const std::string& lblAvailable() const { return lblAvailable_; }
    // The finish page's copy line.
    std::string copyLine() const;
    // The folder the files go to on Finish ("A:\ drive": the removable medium).
    std::string destinationFolder() const;

  private:
    void ShowFreeSpace(const std::string& path, bool floppy);

    int page_ = 1;
    bool optFloppy_ = true;
    std::string playfile_;
    std::string destination_;
    int32_t freeKB_ = 0;
    int32_t neededKB_ = 0;
    std::string lblNeeded_ = "Free space needed :";
    std::string lblAvailable_ = "Free space available: unknown";
};

}  // namespace packgo
}  // namespace lumi
