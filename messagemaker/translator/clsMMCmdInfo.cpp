/*
 * Keeps a command as its leading bytes plus an ordered list of parameters, each with a value,
 * label and type. The indexed accessors share one bounds-checked lookup, and joining the values in
 * order yields the bytes that RefreshInfo passes on to be described.
 */
#include "messagemaker/translator/clsMMCmdInfo.h"

#include "messagemaker/translator/modMMCMDHelper.h"

namespace lumi {

std::string clsMMCmdInfo::GetCommandBytes() const {
    std::string out = m_command;
    for (const Param& p : m_params) out += p.value;
    return out;
}

// Counts from 1: with 3 parameters, 1 to 3 reach entries 0 to 2, while 0 or 4 gives null.
const clsMMCmdInfo::Param* clsMMCmdInfo::param(int16_t i) const {
    if (i < 1 || static_cast<size_t>(i) > m_params.size()) return nullptr;
    return &m_params[static_cast<size_t>(i) - 1];
}

clsMMCmdInfo::Param* clsMMCmdInfo::param(int16_t i) {
    return const_cast<Param*>(static_cast<const clsMMCmdInfo*>(this)->param(i));
}

std::string clsMMCmdInfo::CommandParams(int16_t i) const {
    const Param* p = param(i);
    return p ? p->value : std::string();
}

// An index out of range changes nothing, so TotalParams must make room first.
void clsMMCmdInfo::CommandParams(int16_t i, const std::string& value) {
    if (Param* p = param(i)) p->value = value;
}

std::string clsMMCmdInfo::CommandParamDescription(int16_t i) const {
    const Param* p = param(i);
    return p ? p->label : std::string();
}

void clsMMCmdInfo::CommandParamDescription(int16_t i, const std::string& value) {
    if (Param* p = param(i)) p->label = value;
}

std::string clsMMCmdInfo::CommandParamDataTypes(int16_t i) const {
    const Param* p = param(i);
    return p ? p->type : std::string();
}

void clsMMCmdInfo::CommandParamDataTypes(int16_t i, const std::string& value) {
    if (Param* p = param(i)) p->type = value;
}

// Resizing keeps the entries that still fit and drops those past n; below 1 the list stays as it
// was.
bool clsMMCmdInfo::TotalParams(int16_t n) {
    if (n < 1) return false;
    m_params.resize(static_cast<size_t>(n));
    return true;
}

// The result is discarded, so a caller is not told how the description went.
void clsMMCmdInfo::RefreshInfo() {
    std::string bytes = GetCommandBytes();
    int16_t size = 0;
    (void)DescribeDisplayCommand(bytes, *this, size);
}

}  // namespace lumi
