/*
 * Hands a web or mail address to one process-wide opener, or to the desktop when none is set, and
 * keeps what either throws from the caller.
 */
#include "platform/widgets/cHyperLink.h"

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

#include "platform/Error.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {

std::mutex g_mutex;
cHyperLink::Opener g_opener;

void openWithDesktop(const std::string& address, int) {
    QString text = toQString(address).trimmed();
    // "www.example.com" and local paths become full URLs; mailto: stays as it is.
    QUrl url =
        text.startsWith("mailto:", Qt::CaseInsensitive) ? QUrl(text) : QUrl::fromUserInput(text);
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

void open(const std::string& address, int showCommand) {
    // The opener is copied under the lock and run after its release: the mutex is not recursive,
    // so an opener that itself calls setOpener would otherwise deadlock.
    cHyperLink::Opener opener;
    {
        std::lock_guard l(g_mutex);
        opener = g_opener;
    }
    trappedVoid("cHyperLink", [&] {
        if (opener)
            opener(address, showCommand);
        else
            openWithDesktop(address, showCommand);
    });
}

}  // namespace

void cHyperLink::setOpener(Opener opener) {
    std::lock_guard l(g_mutex);
    g_opener = std::move(opener);
}

void cHyperLink::OpenURL() const { open(url_, showCommand()); }

void cHyperLink::Mail() const { open("mailto:" + url_, showCommand()); }

}  // namespace lumi
