#pragma once

// The transmission control: the one component through which the suite talks
// to displays. It opens and closes a serial, modem or TCP link, negotiates
// the check mode, and offers one method per display command; each forwards to
// the routine class of its command group, which has the engine exchange the
// request and its reply. Events are Qt signals, raised on the caller's thread
// while a call runs. Failures come back as False, an empty record, -1 or an
// empty text with the reason in LastErrorMessage(); no member throws. Block
// size, reply wait and debug state are this control's own.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/QtText.h"
#include "transmission/control/classrCellCmdsTransRoutines.h"
#include "transmission/control/classrCounterCmdTransRoutines.h"
#include "transmission/control/classrDefaultMsgTransRoutines.h"
#include "transmission/control/classrDiagTransRoutines.h"
#include "transmission/control/classrDirCmdTransRoutines.h"
#include "transmission/control/classrFirmWareUL.h"
#include "transmission/control/classrFontTransRoutines.h"
#include "transmission/control/classrGraphicTransRoutines.h"
#include "transmission/control/classrPagedTextTransRoutines.h"
#include "transmission/control/classrPlayCmdTransRoutines.h"
#include "transmission/control/classrSchedMsgTransRoutines.h"
#include "transmission/control/classrTextTransRoutines.h"
#include "transmission/control/classrVariableCmdsRoutines.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/Transport.h"
#include "transmission/link/classCONNECTION_METHOD.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/classrTransVars.h"

