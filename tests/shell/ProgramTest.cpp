// The program as it is installed: where File>New finds its template when the program lies
// in a bin folder with share/pakrun beside it, and the options that answer without a window
// (--help, --version) or prove an install (--self-check), run on the built binary.

#include "GuiTestSupport.h"
#include "ShellTests.h"

#include "app/ChildFrame.h"
#include "shell/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "doc/PakrunView.h"
#include "PakrunConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace pakrun::test {

namespace {

#ifdef Q_OS_WIN
const QString kProgramName = QStringLiteral("pakrun.exe");
#else
const QString kProgramName = QStringLiteral("pakrun");
#endif
const QString kProgram = QStringLiteral(PAKRUN_PROGRAM_DIR "/") + kProgramName;

struct ProgramResult {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

/// Runs the program with args and environment env, and waits (generously) for its end.
ProgramResult RunProgram(const QString& strProgram, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    ProgramResult result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.nExit = process.exitCode();
    // Windows ends the lines of a console's text with CR LF.
    result.strOut = QString::fromLocal8Bit(process.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.strErr = QString::fromLocal8Bit(process.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

/// An environment on the tests' platform (offscreen unless they run on another without a
/// display) with settings kept in strConfigDir.
QProcessEnvironment OffscreenEnvironment(const QString& strConfigDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), strConfigDir);
    return env;
}


} // namespace

class CProgramTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void templateOfAnInstall_data();
    void templateOfAnInstall();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void selfCheck_data();
    void selfCheck();

private:
    /// The template paths of a program in m_pDir/bin: beside it and in the data directory.
    QString BesidePath() const { return m_pDir->filePath(QStringLiteral("bin/Pakrun.txt")); }
    QString InstalledPath() const
    {
        return QDir::cleanPath(m_pDir->filePath(QStringLiteral("bin/") + QString::fromUtf8(kDataDirFromBinDir)
                                                + QStringLiteral("/Pakrun.txt")));
    }

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void CProgramTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_pDir->path()).mkdir(QStringLiteral("bin")));
}

void CProgramTest::cleanup()
{
    StopShell();
    m_pDir.reset();
}

void CProgramTest::templateOfAnInstall_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("beside the program") << true << false << QStringLiteral("# beside\n");
    QTest::newRow("in the data directory") << false << true << QStringLiteral("# installed\n");
    QTest::newRow("the one beside the program first") << true << true << QStringLiteral("# beside\n");
    QTest::newRow("neither: an empty window") << false << false << QString();
}

void CProgramTest::templateOfAnInstall()
{
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, shown);
    if (beside)
        QVERIFY(WriteBytes(BesidePath(), "# beside\n"));
    if (installed)
        QVERIFY(WriteBytes(InstalledPath(), "# installed\r\n"));
    CMainFrame* pFrame = StartShell(m_pDir->filePath(QStringLiteral("bin")));
    QVERIFY(pFrame);

    Trigger(ID_FILE_NEW);
    QVERIFY(WaitForIdle());
    QCOMPARE(pFrame->GetChildFrames().size(), 1);
    QCOMPARE(pFrame->MDIGetActive()->GetActiveView()->toPlainText(), shown);
}

void CProgramTest::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("language");  // PAKRUN_LANG; empty: none, and no settings
    QTest::addColumn<QString>("start");
    QTest::newRow("version") << QStringLiteral("--version") << QString()
                             << QStringLiteral("pakrun %1\n").arg(QLatin1String(kPakrunVersion));
    QTest::newRow("help") << QStringLiteral("--help") << QString() << QStringLiteral("使い方: pakrun [FILE]\n");
    QTest::newRow("help in English") << QStringLiteral("--help") << QStringLiteral("en")
                                     << QStringLiteral("Usage: pakrun [FILE]\n");
}

void CProgramTest::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, language);
    QFETCH(QString, start);
    // A platform that cannot start here: the program must answer before it needs one.
    QProcessEnvironment env = OffscreenEnvironment(m_pDir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("PAKRUN_LANG"));
    if (!language.isEmpty())
        env.insert(QStringLiteral("PAKRUN_LANG"), language);
    if (QString::fromLocal8Bit(start.toLocal8Bit()) != start)
        QSKIP("the console's code page here has no Japanese characters");
    const ProgramResult result = RunProgram(kProgram, {option}, env);
    QCOMPARE(result.strErr, QString());
    QCOMPARE(result.nExit, 0);
    QVERIFY2(result.strOut.startsWith(start), qPrintable(result.strOut));
}

void CProgramTest::selfCheck_data()
{
    QTest::addColumn<QString>("layout");  // "build tree", or where a copy finds its template
    QTest::addColumn<QString>("error");   // the reason, %1 for the installed template's path
    QTest::newRow("build tree") << "build tree" << QString();
    QTest::newRow("installed copy") << "installed" << QString();
    QTest::newRow("copy without template") << "none" << QStringLiteral("no template at ");
    QTest::newRow("copy with an empty template") << "empty" << QStringLiteral("the template %1 is empty");
}

void CProgramTest::selfCheck()
{
    QFETCH(QString, layout);
    QFETCH(QString, error);
    QString strProgram = kProgram;
    QString strTemplate = QStringLiteral(PAKRUN_PROGRAM_DIR "/Pakrun.txt");
    if (layout != QLatin1String("build tree")) {
        // The program alone, as an install lays it out.
        strProgram = m_pDir->filePath(QStringLiteral("bin/") + kProgramName);
        QVERIFY(QFile::copy(kProgram, strProgram));
        strTemplate = InstalledPath();
        QFile shipped(QStringLiteral(PAKRUN_SOURCE_DIR "/src/res/Pakrun.txt"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        if (layout == QLatin1String("installed"))
            QVERIFY(WriteBytes(strTemplate, shipped.readAll()));
        else if (layout == QLatin1String("empty"))
            QVERIFY(WriteBytes(strTemplate, QByteArray()));
    }
    const ProgramResult result =
        RunProgram(strProgram, {QStringLiteral("--self-check")}, OffscreenEnvironment(m_pDir->filePath(QStringLiteral("config"))));
    if (error.isEmpty()) {
        QCOMPARE(result.nExit, 0);
        QVERIFY2(result.strOut.startsWith(QStringLiteral("template: %1\nFile>New: Pakrun1 holds it (").arg(QFileInfo(strTemplate).absoluteFilePath())),
                 qPrintable(result.strOut));
    } else {
        QCOMPARE(result.nExit, 1);
        const QString strReason = error.contains(QLatin1String("%1")) ? error.arg(strTemplate) : error + BesidePath();
        QVERIFY2(result.strErr.contains(QStringLiteral("pakrun: self-check failed: ") + strReason), qPrintable(result.strErr));
    }
}

int RunProgramTests(int argc, char** argv)
{
    CProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace pakrun::test

#include "ProgramTest.moc"
