#pragma once

// Opens a web or mail address with the desktop's default handler.

#include <functional>
#include <string>

namespace lumi {

class cHyperLink {
  public:
    // Opens `address` with the show-command number of the link. Tests replace
    // it; the default hands the address to the desktop (QDesktopServices),
    // which has no say over the window state, so the number is not used there.
    using Opener = std::function<void(const std::string& address, int showCommand)>;
    static void setOpener(Opener opener);  // an empty opener restores the default

    void URL(const std::string& address) { url_ = address; }
    // True sets the state's number for good (3, 2, 1); False changes nothing.
    void Maximized(bool on) {
        if (on) maximized_ = 3;
    }
    void Minimized(bool on) {
        if (on) minimized_ = 2;
    }
    void Normal(bool on) {
        if (on) normal_ = 1;
    }

    // The show command: the numbers set so far combined by OR.
    int showCommand() const { return maximized_ | minimized_ | normal_; }

    // Open the address, or "mailto:" + the address. Failures are not reported.
    void OpenURL() const;
    void Mail() const;

  private:
    std::string url_;
    int maximized_ = 0;
    int minimized_ = 0;
    int normal_ = 0;
};

}  // namespace lumi
