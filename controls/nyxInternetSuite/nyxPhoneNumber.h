#pragma once

// Ten-digit telephone number in three fields: (area) prefix-suffix. Its
// value is the digits without separators.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

class QFrame;

namespace lumi {

class EntryField;

class nyxPhoneNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(uint32_t ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(bool BorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(int16_t Prefix READ Prefix)
    Q_PROPERTY(int16_t AreaCode READ AreaCode)
    Q_PROPERTY(int16_t Suffix READ Suffix)

  public:
    explicit nyxPhoneNumber(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "6cb3a941-c90b-4c91-bccf-bc45623cfe50";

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

    // The three field texts joined, unchanged.
    Q_INVOKABLE std::string GetPhoneNumber() const;
    // Cuts the text by position into the fields (3, 3, rest) and pads them
    // with leading zeros; an over-long suffix stays as it is.
    Q_INVOKABLE void SetPhoneNumber(const std::string& theNumber);

    // The field's number. A field whose number does not fit 16 bits
    // leaves the remembered number and returns it.
    int16_t AreaCode();
    int16_t Prefix();
    int16_t Suffix();
    // Shows the number zero-padded; false (invalid argument) when its text
    // is longer than the field, which then keeps the unpadded text.
    // By name the three are written through these.
    Q_INVOKABLE [[nodiscard]] bool AreaCode(int16_t v);
    Q_INVOKABLE [[nodiscard]] bool Prefix(int16_t v);
    Q_INVOKABLE [[nodiscard]] bool Suffix(int16_t v);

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
    bool enabled_ = true;
};

}  // namespace lumi
