#pragma once

// A time of day in hour, minute, optional second and (12-hour mode) AM/PM
// fields with an up-down spinner that steps the field last focused. Digits
// are never typed; A and P set the designator.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "controls/nyxInternetSuite/TimeFields.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

class QFrame;

namespace lumi {

class EntryField;
class UpDown;

class nyxTimeAdjust : public QWidget {
    Q_OBJECT
    Q_PROPERTY(std::string Time READ Time)
    Q_PROPERTY(int16_t Appearance READ Appearance WRITE Appearance)
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(uint32_t ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(bool MilitaryTime READ MilitaryTime WRITE MilitaryTime)
    Q_PROPERTY(bool ShowSecond READ ShowSecond WRITE ShowSecond)

  public:
    explicit nyxTimeAdjust(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "7b1c76cc-5d06-4b35-ae99-1b06fdfec5b4";

    // "hh:mm[:ss][ AM|PM]" from the fields as they stand.
    std::string Time() const;
    // Fills the fields from a time text and lays the control out again; an
    // empty text changes nothing. False (type mismatch) when the text is no
    // time; the fields then stay.
    // By name the time is written through this.
    Q_INVOKABLE [[nodiscard]] bool Time(const std::string& v);

    int16_t Appearance() const { return appearance_; }  // 0 flat, 1 three-dimensional
    void Appearance(int16_t v);
    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t v);
    QFont Font() const { return font_; }
    void Font(const QFont& f);
    bool MilitaryTime() const { return military_; }
    void MilitaryTime(bool v);
    bool ShowSecond() const { return showSecond_; }
    void ShowSecond(bool v);

    // The field the spinner steps: 0 hour, 1 minute, 2 second, 3 designator.
    int currentField() const { return current_; }

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override { return {200, 24}; }

  signals:
    void Change();
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void layoutPieces();
    void applyLook();
    void onSpin(int v);
    TimeTexts texts() const;
    EntryField* field(int i) const;

    QFrame* picTimeHolder_;
    EntryField* txtHour_;
    EntryField* txtMinute_;
    EntryField* txtSecond_;
    EntryField* txtAMPM_;
    EntryField* txtColon_[3];
    UpDown* udClock_;

    bool military_ = false;
    bool showSecond_ = false;
    int current_ = kHourField;
    bool busy_ = false;
    int16_t appearance_ = 1;
    uint32_t backColor_ = 0x80000005;
    uint32_t foreColor_ = 0x80000008;
    QFont font_;
};

}  // namespace lumi
