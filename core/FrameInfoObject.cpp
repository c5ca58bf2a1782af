/*
 * Builds and ends the playfile face and carries out its clipboard calls, which unwrap the object
 * received and work on plain playfiles.
 */
#include "core/FrameInfoObject.h"

namespace lumi {

FrameInfoObject::FrameInfoObject(QObject* parent)
    : QObject(parent), own_(std::make_unique<FrameInfoClass>()), p_(own_.get()) {}

FrameInfoObject::FrameInfoObject(FrameInfoClass& playfile, QObject* parent)
    : QObject(parent), p_(&playfile) {}

FrameInfoObject::~FrameInfoObject() = default;

FrameInfoClass* FrameInfoObject::playfileOf(QObject* object) {
    auto* face = qobject_cast<FrameInfoObject*>(object);
    return face ? face->p_ : nullptr;
}

void FrameInfoObject::CopyInfo(int16_t& fromFrame, int16_t& toFrame, QObject* clipboard) {
    FrameInfoClass* target = playfileOf(clipboard);
    if (!target) return;
    std::shared_ptr<FrameInfoClass> copy;
    p_->CopyInfo(fromFrame, toFrame, copy);
    // Assigning into the existing playfile keeps the clipboard's own pointer valid; without a copy
    // its content stays.
    if (copy) *target = *copy;
}

void FrameInfoObject::CutInfo(int16_t& fromFrame, int16_t& toFrame, QObject* clipboard) {
    FrameInfoClass* target = playfileOf(clipboard);
    // Leaving before the cut keeps the frames when no clipboard can take them.
    if (!target) return;
    std::shared_ptr<FrameInfoClass> cut;
    p_->CutInfo(fromFrame, toFrame, cut);
    if (cut) *target = *cut;
}

int FrameInfoObject::PasteInfo(int16_t pasteTo, QObject* clipboard) {
    FrameInfoClass* source = playfileOf(clipboard);
    // 0 also stands for an object that is no playfile face.
    return source ? p_->PasteInfo(pasteTo, source) : 0;
}

}  // namespace lumi
