#pragma once

// A command-file header. Command files have none: the class keeps its
// properties and writes and strips nothing.

#include <cstdint>
#include <string>

namespace lumi {

class clsMMHeader {
  public:
    const std::string& Comments() const { return m_comments; }
    void Comments(const std::string& v) { m_comments = v; }
    const std::string& Author() const { return m_author; }
    void Author(const std::string& v) { m_author = v; }
    int32_t VersionRevision() const { return m_revision; }
    void VersionRevision(int32_t v) { m_revision = v; }
    int32_t VersionMinor() const { return m_minor; }
    void VersionMinor(int32_t v) { m_minor = v; }
    int32_t VersionMajor() const { return m_major; }
    void VersionMajor(int32_t v) { m_major = v; }
    const std::string& Constructor() const { return m_constructor; }
    void Constructor(const std::string& v) { m_constructor = v; }

    // Always empty.
    std::string GetHeaderBytes() const { return {}; }
    // Always false; `bBytes` stays unchanged.
    bool StripAndValidateHeader(std::string& bBytes) const {
        (void)bBytes;
        return false;
    }

  private:
    std::string m_comments, m_author, m_constructor;
    int32_t m_revision = 0, m_minor = 0, m_major = 0;
};

}  // namespace lumi
