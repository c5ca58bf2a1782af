/*
 * Borrows a playfile from a host object, runs a window function on it in place and has the host
 * show the result. The host is reached only by property and method names. RunOnDocument falls back
 * on a scratch playfile when none is lent, while RunOnFrameEditor returns without opening the
 * window.
 */
#include "plugins/frametext/FrameTextRun.h"

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/com/Dispatch.h"

namespace lumi {

namespace {

FrameInfoClass* lentPlayfile(QObject* owner, QStringView member) {
    if (!owner) return nullptr;
    const com::DispResult r = com::GetProperty(owner, member);
    if (!r.ok()) return nullptr;
    return FrameInfoObject::playfileOf(r.value.value<QObject*>());
}

}  // namespace

void RunOnDocument(QObject* bActive, const std::function<void(FrameInfoClass&, QObject*)>& window) {
    FrameInfoClass* playfile = lentPlayfile(bActive, u"PlayfileFrameInformation");
    if (!playfile) {
        // The scratch playfile lives only until `window` returns, so nothing may keep a reference
        // to it. The null document means there is nobody to notify or refresh.
        FrameInfoClass scratch;
        scratch.CurrentFrame(1);
        scratch.TotalLinesAllowed(2);
        scratch.CurrentLineNumber(1);
        scratch.CurrentLineText("Testing");
        scratch.CurrentLineNumber(2);
        scratch.CurrentLineText("Second");
        window(scratch, nullptr);
        return;
    }
    window(*playfile, bActive);
    (void)com::CallByName(bActive, u"RefreshMe");
}

void RunOnFrameEditor(QObject* fMyFrm, bool showLast,
                      const std::function<void(FrameInfoClass&)>& window) {
    if (!fMyFrm) return;
    (void)com::CallByName(fMyFrm, u"SaveCurrentFrameInfo");
    FrameInfoClass* playfile = lentPlayfile(fMyFrm, u"CurrentFrameInformation");
    if (!playfile) return;
    // Read before the window runs, since the window may move the playfile to another frame.
    const int16_t editing = playfile->CurrentFrame();
    const com::DispResult row = com::GetProperty(fMyFrm, u"CurrentRow");
    if (row.ok()) playfile->CurrentLineNumber(static_cast<int16_t>(row.value.toInt()));
    window(*playfile);
    // The old setting is kept so that it can be put back after ShowFrame. If it cannot be read,
    // false is put back.
    const com::DispResult suppress = com::GetProperty(fMyFrm, u"SuppressSave");
    (void)com::LetProperty(fMyFrm, u"SuppressSave", true);
    QVariantList args{QVariant::fromValue<int16_t>(showLast ? playfile->CurrentFrame() : editing)};
    (void)com::CallByName(fMyFrm, u"ShowFrame", args);
    (void)com::LetProperty(fMyFrm, u"SuppressSave", suppress.ok() && suppress.value.toBool());
}

}  // namespace lumi
