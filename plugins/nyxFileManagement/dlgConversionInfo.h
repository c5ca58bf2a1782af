#pragma once

// "File Conversion Information": convert or send as it is, the conversion
// options, and "Send!", over ConversionOptions.

#include <QDialog>

#include "plugins/nyxFileManagement/ConversionOptions.h"

namespace lumi {

class dlgConversionInfo : public QDialog {
  public:
    explicit dlgConversionInfo(ConversionOptions& options, QWidget* parent = nullptr);

  private:
    ConversionOptions& options_;
};

}  // namespace lumi
