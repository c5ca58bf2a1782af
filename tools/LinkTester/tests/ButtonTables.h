/*
 * Holds the expected outcome of pressing a button as plain data, so that one loop per table can
 * press the buttons in turn and compare the status caption with the text given here. A command has
 * two possible outcomes and the row says which one the player will give; a read has a single
 * closing text. The loops press in table order against one running player, so a row can depend on
 * what earlier rows left there, and moving a row can change a reply. The texts are compared whole,
 * including spelling, letter case and leading blanks.
 */
#pragma once

// The command buttons of both panels with their success and failure texts.

#include <vector>

namespace lumi::linktester::test {

// A row with three values keeps the default refusal and expects reply 240 with the success text. A
// row with a fourth value expects reply 241, that value as the function code, and the failure
// text: cmdSwitches with 1 must end in 241, 1 and "Soft Switches NOT Adjusted".
struct CommandTexts {
    const char* button;
    const char* success;
    const char* failure;
    // The player refuses this command (F1h) with this code; -1: it answers OK.
    int refusal = -1;
};

// The order matters for the picture: cmdSendGraphicFile puts the file on the player,
// cmdShowGraphicFile needs it there, and cmdDeleteGraphicFile comes last because it takes the file
// away. The 0 in the final two rows is a real refusal code, which is why "no refusal" is written
// as -1 and not as 0.
inline const std::vector<CommandTexts> kPanel1Commands = {
    {"cmdSetTime", "Time Set", "Time NOT Set"},
    {"cmdSetBrightness", "Brightness Set", "Brightness NOT Set"},
    {"cmdSetBrightnessRange", "Brightness Range Set", "Brightness Range NOT Set"},
    {"cmdSetBrightnessSchedule", "Brightness Schedule Sent", "Brightness Schedule Not Set"},
    {"cmbDIAGGROUPS", "Groups Set", "Groups NOt Set"},
    {"cmdSignScanOn", "Sign Scan ON", "Sign Scan Command Failed"},
    {"cmdSignScanOff", "Sign Scan Off", "Sign Scan Command Failed"},
    {"cmdSetDSTON", "DST Set ON", "DST NOT SET"},
    {"cmdSetDSTOFF", "DST Set Off", "DST NOT SET"},
    {"cmdTempCal", "Temp Calibration Adjusted", "Temp Calibration NOT Adjusted"},
    {"cmdTempProbeFrequency", "Probe Frequency Adjusted", "Probe Frequency NOT Adjusted", 1},
    {"cmdGroupMaster", "Master Groups Set", "Master Groups NOT Set"},
    {"cmdSwitches", "Soft Switches Adjusted", "Soft Switches NOT Adjusted", 1},
    {"cmdSignTEst", "Sign TEst Sent", "Sign TEst NOT Sent"},
    {"cmdDefaultEnable", "Default Bitmap Enabled!", "Default Bitmap NOT Enabled"},
    {"cmdDefaultDisable", "Default Bitmap Disabled!", "Default Bitmap NOT Disabled"},
    {"cmdClearRXTXCounts", "RXTX Count Cleared!", "RXTX Counts NOT Cleared"},
    {"cmdSetScrollOptions", "Scroll Options Set", "Scroll Options NOT Set"},
    {"cmdPixelControl", "Pixel Control Set", "Pixel Control NOT Set"},
    {"cmdSetTextMsg", "Message Sent!", "Message NOT Sent!"},
    {"cmdSetScrollMsg", "Message Sent!", "Message NOT Sent!"},
    {"cmdClearDisplay", "Display Cleared!", "Display NOT Cleared!"},
    {"cmdSetScrollSpeed", "Scroll Speed Set!", "Scroll Speed NOT Set!"},
    {"cmdSetTabs", "Tabs Set", "Tabs NOT Set!"},
    {"cmdSetPauseRate", "Pause Rate Set!", "Pause Rate NOT Set!"},
    {"cmdSetBlinkRate", "Blink Rate Set!", "Blink Rate NOT Set!"},
    {"cmdSendGraphicFile", "Graphic File sent!", "Gpahic File NOT sent!"},
    {"cmdShowGraphicFile", "Graphic File Displayed!", "Gpahic File NOT Displayed!"},
    {"cmdDeleteGraphicFile", "Graphic File Deleted!", "Gpahic File NOT Deleted!"},
    {"cmdClearFonts", "Font Cleared!", "Font NOT Cleared"},
    {"cmdSetDefMSg", " DefMsg Set", " DefMsg NOT SET", 0},
    {"cmdSetDefMsgHorzVert", " DefMsg Horz/Vert Set", " DefMsg Horz/Vert NOT SET", 0},
};

// These texts start with a blank, which is part of the comparison. The play order is sent before
// the pause, stop, resume and restart rows and cleared after them. cmdSetVariable runs before
// cmdClearVariables, so its value does not last to the end of the table, while cmdMultiWrite comes
// after the clearing and what it leaves behind can still be read later.
inline const std::vector<CommandTexts> kPanel2Commands = {
    {"cmdSchedMsgAuto", " SchMSg Auto Set", " SchMsg Auto NOT SET", 0},
    {"cmdSchedMsgManual", " SchMSg Manual Set", " SchMsg Manual NOT SET", 0},
    {"cmdSchedMsgPrefix", " SchMSg Prefix Set", " SchMsg Prefix NOT SET", 0},
    {"cmdSchedMsgSuffix", " SchMSg Suffix Set", " SchMsg Suffix NOT SET", 0},
    {"cmdSchedMsgDelay", " SchMSg delay Set", " SchMsg Delay NOT SET", 0},
    {"cmdSchedMsgClear", " SchMSg Cleared", " SchMsg NOT Cleared", 0},
    {"cmdSendPlayOrder", " Playorder Set", " Playorder NOT Set"},
    {"cmdEnableAutoPlay", " AutoPlay Enabled", " AutoPlay NOT Enabled"},
    {"cmdDisableAutoPlay", " AutoPlay Disabled", " AutoPlay NOT Disabled"},
    {"cmdSetPlayOrderDescription", " Playorder Description Set", " Playorder Description NOT Set",
     1},
    {"cmdPausePlay", " Play Paused", " Play NOT Paused"},
    {"cmdPausePlayImmediately", " Play Paused", " Play NOT Paused"},
    {"cmdStopPlay", " Play Stopped", " Play NOT Stopped"},
    {"cmdStopPlayImmediately", " Play Stopped", " Play NOT Stopped"},
    {"cmdResumePlay", " Play Resumed", " Play NOT Resumed"},
    {"cmdPlayRestart", " Play Restarted", " Play NOT Restarted"},
    {"cmdPlayClear", " Playorder Cleared", " Playorder NOT Cleared"},
    {"cmdClearDir", " Dir Cleared", " Dir NOT Cleared"},
    {"cmdSetVariable", " Var Set", " Var NOT Set"},
    {"cmdClearVariables", " Vars Cleared", " Vars NOT Cleared"},
    {"cmdSetVarAttributes", " Var attributes Set", " Var attributes NOT set"},
    {"cmdMultiWrite", " Var Set", " Var NOT Set", 2},
    {"cmdSetCell", " Cell Set", " Cell NOT Set"},
    {"cmdClearCells", " Cells Cleared", " Cells NOT Cleared"},
    {"cmdDefineCounter", " Counter defined", " Counter NOT Defined"},
    {"cmdControlCounter", " Counter attributes Set", " Counter attributes NOT set"},
    {"cmdClearCounters", " Counters Cleared", " Counters NOT Cleared"},
};

// Read buttons: they always end with their text.
struct ReadTexts {
    const char* button;
    // Says that the read ran to its end, not that useful data came back; a test of the data has to
    // look at the result labels or lists.
    const char* done;
};

// cmdGetDisplayStats has no row because it leaves the status caption as it was, and cmdGetError
// has none because it writes to lblLastError.
inline const std::vector<ReadTexts> kPanel1Reads = {
    {"cmdGetSignType", "SignTypeRetrieved"},
    {"cmdGetTime", "Time Recieved"},
    {"cmdGetVersion", "Sign Version Retrieved"},
};

// The number to read comes from the form, for instance txtVarToRead for cmdReadVariable, so a test
// fills those boxes before it runs this table.
inline const std::vector<ReadTexts> kPanel2Reads = {
    {"cmdGetPlayOrder", " Playorder Received"},
    {"cmdGetPlayOrderDescription", " Playorder Description Received"},
    {"cmdPlayPoll", " Play Poll Received"},
    {"cmdGetDirInfo", " Dir Info Received"},
    {"cmdReadVariable", " Var Read"},
    {"cmdReadCell", " Cell Read"},
    {"cmdReadCounter", " Counter Read"},
};

}  // namespace lumi::linktester::test
