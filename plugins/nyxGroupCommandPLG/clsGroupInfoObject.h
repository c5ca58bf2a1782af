/*
 * Wraps one clsGroupInfo in a QObject so that callers can reach it by member name through Qt's
 * meta-object system: the counts as read-only properties, the other operations as invokable
 * methods. Each call is forwarded unchanged, so the model's rules hold here too: Initialize comes
 * first, and a VbError it throws is not caught here.
 */
#pragma once

// The group model as components create it ("nyxGroupCommandPLG.clsGroupInfo")
// and call it by member name: the members of clsGroupInfo over one model.

#include <QObject>
#include <string>

#include "platform/qt/QtText.h"
#include "plugins/nyxGroupCommandPLG/clsGroupInfo.h"

namespace lumi {

class clsGroupInfoObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint16 GroupCount READ GroupCount)
    Q_PROPERTY(qint16 MasterCount READ MasterCount)
    Q_PROPERTY(qint16 IDCount READ IDCount)

  public:
    explicit clsGroupInfoObject(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void AddGroup(const std::string& sGroup) { model_.AddGroup(sGroup); }
    Q_INVOKABLE void AddMaster(const std::string& sGroup) { model_.AddMaster(sGroup); }
    Q_INVOKABLE void AddID(const std::string& sID) { model_.AddID(sID); }
    qint16 GroupCount() const { return model_.GroupCount(); }
    qint16 MasterCount() const { return model_.MasterCount(); }
    qint16 IDCount() const { return model_.IDCount(); }
    Q_INVOKABLE std::string Master(qint16 iIndex) const { return model_.Master(iIndex); }
    Q_INVOKABLE std::string Group(qint16 iIndex) const { return model_.Group(iIndex); }
    Q_INVOKABLE std::string ID(qint16 iIndex) const { return model_.ID(iIndex); }
    Q_INVOKABLE void SelectIndex(qint16 iIndex) { model_.SelectIndex(iIndex); }
    Q_INVOKABLE void SelectID(const std::string& sID) { model_.SelectID(sID); }
    Q_INVOKABLE void Initialize() { model_.Initialize(); }

    // Gives C++ callers the same model that the invokable methods change; the reference is valid
    // only while this object lives.
    clsGroupInfo& model() { return model_; }

  private:
    clsGroupInfo model_;
};

}  // namespace lumi
