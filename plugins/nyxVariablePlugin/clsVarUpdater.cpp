/*
 * Reads chosen variables from the saved variable file and sends them through the transmission
 * control, as text or as attributes. Each send opens its own ReadOnly store, so edits not yet
 * saved elsewhere are not seen, and closing the store writes nothing back. Depending on the
 * edition, entries are packed into records that go out when full, or sent one at a time with
 * numbers shifted to start at 0. The progress events share one cancel flag, which is looked at
 * after each entry.
 */
#include "plugins/nyxVariablePlugin/clsVarUpdater.h"

#include <cmath>

#include "platform/Numbers.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/protocol/classCELL_WRITE.h"
#include "transmission/protocol/classVARIABLE_ATTRIBUTES.h"
#include "transmission/protocol/classVARIABLE_MULTIWRITE.h"
#include "transmission/protocol/classVARIABLE_WRITE.h"

namespace lumi {

namespace {

// Measured against the record's whole string: 750 characters plus a text of 250 still fit, while
// 751 plus 250 make the record go out first.
constexpr std::size_t kBatchLimit = 1000;
constexpr const char* kBadWordPlugin = "nyxBadWordCheckerPLG.nyxBadWordChecker";

std::int16_t number(const std::string& text) { return toInt16(Val(text)); }

struct Attributes {
    std::int16_t color, blink, inverse;
};

Attributes attributesOf(const clsVariableAccess& store, std::int16_t n) {
    return {number(store.VariableColor(n)), number(store.VariableBlink(n)),
            number(store.VariableInverse(n))};
}

// Slots count from 1, and num_vars is raised to count before that slot is filled.
void addAttributes(classVARIABLE_ATTRIBUTES& rec, std::int16_t count, std::int16_t x,
                   const Attributes& a) {
    rec.num_vars(count);
    rec.X(count, x);
    rec.blink(count, a.blink);
    rec.inverse(count, a.inverse);
    rec.color(count, a.color);
}

}  // namespace

clsVarUpdater::clsVarUpdater(const VariableEdition& edition, QObject* parent)
    : QObject(parent), edition_(edition) {}

// With 8 entries, 1 done is 12.5 and gives 12, and 3 done is 37.5 and gives 38. An empty list
// gives 0 instead of dividing by zero.
std::int16_t clsVarUpdater::percentOf(int done) const {
    if (VarsToSend.empty()) return 0;
    return static_cast<std::int16_t>(
        std::nearbyint(static_cast<double>(done) / static_cast<double>(VarsToSend.size()) * 100.0));
}

void clsVarUpdater::applyDest(std::int16_t iDest) {
    if (iDest >= 0) nyxTransmitionCTL->DestinationNode(iDest);
}

// Receivers answer by setting the flag passed by reference, and it is read as soon as emit
// returns. They must therefore be connected directly; a queued slot would answer too late. The
// percentage is a local copy, so changing it has no effect here.
bool clsVarUpdater::raiseData(int done) {
    std::int16_t percent = percentOf(done);
    emit PercentCompleteData(percent, cancel_);
    return !cancel_;
}

bool clsVarUpdater::raiseAtts(int done) {
    std::int16_t percent = percentOf(done);
    emit PercentCompleteAtts(percent, cancel_);
    return !cancel_;
}

// The plugin gets text as a variable it can rewrite in place, and the character mapping then runs
// on the result, so words are checked in their unmapped form.
std::string clsVarUpdater::CleanedText(clsVariableAccess& store, std::int16_t n) {
    std::string text = store.GetDisplayableData(n, oleVarGrab);
    if (nyxPluginCTL) {
        std::string method = "CleanCMD";
        std::string second;
        bool status = false;
        nyxPluginCTL->ExecutePlugInMethod(kBadWordPlugin, method, text, second, status);
    }
    return MapExtendedCharacters(edition_, text);
}

// The xjq edition gets one record per variable and leaves applying iDest to that method; other
// editions are batched.
bool clsVarUpdater::UpdateVariableDataOnDisplay(std::int16_t& iDest) {
    if (edition_.header == VariableEdition::xjq().header) return SetTextVarsByNonMultiWrite(iDest);
    applyDest(iDest);
    return generalData();
}

bool clsVarUpdater::generalData() {
    clsVariableAccess store(edition_, clsVariableAccess::ReadOnly);
    classVARIABLE_MULTIWRITE rec;
    std::int16_t batch = 0;
    int done = 0;
    bool ok = true;
    for (const auto& v : VarsToSend) {
        const std::string shown = store.GetDisplayableData(v.VarNum, oleVarGrab);
        if (shown.size() + rec.GetStringFromData().size() > kBatchLimit) {
            // The send stands before "&& ok" so that an earlier refusal cannot short-circuit it
            // and later batches still go out.
            ok = nyxTransmitionCTL->SetDisplayMultipleVariablesAutoProcess(rec) && ok;
            batch = 0;
        }
        ++done;
        ++batch;
        rec.num_vars(batch);
        const std::string text = CleanedText(store, v.VarNum);
        rec.X(batch, v.VarNum);
        rec.variable(batch, text);
        rec.Length(batch, static_cast<std::int16_t>(text.size()));
        // On a cancel, batches already sent stay on the display, but the entries gathered in rec
        // since then are dropped.
        if (!raiseData(done)) return false;
    }
    // Sends the last, partly filled record. With an empty VarsToSend this is the one send that
    // happens.
    return nyxTransmitionCTL->SetDisplayMultipleVariablesAutoProcess(rec) && ok;
}

bool clsVarUpdater::UpdateVariableAttributesOnDisplay(std::int16_t& iDest) {
    applyDest(iDest);
    return edition_.header == VariableEdition::xjq().header ? xjqAttributes() : generalAttributes();
}

bool clsVarUpdater::generalAttributes() {
    clsVariableAccess store(edition_, clsVariableAccess::ReadOnly);
    classVARIABLE_ATTRIBUTES rec;
    std::int16_t batch = 0;
    int done = 0;
    bool ok = true;
    for (const auto& v : VarsToSend) {
        // Keeps room for 5 more characters: at 995 the entry is still added, at 996 the record
        // goes out first.
        if (rec.GetStringFromData().size() + 5 > kBatchLimit) {
            ok = nyxTransmitionCTL->SetDisplayVariableAttributes(rec) && ok;
            batch = 0;
        }
        ++done;
        ++batch;
        addAttributes(rec, batch, v.VarNum, attributesOf(store, v.VarNum));
        if (!raiseAtts(done)) return false;
    }
    return nyxTransmitionCTL->SetDisplayVariableAttributes(rec) && ok;
}

// Texts and cells travel in different kinds of record, so the list is walked twice, texts first,
// with both passes sharing rec.
bool clsVarUpdater::xjqAttributes() {
    clsVariableAccess store(edition_, clsVariableAccess::ReadOnly);
    const std::int16_t texts = edition_.textVariables;
    classVARIABLE_ATTRIBUTES rec;
    bool sent = false;  // some record went out
    bool ok = true;     // every record sent was accepted
    auto send = [&](bool cells) {
        const bool accepted = cells ? nyxTransmitionCTL->SetDisplayCellAttributes(rec)
                                    : nyxTransmitionCTL->SetDisplayVariableAttributes(rec);
        ok = accepted && ok;
        sent = true;
    };
    auto pass = [&](bool cells, int before) {
        std::int16_t batch = 0;
        int added = 0;
        for (const auto& v : VarsToSend) {
            if (v.IsText != cells) {
                if (rec.GetStringFromData().size() + 5 > kBatchLimit) {
                    send(cells);
                    batch = 0;
                }
                ++batch;
                ++added;
                // Both kinds are numbered from 0 here: text variable 1 becomes 0, and so does the
                // first cell variable, number texts + 1.
                const std::int16_t x =
                    static_cast<std::int16_t>(cells ? v.VarNum - texts - 1 : v.VarNum - 1);
                addAttributes(rec, batch, x, attributesOf(store, v.VarNum));
            }
            // Raised for skipped entries too, so a cancel is noticed even while nothing is added;
            // -1 tells the caller of it.
            if (!raiseAtts(before + added)) return -1;
        }
        if (rec.num_vars() > 0) send(cells);
        return added;
    };
    const int textsAdded = pass(false, 0);
    if (textsAdded < 0) return false;
    // Empties the record between the passes. Otherwise a list without cells would end the second
    // pass with the texts still counted in rec and send them as cell attributes.
    rec.num_vars(0);
    if (pass(true, textsAdded) < 0) return false;
    // Unlike generalAttributes, an empty list sends nothing and gives false.
    return sent && ok;
}

bool clsVarUpdater::SetTextVarsByNonMultiWrite(std::int16_t& iDest) {
    applyDest(iDest);
    if (VarsToSend.empty()) return false;
    clsVariableAccess store(edition_, clsVariableAccess::ReadOnly);
    const bool xjq = edition_.header == VariableEdition::xjq().header;
    const std::int16_t texts = edition_.textVariables;
    int done = 0;
    for (const auto& v : VarsToSend) {
        ++done;
        const std::string text = CleanedText(store, v.VarNum);
        bool accepted;
        if (v.IsText) {
            classVARIABLE_WRITE rec;
            // Only xjq numbers its texts from 0; cells are numbered from 0 in either edition.
            rec.variable_num(static_cast<std::int16_t>(xjq ? v.VarNum - 1 : v.VarNum));
            rec.text_variable(text);
            accepted = nyxTransmitionCTL->SetDisplayVariable(rec);
        } else {
            classCELL_WRITE rec;
            rec.cell_num(static_cast<std::int16_t>(v.VarNum - texts - 1));
            rec.cell_variable(text);
            accepted = nyxTransmitionCTL->SetDisplayCell(rec);
        }
        if (!accepted) return false;
        // Raised after the send, so the variable just reported is already on the display when the
        // caller cancels.
        if (!raiseData(done)) return false;
    }
    return true;
}

}  // namespace lumi
