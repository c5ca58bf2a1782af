// Build step: makes the empty schedule database shipped with the suite from
// its schema file. Usage: MakeScheduleDatabase <schema.sql> <database>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

// Builds the database as <database>.new and gives it the target name only after the statements
// have all run, so a failing schema leaves an earlier database alone. Exits with 2 on wrong usage
// and 1 on failure.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema.sql> <database>\n", argv[0]);
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString temp = target + ".new";
    // A leftover from a broken-off run could already hold tables and make the schema's statements
    // fail.
    QFile::remove(temp);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(temp);
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        const QStringList statements =
            QString::fromUtf8(schema.readAll()).split(';', Qt::SkipEmptyParts);
        for (const QString& s : statements) {
            if (s.trimmed().isEmpty()) continue;
            QSqlQuery q(db);
            if (!q.exec(s)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                rc = 1;
                break;
            }
        }
        db.close();
    }
    // Has to follow the block: Qt wants db and the queries on it gone before the connection is
    // removed.
    QSqlDatabase::removeDatabase("make");
    if (rc != 0) return rc;
    // QFile::rename does not replace an existing file.
    QFile::remove(target);
    return QFile::rename(temp, target) ? 0 : 1;
}
