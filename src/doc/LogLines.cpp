/*
 * Builds an index once, in the constructor, over bytes the object owns: each line's start offset
 * and the length of its break. LineBytes cuts views out of it, and LineText decodes a single line
 * when asked.
 */
#include "doc/LogLines.h"

#include "script/TextLines.h"
#include "text/Cp932Codec.h"

#include <algorithm>

namespace pakrun {

CLogLines::CLogLines(QByteArray baBytes) : m_baBytes(std::move(baBytes))
{
    const char* p = m_baBytes.constData();
    const auto nSize = static_cast<std::size_t>(m_baBytes.size());
    // About one line in seventy bytes for a dump; a guess, so that the index grows seldom.
    m_starts.reserve(nSize / 64 + 1);
    m_breaks.reserve(nSize / 64 + 1);
    std::size_t nStart = 0;
    for (;;) {
        const LineEnd end = FindLineEnd(p, nSize, nStart);
        // A break length of 0 means FindLineEnd reached the end. That line is still recorded, so a
        // log ending in a break gets a final empty line.
        const auto nBreak = static_cast<std::uint8_t>(end.nNext - end.nEnd);
        m_starts.push_back(static_cast<std::uint32_t>(nStart));
        m_breaks.push_back(nBreak);
        m_nLongest = std::max(m_nLongest, static_cast<int>(end.nEnd - nStart));
        if (nBreak == 0)
            break;
        nStart = end.nNext;
    }
    m_starts.shrink_to_fit();
    m_breaks.shrink_to_fit();
}

QByteArrayView CLogLines::LineBytes(int nLine) const
{
    if (nLine < 0 || nLine >= GetLineCount())
        return {};
    const auto i = static_cast<std::size_t>(nLine);
    const std::size_t nStart = m_starts[i];
    const std::size_t nEnd = i + 1 < m_starts.size() ? m_starts[i + 1] - m_breaks[i] : static_cast<std::size_t>(m_baBytes.size());
    return QByteArrayView(m_baBytes.constData() + nStart, static_cast<qsizetype>(nEnd - nStart));
}

QString CLogLines::LineText(int nLine) const
{
    const QByteArrayView line = LineBytes(nLine);
    return DecodeKeepingBytes(line.data(), line.size());
}

} // namespace pakrun
