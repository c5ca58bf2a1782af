#pragma once

// By-name faces of what the frame editor hands to plug-ins besides the
// playfile: the display record it edits for (read only) and the template box.

#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace lumi {

class DisplayDatabaseClass;
class classFontMaster;
class clsCustomFontMgr;

// The members plug-ins read of the display record, on its current display.
class DisplayRecordFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DisplayName READ DisplayName)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth)
    Q_PROPERTY(int DisplayHeight READ DisplayHeight)
    Q_PROPERTY(QString DisplayType READ DisplayType)
    Q_PROPERTY(QString ColorsSupported READ ColorsSupported)

  public:
    DisplayRecordFace(DisplayDatabaseClass& displays, QObject* parent);
    QString DisplayName() const;
    int DisplayWidth() const;
    int DisplayHeight() const;
    QString DisplayType() const;
    QString ColorsSupported() const;

  private:
    bool positioned() const;
    DisplayDatabaseClass& displays_;
};

// The window's custom font list by name.
class CustomFontListFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(int TotalEntries READ TotalEntries)
    Q_PROPERTY(int FontWidth READ FontWidth)
    Q_PROPERTY(int FontHeight READ FontHeight)

  public:
    CustomFontListFace(clsCustomFontMgr& fonts, QObject* parent) : QObject(parent), fonts_(fonts) {}
    int TotalEntries() const;
    int FontWidth() const;
    int FontHeight() const;
    // Entries from 1; outside the list an empty name and 0.
    Q_INVOKABLE QString ShortName(int i) const;
    Q_INVOKABLE QString FullName(int i) const;
    Q_INVOKABLE int Height(int i) const;
    Q_INVOKABLE int Width(int i) const;
    Q_INVOKABLE int FindFont(const QString& fileName);
    Q_INVOKABLE void StdFontSize(int fontNumber);

  private:
    bool inList(int i) const;
    clsCustomFontMgr& fonts_;
};

// The window's LED font engine by name: loading a font and measuring text.
class FontEngineFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FontWidth READ FontWidth)
    Q_PROPERTY(int FontHeight READ FontHeight)

  public:
    FontEngineFace(classFontMaster& engine, QObject* parent) : QObject(parent), engine_(engine) {}
    int FontWidth() const;
    int FontHeight() const;
    Q_INVOKABLE void LoadFontByNum(int fontNumber, int displayType);
    Q_INVOKABLE bool LoadFont(const QString& fileName);
    Q_INVOKABLE int LetterWidth(const QString& letter) const;
    Q_INVOKABLE int TextWidth(const QString& text) const;

  private:
    classFontMaster& engine_;
};

// A text box by name: its Text.
class TextBoxFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE Text)

  public:
    TextBoxFace(QLineEdit* box, QObject* parent) : QObject(parent), box_(box) {}
    QString Text() const { return box_ ? box_->text() : QString(); }
    void Text(const QString& text) {
        if (box_) box_->setText(text);
    }

  private:
    QPointer<QLineEdit> box_;
};

}  // namespace lumi
