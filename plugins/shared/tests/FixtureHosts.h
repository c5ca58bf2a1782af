#pragma once

// Stand-ins for the windows that lend plug-ins a playfile: the playfile
// document and the frame editor, with the members plug-ins call by name.
// Add this header to the test program's sources (it is moc'ed).

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"

namespace lumi::test {

// The document: lends its playfile, records the rows marked and the
// refreshes; InsertRow inserts a frame before frame `insertAt` unless it
// refuses.
class FixtureDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* PlayfileFrameInformation READ PlayfileFrameInformation)

  public:
    explicit FixtureDocument(FrameInfoClass& playfile, QString display = {})
        : pf_(playfile), face_(playfile), display_(std::move(display)) {}
    QObject* PlayfileFrameInformation() { return &face_; }
    Q_INVOKABLE QString CurrentDisplay() { return display_; }
    Q_INVOKABLE void setdirty(int16_t iRow) { dirty.push_back(iRow); }
    Q_INVOKABLE void RefreshMe() { ++refreshed; }
    Q_INVOKABLE void InsertRow() {
        if (refuseInsert) return;
        pf_.CurrentFrame(insertAt);
        pf_.InsertFrame();
    }

    std::vector<int16_t> dirty;
    int refreshed = 0;
    bool refuseInsert = false;
    int16_t insertAt = 1;

  private:
    FrameInfoClass& pf_;
    FrameInfoObject face_;
    QString display_;
};

// The frame editor: lends its playfile and records the calls.
class FixtureEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* CurrentFrameInformation READ CurrentFrameInformation)
    Q_PROPERTY(bool SuppressSave READ SuppressSave WRITE SuppressSave)
    Q_PROPERTY(int16_t CurrentRow READ CurrentRow)

  public:
    explicit FixtureEditor(FrameInfoClass& playfile) : face_(playfile) {}
    QObject* CurrentFrameInformation() { return &face_; }
    bool SuppressSave() const { return suppress_; }
    void SuppressSave(bool on) { suppress_ = on; }
    int16_t CurrentRow() const { return 2; }
    Q_INVOKABLE void SaveCurrentFrameInfo() { calls.push_back("save"); }
    Q_INVOKABLE void ShowFrame(int16_t frame) {
        calls.push_back("show " + std::to_string(frame) + (suppress_ ? " suppressed" : ""));
    }
    std::vector<std::string> calls;

  private:
    FrameInfoObject face_;
    bool suppress_ = false;
};

}  // namespace lumi::test
