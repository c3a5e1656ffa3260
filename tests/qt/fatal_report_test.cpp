// A library failure in a handler: the panel shows a report naming what
// failed and the program ends with a non-zero status. Each case runs the
// probe program, since the failure ends the process that meets it.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace dalvenix::testing {
namespace {

// How a run of the probe ended, and what it wrote.
struct ProbeRun {
  bool finished = false;
  QProcess::ExitStatus status = QProcess::CrashExit;
  int code = -1;
  QString out;
  QString err;

  [[nodiscard]] QByteArray described() const {
    return QString("status %1\n%2\n%3").arg(code).arg(out, err).toUtf8();
  }
};

ProbeRun run_probe(const QString& library, const QString& action) {
  QProcess probe;
  probe.start(QCoreApplication::applicationDirPath() + "/fatal_probe", {library, action});
  ProbeRun run;
  run.finished = probe.waitForFinished(30000);
  run.status = probe.exitStatus();
  run.code = probe.exitCode();
  run.out = QString::fromUtf8(probe.readAllStandardOutput());
  run.err = QString::fromUtf8(probe.readAllStandardError());
  return run;
}

}  // namespace

class FatalReportTest : public QObject {
  Q_OBJECT

 private slots:
  void failureShowsAReportAndEndsTheProgram_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("named");  // what the report must say

    const QString bin = QCoreApplication::applicationDirPath();
    // No library at all: a name that is nowhere.
    const QString missing = "libdalvenix_absent.so";
    const QString missing_beside = bin + "/" + missing;
    const QString partial = "libdalvenix_partial.so";
    QTest::newRow("no library, btnFind")
        << missing << "btnFind(0)" << QStringList{"cannot load " + missing, missing_beside};
    QTest::newRow("no library, btnInp")
        << missing << "btnInp(1)" << QStringList{"cannot load " + missing, missing_beside};
    QTest::newRow("no library, close")
        << missing << "close" << QStringList{"cannot load " + missing, missing_beside};
    QTest::newRow("no dvn_out entry, BtnOut")
        << partial << "BtnOut(0)" << QStringList{partial, "has no entry dvn_out"};
  }
  void failureShowsAReportAndEndsTheProgram() {
    QFETCH(QString, library);
    QFETCH(QString, action);
    QFETCH(QStringList, named);
    const ProbeRun probe = run_probe(library, action);
    const QString& out = probe.out;
    const QString& err = probe.err;
    QVERIFY(probe.finished);
    QCOMPARE(probe.status, QProcess::NormalExit);
    QVERIFY2(probe.code == 1, probe.described().constData());
    QVERIFY2(out.contains("title: DALVENIX\n"), qPrintable(out));
    QVERIFY2(out.contains("icon: critical\n"), qPrintable(out));
    QVERIFY2(out.contains("buttons: 1\n"), qPrintable(out));
    QVERIFY2(out.contains("modal to the window: yes\n"), qPrintable(out));
    QVERIFY2(out.contains("text: DALVENIX cannot reach the device library and must close."),
             qPrintable(out));
    for (const QString& part : named) {
      QVERIFY2(out.contains(part), qPrintable(out));
      QVERIFY2(err.contains(part), qPrintable(err));  // for a terminal or a script too
    }
  }

  void aHeldScrollBarArrowReportsOnceAndEnds() {
    // The bar repeats its step while the arrow is held; the first step fails.
    const ProbeRun probe = run_probe("libdalvenix_partial.so", "hold hsbVol(0)");
    const QString& out = probe.out;
    const QString& err = probe.err;
    QVERIFY(probe.finished);
    QCOMPARE(probe.status, QProcess::NormalExit);
    QVERIFY2(probe.code == 1, probe.described().constData());
    QCOMPARE(out.count("title: DALVENIX\n"), 1);
    QVERIFY2(err.count("has no entry dvn_out") == 1, qPrintable(err));
  }

  void aLongSearchIsCutToFitTheScreenAndWholeOnTheErrorStream() {
    const ProbeRun probe = run_probe("65-places", "btnFind(0)");
    const QString& out = probe.out;
    const QString& err = probe.err;
    QVERIFY(probe.finished);
    QVERIFY2(probe.code == 1, probe.described().constData());
    QVERIFY2(out.contains("fits the screen: yes\n"), qPrintable(out));
    QVERIFY2(out.contains("/opt/folder8/libdalvenix.so is not there\n… and 57 more"),
             qPrintable(out));
    QVERIFY2(!out.contains("/opt/folder9/"), qPrintable(out));
    QVERIFY2(err.contains("/opt/folder65/libdalvenix.so is not there"), qPrintable(err));
  }

  void aSignalThatMeetsAFailureReportsOnTheErrorStreamOnly() {
    // The session is going: no box waits for an answer.
    const QString missing = "libdalvenix_absent.so";
    const ProbeRun probe = run_probe(missing, "signal");
    const QString& out = probe.out;
    const QString& err = probe.err;
    QVERIFY(probe.finished);
    QCOMPARE(probe.status, QProcess::NormalExit);
    QVERIFY2(probe.code == 1, probe.described().constData());
    QVERIFY2(!out.contains("title:"), qPrintable(out));
    QVERIFY2(err.contains("cannot reach the device library and must close"), qPrintable(err));
    QVERIFY2(err.contains(QCoreApplication::applicationDirPath() + "/" + missing), qPrintable(err));
  }

  void aWorkingLibraryGivesNoReport() {
    // The probe itself: with the stand-in, the same click reports nothing.
    const ProbeRun probe = run_probe("libdalvenix.so", "btnFind(0)");
    QVERIFY(probe.finished);
    QCOMPARE(probe.code, 3);
    QCOMPARE(probe.out, QString("no report\n"));
  }
};

}  // namespace dalvenix::testing

QTEST_GUILESS_MAIN(dalvenix::testing::FatalReportTest)
#include "fatal_report_test.moc"