namespace lumi {

class nyxDispTrans : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ShowTransmission READ ShowTransmission WRITE ShowTransmission)
    Q_PROPERTY(qint32 RetryCount READ RetryCount WRITE RetryCount)
    Q_PROPERTY(qint32 TransmitTimeOut READ TransmitTimeOut WRITE TransmitTimeOut)
    Q_PROPERTY(qint16 DestinationNode READ DestinationNode WRITE DestinationNode)
    Q_PROPERTY(bool UseNewBccMethod READ UseNewBccMethod WRITE UseNewBccMethod)
    Q_PROPERTY(std::string LastErrorMessage READ LastErrorMessage)

  public:
    // The link settings as stored now (read again at each transaction).
    explicit nyxDispTrans(QObject* parent = nullptr);
    // The link settings handed in, kept for the control's life.
    explicit nyxDispTrans(const LinkSettings& settings, QObject* parent = nullptr);

    // By name (plug-ins, late-bound hosts): the properties, and the methods
    // marked Q_INVOKABLE, those whose arguments are numbers, flags and texts.
    // The methods taking message records and file times are for C++ callers.
    ~nyxDispTrans() override;

    // ---- properties -------------------------------------------------------
    [[nodiscard]] bool ShowTransmission() const { return showTransmission_; }
    void ShowTransmission(bool v) { showTransmission_ = v; }
    std::string LastErrorMessage() const { return link_.m_LastErrorMessage; }
    // Sending passes of one packet (TransmitRetry + 1 after start-up).
    std::int32_t RetryCount() const { return engine_.lTransmitRetries; }
    void RetryCount(std::int32_t v) { engine_.lTransmitRetries = v; }
    // Milliseconds to wait for a reply.
    std::int32_t TransmitTimeOut() const { return link_.ResponseTimeWait; }
    void TransmitTimeOut(std::int32_t v) { link_.ResponseTimeWait = v; }
    std::int16_t DestinationNode() const { return vars_.m_DestNode; }
    // Stores the node (0 to 255), then, with UseNewBccMethod on, negotiates
    // the check mode with that node.
    void DestinationNode(std::int16_t value);
    [[nodiscard]] bool UseNewBccMethod() const { return useNewBcc_; }
    // Taken only while a link is open.
    void UseNewBccMethod(bool value);

    // ---- connection and codes -------------------------------------------------
    Q_INVOKABLE bool WasLastTransmitionGood();
    Q_INVOKABLE std::string LookupDispCommandCode(std::int16_t bCMD);
    Q_INVOKABLE std::string LookupDispFunctionCode(std::int16_t bFNC);
    Q_INVOKABLE void GetDispLastResponseCodes(std::int16_t& bCMD, std::int16_t& bFNC);
    [[nodiscard]] bool OpenConnectionToDisplay(const classCONNECTION_METHOD& connMethod);
    Q_INVOKABLE void CloseConnectionToDisplay();
    // Replaces the serial link by `sCon`, an open byte link used as a direct
    // connection (a substitute for tests).
    void DebugSax(std::unique_ptr<Transport> sCon);
    Q_INVOKABLE void UserAbort();

    // ---- display commands ----------------------------------------------------
    Q_INVOKABLE bool SetDisplayToCurrentTime(std::int16_t iTimeAdjust);
    classCOUNTER_READ_Res GetDisplayCounter(const classCOUNTER_READ_Req& sVar);
    [[nodiscard]] bool DefineDisplayCounter(const classCOUNTER_DEFINE& sVar);
    [[nodiscard]] bool ControlDisplayCounter(const classCOUNTER_CONTROL& sVar);
    Q_INVOKABLE bool ClearDisplayCounters();
    classCELL_READ_Res GetDisplayCell(const classCELL_READ_Req& sVar);
    [[nodiscard]] bool SetDisplayLocalCellWrite(const classCELL_LOCAL_WRITE& sVar);
    [[nodiscard]] bool SetDisplayCell(const classCELL_WRITE& sVar);
    [[nodiscard]] bool SetDisplayCellAttributes(const classVARIABLE_ATTRIBUTES& sVar);
    Q_INVOKABLE bool ClearDisplayCells();
    [[nodiscard]] bool SetDisplayVariable(const classVARIABLE_WRITE& sVar);
    [[nodiscard]] bool SetDisplayMultipleVariable(const classVARIABLE_MULTIWRITE& sVar);
    [[nodiscard]] bool SetDisplayMultipleVariablesAutoProcess(const classVARIABLE_MULTIWRITE& sVar);
    [[nodiscard]] bool SetDisplayVariableAttributes(const classVARIABLE_ATTRIBUTES& sVar);
    classVARIABLE_READ_Res GetDisplayVariable(const classVARIABLE_READ_Req& sVar);
    Q_INVOKABLE bool ClearDisplayVariable();
    Q_INVOKABLE bool ClearDisplayDirInfo();
    classDIR_ALL GetAllDisplayDirInfo();
    classDIR_NEXT GetNextDisplayDirInfo();
    classDIR_FIRST GetFirstDisplayDirInfo();
    [[nodiscard]] bool TransmitDisplayPlayOrder(const classPLAY_ORDER& pOrder);
    [[nodiscard]] bool SetDisplayPlayOrder(const classPLAY_ORDER& pOrder);
    [[nodiscard]] bool AppendDisplayPlayOrder(const classPLAY_ORDER_APP& pOrder);
    Q_INVOKABLE bool ClearDisplayPlayOrder();
    // CMD 1 FNC 4 and CMD 7 FNC 1 in one write; True when both were answered
    // F0h (to node 255: when written).
    Q_INVOKABLE bool ClearDisplayAndPlayOrder();
    classPLAY_GET_NEXT GetDisplayPlayOrder();
    [[nodiscard]] bool RestartPlayOnDisplay(const classPLAY_RESTART& rPlay);
    Q_INVOKABLE bool ResumePlayOnDisplay();
    Q_INVOKABLE bool StopPlayOnDisplay();
    Q_INVOKABLE bool PausePlayOnDisplay();
    Q_INVOKABLE bool StopPlayOnDisplayImmediately();
    Q_INVOKABLE bool PausePlayOnDisplayImmediately();
    classPLAY_POLL PollPlayOnDisplay();
    [[nodiscard]] bool WritePlayOrderDescriptionOnDisplay(const classPLAY_DESC_WRITE& dWrite);
    classPLAY_DESC_READ GetPlayOrderDescriptionOnDisplay();
    Q_INVOKABLE bool SetAutoPlayOnDisplay(bool Enabled);
    [[nodiscard]] bool SetDisplayPagedTextMessage(const classPAGE_MSG& tMessage);
    Q_INVOKABLE bool StartStopPagedTextMessageOnDisplay(bool Start);
    [[nodiscard]] bool ShowPagedTextOnDisplay(const classPAGE_DSP& tMessage);
    [[nodiscard]] std::optional<classPAGE_GET_Resp> GetDisplayPagedMessage(
        const classPAGE_GET_Req& tMessage);
    [[nodiscard]] bool SetDisplayScheduledMessageOnDisplay(const classSCHMSG_MSG& sMsg);
    Q_INVOKABLE bool SetScheduledMessageAutoManualOnDisplay(bool Auto);
    [[nodiscard]] bool SetScheduledMsgPrefixOnDisplay(const classSCHMSG_PREFIX& sPref);
    [[nodiscard]] bool SetScheduledMsgSuffixOnDisplay(const classSCHMSG_SUFFIX& sSuff);
    [[nodiscard]] bool SetScheduleMsgFormatOnDisplay(const classSCHMSG_FORMAT& sFormat);
    Q_INVOKABLE bool ClearDisplayScheduledMessages();
    [[nodiscard]] bool SetScheduledMsgDelayOnDisplay(const classSCHMSG_DELAY& sDelay);
    [[nodiscard]] bool SetDefaultMessageOnDisplay(const classDEFMSG_MSG& dMsg);
    [[nodiscard]] bool SetDefaultMsgHorzVertOnDisplay(const classDEFMSG_HORZVERT& dHV);
    Q_INVOKABLE bool ClearDisplayFonts();
    [[nodiscard]] bool TransferGraphicFileToDisplay(classGRAPHIC_REC_1stBLK& gFirstRec,
                                                    classGRAPHIC_REC_FLWBLK& gFollRecs);
    [[nodiscard]] bool TransferGraphicFileToDisplayByFileName(const std::string& sFileName,
                                                              FileTime CustomFileTime = {});
    std::string CreateBufferedFile(const std::string& sFileName, FileTime CustomFileTime = {});
    std::string AddFileToBuffer(const std::string& sFileName, FileTime CustomFileTime = {});
    Q_INVOKABLE bool TransferBufferedFile(const std::string& sBuffer, std::int16_t iNumOfAckToWait);
    Q_INVOKABLE bool ClearBuffer();
    Q_INVOKABLE std::int16_t BufferSize();
    [[nodiscard]] bool DeleteFileFromDisplay(classGRAPHIC_DEL& gFile);
    [[nodiscard]] bool ShowGraphicFileOnDisplay(classGRAPHIC_DSP& gFile);
    [[nodiscard]] bool SetDisplayTextMessage(const classTEXT_MSG& tMessage);
    [[nodiscard]] bool SetDisplayScrollMessage(classTEXT_SCRMSG tMessage);
    Q_INVOKABLE bool ClearDisplay();
    // Clock, brightness range, level and schedule, temperature correction,
    // daylight saving and scroll speed in one write; True when all seven were
    // answered F0h (to node 255: when written). A level other than 21 sends
    // the schedule with no periods and leaves Num_Periods 0 in the caller's
    // record.
    [[nodiscard]] bool SetDisplayInfo(std::int16_t iTimeAdjust,
                                      const classDIAG_BRIGHTNESS& bBrightLevel,
                                      const classDIAG_BRIGHTNESS_RANGE& bBrightRange,
                                      classDIAG_BRIGHTNESS_SCHEDULE& bBrightSchedule,
                                      const classDIAG_TEMP_CALIBRATION& sTempProbeAdjust,
                                      bool bDSTEnabled, const classTEXT_SCRSPEED& sSpeed);
    [[nodiscard]] bool SetDisplayScrollSpeed(const classTEXT_SCRSPEED& sSpeed);
    [[nodiscard]] bool SetDisplayTextTabs(const classTEXT_SETTABS& tTabs);
    [[nodiscard]] bool SetDisplayPauseRate(const classTEXT_PAUSE_RATE& pRate);
    [[nodiscard]] bool SetDisplayBlinkRate(const classTEXT_BLINK_RATE& bRate);
    Q_INVOKABLE bool ResetDisplay();
    Q_INVOKABLE bool PrepareForDownload();
    Q_INVOKABLE bool SetDisplayDefault(bool EnableDefault);
    [[nodiscard]] bool SetDisplayPixel_Control(const classDIAG_PIXEL_CONTROL& pControl);
    [[nodiscard]] bool SetDisplayScrollOptions(const classDIAG_SCROLL_OPTIONS& sOptions);
    Q_INVOKABLE bool ClearDisplay_RXTX_Counts();
    classDIAG_STATS GetDisplayStats();
    Q_INVOKABLE bool PlayCountClear();
    Q_INVOKABLE std::int32_t PlayCountRead();
    [[nodiscard]] bool SetDisplayGroupMaster(classDIAG_GROUP_MASTERS& gMaster);
    [[nodiscard]] bool SetDisplayHWTemp(const classDIAG_HWTEMP& hTemp);
    Q_INVOKABLE bool SetDisplayDST(bool DSTEnabled);
    [[nodiscard]] bool SetDisplaySoftSwitches(const classDIAG_SOFT_SWITCHES& sSwitches);
    [[nodiscard]] bool SetDisplayTempAdjust(const classDIAG_TEMP_CALIBRATION& tTempCal);
    Q_INVOKABLE bool SetDisplayScan(bool ScanOn);
    [[nodiscard]] bool SetDisplayTest(const classDIAG_TEST& tTest);
    classDIAG_VERSION GetDisplayVersion();
    [[nodiscard]] bool SetDisplayGroups(const classDIAG_GROUPS& gGroups);
    [[nodiscard]] bool SetDisplayBrightnessSchedule(const classDIAG_BRIGHTNESS_SCHEDULE& bSchedule);
    [[nodiscard]] bool SetDisplayBrightnessRange(const classDIAG_BRIGHTNESS_RANGE& bRange);
    [[nodiscard]] bool SetDisplayBrightness(const classDIAG_BRIGHTNESS& bLevel);
    classDIAG_SIGNTYPE GetDisplayType();
    classDIAG_GTIME GetDisplayTime();
    [[nodiscard]] bool SetDisplayTime(const classDIAG_STIME& tInfo);
    Q_INVOKABLE bool TransmitFirmware(const std::string& sFileName);
    Q_INVOKABLE bool ResetAndClearSign();
    Q_INVOKABLE void CancelFirmwareTransmit();
    Q_INVOKABLE bool PlaySubPlayOrder(std::int16_t nPlayOrder);
    classDIR_FILE GetDisplayDirInfo(const std::string& sFileName);
    // Reads the display's file into sDestFileName, which is replaced only
    // when the whole file arrived. Refused towards the PC display player.
    Q_INVOKABLE bool GetFileFromSignByFileName(const std::string& sFileName,
                                               const std::string& sDestFileName);
    [[nodiscard]] bool TransferFileToDisplay(const std::string& sFileName,
                                             FileTime CustomFileTime = {}, bool bAssync = false);
    Q_INVOKABLE bool SetSerialNumber(std::string& strSerialNum);
    Q_INVOKABLE std::string GetSerialNumber();
    Q_INVOKABLE bool SetDisplayName(std::string& strDisplayName);
    Q_INVOKABLE std::string GetDisplayName();
    Q_INVOKABLE bool TransmitRZ4Firmware(const std::string& sFileName,
                                         const std::string& sLoaderFile);

    // The clock record SetDisplayToCurrentTime sends: now plus the hours.
    static classDIAG_STIME CurrentTimeRecord(std::int16_t iTimeAdjust);
    // This control's bytes per file block (1000, or 16000 for the player).
    std::int16_t FileBlockSizeOf() const { return blockSize_; }
    // The inner objects, for the tests of the routines.
    classrGraphicTransRoutines& graphicRoutines() { return graphic_; }
    classrFirmWareUL& firmware() { return firmware_; }
    classrTransVars& linkState() { return vars_; }

  signals:
    void FirmwareStatus(const std::string& sStatus);
    void PacketSent(std::int16_t iTransactionNumber, std::int16_t iRetryCount);
    void FileTransferStatus(std::int32_t iPacketNumber, std::int32_t iTotalPackets,
                            std::int32_t iBytesSent, std::int32_t iTotalBytes);
    void Status(const std::string& sStatus);
    void Message(const std::string& sMessage);

  private:
    template <class R, class F>
    R guarded(const char* where, R neutral, F&& body);
    void negotiate();
    [[nodiscard]] bool checkedTransmit(std::string& reply, bool& broadcast,
                                       const std::string& joined);

    classrTransVars vars_;
    // Start-up: routines wired, the broadcast pause given, the start values
    // written back.
    void setUp(const LinkSettings& settings);

    classrOutPutRoutines link_;
    classrTransRoutines engine_;
    classrGraphicTransRoutines graphic_;
    classrDirCmdTransRoutines dir_;
    classrPlayCmdTransRoutines play_;
    classrDiagTransRoutines diag_;
    classrTextTransRoutines text_;
    classrFontTransRoutines font_;
    classrDefaultMsgTransRoutines defMsg_;
    classrSchedMsgTransRoutines sched_;
    classrPagedTextTransRoutines paged_;
    classrVariableCmdsRoutines variables_;
    classrCellCmdsTransRoutines cells_;
    classrCounterCmdTransRoutines counters_;
    classrFirmWareUL firmware_;

    bool showTransmission_ = false;
    bool useNewBcc_ = false;
    // This control's share of the per-thread link values.
    std::int16_t blockSize_ = 1000;
    std::int16_t logMode_ = 0;
    std::int16_t cachedWait_ = 5000;
    friend class ControlScope;
};

}  // namespace lumi
