/*
 * Keeps one holder per thread in a thread_local pointer; a reference got from Get dangles once
 * that thread calls Unload.
 */
#include "core/controldata/dlgCTLHolder.h"

#include <memory>

namespace lumi {
namespace {

std::unique_ptr<dlgCTLHolder>& holder() {
    thread_local std::unique_ptr<dlgCTLHolder> h;
    return h;
}

}  // namespace

dlgCTLHolder& dlgCTLHolder::Get() {
    auto& h = holder();
    if (!h) h = std::make_unique<dlgCTLHolder>();
    return *h;
}

void dlgCTLHolder::Unload() { holder().reset(); }

}  // namespace lumi
