/*
 * Drives nyxPluginMaster with fixture plug-ins that are registered before each test and then
 * addressed by ProgID for named requests, starts, frame features and pre-transmit steps. Objects
 * are handed over as QObject pointers by reference, so a test sees what a plug-in did from the
 * properties it left and from whether the pointer now names another object. Later tests call the
 * plug-in catalogue and the login library by member name, and check privileges against settings
 * and group strings written just before the call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/FrameInfoObject.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/nyxPluginMaster.h"
#include "pluginhost/tests/PluginHostTestSupport.h"
#include "pluginhost/users/UserStore.h"
#include "transmission/control/nyxDispTrans.h"

namespace {

using namespace lumi;
using lumi::test::fixture;

class PluginMaster : public lumi::test::PluginHostTest {
  protected:
    void SetUp() override {
        PluginHostTest::SetUp();
        // The order fixes the catalogue positions: 0 nyxEcho, 1 nyxNoExec, 2 nyxPreTx. A failed
        // assertion in SetUp makes the framework skip the test body, so no test runs with a
        // plug-in short.
        for (const char* f : {"nyxEchoPlugin", "nyxNoExecPlugin", "nyxPreTxPlugin"})
            ASSERT_TRUE(host.RegisterPlugin(fixture(f))) << f;
    }
    nyxPluginMaster host;
};

TEST_F(PluginMaster, NamedRequestsHandBackTheirArguments) {
    std::string method = "echo", p1 = "hello", p2 = "x";
    bool status = false;
    // The arguments carry the request in and the answer out: p1 comes back with "echo:" in front,
    // p2 receives the method name and status turns true. The ProgID in capitals shows that its
    // letter case does not matter.
    host.ExecutePlugInMethod("NYXECHOPLUGIN.NYXECHO", method, p1, p2, status);
    EXPECT_EQ(method, "echo");
    EXPECT_EQ(p1, "echo:hello");
    EXPECT_EQ(p2, "echo");
    EXPECT_TRUE(status);

    std::string other = "InitVariables", q1 = "a", q2 = "b";
    bool s2 = false;
    // The plug-in does not echo this request, so q1 keeps its value and s2 stays false.
    host.ExecutePlugInMethod("nyxEchoPlugin.nyxEcho", other, q1, q2, s2);
    EXPECT_EQ(q1, "a");
    EXPECT_FALSE(s2);
}

TEST_F(PluginMaster, NamedRequestsWithoutAReceiverChangeNothing) {
    // Three ways to have no receiver: a plug-in without named requests, an unknown ProgID and an
    // empty one.
    for (const char* progId : {"nyxNoExecPlugin.nyxNoExec", "nyxNothing.Here", ""}) {
        std::string method = "Echo", p1 = "keep", p2 = "also";
        // Starts as true so that a host which resets the flag would be noticed.
        bool status = true;
        host.ExecutePlugInMethod(progId, method, p1, p2, status);
        EXPECT_EQ(p1, "keep") << progId;
        EXPECT_EQ(p2, "also");
        EXPECT_TRUE(status);
    }
}

TEST_F(PluginMaster, StartsPluginsLoadedOrNot) {
    QObject document;
    // Guards the point of the test: the start below works although the plug-in is not marked as
    // loaded.
    ASSERT_FALSE(host.IsPluginLoaded("nyxEchoPlugin.nyxEcho"));
    host.ExecuteMainStart("nyxEchoPlugin.nyxEcho", &document);
    EXPECT_EQ(document.property("startedBy").toString(), "nyxEchoPlugin.nyxEcho");
    // The document is optional; a start without one must pass as well.
    host.ExecuteMainStart("nyxEchoPlugin.nyxEcho");
    QObject untouched;
    host.ExecuteMainStart("", &untouched);
    EXPECT_FALSE(untouched.property("startedBy").isValid());
}

TEST_F(PluginMaster, FrameFeatures) {
    EXPECT_TRUE(host.CheckIfFrameMethod("nyxEchoPlugin.nyxEcho"));
    EXPECT_FALSE(host.CheckIfFrameMethod("nyxNoExecPlugin.nyxNoExec"));
    EXPECT_FALSE(host.CheckIfFrameMethod("nyxNothing.Here"));
    EXPECT_FALSE(host.CheckIfFrameMethod(""));
    QObject editor;
    QObject* frm = &editor;
    host.ExecuteFrameMethod("nyxEchoPlugin.nyxEcho", frm);
    // The plug-in marks the editor itself; the pointer passed by reference must still name the
    // same object.
    EXPECT_EQ(frm, &editor);
    EXPECT_EQ(editor.property("frameFeature").toString(), "nyxEchoPlugin.nyxEcho");
}

TEST_F(PluginMaster, PreTransmitPluginsMayReplaceThePlayfile) {
    QObject control, playfile;
    control.setObjectName("control");
    playfile.setObjectName("playfile");
    QObject* nyxObject = &control;
    QObject* pFile = &playfile;
    // None of these ProgIDs leads to a replacement, so both pointers must come back as they went
    // in.
    for (const char* progId :
         {"nyxEchoPlugin.nyxEcho", "nyxNoExecPlugin.nyxNoExec", "nyxNothing.Here"}) {
        host.ExecutePreTransmitMethod(progId, nyxObject, pFile);
        EXPECT_EQ(pFile, &playfile) << progId;
        EXPECT_EQ(nyxObject, &control);
    }
    host.ExecutePreTransmitMethod("nyxPreTxPlugin.nyxPreTx", nyxObject, pFile);
    std::unique_ptr<QObject> replacement(pFile);
    ASSERT_NE(pFile, &playfile);
    EXPECT_EQ(pFile->objectName(), "replacement");
    // The replacement records the object names of the playfile and the control it was given, which
    // proves that both reached the plug-in.
    EXPECT_EQ(pFile->property("replaces").toString(), "playfile");
    EXPECT_EQ(pFile->property("control").toString(), "control");
    EXPECT_EQ(nyxObject, &control);
}

TEST_F(PluginMaster, AReplacementThePluginOwnedOutlivesThePlugin) {
    // The `handBack` property tells the fixture plug-in how to supply its replacement; each mode
    // must end with an object that belongs to the caller.
    for (const char* mode : {"child", "self"}) {
        QObject control, playfile;
        playfile.setObjectName("playfile");
        playfile.setProperty("handBack", mode);
        QObject* nyxObject = &control;
        QObject* pFile = &playfile;
        host.ExecutePreTransmitMethod("nyxPreTxPlugin.nyxPreTx", nyxObject, pFile);
        // Checked before ownership is taken: `playfile` lives on the stack and must not end up in
        // a unique_ptr.
        ASSERT_NE(pFile, &playfile) << mode;
        std::unique_ptr<QObject> replacement(pFile);  // the caller's to own
        // A parent would delete the object a second time, after `replacement` has done so.
        EXPECT_EQ(pFile->parent(), nullptr) << mode;
        EXPECT_EQ(pFile->property("replaces").toString(), "playfile") << mode;
        EXPECT_EQ(nyxObject, &control);
    }
    // One that went with the plug-in object is not handed on.
    QObject control, playfile;
    playfile.setProperty("handBack", "member");
    QObject* nyxObject = &control;
    QObject* pFile = &playfile;
    host.ExecutePreTransmitMethod("nyxPreTxPlugin.nyxPreTx", nyxObject, pFile);
    // The caller's pointer keeps its old value instead of naming a deleted object, and the reason
    // goes to the error report.
    EXPECT_EQ(pFile, &playfile);
    EXPECT_NE(ErrorReport::lastReport().find("deleted"), std::string::npos);
}

// The document's playfile reaches a plug-in through the host as a face over
// that very playfile; what the plug-in changes by name, the document sees.
TEST_F(PluginMaster, APluginChangesThePlayfileItIsHandedByName) {
    // Registered in this test only, so the catalogue counts in the other tests stay at three.
    ASSERT_TRUE(host.RegisterPlugin(fixture("nyxFrameEditPlugin")));
    FrameInfoClass playfile;
    playfile.TotalFrames(3);
    FrameInfoObject face(playfile);
    nyxDispTrans control;
    control.RetryCount(4);
    QObject* nyxObject = &control;
    QObject* pFile = &face;
    host.ExecutePreTransmitMethod("nyxFrameEditPlugin.nyxFrameEdit", nyxObject, pFile);
    EXPECT_EQ(pFile, &face);
    EXPECT_EQ(nyxObject, &control);
    playfile.CurrentFrame(2);
    // The 4 comes from RetryCount above, so the plug-in also read the control. The text is
    // Windows-1252, where \xe9 is one accented letter; the space after it ends the escape.
    EXPECT_EQ(playfile.FrameName(), "Caf\xe9 edited (4 tries)");
    playfile.CurrentLineNumber(1);
    EXPECT_EQ(playfile.CurrentLineText(), "by plug-in");
    // Frame 1 was not edited: the plug-in's change stays within the frame it addressed.
    playfile.CurrentFrame(1);
    EXPECT_EQ(playfile.FrameName(), "");
}

TEST_F(PluginMaster, LoadingFindsAProgIdWhoseNameDiffersInCase) {
    auto all = host.GetAllPluginsInfo();
    ASSERT_EQ(all->iTotalPlugins(), 3);
    EXPECT_EQ(all->sPluginNames(1), "NYXNOEXECPLUGIN.NYXNOEXEC");
    // The answer is false here although the load takes effect, so success is read from
    // IsPluginLoaded.
    EXPECT_EQ(host.LoadOrUnloadPlugin(all->sPluginNames(1), true), Variant(false));
    EXPECT_TRUE(host.IsPluginLoaded("nyxNoExecPlugin.nyxNoExec"));
    auto loaded = host.GetLoadedPluginsInfo();
    ASSERT_EQ(loaded->iTotalPlugins(), 1);
    EXPECT_TRUE(loaded->bIsLoaded(0));
    // Lower case finds the plug-in too, which takes the count from 3 to 2.
    host.UnRegisterPlugin("nyxnoexecplugin.nyxnoexec");
    EXPECT_EQ(host.GetAllPluginsInfo()->iTotalPlugins(), 2);
}

TEST_F(PluginMaster, TheCatalogueAnswersByName) {
    auto catalogue = com::CreateObject("nyxEchoPlugin.PluginData");
    ASSERT_TRUE(catalogue);
    // Member names match without regard to letter case, as do "pluginnames" below and
    // "PluginNames" further on.
    EXPECT_EQ(com::CallByName(catalogue.get(), u"totalplugins").value.toInt(), 1);
    QVariantList zero{0};
    EXPECT_EQ(com::CallByName(catalogue.get(), u"pluginnames", zero).value.toString(),
              "nyxEchoPlugin.nyxEcho");
    auto pic = com::CallByName(catalogue.get(), u"PluginPic", zero);
    ASSERT_TRUE(pic.ok());
    // A plug-in without a picture answers with an empty value; the call itself succeeds.
    EXPECT_FALSE(pic.value.isValid());
    // An index past the last plug-in fails the call with a subscript error.
    for (const char16_t* member :
         {u"PluginNames", u"PluginDescription", u"PluginDescriptiveName"}) {
        QVariantList five{5};
        const auto r = com::CallByName(catalogue.get(), member, five);
        EXPECT_EQ(r.status, com::DispStatus::Exception) << QString::fromUtf16(member).toStdString();
        EXPECT_EQ(r.error, QStringLiteral("Subscript out of range"));
    }
    // Unlike the three members above, PluginPic accepts an index past the last plug-in: with one
    // plug-in, index 1 is already beyond the end.
    QVariantList one{1};
    EXPECT_TRUE(com::CallByName(catalogue.get(), u"PluginPic", one).ok());
}

TEST_F(PluginMaster, ThePluginManagerNeedsItsPrivilege) {
    int shown = 0;
    // Counts openings instead of showing a window. The lambda refers to the local `shown`, so it
    // is taken out again at the end of the test.
    nyxPluginMaster::setManagerRunner([&] { ++shown; });
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    SetRegValue("Lumicue", "Password", "CurrentPriv", "Staff");
    // Only the seventh of the eleven characters is 0, and that alone keeps the manager closed; the
    // second string differs in just this place.
    WriteGroupString("Staff", "Privileges", "11111101111");
    EXPECT_TRUE(host.ShowPluginForm().isEmpty());
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Restricted Area");
    WriteGroupString("Staff", "Privileges", "11111111111");
    host.ShowPluginForm();
    EXPECT_EQ(shown, 1);
    nyxPluginMaster::setManagerRunner(nullptr);
}

TEST_F(PluginMaster, TheLoginFormLibraryOffersTheCheckByProgId) {
    // Registers the library's classes; without this the ProgID below could not be created.
    ASSERT_EQ(com::runSelfRegistration(LUMI_LOGIN_MODULE, false, std::chrono::seconds(20)).result,
              com::RegistrationResult::Registered);
    auto login = com::CreateObject("kvLoginFrm.clsLogin");
    ASSERT_TRUE(login);
    ASSERT_TRUE(com::LetProperty(login.get(), u"privilege", 7).ok());
    // Keeps the refusal silent, so the outcome must be read from LoginSucceed and no box may
    // appear.
    ASSERT_TRUE(com::LetProperty(login.get(), u"ShowMessage", false).ok());
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    SetRegValue("Lumicue", "Password", "CurrentPriv", "Staff");
    WriteGroupString("Staff", "Privileges", "00000000000");
    ASSERT_TRUE(com::CallByName(login.get(), u"login").ok());
    EXPECT_FALSE(com::GetProperty(login.get(), u"LoginSucceed").value.toBool());
    EXPECT_EQ(com::GetProperty(login.get(), u"groupname").value.toString(), "Staff");
    EXPECT_TRUE(boxes->shown().empty());
    // With protection off the same object grants the request as Guest, although Staff is still
    // recorded and holds no privilege.
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
    ASSERT_TRUE(com::CallByName(login.get(), u"LogIn").ok());
    EXPECT_TRUE(com::GetProperty(login.get(), u"LoginSucceed").value.toBool());
    EXPECT_EQ(com::GetProperty(login.get(), u"GroupName").value.toString(), "Guest");
}

}  // namespace
