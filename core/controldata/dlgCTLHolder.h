#pragma once

// The library's hidden holder of scratch controls: two effect lists and a
// rich text box used as a converter. One per thread, made on first use.

#include "core/controldata/ControlInterfaces.h"
#include "core/controldata/RichTextBoxData.h"

namespace lumi {

class dlgCTLHolder {
  public:
    // The holder of this thread, loaded on first use.
    static dlgCTLHolder& Get();
    // Drops the holder; the next Get makes a fresh one.
    static void Unload();

    ListBoxData lstPrefix;
    ListBoxData lstSuffix;
    RichTextBoxData rtxtConverter;
};

}  // namespace lumi
