// The atomic file of pakrun-cli on real files: a file appears whole or not at all, an old
// file stays as it was until the commit and after any failure, and failures name their cause.

#include "cli/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using pakrun::cli::CAtomicFile;

namespace {

// A file that cannot be opened reads as "<unreadable>", so a comparison shows the failure instead
// of matching empty expected bytes.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// QVERIFY and QCOMPARE return only from this helper. The failure is recorded, and the calling test
// goes on.
void WriteAll(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Pieces of many sizes, some longer than the writer's buffer.
QList<QByteArray> Pieces()
{
    QList<QByteArray> pieces;
    // Each piece is filled with its own letter ('a', 'b', ...), so a piece that is lost, repeated
    // or out of order changes the compared bytes. The 0 keeps an empty write in the run. The
    // pieces total 335,562 bytes.
    for (int n : {1, 17, 70000, 3, 65536, 200000, 0, 5})
        pieces.append(QByteArray(n, static_cast<char>('a' + pieces.size())));
    return pieces;
}

#ifdef Q_OS_UNIX
/// Files writes beyond nBytes fail with EFBIG, as on a full disk; undone on destruction.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Left at its default, SIGXFSZ would end the process when a write passes the limit.
        // Ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered, so the destructor can put m_old back. setrlimit fails
        // when nBytes is above the hard limit, and IsSet then reports false.
        limit.rlim_cur = nBytes;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_old{};
    bool m_bSet = false;
};
#endif

} // namespace

// Each slot works on real files in its own temporary folder, which init makes fresh. Slots ending
// in _data give the rows of the slot of the same name.
class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    // init runs before each test function and each data row. Replacing the pointer removes the
    // previous folder with its contents.
    void init() { m_pDir = std::make_unique<QTemporaryDir>(); }

    void newFileAppearsOnlyAtCommit();
    void oldFileReplacedOnlyAtCommit();
    void discardKeepsTheOldFile_data();
    void discardKeepsTheOldFile();
    void failedWriteKeepsTheOldFile();
    void devicesAreWrittenDirectly();
    void linkStaysALink();
    void linkInASharedFolder_data();
    void linkInASharedFolder();
    void linkReplacedWhereAsked_data();
    void linkReplacedWhereAsked();
    void folderRefused();

private:
    QString Path(const QString& strName) const { return m_pDir->filePath(strName); }
    // QDir::System makes dangling links and FIFOs count too, so a leftover temporary or a planted
    // link cannot hide from the file list.
    QStringList Files() const { return QDir(m_pDir->path()).entryList(QDir::Files | QDir::System, QDir::Name); }

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestAtomicFile::newFileAppearsOnlyAtCommit()
{
    const QString strPath = Path(QStringLiteral("new.log"));
    CAtomicFile file(strPath, QStringLiteral("log"));
    QString strError;
    QVERIFY(file.Open(strError));
    QByteArray expected;
    for (const QByteArray& piece : Pieces()) {
        QVERIFY(file.Write(piece.constData(), static_cast<std::size_t>(piece.size())));
        expected += piece;
    }
    // Before the commit the target does not exist yet, and exactly one other file lies in the
    // folder. That file is the temporary, in the target's own folder, so the final rename stays on
    // one file system.
    QVERIFY(!QFile::exists(strPath));
    QCOMPARE(Files().size(), 1);
    QVERIFY(QFileInfo(file.TempPath()).absolutePath() == QFileInfo(strPath).absolutePath());
    QVERIFY2(file.Commit(strError), qPrintable(strError));
    QCOMPARE(ReadAll(strPath), expected);
    QCOMPARE(Files(), QStringList{QStringLiteral("new.log")});
}

