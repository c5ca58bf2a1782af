/*
 * Declares a widget that wraps one entry field and its caption, with its look held in members. The
 * initial values below stand until a setter or ReadProperties replaces them, and ApplyAppearance
 * carries them over to the field.
 */
#pragma once

// One free-form telephone-number field under the caption "Phone Number:";
// its value is the text as typed, dial-string characters included.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

class QLabel;

namespace lumi {

class EntryField;

class nyxSimplePhone : public QWidget {
    Q_OBJECT
    Q_PROPERTY(std::string PhoneNumber READ PhoneNumber WRITE PhoneNumber)
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(uint32_t ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(bool BorderStyle READ BorderStyle WRITE BorderStyle)

  public:
    explicit nyxSimplePhone(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "e6822a94-0cc5-40c6-92a3-3578eca8aee5";

    // The property forwards to the invokable pair, so a change in GetPhoneNumber or SetPhoneNumber
    // reaches both ways of access.
    std::string PhoneNumber() const { return GetPhoneNumber(); }
    void PhoneNumber(const std::string& v) { SetPhoneNumber(v); }
    Q_INVOKABLE std::string GetPhoneNumber() const;
    // Puts the text into the field unfiltered.
    Q_INVOKABLE void SetPhoneNumber(const std::string& sPhoneNum);

    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t v);
    // The control's own state, also inside a disabled parent.
    bool Enabled() const { return enabled_; }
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
    // Needs the caption's final height, so it may run only after the caption has been sized.
    void layoutPieces();

    // Both children are created with this widget as parent, so Qt deletes them and no destructor
    // is needed.
    QLabel* lblPhoneNumber_;
    EntryField* txtSimpleNum_;
    uint32_t backColor_ = 0xFFFFFF;
    uint32_t foreColor_ = 0;
    QFont font_;
    bool border_ = true;
    // Kept apart from QWidget's flag because isEnabled() also turns false when a parent is
    // disabled.
    bool enabled_ = true;
};

}  // namespace lumi
