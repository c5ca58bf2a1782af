#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "scheduling/engine/SchedulerEngine.h"

namespace lumi::engine {

namespace {

// One new transmission object per call, released when the call returns.
class TransmitFormLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass& list, FrameInfoClass& playfile, bool showStatus) override {
        clsFrm_TransmitForm form;
        form.FrameFile = &playfile;
        form.dDispInfo = &list;
        form.ShowXmitStatus(showStatus);
        (void)form.MakeConnectionInfoFromCurrentDisplay();
        return form.TransferToDisplay(1);
    }

    std::int32_t playCounter(DisplayDatabaseClass& list, std::int16_t& currentEntry) override {
        clsFrm_TransmitForm form;
        form.dDispInfo = &list;
        (void)form.MakeConnectionInfoFromCurrentDisplay();
        const std::int32_t n = form.GetPlayCounter(false);
        if (n >= 0) currentEntry = form.iCurrentPlayEntry;
        return n;
    }
};

}  // namespace

std::unique_ptr<DisplayLink> makeTransmitFormLink() { return std::make_unique<TransmitFormLink>(); }

}  // namespace lumi::engine
