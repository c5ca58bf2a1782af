#include "scheduling/onboard/PlayfileReport.h"

#include "core/controldata/RichTextBoxData.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/ViewInterfaces.h"

namespace lumi::onboard {

namespace {

// A report box kept in memory; the font is the viewer's business.
class MemoryReportBox : public IReportBox {
  public:
    std::string Text() const override { return data_.Text(); }
    void Text(const std::string& text) override { data_.Text(text); }
    std::string TextRTF() const override { return data_.TextRTF(); }
    void TextRTF(const std::string& rtf) override { data_.TextRTF(rtf); }
    int SelStart() const override { return data_.SelStart(); }
    void SelStart(int start) override { data_.SelStart(start); }
    int SelLength() const override { return data_.SelLength(); }
    void SelLength(int length) override { data_.SelLength(length); }
    std::string SelText() const override { return data_.SelText(); }
    void SelText(const std::string& text) override { data_.SelText(text); }
    void SelColor(uint32_t color) override { data_.SelColor(color); }
    void SelAlignment(int alignment) override { data_.SelAlignment(alignment); }
    void FontName(const std::string&) override {}
    void FontSize(double) override {}

  private:
    RichTextBoxData data_;
};

}  // namespace

bool playfileReport(const std::string& path, std::string& text) {
    FrameInfoClass playfile;
    if (!playfile.GetPlayfileFromDisk(path)) return false;
    MemoryReportBox box;
    playfile.FillRichTextBoxWithGridInfo(box, true);
    text = box.Text();
    return true;
}

}  // namespace lumi::onboard
