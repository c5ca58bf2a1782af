#pragma once

// Sends chosen variables to one node of a display over a link the caller has
// opened: their data (the text each shows now, cleaned of restricted words)
// or their attributes (colour, blink, inverse), gathered into as few records
// as fit in 1000 characters. Progress events let the caller cancel.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

namespace lumi {

class nyxDispTrans;
class nyxPluginMaster;

class clsVarUpdater : public QObject {
    Q_OBJECT

  public:
    explicit clsVarUpdater(const VariableEdition& edition = VariableEdition::general(),
                           QObject* parent = nullptr);

    // Set by the caller before the first call.
    nyxDispTrans* nyxTransmitionCTL = nullptr;
    nyxPluginMaster* nyxPluginCTL = nullptr;  // "CleanCMD" goes through it; none: no cleaning
    VariableLinkHolder* oleVarGrab = nullptr;
    std::vector<clsVarSetupInfo> VarsToSend;

    // iDest >= 0 becomes the control's DestinationNode first; -1 keeps it.
    // True when every record sent was accepted (a refused batch in the middle
    // fails the call, the rest still goes); false on a cancel.
    [[nodiscard]] bool UpdateVariableDataOnDisplay(std::int16_t& iDest);
    [[nodiscard]] bool UpdateVariableAttributesOnDisplay(std::int16_t& iDest);
    // One record per variable; stops at the first refusal; false when empty.
    [[nodiscard]] bool SetTextVarsByNonMultiWrite(std::int16_t& iDest);

    // The text variable n is sent as: its displayable data through
    // "CleanCMD" and the edition's extended-character mapping.
    std::string CleanedText(clsVariableAccess& store, std::int16_t n);

    // The percentage of `done` of the entries to send (halves to even).
    std::int16_t percentOf(int done) const;

  signals:
    void PercentCompleteData(std::int16_t& iPercent, bool& bCancel);
    void PercentCompleteAtts(std::int16_t& iPercent, bool& bCancel);

  private:
    void applyDest(std::int16_t iDest);
    bool raiseData(int done);
    bool raiseAtts(int done);
    bool generalData();
    bool generalAttributes();
    bool xjqAttributes();

    const VariableEdition& edition_;
    bool cancel_ = false;
};

}  // namespace lumi
