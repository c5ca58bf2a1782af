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
#include "platform/qt/QtText.h"

class QFrame;

namespace lumi {

class EntryField;

class nyxIPBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int16_t Appearance READ Appearance WRITE Appearance)
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(uint32_t ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(std::string IPText READ IPText WRITE IPText)
    Q_PROPERTY(bool BorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(bool ShowFQDN READ ShowFQDN WRITE ShowFQDN)

  public:
    explicit nyxIPBox(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "78a4eb13-a2d5-4bdf-ac81-39c9fbe73a39";

    // The address as shown: the host name, or the four fields joined by "."
    // as they stand. It becomes the remembered address.
    Q_INVOKABLE std::string GetIPAddress();
    // A text of four numeric parts fills the fields (clamped to 0..255) and
    // selects address mode; any other text goes to the host-name field.
    Q_INVOKABLE void SetIPAddress(const std::string& theIP);

    int16_t Appearance() const { return appearance_; }
    void Appearance(int16_t v);
    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t v);
    QFont Font() const { return font_; }
    void Font(const QFont& f);
    // The control's own state, also inside a disabled parent.
    bool Enabled() const { return enabled_; }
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
    bool enabled_ = true;
    int autoMovedTo_ = -1;  // the field the caret last moved to by itself
};

}  // namespace lumi
