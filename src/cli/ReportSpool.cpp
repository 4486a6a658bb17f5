#include "cli/ReportSpool.h"

#include <algorithm>

namespace pakrun::cli {

namespace {

/// A read-only view of bytes [nBegin, nEnd) of a file that others write and read too: each
/// read puts the file where this view stands.
class CFilePart : public QIODevice {
public:
    CFilePart(std::shared_ptr<QIODevice> pFile, qint64 nBegin, qint64 nEnd)
        : m_pFile(std::move(pFile)), m_nBegin(nBegin), m_nEnd(nEnd)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_nEnd - m_nBegin; }
    bool seek(qint64 nPos) override
    {
        if (nPos < 0 || nPos > size() || !QIODevice::seek(nPos))
            return false;
        m_nAt = nPos;
        return true;
    }

protected:
    qint64 readData(char* pData, qint64 nMax) override
    {
        const qint64 nWant = std::min(nMax, size() - m_nAt);
        if (nWant <= 0)
            return 0;
        if (!m_pFile->seek(m_nBegin + m_nAt))
            return -1;
        const qint64 nRead = m_pFile->read(pData, nWant);
        if (nRead > 0)
            m_nAt += nRead;
        return nRead;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<QIODevice> m_pFile;
    qint64 m_nBegin;
    qint64 m_nEnd;
    qint64 m_nAt = 0;  ///< where the next readData reads, from m_nBegin
};

} // namespace

bool CReportSpool::Open()
{
    auto pFile = std::make_shared<QTemporaryFile>();
    if (!pFile->open())
        return false;
    m_pFile = std::move(pFile);
    return true;
}

QIODevice* CReportSpool::BeginPart()
{
    if (!m_pFile)
        return nullptr;
    m_nPartBegin = m_pFile->size();
    m_pFile->seek(m_nPartBegin);
    return m_pFile.get();
}

std::shared_ptr<QIODevice> CReportSpool::EndPart()
{
    if (!m_pFile)
        return nullptr;
    m_pFile->flush();
    return std::make_shared<CFilePart>(m_pFile, m_nPartBegin, m_pFile->size());
}

} // namespace pakrun::cli