void TestAtomicFile::oldFileReplacedOnlyAtCommit()
{
    const QString strPath = Path(QStringLiteral("old.log"));
    WriteAll(strPath, "old\r\n");
    // The permissions are unusual (no group write, nothing for others), so a replacement made with
    // default permissions would show up in the comparison below.
    QVERIFY(QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    CAtomicFile file(strPath, QStringLiteral("log"));
    QString strError;
    QVERIFY(file.Open(strError));
    QVERIFY(file.Write("new\r\n", 5));
    QCOMPARE(ReadAll(strPath), QByteArray("old\r\n"));
    QVERIFY2(file.Commit(strError), qPrintable(strError));
    QCOMPARE(ReadAll(strPath), QByteArray("new\r\n"));
    const QFileDevice::Permissions rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
#ifdef Q_OS_UNIX
    // Windows keeps no group or other bits for Qt to set and read back.
    QCOMPARE(QFileInfo(strPath).permissions() & rw, QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
#else
    Q_UNUSED(rw);
#endif
    // Only the target remains: the temporary was renamed into place, not left beside it.
    QCOMPARE(Files(), QStringList{QStringLiteral("old.log")});
}

void TestAtomicFile::discardKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("explicitly");
    // Both rows must end the same way: with Discard called, and with only the destructor of an
    // uncommitted file.
    QTest::newRow("Discard") << true;
    QTest::newRow("destroyed without commit") << false;
}

void TestAtomicFile::discardKeepsTheOldFile()
{
    QFETCH(bool, explicitly);
    const QString strPath = Path(QStringLiteral("old.log"));
    WriteAll(strPath, "old\r\n");
    {
        CAtomicFile file(strPath, QStringLiteral("log"));
        QString strError;
        QVERIFY(file.Open(strError));
        QVERIFY(file.Write("partial", 7));
        if (explicitly)
            file.Discard();
    }
    QCOMPARE(ReadAll(strPath), QByteArray("old\r\n"));
    QCOMPARE(Files(), QStringList{QStringLiteral("old.log")});
}

void TestAtomicFile::failedWriteKeepsTheOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("a file size limit (RLIMIT_FSIZE) stands for a full disk only on Unix");
#else
    // A write that the file system refuses part-way, as a full disk does.
    const QString strPath = Path(QStringLiteral("old.log"));
    WriteAll(strPath, "old\r\n");
    CAtomicFile file(strPath, QStringLiteral("log"));
    QString strError;
    QVERIFY(file.Open(strError));
    bool bAllWritten = true;
    {
        // The limit lands inside the fifth piece. The first four pieces total 70,021 bytes, and
        // the fifth would end at 135,557.
        CFileSizeLimit limit(100000);
        if (!limit.IsSet())
            QSKIP("the file size limit cannot be set here");
        for (const QByteArray& piece : Pieces())
            bAllWritten = file.Write(piece.constData(), static_cast<std::size_t>(piece.size())) && bAllWritten;
        // Commit runs while the limit still holds. Its message must then name the path and carry
        // the system's text for EFBIG.
        QVERIFY(!file.Commit(strError));
    }
    QVERIFY(!bAllWritten);
    QVERIFY2(strError.contains(strPath), qPrintable(strError));
    // strerror gives the C library's text in the test process's locale; fromLocal8Bit reads it the
    // way the program would have received it.
    QVERIFY2(strError.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(strError));
    QCOMPARE(ReadAll(strPath), QByteArray("old\r\n"));
    QCOMPARE(Files(), QStringList{QStringLiteral("old.log")});
#endif
}

void TestAtomicFile::devicesAreWrittenDirectly()
{
#ifndef Q_OS_UNIX
    QSKIP("/dev/null and /dev/full are Unix devices");
#else
    QString strError;
    CAtomicFile null(QStringLiteral("/dev/null"), QStringLiteral("log"));
    QVERIFY(null.Open(strError));
    // A device is written in place rather than through a temporary file beside it, and IsDirect
    // reports that choice.
    QVERIFY(null.IsDirect());
    QVERIFY(null.Write("x", 1));
    QVERIFY2(null.Commit(strError), qPrintable(strError));
    // After the commit, /dev/null is still a device and has not become a regular file.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());

    CAtomicFile full(QStringLiteral("/dev/full"), QStringLiteral("log"));
    if (!full.Open(strError))
        QSKIP("/dev/full is not there");
    // /dev/full refuses every write. The failure may show in Write or only at Commit, so only
    // Commit's result is checked.
    const QByteArray bytes(200000, 'x');
    full.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QVERIFY(!full.Commit(strError));
    // The cause at the end is the same Japanese wording that CliTest's
    // outputOnFullDiskKeepsOldFile expects for a full disk.
    QVERIFY2(strError.endsWith(QStringLiteral(": ディスクに空きがありません")), qPrintable(strError));
#endif
}

void TestAtomicFile::linkStaysALink()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links are made by QFile::link on Unix only (a shortcut on Windows)");
#else
    const QString strTarget = Path(QStringLiteral("real.log"));
    const QString strLink = Path(QStringLiteral("link.log"));
    WriteAll(strTarget, "old\r\n");
    QVERIFY(QFile::link(strTarget, strLink));
    CAtomicFile file(strLink, QStringLiteral("log"));
    QString strError;
    QVERIFY(file.Open(strError));
    QVERIFY(file.Write("new\r\n", 5));
    QVERIFY2(file.Commit(strError), qPrintable(strError));
    // The commit wrote through the link: the link stays a link, and only real.log's bytes changed.
    QVERIFY(QFileInfo(strLink).isSymLink());
    QCOMPARE(ReadAll(strTarget), QByteArray("new\r\n"));
    QCOMPARE(Files(), (QStringList{QStringLiteral("link.log"), QStringLiteral("real.log")}));
#endif
}

void TestAtomicFile::linkInASharedFolder_data()
{
    QTest::addColumn<bool>("othersLink");  // the link belongs to another user, else to us
    QTest::newRow("another user's link") << true;
    QTest::newRow("our own link") << false;
}

