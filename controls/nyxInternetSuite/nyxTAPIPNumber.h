#pragma once

// Telephone number for a modem dial-out: country code, area code and
// subscriber number under captions, a "Location:" list of dialling
// locations, and the telephony canonical form "+1 (813) 555-1212".

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

class QComboBox;
class QFrame;
class QLabel;

namespace lumi {

class EntryField;

class nyxTAPIPNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(int16_t Appearance READ Appearance WRITE Appearance)
    Q_PROPERTY(uint32_t LabelColor READ LabelColor WRITE LabelColor)
    Q_PROPERTY(uint32_t TextColor READ TextColor WRITE TextColor)
    Q_PROPERTY(uint32_t TextBackColor READ TextBackColor WRITE TextBackColor)
    Q_PROPERTY(uint32_t ControlBackColor READ ControlBackColor WRITE ControlBackColor)
    Q_PROPERTY(QFont LabelFont READ LabelFont WRITE LabelFont)
    Q_PROPERTY(QFont TextFont READ TextFont WRITE TextFont)
    Q_PROPERTY(uint32_t LAbelBackColor READ LAbelBackColor WRITE LAbelBackColor)
    Q_PROPERTY(int16_t BorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(int16_t LabelSpacing READ LabelSpacing WRITE LabelSpacing)
    Q_PROPERTY(std::string Location READ Location WRITE Location)

  public:
    explicit nyxTAPIPNumber(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "1c8572da-9ca4-4e73-8c69-03fae5a00a70";

    // Where the dialling locations come from; read once by every new
    // control. Without a source the list stays empty.
    using LocationSource = std::function<std::vector<std::string>()>;
    static void setLocationSource(LocationSource source);

    // The control's own state, also inside a disabled parent.
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    int16_t Appearance() const { return appearance_; }  // 0 flat, 1 three-dimensional
    void Appearance(int16_t v);
    uint32_t LabelColor() const { return labelColor_; }
    void LabelColor(uint32_t v);
    uint32_t TextColor() const { return textColor_; }
    void TextColor(uint32_t v);
    uint32_t TextBackColor() const { return textBackColor_; }
    void TextBackColor(uint32_t v);
    uint32_t ControlBackColor() const { return controlBackColor_; }
    void ControlBackColor(uint32_t v);
    QFont LabelFont() const { return labelFont_; }
    void LabelFont(const QFont& f);
    QFont TextFont() const { return textFont_; }
    void TextFont(const QFont& f);
    uint32_t LAbelBackColor() const { return labelBackColor_; }
    void LAbelBackColor(uint32_t v);
    int16_t BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void BorderStyle(int16_t v);
    // Distance of the fields below the captions, in caption heights; takes
    // effect at the next resize.
    int16_t LabelSpacing() const { return labelSpacing_; }
    void LabelSpacing(int16_t v);
    // The selected location's text; the let selects the first entry of
    // exactly that text and leaves the selection alone when none has it.
    std::string Location() const;
    void Location(const std::string& v);

    Q_INVOKABLE std::string GetTapiPhoneNumber() const;
    Q_INVOKABLE void SetTAPIPhoneNumber(const std::string& sPhoneNumber);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Columns of the three captions and fields for a panel inner width,
    // in the panel's units: left edges and widths of country code, area
    // code and subscriber number.
    struct Columns {
        int left[3];
        int width[3];
    };
    static Columns columnsFor(int innerWidth, int margin);

    QSize sizeHint() const override { return {340, 84}; }

  signals:
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void applyLabels();
    void applyFields();
    void applyPanel();
    void layoutPieces();

    QLabel* lblLocation_;
    QComboBox* cmbLocation_;
    QFrame* picInfoHolder_;
    QLabel* labels_[3];      // lblCountryCode, lblAreaCode, lblPhoneNumber
    EntryField* fields_[3];  // txtCountryCode, txtAreaCode, txtPhoneNumber

    int16_t appearance_ = 1;
    int16_t borderStyle_ = 0;
    int16_t labelSpacing_ = 1;
    uint32_t labelColor_ = 0xFF0000;
    uint32_t textColor_ = 0x80000008;
    uint32_t textBackColor_ = 0x80000005;
    uint32_t controlBackColor_ = 0x8000000F;
    uint32_t labelBackColor_ = 0x8000000F;
    QFont labelFont_, textFont_;
    bool enabled_ = true;
};

}  // namespace lumi
