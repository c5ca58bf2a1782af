#include <cmath>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "pluginhost/nyxPluginMaster.h"
#include "scheduling/engine/SchedulerEngine.h"

namespace lumi::engine {

namespace {

// The same transmission without its window, usable on any thread. It runs no
// pre-transmit plug-ins, so it is used only when none are installed.
class HiddenTransmissionLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass& list, FrameInfoClass& playfile, bool) override {
        HiddenRun r(list);
        r.run.state().FrameFile = &playfile;
        return r.run.TransferHidden(1);
    }

    std::int32_t playCounter(DisplayDatabaseClass& list, std::int16_t& currentEntry) override {
        HiddenRun r(list);
        const double v = r.run.GetPlayCntFromDisplay();
        if (v < 0) return static_cast<std::int32_t>(v);
        currentEntry = static_cast<std::int16_t>(std::floor(v / 65536.0));
        return static_cast<std::int32_t>(static_cast<std::int64_t>(v) & 65535);
    }

  private:
    // One windowless run on the display's own connection, no status shown.
    struct HiddenRun {
        bool started = (Startup(), true);
        HiddenTransmitView view;
        SingleTransmission run{view, nullptr};
        explicit HiddenRun(DisplayDatabaseClass& list) {
            TransmitState& st = run.state();
            st.ConnMeth = ConnectionFromDisplay(list);
            st.dDispInfo = &list;
            st.bShowXmitStatus = false;
        }
    };
};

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

    std::unique_ptr<DisplayLink> forWorker() override {
        // Plug-ins live in the window thread: with any installed, every send
        // stays there.
        if (!pluginsChecked_) {
            nyxPluginMaster host;
            const auto info = host.GetLoadedPluginsInfo();
            noPlugins_ = !info || info->iTotalPlugins() == 0;
            pluginsChecked_ = true;
        }
        if (!noPlugins_) return nullptr;
        return std::make_unique<HiddenTransmissionLink>();
    }

  private:
    bool pluginsChecked_ = false;
    bool noPlugins_ = false;
};

}  // namespace

std::unique_ptr<DisplayLink> makeTransmitFormLink() { return std::make_unique<TransmitFormLink>(); }

}  // namespace lumi::engine
