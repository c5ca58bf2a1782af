// What every component module of the tree offers its host: the module
// interface, a class list whose classes can be made, and for a plug-in
// library the plug-in contract's members with their exact signatures. One
// instance per module; lumi_add_plugin adds a module to the list.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>
#include <memory>
#include <optional>

#include "ModuleConformanceList.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComModule.h"
#include "platform/com/Dispatch.h"

namespace {

using lumi::com::CallByName;
using lumi::com::ComModule;
using lumi::com::DispStatus;

// The method of that exact signature ("Name(Type,Type&)"), if the object has it.
std::optional<QMetaMethod> methodOf(const QObject& object, const char* signature) {
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0) return std::nullopt;
    return meta->method(index);
}

// True when the object has a member named `name` (any signature).
bool hasMemberNamed(const QObject& object, const char* name) {
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name) return true;
    return false;
}

class ModuleConformance : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        loader_.setFileName(QString::fromUtf8(GetParam()));
        ASSERT_TRUE(loader_.load()) << loader_.errorString().toStdString();
        module_ = qobject_cast<ComModule*>(loader_.instance());
        ASSERT_NE(module_, nullptr) << "the root object is no component module";
    }

    std::unique_ptr<QObject> create(const QString& className) {
        return std::unique_ptr<QObject>(module_->createInstance(className));
    }

    QPluginLoader loader_;
    ComModule* module_ = nullptr;
};

TEST_P(ModuleConformance, DeclaresTheModuleInterfaceAndAProjectName) {
    EXPECT_EQ(loader_.metaData().value(QStringLiteral("IID")).toString(),
              QStringLiteral(LUMI_COM_MODULE_IID));
    EXPECT_FALSE(module_->projectName().isEmpty());
}

TEST_P(ModuleConformance, MakesEveryClassOfItsListAndNoOther) {
    const QStringList classes = module_->classNames();
    ASSERT_FALSE(classes.isEmpty());
    for (const QString& name : classes) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(create(name), nullptr);
        EXPECT_NE(create(name.toUpper()), nullptr) << "class names are compared without case";
    }
    EXPECT_EQ(create(QStringLiteral("NoSuchClassInAnyModule")), nullptr);
}

