#pragma once

// A file interpreter that does nothing: callers use clsMMFrames instead.

#include <memory>
#include <string>

namespace lumi {

class clsMMFrames;

class clsMMFileInterpreter {
  public:
    void SaveFrameInfo(const std::string&) {}
    // Always null.
    std::shared_ptr<clsMMFrames> ParseFile(const std::string&) { return nullptr; }
};

}  // namespace lumi
