/*
 * Carries one schedule request between the caller, the entry dialog and the registration step.
 * Each field is a plain public member and also a Qt property bound with MEMBER, so C++ code
 * assigns it directly while other components read and write it by name through the meta-object.
 * The properties declare no NOTIFY signal, so a change is not announced and a reader has to fetch
 * the value again.
 */
#pragma once

// The schedule editor's public request records: a schedule header and a
// playfile item, all public fields, reachable by name from other components.

#include <QObject>
#include <cstdint>
#include <string>

#include "platform/qt/QtText.h"

namespace lumi::pcsched {

// A QObject cannot be copied, so a header is handed on by pointer or reference and its users share
// the one instance. A new field needs both a member and a Q_PROPERTY line, or it cannot be reached
// by name.
class clsHeaderType : public QObject {
    Q_OBJECT
    Q_PROPERTY(int16_t FrameCount MEMBER FrameCount)
    Q_PROPERTY(int16_t Reoccurrence_Code MEMBER Reoccurrence_Code)
    Q_PROPERTY(int16_t Ole_CounterFlag MEMBER Ole_CounterFlag)
    Q_PROPERTY(int16_t Dummy1 MEMBER Dummy1)
    Q_PROPERTY(int16_t Dummy2 MEMBER Dummy2)
    Q_PROPERTY(int16_t Dummy3 MEMBER Dummy3)
    Q_PROPERTY(int16_t Dummy4 MEMBER Dummy4)
    Q_PROPERTY(int16_t Dummy5 MEMBER Dummy5)
    Q_PROPERTY(std::string UserName MEMBER UserName)
    Q_PROPERTY(std::string SWVersion MEMBER SWVersion)
    Q_PROPERTY(std::string DisplayIPAddress MEMBER DisplayIPAddress)
    Q_PROPERTY(std::string DisplayID MEMBER DisplayID)
    Q_PROPERTY(std::string Date_Time MEMBER Date_Time)
    Q_PROPERTY(std::string Start_Time MEMBER Start_Time)
    Q_PROPERTY(std::string Stop_Time MEMBER Stop_Time)
    Q_PROPERTY(std::string GenInfoSpare1 MEMBER GenInfoSpare1)
    Q_PROPERTY(std::string GenInfoSpare2 MEMBER GenInfoSpare2)
    Q_PROPERTY(bool bDummy1 MEMBER bDummy1)
    Q_PROPERTY(int32_t lSpare MEMBER lSpare)

  public:
    static constexpr const char* ClassID = "{6B1E3F0A-52C4-4D8E-9A17-3C5F2B8D04E1}";

    // Date_Time and Start_Time now, Stop_Time 30 minutes later.
    explicit clsHeaderType(QObject* parent = nullptr);

    int16_t FrameCount = 0;
    // Stays 0 after construction; a caller that wants another recurrence has to set it.
    int16_t Reoccurrence_Code = 0;
    int16_t Ole_CounterFlag = 0;
    int16_t Dummy1 = 0, Dummy2 = 0, Dummy3 = 0, Dummy4 = 0, Dummy5 = 0;
    std::string UserName;
    std::string SWVersion = "1.0";
    std::string DisplayIPAddress;
    std::string DisplayID;
    // The three times are kept as text in the form headerTimeText gives, so code that fills them
    // should go through that function.
    std::string Date_Time;
    std::string Start_Time;
    std::string Stop_Time;
    std::string GenInfoSpare1;
    std::string GenInfoSpare2;
    bool bDummy1 = false;
    int32_t lSpare = 0;
};

// The playfile side of a request. runDialog makes one for each dialog run, lends it to the dialog
// and reads FrameFile from it afterwards.
class clsPlayfileSavedInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int16_t FrameContentType MEMBER FrameContentType)
    Q_PROPERTY(int16_t Prefix MEMBER Prefix)
    Q_PROPERTY(int16_t Suffix MEMBER Suffix)
    Q_PROPERTY(int16_t FontSize MEMBER FontSize)
    Q_PROPERTY(int16_t FontStyle MEMBER FontStyle)
    Q_PROPERTY(int16_t TextJustification MEMBER TextJustification)
    Q_PROPERTY(int16_t Spell MEMBER Spell)
    Q_PROPERTY(int16_t MainEffect MEMBER MainEffect)
    Q_PROPERTY(int32_t Delay MEMBER Delay)
    Q_PROPERTY(bool Flashing MEMBER Flashing)
    Q_PROPERTY(std::string FrameFile MEMBER FrameFile)
    Q_PROPERTY(std::string FrameText MEMBER FrameText)
    Q_PROPERTY(std::string FontName MEMBER FontName)
    Q_PROPERTY(std::string FontColor MEMBER FontColor)
    Q_PROPERTY(std::string Spare1 MEMBER Spare1)
    Q_PROPERTY(std::string Spare2 MEMBER Spare2)
    Q_PROPERTY(std::string Spare3 MEMBER Spare3)
    Q_PROPERTY(std::string Spare4 MEMBER Spare4)
    Q_PROPERTY(std::string Spare5 MEMBER Spare5)

  public:
    static constexpr const char* ClassID = "{0D7A9C2E-8B13-4F65-A2D4-7E9B1C3F5A60}";

    explicit clsPlayfileSavedInfo(QObject* parent = nullptr) : QObject(parent) {
        // Both records make this call in their constructors, so it has run before a property of
        // either can be used.
        registerTextMetaType();
    }

    int16_t FrameContentType = 0, Prefix = 0, Suffix = 0, FontSize = 0, FontStyle = 0;
    int16_t TextJustification = 0, Spell = 0, MainEffect = 0;
    int32_t Delay = 0;
    bool Flashing = false;
    std::string FrameFile;  // full path of the playfile
    // runDialog does not split this text; it takes the names from the dialog's own destination
    // list.
    std::string FrameText;  // destination display names joined by ";"
    std::string FontName, FontColor;
    std::string Spare1, Spare2, Spare3, Spare4, Spare5;
};

}  // namespace lumi::pcsched