void TestAtomicFile::linkInASharedFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links and sticky shared folders are Unix ones");
#else
    // A folder like /tmp: anyone may write, the sticky bit set. A link there that another
    // user planted is not followed (it could point at any file of ours); our own is.
    QFETCH(bool, othersLink);
    const QString strShared = Path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(strShared));
    // 01777 lets anyone create files, and the sticky bit keeps each user's entries their owner's,
    // as on /tmp.
    QCOMPARE(::chmod(QFile::encodeName(strShared).constData(), 01777), 0);
    const QString strTarget = Path(QStringLiteral("mine.txt"));
    WriteAll(strTarget, "precious\n");
    const QString strLink = strShared + QStringLiteral("/run.log");
    QVERIFY(QFile::link(strTarget, strLink));
    // This is any user id other than ours: 65534, unless the test itself runs as 65534.
    const uid_t nOther = ::geteuid() == 65534 ? 65533 : 65534;
    // Only root may hand a link to another user; otherwise that row is skipped.
    if (othersLink && ::lchown(QFile::encodeName(strLink).constData(), nOther, nOther) != 0)
        QSKIP("giving the link to another user needs root");

    CAtomicFile file(strLink, QStringLiteral("log"));
    QString strError;
    const bool bOpened = file.Open(strError);
    // Open fails exactly when the link belongs to someone else. In that case both the link and its
    // target must be left as they were.
    QCOMPARE(bOpened, !othersLink);
    if (othersLink) {
        QCOMPARE(strError, QStringLiteral("log '%1' に書けません: 共有フォルダにある他のユーザのシンボリックリンクです。たどりません")
                               .arg(strLink));
        QCOMPARE(ReadAll(strTarget), QByteArray("precious\n"));
        QVERIFY(QFileInfo(strLink).isSymLink());
        return;
    }
    QVERIFY(file.Write("new\n", 4));
    QVERIFY2(file.Commit(strError), qPrintable(strError));
    QCOMPARE(ReadAll(strTarget), QByteArray("new\n"));
#endif
}

void TestAtomicFile::linkReplacedWhereAsked_data()
{
    QTest::addColumn<QString>("pointsTo");  // what the link names
    QTest::newRow("a file") << QStringLiteral("mine.txt");
    QTest::newRow("a folder") << QStringLiteral("sub");
    QTest::newRow("a device") << QStringLiteral("/dev/null");
    QTest::newRow("nothing") << QStringLiteral("missing");
}

void TestAtomicFile::linkReplacedWhereAsked()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links are made by QFile::link on Unix only (a shortcut on Windows)");
#else
    // In a log folder the link is replaced by the file: what it named stays as it was.
    QFETCH(QString, pointsTo);
    WriteAll(Path(QStringLiteral("mine.txt")), "precious\n");
    QVERIFY(QDir().mkpath(Path(QStringLiteral("sub"))));
    const QString strLink = Path(QStringLiteral("run.log"));
    // An absolute pointsTo (the /dev/null row) is used as given. The others name entries in the
    // test folder, and "missing" names one that is never made.
    QVERIFY(QFile::link(pointsTo.startsWith(u'/') ? pointsTo : Path(pointsTo), strLink));
    CAtomicFile file(strLink, QStringLiteral("log"));
    // ReplaceLinks is called before Open. With it, the commit puts a regular file in the link's
    // place instead of writing through the link.
    file.ReplaceLinks();
    QString strError;
    QVERIFY2(file.Open(strError), qPrintable(strError));
    QVERIFY(file.Write("new\n", 4));
    QVERIFY2(file.Commit(strError), qPrintable(strError));
    QVERIFY(!QFileInfo(strLink).isSymLink());
    QCOMPARE(ReadAll(strLink), QByteArray("new\n"));
    // Whatever the link named is untouched, and the dangling row does not create a file named
    // missing.
    QCOMPARE(ReadAll(Path(QStringLiteral("mine.txt"))), QByteArray("precious\n"));
    QVERIFY(QFileInfo(Path(QStringLiteral("sub"))).isDir());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("missing"))));
#endif
}

void TestAtomicFile::folderRefused()
{
    const QString strPath = Path(QStringLiteral("sub"));
    QVERIFY(QDir().mkpath(strPath));
    CAtomicFile file(strPath, QStringLiteral("log"));
    QString strError;
    // After a failed Open, Write and Commit fail too, and the folder stays a folder.
    QVERIFY(!file.Open(strError));
    QCOMPARE(strError, QStringLiteral("log '%1' に書けません: フォルダです").arg(strPath));
    QVERIFY(!file.Write("x", 1));
    QVERIFY(!file.Commit(strError));
    QVERIFY(QFileInfo(strPath).isDir());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "AtomicFileTest.moc"
