#include "cli/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pakrun::cli {

bool CLogFile::Open(QString& strError)
{
    const QFileInfo info(m_strPath);
    if (info.exists() && !info.isFile() && !info.isDir())
        m_pFile = std::make_unique<QFile>(m_strPath);
    else
        m_pFile = std::make_unique<QSaveFile>(m_strPath);
    if (m_pFile->open(QIODevice::WriteOnly))
        return true;
    strError = Failure();
    return false;
}

bool CLogFile::Save(const std::string& strLog, QString& strError)
{
    const qint64 nSize = static_cast<qint64>(strLog.size());
    bool bOk = m_pFile->write(strLog.data(), nSize) == nSize;
    if (auto* pSaveFile = qobject_cast<QSaveFile*>(m_pFile.get()))
        bOk = pSaveFile->commit() && bOk;
    else
        bOk = m_pFile->flush() && bOk;
    if (!bOk)
        strError = Failure();
    return bOk;
}

QString CLogFile::Failure() const
{
    return QStringLiteral("cannot write log '%1': %2").arg(m_strPath, m_pFile->errorString());
}

} // namespace pakrun::cli
