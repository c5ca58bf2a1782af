/*
 * Builds a fixed-size about box from an AboutInfo and the private-label texts, and starts the
 * system-information program from its second button. Both constructors create the label source
 * first and then call build, which reads it while placing the controls. StartSysInfo looks up the
 * program with GetKeyValue, which reads the store passed to the constructor or else the
 * process-wide one.
 */
#include "platform/widgets/frmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

namespace {

constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";
constexpr size_t kValueBuffer = 1024;

// Places are kept in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height) {
    // Integer division drops the remainder, so a size such as 4530 twips becomes 302 pixels and
    // 1095 becomes 73.
    return {left / 15, top / 15, width / 15, height / 15};
}

std::string versionText(const ProgramVersion& v) {
    return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
           std::to_string(v.Revision);
}

// A column of lit dots, the look of a display seen edge on.
QPixmap displayPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(QColor(16, 16, 16));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int pitch = 6;
    // Centres lie 6 pixels apart and stop 3 short of the far edge, so that a dot of radius 2 is
    // not cut off: a width of 73 gives x = 6 to 66, eleven columns.
    for (int y = pitch; y < size.height() - pitch / 2; y += pitch) {
        for (int x = pitch; x < size.width() - pitch / 2; x += pitch) {
            // A fixed pattern that lights three dots of every five along a row or column. In row
            // 1, column 1 gives 10 % 5 = 0 (lit), column 2 gives 17 % 5 = 2 (lit) and column 3
            // gives 24 % 5 = 4 (dark).
            const bool lit = ((x / pitch) * 7 + (y / pitch) * 3) % 5 < 3;
            p.setBrush(lit ? QColor(255, 170, 0) : QColor(60, 40, 0));
            p.drawEllipse(QPoint(x, y), 2, 2);
        }
    }
    return picture;
}

}  // namespace

AboutInfo editorAboutInfo(const ProgramVersion& version) {
    AboutInfo info;
    info.version = "Version " + versionText(version);
    info.build = "Build " + versionText(version) + " (" + version.BuildTag + ")";
    info.description =
        "This program is designed to facilitate in the communication with our displays! It is "
        "designed so anyone can benefit from the full potential of the display.";
    return info;
}

AboutInfo libraryAboutInfo(const std::string& title, const std::string& description,
                           const ProgramVersion& version) {
    AboutInfo info;
    info.caption = "About " + title;
    info.title = title;
    info.version = "Version " + std::to_string(version.Major) + "." + std::to_string(version.Minor);
    info.description = description;
    info.companyAfterDescription = true;
    return info;
}

frmAbout::frmAbout(AboutInfo info, QWidget* parent)
    : QDialog(parent), labels_(std::make_unique<clsDynamicLabeling>()) {
    build(info);
}

// The store is kept by pointer and read again when the system-information button is pressed, so it
// must outlive the window.
frmAbout::frmAbout(AboutInfo info, RegistryStore& store, QWidget* parent)
    : QDialog(parent), store_(&store), labels_(std::make_unique<clsDynamicLabeling>(store)) {
    build(info);
}

frmAbout::~frmAbout() = default;

RegistryStore& frmAbout::registry() const { return store_ ? *store_ : RegistryStore::instance(); }

void frmAbout::build(const AboutInfo& info) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(toQString(info.caption));
    // A fixed dialog: no minimize or maximize box, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // 436 by 322 pixels; the places below are absolute within this size and no layout moves them.
    setFixedSize(6540 / 15, 4830 / 15);

    auto* image = named(new QLabel(this), "imgDisplay");
    image->setGeometry(twips(60, 165, 1095, 4530));
    // The picture is drawn to the label's size, so the geometry has to be set before this.
    image->setPixmap(displayPicture(image->size()));

    auto label = [this](const char* name, QRect place, const std::string& text) {
        auto* l = named(new QLabel(toQString(text), this), name);
        l->setGeometry(place);
        return l;
    };
    QLabel* title = label("lblTitle", twips(1350, 135, 4320, 390), info.title);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    label("lblVersion", twips(1350, 555, 4320, 255), info.version);
    label("lblBuild", twips(1365, 795, 4320, 255), info.build);
    label("lblWorkOrder", twips(1350, 1080, 2205, 210), "Work Order: " + labels_->WorkOrder());
    const std::string company = labels_->CompanyName();
    std::string description = info.description;
    // The blank line sets the company apart from the description; the same text also appears in
    // lblCompany at the bottom.
    if (info.companyAfterDescription) description += "\n\n" + company;
    QLabel* text = label("lblDescription", twips(1350, 1350, 4320, 1035), description);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* line = named(new QFrame(this), "Picture1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips(1335, 2730, 5145, 75));

    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    ok->setGeometry(twips(4695, 2835, 1695, 375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("frmAbout.cmdOK_Click", [this] { accept(); }); });

    auto* sysInfo = named(new QPushButton(QStringLiteral("&System Info..."), this), "cmdSysInfo");
    sysInfo->setGeometry(twips(4710, 3285, 1680, 390));
    connect(sysInfo, &QPushButton::clicked, this,
            [this] { runHandler("frmAbout.cmdSysInfo_Click", [this] { StartSysInfo(); }); });

    // Only the left and top of this place count: the zero width and height are replaced by
    // adjustSize, which fits the label to the company text, however long.
    QLabel* companyLine = label("lblCompany", twips(1335, 4485, 0, 0), company);
    companyLine->adjustSize();
}

bool frmAbout::GetKeyValue(uint32_t KeyRoot, const std::string& KeyName,
                           const std::string& SubKeyRef, std::string& KeyVal) {
    KeyVal.clear();
    RegValue value;
    if (registry().getValue(KeyRoot, KeyName, SubKeyRef, value) != kRegOk) return false;
    // Exactly 1024 bytes still pass, and 1025 fail. The size is that of the raw data, so a stored
    // terminator counts too.
    if (value.data.size() > kValueBuffer) return false;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        // Registry text may carry its terminating NUL in the data; the text ends at the first one.
        // Without a NUL, find gives npos and substr keeps everything.
        KeyVal = value.data.substr(0, value.data.find('\0'));
    }
    // A value of another type counts as found, with KeyVal still empty from the clear above;
    // StartSysInfo therefore tests the path for being empty as well.
    return true;
}

void frmAbout::StartSysInfo() {
    std::string path;
    // The full path to the program is tried first. Once this value is read, the folder in the
    // second key is not consulted, even if the program turns out not to exist.
    if (!GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                     path)) {
        std::string folder;
        if (!GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                         folder)) {
            MsgBox(kUnavailable, vbOKOnly);
            return;
        }
        path = folder + "\\MSINFO32.EXE";
        if (!fileExists(path)) {
            MsgBox(kUnavailable, vbOKOnly);
            return;
        }
    }
    // The registry path is looked up on this system, and the path found is what gets started. The
    // tests below run left to right, so `program` is dereferenced only when it holds a path.
    const auto program = findFile(path);
    if (path.empty() || !program ||
        !QProcess::startDetached(QString::fromStdString(program->string()))) {
        MsgBox(kUnavailable, vbOKOnly);
    }
}

}  // namespace lumi
