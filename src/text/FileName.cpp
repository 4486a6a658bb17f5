/*
 * Turns file-name bytes into text and back without loss. FileNameFromBytes decodes runs of valid
 * UTF-8 and keeps each stray byte as one lone surrogate; KeptByte recognises those, and
 * FileNameBytes, HasKeptBytes and ShownFileName build on it. On Unix, ProgramArguments sends raw
 * argv through the same path, and FileNameOnDisk walks a dialog's U+FFFD path up its folders to
 * find the real entries by their bytes.
 */
#include "text/FileName.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace pakrun {

namespace {

// Only bytes 0x80..0xFF are ever kept, since SequenceLength takes any byte below 0x80 as valid, so
// kept characters fall in U+DC80..U+DCFF.
constexpr char16_t kKeptBase = 0xDC00;

/// The length of the valid UTF-8 sequence at p (n bytes left), or 0 when none starts there.
int SequenceLength(const unsigned char* p, qsizetype n)
{
    const unsigned char c = p[0];
    int nLength = 0;
    unsigned char nLow = 0x80;
    unsigned char nHigh = 0xBF;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        nLow = c == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        nHigh = c == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        nLow = c == 0xF0 ? 0x90 : 0x80;
        nHigh = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte has narrowed bounds; the rest need only be continuation bytes 80..BF. A
    // sequence cut short at the end gives 0, so E3 81 at the end keeps E3 and then 81, one by one.
    if (n < nLength || p[1] < nLow || p[1] > nHigh)
        return 0;
    for (int i = 2; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return nLength;
}

} // namespace

QString FileNameFromBytes(const QByteArray& baName)
{
    const auto* p = reinterpret_cast<const unsigned char*>(baName.constData());
    const qsizetype n = baName.size();
    QString strName;
    strName.reserve(n);
    qsizetype nRun = 0;  // start of the valid UTF-8 not yet decoded
    for (qsizetype i = 0; i < n;) {
        const int nLength = SequenceLength(p + i, n - i);
        if (nLength > 0) {
            i += nLength;
            continue;
        }
        // The valid run before the stray byte is decoded in one call: 'a', 0x82, 'b' gives "a",
        // then U+DC82, then "b" after the loop.
        strName += QString::fromUtf8(baName.constData() + nRun, i - nRun);
        strName += QChar(static_cast<char16_t>(kKeptBase + p[i]));
        nRun = ++i;
    }
    strName += QString::fromUtf8(baName.constData() + nRun, n - nRun);
    return strName;
}

QStringList ProgramArguments(const QCoreApplication& app, int argc, char** argv)
{
#ifdef Q_OS_UNIX
    (void)app;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(FileNameFromBytes(QByteArray(argv[i])));
    return args;
#else
    (void)argc;
    (void)argv;
    return app.arguments().mid(1);
#endif
}

int KeptByte(const QString& strName, qsizetype i)
{
    const char16_t ch = strName[i].unicode();
    const bool bAfterHigh = i > 0 && strName[i - 1].isHighSurrogate();
    // A U+DC80..U+DCFF right after a high surrogate is the low half of a real pair, not a kept
    // byte.
    return ch >= kKeptBase + 0x80 && ch <= kKeptBase + 0xFF && !bAfterHigh ? ch - kKeptBase : -1;
}

bool HasKeptBytes(const QString& strName)
{
    for (qsizetype i = 0; i < strName.size(); ++i) {
        if (KeptByte(strName, i) >= 0)
            return true;
    }
    return false;
}

QString ShownFileName(const QString& strName)
{
    QString strShown;
    strShown.reserve(strName.size());
    for (qsizetype i = 0; i < strName.size(); ++i) {
        const int nByte = KeptByte(strName, i);
        if (nByte >= 0)
            strShown += QStringLiteral("\\x") + QString::number(nByte, 16).toUpper();
        else
            strShown += strName[i];
    }
    return strShown;
}

QString FileNameOnDisk(const QString& strPath)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    // A path with no U+FFFD, or one that lstat finds (a dangling link counts), is given back as it
    // is.
    if (!strPath.contains(QChar::ReplacementCharacter) || ::lstat(FileNameBytes(strPath).constData(), &st) == 0)
        return strPath;
    const QFileInfo info(strPath);
    // The folder is resolved first, recursively, so each level holding a U+FFFD is matched in
    // turn.
    const QString strDir = FileNameOnDisk(info.path());
    const QString strName = info.fileName();
    DIR* pDir = ::opendir(FileNameBytes(strDir).constData());
    if (pDir == nullptr)
        return strPath;
    // Only a name that no other entry shares: two names Qt shows alike are not told apart.
    QByteArray baFound;
    int nFound = 0;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const QByteArray baEntry(pEntry->d_name);
        // Each entry's bytes are decoded as Qt decodes them, so an entry whose stray bytes Qt
        // shows as U+FFFD compares equal to the dialog's name.
        if (QFile::decodeName(baEntry) == strName) {
            baFound = baEntry;
            ++nFound;
        }
    }
    ::closedir(pDir);
    if (nFound != 1)
        return strPath;
    // The entry is rebuilt through FileNameFromBytes, so FileNameBytes later gives back its exact
    // bytes.
    return strDir + (strDir.endsWith(u'/') ? QString() : QStringLiteral("/")) + FileNameFromBytes(baFound);
#else
    return strPath;
#endif
}

QByteArray FileNameBytes(const QString& strName)
{
    QByteArray baName;
    qsizetype nRun = 0;  // start of the text not yet encoded
    for (qsizetype i = 0; i < strName.size(); ++i) {
        const int nByte = KeptByte(strName, i);
        if (nByte < 0)
            continue;
        // The text between kept bytes is encoded by Qt; each kept byte goes out as its raw byte.
        baName += QFile::encodeName(strName.mid(nRun, i - nRun));
        baName += static_cast<char>(nByte);
        nRun = i + 1;
    }
    return baName + QFile::encodeName(strName.mid(nRun));
}

} // namespace pakrun
