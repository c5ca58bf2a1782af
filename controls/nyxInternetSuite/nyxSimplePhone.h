#pragma once

// One free-form telephone-number field under the caption "Phone Number:";
// its value is the text as typed, dial-string characters included.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"

class QLabel;

namespace lumi {

class EntryField;

class nyxSimplePhone : public QWidget {
    Q_OBJECT
  public:
    explicit nyxSimplePhone(QWidget* parent = nullptr);

    std::string PhoneNumber() const { return GetPhoneNumber(); }
    void PhoneNumber(const std::string& v) { SetPhoneNumber(v); }
    std::string GetPhoneNumber() const;
    // Puts the text into the field unfiltered.
    void SetPhoneNumber(const std::string& sPhoneNum);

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

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override { return {160, 44}; }

  signals:
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    void ApplyAppearance();
    void layoutPieces();

    QLabel* lblPhoneNumber_;
    EntryField* txtSimpleNum_;
    uint32_t backColor_ = 0xFFFFFF;
    uint32_t foreColor_ = 0;
    QFont font_;
    bool border_ = true;
};

}  // namespace lumi
