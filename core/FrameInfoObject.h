/*
 * Passes properties and calls made by name through Qt's meta-object system on to a playfile. Every
 * accessor goes through one pointer, which leads either to the face's own playfile or to the
 * caller's, so both kinds behave alike and nothing is cached here. Several faces on one playfile
 * therefore see each other's changes at once, including the selected frame and line. Select the
 * frame, and for text the line, before using the values that belong to them.
 */
#pragma once

// The playfile object as a component: a QObject face over a FrameInfoClass,
// for plug-ins and hosts that reach the playfile by member name (the model
// itself has no Qt). A face either owns a fresh playfile (created by ProgID
// "nyxLumicueClasses4.FrameInfoClass") or stands for the caller's, so that
// whoever receives it changes that very playfile. Texts cross as QString.

#include <QObject>
#include <memory>
#include <string>

#include "core/playfile/FrameInfoClass.h"
#include "platform/qt/QtText.h"

namespace lumi {

// The properties name the overloaded getter and setter below, so a new value needs the property
// line as well as both methods to be reachable by name. Lookup by name is case-sensitive, which
// makes spellings such as commandfile part of the interface. No property has a NOTIFY signal, so a
// host has to read a value again to learn of a change. IsLegacy has no WRITE and cannot be set.
class FrameInfoObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int16_t CurrentFrame READ CurrentFrame WRITE CurrentFrame)
    Q_PROPERTY(int16_t CurrentLineNumber READ CurrentLineNumber WRITE CurrentLineNumber)
    Q_PROPERTY(int16_t TotalFrames READ TotalFrames WRITE TotalFrames)
    Q_PROPERTY(int16_t TotalLinesAllowed READ TotalLinesAllowed WRITE TotalLinesAllowed)
    Q_PROPERTY(int16_t TotalFramesAllowed READ TotalFramesAllowed WRITE TotalFramesAllowed)
    Q_PROPERTY(std::string CurrentFileName READ CurrentFileName WRITE CurrentFileName)
    Q_PROPERTY(int16_t DisplayWidth READ DisplayWidth WRITE DisplayWidth)
    Q_PROPERTY(int16_t DisplayHeight READ DisplayHeight WRITE DisplayHeight)
    Q_PROPERTY(bool PlayFileHasChanged READ PlayFileHasChanged WRITE PlayFileHasChanged)
    Q_PROPERTY(bool IsLegacy READ IsLegacy)
    Q_PROPERTY(std::string AudioFile READ AudioFile WRITE AudioFile)
    Q_PROPERTY(bool FastScroll READ FastScroll WRITE FastScroll)
    Q_PROPERTY(int16_t RowHeightForGrid READ RowHeightForGrid WRITE RowHeightForGrid)
    Q_PROPERTY(int16_t TotalDisplayFramesUsedForThisFrame READ TotalDisplayFramesUsedForThisFrame
                   WRITE TotalDisplayFramesUsedForThisFrame)
    Q_PROPERTY(int16_t PictureFileType READ PictureFileType WRITE PictureFileType)
    Q_PROPERTY(int16_t PictureFileDisplay READ PictureFileDisplay WRITE PictureFileDisplay)
    Q_PROPERTY(std::string FrameName READ FrameName WRITE FrameName)
    Q_PROPERTY(int16_t SuffixCode READ SuffixCode WRITE SuffixCode)
    Q_PROPERTY(int16_t PrefixCode READ PrefixCode WRITE PrefixCode)
    Q_PROPERTY(double DelayTime READ DelayTime WRITE DelayTime)
    Q_PROPERTY(int32_t FrameType READ FrameType WRITE FrameType)
    Q_PROPERTY(std::string commandfile READ commandfile WRITE commandfile)
    Q_PROPERTY(bool OverlayFrame READ OverlayFrame WRITE OverlayFrame)
    Q_PROPERTY(int16_t AVIFrames READ AVIFrames WRITE AVIFrames)
    Q_PROPERTY(bool SendCommandFileAsIs READ SendCommandFileAsIs WRITE SendCommandFileAsIs)
    Q_PROPERTY(int16_t FontHeight READ FontHeight WRITE FontHeight)
    Q_PROPERTY(int16_t FontWidth READ FontWidth WRITE FontWidth)
    Q_PROPERTY(std::string PicturefileName READ PicturefileName WRITE PicturefileName)
    Q_PROPERTY(int32_t WinBackColor READ WinBackColor WRITE WinBackColor)
    Q_PROPERTY(int16_t FixedNumberOfLines READ FixedNumberOfLines WRITE FixedNumberOfLines)
    Q_PROPERTY(bool Inverse READ Inverse WRITE Inverse)
    Q_PROPERTY(bool Blinking READ Blinking WRITE Blinking)
    Q_PROPERTY(bool Merge READ Merge WRITE Merge)
    Q_PROPERTY(bool Scrolling READ Scrolling WRITE Scrolling)
    Q_PROPERTY(int16_t CurrentLineFont READ CurrentLineFont WRITE CurrentLineFont)
    Q_PROPERTY(std::string LineCustomFont READ LineCustomFont WRITE LineCustomFont)
    Q_PROPERTY(int16_t LineFontSize READ LineFontSize WRITE LineFontSize)
    Q_PROPERTY(std::string CurrentLineText READ CurrentLineText WRITE CurrentLineText)

  public:
    // A face owning a fresh playfile.
    explicit FrameInfoObject(QObject* parent = nullptr);
    // A face for `playfile`, which must outlive it.
    explicit FrameInfoObject(FrameInfoClass& playfile, QObject* parent = nullptr);
    // Deletes the playfile only when the face owns one; for a caller's playfile own_ is empty and
    // nothing is deleted.
    ~FrameInfoObject() override;

    // For an owning face the reference ends with the face, so do not keep it longer.
    FrameInfoClass& playfile() { return *p_; }
    // True for a face created with a playfile of its own (ends with it).
    bool ownsPlayfile() const { return own_ != nullptr; }
    // The playfile behind an object received by name; nullptr when the
    // object is no playfile face.
    static FrameInfoClass* playfileOf(QObject* object);

    // Being const protects only the pointer, not the playfile behind it: another face or the owner
    // can change what the next call returns.
    int16_t CurrentFrame() const { return p_->CurrentFrame(); }
    // Moves the selection in the playfile itself, so code that shares the playfile finds a
    // different frame selected afterwards. Restore the old number if others rely on it.
    void CurrentFrame(int16_t v) { p_->CurrentFrame(v); }
    int16_t CurrentLineNumber() const { return p_->CurrentLineNumber(); }
    // Choose the frame first and then the line, as the text set afterwards goes to the line
    // selected at that moment.
    void CurrentLineNumber(int16_t v) { p_->CurrentLineNumber(v); }
    int16_t TotalFrames() const { return p_->TotalFrames(); }
    // The parameter is 16 bits wide, so a larger number is cut before the playfile sees it: 40000
    // arrives as -25536. The same holds for the other int16_t setters.
    void TotalFrames(int16_t v) { p_->TotalFrames(v); }
    int16_t TotalLinesAllowed() const { return p_->TotalLinesAllowed(); }
    void TotalLinesAllowed(int16_t v) { p_->TotalLinesAllowed(v); }
    int16_t TotalFramesAllowed() const { return p_->TotalFramesAllowed(); }
    void TotalFramesAllowed(int16_t v) { p_->TotalFramesAllowed(v); }
    std::string CurrentFileName() const { return p_->CurrentFileName(); }
    // The string is taken by reference for the length of the call; the face keeps no copy of it.
    void CurrentFileName(const std::string& v) { p_->CurrentFileName(v); }
    int16_t DisplayWidth() const { return p_->DisplayWidth(); }
    void DisplayWidth(int16_t v) { p_->DisplayWidth(v); }
    int16_t DisplayHeight() const { return p_->DisplayHeight(); }
    void DisplayHeight(int16_t v) { p_->DisplayHeight(v); }
    bool PlayFileHasChanged() const { return p_->PlayFileHasChanged(); }
    // The flag lives in the playfile, so clearing it through one face clears it for everyone who
    // shares that playfile.
    void PlayFileHasChanged(bool v) { p_->PlayFileHasChanged(v); }
    // There is no setter to match, in line with the read-only property.
    bool IsLegacy() const { return p_->IsLegacy(); }
    std::string AudioFile() const { return p_->AudioFile(); }
    void AudioFile(const std::string& v) { p_->AudioFile(v); }
    bool FastScroll() const { return p_->FastScroll(); }
    void FastScroll(bool v) { p_->FastScroll(v); }
    int16_t RowHeightForGrid() const { return p_->RowHeightForGrid(); }
    void RowHeightForGrid(int16_t v) { p_->RowHeightForGrid(v); }
    int16_t TotalDisplayFramesUsedForThisFrame() const {
        return p_->TotalDisplayFramesUsedForThisFrame();
    }
    void TotalDisplayFramesUsedForThisFrame(int16_t v) {
        p_->TotalDisplayFramesUsedForThisFrame(v);
    }
    int16_t PictureFileType() const { return p_->PictureFileType(); }
    void PictureFileType(int16_t v) { p_->PictureFileType(v); }
    int16_t PictureFileDisplay() const { return p_->PictureFileDisplay(); }
    void PictureFileDisplay(int16_t v) { p_->PictureFileDisplay(v); }
    std::string FrameName() const { return p_->FrameName(); }
    void FrameName(const std::string& v) { p_->FrameName(v); }
    int16_t SuffixCode() const { return p_->SuffixCode(); }
    void SuffixCode(int16_t v) { p_->SuffixCode(v); }
    int16_t PrefixCode() const { return p_->PrefixCode(); }
    void PrefixCode(int16_t v) { p_->PrefixCode(v); }
    double DelayTime() const { return p_->DelayTime(); }
    // The only property that crosses as a double, so a fraction reaches the playfile without being
    // rounded here.
    void DelayTime(double v) { p_->DelayTime(v); }
    int32_t FrameType() const { return p_->FrameType(); }
    // A 32-bit value, unlike most numbers here. For example, 1 is used for a picture frame, 2 for
    // a text frame and 4 for a command file frame.
    void FrameType(int32_t v) { p_->FrameType(v); }
    std::string commandfile() const { return p_->commandfile(); }
    void commandfile(const std::string& v) { p_->commandfile(v); }
    bool OverlayFrame() const { return p_->OverlayFrame(); }
    void OverlayFrame(bool v) { p_->OverlayFrame(v); }
    int16_t AVIFrames() const { return p_->AVIFrames(); }
    void AVIFrames(int16_t v) { p_->AVIFrames(v); }
    bool SendCommandFileAsIs() const { return p_->SendCommandFileAsIs(); }
    void SendCommandFileAsIs(bool v) { p_->SendCommandFileAsIs(v); }
    int16_t FontHeight() const { return p_->FontHeight(); }
    void FontHeight(int16_t v) { p_->FontHeight(v); }
    int16_t FontWidth() const { return p_->FontWidth(); }
    void FontWidth(int16_t v) { p_->FontWidth(v); }
    std::string PicturefileName() const { return p_->PicturefileName(); }
    void PicturefileName(const std::string& v) { p_->PicturefileName(v); }
    int32_t WinBackColor() const { return p_->WinBackColor(); }
    void WinBackColor(int32_t v) { p_->WinBackColor(v); }
    int16_t FixedNumberOfLines() const { return p_->FixedNumberOfLines(); }
    void FixedNumberOfLines(int16_t v) { p_->FixedNumberOfLines(v); }
    bool Inverse() const { return p_->Inverse(); }
    void Inverse(bool v) { p_->Inverse(v); }
    bool Blinking() const { return p_->Blinking(); }
    void Blinking(bool v) { p_->Blinking(v); }
    bool Merge() const { return p_->Merge(); }
    void Merge(bool v) { p_->Merge(v); }
    bool Scrolling() const { return p_->Scrolling(); }
    void Scrolling(bool v) { p_->Scrolling(v); }
    int16_t CurrentLineFont() const { return p_->CurrentLineFont(); }
    void CurrentLineFont(int16_t v) { p_->CurrentLineFont(v); }
    std::string LineCustomFont() const { return p_->LineCustomFont(); }
    void LineCustomFont(const std::string& v) { p_->LineCustomFont(v); }
    int16_t LineFontSize() const { return p_->LineFontSize(); }
    void LineFontSize(int16_t v) { p_->LineFontSize(v); }
    std::string CurrentLineText() const { return p_->CurrentLineText(); }
    // Takes the line as RTF, not as plain text, for the frame and line selected before.
    void CurrentLineText(const std::string& v) { p_->CurrentLineText(v); }

    // Q_INVOKABLE makes this and the following methods callable by name. Such a call is matched by
    // its parameter types too, so changing a type here breaks callers at run time and not when
    // they are compiled.
    Q_INVOKABLE void SetSuppressMessages(bool suppress) { p_->SetSuppressMessages(suppress); }
    Q_INVOKABLE void InitFrame(int16_t frame) { p_->InitFrame(frame); }
    Q_INVOKABLE void MakeLineVarsValid() { p_->MakeLineVarsValid(); }
    // The conversion is static in the model and does not depend on the playfile. It is an ordinary
    // member here because a call by name needs an object. The other three conversions work the
    // same way.
    Q_INVOKABLE std::string ConvertPrefixCodeToString(int16_t code) const {
        return FrameInfoClass::ConvertPrefixCodeToString(code);
    }
    Q_INVOKABLE std::string ConvertSuffixCodeToString(int16_t code) const {
        return FrameInfoClass::ConvertSuffixCodeToString(code);
    }
    Q_INVOKABLE int16_t ConvertPrefixStringToCode(const std::string& name) const {
        return FrameInfoClass::ConvertPrefixStringToCode(name);
    }
    Q_INVOKABLE int16_t ConvertSuffixStringToCode(const std::string& name) const {
        return FrameInfoClass::ConvertSuffixStringToCode(name);
    }
    // A face on a caller's playfile loads into that very object, so the caller sees the outcome
    // without copying anything back. The model's result is returned unchanged.
    Q_INVOKABLE bool GetPlayfileFromDisk(const std::string& fileName) {
        return p_->GetPlayfileFromDisk(fileName);
    }
    Q_INVOKABLE bool WritePlayfileToDisk(const std::string& fileName) {
        return p_->WritePlayfileToDisk(fileName);
    }
    Q_INVOKABLE bool WriteXMLToDisk(const std::string& fileName) {
        return p_->WriteXMLToDisk(fileName);
    }
    // Because of the default argument, Qt registers a second form without parameters, so the call
    // by name works with or without the flag.
    Q_INVOKABLE void InsertFrame(bool last = false) { p_->InsertFrame(last); }
    Q_INVOKABLE void DeleteCurrentFrame() { p_->DeleteCurrentFrame(); }
    Q_INVOKABLE void MoveFrame(int16_t from, int16_t whereTo) { p_->MoveFrame(from, whereTo); }
    // The clipboard is another playfile face; the copy goes into it.
    Q_INVOKABLE void CopyInfo(int16_t& fromFrame, int16_t& toFrame, QObject* clipboard);
    // The frame numbers are non-const references handed straight to the model, so callers need
    // int16_t variables and must allow for their being changed. Without a playfile face as
    // clipboard nothing is cut.
    Q_INVOKABLE void CutInfo(int16_t& fromFrame, int16_t& toFrame, QObject* clipboard);
    // Here the clipboard is the source, and this face's playfile receives the frames.
    Q_INVOKABLE int PasteInfo(int16_t pasteTo, QObject* clipboard);
    // The total crosses as a 32-bit integer, although a single delay is a double.
    Q_INVOKABLE int32_t WhatsTheTotalOfAllDelaysForThisFile() const {
        return p_->WhatsTheTotalOfAllDelaysForThisFile();
    }
    Q_INVOKABLE int16_t HowManyUsedFramesAreThere() const {
        return p_->HowManyUsedFramesAreThere();
    }
    Q_INVOKABLE bool IsThereAPreviousClone(int16_t frame) const {
        return p_->IsThereAPreviousClone(frame);
    }
    Q_INVOKABLE int16_t HowManyUsedDisplayFramesAreThere() const {
        return p_->HowManyUsedDisplayFramesAreThere();
    }
    Q_INVOKABLE int16_t HowManyGraphicsAreThere() const { return p_->HowManyGraphicsAreThere(); }
    Q_INVOKABLE int16_t HowManyGraphicTextFramesAreThere() const {
        return p_->HowManyGraphicTextFramesAreThere();
    }
    Q_INVOKABLE int16_t HowManyTextFramesAreThere() const {
        return p_->HowManyTextFramesAreThere();
    }
    Q_INVOKABLE int16_t HowManyCommandFileFramesAreThere() const {
        return p_->HowManyCommandFileFramesAreThere();
    }
    Q_INVOKABLE int16_t HowManyScrollingLinesInThisFrame() const {
        return p_->HowManyScrollingLinesInThisFrame();
    }
    Q_INVOKABLE bool UsesBigFonts() const { return p_->UsesBigFonts(); }
    Q_INVOKABLE int32_t TotalCustomFontsUsed() const { return p_->TotalCustomFontsUsed(); }
    Q_INVOKABLE int32_t TotalCustomFontsSizeUsed() const { return p_->TotalCustomFontsSizeUsed(); }
    // Frame and line come as arguments here, not from the selection made through CurrentFrame and
    // CurrentLineNumber.
    Q_INVOKABLE int32_t TotalCustomFontsUsedLessThis(int16_t thisFrame, int16_t thisLine) const {
        return p_->TotalCustomFontsUsedLessThis(thisFrame, thisLine);
    }
    Q_INVOKABLE int32_t TotalCustomFntSzUsdLessThis(int16_t thisFrame, int16_t thisLine) const {
        return p_->TotalCustomFntSzUsdLessThis(thisFrame, thisLine);
    }
    Q_INVOKABLE bool IsCustomFontAlreadyUsed(const std::string& file) const {
        return p_->IsCustomFontAlreadyUsed(file);
    }
    // Not const, unlike the counting calls above, so it cannot be called through a const face; the
    // same goes for the two methods that follow.
    Q_INVOKABLE std::string FrameValidation() { return p_->FrameValidation(); }
    Q_INVOKABLE void ValidateFrameInformation() { p_->ValidateFrameInformation(); }
    Q_INVOKABLE void RandomizeFXAndValidateFrames() { p_->RandomizeFXAndValidateFrames(); }

  private:
    // Must stay declared before p_: members are initialised in the order of declaration, and the
    // owning constructor takes p_ from own_.get(). Swapped, p_ would be read from a pointer that
    // does not exist yet.
    std::unique_ptr<FrameInfoClass> own_;
    // Set by both constructors and not changed afterwards, which is why the accessors use it
    // without a null check.
    FrameInfoClass* p_;
};

}  // namespace lumi
