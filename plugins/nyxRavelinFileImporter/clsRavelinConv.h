#pragma once

// Picture-list projects (RVA) and movies without windows: reading a project,
// the frame-rate check, a movie of the listed pictures (FFmpeg's libraries)
// and a movie back to numbered BMP pictures with their project.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi::ravelin {

// The frame-rate box's check: the text as a 16-bit whole number (halves to
// even), or nullopt after "You must enter a value!", "Invalid value!" or
// "Can not be zero!" (also for rates below zero).
std::optional<int16_t> CheckFrameRate(const std::string& text);
// The frame's delay in milliseconds: 1000 x (1 / rate rounded to three decimals).
double FrameDelayMs(int16_t rate);

class clsRavelinConv {
  public:
    // The most pictures a project may list (the list and a frame's movie
    // frame count are 16-bit), and the most bytes a project file may hold.
    static constexpr size_t kMaxPictures = 32767;
    static constexpr size_t kMaxProjectBytes = kMaxPictures * 262;

    int16_t m_FrameRate = 10;

    // Entry 1.. of the file list; "" outside it.
    std::string RavelinFileNames(int16_t index) const;
    int16_t TotalRavelinFiles() const { return static_cast<int16_t>(files_.size()); }

    // A project (".RVA") is read, a movie (".AVI") becomes entry 1. A project
    // that is not a plain file, is larger than kMaxProjectBytes or lists more
    // than kMaxPictures pictures is refused with the reason in errorText().
    bool LoadFile(const std::string& sFile);
    // Writes the movie of the listed pictures at m_FrameRate, reading one
    // picture at a time; true only when this call wrote the file (the
    // message shows the error otherwise).
    bool ConvertToAVI(const std::string& sFileName);
    // Pictures "<base>01.bmp"... and "<base>.rva" in sOutPath.
    bool ConvertAVIToRVA(const std::string& sAVIFile, const std::string& sOutPath);

    const std::string& errorText() const { return error_; }

  private:
    bool readProject(const std::string& path);

    std::vector<std::string> files_{std::string()};
    std::string error_;
};

}  // namespace lumi::ravelin