TEST_P(ModuleConformance, PluginLibrariesKeepTheContract) {
    if (!module_->classNames().contains(QStringLiteral("PluginData"), Qt::CaseInsensitive))
        GTEST_SKIP() << "no plug-in library";
    // A plug-in library's file name is its project name.
    EXPECT_EQ(module_->projectName(), QFileInfo(loader_.fileName()).completeBaseName());
    auto catalogue = create(QStringLiteral("PluginData"));
    ASSERT_NE(catalogue, nullptr);
    for (const char* signature : {"PluginNames(int)", "PluginDescription(int)", "PluginPic(int)",
                                  "PluginDescriptiveName(int)"})
        EXPECT_TRUE(methodOf(*catalogue, signature)) << "catalogue lacks " << signature;
    const auto total = lumi::com::GetProperty(catalogue.get(), u"TotalPlugins");
    ASSERT_TRUE(total.ok());
    ASSERT_GT(total.value.toInt(), 0);

    for (int i = 0; i < total.value.toInt(); ++i) {
        QVariantList args{i};
        const QString progId = CallByName(catalogue.get(), u"PluginNames", args).value.toString();
        SCOPED_TRACE(progId.toStdString());
        // ProgIDs compare without regard to letter case. One not under the
        // project's name must be one the module registers.
        if (!progId.startsWith(module_->projectName() + QLatin1Char('.'), Qt::CaseInsensitive)) {
            ASSERT_EQ(module_->DllRegisterServer(loader_.fileName()), lumi::com::kComOk);
            const auto entry = lumi::com::findClass(progId);
            ASSERT_TRUE(entry.has_value()) << "the module does not register its catalogue's ProgID";
            EXPECT_EQ(entry->modulePath, loader_.fileName());
        }
        auto plugin = create(progId.section(QLatin1Char('.'), 1));
        ASSERT_NE(plugin, nullptr) << "the catalogue names a class the module does not make";

        struct Member {
            const char* signature;
            QMetaType::Type result;
        };
        for (const Member& m : {Member{"StartPlugin(QObject*&)", QMetaType::Void},
                                Member{"DoesFrameEdit()", QMetaType::Bool},
                                Member{"DoesPreTransmit()", QMetaType::Bool},
                                Member{"GetMyName()", QMetaType::QString},
                                Member{"GetMyDescription()", QMetaType::QString},
                                Member{"GetMyPicture()", QMetaType::QVariant},
                                Member{"GetMyDescriptiveName()", QMetaType::QString}}) {
            const auto method = methodOf(*plugin, m.signature);
            ASSERT_TRUE(method) << "lacks " << m.signature;
            EXPECT_EQ(method->returnType(), m.result) << m.signature;
        }
        EXPECT_EQ(CallByName(plugin.get(), u"GetMyName").value.toString(), progId);

        // The optional members, when present, with their exact signatures.
        const bool frameEdit = CallByName(plugin.get(), u"DoesFrameEdit").value.toBool();
        const bool preTransmit = CallByName(plugin.get(), u"DoesPreTransmit").value.toBool();
        if (frameEdit || hasMemberNamed(*plugin, "StartFrameFeature")) {
            EXPECT_TRUE(methodOf(*plugin, "StartFrameFeature(QObject*&)"));
        }
        if (preTransmit || hasMemberNamed(*plugin, "StartPreTransmit")) {
            EXPECT_TRUE(methodOf(*plugin, "StartPreTransmit(QObject*&,QObject*&)"));
        }
        if (hasMemberNamed(*plugin, "ExecuteMethod")) {
            ASSERT_TRUE(methodOf(*plugin, "ExecuteMethod(QString&,QString&,QString&,bool&)"));
            // An unknown request is ignored.
            QVariantList request{QStringLiteral("NoSuchRequestOfAnyPlugin"), QStringLiteral("a"),
                                 QStringLiteral("b"), true};
            const auto result = CallByName(plugin.get(), u"ExecuteMethod", request);
            EXPECT_TRUE(result.ok()) << result.error.toStdString();
            EXPECT_EQ(request.at(1).toString(), QStringLiteral("a"));
            EXPECT_EQ(request.at(3).toBool(), true);
        }

        // A call the member cannot take comes back as a status, never thrown.
        QVariantList tooMany{1, 2, 3};
        EXPECT_EQ(CallByName(plugin.get(), u"GetMyName", tooMany).status, DispStatus::BadArgCount);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleConformance, testing::ValuesIn(lumi::test::kModules),
    [](const testing::TestParamInfo<const char*>& info) {
        // A test fixture may share its project's file name with the real module.
        const auto base = [](const char* path) {
            return QFileInfo(QString::fromUtf8(path)).completeBaseName().toStdString();
        };
        const std::string name = base(info.param);
        for (size_t i = 0; i < info.index; ++i)
            if (base(lumi::test::kModules[i]) == name)
                return name + "_" + std::to_string(info.index);
        return name;
    });

// A member that throws: the call by name, the host's only way in, turns it
// into a status.
TEST(ModuleConformanceHost, AMemberThatThrowsComesBackAsAStatus) {
    for (const char* path : lumi::test::kModules) {
        if (QFileInfo(QString::fromUtf8(path)).completeBaseName() != QLatin1String("nyxEchoPlugin"))
            continue;
        QPluginLoader loader(QString::fromUtf8(path));
        auto* module = qobject_cast<ComModule*>(loader.instance());
        ASSERT_NE(module, nullptr);
        std::unique_ptr<QObject> echo(module->createInstance(QStringLiteral("nyxEcho")));
        ASSERT_NE(echo, nullptr);
        QVariantList request{QStringLiteral("Throw"), QString(), QString(), false};
        const auto result = CallByName(echo.get(), u"ExecuteMethod", request);
        EXPECT_EQ(result.status, DispStatus::Exception);
        EXPECT_FALSE(result.error.isEmpty());
        return;
    }
    FAIL() << "the echo fixture is not among the modules";
}

}  // namespace
