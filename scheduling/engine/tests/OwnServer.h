#pragma once

// A PostgreSQL server of the test's own (the loopback server of the test
// scripts), so that stopping or restarting it touches no other test.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace lumi::test {

class OwnServer {
  public:
    OwnServer() {
        const QString out =
            shell("start_test_services >&2; echo \"$LUMI_TEST_PG\"; echo \"$LUMI_PG_DIR\"");
        const QStringList lines = out.trimmed().split('\n');
        if (lines.size() >= 2) {
            url_ = lines[0].trimmed().toStdString();
            dir_ = lines[1].trimmed().toStdString();
        }
        const auto colon = url_.rfind(':'), slash = url_.rfind('/');
        if (colon != std::string::npos && slash > colon)
            port_ = url_.substr(colon + 1, slash - colon - 1);
    }
    ~OwnServer() {
        if (!dir_.empty())
            shell("LUMI_PG_DIR='" + QString::fromStdString(dir_) + "'; stop_test_services");
    }
    const std::string& url() const { return url_; }
    // Made while LUMI_TEST_PG names this server (a scratch database on it).
    template <class T, class... Args>
    std::unique_ptr<T> make(Args&&... args) const {
        const char* shared = std::getenv("LUMI_TEST_PG");
        const std::string before = shared ? shared : "";
        ::setenv("LUMI_TEST_PG", url_.c_str(), 1);
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        if (shared)
            ::setenv("LUMI_TEST_PG", before.c_str(), 1);
        else
            ::unsetenv("LUMI_TEST_PG");
        return made;
    }
    bool restart() { return ctl("-m fast -w -t 60 " + options() + " restart"); }
    bool stop() { return ctl("-m fast -w stop"); }
    bool start() { return ctl("-w -t 60 " + options() + " start"); }
    // Started as a standby that takes no connections ("the database system
    // is starting up") until promote() ends its recovery.
    bool startHeld() {
        shell("_lumi_pg_as_owner touch '" + QString::fromStdString(dir_) + "/data/standby.signal'");
        return ctl("-w -t 60 " + options(" -c hot_standby=off") + " start");
    }
    bool promote() { return ctl("-w -t 60 promote"); }
    // Stops every process of the server where it stands (it takes
    // connections but answers nothing), or lets them go on.
    bool freeze() { return signalAll("STOP"); }
    bool thaw() { return signalAll("CONT"); }

  private:
    bool signalAll(const char* sig) {
        if (dir_.empty()) return false;
        QProcess p;
        p.start("bash", {"-c", "p=$(head -n 1 '" + QString::fromStdString(dir_) +
                                   "/data/postmaster.pid') && kill -" + sig +
                                   " $(pgrep -P \"$p\") \"$p\""});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    QString options(const QString& more = {}) const {
        return "-o '-p " + QString::fromStdString(port_) + " -k " + QString::fromStdString(dir_) +
               " -c listen_addresses=127.0.0.1 -c fsync=off" + more + "'";
    }
    static QString shell(const QString& script) {
        QProcess p;
        p.start("bash", {"-c", "source '" LUMI_TEST_SERVICES "'; " + script});
        p.waitForFinished(120000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    bool ctl(const QString& args) {
        QProcess p;
        p.start("bash",
                {"-c", "source '" LUMI_TEST_SERVICES "'; _lumi_pg_as_owner "
                       "\"$LUMI_PG_BIN/pg_ctl\" -D '" +
                           QString::fromStdString(dir_) + "/data' -l '" +
                           QString::fromStdString(dir_) + "/server.log' " + args + " >/dev/null"});
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }
    std::string url_, dir_, port_;
};

}  // namespace lumi::test
