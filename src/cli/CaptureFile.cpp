/*
 * Writes a pcapng capture through a CAtomicFile. Open opens the file and writes the header made by
 * PcapngHeader. Wrap then gives a CCapturePort whose callback turns each chunk, with its direction
 * and time, into packet blocks appended to the same file. No write result is checked here: the
 * file keeps the first failure and Commit reports it.
 */
#include "cli/CaptureFile.h"

#include "cli/CliText.h"
#include "log/Pcapng.h"
#include "serial/CapturePort.h"
#include "PakrunConfig.h"

namespace pakrun::cli {

CCaptureFile::CCaptureFile(const QString& strPath) : m_file(strPath, CCliText::tr("キャプチャ"))
{
}

bool CCaptureFile::Open(QString& strError, const std::function<bool()>& fnCancelled)
{
    if (!m_file.Open(strError, fnCancelled))
        return false;
    const std::string strHeader = PcapngHeader(std::string("pakrun-cli ") + kPakrunVersion);
    // A failed write is kept by the file and reported by Commit.
    m_file.Write(strHeader.data(), strHeader.size());
    return true;
}

std::unique_ptr<ICommPort> CCaptureFile::Wrap(std::unique_ptr<ICommPort> pLine)
{
    // The lambda holds this, so every byte the wrapped port sends or receives goes to m_file until
    // the port is destroyed.
    return std::make_unique<CCapturePort>(
        std::move(pLine), [this](ECaptureDirection eDirection, std::uint64_t nTime, const unsigned char* pData, int nLength) {
            const std::string strBlocks = PcapngPackets(eDirection, nTime, pData, static_cast<std::size_t>(nLength));
            m_file.Write(strBlocks.data(), strBlocks.size());
        });
}

} // namespace pakrun::cli
