#pragma once

// Entry field for a display's network address: four number fields of an
// IPv4 address, or one free-text field for a host name (ShowFQDN). The
// control does no network work.

#include <QFont>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "platform/PropertyBag.h"

class QFrame;

namespace lumi {

class EntryField;

class nyxIPBox : public QWidget {
    Q_OBJECT
  public:
    explicit nyxIPBox(QWidget* parent = nullptr);

    // The address as shown: the host name, or the four fields joined by "."
    // as they stand. It becomes the remembered address.
    std::string GetIPAddress();
    // A text of four numeric parts fills the fields (clamped to 0..255) and
    // selects address mode; any other text goes to the host-name field.
    void SetIPAddress(const std::string& theIP);

    int16_t Appearance() const { return appearance_; }
    void Appearance(int16_t v);
    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t v);
    QFont Font() const { return font_; }
    void Font(const QFont& f);
    bool Enabled() const { return isEnabled(); }
    void Enabled(bool v);
    std::string IPText() { return GetIPAddress(); }
    void IPText(const std::string& v) { SetIPAddress(v); }
    bool BorderStyle() const { return borderStyle_; }
    void BorderStyle(bool v);
    bool ShowFQDN() const { return showFQDN_; }
    void ShowFQDN(bool v);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override { return {150, 22}; }

  signals:
    void FQDNChanged();
    // The container's notice that a saved property changed.
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void UpdateEntryMode();
    void ApplyAppearance();
    void CopyOctetsToHostName();
    void onFieldChanged(int i);
    bool onFieldKey(int i, QKeyEvent* e);
    void focusField(int i);
    std::array<std::string, 4> octets() const;
    void layoutPieces();

    QFrame* picInfoHolder_;
    std::array<EntryField*, 4> txtIpBox_{};
    std::array<EntryField*, 3> txtPeriod_{};
    EntryField* txtFQDN_;

    bool showFQDN_ = false;
    int16_t appearance_ = 0;
    uint32_t backColor_ = 0xFFFFFF;
    uint32_t foreColor_ = 0;
    QFont font_;
    bool borderStyle_ = true;
    std::string remembered_;
    int autoMovedTo_ = -1;  // the field the caret last moved to by itself
};

}  // namespace lumi
