/*
 * Answers a host's questions about a plug-in library from texts handed in at construction. The
 * catalogue's text getters share one bounds check that throws, while both picture getters look up
 * a resource by project and index and turn a null image into an empty variant.
 */
#include "pluginhost/PluginContract.h"

#include "platform/Error.h"

namespace lumi::plugin {

QImage pluginIcon(const QString& project, int index) {
    return QImage(QStringLiteral(":/%1/%2.png").arg(project).arg(101 + index));
}

PluginCatalogue::PluginCatalogue(QString project, QList<PluginTexts> plugins, QObject* parent)
    : QObject(parent), project_(std::move(project)), plugins_(std::move(plugins)) {}

const PluginTexts& PluginCatalogue::at(int i) const {
    if (i < 0 || i >= plugins_.size()) throw VbError(kErrSubscript);
    return plugins_[i];
}

QString PluginCatalogue::PluginNames(int i) const { return at(i).progId; }
QString PluginCatalogue::PluginDescription(int i) const { return at(i).description; }
QString PluginCatalogue::PluginDescriptiveName(int i) const { return at(i).descriptiveName; }
// Does not go through at(), so an index with no icon gives an empty variant, not an error.
QVariant PluginCatalogue::PluginPic(int i) const {
    QImage icon = pluginIcon(project_, i);
    return icon.isNull() ? QVariant() : QVariant(icon);
}

PluginBase::PluginBase(QString project, PluginTexts texts, int index, QObject* parent)
    : QObject(parent), project_(std::move(project)), texts_(std::move(texts)), index_(index) {}

// The default does nothing and leaves bActive as the caller passed it.
void PluginBase::StartPlugin(QObject*& bActive) { (void)bActive; }

QVariant PluginBase::GetMyPicture() const {
    QImage icon = pluginIcon(project_, index_);
    return icon.isNull() ? QVariant() : QVariant(icon);
}

}  // namespace lumi::plugin
