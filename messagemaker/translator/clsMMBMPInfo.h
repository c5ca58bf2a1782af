#pragma once

// One bitmap item of a command file: a bitmap file's name with the fields of
// its opening marker, placed (cropped or stretched) or scrolling. Fields are
// kept as the characters read and written back as they are.

#include <cstdint>
#include <optional>
#include <string>

namespace lumi {

class clsMMFrames;

class clsMMBMPInfo {
  public:
    const std::string& ScrollWidth() const { return m_scrollWidth; }
    void ScrollWidth(const std::string& v) { m_scrollWidth = v; }
    // MM_BMP_Quadrant value; no byte of a command file carries it.
    int32_t QuadrantLocation() const { return m_quadrant; }
    void QuadrantLocation(int32_t v) { m_quadrant = v; }
    // MM_BMP_DispMethod value: 1 crop and 2 stretch both write the placed form, 3 scrolls.
    int32_t DisplayMethod() const { return m_displayMethod; }
    void DisplayMethod(int32_t v) { m_displayMethod = v; }
    // The bitmap file's name as stored (usually a full, possibly Windows, path).
    const std::string& BitmapFile() const { return m_bitmapFile; }
    void BitmapFile(const std::string& v) { m_bitmapFile = v; }

    void SetToPoint(const std::string& X, const std::string& Y) { m_toX = X, m_toY = Y; }
    void GetToPoint(std::string& X, std::string& Y) const { X = m_toX, Y = m_toY; }
    void SetFromPoint(const std::string& X, const std::string& Y) { m_fromX = X, m_fromY = Y; }
    void GetFromPoint(std::string& X, std::string& Y) const { X = m_fromX, Y = m_fromY; }
    // Width and height of the placed form.
    void SetLength(const std::string& X, const std::string& Y) { m_lengthX = X, m_lengthY = Y; }
    void GetLength(std::string& X, std::string& Y) const { X = m_lengthX, Y = m_lengthY; }

    std::string GetCommandBytes() const;

    // The length fields read as numbers, in dots; nullopt when the field is
    // not a number (always for a scrolling bitmap) or leaves a 16-bit integer.
    [[nodiscard]] std::optional<int16_t> GetWidth() const;
    [[nodiscard]] std::optional<int16_t> GetHeight() const;

  private:
    friend class clsMMFrames;

    std::string m_scrollWidth;
    std::string m_bitmapFile;
    std::string m_fromX, m_fromY, m_toX, m_toY, m_lengthX, m_lengthY;
    int32_t m_quadrant = 0;
    int32_t m_displayMethod = 0;
    // Read at the end of a command string without its closing marker.
    bool m_unclosed = false;
};

}  // namespace lumi
