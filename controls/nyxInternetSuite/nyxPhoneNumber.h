#pragma once

// Ten-digit telephone number in three fields: (area) prefix-suffix. Its
// value is the digits without separators.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"

class QFrame;

namespace lumi {

class EntryField;

class nyxPhoneNumber : public QWidget {
    Q_OBJECT
  public:
    explicit nyxPhoneNumber(QWidget* parent = nullptr);

    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t v);
    bool Enabled() const { return isEnabled(); }
    void Enabled(bool v);
    QFont Font() const { return font_; }
    void Font(const QFont& f);
    bool BorderStyle() const { return border_; }
    void BorderStyle(bool v);

    // The three field texts joined, unchanged.
    std::string GetPhoneNumber() const;
    // Cuts the text by position into the fields (3, 3, rest) and pads them
    // with leading zeros; an over-long suffix stays as it is.
    void SetPhoneNumber(const std::string& theNumber);

    // The field's number. A field whose number does not fit 16 bits
    // leaves the remembered number and returns it.
    int16_t AreaCode();
    int16_t Prefix();
    int16_t Suffix();
    // Shows the number zero-padded; false (invalid argument) when its text
    // is longer than the field, which then keeps the unpadded text.
    [[nodiscard]] bool AreaCode(int16_t v);
    [[nodiscard]] bool Prefix(int16_t v);
    [[nodiscard]] bool Suffix(int16_t v);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override { return {150, 22}; }

  signals:
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    enum Field { kArea = 0, kPrefix = 1, kSuffix = 2 };
    void ApplyAppearance();
    bool PadFields();
    int16_t numberOf(Field f);
    bool setNumber(Field f, int16_t v, const char* name);
    bool onKey(Field f, QKeyEvent* e);
    void onChanged(Field f);
    void focusField(Field f);
    void layoutPieces();
    void showRemembered();

    QFrame* picBorderCon_;
    EntryField* txtP_[2];
    EntryField* txtDash_;
    EntryField* fields_[3];  // txtAreaCode, txtPrefix, txtSuffix

    uint32_t backColor_ = 0xFFFFFF;
    uint32_t foreColor_ = 0;
    QFont font_;
    bool border_ = true;
    int16_t numbers_[3] = {813, 555, 1212};
};

}  // namespace lumi
